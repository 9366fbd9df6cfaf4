#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/MachineTimeZone.h"
#include "support/TempEnvironment.h"

namespace kelvara::platform {
namespace {

struct ZoneCase {
    const char* zone;
    TDateTime utc;
    TimeZoneId state;
    int bias, daylightBias;
    double localOffsetHours;
};

class MachineZoneTable : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(MachineZoneTable, BiasTripleStateAndLocalTime)
{
    const ZoneCase& c = GetParam();
    const QtMachineTimeZone zone(c.zone);
    TimeZoneInformation info;
    EXPECT_EQ(zone.GetTimeZoneInformation(c.utc, info), c.state);
    EXPECT_EQ(info.Bias, c.bias);
    EXPECT_EQ(info.StandardBias, 0);
    EXPECT_EQ(info.DaylightBias, c.daylightBias);
    EXPECT_NEAR(zone.utcToLocal(c.utc), c.utc + c.localOffsetHours / 24, 1e-9);
    // The base class's reading of the triple agrees with Qt's own conversion.
    EXPECT_NEAR(zone.MachineTimeZone::utcToLocal(c.utc), zone.utcToLocal(c.utc), 1e-9);
}

const TDateTime Winter = EncodeDateTime(2024, 1, 15, 12, 0, 0, 0);
const TDateTime Summer = EncodeDateTime(2024, 7, 15, 12, 0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Zones, MachineZoneTable,
    ::testing::Values(
        ZoneCase{"Europe/Berlin", Winter, TIME_ZONE_ID_STANDARD, -60, -60, 1},
        ZoneCase{"Europe/Berlin", Summer, TIME_ZONE_ID_DAYLIGHT, -60, -60, 2},
        // The spring-forward instant, 01:00 UTC on 31 March 2024, and a second before it.
        ZoneCase{"Europe/Berlin", EncodeDateTime(2024, 3, 31, 0, 59, 59, 0), TIME_ZONE_ID_STANDARD, -60, -60, 1},
        ZoneCase{"Europe/Berlin", EncodeDateTime(2024, 3, 31, 1, 0, 0, 0), TIME_ZONE_ID_DAYLIGHT, -60, -60, 2},
        ZoneCase{"America/New_York", Winter, TIME_ZONE_ID_STANDARD, 300, -60, -5},
        ZoneCase{"America/New_York", Summer, TIME_ZONE_ID_DAYLIGHT, 300, -60, -4},
        ZoneCase{"Australia/Sydney", Winter, TIME_ZONE_ID_DAYLIGHT, -600, -60, 11},
        ZoneCase{"Australia/Sydney", Summer, TIME_ZONE_ID_STANDARD, -600, -60, 10},
        ZoneCase{"Australia/Lord_Howe", Winter, TIME_ZONE_ID_DAYLIGHT, -630, -30, 11},
        ZoneCase{"Asia/Kolkata", Summer, TIME_ZONE_ID_UNKNOWN, -330, 0, 5.5},
        // Tokyo kept daylight time only in 1948-1951: no daylight saving today.
        ZoneCase{"Asia/Tokyo", Summer, TIME_ZONE_ID_UNKNOWN, -540, 0, 9},
        ZoneCase{"UTC", Winter, TIME_ZONE_ID_UNKNOWN, 0, 0, 0},
        // The zone data's negative savings read as Windows has them: Irish winter time is standard
        // time at the lower offset and Irish summer time daylight time; so is Morocco's hour less
        // in Ramadan (10 March to 14 April 2024) and the rest of its year.
        ZoneCase{"Europe/Dublin", Winter, TIME_ZONE_ID_STANDARD, 0, -60, 0},
        ZoneCase{"Europe/Dublin", Summer, TIME_ZONE_ID_DAYLIGHT, 0, -60, 1},
        ZoneCase{"Africa/Casablanca", EncodeDateTime(2024, 3, 20, 12, 0, 0, 0), TIME_ZONE_ID_STANDARD, 0, -60, 0},
        ZoneCase{"Africa/Casablanca", Summer, TIME_ZONE_ID_DAYLIGHT, 0, -60, 1},
        ZoneCase{"Africa/Casablanca", Winter, TIME_ZONE_ID_DAYLIGHT, 0, -60, 1},
        ZoneCase{"Africa/El_Aaiun", EncodeDateTime(2024, 3, 20, 12, 0, 0, 0), TIME_ZONE_ID_STANDARD, 0, -60, 0},
        // The rule at the end of Dublin's zone file, as TZ may give it.
        ZoneCase{"IST-1GMT0,M10.5.0,M3.5.0/1", Winter, TIME_ZONE_ID_STANDARD, 0, -60, 0},
        ZoneCase{"IST-1GMT0,M10.5.0,M3.5.0/1", Summer, TIME_ZONE_ID_DAYLIGHT, 0, -60, 1}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return "Case" + std::to_string(info.index); });

// The machine's zone follows TZ in every form the C library reads, so that it agrees with `date`.
TEST(MachineTimeZone, EveryFormOfTZThatTheCLibraryReads)
{
    test::TempRoot root;
    const std::filesystem::path zoneinfo = "/usr/share/zoneinfo";
    if (!std::filesystem::exists(zoneinfo / "Europe/Berlin")) GTEST_SKIP() << "no zone files in " << zoneinfo;
    // A zone file outside the zone folder (read by the rule it ends with), a link into the zone
    // folder, and a folder of zone files named by TZDIR.
    std::filesystem::copy_file(zoneinfo / "Europe/Berlin", root / "berlin-copy");
    std::filesystem::create_symlink(zoneinfo / "America/New_York", root / "local-link");
    std::filesystem::create_directories(root / "tzdir/Custom");
    std::filesystem::copy_file(zoneinfo / "Asia/Tokyo", root / "tzdir/Custom/Zone");
    root.environment().set("TZDIR", (root / "tzdir").string());

    const struct {
        std::string tz;
        std::string name;  // empty: not compared
        int winterBias, summerBias;
    } cases[] = {
        {":/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin", -60, -120},
        {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin", -60, -120},
        {":Europe/Berlin", "", -60, -120},
        {"Europe/Berlin", "", -60, -120},
        {(root / "berlin-copy").string(), "CET-1CEST,M3.5.0,M10.5.0/3", -60, -120},
        {":" + (root / "local-link").string(), "America/New_York", 300, 240},
        {"Custom/Zone", "", -540, -540},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST,M3.5.0,M10.5.0/3", -60, -120},
        {"JST-9", "JST-9", -540, -540},
        {"AAA3BBB", "", 180, 120},  // daylight time without its dates: the United States' dates
        {"", "", 0, 0},
        {"/no/such/zone/file", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("TZ=" + c.tz);
        root.environment().set("TZ", c.tz);
        const QtMachineTimeZone zone;
        if (!c.name.empty()) {
            EXPECT_EQ(zone.Name(), c.name);
        }
        for (const auto& [utc, bias] : {std::pair{Winter, c.winterBias}, std::pair{Summer, c.summerBias}}) {
            EXPECT_NEAR(zone.utcToLocal(utc), utc - bias / MinsPerDay, 1e-9);
            TimeZoneInformation info;
            const TimeZoneId state = zone.GetTimeZoneInformation(utc, info);
            EXPECT_EQ(info.Bias + (state == TIME_ZONE_ID_DAYLIGHT ? info.DaylightBias : 0), bias);
        }
    }
    EXPECT_EQ(QtMachineTimeZone("Europe/Berlin").Abbreviation(Summer), "CEST");
    // ":" alone and the configured zone's own file are the zone configured, as without TZ.
    root.environment().unset("TZ");
    const QtMachineTimeZone configured;
    for (const char* tz : {":", ":/etc/localtime", "/etc/localtime"}) {
        root.environment().set("TZ", tz);
        const QtMachineTimeZone zone;
        for (const TDateTime utc : {Winter, Summer}) EXPECT_EQ(zone.utcToLocal(utc), configured.utcToLocal(utc)) << tz;
    }
}

TEST(MachineTimeZone, UnknownZoneNameRaises)
{
    EXPECT_THROW(QtMachineTimeZone("Mars/Olympus_Mons"), EConvertError);
}

TEST(MachineTimeZone, FixturesInstallAndRestoreZoneAndClock)
{
    const TDateTime noon = EncodeDateTime(2024, 7, 15, 12, 0, 0, 0);
    {
        test::ScopedFixedClock clock(noon);
        test::ScopedMachineZone zone("America/New_York");
        EXPECT_EQ(UtcNow(), noon);
        EXPECT_NEAR(LocalNow(), noon - 4.0 / 24, 1e-9);
        TimeZoneInformation info;
        EXPECT_EQ(GetTimeZoneInformation(info), TIME_ZONE_ID_DAYLIGHT);
        EXPECT_EQ(info.Bias, 300);
        clock.clock().advance(180);  // mid-January
        EXPECT_EQ(GetTimeZoneInformation(info), TIME_ZONE_ID_STANDARD);
    }
    EXPECT_NE(UtcNow(), noon);  // the system clock again
    EXPECT_GT(UtcNow(), EncodeDate(2024, 1, 1));
}

}  // namespace
}  // namespace kelvara::platform
