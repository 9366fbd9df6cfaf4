// The built-in daylight-saving rules. The chart has no time-zone database: a participant's
// daylight-saving state is decided by one of these named rules, evaluated against today's date.
// Documents store the rule by name, so every rule keeps its name and place; the dates are those
// of each country's present law (the tz database's rules that run without end). A country that
// keeps no daylight saving any more has a rule that is never in force.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvara {

// A week value n > 0 selects the n-th occurrence of the weekday in the month, n < 0 the |n|-th
// counted from the month's end (-1 is the last), and 0 makes the day field a day of the month.
// Weekdays run from 1 (Sunday) to 7 (Saturday). A start month of 0 means never active.
struct DSTRule {
    std::string_view name;
    std::int8_t bg_w;
    std::int8_t bg_d;
    std::int8_t bg_m;
    std::int8_t end_w;
    std::int8_t end_d;
    std::int8_t end_m;
};

// In the order of the rule list; the index is how TZoneRules refers to a rule. A rule is in force
// from its start day's midnight up to its end day's midnight, so the end day is the first day
// without daylight saving.
inline constexpr std::array<DSTRule, 31> DSTRules{{
    {"DST ON", 0, 1, 1, 0, 31, 12},
    {"DST OFF", 0, 0, 0, 0, 0, 0},
    {"Asia: Most states of the former USSR", 0, 0, 0, 0, 0, 0},  // none since 2016 (Azerbaijan)
    {"Australia:ACT", 1, 1, 10, 1, 1, 4},
    {"Bahamas", 2, 1, 3, 1, 1, 11},
    {"Brazil", 0, 0, 0, 0, 0, 0},  // none since 2019
    {"Caicos", 2, 1, 3, 1, 1, 11},
    {"Canada", 2, 1, 3, 1, 1, 11},
    // The law's days are the Sundays on or after the 2nd of September and of April; the first
    // Sunday is the same day except when the month begins on a Sunday (a week early then).
    {"Chile", 1, 1, 9, 1, 1, 4},
    {"Cuba", 2, 1, 3, 1, 1, 11},
    // Saving ends at 24:00 on the last Thursday of October, so the first day without it is the
    // Friday after; the last Friday is that day except when 31 October is a Thursday (a week
    // early then).
    {"Egypt", -1, 6, 4, -1, 6, 10},
    {"European Union", -1, 1, 3, -1, 1, 10},
    {"Greenland", -1, 1, 3, -1, 1, 10},
    {"Iraq", 0, 0, 0, 0, 0, 0},  // none since 2008
    {"Lebanon, Kirgizstan", -1, 1, 3, -1, 1, 10},  // Lebanon's; Kyrgyzstan keeps none since 2011
    {"Australia:Lord Howe Island", 1, 1, 10, 1, 1, 4},
    {"Mexico", 0, 0, 0, 0, 0, 0},  // none since 2022
    {"Namibia", 0, 0, 0, 0, 0, 0},  // none since 2017
    {"Australia:New South Wales", 1, 1, 10, 1, 1, 4},
    {"New Zealand, Chatham", -1, 1, 9, 1, 1, 4},
    {"Paraguay", 0, 0, 0, 0, 0, 0},  // none since October 2024
    {"Russia", 0, 0, 0, 0, 0, 0},  // none since 2011
    {"Australia:South Australia", 1, 1, 10, 1, 1, 4},
    {"St. Johns", 2, 1, 3, 1, 1, 11},
    {"Syria", 0, 0, 0, 0, 0, 0},  // none since 2022
    {"Australia:Tasmania", 1, 1, 10, 1, 1, 4},
    {"Tonga", 0, 0, 0, 0, 0, 0},  // none since 2017
    {"Turks", 2, 1, 3, 1, 1, 11},
    {"Australia:Victoria", 1, 1, 10, 1, 1, 4},
    {"UK", -1, 1, 3, -1, 1, 10},
    {"United States", 2, 1, 3, 1, 1, 11},
}};

}  // namespace kelvara
