// The trace file: "Quorvane.log" in the TEMP folder, where the units that initialise before the
// logger write their start and stop lines. UTF-8 lines ended by CR LF; cycled into an archive like a
// log when it reaches SimpleLogMaxSize.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvara {

// The TEMP folder with a trailing delimiter, as the trace file and the logger's fallback files use it
// (the private per-user folder when TEMP is unset). May raise when that folder is not private.
std::string LogTempFolder();
std::string SimpleLogFileName();

inline constexpr std::int64_t SimpleLogMaxSize = 1048576;

// Appends text + CR LF to the trace file. Never raises nor waits: a line that cannot be written
// goes to stderr.
void WriteSimpleLog(std::string_view text) noexcept;

}  // namespace kelvara
