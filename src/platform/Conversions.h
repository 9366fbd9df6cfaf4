// Text to number conversions of the platform's run-time library, independent of the C locale:
// optional leading blanks, a sign, decimal digits or hexadecimal after "$", "0x" or "x"; the
// value must fit 32 bits (hexadecimal may use all 32: $FFFFFFFF is -1).
#pragma once

#include <string_view>

namespace kelvara {

bool TryStrToInt(std::string_view text, int& value);
// Raises EConvertError "'text' is not a valid integer value".
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);

}  // namespace kelvara
