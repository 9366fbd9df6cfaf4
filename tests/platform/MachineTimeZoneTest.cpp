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
        ZoneCase{"UTC", Winter, TIME_ZONE_ID_UNKNOWN, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return "Case" + std::to_string(info.index); });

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
