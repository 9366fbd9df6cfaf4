// Numbers and Booleans as the persistence formats write them as text. Never through the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

// General format: the shortest digits that read back to the same double, fixed-point unless the
// value is below 1E-5 or has 15 or more integer digits, then "d.dddE-7"; "NAN", "INF", "-INF".
std::string FloatToPersistText(double value);
// Accepts what FloatToPersistText writes and what older documents hold: the decimal separator
// "." or U+0000, "," too, and exponents in either letter case. Raises EConvertError otherwise.
double PersistTextToFloat(std::string_view text);

// The platform's integer conversion (decimal, or hexadecimal after "$"); EConvertError names the
// text on failure or overflow.
std::int32_t PersistTextToInt(std::string_view text);
std::int64_t PersistTextToInt64(std::string_view text);

// "True" or "False"; reading accepts either in any letter case and numbers (zero is false).
const char* BoolToPersistText(bool value);
bool TryPersistTextToBool(std::string_view text, bool& value);
bool PersistTextToBool(std::string_view text);

}  // namespace kelvara
