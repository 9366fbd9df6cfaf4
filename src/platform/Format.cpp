/*
 * Expands Delphi-style format strings into text. A Formatter copies literal text up to each "%",
 * lets directive() parse what follows and convert one argument, and pads the result into the
 * shared output. Arguments are taken in order through one running index, which a directive can
 * reset and which "*" widths and precisions also advance. Malformed directives, missing arguments
 * and mismatched types raise EConvertError. QuoteExcerpt stands apart and shortens a text for
 * quoting.
 */
#include "platform/Format.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace kelvara {

namespace {

// Beyond this a width or precision is a broken format string, not a layout.
constexpr int kMaxWidth = 4096;

// Serves a single run(): the output and the argument index accumulate and are never reset. It
// refers to the format, arguments and settings without owning them, so they must outlive it.
class Formatter {
public:
    Formatter(std::string_view format, std::initializer_list<FormatArg> args, const TFormatSettings& settings)
        : format_(format), args_(args), settings_(settings)
    {
    }

    std::string run()
    {
        std::size_t i = 0;
        while (i < format_.size()) {
            const std::size_t percent = format_.find('%', i);
            if (percent == std::string_view::npos) {
                out_.append(format_.substr(i));
                break;
            }
            out_.append(format_.substr(i, percent - i));
            // directive() answers where literal text resumes, so "a%db" copies "a", converts the
            // argument and goes on at "b".
            i = directive(percent);
        }
        return out_;
    }

private:
    [[noreturn]] void invalid(std::size_t start, std::size_t end) const
    {
        // Quotes the directive from its "%" up to end, the part read so far.
        throw EConvertError("Format '" + std::string(format_.substr(start, end - start)) +
                            "' invalid or incompatible with argument");
    }

    const FormatArg::Value& nextArg(std::size_t start, std::size_t end)
    {
        // An explicit index is not checked when it is parsed; one past the last argument is caught
        // here.
        if (argIndex_ >= args_.size()) {
            throw EConvertError("No argument for format '" + std::string(format_.substr(start, end - start)) + "'");
        }
        // The index moves on from wherever it was set: after "%1:s" a plain "%s" takes argument 2,
        // counting from 0.
        return args_.begin()[argIndex_++].value();
    }

    // A number or "*" (taken from the arguments), if there is one.
    std::optional<int> number(std::size_t& i, std::size_t start)
    {
        // A "*" consumes an argument of its own, ahead of the value to be formatted, and that
        // argument must be an integer from -4096 to 4096.
        if (i < format_.size() && format_[i] == '*') {
            ++i;
            const auto* v = std::get_if<std::int64_t>(&nextArg(start, i));
            if (!v || *v > kMaxWidth || *v < -kMaxWidth) {
                invalid(start, i);
            }
            return static_cast<int>(*v);
        }
        if (i >= format_.size() || format_[i] < '0' || format_[i] > '9') {
            // No number is distinct from the number 0: directive() uses its own defaults in the
            // first case.
            return std::nullopt;
        }
        int value = 0;
        while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
            value = value * 10 + (format_[i] - '0');
            // Testing after each digit keeps value small enough that a long run of digits cannot
            // overflow the int.
            if (value > kMaxWidth) {
                invalid(start, i + 1);
            }
            ++i;
        }
        return value;
    }

