#include "chart/ZoneRules.h"

#include "chart/DSTRule.h"
#include "chart/ZoneNames.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/MachineTimeZone.h"
#include "support/LoggingFixture.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvara {
namespace {

constexpr double Tolerance = 1e-9;  // well below a millisecond (1.2e-8 days)

int RuleIndex(std::string_view name)
{
    for (std::size_t i = 0; i < DSTRules.size(); ++i)
        if (DSTRules[i].name == name)
            return int(i);
    ADD_FAILURE() << "no rule " << name;
    return 1;
}

TDateTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return EncodeDateTime(year, month, day, hour, minute, 0, 0);
}

// Zone names of earlier versions, whose places have moved to names at their present offsets;
// documents still hold them. Each with the offset written in it, in hours.
const std::pair<std::string_view, double> OldZoneNames[] = {
    {"(GMT-12:00) Eniwetok, Kwajalein", -12},
    {"(GMT-11:00) Midway Island, Samoa", -11},
    {"(GMT-03:00) Greenland", -3},
    {"(GMT-03:00) Buenos Aires, Georgetown", -3},
    {"(GMT) Casablanca, Monrovia", 0},
    {"(GMT+01:00) Sarajevo, Skopje, Sofija, Vilnius, Warsaw, Zagreb", 1},
    {"(GMT+02:00) Athens, Istanbul, Minsk", 2},
    {"(GMT+06:00) Almaty, Novosibirsk", 6},
    {"(GMT+06:00) Astana, Dhaka", 6},
    {"(GMT+06:00) Sri Jayawardenepura", 6},
};

// ---------------------------------------------------------------------------------------------
// Lists

TEST(ZoneRules, ListsHoldTheBuiltInNamesInTableOrder)
{
    TZoneRules z;
    z.prZonesRules();
    ASSERT_EQ(z.timezones.size(), 80u);
    ASSERT_EQ(z.rules.size(), 31u);
    EXPECT_EQ(z.timezones[0], "(GMT-11:00) Midway Island");
    EXPECT_EQ(z.timezones[10], "(GMT-05:00) Indiana (East)");
    EXPECT_EQ(z.timezones[24], "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London");
    EXPECT_EQ(z.timezones[41], "(GMT+03:00) Moscow, St. Petersburg, Volgograd");
    EXPECT_EQ(z.timezones[79], "(GMT+13:00) Samoa");
    EXPECT_EQ(z.rules[0], "DST ON");
    EXPECT_EQ(z.rules[1], "DST OFF");
    EXPECT_EQ(z.rules[29], "UK");
    EXPECT_EQ(z.rules[30], "United States");
}

// The zone list runs from west to east, and a name's place among those of its offset keeps the
// first match of every offset that had one before (the offset lookups take the first match).
TEST(ZoneRules, ZoneNamesRunInOffsetOrderAndKeepEachOffsetsFirstMatch)
{
    TZoneRules z;
    for (std::size_t i = 1; i < ZoneNames.size(); ++i)
        EXPECT_LE(z.getBias(ZoneNames[i - 1]), z.getBias(ZoneNames[i])) << ZoneNames[i];
    z.prZonesRules();
    const std::pair<std::string_view, std::string_view> firstMatches[] = {
        {"-11:00", "(GMT-11:00) Midway Island"},
        {"-07:00", "(GMT-07:00) Mountain Time (US & Canada)"},
        {"-05:00", "(GMT-05:00) Indiana (East)"},
        {"-04:00", "(GMT-04:00) Santiago"},
        {"-03:00", "(GMT-03:00) Buenos Aires"},
        {"-02:00", "(GMT-02:00) Mid-Atlantic"},
        {"(GMT)", "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London"},
        {"+01:00", "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna"},
        {"+02:00", "(GMT+02:00) Athens"},
        {"+03:00", "(GMT+03:00) Baghdad"},
        {"+05:00", "(GMT+05:00) Ekaterinburg"},
        {"+05:30", "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi"},
        {"+06:00", "(GMT+06:00) Dhaka"},
        {"+07:00", "(GMT+07:00) Bangkok, Hanoi, Jakarta"},
        {"+12:00", "(GMT+12:00) Auckland, Wellington"},
        {"+13:00", "(GMT+13:00) Nuku'alofa"},
    };
    for (const auto& [offset, zone] : firstMatches) {
        const auto found = std::find_if(z.timezones.begin(), z.timezones.end(),
                                        [&](const std::string& name) { return name.find(offset) != std::string::npos; });
        ASSERT_NE(found, z.timezones.end()) << offset;
        EXPECT_EQ(*found, zone) << offset;
    }
}

