// The logging facade that most code calls: its own levels mapped onto the file logger's, written
// through the default logger; LogError also appends to the CSV error log. Any thread may log.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/LogLevel.h"
#include "CommonUtils/logging/Logger.h"
#include "platform/DateTime.h"
#include "platform/Format.h"

namespace kelvara {

enum TLevels : std::uint8_t { lvNone, lvDebug, lvInfo, lvWarning, lvError, lvLogNothing };

// lvNone is always written; lvLogNothing is written only from llDebug on.
TLogLevel LevelToLogLevel(TLevels level);
// The level's text in the CSV error log ("**" for lvNone and lvLogNothing).
std::string_view LevelName(TLevels level);
// "yyyy-mm-dd hh:nn:ss" with the format settings' time separator.
std::string FormatLogTimestamp(TDateTime dateTime);

// withStackTrace appends CR LF + the calling thread's stack trace. Filtered-out messages cost a
// level test only.
// The calling place of an entry is where these are called.
void Log(std::string_view s, TLevels level = lvInfo, bool withStackTrace = false,
         TCallSite where = TCallSite::current()) noexcept;
void LogInfo(std::string_view s, bool withStackTrace = false, TCallSite where = TCallSite::current()) noexcept;
void LogFmt(std::string_view format, std::initializer_list<FormatArg> args, TLevels level = lvInfo,
            bool withStackTrace = false, TCallSite where = TCallSite::current()) noexcept;
// Logs s with e at the level, then appends the entry to the CSV error log.
void LogError(TLevels level, std::string_view s, const std::exception* e = nullptr,
              TCallSite where = TCallSite::current()) noexcept;
inline void LogError(TLevels level, std::string_view s, const std::exception& e,
                     TCallSite where = TCallSite::current()) noexcept
{
    LogError(level, s, &e, where);
}

// Replaceable names, installed when the unit initialises and replaced by later units.
extern TGetNameProc GetAppDisplayNameProc;    // default: DefaultApplicationName
extern TGetNameProc GetErrorLogFileNameProc;  // default: DefaultErrorLogFileName
// The running module's file name with its extension.
std::string DefaultApplicationName();
// TEMP + "quorvane.log".
std::string DefaultErrorLogFileName();
// "Quorvane"; and GetAppDisplayNameProc() without its extension.
std::string DefaultCompanyName();
std::string ApplicationBaseName();

// The process level that the command line's "debug" or "loglevel=" switch set, if any. It holds
// for the whole run: a settings document's level does not replace it (TSettingsBase).
std::optional<TLogLevel> CommandLineLogLevel();

// The unit's initialisation (hooks, default logger, the "debug" and "loglevel=" switches, the
// start-up lines; an invalid "loglevel=" raises) and finalisation.
void InitializeLoggingUnit();
void FinalizeLoggingUnit();

}  // namespace kelvara
