/*
 * Converts between log levels and their names. Both directions use one table whose position is the
 * level's numeric value, so the table must keep the order of TLogLevel.
 */
#include "CommonUtils/LogLevel.h"

#include <array>

#include "platform/Exception.h"

namespace kelvara {

namespace {

constexpr std::array<std::string_view, 8> Names{"None",  "Error",     "Warn",     "Info",
                                                "Debug", "FullDebug", "Disabled", "All"};

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, by adding 32 ('W' 87 becomes 'w' 119), so the comparison does not
        // depend on the locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view LogLevelToString(TLogLevel level)
{
    // A value past the table gives "?" instead of reading beyond it.
    return level < Names.size() ? Names[level] : std::string_view("?");
}

TLogLevel StringToLogLevel(std::string_view name)
{
    // "warn" matches "Warn" at index 2 and gives level 2; the names carry no "ll" prefix.
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (SameText(name, Names[i])) {
            return static_cast<TLogLevel>(i);
        }
    }
    throw EConvertError("LogLevel name \"ll" + std::string(name) + "\" is not valid.");
}

}  // namespace kelvara
