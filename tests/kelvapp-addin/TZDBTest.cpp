// Zone objects of the built-in database: finding them, the zone contract's answers at the telling
// moments of a few zones, the covered range and the errors with their texts. Agreement with the tz
// reference tools for every zone is TZDBReferenceTest's.
#include "kelvapp-addin/TZDB.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "kelvapp-addin/TZDBCompiledZone.h"
#include "kelvapp-addin/TZDBData.h"
#include "support/TempEnvironment.h"
#include "TableZone.h"

namespace kelvara {
namespace {

using platform::TLocalTimeType;
using test::TableZone;

TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return EncodeDateTime(y, m, d, h, n, s, 0);
}

std::string Text(TDateTime t)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

const TBundledTimeZone& Zone(std::string_view name)
{
    return TBundledTimeZone::GetTimeZone(name);
}

TEST(TZDB, FindsZonesAndAliasesIgnoringCase)
{
    const TBundledTimeZone& eastern = Zone("us/eastern");
    EXPECT_EQ(eastern.ID(), "America/New_York");
    EXPECT_EQ(&Zone("America/New_York"), &eastern);
    EXPECT_EQ(&Zone("AMERICA/NEW_YORK"), &eastern);
    EXPECT_EQ(&Zone("US/Eastern"), &eastern);
    EXPECT_EQ(Zone("Eastern Standard Time").ID(), "America/New_York");
    EXPECT_EQ(Zone("utc").ID(), "Etc/UTC");
    EXPECT_EQ(Zone("India Standard Time").ID(), "Asia/Kolkata");
    EXPECT_EQ(TBundledTimeZone("aus eastern standard time").ID(), "Australia/Sydney");
    // "GMT+5" is five hours behind UTC, like Etc/GMT+5.
    EXPECT_EQ(Zone("GMT+5").ID(), "Etc/GMT+5");
    EXPECT_EQ(Zone("GMT+5").GetUtcOffset(At(2014, 1, 1)), -5 * 3600);
    EXPECT_EQ(Zone("GMT-14").GetUtcOffset(At(2014, 1, 1)), 14 * 3600);
}

TEST(TZDB, UnknownNamesRaiseAndLeaveNothingBehind)
{
    for (const std::string name : {"Nowhere/Land", "", "America/New_York ", "America", "%s %d", "Ame\xC3\xA9rica"}) {
        try {
            TBundledTimeZone::GetTimeZone(name);
            ADD_FAILURE() << name;
        } catch (const ETimeZoneInvalid& e) {
            EXPECT_EQ(e.Message(), "Could not find any data for timezone \"" + name + "\".");
        }
        EXPECT_THROW(TBundledTimeZone{name}, ETimeZoneInvalid);
        // Asked again, it fails again: the failed build was not kept.
        EXPECT_THROW(TBundledTimeZone::GetTimeZone(name), ETimeZoneInvalid);
    }
}

TEST(TZDB, KnownTimeZonesListsZonesThenAliases)
{
    const auto zones = TBundledTimeZone::KnownTimeZones(false);
    ASSERT_EQ(zones.size(), 446u);
    EXPECT_EQ(zones[0], "Africa/Abidjan");
    EXPECT_EQ(zones[1], "Africa/Accra");
    EXPECT_EQ(zones.back(), "WET");
    const auto all = TBundledTimeZone::KnownTimeZones(true);
    ASSERT_EQ(all.size(), 723u);
    EXPECT_TRUE(std::equal(zones.begin(), zones.end(), all.begin()));
    EXPECT_EQ(all[446], tzdb::ZoneAliases[0].FName);
    for (const std::string& name : all) EXPECT_NO_THROW(Zone(name)) << name;
}

TEST(TZDB, NewYorkAcrossTheYear)
{
    const TBundledTimeZone& ny = Zone("America/New_York");
    EXPECT_EQ(Text(ny.ToLocalTime(At(2014, 7, 1, 12))), "2014-07-01 08:00:00");
    EXPECT_EQ(Text(ny.ToLocalTime(At(2014, 1, 15, 12))), "2014-01-15 07:00:00");
    EXPECT_EQ(Text(ny.ToUniversalTime(At(2014, 7, 1, 8))), "2014-07-01 12:00:00");
    EXPECT_EQ(ny.GetUtcOffset(At(2014, 7, 1)), -4 * 3600);
    EXPECT_EQ(ny.GetDisplayName(At(2014, 1, 15)), "EST");
    EXPECT_EQ(ny.GetDisplayName(At(2014, 7, 15)), "EDT");
    EXPECT_EQ(ny.GetAbbreviation(At(2014, 1, 15)), "GMT-05");
    EXPECT_EQ(ny.GetAbbreviation(At(2014, 7, 15)), "GMT-04");
    EXPECT_TRUE(ny.IsStandardTime(At(2014, 1, 15)));
    EXPECT_TRUE(ny.IsDaylightTime(At(2014, 7, 15)));
}

// The rule times are wall-clock times before the change: on 9 March 2014 the clocks go from 02:00
// to 03:00, on 2 November from 02:00 back to 01:00.
TEST(TZDB, GapsAreInvalidOverlapsAmbiguous)
{
    struct Row {
        const char* zone;
        TDateTime local;
        TLocalTimeType type;
    };
    const Row rows[] = {
        {"America/New_York", At(2014, 3, 9, 1, 59, 59), TLocalTimeType::lttStandard},
        {"America/New_York", At(2014, 3, 9, 2, 0), TLocalTimeType::lttInvalid},
        {"America/New_York", At(2014, 3, 9, 2, 30), TLocalTimeType::lttInvalid},
        {"America/New_York", At(2014, 3, 9, 3, 0), TLocalTimeType::lttDaylight},
        {"America/New_York", At(2014, 11, 2, 0, 59, 59), TLocalTimeType::lttDaylight},
        {"America/New_York", At(2014, 11, 2, 1, 0), TLocalTimeType::lttAmbiguous},
        {"America/New_York", At(2014, 11, 2, 1, 30), TLocalTimeType::lttAmbiguous},
        {"America/New_York", At(2014, 11, 2, 2, 0), TLocalTimeType::lttStandard},
        {"America/New_York", At(2014, 11, 2, 2, 30), TLocalTimeType::lttStandard},
        // Melbourne's rules are at 2:00 standard time: back from 03:00 to 02:00 in April, on from
        // 02:00 to 03:00 in October.
        {"Australia/Melbourne", At(2014, 4, 6, 2, 30), TLocalTimeType::lttAmbiguous},
        {"Australia/Melbourne", At(2014, 4, 6, 3, 0), TLocalTimeType::lttStandard},
        {"Australia/Melbourne", At(2014, 10, 5, 2, 30), TLocalTimeType::lttInvalid},
        {"Australia/Melbourne", At(2014, 10, 5, 3, 0), TLocalTimeType::lttDaylight},
        // London's rules are at 1:00 UTC.
        {"Europe/London", At(2014, 3, 30, 1, 30), TLocalTimeType::lttInvalid},
        {"Europe/London", At(2014, 10, 26, 1, 30), TLocalTimeType::lttAmbiguous},
        // A change of standard offset without a rule: Simferopol to Moscow time, 02:00 to 04:00.
        {"Europe/Simferopol", At(2014, 3, 30, 1, 59), TLocalTimeType::lttStandard},
        {"Europe/Simferopol", At(2014, 3, 30, 3, 0), TLocalTimeType::lttInvalid},
        {"Europe/Simferopol", At(2014, 3, 30, 4, 0), TLocalTimeType::lttStandard},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Zone(row.zone).GetLocalTimeType(row.local), row.type) << row.zone << " " << Text(row.local);
    }
}

