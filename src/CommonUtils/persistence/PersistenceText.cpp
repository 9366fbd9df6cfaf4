/*
 * Converts doubles, integers and Booleans to and from the text that persistence documents hold.
 * Writing a double takes the digits from std::to_chars and rearranges them by hand; reading one
 * trims blanks, normalises the decimal separator and then demands that the whole text is used up.
 * A text that does not fit raises EConvertError, except in TryPersistTextToBool, which returns
 * false.
 */
#include "CommonUtils/persistence/PersistenceText.h"

#include "platform/Conversions.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>
#include <stdlib.h>

namespace kelvara {

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// from_chars takes no leading plus sign, so one is dropped first. Only a text that is used up to
// its end counts: "12x" fails, and so does a number too large for Int.
template <class Int>
bool ParseInteger(std::string_view text, Int& value)
{
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FloatToPersistText(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return std::signbit(value) ? "-0" : "0";

    // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)xx.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::string result;
    if (sci.front() == '-') {
        result += '-';
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars takes a minus but no plus, so "e+03" is read from the 0 and "e-04" from the
    // minus, giving 3 and -4.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

    const int count = static_cast<int>(digits.size());
    // Exponents from -5 to 14 are written in fixed point: 0.00001 and 100000000000000 come out in
    // full, while 0.000001 becomes 1E-6 and 1000000000000000 becomes 1E15.
    if (exponent < -5 || exponent >= 15) {
        result += digits[0];
        if (count > 1) {
            result += '.';
            result.append(digits, 1);
        }
        result += 'E';
        result += std::to_string(exponent);
    } else if (exponent < 0) {
        result += "0.";
        // For 0.00012 the digits are 12 and the exponent is -4, so three zeros go between.
        result.append(static_cast<std::size_t>(-exponent - 1), '0');
        result += digits;
    } else if (count <= exponent + 1) {
        result += digits;
        // 1500 has the digits 15 and the exponent 3, so two zeros fill up the integer part.
        result.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        // 123.45 has five digits and the exponent 2: three go before the point, two after it.
        result.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        result += '.';
        result.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return result;
}

double PersistTextToFloat(std::string_view text)
{
    // A decimal comma or U+0000 (older documents) reads as "."; most texts hold neither.
    std::string_view normal = TrimBlanks(text);
    // Declared outside the block because normal, and later s, may point into it.
    std::string replaced;
    if (std::any_of(normal.begin(), normal.end(), [](char c) { return c == '\0' || c == ','; })) {
        replaced = normal;
        for (char& c : replaced)
            if (c == '\0' || c == ',') c = '.';
        normal = replaced;
    }
    std::string_view s = normal;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double value = 0;
    const bool digitFirst = !s.empty() && s.front() >= '0' && s.front() <= '9';  // then neither word
    if (!digitFirst && AnsiSameText(s, "NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (!digitFirst && AnsiSameText(s, "INF")) {
        value = std::numeric_limits<double>::infinity();
    } else {
        // from_chars takes no sign of its own here, and no hexadecimal or "inf" spelled otherwise.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
        const bool ok = !s.empty() && s.front() != '-' && end == s.data() + s.size() &&
                        (ec == std::errc() || ec == std::errc::result_out_of_range);
        if (!ok) throw EConvertError(Format("'%s' is not a valid floating point value", {QuoteExcerpt(text)}));
        if (ec == std::errc::result_out_of_range) {
            // Like the platform's reader: underflow gives zero, overflow fails. from_chars leaves the
            // value alone, so the C reader tells the two apart, in the C locale: the process's own
            // (set by Qt from the environment) may not take "." as the decimal separator.
            static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
            // Overflow reads as infinity and underflow as a value next to zero, so comparing with
            // 1 separates them: 1E400 fails, 1E-400 gives 0.
            if (std::abs(strtod_l(std::string(normal).c_str(), nullptr, cLocale)) > 1)
                throw EConvertError(Format("'%s' is not a valid floating point value", {QuoteExcerpt(text)}));
            value = 0;
        }
    }
    // The sign goes on last, so "-INF" and "-0" keep theirs as well.
    return negative ? -value : value;
}

std::int32_t PersistTextToInt(std::string_view text) { return StrToInt(text); }

std::int64_t PersistTextToInt64(std::string_view text)
{
    std::int64_t value = 0;
    if (!ParseInteger(text, value))
        throw EConvertError(Format("'%s' is not a valid integer value", {QuoteExcerpt(text)}));
    return value;
}

const char* BoolToPersistText(bool value) { return value ? "True" : "False"; }

bool TryPersistTextToBool(std::string_view text, bool& value)
{
    if (AnsiSameText(text, "True")) {
        value = true;
    } else if (AnsiSameText(text, "False")) {
        value = false;
    } else {
        std::string normal(TrimBlanks(text));
        for (char& c : normal)
            if (c == '\0' || c == ',') c = '.';
        double number = 0;
        auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), number);
        // value is written only once the text has proved to be a number, so a false result leaves
        // the caller's variable as it was.
        if (normal.empty() || ec != std::errc() || end != normal.data() + normal.size()) return false;
        value = number != 0;
    }
    return true;
}

bool PersistTextToBool(std::string_view text)
{
    bool value = false;
    if (!TryPersistTextToBool(text, value))
        throw EConvertError(Format("'%s' is not a valid boolean value", {QuoteExcerpt(text)}));
    return value;
}

}  // namespace kelvara
