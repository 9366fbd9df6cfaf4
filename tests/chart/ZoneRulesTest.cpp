#include "chart/ZoneRules.h"

#include "chart/DSTRule.h"
#include "chart/ZoneNames.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/MachineTimeZone.h"
#include "support/LoggingFixture.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

// ---------------------------------------------------------------------------------------------
// Lists

TEST(ZoneRules, ListsHoldTheBuiltInNamesInTableOrder)
{
    TZoneRules z;
    z.prZonesRules();
    ASSERT_EQ(z.timezones.size(), 74u);
    ASSERT_EQ(z.rules.size(), 31u);
    EXPECT_EQ(z.timezones[0], "(GMT-12:00) Eniwetok, Kwajalein");
    EXPECT_EQ(z.timezones[11], "(GMT-05:00) Indiana (East)");
    EXPECT_EQ(z.timezones[24], "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London");
    EXPECT_EQ(z.timezones[39], "(GMT+03:00) Moscow, St. Petersburg, Volgograd");
    EXPECT_EQ(z.timezones[73], "(GMT+13:00) Nuku'alofa");
    EXPECT_EQ(z.rules[0], "DST ON");
    EXPECT_EQ(z.rules[1], "DST OFF");
    EXPECT_EQ(z.rules[29], "UK");
    EXPECT_EQ(z.rules[30], "United States");
}

TEST(ZoneRules, DefaultRuleFollowsTheZoneIndex)
{
    TZoneRules z;
    z.prZonesRules();
    for (std::size_t i = 0; i < ZoneNames.size(); ++i) {
        std::string expected = "DST OFF";
        if (i == 4 || i == 5 || i == 6 || i == 7 || i == 9 || i == 10)
            expected = "United States";
        else if (i == 24)
            expected = "UK";
        else if (i == 39)
            expected = "Russia";
        EXPECT_EQ(z.GetDSTRule(ZoneNames[i]), expected) << ZoneNames[i];
    }
    EXPECT_EQ(z.GetDSTRule("(gmt) greenwich mean time : dublin, edinburgh, lisbon, london"), "UK");
    EXPECT_EQ(z.GetDSTRule("(GMT-06:00) Central"), "DST OFF");  // not an exact match
    EXPECT_EQ(z.GetDSTRule(""), "DST OFF");
    EXPECT_EQ(TZoneRules().GetDSTRule(ZoneNames[4]), "DST OFF");  // lists not filled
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
    {"Asia: Most states of the former USSR", 3, 29, 10, 25},
    {"Australia:ACT", 10, 25, 3, 29},
    {"Bahamas", 4, 5, 10, 25},
    {"Brazil", 11, 1, 2, 22},
    {"Caicos", 4, 5, 10, 25},
    {"Canada", 4, 5, 10, 25},
    {"Chile", 10, 10, 3, 14},
    {"Cuba", 4, 1, 10, 25},
    {"Egypt", 4, 24, 9, 24},
    {"European Union", 3, 29, 10, 25},
    {"Greenland", 3, 29, 10, 25},
    {"Iraq", 4, 1, 10, 1},
    {"Lebanon, Kirgizstan", 3, 29, 10, 25},
    {"Australia:Lord Howe Island", 10, 25, 3, 29},
    {"Mexico", 4, 5, 10, 25},
    {"Namibia", 9, 6, 4, 5},
    {"Australia:New South Wales", 10, 25, 3, 29},
    {"New Zealand, Chatham", 10, 4, 3, 15},
    {"Paraguay", 9, 6, 4, 5},
    {"Russia", 3, 29, 10, 25},
    {"Australia:South Australia", 10, 25, 3, 29},
    {"St. Johns", 4, 5, 10, 25},
    {"Syria", 4, 1, 10, 1},
    {"Australia:Tasmania", 10, 4, 3, 29},
    {"Tonga", 11, 1, 1, 25},
    {"Turks", 4, 5, 10, 25},
    {"Australia:Victoria", 10, 25, 3, 29},
    {"UK", 3, 29, 10, 25},
    {"United States", 4, 5, 10, 25},
};

TEST(ZoneRules, EveryRuleStartsAndEndsOnItsDays)
{
    EXPECT_EQ(std::size(Periods2026) + 2, DSTRules.size());  // all but "DST ON" and "DST OFF"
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
        {"United States", At(2026, 4, 4, 23, 59), false},
        {"United States", At(2026, 4, 5), true},
        {"United States", At(2026, 10, 25), true},
        {"United States", At(2026, 10, 25, 0, 1), false},
        // Southern-hemisphere rules cross the year's end.
        {"Australia:ACT", At(2026, 1, 15, 12), true},
        {"Australia:ACT", At(2026, 6, 15, 12), false},
        {"Australia:ACT", At(2026, 12, 15, 12), true},
        {"Brazil", At(2025, 12, 31, 23, 59), true},
        {"Brazil", At(2026, 1, 1), true},
        {"Brazil", At(2028, 2, 27), true},           // last Sunday of a leap February
        {"Brazil", At(2028, 2, 28, 12), false},
        {"Brazil", At(2100, 2, 28), true},           // 28 February 2100 is the last Sunday
        {"Brazil", At(2100, 3, 1), false},
        {"Tonga", At(2026, 1, 25), true},            // ends in January, the month after the year's end
        {"Tonga", At(2026, 1, 26), false},
        {"Tonga", At(2026, 12, 31, 12), true},
        {"Chile", At(2027, 1, 1), true},
        {"New Zealand, Chatham", At(2026, 3, 15), true},  // third Sunday of March
        {"New Zealand, Chatham", At(2026, 3, 16), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZoneRules::isRuleActiveAt(RuleIndex(c.rule), c.now), c.active)
            << c.rule << " at " << FormatDateTime("yyyy-mm-dd hh:nn", c.now);
    EXPECT_THROW(TZoneRules::isRuleActiveAt(31, At(2026, 1, 1)), EProgrammingError);
    EXPECT_THROW(TZoneRules::isRuleActiveAt(-1, At(2026, 1, 1)), EProgrammingError);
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
        EXPECT_EQ(z.guessLocalZone(daylight), "(GMT+02:00) Athens, Istanbul, Minsk");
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
        // 4 April 23:30 UTC is already 5 April (the first Sunday) in Berlin, still 4 April in New York.
        {"Europe/Berlin", At(2026, 4, 4, 23, 30), "United States", "ON"},
        {"America/New_York", At(2026, 4, 4, 23, 30), "United States", "OFF"},
    };
    for (const Case& c : cases) {
        test::ScopedFixedClock clock(c.utc);
        test::ScopedMachineZone zone(c.machine);
        EXPECT_EQ(z.GetDSTVal(c.rule), c.value)
            << c.rule << " at " << FormatDateTime("yyyy-mm-dd hh:nn", c.utc) << " UTC in " << c.machine;
    }
}

}  // namespace
}  // namespace kelvara
