// The result code of every call across an interface of ours: 0 and above is success, a set top bit
// is failure. The values are the platform's, so that logs and messages read as users know them.
#pragma once

#include <cstdint>
#include <string>

#include "olk/HexText.h"

namespace kelvara::olk {

using HRESULT = std::int32_t;

namespace detail {
constexpr HRESULT Code(std::uint32_t value) { return static_cast<HRESULT>(value); }
}  // namespace detail

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = detail::Code(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = detail::Code(0x80004002);
inline constexpr HRESULT E_POINTER = detail::Code(0x80004003);
inline constexpr HRESULT E_ABORT = detail::Code(0x80004004);
inline constexpr HRESULT E_FAIL = detail::Code(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = detail::Code(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = detail::Code(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = detail::Code(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = detail::Code(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = detail::Code(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = detail::Code(0x80040111);
inline constexpr HRESULT CO_E_WRONGOSFORAPP = detail::Code(0x800401FA);
inline constexpr HRESULT SELFREG_E_CLASS = detail::Code(0x80040201);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = detail::Code(0x80020003);
inline constexpr HRESULT DISP_E_BADINDEX = detail::Code(0x8002000B);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The code as eight upper-case hexadecimal digits, "80004005".
inline std::string HResultHex(HRESULT hr)
{
    std::string text;
    AppendHex(text, static_cast<std::uint32_t>(hr), 8);
    return text;
}

}  // namespace kelvara::olk
