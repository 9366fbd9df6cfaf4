// Upper-case hexadecimal digits of a number, as identifiers and result codes are written.
#pragma once

#include <cstdint>
#include <string>

namespace kelvara::olk {

inline void AppendHex(std::string& text, std::uint64_t value, int digits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) text += hex[(value >> (4 * i)) & 0xF];
}

}  // namespace kelvara::olk
