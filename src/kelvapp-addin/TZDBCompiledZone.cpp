#include "kelvapp-addin/TZDBCompiledZone.h"

#include <algorithm>
#include <array>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara::tzdb {

namespace {

constexpr std::int64_t kMSecsPerDay = 86'400'000;
// Every offset in the data is well below a day, so a day either side of a local time holds every
// instant that can read as it.
constexpr std::int64_t kReadingWindow = kMSecsPerDay;
// Years up to this one are always compiled in full, so that the common range needs no rule
// arithmetic when asked.
constexpr int kMinTailYear = 2039;
// Open-ended rules of one zone (two in the data: one on, one off).
constexpr std::size_t kMaxTailRules = 8;

// 1 = Monday ... 7 = Sunday of a day counted from 30 December 1899.
int Weekday(std::int64_t days)
{
    return (DayOfWeek(static_cast<TDateTime>(days)) + 5) % 7 + 1;
}

// The instant (UTC) at which a wall-clock moment in the given mode happens, under a standard
// offset and the saving in force before it.
std::int64_t ToUniversal(std::int64_t local, TTimeMode mode, std::int64_t standard, std::int64_t save)
{
    switch (mode) {
    case TTimeMode::trLocal: return local - (standard + save) * 1000;
    case TTimeMode::trStandard: return local - standard * 1000;
    case TTimeMode::trUniversal: break;
    }
    return local;
}

bool Covers(const TYearBoundRule& rule, int year)
{
    return rule.FStart <= year && year <= rule.FEnd;
}

int YearOf(std::int64_t msecs)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(static_cast<double>(std::clamp<std::int64_t>(msecs / kMSecsPerDay, 1, 2958464)), year, month, day);
    return year;
}

struct TRuleMoment {
    std::int64_t local;
    const TYearBoundRule* rule;
};

// The offset as the tz source's "%z" writes it: sign and hours, then minutes and seconds only
// where they are not zero ("+03", "-0330", "+0530", "-001608").
std::string NumericAbbreviation(std::int64_t offset)
{
    const std::int64_t magnitude = offset < 0 ? -offset : offset;
    const std::int64_t hours = magnitude / 3600, minutes = magnitude / 60 % 60, seconds = magnitude % 60;
    std::string text = Format("%s%.2d", {offset < 0 ? "-" : "+", hours});
    if (minutes != 0 || seconds != 0) text += Format("%.2d", {minutes});
    if (seconds != 0) text += Format("%.2d", {seconds});
    return text;
}

}  // namespace

std::string ExpandAbbreviation(const TCompiledRule& rule)
{
    std::string text(rule.FPeriod->FFmtStr);
    if (const auto pos = text.find("%s"); pos != std::string::npos) {
        text.replace(pos, 2, rule.FRule ? rule.FRule->FFmtPart : std::string_view{});
    } else if (const auto numeric = text.find("%z"); numeric != std::string::npos) {
        text.replace(numeric, 2, NumericAbbreviation(rule.TotalOffset()));
    }
    return text;
}

std::int64_t RuleDayToDate(int year, int month, const TRelativeDay* day, std::int64_t seconds)
{
    std::int64_t days = static_cast<std::int64_t>(EncodeDate(year, month, 1));
    if (day) {
        switch (day->FDayType) {
        case TDayType::dtFixed: days += day->FFixedDay - 1; break;
        case TDayType::dtLastOfMonth: {
            const std::int64_t last = days + DaysInAMonth(year, month) - 1;
            days = last - (Weekday(last) - day->FLastDayOfWeek + 7) % 7;
            break;
        }
        case TDayType::tdNthOfMonth: {
            const std::int64_t first = days + day->FDayIndex - 1;
            days = first + (day->FNthDayOfWeek - Weekday(first) + 7) % 7;
            break;
        }
        }
    }
    return days * kMSecsPerDay + seconds * 1000;
}

TCompiledZone::TCompiledZone(const TZone& zone)
{
    BuildPeriods(zone);
    if (FPeriods.size() > 1) FCoveredFrom = std::min<std::int64_t>(0, RuleAt(FPeriods[1].FFrom).StartsOnLocal());
}

