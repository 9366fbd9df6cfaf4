#include "chart/ZoneRules.h"

#include "chart/DSTRule.h"
#include "chart/ZoneNames.h"
#include "Common/Logging.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/MachineTimeZone.h"
#include "platform/TextCase.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kelvara {

namespace {

constexpr std::string_view RuleOff = "DST OFF";

// Index of the first entry equal to text without regard to case, or -1.
int IndexOfText(const std::vector<std::string>& list, std::string_view text)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (AnsiSameText(list[i], text))
            return int(i);
    return -1;
}

// The zones whose default rule is another than "DST OFF", by name: the list's order may change.
struct ZoneRule {
    std::string_view zone;
    std::string_view rule;
};
constexpr ZoneRule DefaultRules[] = {
    {"(GMT-09:00) Alaska", "United States"},
    {"(GMT-08:00) Pacific Time (US & Canada); Tijuana", "United States"},
    {"(GMT-07:00) Mountain Time (US & Canada)", "United States"},
    {"(GMT-06:00) Central Time (US & Canada)", "United States"},
    {"(GMT-05:00) Indiana (East)", "United States"},
    {"(GMT-05:00) Eastern Time (US & Canada)", "United States"},
    {"(GMT-04:00) Atlantic Time (Canada)", "Canada"},
    {"(GMT-03:30) Newfoundland", "St. Johns"},
    {"(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", "UK"},
    {"(GMT+03:00) Moscow, St. Petersburg, Volgograd", "Russia"},
};

// A rule whose days differ from the machine zone's on no more days of the year than this still
// fits it: the table holds some laws only to the nearest week (Chile's, Egypt's).
constexpr int NearestRuleDays = 7;

// Whether the machine's zone is in daylight time at the local noon of each day of the year.
std::vector<bool> MachineDaylightDays(int year)
{
    const platform::MachineTimeZone& zone = platform::MachineTimeZone::current();
    std::vector<bool> days;
    const TDateTime end = EncodeDate(year + 1, 1, 1);
    for (TDateTime day = EncodeDate(year, 1, 1); day < end; day += 1) {
        const TDateTime noon = day + 0.5;
        // The instant of local noon: its own offset read twice settles it also on a change day.
        TDateTime utc = noon;
        for (int i = 0; i < 2; ++i)
            utc = noon - (zone.utcToLocal(utc) - utc);
        platform::TimeZoneInformation info;
        days.push_back(zone.GetTimeZoneInformation(utc, info) == platform::TIME_ZONE_ID_DAYLIGHT);
    }
    return days;
}

// On how many days of the year rule index and the machine's zone differ at local noon, counted up
// to one more than limit.
int DaysApart(int index, int year, const std::vector<bool>& machine, int limit)
{
    const TDateTime first = EncodeDate(year, 1, 1);
    int apart = 0;
    for (std::size_t day = 0; day < machine.size() && apart <= limit; ++day)
        if (TZoneRules::isRuleActiveAt(index, first + double(day) + 0.5) != machine[day])
            ++apart;
    return apart;
}

// The rule that follows the machine zone's daylight saving through the year: the zone's
// default rule when it does, else the first of the table that does, else the nearest one (see
// NearestRuleDays); "DST OFF" when the machine keeps no daylight saving; empty when none fits.
std::string_view RuleFollowingTheMachine(int year, std::string_view defaultRule)
{
    const std::vector<bool> machine = MachineDaylightDays(year);
    if (std::find(machine.begin(), machine.end(), true) == machine.end())
        return RuleOff;
    std::vector<int> candidates;
    for (std::size_t i = 0; i < DSTRules.size(); ++i)
        if (DSTRules[i].name == defaultRule)
            candidates.push_back(int(i));
    for (std::size_t i = 0; i < DSTRules.size(); ++i)
        if (DSTRules[i].name != defaultRule)
            candidates.push_back(int(i));
    int nearest = -1;
    int nearestApart = NearestRuleDays + 1;
    for (int index : candidates) {
        const int apart = DaysApart(index, year, machine, nearestApart);
        if (apart == 0)
            return DSTRules[std::size_t(index)].name;
        if (apart < nearestApart) {
            nearest = index;
            nearestApart = apart;
        }
    }
    return nearest < 0 ? std::string_view() : DSTRules[std::size_t(nearest)].name;
}

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void TZoneRules::prZonesRules()
{
    for (std::string_view zone : ZoneNames)
        timezones.emplace_back(zone);
    for (const DSTRule& rule : DSTRules)
        rules.emplace_back(rule.name);
}

