// A 128-bit interface or class identifier and its registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Identifiers of our interfaces are compile-time
// constants written in that text form (MakeGuid), so a typing error fails the build.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "olk/HexText.h"

namespace kelvara::olk {

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

namespace detail {

constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace detail

// The identifier of 16 bytes in text order (the first three fields big-endian).
constexpr GUID GuidFromBytes(const std::array<std::uint8_t, 16>& bytes)
{
    GUID guid;
    guid.Data1 = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
    return guid;
}

// The identifier of text in the form "{8-4-4-4-12 hexadecimal digits}" (either case), or none for
// any other text.
constexpr std::optional<GUID> GuidFromString(std::string_view text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t pos = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (pos == 9 || pos == 14 || pos == 19 || pos == 24) {
            if (text[pos] != '-') return std::nullopt;
            ++pos;
        }
        const int high = detail::HexDigit(text[pos]);
        const int low = detail::HexDigit(text[pos + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        pos += 2;
    }
    return GuidFromBytes(bytes);
}

// A constant identifier; text that is not an identifier does not compile.
consteval GUID MakeGuid(std::string_view text)
{
    return GuidFromString(text).value();
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry stores it.
inline std::string GuidToString(const GUID& guid)
{
    std::string text = "{";
    AppendHex(text, guid.Data1, 8);
    text += '-';
    AppendHex(text, guid.Data2, 4);
    text += '-';
    AppendHex(text, guid.Data3, 4);
    text += '-';
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == 2) text += '-';
        AppendHex(text, guid.Data4[i], 2);
    }
    text += '}';
    return text;
}

// A new random identifier (version 4). None when the system has no random source.
std::optional<GUID> NewGuid();

}  // namespace kelvara::olk
