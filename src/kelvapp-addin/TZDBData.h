// The built-in zone database as constant tables: the tz source's Zone, Rule and Link lines and the
// Windows zone names, turned into C++ records by tools/tzdbgen at build time. Everything here is
// constant-initialised: nothing is parsed or allocated when the library starts. Only the zone
// database unit (TZDB) reads these tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvara::tzdb {

// How a day of a month is given.
enum class TDayType : std::uint8_t {
    dtFixed,        // a day of the month ("18")
    dtLastOfMonth,  // the last such weekday ("lastSun")
    tdNthOfMonth,   // the first such weekday on or after a day ("Sun>=8")
};

// What a time of day is measured in: local wall-clock time, local standard time or UTC (the tz
// suffixes none or w, s, u).
enum class TTimeMode : std::uint8_t { trLocal, trStandard, trUniversal };

// Weekdays are 1 = Monday ... 7 = Sunday; offsets, savings and times of day are whole seconds; years
// are 16-bit and 9999 stands for "max" and for a period without end.

// One day of a month, as the tz ON and UNTIL columns give it. The three day fields are one word.
struct TRelativeDay {
    TDayType FDayType;
    union {
        std::uint16_t FFixedDay;       // dtFixed
        std::uint16_t FLastDayOfWeek;  // dtLastOfMonth
        std::uint16_t FNthDayOfWeek;   // tdNthOfMonth
    };
    std::uint16_t FDayIndex;  // tdNthOfMonth: the day of the month to start from
};

// One daylight-saving transition without its years, shared by every Rule line that has it.
struct TRule {
    std::uint16_t FInMonth;       // 1..12
    const TRelativeDay* FOnDay;
    std::int64_t FAt;             // seconds after midnight (0..86400)
    TTimeMode FAtMode;
    std::int64_t FOffset;         // the saving from this transition on; 0 = standard time
    std::string_view FFmtPart;    // the letters for the abbreviation ("D", "S", "BST"; empty for "-")
};

// One tz Rule line: its years (inclusive; "only" gives FEnd = FStart, "max" gives 9999).
struct TYearBoundRule {
    std::uint16_t FStart;
    std::uint16_t FEnd;
    const TRule* FRule;
};

// All Rule lines of one tz rule name, consecutive and in source order.
struct TRuleFamily {
    std::int32_t FCount;
    const TYearBoundRule* FFirstRule;
};

// One line of a tz Zone.
struct TPeriod {
    std::int32_t FOffset;                // standard offset from UTC, seconds, east positive
    const TRuleFamily* FRuleFamily;      // null for "-" and for a fixed saving
    std::string_view FFmtStr;            // the abbreviation format ("E%sT", "LMT", "GMT/BST", "%z")
    std::uint16_t FUntilYear;            // 9999 for the last line
    std::uint16_t FUntilMonth;           // 1 when the line names no month
    const TRelativeDay* FUntilDay;       // null when the line names no day: the 1st
    std::int64_t FUntilTime;             // seconds after midnight of that day
    TTimeMode FUntilTimeMode;
    // The saving of a line whose RULES column is a fixed amount ("1:00"), 0 otherwise. Dropping it
    // would put such periods an hour off (Europe/Dublin 1916, Asia/Tbilisi 1996, ...).
    std::int32_t FFixedSave;
};

// A zone: its periods, consecutive and oldest first; the last one ends in 9999.
struct TZone {
    std::string_view FName;
    std::int32_t FCount;
    const TPeriod* FFirstPeriod;
};

// Another name for a zone: a tz link, a Windows zone name or a "GMT+n" form.
struct TZoneAlias {
    std::string_view FName;
    const TZone* FAliasTo;
};

// The tz release the tables come from ("2025b").
extern const std::string_view Release;
// Sorted by name compared with letters folded to upper case ("_" after the letters).
extern const std::span<const TZone> Zones;
// Sorted by name compared by character code.
extern const std::span<const TZoneAlias> ZoneAliases;
extern const std::span<const TPeriod> Periods;
extern const std::span<const TRuleFamily> RuleFamilies;
extern const std::span<const TYearBoundRule> YearBoundRules;
extern const std::span<const TRule> Rules;
extern const std::span<const TRelativeDay> RelativeDays;

}  // namespace kelvara::tzdb
