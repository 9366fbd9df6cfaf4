// A zone of the built-in tables compiled into its time line: the instants (UTC) at which its offset
// or saving changes, computed the way the tz reference compiler does. Internal to the TZDB unit.
//
// Each period's end and each rule's moment is turned into UTC once, with the standard offset of
// its period and the saving in force just before it; at the start of a period the saving is the
// one its rules had reached by then (or none). Asking in UTC is then a search among instants, and
// a local time is read through every stretch around it: no reading means a gap, two an overlap.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kelvapp-addin/TZDBData.h"

namespace kelvara::tzdb {

inline constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kNeverTime = std::numeric_limits<std::int64_t>::max();

// One stretch of the time line: from FStartsOn (UTC, milliseconds since 30 December 1899) the
// period's standard offset and the saving FOffset are in force, until the next compiled rule.
struct TCompiledRule {
    std::int64_t FStartsOn;   // kNoTime for the zone's first stretch
    const TPeriod* FPeriod;   // standard offset and abbreviation format
    const TRule* FRule;       // the rule whose letters name the time, or null
    std::int32_t FOffset;     // the saving in seconds

    std::int64_t TotalOffset() const { return std::int64_t{FPeriod->FOffset} + FOffset; }
    // The wall-clock time at which this stretch begins.
    std::int64_t StartsOnLocal() const { return FStartsOn + TotalOffset() * 1000; }
};

// One period with its ends as UTC instants (the first has no start, the last no end).
struct TCompiledPeriod {
    const TPeriod* FPeriod;
    std::int64_t FFrom;
    std::int64_t FUntil;
};

// What a local wall-clock time stands for.
struct TLocalReadings {
    int FCount = 0;  // 0: inside a gap; 1: one instant; 2: an overlap
    // One instant: FFirst. An overlap: the earlier and the later reading. A gap: the stretches
    // before and after it.
    TCompiledRule FFirst{};
    TCompiledRule FSecond{};
};

class TCompiledZone {
public:
    explicit TCompiledZone(const TZone& zone);

    // The stretch in force at a UTC instant.
    TCompiledRule RuleAt(std::int64_t universal) const;
    TLocalReadings ReadLocal(std::int64_t local) const;

    const std::vector<TCompiledPeriod>& Periods() const { return FPeriods; }
    // The first local time the zone answers: 30 December 1899, or the wall-clock start of its
    // second period when that is earlier (the first period only covers times from 1899 on).
    std::int64_t CoveredFrom() const { return FCoveredFrom; }
    // The compiled stretches, in order: every one up to the end of 2038 at least.
    const std::vector<TCompiledRule>& Rules() const { return FRules; }

private:
    struct TStretches;

    void BuildPeriods(const TZone& zone);
    void MergeSameMoment();
    void Gather(std::int64_t from, std::int64_t to, TStretches& out) const;
    int TailYear(int year, TCompiledRule* out) const;

    std::vector<TCompiledPeriod> FPeriods;
    std::int64_t FCoveredFrom = 0;
    // Every stretch whose rule falls in a year up to FTailYear - 1, in order.
    std::vector<TCompiledRule> FRules;
    // Later years repeat the last period's open-ended rules; their stretches are computed when
    // asked for. None of them starts before FTailStart (kNeverTime when there are none).
    std::vector<const TYearBoundRule*> FTailRules;
    int FTailYear = 9999;
    std::int64_t FTailStart = kNeverTime;
};

// The name of the time of a stretch: its period's format with "%s" replaced by the rule's letters
// (none without a rule: "E%sT" gives "ET"), or "%z" by the offset in force ("+03", "-0330",
// "+0530"); other formats stand as they are ("GMT/BST").
std::string ExpandAbbreviation(const TCompiledRule& rule);

// The wall-clock moment (milliseconds since 30 December 1899, taken as if UTC) of a day and time
// in a month: the 1st without a day record; "Sun>=8" may run into the next month.
std::int64_t RuleDayToDate(int year, int month, const TRelativeDay* day, std::int64_t seconds);

}  // namespace kelvara::tzdb
