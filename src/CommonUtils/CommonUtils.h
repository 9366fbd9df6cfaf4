// The framework's small shared helpers: strings and lists, raising, the service-mode switch and
// the build's platform name. Message boxes, delayed messages, file streams and the version text
// have their own headers in this folder.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace kelvara {

KELVARA_EXCEPTION(EAbort, Exception);

// English month abbreviations, as e-mail dates write them.
inline constexpr std::array<std::string_view, 12> EnglishShortMonthNames{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// s without one leading c and without one trailing c, each removed only when present.
std::string TrimQuoteChar(std::string_view s, char c);
// The index of the first entry of list that contains text (ignoring case unless caseSensitive),
// or -1.
int IndexOfText(const std::vector<std::string>& list, std::string_view text, bool caseSensitive);
inline std::string IfThenStr(bool condition, std::string_view a, std::string_view b)
{
    return std::string(condition ? a : b);
}
// Raises the silent abort with "Operation aborted " + text.
[[noreturn]] void RaiseAbortWithMessage(std::string_view text);
// True when the process runs under a debugger (a tracer is attached).
bool IsDebugging();
// The platform name of the build: "x64".
std::string GetPlatformName();

}  // namespace kelvara