int TZoneRules::daysOfMonth(int year, int month)
{
    if (month < 1 || month > 12)
        throw EConvertError(Format("Invalid month %d", {month}));
    return DaysInAMonth(year, month);
}

TDateTime TZoneRules::ruleDate(int month, int year, int day, int week)
{
    if (week == 0)
        return EncodeDate(year, month, day);
    if (day < 1 || day > 7)
        throw EConvertError(Format("Invalid weekday %d in a daylight-saving rule", {day}));
    const int last = daysOfMonth(year, month);
    if (week > 0) {
        const int firstWeekday = DayOfWeek(EncodeDate(year, month, 1));
        int date = 1 + (day - firstWeekday + 7) % 7 + 7 * (week - 1);
        while (date > last)
            date -= 7;
        return EncodeDate(year, month, date);
    }
    const int lastWeekday = DayOfWeek(EncodeDate(year, month, last));
    int date = last - (lastWeekday - day + 7) % 7 - 7 * (-week - 1);
    while (date < 1)
        date += 7;
    return EncodeDate(year, month, date);
}

bool TZoneRules::isRuleActiveAt(int index, TDateTime now)
{
    if (index < 0 || index >= int(DSTRules.size()))
        RaiseProgrammingError(Format("daylight-saving rule index %d out of range", {index}));
    const DSTRule& rule = DSTRules[std::size_t(index)];
    if (rule.bg_m == 0)
        return false;

    // Both ends are whole dates at 00:00: the start day is in from its midnight, the end day is
    // out after its midnight.
    auto start = [&](int year) { return ruleDate(rule.bg_m, year, rule.bg_d, rule.bg_w); };
    auto end = [&](int year) {
        // A period that ends on 31 December must run through that day (the rule cannot name
        // the next year's 1 January), or "DST ON" would read "OFF" on the last day of the year.
        if (rule.end_w == 0 && rule.end_m == 12 && rule.end_d == 31)
            return EncodeDate(year + 1, 1, 1);
        return ruleDate(rule.end_m, year, rule.end_d, rule.end_w);
    };
    int year = 0, month = 0, day = 0;
    DecodeDate(now, year, month, day);
    if (rule.end_m >= rule.bg_m)
        return start(year) <= now && now <= end(year);
    // The period crosses the year's end: it is either the one begun last year or the one
    // begun this year.
    return (start(year - 1) <= now && now <= end(year)) ||
           (start(year) <= now && now <= end(year + 1));
}

bool TZoneRules::isRuleActiveNow(int index)
{
    return isRuleActiveAt(index, platform::LocalNow());
}

std::string TZoneRules::GetDSTRule(std::string_view zone) const
{
    if (IndexOfText(timezones, zone) >= 0)
        for (const ZoneRule& entry : DefaultRules)
            if (AnsiSameText(entry.zone, zone))
                return std::string(entry.rule);
    return std::string(RuleOff);
}

std::string TZoneRules::newRowRule(std::string_view zone, bool isDaylight) const
{
    int year = 0, month = 0, day = 0;
    DecodeDate(platform::LocalNow(), year, month, day);
    // Loading a document initialises its rows one by one: the search runs once per machine
    // zone, year and zone name.
    const platform::MachineTimeZone& machine = platform::MachineTimeZone::current();
    platform::TimeZoneInformation info;
    const platform::TimeZoneId state = platform::GetTimeZoneInformation(info);
    const std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(&machine)) + "|" + machine.Name() +
                            "|" + std::to_string(state) + "|" + std::to_string(info.Bias) + "|" +
                            std::to_string(info.StandardBias) + "|" + std::to_string(info.DaylightBias) + "|" +
                            std::to_string(year) + "|" + std::string(zone);
    if (key != rowRuleKey_) {
        rowRule_ = RuleFollowingTheMachine(year, GetDSTRule(zone));
        rowRuleKey_ = key;
    }
    if (!rowRule_.empty())
        return rowRule_;
    return isDaylight ? "DST ON" : std::string(RuleOff);
}

std::string TZoneRules::GetDSTVal(std::string_view rule) const
{
    const int index = IndexOfText(rules, rule);
    if (index < 0) {
        // A document may name any rule; the grid asks for the state of every row it loads.
        if (unknownRules_.emplace(rule).second)
            LogFmt("Unknown daylight-saving rule \"%s\"; daylight saving reads OFF", {rule}, lvWarning);
        return "OFF";
    }
    return isRuleActiveNow(index) ? "ON" : "OFF";
}

