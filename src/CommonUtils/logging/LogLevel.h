// The file logger's levels. A message is written when its level is at most the effective level, so
// llNone is always written and llDisabled and llAll filter nothing out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

enum TLogLevel : std::uint8_t {
    llNone = 0,
    llError = 1,
    llWarn = 2,
    llInfo = 3,
    llDebug = 4,
    llFullDebug = 5,
    llDisabled = 6,
    llAll = 7,
};

// The enumerator name without its "ll" prefix: "None" ... "All".
std::string_view LogLevelToString(TLogLevel level);
// The level named "ll" + name, ignoring case; raises EConvertError "LogLevel name "llX" is not valid.".
TLogLevel StringToLogLevel(std::string_view name);

}  // namespace kelvara
