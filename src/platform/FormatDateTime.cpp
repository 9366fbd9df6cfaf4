// FormatDateTime: the platform's date-time format tokens, read left to right.
#include <cctype>
#include <string>

#include "platform/DateTime.h"

namespace kelvara {

namespace {

// Only text is folded to upper case, so prefix has to be written in capitals: "AM/PM" matches
// "am/pm", while a prefix of "am/pm" would match nothing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Works for one value and one run: the constructor splits the value into calendar fields once, and
// tokens append to out_, including those of formats nested in the settings. A second run would add
// to the first one's text.
class DateTimeFormatter {
public:
    DateTimeFormatter(TDateTime value, const TFormatSettings& settings)
        : value_(value), settings_(settings), parts_(DecodeDateTime(value))
    {
    }

    std::string run(std::string_view format)
    {
        append(format.empty() ? std::string_view("C") : format, 0);
        return out_;
    }

private:
    void number(int value, int digits)
    {
        // digits is a minimum, never a cut: 7 with two digits gives "07", and 2024 with two stays
        // "2024".
        std::string text = std::to_string(value);
        if (static_cast<int>(text.size()) < digits) {
            text.insert(0, digits - text.size(), '0');
        }
        out_ += text;
    }

    // An hour is written on the 12-hour clock when an am/pm token follows before the next hour
    // token (quoted text does not count).
    static bool TwelveHourClockAhead(std::string_view rest)
    {
        char quote = 0;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const char c = rest[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == 'a' || c == 'A') {
                // The first unquoted a settles the answer, whatever it begins: in "h aaa am/pm"
                // the day name stops the search, and the hour stays on the 24-hour clock.
                const std::string_view p = rest.substr(i);
                return StartsWithNoCase(p, "AM/PM") || StartsWithNoCase(p, "A/P") || StartsWithNoCase(p, "AMPM");
            } else if (c == 'h' || c == 'H') {
                return false;
            }
        }
        return false;
    }

    void append(std::string_view format, int level)
    {
        // Settings may name formats that name formats; two levels are enough for every real one.
        if (level > 2) {
            // Stops a settings format that names itself: with "ddddd" inside ShortDateFormat, "c"
            // goes through levels 0, 1 and 2, and the call at level 3 writes nothing.
            return;
        }
        char lastToken = 0;
        std::size_t i = 0;
        while (i < format.size()) {
            const char c = format[i];
            std::size_t count = 1;
            // The run is compared without folding case, so "MM" is one token of two while "Mm" is
            // two tokens of one.
            while (i + count < format.size() && format[i + count] == c) {
                ++count;
            }
            char token = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (token >= 'A' && token <= 'Z') {
                // Separators and quoted text leave lastToken alone, so the m in "hh:mm" still sees
                // H. It then becomes N, so a further m in "hh:mm mm" is the month.
                if (token == 'M' && lastToken == 'H') {
                    token = 'N';  // "hh:mm" means minutes
                }
                lastToken = token;
            }
            std::size_t used = count;  // characters consumed
            switch (token) {
            case 'Y':
                if (count <= 2) {
                    number(parts_.year % 100, 2);
                } else {
                    number(parts_.year, 4);
                }
                break;
            case 'M':
                switch (count) {
                case 1:
                case 2: number(parts_.month, static_cast<int>(count)); break;
                case 3: out_ += settings_.ShortMonthNames[parts_.month - 1]; break;
                default: out_ += settings_.LongMonthNames[parts_.month - 1]; break;
                }
                break;
            case 'D':
                switch (count) {
                case 1:
                case 2: number(parts_.day, static_cast<int>(count)); break;
                case 3: out_ += settings_.ShortDayNames[DayOfWeek(value_) - 1]; break;
                case 4: out_ += settings_.LongDayNames[DayOfWeek(value_) - 1]; break;
                case 5: append(settings_.ShortDateFormat, level + 1); break;
                default: append(settings_.LongDateFormat, level + 1); break;
                }
                break;
            case 'H': {
                int hour = parts_.hour;
                // Only the local hour changes: 0 becomes 12, 13 becomes 1 and 12 stays. ampm reads
                // parts_.hour, which must keep the 24-hour value to tell morning from afternoon.
                if (TwelveHourClockAhead(format.substr(i + count))) {
                    hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                }
                number(hour, count >= 2 ? 2 : 1);
                break;
            }
            case 'N': number(parts_.minute, count >= 2 ? 2 : 1); break;
            case 'S': number(parts_.second, count >= 2 ? 2 : 1); break;
            case 'Z': number(parts_.millisecond, count <= 2 ? 1 : 3); break;
            case 'T': append(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, level + 1); break;
            case 'C':
                append(settings_.ShortDateFormat, level + 1);
                if (parts_.hour || parts_.minute || parts_.second || parts_.millisecond) {
                    out_ += ' ';
                    append(settings_.LongTimeFormat, level + 1);
                }
                break;
            // The run count is no help here, as "am/pm" starts with a run of one; ampm looks at
            // the whole remaining format and answers the length it used.
            case 'A': used = ampm(format.substr(i)); break;
            // Separators consume one character, not the run, so "//" writes the separator twice.
            case '/': out_ += settings_.DateSeparator; used = 1; break;
            case ':': out_ += settings_.TimeSeparator; used = 1; break;
            case '\'':
            case '"': {
                const std::size_t end = format.find(c, i + 1);
                // A quote left open runs to the end of the format. In "'at' h" the closing quote
                // is at 3, two characters are copied and four are consumed; with '' nothing is
                // copied and two are consumed.
                const std::size_t stop = end == std::string_view::npos ? format.size() : end;
                out_.append(format.substr(i + 1, stop - i - 1));
                used = (end == std::string_view::npos ? stop : end + 1) - i;
                break;
            }
            default: out_ += c; used = 1; break;
            }
            i += used;
        }
    }

    // am/pm and a/p copy the designator from the format itself, so its case follows the format;
    // ampm writes the settings' designators. Answers the characters consumed.
    std::size_t ampm(std::string_view p)
    {
        const bool pm = parts_.hour >= 12;
        if (StartsWithNoCase(p, "AM/PM")) {
            out_.append(p.substr(pm ? 3 : 0, 2));
            return 5;
        }
        if (StartsWithNoCase(p, "A/P")) {
            out_ += p[pm ? 2 : 0];
            return 3;
        }
        if (StartsWithNoCase(p, "AMPM")) {
            out_ += pm ? settings_.TimePMString : settings_.TimeAMString;
            return 4;
        }
        // The longer name has to be tested first, or "aaaa" would give the short day name and a
        // stray a.
        if (StartsWithNoCase(p, "AAAA")) {
            out_ += settings_.LongDayNames[DayOfWeek(value_) - 1];
            return 4;
        }
        if (StartsWithNoCase(p, "AAA")) {
            out_ += settings_.ShortDayNames[DayOfWeek(value_) - 1];
            return 3;
        }
        // An a that begins no token is copied, and the 1 keeps the loop in append moving.
        out_ += p[0];
        return 1;
    }

    TDateTime value_;
    const TFormatSettings& settings_;
    DecodedDateTime parts_;
    std::string out_;
};

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings)
{
    return DateTimeFormatter(value, settings).run(format);
}

}  // namespace kelvara
