#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace kelvara {
namespace {

TEST(DateTime, EncodesDayCountsFromTheEpoch)
{
    struct Case {
        int y, m, d;
        double days;
    };
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},      {1900, 1, 1, 2},       {1900, 3, 1, 61},
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585},   {2014, 3, 30, 41728},  {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {1800, 1, 1, -36522},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.days, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.days;
    }
}

TEST(DateTime, RoundTripsEveryDayOfFourCenturies)
{
    // 1900 and 2100 are not leap years, 2000 is (proleptic Gregorian throughout).
    TDateTime expected = EncodeDate(1850, 1, 1);
    for (int y = 1850; y < 2250; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysInAMonth(y, m); ++d) {
                ASSERT_EQ(EncodeDate(y, m, d), expected) << y << "-" << m << "-" << d;
                expected += 1;
            }
        }
    }
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_EQ(DaysInAMonth(2100, 2), 28);
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
}

TEST(DateTime, RejectsImpossibleDatesAndTimes)
{
    TDateTime out = 0;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, out));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, out));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, out));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, out));
    EXPECT_THROW(EncodeDate(2100, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
    EXPECT_THROW(DecodeDateTime(1e300), EConvertError);
    EXPECT_THROW(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

TEST(DateTime, DecodesRoundedToTheMillisecond)
{
    struct Case {
        TDateTime value;
        DecodedDateTime expected;
    };
    const Case cases[] = {
        {EncodeDateTime(2014, 3, 30, 1, 0, 0, 0), {2014, 3, 30, 1, 0, 0, 0}},
        {EncodeDateTime(2024, 12, 31, 23, 59, 59, 999), {2024, 12, 31, 23, 59, 59, 999}},
        // A hair below midnight rounds up into the next day.
        {EncodeDate(2024, 12, 31) + (MSecsPerDay - 0.4) / MSecsPerDay, {2025, 1, 1, 0, 0, 0, 0}},
        {EncodeDate(2024, 6, 1) + 0.5 + 0.4 / MSecsPerDay, {2024, 6, 1, 12, 0, 0, 0}},
        // Before the epoch the time of day is the fraction's magnitude.
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {-0.5, {1899, 12, 30, 12, 0, 0, 0}},
        {EncodeDateTime(1850, 7, 4, 18, 30, 15, 250), {1850, 7, 4, 18, 30, 15, 250}},
    };
    for (const Case& c : cases) {
        const DecodedDateTime d = DecodeDateTime(c.value);
        EXPECT_EQ(std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond),
                  std::tie(c.expected.year, c.expected.month, c.expected.day, c.expected.hour, c.expected.minute,
                           c.expected.second, c.expected.millisecond))
            << c.value;
    }
}

TEST(DateTime, DayOfWeekDateOfTimeOfAndUnixTime)
{
    EXPECT_EQ(DayOfWeek(0), 7);                        // 30 Dec 1899 was a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 2)), 1);   // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1800, 1, 1)), 4);   // a Wednesday
    const TDateTime t = EncodeDateTime(2024, 6, 2, 13, 45, 0, 0);
    EXPECT_EQ(DateOf(t), EncodeDate(2024, 6, 2));
    EXPECT_NEAR(TimeOf(t), EncodeTime(13, 45, 0, 0), 1e-12);
    EXPECT_EQ(UnixToDateTime(0), UnixDateDelta);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 6, 2, 13, 45, 0, 0)), 1717335900);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(-1234567890)), -1234567890);
}

TEST(FormatDateTime, Tokens)
{
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 42);
    const TDateTime morning = EncodeDateTime(2024, 3, 5, 0, 30, 0, 0);
    struct Case {
        const char* format;
        TDateTime value;
        const char* expected;
    };
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss", t, "2024-03-05 14:07:09"},
        {"yyyy-mm-dd_hh-nn-ss", t, "2024-03-05_14-07-09"},
        {"d/m/yy", t, "5/3/24"},
        {"dd/mm/yyyy", t, "05/03/2024"},
        {"hh:mm", t, "14:07"},              // mm after an hour token is minutes
        {"h:m", t, "14:7"},
        {"hh 'x' mm", t, "14 x 07"},        // literals do not break the hour-minute link
        {"mm hh", t, "03 14"},
        {"hh:mm:ss:zzz", t, "14:07:09:042"},
        {"s.z", t, "9.42"},
        {"ddd dddd mmm mmmm", t, "Tue Tuesday Mar March"},
        {"h:nn am/pm", t, "2:07 pm"},
        {"h:nn AM/PM", morning, "12:30 AM"},
        {"hh a/p", t, "02 p"},
        {"hh ampm", morning, "12 AM"},
        {"hh", t, "14"},
        {"hh 'am/pm'", t, "14 am/pm"},     // quoted, so not a 12-hour clock
        {"\"yyyy\" yyyy", t, "yyyy 2024"},
        {"ddddd", t, "05/03/2024"},
        {"dddddd", t, "Tuesday, 5 March 2024"},
        {"t", t, "14:07"},
        {"tt", t, "14:07:09"},
        {"c", t, "05/03/2024 14:07:09"},
        {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"", t, "05/03/2024 14:07:09"},
        {"aaa aaaa", t, "Tue Tuesday"},
        {"'unterminated", t, "unterminated"},
        {"yyyy", EncodeDate(1, 1, 1), "0001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected) << c.format;
    }
}

TEST(FormatDateTime, UsesTheGivenSettingsRecord)
{
    TFormatSettings settings;
    settings.DateSeparator = '.';
    settings.TimeSeparator = '-';
    settings.TimeAMString = "vorm.";
    settings.TimePMString = "nachm.";
    settings.ShortDateFormat = "dd/mm/yyyy";
    settings.LongMonthNames[2] = "März";
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 0, 0);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn ampm", t, settings), "05.03.2024 02-07 nachm.");
    EXPECT_EQ(FormatDateTime("d mmmm", t, settings), "5 März");
    // Formats that name themselves stop instead of recursing for ever.
    settings.ShortDateFormat = "ddddd";
    EXPECT_NO_THROW(FormatDateTime("c", t, settings));
}

}  // namespace
}  // namespace kelvara
