/*
 * Parses 32-bit integers in decimal or hexadecimal. TryStrToInt does the parsing and reports
 * failure by its result; StrToInt turns that failure into EConvertError and StrToIntDef into a
 * default.
 */
#include "platform/Conversions.h"

#include <charconv>
#include <cstdint>

#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

// On failure value is left untouched. Only leading blanks are skipped; "12 " fails.
bool TryStrToInt(std::string_view s, int& value)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (!s.empty() && (s[0] == 'x' || s[0] == 'X')) {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Refuses a bare sign or prefix, and a second sign as in "--5" or "$-5".
    if (s.empty() || s[0] == '-' || s[0] == '+')
        return false;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // Stopping before the end means a stray character; ec also reports numbers beyond 64 bits.
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    if (base == 16) {
        if (v > 0xFFFFFFFFull)
            return false;
        auto bits = static_cast<std::uint32_t>(v);
        // Hexadecimal is a bit pattern, negated modulo 2^32: "$FFFFFFFF" gives -1 and "-$1" gives
        // -1 too.
        value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    if (v > (negative ? 2147483648ull : 2147483647ull))
        return false;
    // Negated in 64 bits, since 2147483648 does not fit an int before the sign is applied.
    value = static_cast<int>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
    return true;
}

int StrToInt(std::string_view text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(Format("'%s' is not a valid integer value", {QuoteExcerpt(text)}));
    return value;
}

int StrToIntDef(std::string_view text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

}  // namespace kelvara
