/*
 * Checks the date-time type, a double whose whole part counts days from 30 December 1899 and whose
 * fraction is the time of day. The tests go from encoding and decoding through formatting to
 * parsing, and end with settings derived from C library locale formats. Later tests build their
 * expected values with EncodeDate and EncodeTime, so a fault in those shows up throughout; read
 * the first failure first. Settings are passed as records, and calls without one expect the
 * default day/month/year order.
 */
#include <gtest/gtest.h>

#include <cmath>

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
    // 1 March 1900 is day 61: 1 January is 2, then 31 days of January and 28 of February. A 29-day
    // February, wrong for 1900, would give 62.
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},      {1900, 1, 1, 2},       {1900, 3, 1, 61},
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585},   {2014, 3, 30, 41728},  {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {1800, 1, 1, -36522},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.days, y, m, d);
        // Packs the date into one number, 2014-03-30 becoming 20140330, so a single comparison
        // covers the three parts.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.days;
    }
}

TEST(DateTime, RoundTripsEveryDayOfFourCenturies)
{
    // 1900 and 2100 are not leap years, 2000 is (proleptic Gregorian throughout).
    TDateTime expected = EncodeDate(1850, 1, 1);
    // The Gregorian calendar repeats after 400 years, so 1850 to 2249 meets each kind of century
    // year. ASSERT stops at the first mismatch, since one wrong day would shift the days after it
    // as well.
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
    // Years run from 1 to 9999; the next two checks take the first value outside each end.
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, out));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, out));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, out));
    EXPECT_THROW(EncodeDate(2100, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
    // Such a day number is far beyond year 9999 and must be refused before it is converted to an
    // integer. NaN needs its own row because ordered comparisons with it are false, so a test for
    // too small or too large lets it through.
    EXPECT_THROW(DecodeDateTime(1e300), EConvertError);
    EXPECT_THROW(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

TEST(DateTime, DecodesRoundedToTheMillisecond)
{
    struct Case {
        TDateTime value;
        DecodedDateTime expected;
    };
    // At 0.4 ms before midnight the nearest millisecond is midnight itself, so the carry runs
    // through time, day, month and year. For -1.25 the whole part -1 is 29 December and the
    // fraction 0.25 is 06:00, not 18:00 on the day before.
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
        // Tying the seven fields compares them together without needing an equality operator on
        // the struct.
        EXPECT_EQ(std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond),
                  std::tie(c.expected.year, c.expected.month, c.expected.day, c.expected.hour, c.expected.minute,
                           c.expected.second, c.expected.millisecond))
            << c.value;
    }
}

TEST(DateTime, DayOfWeekDateOfTimeOfAndUnixTime)
{
    // Days are numbered from Sunday as 1 to Saturday as 7. Dates before the epoch test the
    // negative remainder: 1 January 1800 is day -36522, which leaves -3 when divided by 7, and
    // three days before Saturday is Wednesday, 4.
    EXPECT_EQ(DayOfWeek(0), 7);                        // 30 Dec 1899 was a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 2)), 1);   // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(1800, 1, 1)), 4);   // a Wednesday
    const TDateTime t = EncodeDateTime(2024, 6, 2, 13, 45, 0, 0);
    EXPECT_EQ(DateOf(t), EncodeDate(2024, 6, 2));
    EXPECT_NEAR(TimeOf(t), EncodeTime(13, 45, 0, 0), 1e-12);
    EXPECT_EQ(UnixToDateTime(0), UnixDateDelta);
    // The date is 19876 days after 1970, so 19876 * 86400 + 49500 seconds for 13:45 gives
    // 1717335900.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 6, 2, 13, 45, 0, 0)), 1717335900);
    // This time lies before 1970 but after 1899, so a negative Unix time becomes a positive day
    // number. Most seconds are not exact fractions of a day, so the way back has to round to the
    // nearest second.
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
    // A 12-hour marker changes an hour that stands before it, so the formatter has to look ahead:
    // "h:nn am/pm" gives 2:07 and plain "hh" gives 14. Midnight shows as 12, not 0. The marker's
    // letter case follows the format. "c" leaves out the time when it is exactly midnight, and an
    // empty format acts like "c".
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
    // The month names are indexed from zero, so 2 is March.
    settings.LongMonthNames[2] = "März";
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 0, 0);
    // The slash and colon in a format are placeholders, replaced here by the record's dot and
    // hyphen.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn ampm", t, settings), "05.03.2024 02-07 nachm.");
    EXPECT_EQ(FormatDateTime("d mmmm", t, settings), "5 März");
    // Formats that name themselves stop instead of recursing for ever.
    settings.ShortDateFormat = "ddddd";
    // "c" expands to ShortDateFormat, whose "ddddd" stands for ShortDateFormat again. The check is
    // that the call ends without throwing; the text it gives is left open.
    EXPECT_NO_THROW(FormatDateTime("c", t, settings));
}

