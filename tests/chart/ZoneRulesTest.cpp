#include "chart/ZoneRules.h"

#include "chart/ChartWarning.h"
#include "chart/DSTRule.h"
#include "chart/ZoneNames.h"
#include "platform/Exception.h"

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
        {"Greenwich Mean Time +01:00 x", " 01:00 ", 1},  // the letters need not be adjacent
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

// Collects what the chart reports through its warning hook during a test.
class ChartWarnings : public testing::Test {
protected:
    static inline std::vector<std::string> reported;
    static void Collect(const std::string& message) { reported.push_back(message); }

    void SetUp() override
    {
        reported.clear();
        saved_ = ChartWarningProc;
        ChartWarningProc = &Collect;
    }
    void TearDown() override { ChartWarningProc = saved_; }

private:
    TChartWarningProc saved_ = nullptr;
};

using ZoneBias = ChartWarnings;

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
    EXPECT_TRUE(reported.empty()) << reported.front();
}

TEST_F(ZoneBias, UnreadableOffsetIsUtcAndReportedOnce)
{
    TZoneRules z;
    for (std::string_view zone : {"(GMT+0530) India", "(GMT+25:00) Nowhere", "GMT+5", "UTC 1 2"}) {
        reported.clear();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(z.getBias(zone), 0) << zone;
        ASSERT_EQ(reported.size(), 1u) << zone;
        EXPECT_NE(reported.front().find(zone), std::string::npos) << reported.front();
    }
    // Another owner of the rules reports afresh.
    reported.clear();
    TZoneRules().getBias("GMT+5");
    EXPECT_EQ(reported.size(), 1u);
}

TEST(ZoneRules, WarningHookCanBeSilenced)
{
    const TChartWarningProc saved = ChartWarningProc;
    ChartWarningProc = nullptr;
    EXPECT_EQ(TZoneRules().getBias("GMT+99"), 0);
    ChartWarningProc = saved;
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

}  // namespace
}  // namespace kelvara