// Every place a name lists keeps the name's offset today: its standard offset (the lower of its
// offsets in January and July) is the name's, and its daylight time is at most an hour later.
TEST(ZoneRules, EveryPlaceOfTheZoneListKeepsItsNamesOffset)
{
    // The places of each name and their zones in the tz database.
    const std::pair<std::string_view, std::vector<const char*>> places[] = {
        {"(GMT-11:00) Midway Island", {"Pacific/Midway"}},
        {"(GMT-10:00) Hawaii", {"Pacific/Honolulu"}},
        {"(GMT-09:00) Alaska", {"America/Anchorage"}},
        {"(GMT-08:00) Pacific Time (US & Canada); Tijuana", {"America/Los_Angeles", "America/Vancouver", "America/Tijuana"}},
        {"(GMT-07:00) Mountain Time (US & Canada)", {"America/Denver", "America/Edmonton"}},
        {"(GMT-07:00) Arizona", {"America/Phoenix"}},
        {"(GMT-06:00) Saskatchewan", {"America/Regina"}},
        {"(GMT-06:00) Mexico City", {"America/Mexico_City"}},
        {"(GMT-06:00) Central Time (US & Canada)", {"America/Chicago", "America/Winnipeg"}},
        {"(GMT-06:00) Central America",
         {"America/Guatemala", "America/Costa_Rica", "America/El_Salvador", "America/Tegucigalpa", "America/Managua"}},
        {"(GMT-05:00) Indiana (East)", {"America/Indiana/Indianapolis"}},
        {"(GMT-05:00) Eastern Time (US & Canada)", {"America/New_York", "America/Toronto"}},
        {"(GMT-05:00) Bogota, Lima, Quito", {"America/Bogota", "America/Lima", "America/Guayaquil"}},
        {"(GMT-04:00) Santiago", {"America/Santiago"}},
        {"(GMT-04:00) Caracas, La Paz", {"America/Caracas", "America/La_Paz"}},
        {"(GMT-04:00) Atlantic Time (Canada)", {"America/Halifax"}},
        {"(GMT-04:00) Georgetown", {"America/Guyana"}},
        {"(GMT-03:30) Newfoundland", {"America/St_Johns"}},
        {"(GMT-03:00) Buenos Aires", {"America/Argentina/Buenos_Aires"}},
        {"(GMT-03:00) Brasilia", {"America/Sao_Paulo"}},
        {"(GMT-02:00) Mid-Atlantic", {"Atlantic/South_Georgia", "America/Noronha"}},
        {"(GMT-02:00) Greenland", {"America/Nuuk"}},
        {"(GMT-01:00) Cape Verde Is.", {"Atlantic/Cape_Verde"}},
        {"(GMT-01:00) Azores", {"Atlantic/Azores"}},
        {"(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", {"Europe/Dublin", "Europe/London", "Europe/Lisbon"}},
        {"(GMT) Monrovia", {"Africa/Monrovia"}},
        {"(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
         {"Europe/Amsterdam", "Europe/Berlin", "Europe/Zurich", "Europe/Rome", "Europe/Stockholm", "Europe/Vienna"}},
        {"(GMT+01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague",
         {"Europe/Belgrade", "Europe/Bratislava", "Europe/Budapest", "Europe/Ljubljana", "Europe/Prague"}},
        {"(GMT+01:00) Brussels, Copenhagen, Madrid, Paris",
         {"Europe/Brussels", "Europe/Copenhagen", "Europe/Madrid", "Europe/Paris"}},
        {"(GMT+01:00) Sarajevo, Skopje, Warsaw, Zagreb",
         {"Europe/Sarajevo", "Europe/Skopje", "Europe/Warsaw", "Europe/Zagreb"}},
        {"(GMT+01:00) West Central Africa", {"Africa/Lagos", "Africa/Kinshasa", "Africa/Algiers"}},
        // Standard time in its own zone data; an hour less in Ramadan, which no rule can say.
        {"(GMT+01:00) Casablanca", {"Africa/Casablanca"}},
        {"(GMT+02:00) Athens", {"Europe/Athens"}},
        {"(GMT+02:00) Bucharest", {"Europe/Bucharest"}},
        {"(GMT+02:00) Cairo", {"Africa/Cairo"}},
        {"(GMT+02:00) Harare, Pretoria", {"Africa/Harare", "Africa/Johannesburg"}},
        {"(GMT+02:00) Helsinki, Riga, Tallinn", {"Europe/Helsinki", "Europe/Riga", "Europe/Tallinn"}},
        {"(GMT+02:00) Jerusalem", {"Asia/Jerusalem"}},
        {"(GMT+02:00) Sofija, Vilnius", {"Europe/Sofia", "Europe/Vilnius"}},
        {"(GMT+03:00) Baghdad", {"Asia/Baghdad"}},
        {"(GMT+03:00) Kuwait, Riyadh", {"Asia/Kuwait", "Asia/Riyadh"}},
        {"(GMT+03:00) Moscow, St. Petersburg, Volgograd", {"Europe/Moscow", "Europe/Volgograd"}},
        {"(GMT+03:00) Nairobi", {"Africa/Nairobi"}},
        {"(GMT+03:00) Istanbul, Minsk", {"Europe/Istanbul", "Europe/Minsk"}},
        {"(GMT+03:30) Tehran", {"Asia/Tehran"}},
        {"(GMT+04:00) Abu Dhabi, Muscat", {"Asia/Dubai", "Asia/Muscat"}},
        {"(GMT+04:00) Baku, Tbilisi, Yerevan", {"Asia/Baku", "Asia/Tbilisi", "Asia/Yerevan"}},
        {"(GMT+04:30) Kabul", {"Asia/Kabul"}},
        {"(GMT+05:00) Ekaterinburg", {"Asia/Yekaterinburg"}},
        {"(GMT+05:00) Islamabad, Karachi, Tashkent", {"Asia/Karachi", "Asia/Tashkent"}},
        {"(GMT+05:00) Almaty, Astana", {"Asia/Almaty"}},
        {"(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi", {"Asia/Kolkata"}},
        {"(GMT+05:30) Sri Jayawardenepura", {"Asia/Colombo"}},
        {"(GMT+05:45) Kathmandu", {"Asia/Kathmandu"}},
        {"(GMT+06:00) Dhaka", {"Asia/Dhaka"}},
        {"(GMT+06:30) Rangoon", {"Asia/Yangon"}},
        {"(GMT+07:00) Bangkok, Hanoi, Jakarta", {"Asia/Bangkok", "Asia/Ho_Chi_Minh", "Asia/Jakarta"}},
        {"(GMT+07:00) Krasnoyarsk", {"Asia/Krasnoyarsk"}},
        {"(GMT+07:00) Novosibirsk", {"Asia/Novosibirsk"}},
        // Urumqi's legal time is Beijing's (the tz database's Asia/Urumqi keeps the local
        // Xinjiang time and refers those who keep Beijing time to Asia/Shanghai).
        {"(GMT+08:00) Beijing, Chongqing, Hong Kong, Urumqi", {"Asia/Shanghai", "Asia/Chongqing", "Asia/Hong_Kong"}},
        {"(GMT+08:00) Irkutsk, Ulaan Bataar", {"Asia/Irkutsk", "Asia/Ulaanbaatar"}},
        {"(GMT+08:00) Kuala Lumpur, Singapore", {"Asia/Kuala_Lumpur", "Asia/Singapore"}},
        {"(GMT+08:00) Perth", {"Australia/Perth"}},
        {"(GMT+08:00) Taipei", {"Asia/Taipei"}},
        {"(GMT+09:00) Osaka, Sapporo, Tokyo", {"Asia/Tokyo"}},
        {"(GMT+09:00) Seoul", {"Asia/Seoul"}},
        {"(GMT+09:00) Yakutsk", {"Asia/Yakutsk"}},
        {"(GMT+09:30) Adelaide", {"Australia/Adelaide"}},
        {"(GMT+09:30) Darwin", {"Australia/Darwin"}},
        {"(GMT+10:00) Brisbane", {"Australia/Brisbane"}},
        {"(GMT+10:00) Canberra, Melbourne, Sydney", {"Australia/Canberra", "Australia/Melbourne", "Australia/Sydney"}},
        {"(GMT+10:00) Guam, Port Moresby", {"Pacific/Guam", "Pacific/Port_Moresby"}},
        {"(GMT+10:00) Hobart", {"Australia/Hobart"}},
        {"(GMT+10:00) Vladivostok", {"Asia/Vladivostok"}},
        {"(GMT+11:00) Magadan, Solomon Is., New Caledonia", {"Asia/Magadan", "Pacific/Guadalcanal", "Pacific/Noumea"}},
        {"(GMT+12:00) Auckland, Wellington", {"Pacific/Auckland"}},
        {"(GMT+12:00) Fiji, Kamchatka, Marshall Is.", {"Pacific/Fiji", "Asia/Kamchatka", "Pacific/Majuro"}},
        // Enewetak keeps the time of the rest of the Marshall Islands (Majuro's).
        {"(GMT+12:00) Eniwetok, Kwajalein", {"Pacific/Majuro", "Pacific/Kwajalein"}},
        {"(GMT+13:00) Nuku'alofa", {"Pacific/Tongatapu"}},
        {"(GMT+13:00) Samoa", {"Pacific/Apia"}},
    };
    ASSERT_EQ(std::size(places), ZoneNames.size());
    TZoneRules z;
    for (std::size_t i = 0; i < ZoneNames.size(); ++i) {
        const auto& [name, zones] = places[i];
        ASSERT_EQ(name, ZoneNames[i]);
        const int offset = int(std::lround(z.getBias(name) * SecsPerDay));
        for (const char* id : zones) {
            SCOPED_TRACE(std::string(name) + " " + id);
            const QTimeZone zone(id);
            ASSERT_TRUE(zone.isValid());
            const int january = zone.offsetFromUtc(QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc()));
            const int july = zone.offsetFromUtc(QDateTime(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::utc()));
            EXPECT_EQ(std::min(january, july), offset);
            EXPECT_LE(std::max(january, july) - offset, 3600);
        }
    }
}