// Each text read as a time, date and date-time (NaN: refused), under the default settings.
TEST(StrToDateTime, ReadsTimesDatesAndBoth)
{
    const double no = std::nan("");
    struct Case {
        std::string_view text;
        double time, date, dateTime;
    };
    const double t1020 = EncodeTime(10, 20, 0, 0), t102030 = EncodeTime(10, 20, 30, 0);
    const double nov3 = EncodeDate(2015, 11, 3);
    // Two-digit years are placed in a century, 15 in 2015 and 99 in 1999. The time and date
    // readers take nothing but their own part, so a full date with time is refused by both and
    // accepted by the combined reader alone.
    const Case cases[] = {
        {"10:20", t1020, no, t1020},
        {"10:20:30", t102030, no, t102030},
        {"10:20:30.250", EncodeTime(10, 20, 30, 250), no, EncodeTime(10, 20, 30, 250)},
        {" 5 : 30 ", EncodeTime(5, 30, 0, 0), no, EncodeTime(5, 30, 0, 0)},  // blanks around the parts
        {"12:00 AM", 0, no, 0},
        {"12:05 pm", EncodeTime(12, 5, 0, 0), no, EncodeTime(12, 5, 0, 0)},
        {"09:00 PM", EncodeTime(21, 0, 0, 0), no, EncodeTime(21, 0, 0, 0)},
        {"13:00 PM", no, no, no},  // a marker needs hours 1 to 12
        {"24:00", no, no, no},
        {"10:60", no, no, no},
        {"10", no, no, no},
        {"1 2", no, no, no},
        {"10:20:", no, no, no},
        {"10:20 x", no, no, no},
        {"0530", no, no, no},
        {"", no, no, no},
        {"03/11/2015", no, nov3, nov3},
        {"3/11/15", no, nov3, nov3},
        {"3/11/99", no, EncodeDate(1999, 11, 3), EncodeDate(1999, 11, 3)},
        // A year of more than two digits is the year written.
        {"3/11/0099", no, EncodeDate(99, 11, 3), EncodeDate(99, 11, 3)},
        {"01/01/0001", no, EncodeDate(1, 1, 1), EncodeDate(1, 1, 1)},
        {"3/11/015", no, EncodeDate(15, 11, 3), EncodeDate(15, 11, 3)},
        {"01/01/0000", no, no, no},
        {"03/11/2015 10:20:30", no, no, nov3 + t102030},
        {"31/02/2015", no, no, no},
        {"03/11", no, no, no},
        {"03/11/2015 x", no, no, no},
    };
    for (const Case& c : cases) {
        // The three readers share one signature, so each text goes through them in a loop beside
        // its expected value.
        const struct {
            bool (*read)(std::string_view, TDateTime&, const TFormatSettings&);
            double expected;
        } readings[] = {{TryStrToTime, c.time}, {TryStrToDate, c.date}, {TryStrToDateTime, c.dateTime}};
        for (const auto& r : readings) {
            // No row expects -1, so a reader that writes its output before it refuses the text is
            // caught.
            TDateTime value = -1;
            const bool ok = r.read(c.text, value, TFormatSettings{});
            EXPECT_EQ(ok, !std::isnan(r.expected)) << '"' << c.text << '"';
            if (ok)
                EXPECT_DOUBLE_EQ(value, r.expected) << '"' << c.text << '"';
            else
                EXPECT_EQ(value, -1) << '"' << c.text << '"';  // left unchanged
        }
    }
}

