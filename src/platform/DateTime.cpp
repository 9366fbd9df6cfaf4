/*
 * Converts between TDateTime, a double counting days from 30 December 1899, and calendar fields,
 * milliseconds or Unix seconds. Decoding goes through ToStamp, which checks the range, rounds to
 * whole milliseconds and splits them into a day and a time within it; the C++ calendar then names
 * the day. Encoding checks the fields and adds date and time with the sign rule for negative days.
 * The Try functions report bad fields by returning false, and their plain counterparts raise
 * EConvertError.
 */
#include "platform/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

namespace {

namespace chr = std::chrono;

constexpr std::int64_t kMSecsPerDay = 86'400'000;
// The range of years 1 to 9999, in days from 30 December 1899.
constexpr double kMinDateTime = -693593;
// Exclusive: this is 1 January 10000, the first day past the range.
constexpr double kMaxDateTime = 2958466;
// Far beyond the calendar either way, and still far inside 64 bits of milliseconds.
constexpr double kClampDays = 1e9;

constexpr chr::sys_days kEpoch = chr::sys_days{chr::year{1899} / 12 / 30};

// Splits a moment so that the time runs forward from midnight on either side of the epoch.
struct Stamp {
    std::int64_t days;  // from 30 December 1899
    std::int64_t msec;  // of the day, always positive
};

Stamp ToStamp(TDateTime value)
{
    // The lower limit reaches one day further because times on the first day lie below its number:
    // -693593.75 is 1 January of year 1, 18:00. The negated test also catches NaN, which fails
    // every comparison.
    if (!(value > kMinDateTime - 1 && value < kMaxDateTime)) {
        throw EConvertError(Format("Invalid date-time value: %g", {value}));
    }
    const std::int64_t ms = DateTimeToMSecs(value);
    // Rounds the day down, where plain division would round towards zero. For -1.25, ms is
    // -64800000, days becomes -1 and the rest is 21600000, which is 06:00.
    const std::int64_t days = ms >= 0 ? ms / kMSecsPerDay : -((-ms + kMSecsPerDay - 1) / kMSecsPerDay);
    return {days, ms - days * kMSecsPerDay};
}

chr::year_month_day ToCalendar(std::int64_t days)
{
    return chr::year_month_day{kEpoch + chr::days{days}};
}

}  // namespace

// The integral part is the date and the fraction's magnitude the time, also before 1899 (-1.25 is
// 29 December 1899, 06:00); the time is rounded to the millisecond, so 23:59:59.9996 is the next day.
std::int64_t DateTimeToMSecs(TDateTime value)
{
    // clamp would let NaN through, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    value = std::clamp(value, -kClampDays, kClampDays);
    const double days = std::trunc(value);
    // The fraction is added even for negative days: -1.25 gives -86400000 + 21600000. Hence -0.25
    // and 0.25 both mean 06:00 on day 0.
    return static_cast<std::int64_t>(days) * kMSecsPerDay + std::llround(std::fabs(value - days) * MSecsPerDay);
}

TDateTime MSecsToDateTime(std::int64_t msecs)
{
    if (msecs >= 0) return static_cast<double>(msecs) / MSecsPerDay;
    // The inverse of DateTimeToMSecs: -64800000 is day -1 plus a quarter day, so the fraction is
    // subtracted to give -1.25.
    const std::int64_t days = -((-msecs + kMSecsPerDay - 1) / kMSecsPerDay);
    const double time = static_cast<double>(msecs - days * kMSecsPerDay) / MSecsPerDay;
    return static_cast<double>(days) - time;
}

bool IsLeapYear(int year)
{
    return chr::year{year}.is_leap();
}

// A month outside 1 to 12 gives 0 instead of an error.
int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12) {
        return 0;
    }
    return static_cast<int>(unsigned((chr::year{year} / chr::month(month) / chr::last).day()));
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // The month is tested before DaysInAMonth is asked. 29 February 1900 is refused, since 1900
    // was no leap year; result then stays as it was.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) {
        return false;
    }
    const chr::sys_days date{chr::year{year} / chr::month(month) / chr::day(day)};
    result = static_cast<double>((date - kEpoch).count());
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return false;
    }
    // The 60.0 makes the sum a double: 06:00 is 21600000 ms, or 0.25 of a day.
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result)) {
        throw EConvertError("Invalid argument to date encode");
    }
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, result)) {
        throw EConvertError("Invalid argument to time encode");
    }
    return result;
}

// For 29 December 1899, 06:00, the date is -1 and the time 0.25, giving -1.25; adding would give
// -0.75, which is 18:00 on day 0.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, millisecond);
    // Before the epoch the day count is negative but the time still counts forward.
    return date < 0 ? date - time : date + time;
}

DecodedDateTime DecodeDateTime(TDateTime value)
{
    const Stamp stamp = ToStamp(value);
    const chr::year_month_day ymd = ToCalendar(stamp.days);
    DecodedDateTime d;
    d.year = int(ymd.year());
    d.month = int(unsigned(ymd.month()));
    d.day = int(unsigned(ymd.day()));
    // Each unit is cut out of the milliseconds of the day: 45296789 gives 12:34:56.789.
    d.hour = int(stamp.msec / 3'600'000);
    d.minute = int(stamp.msec / 60'000 % 60);
    d.second = int(stamp.msec / 1000 % 60);
    d.millisecond = int(stamp.msec % 1000);
    return d;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const DecodedDateTime d = DecodeDateTime(value);
    year = d.year;
    month = d.month;
    day = d.day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond)
{
    const DecodedDateTime d = DecodeDateTime(value);
    hour = d.hour;
    minute = d.minute;
    second = d.second;
    millisecond = d.millisecond;
}

int DayOfWeek(TDateTime value)
{
    // Counts from Sunday as 1 to Saturday as 7; day 0 was a Saturday and gives 7.
    return static_cast<int>(chr::weekday{kEpoch + chr::days{ToStamp(value).days}}.c_encoding()) + 1;
}

TDateTime DateOf(TDateTime value)
{
    // Taken after rounding, so a value within half a millisecond of midnight yields the next day,
    // in step with TimeOf giving 0.
    return static_cast<double>(ToStamp(value).days);
}

TDateTime TimeOf(TDateTime value)
{
    return static_cast<double>(ToStamp(value).msec) / MSecsPerDay;
}

TDateTime UnixToDateTime(std::int64_t unixSeconds)
{
    return UnixDateDelta + static_cast<double>(unixSeconds) / SecsPerDay;
}

std::int64_t DateTimeToUnix(TDateTime value)
{
    // Rounds instead of truncating: most seconds are not exact fractions of a day in a double, and
    // truncating could lose one on the way back from UnixToDateTime.
    return std::llround((value - UnixDateDelta) * SecsPerDay);
}

TFormatSettings& FormatSettings()
{
    // Never destroyed: exit handlers and static destructors still log with time stamps.
    static TFormatSettings* settings = new TFormatSettings(LocaleFormatSettings());
    // One object for the whole process, filled from the locale at the first call; a change through
    // this reference reaches every later caller.
    return *settings;
}

}  // namespace kelvara
