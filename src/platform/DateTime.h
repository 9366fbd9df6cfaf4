// Date-times as the rest of the system counts them: days since 30 December 1899, the time of day as
// the fraction. Calendar arithmetic is proleptic Gregorian; decoding rounds to the millisecond.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

using TDateTime = double;

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
inline constexpr double OneHour = 1.0 / HoursPerDay;
inline constexpr double OneMinute = 1.0 / MinsPerDay;
inline constexpr double OneSecond = 1.0 / SecsPerDay;
// Days between 30 December 1899 and 1 January 1970.
inline constexpr double UnixDateDelta = 25569;

struct DecodedDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Raise EConvertError on an impossible date or time; the Try forms answer false instead.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result);

DecodedDateTime DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// A date-time as milliseconds counted on a straight line from 30 December 1899 (before it the day
// count is negative while the time still counts forward), and back: the grid on which times are
// compared and offsets added. Beyond the calendar the value is clamped, NaN is 0.
std::int64_t DateTimeToMSecs(TDateTime value);
TDateTime MSecsToDateTime(std::int64_t msecs);

TDateTime UnixToDateTime(std::int64_t unixSeconds);
std::int64_t DateTimeToUnix(TDateTime value);  // rounded to the nearest second

// The one record of date, time and number texts. Code never reads the C locale for these.
struct TFormatSettings {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// The process-wide record (the platform's global format settings), made on first use from the
// user's locale (LocaleFormatSettings); tests may change it. It gives the forms that people read
// (the log's time stamps); forms that are stored and read back use a record of their own, the
// same in every locale.
TFormatSettings& FormatSettings();

// The built-in record with the short date format, date separator and time separator of the locale
// that the environment chooses for LC_TIME (LC_ALL, LC_TIME, LANG). With no locale chosen ("C",
// "POSIX", "C.UTF-8", unset) or one that is not installed, the built-in record.
TFormatSettings LocaleFormatSettings();
// The same from the C library's date and time formats (strftime conversions, as the locale's
// D_FMT and T_FMT hold them): the short date format with "/" for the one character that stands
// between its fields, other literal text quoted; the time separator is the one character between
// the hours and the minutes. A format with a conversion that has no token here leaves its part
// built in.
TFormatSettings FormatSettingsOfLocale(std::string_view dateFormat, std::string_view timeFormat);

// The platform's date-time format tokens: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn ("m"/"mm" right after an hour token mean minutes), s ss, z zzz, t tt, am/pm a/p
// ampm, "/" and ":" as the record's separators, quoted literals '...' and "...", c.
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());

// The platform's readings of date and time texts under a settings record; false for anything else,
// value unchanged. Blanks before each number and separator are skipped. A date is three numbers in
// the order of ShortDateFormat (a year of one or two digits in 1950..2049, one of more digits as
// written: "0001" is the year 1); a time is hours and minutes, optional seconds and milliseconds
// and an optional AM/PM marker; a date-time is a date, a date and a time, or a time.
bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings = FormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings = FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings = FormatSettings());

}  // namespace kelvara