// Changes since the tz release of 2014 that senders meet today. Moscow back to +3 and Ust-Nera to
// +10 (October 2014), Istanbul on +3 all year (2016), Khartoum on +2 (2017), Brazil (2019), Mexico
// (2022) and Iran (2022) without daylight saving.
TEST(TZDB, TodaysRules)
{
    const TDateTime december = At(2026, 12, 17, 6), july = At(2026, 7, 13, 6);
    const struct {
        const char* zone;
        TDateTime utc;
        std::int64_t offset;
        bool daylight;
    } rows[] = {
        {"Europe/Moscow", december, 3 * 3600, false},
        {"Europe/Moscow", At(2014, 10, 25, 21, 59, 59), 4 * 3600, false},
        {"Europe/Moscow", At(2014, 10, 25, 22), 3 * 3600, false},
        {"Europe/Istanbul", december, 3 * 3600, false},
        {"Europe/Kaliningrad", december, 2 * 3600, false},
        {"Africa/Khartoum", december, 2 * 3600, false},
        {"Asia/Ust-Nera", december, 10 * 3600, false},
        {"Asia/Tehran", july, 3 * 3600 + 1800, false},
        {"Asia/Tehran", At(2021, 7, 13, 6), 4 * 3600 + 1800, true},
        {"America/Sao_Paulo", december, -3 * 3600, false},
        {"America/Cuiaba", december, -4 * 3600, false},
        {"America/Campo_Grande", december, -4 * 3600, false},
        {"America/Mexico_City", july, -6 * 3600, false},
        {"America/Mazatlan", july, -7 * 3600, false},
        {"America/Ojinaga", july, -5 * 3600, true},  // on the United States' rules since 2022
        // Irish time is read with winter as standard time, as the rearguard form of the data has it.
        {"Europe/Dublin", december, 0, false},
        {"Europe/Dublin", july, 3600, true},
        // Israel's "Fri<=1" of April: the last Friday before 2 April, in March in most years.
        {"Asia/Jerusalem", At(2006, 3, 30, 23, 59, 59), 2 * 3600, false},
        {"Asia/Jerusalem", At(2006, 3, 31), 3 * 3600, true},
        {"Asia/Jerusalem", At(2011, 3, 31, 23, 59, 59), 2 * 3600, false},
        {"Asia/Jerusalem", At(2011, 4, 1), 3 * 3600, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + Text(row.utc));
        const TBundledTimeZone& zone = Zone(row.zone);
        const TDateTime local = zone.ToLocalTime(row.utc);
        EXPECT_EQ(std::llround((local - row.utc) * 86400), row.offset);
        EXPECT_EQ(zone.IsDaylightTime(local), row.daylight);
    }
    EXPECT_EQ(Zone("Europe/Moscow").GetDisplayName(december), "MSK");
    EXPECT_EQ(Zone("Europe/Istanbul").GetDisplayName(december), "+03");
    EXPECT_EQ(Zone("Asia/Tehran").GetAbbreviation(july), "GMT+03:30");
}