// Walks the periods oldest first and each period's rules year by year, as the tz reference
// compiler does. Within a year the rules are taken in the order of their instants; each instant
// depends on the saving before it, which is why the walk starts at the family's first year even
// for a period that starts much later: those early rules only settle the saving at its start.
void TCompiledZone::BuildPeriods(const TZone& zone)
{
    const std::span<const TPeriod> periods(zone.FFirstPeriod, static_cast<std::size_t>(zone.FCount));
    std::int64_t start = kNoTime;  // of the current period, UTC
    std::vector<TRuleMoment> pending;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const TPeriod& period = periods[i];
        const bool last = i + 1 == periods.size();
        const std::int64_t standard = period.FOffset;
        const std::int64_t untilLocal =
            last ? 0 : RuleDayToDate(period.FUntilYear, period.FUntilMonth, period.FUntilDay, period.FUntilTime);
        std::int64_t save = period.FFixedSave;
        // Whether the period's start still needs a stretch of its own, and what it is.
        bool needStart = true;
        TCompiledRule atStart{start, &period, nullptr, period.FFixedSave};

        const std::size_t firstOfPeriod = FRules.size();
        const TRule* ruleAtUntil = nullptr;
        if (const TRuleFamily* family = period.FRuleFamily) {
            save = 0;
            atStart.FOffset = 0;
            const std::span<const TYearBoundRule> rules(family->FFirstRule, static_cast<std::size_t>(family->FCount));
            int firstYear = 9999, lastYear = last ? 0 : period.FUntilYear;
            for (const TYearBoundRule& rule : rules) {
                firstYear = std::min<int>(firstYear, rule.FStart);
                if (last) {
                    // Compile past every year in which the set of rules changes; beyond it the
                    // open-ended rules repeat and are computed when asked for.
                    lastYear = std::max<int>(lastYear, rule.FStart);
                    if (rule.FEnd != 9999) lastYear = std::max<int>(lastYear, rule.FEnd);
                }
            }
            if (last) {
                const int startYear = i == 0 ? 0 : periods[i - 1].FUntilYear;
                lastYear = std::max({lastYear + 1, startYear + 1, kMinTailYear - 1});
                FTailYear = lastYear + 1;
                for (const TYearBoundRule& rule : rules) {
                    if (rule.FEnd == 9999) FTailRules.push_back(&rule);
                }
                if (FTailRules.size() > kMaxTailRules) RaiseProgrammingError("too many open-ended rules in a zone");
            }
            for (int year = firstYear; year <= lastYear; ++year) {
                pending.clear();
                for (const TYearBoundRule& rule : rules) {
                    if (Covers(rule, year))
                        pending.push_back({RuleDayToDate(year, rule.FRule->FInMonth, rule.FRule->FOnDay, rule.FRule->FAt), &rule});
                }
                while (!pending.empty()) {
                    // The earliest instant of the year's remaining rules, under the saving so far.
                    auto earliest = pending.end();
                    std::int64_t instant = 0;
                    for (auto it = pending.begin(); it != pending.end(); ++it) {
                        const std::int64_t at = ToUniversal(it->local, it->rule->FRule->FAtMode, standard, save);
                        if (earliest == pending.end() || at < instant) {
                            earliest = it;
                            instant = at;
                        }
                    }
                    const TRule* rule = earliest->rule->FRule;
                    pending.erase(earliest);
                    if (!last && instant >= ToUniversal(untilLocal, period.FUntilTimeMode, standard, save)) {
                        ruleAtUntil = rule;
                        break;
                    }
                    save = rule->FOffset;
                    if (i > 0 && instant <= start) {
                        // Before the period starts: only the saving it has reached counts. A rule
                        // exactly at the start begins the period itself.
                        atStart = {start, &period, rule, static_cast<std::int32_t>(save)};
                        if (instant == start) {
                            FRules.push_back(atStart);
                            needStart = false;
                        }
                        continue;
                    }
                    FRules.push_back({instant, &period, rule, static_cast<std::int32_t>(save)});
                }
            }
        }
        if (needStart && period.FRuleFamily && !atStart.FRule) {
            // No rule has run before the period starts, so none names its first time: the tz
            // compiler takes the letters of the period's first rule with the same saving.
            for (std::size_t k = firstOfPeriod; k < FRules.size() && !atStart.FRule; ++k) {
                if (FRules[k].FOffset == atStart.FOffset) atStart.FRule = FRules[k].FRule;
            }
            if (!atStart.FRule && ruleAtUntil && ruleAtUntil->FOffset == atStart.FOffset) atStart.FRule = ruleAtUntil;
        }
        if (needStart) FRules.push_back(atStart);
        const std::int64_t until =
            last ? kNeverTime : ToUniversal(untilLocal, period.FUntilTimeMode, standard, save);
        FPeriods.push_back({&period, start, until});
        start = until;
    }
    std::stable_sort(FRules.begin(), FRules.end(),
                     [](const TCompiledRule& a, const TCompiledRule& b) { return a.FStartsOn < b.FStartsOn; });
    MergeSameMoment();
    if (!FTailRules.empty()) FTailStart = RuleDayToDate(FTailYear, 1, nullptr, 0) - kMSecsPerDay;
}

// A change whose wall-clock moment (read before it) is not later than that of the change before it
// is one change written twice, typically a new period and a rule at the same local midnight
// ("-3:00 until 1999 Oct 3", then a rule "Oct Sun>=1 0:00" under -4:00): the first instant takes
// the second's state and the second goes, as the tz reference compiler does.
void TCompiledZone::MergeSameMoment()
{
    std::size_t kept = 1;  // the first stretch has no start and always stays
    for (std::size_t i = 1; i < FRules.size(); ++i) {
        const TCompiledRule& rule = FRules[i];
        if (kept >= 2) {
            TCompiledRule& previous = FRules[kept - 1];
            const std::int64_t wallClock = rule.FStartsOn + previous.TotalOffset() * 1000;
            if (wallClock <= previous.FStartsOn + FRules[kept - 2].TotalOffset() * 1000) {
                previous = {previous.FStartsOn, rule.FPeriod, rule.FRule, rule.FOffset};
                continue;
            }
        }
        FRules[kept++] = rule;
    }
    FRules.resize(kept);
}

