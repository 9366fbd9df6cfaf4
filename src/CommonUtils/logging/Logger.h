// The file logger: a process-wide registry of loggers, one per log file and module. A logger writes
// level-filtered, time-stamped lines with the thread number and, for an exception, its class, message
// and stack trace; it cycles its file into an archive at a maximum size and falls back to a critical
// file in TEMP when its own cannot be prepared or written. Each logger keeps its file open
// (CyclingLogFile) and writes an entry as one line, except that a line break in a message (or an
// exception's text) continues on a new line that begins with a tab: no line of a message can then
// begin like an entry. Other control characters are shown as "[xHHHH]".
//
// Logging never raises into its caller and costs only a level test when the message is filtered out.
// After the unit has finalised every logger is closed and logging through it does nothing; logger
// objects are never freed, so a pointer that a caller kept stays valid.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "CommonUtils/logging/CyclingLogFile.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/LogLevel.h"
#include "platform/Format.h"
#include "platform/PrivateFile.h"

namespace kelvara {

inline constexpr std::int32_t DefaultLogMaxSize = 1048576;

// The error code (an errno value) that a failed system call set, read right after that call.
struct TSystemError {
    int code = 0;
};

// Where a log call was made, taken by default at every entry point and handed on by the wrappers:
// a count of stack frames names the wrong place once the compiler has inlined a wrapper. The
// compilers' built-ins (rather than std::source_location, which the fuzzing build's compiler lacks
// with this standard library) give, as default arguments, the place of the outermost call.
class TCallSite {
public:
    static constexpr TCallSite current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                       const char* function = __builtin_FUNCTION()) noexcept
    {
        return TCallSite(file, line, function);
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr const char* function_name() const noexcept { return function_; }

private:
    constexpr TCallSite(const char* file, unsigned line, const char* function) noexcept
        : file_(file), line_(line), function_(function)
    {
    }
    const char* file_;
    unsigned line_;
    const char* function_;
};

class TLogger {
public:
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // The logger of a file, created on first request (ALogMaxSize matters only then); an empty name
    // gives the default logger. A bare file name lies in the default directory. Names are keyed by
    // the calling module and the file, whose name (not folder) is taken in lower case.
    static TLogger* GetLogger(std::string_view logFile = {}, std::int32_t ALogMaxSize = DefaultLogMaxSize);
    static TLogger* GetLogger(int ALoggerIndex);
    static int GetLoggerCount();
    // An empty dir means the module's folder.
    static void setDefaultDirectory(std::string_view dir);
    static std::string GetLogDir();

    // The calling thread's own level on every logger (of this module, or of all modules).
    static void SetThreadLogLevel(TLogLevel ALogLevel, bool ALogChange = true);
    static void SetAllThreadsLogLevel(TLogLevel ALogLevel, bool ALogChange = true);
    static void ClearThreadLogLevel();

    // "unit:line" of the caller depth frames up the calling thread's stack, "unkown:? " on failure.
    // Inlining changes what a frame count reaches, so entries take their place from the call site
    // itself (CallingPlace).
    static std::string getCallingPlace(int depth, bool includeMethod = false);
    // "unit:line" of a call site, with "[routine]" when includeMethod.
    static std::string CallingPlace(const TCallSite& where, bool includeMethod = false);

    // Loggers come only from GetLogger; this always raises.
    [[noreturn]] static void Create();

    // The level test that every operation makes first: no lock, no formatting.
    bool IsEnabled(TLogLevel level) const
    {
        return level <= GetThreadLogLevel(CurrentProcessLevel()) && !closed_.load(std::memory_order_relaxed);
    }

    void log(std::string_view s, TLogLevel level, const std::exception* e = nullptr,
             TCallSite where = TCallSite::current()) noexcept;
    void log(std::string_view format, std::initializer_list<FormatArg> args, TLogLevel level,
             const std::exception* e = nullptr, TCallSite where = TCallSite::current()) noexcept;
    void log(const std::exception& e, TLogLevel level, TCallSite where = TCallSite::current()) noexcept;
    // s (its control characters shown, as in every entry), then CR LF and details: lines this
    // program made itself (a stack trace, a system error text), written as they are.
    void logWithDetails(std::string_view s, std::string_view details, TLogLevel level,
                        const std::exception* e = nullptr, TCallSite where = TCallSite::current()) noexcept;

    // At llError. An error line carries a system error only when the caller hands over the one its
    // failing call set (errno is no evidence: any earlier call, failed or not, may have left it).
    void logError(std::string_view s, const std::exception* e = nullptr,
                  TCallSite where = TCallSite::current()) noexcept;
    // With the system error: CR LF + its code + " - " + its message (nothing more for code 0).
    void logError(std::string_view s, TSystemError error, const std::exception* e = nullptr,
                  TCallSite where = TCallSite::current()) noexcept;
    void logError(std::string_view format, std::initializer_list<FormatArg> args,
                  const std::exception* e = nullptr, TCallSite where = TCallSite::current()) noexcept;