// "%z" in a format is the offset in force, as short as it goes.
TEST(TZDB, NumericAbbreviations)
{
    const struct {
        std::int32_t offset, saving;
        const char* text;
    } rows[] = {
        {3 * 3600, 0, "+03"},   {0, 0, "+00"},           {-3 * 3600 - 1800, 0, "-0330"}, {5 * 3600 + 1800, 0, "+0530"},
        {3600, 3600, "+02"},    {-968, 0, "-001608"},    {-1800, 0, "-0030"},
    };
    for (const auto& row : rows) {
        const tzdb::TPeriod period{.FOffset = row.offset, .FRuleFamily = nullptr, .FFmtStr = "%z", .FUntilYear = 9999,
                                   .FUntilMonth = 1, .FUntilDay = nullptr, .FUntilTime = 0,
                                   .FUntilTimeMode = tzdb::TTimeMode::trLocal, .FFixedSave = 0};
        EXPECT_EQ(tzdb::ExpandAbbreviation({0, &period, nullptr, row.saving}), row.text);
    }
    const tzdb::TRule rule{.FInMonth = 3, .FOnDay = nullptr, .FAt = 0, .FAtMode = tzdb::TTimeMode::trLocal,
                           .FOffset = 3600, .FFmtPart = "D"};
    const tzdb::TPeriod letters{.FOffset = -18000, .FRuleFamily = nullptr, .FFmtStr = "E%sT", .FUntilYear = 9999,
                                .FUntilMonth = 1, .FUntilDay = nullptr, .FUntilTime = 0,
                                .FUntilTimeMode = tzdb::TTimeMode::trLocal, .FFixedSave = 0};
    EXPECT_EQ(tzdb::ExpandAbbreviation({0, &letters, &rule, 3600}), "EDT");
    EXPECT_EQ(tzdb::ExpandAbbreviation({0, &letters, nullptr, 0}), "ET");
}

