// The chart's time arithmetic: the zone and rule lists, daylight-saving rules, zone offsets read
// from zone names, and each participant's current local time. The chart window owns one instance;
// the grid, the chart page and the document call it and keep no time arithmetic of their own.
//
// All times and offsets are TDateTime day fractions; zone offsets are positive east of Greenwich.
// "Now" is platform::Clock::current() read through platform::MachineTimeZone::current().
// Not thread-safe: everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace kelvara {

// The machine's bias (UTC minus local time) split into hours and minutes: hours carry the sign of
// the bias (negative east of Greenwich), minutes are 0 to 59.
struct UtcOffsetHours {
    std::int8_t hours = 0;
    std::int8_t minutes = 0;
};

class TZoneRules {
public:
    // The zone display names and rule names the grid's lists offer (filled by prZonesRules).
    std::vector<std::string> timezones;
    std::vector<std::string> rules;
    // Added to every participant's current local time; set by the grid's time editor and reset
    // to 0 when a document is loaded.
    TDateTime timeAdjustment = 0;

    // Appends the built-in zone names to timezones and the 31 rule names to rules, in table order.
    void prZonesRules();

    // Days of the month, Gregorian calendar.
    static int daysOfMonth(int year, int month);
    // The date (00:00) a rule names in the given year: see DSTRule for week and day. A weekday
    // occurrence the month does not have (a fifth Sunday) gives the nearest one that exists,
    // the last (or, counted from the end, the first) of the month. Raises EConvertError on an
    // impossible month, day or weekday.
    static TDateTime ruleDate(int month, int year, int day, int week);
    // Whether rule index (0 to 30, DSTRules order) is in force at the local time now.
    static bool isRuleActiveAt(int index, TDateTime now);
    static bool isRuleActiveNow(int index);

    // The default rule name of a zone display name (case-insensitive); "DST OFF" when unknown.
    std::string GetDSTRule(std::string_view zone) const;
    // The rule a new row in zone (the machine's guessed zone) takes: one that charts it right all
    // year in the machine's zone. That is the zone's default rule when its days this year are the
    // machine zone's daylight-saving days, else the first rule of the table whose days are, else
    // the nearest one within a week; "DST OFF" when the machine keeps no daylight saving this
    // year; and when no rule fits, "DST ON" or "DST OFF" by isDaylight, the machine's state now.
    std::string newRowRule(std::string_view zone, bool isDaylight) const;
    // "ON" or "OFF" for a rule name (case-insensitive) now; an unknown rule reads "OFF" and is
    // logged as a warning once per name.
    std::string GetDSTVal(std::string_view rule) const;

    // The offset text after "GMT" or "UTC" in a zone name (digits, colons and blanks, e.g.
    // "05:30"), with its sign (+1 or -1) in sign; empty when there is none.
    static std::string parseZoneOffset(std::string_view text, int& sign);
    // The zone's standard offset from UTC. A zone without an offset, and one whose offset text
    // cannot be read, gives 0; the latter is logged as a warning once per text.
    TDateTime getBias(std::string_view zone) const;

    // The machine's current bias, daylight saving included. Raises when the machine zone fails.
    static UtcOffsetHours localUtcOffsetHours();
    // The first zone name carrying the machine's standard offset ("Unknown - please set
    // manually" when none does); isDaylight tells whether the machine is in daylight time now.
    std::string guessLocalZone(bool& isDaylight) const;
    // The English name of the user's country followed by "?"; empty when the locale has none.
    static std::string localeCountryGuess();

    // A participant's current local date and time in zone, one hour later when isDST, plus
    // timeAdjustment. 0 when the machine zone cannot be read.
    TDateTime GetRealTime(std::string_view zone, bool isDST) const;

private:
    // Zone texts whose offset could not be read and has been reported already.
    mutable std::set<std::string, std::less<>> unreadableZones_;
    // Rule names not in the list that have been reported already.
    mutable std::set<std::string, std::less<>> unknownRules_;
    // newRowRule's last search: what it was made for and its answer (empty: no rule fits).
    mutable std::string rowRuleKey_;
    mutable std::string rowRule_;
};

}  // namespace kelvara
