/*
 * Converts log levels to their names and back through one table.
 */
#include "CommonUtils/logging/LogLevel.h"

#include <array>

#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

namespace {

// The order must be that of TLogLevel, since a level's value is its index: Names[2] is "Warn" for
// llWarn.
constexpr std::array<std::string_view, 8> Names{"None",  "Error",     "Warn",     "Info",
                                                "Debug", "FullDebug", "Disabled", "All"};

}  // namespace

std::string_view LogLevelToString(TLogLevel level)
{
    // A value cast from outside the enumeration, such as 8, gives "?".
    return level < Names.size() ? Names[level] : std::string_view("?");
}

TLogLevel StringToLogLevel(std::string_view name)
{
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (AnsiSameText(name, Names[i])) {
            return static_cast<TLogLevel>(i);
        }
    }
    throw EConvertError("LogLevel name \"ll" + QuoteExcerpt(name) + "\" is not valid.");
}

}  // namespace kelvara