TEST(TZDB, AmbiguousTimesFollowForceDaylight)
{
    const TBundledTimeZone& ny = Zone("America/New_York");
    const TDateTime repeated = At(2014, 11, 2, 1, 30);
    EXPECT_EQ(Text(ny.ToUniversalTime(repeated, true)), "2014-11-02 05:30:00");
    EXPECT_EQ(Text(ny.ToUniversalTime(repeated, false)), "2014-11-02 06:30:00");
    EXPECT_EQ(ny.GetDisplayName(repeated, true), "EDT");
    EXPECT_EQ(ny.GetDisplayName(repeated, false), "EST");
    EXPECT_EQ(ny.GetAbbreviation(repeated, true), "GMT-04");
    EXPECT_TRUE(ny.IsDaylightTime(repeated, true));
    EXPECT_FALSE(ny.IsDaylightTime(repeated, false));
    EXPECT_TRUE(ny.IsStandardTime(repeated, false));
    EXPECT_TRUE(ny.IsAmbiguousTime(repeated));
    // ToLocalTime never fails on a change: both instants read as 01:30.
    EXPECT_EQ(Text(ny.ToLocalTime(At(2014, 11, 2, 5, 30))), "2014-11-02 01:30:00");
    EXPECT_EQ(Text(ny.ToLocalTime(At(2014, 11, 2, 6, 30))), "2014-11-02 01:30:00");
    EXPECT_EQ(Text(ny.ToLocalTime(At(2014, 3, 9, 7, 0))), "2014-03-09 03:00:00");
}

TEST(TZDB, InvalidLocalTimesRaiseWithTheirText)
{
    const TBundledTimeZone& ny = Zone("America/New_York");
    const TDateTime skipped = At(2014, 3, 9, 2, 30);
    const std::string text =
        "The given \"09/03/2014 02:30:00\" local time is invalid (situated within the missing period prior to DST).";
    for (auto call : {+[](const TBundledTimeZone& z, TDateTime t) { z.GetUtcOffset(t); },
                      +[](const TBundledTimeZone& z, TDateTime t) { z.ToUniversalTime(t, true); },
                      +[](const TBundledTimeZone& z, TDateTime t) { z.GetDisplayName(t); },
                      +[](const TBundledTimeZone& z, TDateTime t) { z.GetAbbreviation(t); }}) {
        try {
            call(ny, skipped);
            ADD_FAILURE();
        } catch (const platform::ELocalTimeInvalid& e) {
            EXPECT_EQ(e.Message(), text);
        }
    }
    EXPECT_TRUE(ny.IsInvalidTime(skipped));
    EXPECT_FALSE(ny.IsDaylightTime(skipped, true));
    EXPECT_FALSE(ny.IsStandardTime(skipped));
}

TEST(TZDB, DisplayNamesAndAbbreviations)
{
    EXPECT_EQ(Zone("Europe/London").GetDisplayName(At(1996, 1, 1)), "GMT/BST");
    EXPECT_EQ(Zone("Europe/London").GetDisplayName(At(2014, 7, 1)), "GMT/BST");
    EXPECT_EQ(Zone("Europe/London").GetDisplayName(At(1990, 7, 1)), "BST");
    EXPECT_EQ(Zone("Asia/Kolkata").GetAbbreviation(At(2014, 1, 1)), "GMT+05:30");
    EXPECT_EQ(Zone("Asia/Kolkata").GetDisplayName(At(2014, 1, 1)), "IST");
    EXPECT_EQ(Zone("Etc/UTC").GetAbbreviation(At(2014, 1, 1)), "GMT");
    EXPECT_EQ(Zone("Asia/Kathmandu").GetAbbreviation(At(2014, 1, 1)), "GMT+05:45");
    EXPECT_EQ(Zone("America/St_Johns").GetAbbreviation(At(2014, 1, 1)), "GMT-03:30");
    // Local mean time (-0:16:08): seconds below the minute are left out.
    EXPECT_EQ(Zone("Africa/Abidjan").GetAbbreviation(At(1905, 1, 1)), "GMT-00:16");
    EXPECT_EQ(Zone("Africa/Abidjan").GetDisplayName(At(1905, 1, 1)), "LMT");
}

// A period whose saving is a fixed amount keeps it: India's war time was 5:30 plus an hour.
TEST(TZDB, FixedSavingsCount)
{
    const TBundledTimeZone& kolkata = Zone("Asia/Kolkata");
    EXPECT_EQ(kolkata.GetUtcOffset(At(1943, 6, 1)), 6 * 3600 + 1800);
    EXPECT_TRUE(kolkata.IsDaylightTime(At(1943, 6, 1)));
    EXPECT_EQ(kolkata.GetUtcOffset(At(1946, 6, 1)), 5 * 3600 + 1800);
}