TEST(ZoneRules, DefaultRuleFollowsTheZoneName)
{
    TZoneRules z;
    z.prZonesRules();
    const std::pair<std::string_view, std::string_view> defaults[] = {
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
    for (std::string_view zone : ZoneNames) {
        std::string_view expected = "DST OFF";  // Arizona, Saskatchewan and Central America among them
        for (const auto& [name, rule] : defaults)
            if (name == zone)
                expected = rule;
        EXPECT_EQ(z.GetDSTRule(zone), expected) << zone;
    }
    for (const auto& [name, rule] : defaults) {
        EXPECT_NE(std::find(ZoneNames.begin(), ZoneNames.end(), name), ZoneNames.end()) << name;
        EXPECT_NE(std::find(z.rules.begin(), z.rules.end(), rule), z.rules.end()) << rule;
    }
    EXPECT_EQ(z.GetDSTRule("(gmt) greenwich mean time : dublin, edinburgh, lisbon, london"), "UK");
    EXPECT_EQ(z.GetDSTRule("(GMT-06:00) Central"), "DST OFF");  // not an exact match
    EXPECT_EQ(z.GetDSTRule(""), "DST OFF");
    EXPECT_EQ(TZoneRules().GetDSTRule(ZoneNames[3]), "DST OFF");  // lists not filled
    // Names of earlier versions that documents may hold: their places have moved to names whose
    // default is "DST OFF" too.
    for (const auto& [old, hours] : OldZoneNames)
        EXPECT_EQ(z.GetDSTRule(old), "DST OFF") << old;
}

// ---------------------------------------------------------------------------------------------
// Calendar

TEST(ZoneRules, DaysOfMonthUsesTheGregorianLeapYears)
{
    struct Case { int year, month, days; };
    const Case cases[] = {
        {2026, 1, 31}, {2026, 2, 28}, {2026, 4, 30}, {2026, 12, 31}, {2024, 2, 29},
        {2000, 2, 29}, {1900, 2, 28}, {2100, 2, 28}, {2400, 2, 29},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZoneRules::daysOfMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    EXPECT_THROW(TZoneRules::daysOfMonth(2026, 13), EConvertError);
}

TEST(ZoneRules, RuleDateFindsTheNamedDay)
{
    // May 2026 starts on a Friday and has five Sundays but four Mondays.
    struct Case { int month, year, day, week; TDateTime expected; };
    const Case cases[] = {
        {4, 2026, 1, 1, EncodeDate(2026, 4, 5)},     // first Sunday of April
        {10, 2026, 1, -1, EncodeDate(2026, 10, 25)}, // last Sunday of October
        {10, 2026, 7, 2, EncodeDate(2026, 10, 10)},  // second Saturday
        {3, 2026, 7, 2, EncodeDate(2026, 3, 14)},
        {4, 2026, 6, -1, EncodeDate(2026, 4, 24)},   // last Friday
        {9, 2026, 5, -1, EncodeDate(2026, 9, 24)},   // last Thursday
        {4, 2026, 1, 0, EncodeDate(2026, 4, 1)},     // a plain day of the month
        {12, 2026, 31, 0, EncodeDate(2026, 12, 31)},
        {5, 2026, 1, 5, EncodeDate(2026, 5, 31)},    // fifth Sunday exists
        {5, 2026, 2, 5, EncodeDate(2026, 5, 25)},    // no fifth Monday: the last one
        {5, 2026, 2, -5, EncodeDate(2026, 5, 4)},    // none fifth from the end: the first one
        {2, 2028, 1, -1, EncodeDate(2028, 2, 27)},   // leap year
        {2, 2100, 2, -1, EncodeDate(2100, 2, 22)},   // 2100 has no 29 February
        {2, 2100, 1, -1, EncodeDate(2100, 2, 28)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZoneRules::ruleDate(c.month, c.year, c.day, c.week), c.expected)
            << c.month << "/" << c.year << " day " << c.day << " week " << c.week;
    EXPECT_THROW(TZoneRules::ruleDate(2, 2026, 30, 0), EConvertError);
    EXPECT_THROW(TZoneRules::ruleDate(2, 2026, 8, 1), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// Rules

// Every rule's period in 2026, worked out by hand from the rule table; for a period that crosses
// the year's end, the end is the one in 2026 (of the period begun in 2025).
struct RulePeriod {
    std::string_view rule;
    int startMonth, startDay, endMonth, endDay;
};

const RulePeriod Periods2026[] = {
    {"Australia:ACT", 10, 4, 4, 5},
    {"Bahamas", 3, 8, 11, 1},
    {"Caicos", 3, 8, 11, 1},
    {"Canada", 3, 8, 11, 1},
    {"Chile", 9, 6, 4, 5},
    {"Cuba", 3, 8, 11, 1},
    {"Egypt", 4, 24, 10, 30},
    {"European Union", 3, 29, 10, 25},
    {"Greenland", 3, 29, 10, 25},
    {"Lebanon, Kirgizstan", 3, 29, 10, 25},
    {"Australia:Lord Howe Island", 10, 4, 4, 5},
    {"Australia:New South Wales", 10, 4, 4, 5},
    {"New Zealand, Chatham", 9, 27, 4, 5},
    {"Australia:South Australia", 10, 4, 4, 5},
    {"St. Johns", 3, 8, 11, 1},
    {"Australia:Tasmania", 10, 4, 4, 5},
    {"Turks", 3, 8, 11, 1},
    {"Australia:Victoria", 10, 4, 4, 5},
    {"UK", 3, 29, 10, 25},
    {"United States", 3, 8, 11, 1},
};

// The countries that keep no daylight saving any more: their rules are never in force.
const std::string_view RulesNeverInForce[] = {
    "Asia: Most states of the former USSR", "Brazil", "Iraq", "Mexico", "Namibia", "Paraguay", "Russia", "Syria",
    "Tonga",
};

TEST(ZoneRules, EveryRuleStartsAndEndsOnItsDays)
{
    EXPECT_EQ(std::size(Periods2026) + std::size(RulesNeverInForce) + 2, DSTRules.size());  // and "DST ON", "DST OFF"
    for (std::string_view rule : RulesNeverInForce) {
        EXPECT_EQ(DSTRules[std::size_t(RuleIndex(rule))].bg_m, 0) << rule;
        for (TDateTime day = EncodeDate(2026, 1, 1); day < EncodeDate(2027, 1, 1); day += 1)
            EXPECT_FALSE(TZoneRules::isRuleActiveAt(RuleIndex(rule), day + 0.5)) << rule;
    }
    for (const RulePeriod& p : Periods2026) {
        SCOPED_TRACE(std::string(p.rule));
        const int index = RuleIndex(p.rule);
        const TDateTime start = EncodeDate(2026, p.startMonth, p.startDay);
        const TDateTime end = EncodeDate(2026, p.endMonth, p.endDay);
        // In from the start day's midnight; out after the end day's midnight.
        EXPECT_FALSE(TZoneRules::isRuleActiveAt(index, start - OneMinute));
        EXPECT_TRUE(TZoneRules::isRuleActiveAt(index, start));
        EXPECT_TRUE(TZoneRules::isRuleActiveAt(index, end));
        EXPECT_FALSE(TZoneRules::isRuleActiveAt(index, end + OneMinute));
    }
}

TEST(ZoneRules, RuleActivityOnGivenDates)
{
    struct Case { std::string_view rule; TDateTime now; bool active; };
    const Case cases[] = {
        {"DST OFF", At(2026, 1, 1), false},
        {"DST OFF", At(2026, 7, 1, 12), false},
        {"DST ON", At(2026, 1, 1), true},
        {"DST ON", At(2026, 7, 1, 12), true},
        // A rule meant to be always on stays on through the last day of the year.
        {"DST ON", At(2026, 12, 31, 12), true},
        {"DST ON", At(2026, 12, 31, 23, 59), true},
        {"United States", At(2026, 3, 7, 23, 59), false},
        {"United States", At(2026, 3, 8), true},     // second Sunday of March
        {"United States", At(2026, 10, 31, 23, 59), true},
        {"United States", At(2026, 11, 1), true},    // first Sunday of November: out after midnight
        {"United States", At(2026, 11, 1, 0, 1), false},
        {"United States", At(2027, 3, 20, 12), true},
        // Southern-hemisphere rules cross the year's end.
        {"Australia:ACT", At(2026, 1, 15, 12), true},
        {"Australia:ACT", At(2026, 6, 15, 12), false},
        {"Australia:ACT", At(2026, 12, 15, 12), true},
        {"Australia:ACT", At(2026, 3, 31, 12), true},  // no longer ends on the last Sunday of March
        {"New Zealand, Chatham", At(2026, 4, 4, 12), true},
        {"New Zealand, Chatham", At(2026, 4, 5, 12), false},
        {"New Zealand, Chatham", At(2026, 9, 26, 12), false},
        {"New Zealand, Chatham", At(2026, 9, 27, 12), true},
        {"Chile", At(2027, 1, 1), true},
        {"Chile", At(2026, 8, 31, 12), false},
        {"Egypt", At(2026, 10, 29, 12), true},       // the last Thursday keeps its saving to 24:00
        {"Egypt", At(2026, 10, 30, 12), false},
        {"Russia", At(2027, 7, 15, 12), false},
        {"Brazil", At(2026, 1, 15, 12), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZoneRules::isRuleActiveAt(RuleIndex(c.rule), c.now), c.active)
            << c.rule << " at " << FormatDateTime("yyyy-mm-dd hh:nn", c.now);
    EXPECT_THROW(TZoneRules::isRuleActiveAt(31, At(2026, 1, 1)), EProgrammingError);
    EXPECT_THROW(TZoneRules::isRuleActiveAt(-1, At(2026, 1, 1)), EProgrammingError);
}

// ---------------------------------------------------------------------------------------------
// The rules against the system's tz database

// The days of a year on which daylight saving begins (true) or ends (false): the first day at
// whose local noon the new state holds. From the zone data's own transitions.
std::vector<std::pair<TDateTime, bool>> ZoneChangeDays(const QTimeZone& zone, int year)
{
    std::vector<std::pair<TDateTime, bool>> days;
    const QDateTime from(QDate(year - 1, 12, 31), QTime(12, 0), QTimeZone::utc());
    const QDateTime to(QDate(year + 1, 1, 1), QTime(12, 0), QTimeZone::utc());
    bool daylight = zone.isDaylightTime(from);
    for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
        const bool now = change.daylightTimeOffset > 0;
        if (now == daylight)
            continue;  // a change of offset or of name only
        daylight = now;
        const QDateTime local = change.atUtc.addSecs(change.offsetFromUtc);
        const QDate date = local.date().addDays(local.time() < QTime(12, 0) ? 0 : 1);
        if (date.year() == year)
            days.emplace_back(EncodeDate(date.year(), date.month(), date.day()), now);
    }
    return days;
}

// The same days by a rule of the table, read at each day's noon.
std::vector<std::pair<TDateTime, bool>> RuleChangeDays(int index, int year)
{
    std::vector<std::pair<TDateTime, bool>> days;
    bool active = TZoneRules::isRuleActiveAt(index, EncodeDate(year - 1, 12, 31) + 0.5);
    for (TDateTime day = EncodeDate(year, 1, 1); day < EncodeDate(year + 1, 1, 1); day += 1) {
        const bool now = TZoneRules::isRuleActiveAt(index, day + 0.5);
        if (now != active)
            days.emplace_back(day, now);
        active = now;
    }
    return days;
}

// Each rule against its country's zones from 2020 (or from the year its present law began) to
// 2037: daylight saving begins and ends on the same days, or, for a country without it, never.
TEST(ZoneRules, EveryRuleFollowsTheTzDatabaseFrom2020To2037)
{
    struct RuleZone {
        std::string_view rule;
        const char* zone;
        int from;  // the first year of the present law
    };
    const RuleZone rulesZones[] = {
        {"Asia: Most states of the former USSR", "Asia/Almaty", 2020},
        {"Asia: Most states of the former USSR", "Asia/Bishkek", 2020},
        {"Asia: Most states of the former USSR", "Asia/Tashkent", 2020},
        {"Asia: Most states of the former USSR", "Asia/Dushanbe", 2020},
        {"Asia: Most states of the former USSR", "Asia/Ashgabat", 2020},
        {"Asia: Most states of the former USSR", "Asia/Tbilisi", 2020},
        {"Asia: Most states of the former USSR", "Asia/Yerevan", 2020},
        {"Asia: Most states of the former USSR", "Asia/Baku", 2020},
        {"Australia:ACT", "Australia/Canberra", 2020},
        {"Bahamas", "America/Nassau", 2020},
        {"Brazil", "America/Sao_Paulo", 2020},
        {"Caicos", "America/Grand_Turk", 2020},
        {"Canada", "America/Toronto", 2020},
        {"Canada", "America/Halifax", 2020},
        {"Canada", "America/Winnipeg", 2020},
        {"Canada", "America/Vancouver", 2020},
        {"Chile", "America/Santiago", 2023},
        {"Cuba", "America/Havana", 2020},
        {"Egypt", "Africa/Cairo", 2023},
        {"European Union", "Europe/Berlin", 2020},
        {"European Union", "Europe/Paris", 2020},
        {"European Union", "Europe/Helsinki", 2020},
        {"European Union", "Europe/Lisbon", 2020},
        {"Greenland", "America/Nuuk", 2024},
        {"Iraq", "Asia/Baghdad", 2020},
        {"Lebanon, Kirgizstan", "Asia/Beirut", 2020},
        {"Australia:Lord Howe Island", "Australia/Lord_Howe", 2020},
        {"Mexico", "America/Mexico_City", 2023},
        {"Namibia", "Africa/Windhoek", 2020},
        {"Australia:New South Wales", "Australia/Sydney", 2020},
        {"New Zealand, Chatham", "Pacific/Auckland", 2020},
        {"New Zealand, Chatham", "Pacific/Chatham", 2020},
        {"Paraguay", "America/Asuncion", 2025},
        {"Russia", "Europe/Moscow", 2020},
        {"Australia:South Australia", "Australia/Adelaide", 2020},
        {"St. Johns", "America/St_Johns", 2020},
        {"Syria", "Asia/Damascus", 2023},
        {"Australia:Tasmania", "Australia/Hobart", 2020},
        {"Tonga", "Pacific/Tongatapu", 2020},
        {"Turks", "America/Grand_Turk", 2020},
        {"Australia:Victoria", "Australia/Melbourne", 2020},
        {"UK", "Europe/London", 2020},
        {"United States", "America/New_York", 2020},
        {"United States", "America/Chicago", 2020},
        {"United States", "America/Denver", 2020},
        {"United States", "America/Los_Angeles", 2020},
        {"United States", "America/Anchorage", 2020},
    };
    // Where the table's weeks hold the law only to the nearest week: Chile's Sunday on or after
    // the 2nd is the first Sunday but when the month begins on a Sunday; Egypt's saving ends with
    // the last Thursday of October, and the Friday after it is the last Friday but when 31
    // October is a Thursday. The zone's day and the rule's, a week earlier.
    struct Nearest {
        std::string_view rule;
        TDateTime zoneDay, ruleDay;
    };
    const Nearest nearest[] = {
        {"Chile", EncodeDate(2024, 9, 8), EncodeDate(2024, 9, 1)},
        {"Chile", EncodeDate(2029, 4, 8), EncodeDate(2029, 4, 1)},
        {"Chile", EncodeDate(2030, 9, 8), EncodeDate(2030, 9, 1)},
        {"Chile", EncodeDate(2035, 4, 8), EncodeDate(2035, 4, 1)},
        {"Egypt", EncodeDate(2024, 11, 1), EncodeDate(2024, 10, 25)},
        {"Egypt", EncodeDate(2030, 11, 1), EncodeDate(2030, 10, 25)},
    };
    std::set<std::string_view> covered;
    for (const RuleZone& r : rulesZones) {
        const QTimeZone zone(r.zone);
        ASSERT_TRUE(zone.isValid()) << r.zone;
        const int index = RuleIndex(r.rule);
        covered.insert(r.rule);
        for (int year = r.from; year <= 2037; ++year) {
            SCOPED_TRACE(std::string(r.rule) + " in " + r.zone + " " + std::to_string(year));
            std::vector<std::pair<TDateTime, bool>> expected = ZoneChangeDays(zone, year);
            for (auto& [day, begins] : expected)
                for (const Nearest& n : nearest)
                    if (n.rule == r.rule && n.zoneDay == day)
                        day = n.ruleDay;
            const std::vector<std::pair<TDateTime, bool>> actual = RuleChangeDays(index, year);
            EXPECT_EQ(actual, expected);
            // Not only the changes: also the state the year begins in.
            const bool januaryDaylight = zone.isDaylightTime(QDateTime(QDate(year, 1, 1), QTime(12, 0), zone));
            EXPECT_EQ(TZoneRules::isRuleActiveAt(index, EncodeDate(year, 1, 1) + 0.5), januaryDaylight);
        }
    }
    EXPECT_EQ(covered.size() + 2, DSTRules.size());  // all but "DST ON" and "DST OFF"
}

// ---------------------------------------------------------------------------------------------
// Offsets

TEST(ZoneRules, ParseZoneOffsetReadsTheTextAfterGmtOrUtc)
{
    struct Case { std::string_view text; std::string offset; int sign; };
    const Case cases[] = {
        {"(GMT-05:00) Bogota, Lima, Quito", "05:00", -1},
        {"(GMT+05:45) Kathmandu", "05:45", 1},
        {"(GMT) Casablanca, Monrovia", "", 1},
        {"(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", "", 1},
        {"(UTC+05:30) Chennai", "05:30", 1},
        {"utc-0330", "0330", -1},                   // lower case; no colon is inserted
        {"GM T+01:00 x", "01:00 ", 1},              // the letters need not be adjacent
        {"Greenwich Mean Time +01:00", "", 1},      // ... but the walk ends at the "i" after "T"
        {"Unknown - please set manually", "", 1},
        {"Berlin", "", 1},
        {"", "", 1},
    };
    for (const Case& c : cases) {
        int sign = 0;
        EXPECT_EQ(TZoneRules::parseZoneOffset(c.text, sign), c.offset) << c.text;
        EXPECT_EQ(sign, c.sign) << c.text;
    }
}

class ZoneBias : public test::LoggingTestBase {
protected:
    // Log entries that report an unreadable offset.
    std::vector<std::string> reports()
    {
        std::vector<std::string> result;
        if (!std::filesystem::exists(defaultLog()))
            return result;
        for (const std::string& line : test::ReadLines(defaultLog()))
            if (line.find("Cannot read the UTC offset") != std::string::npos)
                result.push_back(line);
        return result;
    }
};

TEST_F(ZoneBias, GetBiasIsTheSignedStandardOffset)
{
    struct Case { std::string_view zone; double hours; };
    const Case cases[] = {
        {"(GMT-03:30) Newfoundland", -3.5},
        {"(GMT+05:45) Kathmandu", 5.75},
        {"(GMT-12:00) Eniwetok, Kwajalein", -12},
        {"(GMT+13:00) Nuku'alofa", 13},
        {"(GMT) Casablanca, Monrovia", 0},
        {"(UTC+05:30) Chennai", 5.5},
        {"UTC+05:30:30", 5.5 + 30.0 / 3600},
        {"GMT - 4 : 30", -4.5},
        {"Unknown - please set manually", 0},
        {"UTC London", 0},  // a blank offset is no offset
    };
    TZoneRules z;
    for (const Case& c : cases)
        EXPECT_NEAR(z.getBias(c.zone), c.hours / 24, Tolerance) << c.zone;
    EXPECT_NEAR(z.getBias("(GMT-03:30) Newfoundland"), -0.14583333, 1e-8);
    for (std::string_view zone : ZoneNames)
        z.getBias(zone);
    // Documents keep the names of earlier versions; they chart by the offset written in them.
    for (const auto& [zone, hours] : OldZoneNames)
        EXPECT_NEAR(z.getBias(zone), hours / 24, Tolerance) << zone;
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

TEST_F(ZoneBias, UnreadableOffsetIsUtcAndLoggedOnce)
{
    TZoneRules z;
    const std::string_view zones[] = {"(GMT+0530) India", "(GMT+25:00) Nowhere", "GMT+5", "UTC 1 2"};
    for (std::string_view zone : zones)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(z.getBias(zone), 0) << zone;
    const std::vector<std::string> logged = reports();
    ASSERT_EQ(logged.size(), std::size(zones));
    for (std::size_t i = 0; i < std::size(zones); ++i) {
        EXPECT_NE(logged[i].find(zones[i]), std::string::npos) << logged[i];
        EXPECT_EQ(logged[i].rfind("Warn ", 0), 0u) << logged[i];
    }
}

TEST_F(ZoneBias, AnUnknownRuleReadsOffAndIsLoggedOnce)
{
    TZoneRules z;
    z.prZonesRules();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(z.GetDSTVal("Martian summer"), "OFF");
        EXPECT_EQ(z.GetDSTVal(""), "OFF");
    }
    EXPECT_EQ(z.GetDSTVal("dst off"), "OFF");  // a known rule in other case is no problem
    int logged = 0;
    for (const std::string& line : test::ReadLines(defaultLog()))
        if (line.find("Unknown daylight-saving rule") != std::string::npos)
            ++logged;
    EXPECT_EQ(logged, 2);
}

// ---------------------------------------------------------------------------------------------
// Locale

class LocaleCountry : public testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(LocaleCountry, IsTheEnglishCountryNameWithAQuestionMark)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TZoneRules::localeCountryGuess(), "Germany?");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(TZoneRules::localeCountryGuess(), "United Kingdom?");
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    EXPECT_EQ(TZoneRules::localeCountryGuess(), "Canada?");
}

TEST_F(LocaleCountry, IsEmptyWithoutACountry)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TZoneRules::localeCountryGuess(), "");
}

// ---------------------------------------------------------------------------------------------
// The machine's zone

// A machine zone answering a given state and bias triple, for what no real zone does.
class StubZone final : public platform::MachineTimeZone {
public:
    StubZone(platform::TimeZoneId state, platform::TimeZoneInformation info) : state_(state), info_(info)
    {
        platform::MachineTimeZone::setCurrent(this);
    }
    ~StubZone() override { platform::MachineTimeZone::setCurrent(nullptr); }

    platform::TimeZoneId GetTimeZoneInformation(TDateTime, platform::TimeZoneInformation& info) const override
    {
        info = info_;
        return state_;
    }
    std::string Name() const override { return "stub"; }
    std::string Abbreviation(TDateTime) const override { return "STB"; }

private:
    platform::TimeZoneId state_;
    platform::TimeZoneInformation info_;
};

const TDateTime January = At(2026, 1, 15, 12);
const TDateTime July = At(2026, 7, 15, 12);

struct MachineCase {
    const char* zone;  // IANA name of the machine's zone
    TDateTime utc;
    int hours, minutes;     // localUtcOffsetHours
    std::string_view guess; // guessLocalZone
    bool daylight;
};

const MachineCase MachineCases[] = {
    {"America/Bogota", January, 5, 0, "(GMT-05:00) Indiana (East)", false},  // no daylight time
    {"America/New_York", January, 5, 0, "(GMT-05:00) Indiana (East)", false},
    // In daylight time the guess keeps the standard offset.
    {"America/New_York", July, 4, 0, "(GMT-05:00) Indiana (East)", true},
    {"Asia/Kolkata", July, -5, 30, "(GMT+05:30) Calcutta, Chennai, Mumbai, New Delhi", false},
    {"Asia/Kathmandu", July, -5, 45, "(GMT+05:45) Kathmandu", false},
    {"UTC", July, 0, 0, "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", false},
    {"Europe/London", July, -1, 0, "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", true},
    {"Europe/Berlin", January, -1, 0, "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", false},
    {"Europe/Berlin", July, -2, 0, "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", true},
    {"America/St_Johns", January, 3, 30, "(GMT-03:30) Newfoundland", false},
    {"America/St_Johns", July, 2, 30, "(GMT-03:30) Newfoundland", true},
    {"Australia/Sydney", January, -11, 0, "(GMT+10:00) Brisbane", true},
    {"Pacific/Kiritimati", July, -14, 0, "Unknown - please set manually", false},
    // Irish winter time is standard time at the lower offset, summer time its daylight time.
    {"Europe/Dublin", January, 0, 0, "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", false},
    {"Europe/Dublin", July, -1, 0, "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", true},
    // Morocco: an hour less in Ramadan (15 February to 22 March 2026), standard time then.
    {"Africa/Casablanca", At(2026, 3, 1, 12), 0, 0, "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", false},
    {"Africa/Casablanca", July, -1, 0, "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London", true},
    {"Asia/Dhaka", July, -6, 0, "(GMT+06:00) Dhaka", false},
    {"Europe/Istanbul", July, -3, 0, "(GMT+03:00) Baghdad", false},
};

TEST(MachineZone, LocalUtcOffsetHoursAndGuessedZone)
{
    TZoneRules z;
    z.prZonesRules();
    for (const MachineCase& c : MachineCases) {
        SCOPED_TRACE(std::string(c.zone) + " at " + FormatDateTime("yyyy-mm-dd", c.utc));
        test::ScopedFixedClock clock(c.utc);
        test::ScopedMachineZone zone(c.zone);
        const UtcOffsetHours offset = TZoneRules::localUtcOffsetHours();
        EXPECT_EQ(offset.hours, c.hours);
        EXPECT_EQ(offset.minutes, c.minutes);
        bool daylight = !c.daylight;
        EXPECT_EQ(z.guessLocalZone(daylight), c.guess);
        EXPECT_EQ(daylight, c.daylight);
    }
}

TEST(MachineZone, GuessAddsTheStandardBiasOnlyInStandardTime)
{
    TZoneRules z;
    z.prZonesRules();
    bool daylight = true;
    {
        StubZone zone(platform::TIME_ZONE_ID_STANDARD, {-60, -60, -60});
        EXPECT_EQ(z.guessLocalZone(daylight), "(GMT+02:00) Athens");
        EXPECT_FALSE(daylight);
    }
    {
        StubZone zone(platform::TIME_ZONE_ID_DAYLIGHT, {-60, -60, -60});
        EXPECT_EQ(z.guessLocalZone(daylight), "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna");
        EXPECT_TRUE(daylight);
    }
    {
        // A failing zone counts as standard time with the base bias.
        StubZone zone(platform::TIME_ZONE_ID_INVALID, {300, -60, -60});
        EXPECT_EQ(z.guessLocalZone(daylight), "(GMT-05:00) Indiana (East)");
        EXPECT_FALSE(daylight);
    }
    EXPECT_EQ(TZoneRules().guessLocalZone(daylight), "Unknown - please set manually");  // no lists
}

TEST(MachineZone, FailingZoneRaisesFromLocalUtcOffsetHours)
{
    StubZone zone(platform::TIME_ZONE_ID_INVALID, {});
    EXPECT_THROW(TZoneRules::localUtcOffsetHours(), Exception);
}

// A participant's time is UTC plus the zone's offset, whatever the machine's zone.
TEST(MachineZone, GetRealTimeIsUtcPlusTheZoneOffset)
{
    struct Row { std::string_view zone; bool dst; double hours; };
    const Row participants[] = {
        {"(GMT+10:00) Brisbane", false, 10},
        {"(GMT+10:00) Canberra, Melbourne, Sydney", true, 11},
        {"(GMT-05:00) Eastern Time (US & Canada)", true, -4},
        {"(GMT+05:45) Kathmandu", false, 5.75},
        {"(GMT-03:30) Newfoundland", false, -3.5},
        {"(GMT) Casablanca, Monrovia", false, 0},
        {"Unknown - please set manually", false, 0},
    };
    TZoneRules z;
    for (const MachineCase& c : MachineCases) {
        test::ScopedFixedClock clock(c.utc);
        test::ScopedMachineZone zone(c.zone);
        for (const Row& p : participants)
            EXPECT_NEAR(z.GetRealTime(p.zone, p.dst), c.utc + p.hours / 24, Tolerance)
                << p.zone << " on a machine in " << c.zone;
    }
}

TEST(MachineZone, BrisbaneShowsEightHoursAheadOfAMachineAtUtcPlusOneInDaylightTime)
{
    test::ScopedFixedClock clock(July);
    test::ScopedMachineZone zone("Europe/Berlin");
    TZoneRules z;
    EXPECT_NEAR(z.GetRealTime("(GMT+10:00) Brisbane", false), platform::LocalNow() + 8 * OneHour, Tolerance);
}

TEST(MachineZone, GetRealTimeAddsTheTimeAdjustment)
{
    test::ScopedFixedClock clock(July);
    test::ScopedMachineZone zone("Asia/Kolkata");
    TZoneRules z;
    z.timeAdjustment = -(1.5 * OneHour);
    EXPECT_NEAR(z.GetRealTime("(GMT-05:00) Bogota, Lima, Quito", false), July - 6.5 * OneHour, Tolerance);
}

TEST(MachineZone, GetRealTimeIsZeroWhenTheMachineZoneFails)
{
    test::ScopedFixedClock clock(July);
    StubZone zone(platform::TIME_ZONE_ID_INVALID, {});
    TZoneRules z;
    z.timeAdjustment = OneHour;
    EXPECT_EQ(z.GetRealTime("(GMT+10:00) Brisbane", false), 0);
}

TEST(MachineZone, GetDSTValReadsTheRuleOnTheLocalDate)
{
    TZoneRules z;
    z.prZonesRules();
    struct Case { const char* machine; TDateTime utc; std::string_view rule; std::string_view value; };
    const Case cases[] = {
        {"UTC", July, "United States", "ON"},
        {"UTC", July, "united states", "ON"},
        {"UTC", July, "Australia:ACT", "OFF"},
        {"UTC", July, "DST OFF", "OFF"},
        {"UTC", July, "DST ON", "ON"},
        {"UTC", July, "No such rule", "OFF"},
        {"UTC", January, "United States", "OFF"},
        {"UTC", January, "Australia:ACT", "ON"},
        {"UTC", At(2026, 12, 31, 12), "DST ON", "ON"},
        // 7 March 23:30 UTC is already 8 March (the second Sunday) in Berlin, still 7 March in New York.
        {"Europe/Berlin", At(2026, 3, 7, 23, 30), "United States", "ON"},
        {"America/New_York", At(2026, 3, 7, 23, 30), "United States", "OFF"},
    };
    for (const Case& c : cases) {
        test::ScopedFixedClock clock(c.utc);
        test::ScopedMachineZone zone(c.machine);
        EXPECT_EQ(z.GetDSTVal(c.rule), c.value)
            << c.rule << " at " << FormatDateTime("yyyy-mm-dd hh:nn", c.utc) << " UTC in " << c.machine;
    }
}

// A new row takes a rule that keeps it right all year in the machine's zone, not the machine's
// state of the day.
TEST(MachineZone, ANewRowTakesTheRuleThatFollowsTheMachinesDaylightSaving)
{
    struct Case { const char* machine; TDateTime utc; std::string_view rule; };
    const Case cases[] = {
        // The guessed zone's own rule.
        {"America/New_York", July, "United States"},
        {"America/New_York", January, "United States"},
        {"America/Los_Angeles", January, "United States"},
        {"America/St_Johns", January, "St. Johns"},
        {"Europe/London", January, "UK"},
        {"Europe/Dublin", January, "UK"},
        {"Europe/Dublin", July, "UK"},
        // Else the first rule of the table whose days are the machine's.
        {"Europe/Berlin", July, "European Union"},
        {"Europe/Berlin", January, "European Union"},
        {"Europe/Helsinki", July, "European Union"},
        {"Australia/Sydney", July, "Australia:ACT"},
        {"Pacific/Auckland", January, "New Zealand, Chatham"},
        {"America/Santiago", July, "Chile"},
        {"America/Havana", July, "United States"},
        // Halifax's offset is Santiago's first, whose rule is "DST OFF": the first rule of the
        // table with the dates of Canada's law.
        {"America/Halifax", July, "Bahamas"},
        // Else the nearest within a week: Chile's law held to the week in 2024, Israel's spring
        // a few days before the European Union's.
        {"America/Santiago", At(2024, 7, 15, 12), "Chile"},
        {"Africa/Cairo", At(2024, 7, 15, 12), "Egypt"},
        {"Asia/Jerusalem", July, "European Union"},
        // No daylight saving this year: "DST OFF", whatever the guessed zone's rule.
        {"Asia/Kolkata", July, "DST OFF"},
        {"Europe/Moscow", July, "DST OFF"},
        {"America/Phoenix", July, "DST OFF"},
        {"America/Sao_Paulo", January, "DST OFF"},
        {"America/Mexico_City", July, "DST OFF"},
        // No rule fits (Morocco's hour less in Ramadan): the machine's state now.
        {"Africa/Casablanca", July, "DST ON"},
        {"Africa/Casablanca", At(2026, 3, 1, 12), "DST OFF"},
    };
    TZoneRules z;  // one for all: its answer follows the machine's zone and the year
    z.prZonesRules();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " at " + FormatDateTime("yyyy-mm-dd", c.utc));
        test::ScopedFixedClock clock(c.utc);
        test::ScopedMachineZone zone(c.machine);
        bool daylight = false;
        const std::string guess = z.guessLocalZone(daylight);
        EXPECT_EQ(z.newRowRule(guess, daylight), c.rule);
    }
    const struct {
        platform::TimeZoneId state;
        std::string_view rule;
    } stubs[] = {
        {platform::TIME_ZONE_ID_DAYLIGHT, "DST ON"},  // in daylight time all year
        {platform::TIME_ZONE_ID_STANDARD, "DST OFF"},
        {platform::TIME_ZONE_ID_INVALID, "DST OFF"},
    };
    test::ScopedFixedClock clock(July);
    for (const auto& stub : stubs) {
        StubZone zone(stub.state, {-60, 0, -60});
        bool daylight = false;
        const std::string guess = z.guessLocalZone(daylight);
        EXPECT_EQ(z.newRowRule(guess, daylight), stub.rule) << stub.state;
    }
}

}  // namespace
}  // namespace kelvara
