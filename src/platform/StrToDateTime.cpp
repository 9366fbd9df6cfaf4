// TryStrToDate, TryStrToTime, TryStrToDateTime: the platform's readings of date and time texts.
#include <algorithm>
#include <charconv>

#include "platform/DateTime.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Reads numbers and separators left to right; blanks before each are skipped, as the platform
// does ("GMT - 4 : 30" is a time).
class DateTimeScanner {
public:
    explicit DateTimeScanner(std::string_view text) : text_(text) {}

    bool AtEnd()
    {
        SkipBlanks();
        return pos_ == text_.size();
    }

    bool Char(char c)
    {
        SkipBlanks();
        if (pos_ == text_.size() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    // At most four digits; digits, when given, is how many were written ("0001" has four).
    bool Number(int& value, int* digits = nullptr)
    {
        SkipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < 4 && text_[pos_] >= '0' && text_[pos_] <= '9')
            ++pos_;
        if (pos_ == start)
            return false;
        std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (digits)
            *digits = static_cast<int>(pos_ - start);
        return true;
    }

    // Up to maxCount numbers joined by sep, with the digits written of each; -1 when a separator
    // is not followed by a number.
    int Numbers(char sep, int (&n)[3], int (&digits)[3], int maxCount)
    {
        int count = 0;
        if (!Number(n[count], &digits[count]))
            return 0;
        ++count;
        while (count < maxCount) {
            const std::size_t before = pos_;
            if (!Char(sep)) {
                pos_ = before;
                break;
            }
            if (!Number(n[count], &digits[count]))
                return -1;
            ++count;
        }
        return count;
    }

    std::string_view Rest()
    {
        SkipBlanks();
        std::string_view rest = text_.substr(pos_);
        while (!rest.empty() && IsBlank(rest.back()))
            rest.remove_suffix(1);
        return rest;
    }

private:
    void SkipBlanks()
    {
        while (pos_ < text_.size() && IsBlank(text_[pos_]))
            ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Three numbers in the order of the short date format; a year of one or two digits falls in
// 1950..2049, one written with more digits is that year ("0001" is the year 1, "0000" none).
bool ScanDate(DateTimeScanner& scanner, TDateTime& value, const TFormatSettings& settings)
{
    int n[3] = {}, digits[3] = {};
    if (scanner.Numbers(settings.DateSeparator, n, digits, 3) != 3)
        return false;
    // The letters d, m, y in the order of the format, read without allocating: this runs for
    // every date parsed, and only the ASCII letters matter.
    char order[3] = {};
    std::size_t found = 0;
    for (char c : settings.ShortDateFormat) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        if ((c == 'd' || c == 'm' || c == 'y') && std::find(order, order + found, c) == order + found)
            order[found++] = c;
    }
    if (found != 3)
        std::copy_n("dmy", 3, order);
    int year = 0, month = 0, day = 0, yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        (order[i] == 'd' ? day : order[i] == 'm' ? month : year) = n[i];
        if (order[i] == 'y')
            yearDigits = digits[i];
    }
    if (yearDigits <= 2)
        year += year < 50 ? 2000 : 1900;
    return TryEncodeDate(year, month, day, value);
}

// Hours and minutes, optional seconds and milliseconds, then optionally an AM/PM marker, which
// must be all that is left.
bool ScanTime(DateTimeScanner& scanner, TDateTime& value, const TFormatSettings& settings)
{
    int n[3] = {}, digits[3] = {};
    const int count = scanner.Numbers(settings.TimeSeparator, n, digits, 3);
    if (count < 2)
        return false;
    int ms = 0;
    if (count == 3 && scanner.Char(settings.DecimalSeparator) && !scanner.Number(ms))
        return false;
    int hour = n[0];
    const std::string_view marker = scanner.Rest();
    if (!marker.empty()) {
        const bool pm = AnsiSameText(marker, settings.TimePMString) || AnsiSameText(marker, "PM");
        const bool am = AnsiSameText(marker, settings.TimeAMString) || AnsiSameText(marker, "AM");
        if ((!am && !pm) || hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(hour, n[1], count == 3 ? n[2] : 0, ms, value);
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings)
{
    DateTimeScanner scanner(text);
    TDateTime date = 0;
    if (!ScanDate(scanner, date, settings) || !scanner.AtEnd())
        return false;
    value = date;
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings)
{
    DateTimeScanner scanner(text);
    return ScanTime(scanner, value, settings);
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings)
{
    DateTimeScanner scanner(text);
    TDateTime date = 0, time = 0;
    if (!ScanDate(scanner, date, settings))
        return TryStrToTime(text, value, settings);
    if (!scanner.AtEnd() && !ScanTime(scanner, time, settings))
        return false;
    // Before 1899 the day count is negative while the time still counts forward.
    value = date < 0 ? date - time : date + time;
    return true;
}

}  // namespace kelvara