TEST(TZDB, PeriodsEndAsUtcInstants)
{
    const tzdb::TCompiledZone ny(TableZone("America/New_York"));
    // 12:03:58 local mean time, 4:56:02 behind UTC.
    EXPECT_EQ(Text(MSecsToDateTime(ny.Periods()[0].FUntil)), "1883-11-18 17:00:00");
    EXPECT_EQ(ny.Periods()[0].FFrom, tzdb::kNoTime);
    EXPECT_EQ(ny.Periods()[1].FFrom, ny.Periods()[0].FUntil);
    EXPECT_EQ(ny.Periods().back().FUntil, tzdb::kNeverTime);
    const TBundledTimeZone& london = Zone("Europe/London");
    // "1:00 - BST 1971 Oct 31 2:00u": at 02:00 UTC, local 03:00 becomes 02:00.
    EXPECT_EQ(Text(london.ToLocalTime(At(1971, 10, 31, 1, 59, 59))), "1971-10-31 02:59:59");
    EXPECT_EQ(Text(london.ToLocalTime(At(1971, 10, 31, 2))), "1971-10-31 02:00:00");
}

TEST(TZDB, RuleDays)
{
    const tzdb::TRelativeDay lastSunday{.FDayType = tzdb::TDayType::dtLastOfMonth, .FLastDayOfWeek = 7, .FDayIndex = 0};
    const tzdb::TRelativeDay sundayFrom8{.FDayType = tzdb::TDayType::tdNthOfMonth, .FNthDayOfWeek = 7, .FDayIndex = 8};
    const tzdb::TRelativeDay fridayFrom26{.FDayType = tzdb::TDayType::tdNthOfMonth, .FNthDayOfWeek = 5, .FDayIndex = 26};
    const tzdb::TRelativeDay fifth{.FDayType = tzdb::TDayType::dtFixed, .FFixedDay = 5, .FDayIndex = 0};
    auto date = [](int y, int m, const tzdb::TRelativeDay* d, std::int64_t s) {
        return Text(MSecsToDateTime(tzdb::RuleDayToDate(y, m, d, s)));
    };
    EXPECT_EQ(date(2014, 10, &lastSunday, 3600), "2014-10-26 01:00:00");
    EXPECT_EQ(date(2014, 8, &lastSunday, 0), "2014-08-31 00:00:00");  // the last day itself
    EXPECT_EQ(date(2014, 3, &sundayFrom8, 7200), "2014-03-09 02:00:00");
    EXPECT_EQ(date(2015, 3, &sundayFrom8, 7200), "2015-03-08 02:00:00");
    EXPECT_EQ(date(2014, 4, nullptr, 0), "2014-04-01 00:00:00");
    EXPECT_EQ(date(2014, 4, &fifth, 86400), "2014-04-06 00:00:00");  // 24:00 is the next midnight
    // No Friday from the 26th to the 31st of March 2011: the tz compiler goes on into April.
    EXPECT_EQ(date(2011, 3, &fridayFrom26, 0), "2011-04-01 00:00:00");
}