    // %[index:][-][width][.precision]type; answers the position after the directive.
    std::size_t directive(std::size_t start)
    {
        std::size_t i = start + 1;
        if (i < format_.size() && format_[i] == '%') {
            out_ += '%';
            return i + 1;
        }
        // The first number may be an index or a width; only a following ":" tells. In "%1:-8.3s"
        // the 1 becomes the index, "-" sets left alignment, 8 is read as the width and 3 as the
        // precision.
        std::optional<int> width = number(i, start);
        if (i < format_.size() && format_[i] == ':') {
            // A ":" needs an index before it, so "%:d" is refused, as is a negative one from "*".
            if (!width || *width < 0) {
                invalid(start, i + 1);
            }
            argIndex_ = static_cast<std::size_t>(*width);
            ++i;
            width = std::nullopt;
        }
        bool left = false;
        // The minus sign must precede the width. In "%5-d" it is reached as the type character and
        // refused.
        if (!width && i < format_.size() && format_[i] == '-') {
            left = true;
            ++i;
        }
        if (!width) {
            width = number(i, start);
        }
        if (width && *width < 0) {  // a negative "*" width aligns left, as in C
            left = true;
            // number() has bounded the value at -4096, so the negation cannot overflow.
            width = -*width;
        }
        int precision = -1;
        if (i < format_.size() && format_[i] == '.') {
            ++i;
            // A point without digits means precision 0. A negative "*" becomes -1, which is the
            // same as giving no precision.
            precision = std::max(number(i, start).value_or(0), -1);
        }
        if (i >= format_.size()) {
            invalid(start, i);
        }
        const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(format_[i])));
        ++i;
        // Fetched after the width and precision, so "%*.*f" takes width, precision and value in
        // that order. It also precedes the check of the type letter, so an unknown letter with no
        // argument left reports the missing argument.
        const FormatArg::Value& arg = nextArg(start, i);
        std::string text;
        switch (type) {
        case 'D':
        case 'U':
        case 'X':
        case 'P': text = integer(type, arg, precision, start, i); break;
        case 'S': {
            const auto* s = std::get_if<std::string>(&arg);
            if (!s) {
                invalid(start, i);
            }
            text = precision >= 0 ? Truncate(*s, static_cast<std::size_t>(precision)) : *s;
            break;
        }
        case 'F':
        case 'E':
        case 'G':
        case 'N':
        case 'M': {
            const auto* v = std::get_if<double>(&arg);
            if (!v) {
                invalid(start, i);
            }
            text = floating(type, *v, precision);
            break;
        }
        default: invalid(start, i);
        }
        pad(text, width.value_or(0), left);
        return i;
    }

    std::string integer(char type, const FormatArg::Value& arg, int precision, std::size_t start, std::size_t end)
    {
        // Only the integer alternative is accepted; a double is refused instead of being rounded.
        const auto* v = std::get_if<std::int64_t>(&arg);
        if (!v) {
            invalid(start, end);
        }
        bool negative = false;
        std::uint64_t magnitude = 0;
        int base = 10;
        switch (type) {
        case 'D':
            negative = *v < 0;
            // Subtracting in unsigned arithmetic also handles the lowest 64-bit value, whose
            // signed negation would overflow: it gives 9223372036854775808.
            magnitude = negative ? 0 - static_cast<std::uint64_t>(*v) : static_cast<std::uint64_t>(*v);
            break;
        case 'U': magnitude = static_cast<std::uint64_t>(*v); break;
        // For example, -1 prints FFFFFFFF, while -4294967296 lies below the 32-bit range and
        // prints FFFFFFFF00000000.
        case 'X':
            base = 16;
            // A negative 32-bit number shows its 32-bit pattern, as the platform's integers do.
            magnitude = *v < 0 && *v >= INT32_MIN ? static_cast<std::uint32_t>(*v) : static_cast<std::uint64_t>(*v);
            break;
        default:  // P: an address, all 16 digits
            base = 16;
            magnitude = static_cast<std::uint64_t>(*v);
            precision = 16;
            break;
        }
        // The longest result is 20 decimal digits, so to_chars cannot run out of room and ec needs
        // no check.
        char buffer[24];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
        std::string digits(buffer, ptr);
        for (char& c : digits) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // Precision is a minimum digit count that leaves out the sign: -42 with precision 5
        // becomes -00042.
        if (precision > static_cast<int>(digits.size())) {
            digits.insert(0, precision - digits.size(), '0');
        }
        return negative ? "-" + digits : digits;
    }

    std::string floating(char type, double value, int precision) const
    {
        // NaN and infinity are handled first because the code below searches for an exponent or a
        // point that their texts lack.
        if (std::isnan(value)) {
            return "NAN";
        }
        if (std::isinf(value)) {
            return value < 0 ? "-INF" : "INF";
        }
        switch (type) {
        // For E and G the precision counts significant digits, so it is at least 1: the helpers
        // pass digits - 1 on as the number of decimals. For F, N and M it counts decimals, where 0
        // is valid.
        case 'E': return Scientific(value, precision < 0 ? 15 : std::max(precision, 1), true);
        case 'G': return general(value, precision < 0 || precision > 15 ? 15 : std::max(precision, 1));
        case 'F': return fixed(value, precision < 0 ? 2 : precision, false);
        default: return fixed(value, precision < 0 ? 2 : precision, true);  // N, M
        }
    }

    std::string fixed(double value, int decimals, bool thousands) const
    {
        std::string text = ToChars(value, std::chars_format::fixed, decimals);
        const std::size_t point = text.find('.');
        if (point != std::string::npos) {
            text[point] = settings_.DecimalSeparator;
        }
        if (thousands) {
            const std::size_t first = text[0] == '-' ? 1 : 0;
            // Works leftwards from the point, so an insertion does not shift the positions still
            // to come: 1234567.89 gets separators at 4 and then 1, giving 1,234,567.89 with a
            // comma as separator. Counting from first keeps -123 from becoming -,123.
            for (std::size_t pos = point == std::string::npos ? text.size() : point; pos > first + 3; pos -= 3) {
                text.insert(pos - 3, 1, settings_.ThousandSeparator);
            }
        }
        return text;
    }

    // Mantissa with digits significant digits, "E", the exponent's sign and at least three digits.
    std::string Scientific(double value, int digits, bool keepZeros) const
    {
        // One digit stands before the point, hence digits - 1 decimals: 1234.5 with 15 digits
        // becomes 1.23450000000000E+003.
        std::string text = ToChars(value, std::chars_format::scientific, digits - 1);
        const std::size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        int exponent = std::atoi(text.c_str() + e + 1);
        if (!keepZeros) {
            // Must come before the separator is replaced, as StripZeros looks for ".".
            StripZeros(mantissa);
        }
        const std::size_t point = mantissa.find('.');
        if (point != std::string::npos) {
            mantissa[point] = settings_.DecimalSeparator;
        }
        std::string exp = std::to_string(std::abs(exponent));
        if (exp.size() < 3) {
            exp.insert(0, 3 - exp.size(), '0');
        }
        return mantissa + "E" + (exponent < 0 ? "-" : "+") + exp;
    }

    // Fixed notation while the integral digits fit the precision and the value is not below
    // 0.00001; otherwise scientific; trailing zeros dropped either way.
    std::string general(double value, int digits) const
    {
        const std::string sci = ToChars(value, std::chars_format::scientific, digits - 1);
        // Rounding can raise the exponent: 999.9 with 3 digits becomes 1.00e+03, whose 4 integral
        // digits no longer fit, so the result is 1E+003.
        const int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);  // after rounding
        // Zero is exempt, since it is below 0.00001 and would otherwise turn scientific.
        if (value != 0 && (exponent + 1 > digits || std::fabs(value) < 0.00001)) {
            return Scientific(value, digits, false);
        }
        // The decimals are what the integral digits leave over: 1234.5 with 15 digits has exponent
        // 3 and gets 11, most of which are then stripped.
        std::string text = ToChars(value, std::chars_format::fixed, std::max(0, digits - 1 - exponent));
        StripZeros(text);
        const std::size_t point = text.find('.');
        if (point != std::string::npos) {
            text[point] = settings_.DecimalSeparator;
        }
        // Negative zero keeps its sign in to_chars and is shown as plain 0.
        return text == "-0" ? "0" : text;
    }

    static std::string ToChars(double value, std::chars_format fmt, int precision)
    {
        // The largest double has 309 integral digits, so 400 extra bytes also cover the sign and
        // point, and ec can go unchecked.
        std::vector<char> buffer(static_cast<std::size_t>(precision) + 400);
        auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, fmt, precision);
        return std::string(buffer.data(), ptr);
    }

    static void StripZeros(std::string& text)
    {
        // Without a point the zeros are part of the number: 100 must not become 1.
        if (text.find('.') == std::string::npos) {
            return;
        }
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }

    // At most count characters (UTF-8 code points), never half a character.
    static std::string Truncate(const std::string& text, std::size_t count)
    {
        std::size_t pos = 0;
        for (std::size_t n = 0; pos < text.size() && n < count; ++n) {
            ++pos;
            // Bytes of the form 10xxxxxx continue a character, so they are taken along with its
            // first byte.
            while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) {
                ++pos;
            }
        }
        return text.substr(0, pos);
    }

    void pad(const std::string& text, int width, bool left)
    {
        std::size_t length = 0;  // in characters, for UTF-8 texts
        for (unsigned char c : text) {
            length += (c & 0xC0) != 0x80;
        }
        // A text wider than the field is kept whole. Counting characters, a two-byte "é" in width
        // 4 gets 3 spaces.
        const std::size_t fill = width > static_cast<int>(length) ? width - length : 0;
        if (!left) {
            out_.append(fill, ' ');
        }
        out_ += text;
        if (left) {
            out_.append(fill, ' ');
        }
    }

    std::string_view format_;
    // The caller's arguments live until Format returns: read in place, not copied per call.
    std::initializer_list<FormatArg> args_;
    const TFormatSettings& settings_;
    std::size_t argIndex_ = 0;
    std::string out_;
};

}  // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args)
{
    // The formatter keeps just a reference to the settings, so it has to finish within this
    // expression, in case FormatSettings() returns a temporary.
    return Formatter(format, args, FormatSettings()).run();
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args, const TFormatSettings& settings)
{
    return Formatter(format, args, settings).run();
}

std::string QuoteExcerpt(std::string_view text, std::size_t maxChars)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // Cuts where character maxChars + 1 begins: "abcdef" with 3 becomes "abc... (6 bytes)". A
        // text of exactly maxChars characters never gets here and is returned unchanged.
        if (startsCharacter && characters++ == maxChars) {
            return std::string(text.substr(0, i)) + "... (" + std::to_string(text.size()) + " bytes)";
        }
    }
    return std::string(text);
}

}  // namespace kelvara