std::string TZoneRules::parseZoneOffset(std::string_view text, int& sign)
{
    // "GMT" or "UTC", whose letters need not be adjacent, then the offset up to the first
    // character that cannot belong to one.
    sign = 1;
    std::string result;
    int state = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (state == 0) {
            if (c == 'G' || c == 'U')
                state = 1;
        } else if (state == 1) {
            if (c == 'M' || c == 'T')
                state = 2;
        } else if (state == 2) {
            if (c == 'T' || c == 'C')
                state = 3;
        } else if (c == '+') {
            sign = 1;
        } else if (c == '-') {
            sign = -1;
        } else if ((c >= '0' && c <= '9') || c == ':' || c == ' ') {
            result += c;
        } else {
            break;
        }
    }
    return result;
}

TDateTime TZoneRules::getBias(std::string_view zone) const
{
    int sign = 1;
    const std::string text = parseZoneOffset(zone, sign);
    if (IsBlank(text))
        return 0;
    // Zone names write the offset with ":" whatever the user's settings say.
    static const TFormatSettings settings;
    TDateTime offset = 0;
    if (TryStrToTime(text, offset, settings))
        return sign * offset;
    // Documents accept any zone text; an unreadable offset must not break every chart build.
    if (unreadableZones_.emplace(zone).second)
        LogFmt("Cannot read the UTC offset \"%s\" of the time zone \"%s\"; using UTC", {text, zone},
               lvWarning);
    return 0;
}

UtcOffsetHours TZoneRules::localUtcOffsetHours()
{
    platform::TimeZoneInformation info;
    int bias = 0;
    switch (platform::GetTimeZoneInformation(info)) {
    case platform::TIME_ZONE_ID_UNKNOWN:
        bias = info.Bias;
        break;
    case platform::TIME_ZONE_ID_STANDARD:
        bias = info.Bias + info.StandardBias;
        break;
    case platform::TIME_ZONE_ID_DAYLIGHT:
        bias = info.Bias + info.DaylightBias;
        break;
    default:
        throw Exception("Cannot read the machine's time zone information");
    }
    const int minutes = std::abs(bias);
    UtcOffsetHours result;
    result.hours = std::int8_t(info.Bias > 0 ? minutes / 60 : -(minutes / 60));
    result.minutes = std::int8_t(minutes % 60);
    return result;
}

std::string TZoneRules::guessLocalZone(bool& isDaylight) const
{
    platform::TimeZoneInformation info;
    int bias = 0;
    isDaylight = false;
    switch (platform::GetTimeZoneInformation(info)) {
    case platform::TIME_ZONE_ID_STANDARD:
        bias = info.Bias + info.StandardBias;
        break;
    case platform::TIME_ZONE_ID_DAYLIGHT:
        // The zone names carry standard offsets: daylight saving is the rule's business.
        bias = info.Bias;
        isDaylight = true;
        break;
    default:
        bias = info.Bias;
        break;
    }
    const int minutes = std::abs(bias);
    // Bias is UTC minus local time, so a zone east of Greenwich has a negative bias.
    std::string search = bias < 0   ? Format("+%0.2d:%0.2d", {minutes / 60, minutes % 60})
                         : bias > 0 ? Format("-%0.2d:%0.2d", {minutes / 60, minutes % 60})
                                    : std::string("(GMT)");
    for (const std::string& zone : timezones)
        if (zone.find(search) != std::string::npos)
            return zone;
    return std::string(UnknownZoneName);
}

std::string TZoneRules::localeCountryGuess()
{
    const QLocale::Territory territory = QLocale().territory();
    if (territory == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToString(territory).toStdString() + "?";
}

TDateTime TZoneRules::GetRealTime(std::string_view zone, bool isDST) const
{
    try {
        const TDateTime now = platform::LocalNow();
        const UtcOffsetHours machine = localUtcOffsetHours();
        // Adding the machine's bias turns local time into UTC.
        const double machineSign = machine.hours < 0 ? -1 : 1;
        const TDateTime machineOffset =
            machineSign * (std::abs(machine.hours) * OneHour + machine.minutes * OneMinute);
        return now + getBias(zone) + machineOffset + (isDST ? OneHour : 0) + timeAdjustment;
    } catch (const std::exception&) {
        // The grid's clock shows midnight rather than stopping on a machine zone it cannot read.
        return 0;
    }
}

}  // namespace kelvara