// A zone answers from 30 December 1899, or from its second period when that starts earlier (New
// York's local mean time ends in 1883), up to the end of 9998.
TEST(TZDB, CoveredRange)
{
    const TBundledTimeZone& ny = Zone("America/New_York");
    EXPECT_EQ(ny.GetUtcOffset(At(1890, 6, 1)), -5 * 3600);
    EXPECT_EQ(ny.GetUtcOffset(0.0), -5 * 3600);
    EXPECT_EQ(ny.GetUtcOffset(At(1883, 11, 18, 12, 5)), -5 * 3600);
    EXPECT_TRUE(ny.IsAmbiguousTime(At(1883, 11, 18, 12, 1)));  // 12:03:58 local mean time became 12:00
    EXPECT_EQ(Text(ny.ToLocalTime(At(1883, 11, 18, 17))), "1883-11-18 12:00:00");
    EXPECT_THROW(ny.ToLocalTime(At(1883, 11, 18, 16)), ETimeZoneInvalid);
    EXPECT_THROW(ny.GetUtcOffset(At(1883, 11, 18, 11, 59)), ETimeZoneInvalid);
    try {
        ny.GetUtcOffset(At(1880, 6, 1, 12));
        ADD_FAILURE();
    } catch (const ETimeZoneInvalid& e) {
        EXPECT_EQ(e.Message(), "There is no matching period that matches date [01/06/1880 12:00:00] in timezone \"America/New_York\".");
    }
    // Where local mean time lasts past 1899, the zero date-time is the start.
    EXPECT_EQ(Text(Zone("Africa/Abidjan").ToLocalTime(0.5)), "1899-12-30 11:43:52");
    EXPECT_THROW(Zone("Africa/Abidjan").GetUtcOffset(At(1899, 12, 29, 23)), ETimeZoneInvalid);
    EXPECT_THROW(Zone("Africa/Abidjan").ToLocalTime(0.0), ETimeZoneInvalid);

    // The last year with answers is 9998; the rules repeat to its end.
    EXPECT_EQ(Text(ny.ToLocalTime(At(9998, 7, 1, 12))), "9998-07-01 08:00:00");
    EXPECT_EQ(ny.GetLocalTimeType(At(9998, 11, 1, 1, 30)), TLocalTimeType::lttAmbiguous);
    EXPECT_EQ(ny.GetLocalTimeType(At(9998, 3, 8, 2, 30)), TLocalTimeType::lttInvalid);
    EXPECT_EQ(Text(ny.ToUniversalTime(At(9998, 12, 31, 23, 59, 59))), "9999-01-01 04:59:59");
    for (const std::string& name : TBundledTimeZone::KnownTimeZones(false)) {
        const TBundledTimeZone& zone = Zone(name);
        EXPECT_THROW(zone.GetUtcOffset(At(9999, 1, 1)), ETimeZoneInvalid) << name;
        EXPECT_THROW(zone.GetUtcOffset(At(9999, 6, 1, 12)), ETimeZoneInvalid) << name;
        EXPECT_THROW(zone.ToLocalTime(At(9999, 1, 2)), ETimeZoneInvalid) << name;
        EXPECT_NO_THROW(zone.GetUtcOffset(At(9998, 12, 31, 12))) << name;
        EXPECT_NO_THROW(zone.GetUtcOffset(At(1900, 1, 1, 12))) << name;
    }
    try {
        ny.GetUtcOffset(At(9999, 3, 1, 12));
        ADD_FAILURE();
    } catch (const ETimeZoneInvalid& e) {
        EXPECT_EQ(e.Message(), "There is no matching period that matches date [01/03/9999 12:00:00] in timezone \"America/New_York\".");
    }
    // Nothing beyond the calendar crashes.
    for (TDateTime bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300, -1e300, At(1800, 1, 1)}) {
        EXPECT_THROW(ny.GetUtcOffset(bad), ETimeZoneInvalid);
        EXPECT_THROW(ny.ToLocalTime(bad), ETimeZoneInvalid);
        EXPECT_THROW(ny.ToUniversalTime(bad), ETimeZoneInvalid);
        EXPECT_THROW(ny.GetDisplayName(bad), ETimeZoneInvalid);
    }
}

TEST(TZDB, CurrentMomentProperties)
{
    test::ScopedFixedClock clock(At(2014, 7, 1, 12));
    const TBundledTimeZone& ny = Zone("America/New_York");
    EXPECT_EQ(ny.DisplayName(), "EDT");
    EXPECT_EQ(ny.Abbreviation(), "GMT-04");
    EXPECT_EQ(ny.UtcOffset(), -4 * 3600);
    // Local 01:30 happens twice on 2 November; the instant decides which one it is.
    clock.clock().set(At(2014, 11, 2, 5, 30));
    EXPECT_EQ(ny.UtcOffset(), -4 * 3600);
    EXPECT_EQ(ny.DisplayName(), "EDT");
    clock.clock().set(At(2014, 11, 2, 6, 30));
    EXPECT_EQ(ny.UtcOffset(), -5 * 3600);
    EXPECT_EQ(ny.DisplayName(), "EST");
    EXPECT_EQ(ny.Abbreviation(), "GMT-05");
}

}  // namespace
}  // namespace kelvara