    void logWarning(std::string_view s, TCallSite where = TCallSite::current()) noexcept;
    void logWarning(std::string_view format, std::initializer_list<FormatArg> args,
                    TCallSite where = TCallSite::current()) noexcept;
    void logInfo(std::string_view s, TCallSite where = TCallSite::current()) noexcept;
    void logInfo(std::string_view format, std::initializer_list<FormatArg> args,
                 TCallSite where = TCallSite::current()) noexcept;
    void logDebug(std::string_view s, TCallSite where = TCallSite::current()) noexcept;
    void logDebug(std::string_view format, std::initializer_list<FormatArg> args,
                  TCallSite where = TCallSite::current()) noexcept;
    void logFullDebug(std::string_view s, TCallSite where = TCallSite::current()) noexcept;
    void logFullDebug(std::string_view format, std::initializer_list<FormatArg> args,
                      TCallSite where = TCallSite::current()) noexcept;

    // One multi-line entry on what the system knows of a file.
    void logFileDetails(const std::string& fn, TLogLevel level) noexcept;
    // s + the whole stream as text, each unprintable character shown as "[xHHHH]"; the stream's
    // position is kept.
    void logStream(std::istream& AStream, std::string_view s, TLogLevel level,
                   TCallSite where = TCallSite::current()) noexcept;
    void logStream(std::istream& AStream, std::string_view format, std::initializer_list<FormatArg> args,
                   TLogLevel level, TCallSite where = TCallSite::current()) noexcept;

    // The calling thread's level on this logger, else ADefault.
    TLogLevel GetThreadLogLevel(TLogLevel ADefault) const;

    void printStackTrace(TLogLevel logLevel) noexcept;
    void printThreadStackTrace(std::uint32_t threadID, TLogLevel logLevel) noexcept;

    // The file actually written: the requested one, or its fallback in TEMP.
    const std::string& LogFile() const { return FLogFile; }
    const std::string& LogID() const { return FLogID; }

    // Public switches, off unless a caller turns them on.
    std::atomic<bool> FLogCallingPlace{false};
    std::atomic<bool> FLogProcessID{false};

private:
    friend struct LoggerRegistryAccess;

    TLogger(std::string name, std::int32_t maxSize, bool critical);  // CreateLogger
    ~TLogger() = default;

    static TLogLevel CurrentProcessLevel();
    void SetCurrentThreadLogLevel(TLogLevel level, bool logChange);
    void ClearCurrentThreadLogLevel();
    void PrepareFile(const std::string& name, bool critical);
    void WriteEntry(std::string_view s, std::string_view details, TLogLevel level, const std::exception* e,
                    const TCallSite& where);
    // The line about an entry that its own file refused, to the critical file, else to stderr.
    void WriteCritical(std::string_view failure, std::string_view stamp, std::string_view message,
                       TLogLevel level, std::string_view exceptionPart, std::string_view trace,
                       bool withException) noexcept;
    // Appends text to this logger's file unless it is closed; false with the reason otherwise.
    bool AppendToFile(std::string_view text, std::string& failure);
    // Waits for a write in progress and closes the file, so that nothing reaches it once it returns.
    void Close();

    std::string FLogFile;
    std::string FLogID;
    std::int32_t FLogMaxSize;
    std::uint64_t serial_;  // keys the calling thread's own levels
    std::recursive_mutex cs;
    std::unique_ptr<CyclingLogFile> file_;  // guarded by cs
    std::atomic<bool> closed_{false};
};

// The base name of the default log file; the default is the data folder's company name.
extern TGetNameProc GetLogFileBaseNameProc;
std::string DefaultLogFileBaseName();

// Format for log texts: a format that does not fit its arguments gives the format text and the
// reason instead of raising.
std::string SafeFormat(std::string_view format, std::initializer_list<FormatArg> args) noexcept;

// For an automation error (EOleException), "source - code (code in hex) - help file", the line both
// the log and the error log add to its entry; empty for any other exception.
std::string AutomationErrorDetails(const std::exception& e);

// The stack-trace text of an exception entry: the trace of where it was raised, CR LF, "System stack
// trace:", CR LF and the run-time library's own trace (which has none to offer).
std::string ExceptionStackTrace(const std::exception& e);

// The process level (starts at llInfo). SetLogLevel announces the change at llNone, then makes it.
void SetLogLevel(TLogLevel level);
TLogLevel GetLogLevel();

// Format, then log on the default logger.
void LogFmtMessage(std::string_view format, std::initializer_list<FormatArg> args, TLogLevel level,
                   const std::exception* e = nullptr, TCallSite where = TCallSite::current()) noexcept;
void LogDebugMessage(std::string_view text, TCallSite where = TCallSite::current()) noexcept;
// Format, then logDebug on the default logger (the add-in's header parsing logs through it).
void LogDebugFmt(std::string_view format, std::initializer_list<FormatArg> args,
                 TCallSite where = TCallSite::current()) noexcept;
// For a library's shutdown; called from a program it fails an assertion. It changes nothing else.
void LibraryShutdownHook();

// TEMP + company + "_Logger_Critical_" + the module's file name without extension + ".log".
std::string GetCriticalLogFileName();

void InitializeLogging();
bool IsLoggingInitialized();

// The unit's initialisation and finalisation (trace lines "logging_c - init" ...).
void InitializeLoggingCUnit();
void FinalizeLoggingCUnit();

}  // namespace kelvara
