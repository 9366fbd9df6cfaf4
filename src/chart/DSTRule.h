// The built-in daylight-saving rules. The chart has no time-zone database: a participant's
// daylight-saving state is decided by one of these named rules, evaluated against today's date.
// The dates are the ones the program has always shipped; documents store the rule by name.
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

// In the order of the rule list; the index is how TZoneRules refers to a rule.
inline constexpr std::array<DSTRule, 31> DSTRules{{
    {"DST ON", 0, 1, 1, 0, 31, 12},
    {"DST OFF", 0, 0, 0, 0, 0, 0},
    {"Asia: Most states of the former USSR", -1, 1, 3, -1, 1, 10},
    {"Australia:ACT", -1, 1, 10, -1, 1, 3},
    {"Bahamas", 1, 1, 4, -1, 1, 10},
    {"Brazil", 1, 1, 11, -1, 1, 2},
    {"Caicos", 1, 1, 4, -1, 1, 10},
    {"Canada", 1, 1, 4, -1, 1, 10},
    {"Chile", 2, 7, 10, 2, 7, 3},
    {"Cuba", 0, 1, 4, -1, 1, 10},
    {"Egypt", -1, 6, 4, -1, 5, 9},
    {"European Union", -1, 1, 3, -1, 1, 10},
    {"Greenland", -1, 1, 3, -1, 1, 10},
    {"Iraq", 0, 1, 4, 0, 1, 10},
    {"Lebanon, Kirgizstan", -1, 1, 3, -1, 1, 10},
    {"Australia:Lord Howe Island", -1, 1, 10, -1, 1, 3},
    {"Mexico", 1, 1, 4, -1, 1, 10},
    {"Namibia", 1, 1, 9, 1, 1, 4},
    {"Australia:New South Wales", -1, 1, 10, -1, 1, 3},
    {"New Zealand, Chatham", 1, 1, 10, 3, 1, 3},
    {"Paraguay", 1, 1, 9, 1, 1, 4},
    {"Russia", -1, 1, 3, -1, 1, 10},
    {"Australia:South Australia", -1, 1, 10, -1, 1, 3},
    {"St. Johns", 1, 1, 4, -1, 1, 10},
    {"Syria", 0, 1, 4, 0, 1, 10},
    {"Australia:Tasmania", 1, 1, 10, -1, 1, 3},
    {"Tonga", 1, 1, 11, -1, 1, 1},
    {"Turks", 1, 1, 4, -1, 1, 10},
    {"Australia:Victoria", -1, 1, 10, -1, 1, 3},
    {"UK", -1, 1, 3, -1, 1, 10},
    {"United States", 1, 1, 4, -1, 1, 10},
}};

}  // namespace kelvara
