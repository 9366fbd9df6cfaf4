/*
 * Filters messages by level and passes them to the default logger, with errors also going to the
 * CSV log. The plain, info and formatted calls meet in one helper that tests the level and adds a
 * stack trace on request. The program's names and the error log's path come from replaceable
 * function hooks, read at the moment of use. Initialisation installs the hooks, opens the logger
 * and then applies the command line's level switches in that order.
 */
#include "Common/Logging.h"

#include <cstdio>

#include "Common/LogManager.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/text/qvSysUtils.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/logging/SimpleLogging.h"
#include "platform/CommandLine.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "platform/StackTrace.h"

namespace kelvara {

TGetNameProc GetAppDisplayNameProc = DefaultApplicationName;
TGetNameProc GetErrorLogFileNameProc = DefaultErrorLogFileName;

namespace {

void LogAt(std::string_view s, TLevels level, bool withStackTrace, const TCallSite& where) noexcept
{
    TLogger* logger = TLogger::GetLogger();
    const TLogLevel logLevel = LevelToLogLevel(level);
    if (!logger->IsEnabled(logLevel)) {
        return;
    }
    if (!withStackTrace) {
        logger->log(s, logLevel, nullptr, where);
        return;
    }
    // Building the trace may fail, for instance for lack of memory; the message is then logged
    // without it rather than lost.
    try {
        logger->logWithDetails(s, platform::CurrentStackTrace(2), logLevel, nullptr, where);
    } catch (...) {
        logger->log(s, logLevel, nullptr, where);
    }
}

}  // namespace

TLogLevel LevelToLogLevel(TLevels level)
{
    switch (level) {
    case lvNone:
        return llNone;
    case lvInfo:
        return llInfo;
    case lvWarning:
        return llWarn;
    case lvError:
        return llError;
    case lvDebug:
    case lvLogNothing:
        break;
    }
    // Placed after the switch, so that a value outside the enumeration also gets a level.
    return llDebug;
}

std::string_view LevelName(TLevels level)
{
    switch (level) {
    case lvDebug:
        return "Debug";
    case lvInfo:
        return "Info";
    case lvWarning:
        return "Warning";
    case lvError:
        return "Error";
    case lvNone:
    case lvLogNothing:
        break;
    }
    return "**";
}

std::string FormatLogTimestamp(TDateTime dateTime)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", dateTime);
}

void Log(std::string_view s, TLevels level, bool withStackTrace, TCallSite where) noexcept
{
    LogAt(s, level, withStackTrace, where);
}

void LogInfo(std::string_view s, bool withStackTrace, TCallSite where) noexcept
{
    LogAt(s, lvInfo, withStackTrace, where);
}

void LogFmt(std::string_view format, std::initializer_list<FormatArg> args, TLevels level, bool withStackTrace,
            TCallSite where) noexcept
{
    // Tested before SafeFormat so that a filtered-out message costs no formatting; LogAt tests the
    // level again for its other callers.
    if (!TLogger::GetLogger()->IsEnabled(LevelToLogLevel(level))) {
        return;
    }
    LogAt(SafeFormat(format, args), level, withStackTrace, where);
}

void LogError(TLevels level, std::string_view s, const std::exception* e, TCallSite where) noexcept
{
    try {
        // The order matters: if the name hook throws, neither log gets the entry, but once the
        // name is known the default logger writes first and keeps the entry even if the CSV file
        // fails.
        const std::string name = GetErrorLogFileNameProc();
        TLogger::GetLogger()->log(s, LevelToLogLevel(level), e, where);
        detail::AppendErrorLogEntry(name, level, s, e);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "logging: error log entry lost: %s\n", failure.what());
    } catch (...) {
    }
}

std::string DefaultApplicationName()
{
    return ExtractFileName(GetModuleLongName());
}

std::string DefaultErrorLogFileName()
{
    return LogTempFolder() + "quorvane.log";
}

std::string DefaultCompanyName()
{
    return "Quorvane";
}

// Asks the hook on each call, so a replaced display name counts at once: "chart.exe" gives
// "chart".
std::string ApplicationBaseName()
{
    return ChangeFileExt(GetAppDisplayNameProc(), "");
}

namespace {

std::optional<TLogLevel>& CommandLineLevel()
{
    static std::optional<TLogLevel> level;
    return level;
}

}  // namespace

std::optional<TLogLevel> CommandLineLogLevel()
{
    return CommandLineLevel();
}

void InitializeLoggingUnit()
{
    GetAppDisplayNameProc = DefaultApplicationName;
    GetErrorLogFileNameProc = DefaultErrorLogFileName;
    // Company and product names set before this point are kept; the two hooks above are reset
    // regardless.
    if (!IsCompanyNameOverridden()) {
        GetCompanyNameProc = DefaultCompanyName;
    }
    if (!IsProductNameOverridden()) {
        GetProductNameProc = ApplicationBaseName;
    }
    TLogger* logger = TLogger::GetLogger({}, DefaultLogMaxSize);
    LogInfo("starting up. Checking parameters...");

    // Clears what an earlier initialisation may have left, so the answer reflects the present
    // command line.
    CommandLineLevel().reset();
    if (platform::FindCmdLineSwitch("debug")) {
        // The switch raises the level but does not lower a more detailed one. The resulting level
        // is recorded even when nothing changed.
        if (GetLogLevel() < llDebug) SetLogLevel(llDebug);
        CommandLineLevel() = GetLogLevel();
    }
    for (const auto& p : platform::ParamList()) {
        // In "-loglevel=warn", characters 1 to 9 are "loglevel=" and the value starts at 10. The
        // loop goes on after a match, so the last such switch wins, also over "debug".
        if (p.size() > 1 && (p[0] == '-' || p[0] == '/') && AnsiLowerCase(p.substr(1, 9)) == "loglevel=") {
            SetLogLevel(StringToLogLevel(p.substr(10)));
            CommandLineLevel() = GetLogLevel();
        }
    }

    LogInfo("Logging system is up and running for " + GetAppDisplayNameProc() + " " + GetPlatformName());
    LogInfo("MadExcept in Common package is: enabled");
    // Logged at llNone so that the line appears whatever level was chosen.
    logger->log("Current loglevel is: " + std::string(LogLevelToString(GetLogLevel())), llNone);
}

void FinalizeLoggingUnit()
{
    LogInfo("finalizing logging unit");
    // Frees the CSV log objects, including those still referenced; the closing line below needs
    // just the default logger.
    detail::FreeLogManager();
    TLogger::GetLogger()->log("logging unit finalized", llDebug);
}

}  // namespace kelvara