// The stretches of one year past the compiled ones, in order. Such a year has only the open-ended
// rules, and so had the year before, whose last rule gives the saving at the year's start.
int TCompiledZone::TailYear(int year, TCompiledRule* out) const
{
    const TPeriod* period = FPeriods.back().FPeriod;
    std::array<TRuleMoment, kMaxTailRules> moments{};
    const std::size_t count = FTailRules.size();
    std::int64_t save = 0, latest = kNoTime;
    for (std::size_t k = 0; k < count; ++k) {
        const TRule& rule = *FTailRules[k]->FRule;
        const std::int64_t before = RuleDayToDate(year - 1, rule.FInMonth, rule.FOnDay, rule.FAt);
        if (before > latest) {
            latest = before;
            save = rule.FOffset;
        }
        moments[k] = {RuleDayToDate(year, rule.FInMonth, rule.FOnDay, rule.FAt), FTailRules[k]};
    }
    std::sort(moments.begin(), moments.begin() + static_cast<std::ptrdiff_t>(count),
              [](const TRuleMoment& a, const TRuleMoment& b) { return a.local < b.local; });
    for (std::size_t k = 0; k < count; ++k) {
        const TRule& rule = *moments[k].rule->FRule;
        out[k] = {ToUniversal(moments[k].local, rule.FAtMode, period->FOffset, save), period, &rule,
                  static_cast<std::int32_t>(rule.FOffset)};
        save = rule.FOffset;
    }
    return static_cast<int>(count);
}

// The stretches in force at some instant from `from` to `to`, and the start of the next one.
struct TCompiledZone::TStretches {
    static constexpr int kCapacity = 16;
    std::array<TCompiledRule, kCapacity> items;
    int count = 0;
    std::int64_t next = kNeverTime;

    void Add(const TCompiledRule& rule)
    {
        if (count < kCapacity) items[static_cast<std::size_t>(count++)] = rule;
    }
};

void TCompiledZone::Gather(std::int64_t from, std::int64_t to, TStretches& out) const
{
    auto it = std::upper_bound(FRules.begin(), FRules.end(), from,
                               [](std::int64_t t, const TCompiledRule& r) { return t < r.FStartsOn; });
    out.count = 0;
    out.Add(*(it - 1));  // the first stretch has no start, so one is always in force
    for (; it != FRules.end() && it->FStartsOn <= to; ++it) out.Add(*it);
    out.next = it != FRules.end() ? it->FStartsOn : kNeverTime;
    if (to < FTailStart) return;

    std::array<TCompiledRule, kMaxTailRules> year{};
    const int lastYear = std::min(YearOf(to) + 1, 9999);
    for (int y = std::max(FTailYear, YearOf(from) - 2); y <= lastYear; ++y) {
        const int n = TailYear(y, year.data());
        for (int k = 0; k < n; ++k) {
            const TCompiledRule& rule = year[static_cast<std::size_t>(k)];
            if (rule.FStartsOn <= from) {
                out.count = 0;  // later than everything gathered so far
                out.Add(rule);
            } else if (rule.FStartsOn <= to) {
                out.Add(rule);
            } else {
                out.next = std::min(out.next, rule.FStartsOn);
                return;
            }
        }
    }
}

TCompiledRule TCompiledZone::RuleAt(std::int64_t universal) const
{
    if (universal < FTailStart) {
        auto it = std::upper_bound(FRules.begin(), FRules.end(), universal,
                                   [](std::int64_t t, const TCompiledRule& r) { return t < r.FStartsOn; });
        return *(it - 1);
    }
    TStretches stretches;
    Gather(universal, universal, stretches);
    return stretches.items[0];
}

TLocalReadings TCompiledZone::ReadLocal(std::int64_t local) const
{
    TStretches stretches;
    Gather(local - kReadingWindow, local + kReadingWindow, stretches);
    TLocalReadings result;
    int before = 0;  // the last stretch that has begun by this local time
    for (int k = 0; k < stretches.count; ++k) {
        const TCompiledRule& rule = stretches.items[static_cast<std::size_t>(k)];
        const std::int64_t end = k + 1 < stretches.count ? stretches.items[static_cast<std::size_t>(k + 1)].FStartsOn : stretches.next;
        const std::int64_t instant = local - rule.TotalOffset() * 1000;
        if (instant < rule.FStartsOn) continue;
        before = k;
        if (instant < end) {
            if (result.FCount == 0) {
                result.FFirst = rule;
            } else {
                result.FSecond = rule;
            }
            result.FCount = std::min(result.FCount + 1, 2);
        }
    }
    if (result.FCount == 0) {
        result.FFirst = stretches.items[static_cast<std::size_t>(before)];
        result.FSecond = stretches.items[static_cast<std::size_t>(std::min(before + 1, stretches.count - 1))];
    }
    return result;
}

}  // namespace kelvara::tzdb