TEST(StrToDateTime, FollowsTheSettingsRecord)
{
    TFormatSettings settings;
    settings.DateSeparator = '-';
    settings.TimeSeparator = '.';
    settings.DecimalSeparator = ',';
    settings.ShortDateFormat = "yyyy-mm-dd";
    settings.TimePMString = "nachm.";
    TDateTime value = 0;
    // The digits after the decimal separator are a count of milliseconds, not a fraction: "30,5"
    // is 30 seconds and 5 ms, not 500.
    ASSERT_TRUE(TryStrToDateTime("2015-11-03 10.20.30,5", value, settings));
    EXPECT_DOUBLE_EQ(value, EncodeDateTime(2015, 11, 3, 10, 20, 30, 5));
    // The marker adds twelve hours, 2.15 becoming 14:15, although its own text ends in the
    // character used as time separator.
    ASSERT_TRUE(TryStrToTime("2.15 nachm.", value, settings));
    EXPECT_DOUBLE_EQ(value, EncodeTime(14, 15, 0, 0));
    EXPECT_FALSE(TryStrToTime("10:20", value, settings));
    // The order of day, month and year comes from ShortDateFormat, so "11-3-2015" now reads as 3
    // November. The slashes in it still stand for the hyphen set above.
    settings.ShortDateFormat = "m/d/yyyy";
    ASSERT_TRUE(TryStrToDate("11-3-2015", value, settings));
    EXPECT_DOUBLE_EQ(value, EncodeDate(2015, 11, 3));
    // Before 1899 the time still counts forward from the (negative) day.
    ASSERT_TRUE(TryStrToDateTime("12-29-1899 06.00", value, settings));
    // Day -1 and a quarter day combine to -1.25, because the time is added to the magnitude. Plain
    // addition would give -0.75, which decodes to 18:00 on 30 December.
    EXPECT_DOUBLE_EQ(value, -1.25);
}

// The user's short date and separators from the C library's formats of real locales (D_FMT,
// T_FMT), each shown in the log's time-stamp form.
TEST(LocaleFormatSettings, FromTheCLibrarysFormats)
{
    // Day 18 cannot pass for a month, so swapped fields show up, and the one-digit hour, minute
    // and second show whether zeros are padded.
    const TDateTime t = EncodeDateTime(2026, 12, 18, 9, 5, 7, 123);
    // The separator found in the locale's format goes into its own field, and the short date keeps
    // a slash in its place. Literal words, as in the Korean row, are kept in quotes and the
    // separator stays a slash. A format without usable tokens falls back to the defaults.
    const struct {
        const char* locale;
        const char* dateFormat;
        const char* timeFormat;
        const char* shortDate;
        char dateSeparator;
        char timeSeparator;
        const char* stamp;
    } cases[] = {
        {"de_DE", "%d.%m.%Y", "%T", "dd/mm/yyyy", '.', ':', "18.12.2026 09:05:07:123"},
        {"fi_FI", "%d.%m.%Y", "%H.%M.%S", "dd/mm/yyyy", '.', '.', "18.12.2026 09.05.07.123"},
        {"en_US", "%m/%d/%Y", "%r", "mm/dd/yyyy", '/', ':', "12/18/2026 09:05:07:123"},
        {"en_GB", "%d/%m/%y", "%T", "dd/mm/yy", '/', ':', "18/12/26 09:05:07:123"},
        {"sv_SE", "%Y-%m-%d", "%H:%M:%S", "yyyy/mm/dd", '-', ':', "2026-12-18 09:05:07:123"},
        {"bg_BG", "%e.%m.%Y", "%k:%M:%S", "d/mm/yyyy", '.', ':', "18.12.2026 09:05:07:123"},
        {"ko_KR", "%Y년 %m월 %d일", "%H시 %M분 %S초", "yyyy\"년 \"mm\"월 \"dd\"일\"", '/', ':',
         "2026년 12월 18일 09:05:07:123"},
        {"an era (no token here)", "%EY", "%OH:%OM", "dd/mm/yyyy", '/', ':', "18/12/2026 09:05:07:123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const TFormatSettings settings = FormatSettingsOfLocale(c.dateFormat, c.timeFormat);
        EXPECT_EQ(settings.ShortDateFormat, c.shortDate);
        EXPECT_EQ(settings.DateSeparator, c.dateSeparator);
        EXPECT_EQ(settings.TimeSeparator, c.timeSeparator);
        // The time format supplies just its separator, so "%r" still gives a 24-hour stamp. The
        // colon before the milliseconds is a placeholder too, hence 07.123 in the Finnish row.
        EXPECT_EQ(FormatDateTime(settings.ShortDateFormat + " hh:nn:ss:zzz", t, settings), c.stamp);
    }
}

}  // namespace
}  // namespace kelvara
