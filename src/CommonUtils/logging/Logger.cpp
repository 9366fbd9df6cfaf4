/*
 * Writes levelled log entries through loggers, one per file, which a process-wide registry creates
 * and finds again. The first request sets up the critical logger and then the default one. An
 * entry that passes the level test is formatted whole before its logger's lock is taken, then
 * appended under it; if that fails it goes to the critical logger, and failing that to stderr.
 * Finalising closes the loggers without freeing them, so pointers already handed out still work
 * but write nothing, and new requests get a closed logger until InitializeLoggingCUnit runs.
 */
#include "CommonUtils/logging/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <vector>

#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/LogText.h"
#include "CommonUtils/text/qvSysUtils.h"
#include "CommonUtils/logging/SimpleLogging.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "platform/ModulePath.h"
#include "platform/OleException.h"
#include "platform/StackTrace.h"
#include "platform/ThreadId.h"

namespace kelvara {

// Read when InitializeLogging names the default log file, so a replacement must be set before the
// first request for a logger, and after InitializeLoggingCUnit, which puts the default back.
TGetNameProc GetLogFileBaseNameProc = DefaultLogFileBaseName;

std::string DefaultLogFileBaseName()
{
    return GetCompanyNameProc();
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

constexpr const char* CRLF = "\r\n";

std::atomic<TLogLevel> processLevel{llInfo};
// A serial is not given out twice, so a level left in some thread's list cannot apply to a later
// logger, as it could if loggers were told apart by address.
std::atomic<std::uint64_t> nextSerial{1};

// The calling thread's own levels, one per logger serial. Only the owning thread reads or writes
// them, so they need no lock; the count lets the level test skip the list when it is empty.
// A thread's objects are destroyed before the exit handlers and static destructors run, which may
// still log: the list then marks itself gone (in variables that need no destruction) and the thread
// has the process level from then on.
struct ThreadLevel {
    std::uint64_t serial;
    TLogLevel level;
};
// Mirrors threadLevels.list.size(). Whatever changes the list must set it again: at 0 the level
// lookup answers without touching the list.
thread_local unsigned threadLevelCount = 0;
thread_local bool threadLevelsGone = false;
struct ThreadLevels {
    std::vector<ThreadLevel> list;
    ~ThreadLevels()
    {
        // With the count at 0, GetThreadLogLevel does not reach for the vector that is about to be
        // destroyed.
        threadLevelCount = 0;
        threadLevelsGone = true;
    }
};
thread_local ThreadLevels threadLevels;

}  // namespace

// The registry code makes and closes loggers and changes their thread levels through here. Make
// returns a bare pointer that the caller must hand to Keep.
struct LoggerRegistryAccess {
    static TLogger* Make(std::string name, std::int32_t maxSize, bool critical)
    {
        return new TLogger(std::move(name), maxSize, critical);
    }
    static void Close(TLogger* logger) { logger->Close(); }
    static void SetThreadLevel(TLogger* logger, TLogLevel level, bool logChange)
    {
        logger->SetCurrentThreadLogLevel(level, logChange);
    }
    static void ClearThreadLevel(TLogger* logger) { logger->ClearCurrentThreadLogLevel(); }
};

namespace {

struct Registry {
    // Recursive because holders come back for it: GetLogger calls InitializeLogging, which calls
    // setDefaultDirectory, and each of them locks.
    std::recursive_mutex lock;  // the list, the search and creation, the per-thread walks
    bool listExists = false;
    std::vector<TLogger*> list;  // index 0 the default logger, index 1 the critical logger
    std::vector<TLogger*> owned;  // every logger ever made, never freed (see Logger.h)
    // Read without the lock by a failed write, which holds its own logger's lock (see WriteCritical).
    std::atomic<TLogger*> critical{nullptr};
    TLogger* closedLogger = nullptr;  // answered after finalisation
    // Ends in '/' once set, because file names are appended to it directly. Guarded by lock.
    std::string defaultDirectory;
    // Lets GetLogger answer the common request without the lock. Null until the set-up is complete
    // and again after finalisation, which sends callers down the locked path.
    std::atomic<TLogger*> defaultLogger{nullptr};
    std::atomic<bool> finalized{false};
};

// Never destroyed: a thread that logs while the process exits must not meet a destroyed lock.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Callers hold r.lock. The pointer stays here even after finalisation has emptied r.list.
void Keep(Registry& r, TLogger* logger)
{
    r.owned.push_back(logger);
}

// Made on first need and then shared. The empty name makes the constructor return before it
// touches any file, and the Close that follows marks the logger so that WriteEntry drops its
// entries without reporting them to the critical log.
TLogger* ClosedLogger(Registry& r)
{
    const std::lock_guard guard(r.lock);
    if (!r.closedLogger) {
        r.closedLogger = LoggerRegistryAccess::Make({}, DefaultLogMaxSize, false);
        LoggerRegistryAccess::Close(r.closedLogger);
        Keep(r, r.closedLogger);
    }
    return r.closedLogger;
}

// Entries come many to a millisecond: the text of the last one is kept per thread and formatted
// again only when the time or the date and time settings differ. The cache lives in fixed buffers
// that need no destruction, so that an entry written after the thread's objects are gone (from an
// exit handler or a static destructor) still finds it intact.
std::string TimeStamp()
{
    struct Last {
        // -1 marks an empty cache. The character arrays may start uninitialised because they are
        // read only up to their lengths, which start at 0.
        TDateTime time = -1;
        char dateSeparator = 0;
        char timeSeparator = 0;
        std::uint8_t dateFormatLength = 0;
        std::uint8_t textLength = 0;
        char dateFormat[48];
        char text[64];
    };
    static_assert(std::is_trivially_destructible_v<Last>);
    thread_local Last last;
    const auto& settings = FormatSettings();
    const TDateTime now = platform::LocalNow();
    const std::string_view dateFormat = settings.ShortDateFormat;
    // The settings are compared as well as the time, since a program may change its date format or
    // separators between two entries of the same instant.
    if (now == last.time && settings.DateSeparator == last.dateSeparator &&
        settings.TimeSeparator == last.timeSeparator &&
        dateFormat == std::string_view(last.dateFormat, last.dateFormatLength)) {
        return std::string(last.text, last.textLength);
    }
    std::string text = FormatDateTime(settings.ShortDateFormat + " hh:nn:ss:zzz", now, settings);
    // Kept only if the format fits in 48 bytes and the text in 64, which also keeps both lengths
    // within their 8-bit fields. The copies carry no terminating zero.
    if (dateFormat.size() <= sizeof last.dateFormat && text.size() <= sizeof last.text) {
        last.time = now;
        last.dateSeparator = settings.DateSeparator;
        last.timeSeparator = settings.TimeSeparator;
        last.dateFormatLength = static_cast<std::uint8_t>(dateFormat.copy(last.dateFormat, sizeof last.dateFormat));
        last.textLength = static_cast<std::uint8_t>(text.copy(last.text, sizeof last.text));
    } else {
        last.time = -1;  // too long to keep: formatted anew each time
    }
    return text;
}

// " " + class + " " + message (the message may quote outside input), and for an automation error its source, code and help file.
std::string ExceptionPart(const std::exception* e)
{
    if (!e) {
        return {};
    }
    std::string part = " ";
    part += ExceptionClassName(*e);
    part += ' ';
    AppendShowingControls(part, e->what());
    const std::string details = AutomationErrorDetails(*e);
    if (!details.empty()) {
        // The details go on a line that begins with two spaces, so it cannot be taken for the
        // start of an entry.
        part += CRLF;
        part += "  ";
        AppendShowingControls(part, details);
    }
    return part;
}

}  // namespace

std::string AutomationErrorDetails(const std::exception& e)
{
    const auto* ole = dynamic_cast<const EOleException*>(&e);
    if (!ole) {
        return {};
    }
    // The cast makes the hexadecimal form show the plain 32-bit pattern of a negative code:
    // -2147467259 is followed by (80004005). Short codes are padded to four digits, so 16 is
    // followed by (0010).
    return SafeFormat("%s - %d (%.4x) - %s", {ole->Source(), ole->ErrorCode(),
                                               static_cast<std::uint32_t>(ole->ErrorCode()), ole->HelpFile()});
}

// Our own exceptions carry the trace of where they were raised; for others the place where they are
// logged is the best there is.
std::string ExceptionStackTrace(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    const std::string trace = own ? own->StackTrace() : platform::CurrentStackTrace(3);
    // WithCrLf drops the trailing line ends of the trace, so exactly one CR LF stands before the
    // heading, however the trace ended.
    return WithCrLf(trace) + CRLF + "System stack trace:" + CRLF;
}

// A format that does not match its arguments must not cost the message: the result is then the raw
// format with the error in brackets, such as "%d files (reason)". Building that can fail too, for
// want of memory, hence the inner try; the last resort is an empty string.
std::string SafeFormat(std::string_view format, std::initializer_list<FormatArg> args) noexcept
{
    try {
        return Format(format, args);
    } catch (const std::exception& e) {
        try {
            return std::string(format) + " (" + e.what() + ")";
        } catch (...) {
        }
    } catch (...) {
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Creation

TLogger::TLogger(std::string name, std::int32_t maxSize, bool critical)
    : FLogMaxSize(maxSize), serial_(nextSerial.fetch_add(1))
{
    if (name.empty()) {
        return;  // the closed stand-in
    }
    // Half of the key by which GetLogger finds this logger again. The other half, FLogFile, is set
    // by PrepareFile.
    FLogID = GetModuleLongName();
    PrepareFile(name, critical);
}

// Taking cs waits for an append in progress to finish. Later appends find closed_ set and fail,
// and WriteEntry reads the flag as a reason to drop the entry quietly. Relaxed order is enough
// because the append checks the flag under the same lock.
void TLogger::Close()
{
    const std::lock_guard guard(cs);
    closed_.store(true, std::memory_order_relaxed);
    file_.reset();
}

// Makes the folder and opens the file, or else turns to a file in the temporary folder. Problems
// gathered in noted become the first entries of that fallback file, and an empty list means that
// the wanted file is still worth trying. With name "/x/app.log" the fallback is LogTempFolder()
// followed by "Criticalapp.log".
void TLogger::PrepareFile(const std::string& name, bool critical)
{
    Registry& r = TheRegistry();
    // Null while the critical logger itself is being made: it has no other log to complain to, so
    // its problems can only be noted.
    TLogger* criticalLogger = critical ? nullptr : r.critical.load();
    struct Note {
        std::string text;
        std::string details;
    };
    std::vector<Note> noted;
    std::string folder = ExtractFileDir(name);
    try {
        if (!folder.empty() && folder.front() != '/') {
            folder = std::filesystem::absolute(folder).string();
        }
        // The error_code overload does not throw; a folder that cannot be examined counts as
        // absent, and creating it is tried.
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec) &&
            !platform::ForceDirectories(folder)) {
            noted.push_back({"Cannot create log path: " + folder, WithCrLf(platform::CurrentStackTrace())});
        }
    } catch (const std::exception& e) {
        if (!criticalLogger) {
            noted.push_back({"Cannot create log path: " + folder + " with message: " + e.what(), {}});
        } else {
            // Nothing is noted here, so the file is still tried below. If the folder is really
            // missing, that open fails and leads to the fallback.
            criticalLogger->log("  Cannot create log path: " + folder, llError, &e);
        }
    }
    // The log calls at the end lock cs again in AppendToFile, so this mutex has to be recursive.
    const std::lock_guard guard(cs);
    if (noted.empty()) {
        file_ = std::make_unique<CyclingLogFile>(name, FLogMaxSize, true);
        std::string failure;
        if (file_->Open(failure)) {
            FLogFile = name;
            return;
        }
        // A file that cannot be opened falls back like a folder that cannot be made, so that the
        // logger's entries land somewhere it can write.
        if (criticalLogger) {
            const EInOutError e(failure);
            criticalLogger->log("  Error initializing log file: " + name, llError, &e);
        }
        noted.push_back({"Error initializing log file: " + name + " (" + failure + ")", {}});
    }
    // FLogFile must name the fallback before the notes are logged. The file is not opened here:
    // its first Append opens or creates it.
    FLogFile = LogTempFolder() + "Critical" + ExtractFileName(name);
    file_ = std::make_unique<CyclingLogFile>(FLogFile, FLogMaxSize, true);
    for (const auto& note : noted) {
        if (note.details.empty()) {
            log(note.text, llError);
        } else {
            logWithDetails(note.text, note.details, llError);
        }
    }
}

// The order matters: the default directory comes first, then the critical logger, so that trouble
// with the directory or the default log has somewhere to go, then the default logger, and the
// published list last. A second call without a finalisation between is a programming error.
void InitializeLogging()
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    if (r.listExists) {
        RaiseProgrammingError("InitializeLogging: the logger list exists already");
    }
    const std::string dataFolder = GetDataFileFolder();
    // "logs/" is joined without a separator, so dataFolder has to end in '/'. This also replaces
    // any default directory set before the set-up.
    TLogger::setDefaultDirectory(dataFolder + "logs/");

    // The list is published only once both loggers are made: a set-up that fails (no temporary folder
    // for the critical log) leaves no empty list behind, and the next request tries again.
    TLogger* critical =
        LoggerRegistryAccess::Make(LowerCaseFileName(GetCriticalLogFileName()), DefaultLogMaxSize, true);
    Keep(r, critical);
    // Stored before the default logger is made, because PrepareFile looks here for the log that
    // takes its complaints.
    r.critical.store(critical);

    try {
        platform::ForceDirectories(r.defaultDirectory);
    } catch (const std::exception& e) {
        // Not fatal: the default logger tries the folder again in PrepareFile and falls back to
        // the temporary folder if need be.
        critical->log("Cannot force default log folder: " + r.defaultDirectory, llError, &e);
    }

    TLogger* defaultLogger = LoggerRegistryAccess::Make(
        r.defaultDirectory + LowerCaseFileName(GetLogFileBaseNameProc() + ".log"), DefaultLogMaxSize, false);
    Keep(r, defaultLogger);
    // Where the program keeps its data is worth knowing when reading any log, but it is no failure.
    defaultLogger->log("ProjectAppDir = " + dataFolder, llInfo);
    r.list = {defaultLogger, critical};  // the default logger at index 0
    r.listExists = true;
    // Last, and with release order: a thread that loads this pointer with acquire and skips the
    // lock sees a finished logger.
    r.defaultLogger.store(defaultLogger, std::memory_order_release);
}

bool IsLoggingInitialized()
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    return r.listExists;
}

// An empty logFile asks for the default logger. Any other name is completed to a path, looked up
// among the loggers of this module and created if it is not found. ALogMaxSize counts only at
// creation; a logger that exists keeps its limit. A failure yields the closed logger rather than
// null or an exception, so callers can log without a test.
TLogger* TLogger::GetLogger(std::string_view logFile, std::int32_t ALogMaxSize)
{
    Registry& r = TheRegistry();
    if (r.finalized.load(std::memory_order_acquire)) {
        return ClosedLogger(r);
    }
    if (logFile.empty()) {
        if (TLogger* d = r.defaultLogger.load(std::memory_order_acquire)) {
            return d;
        }
    }
    bool announce = false;
    TLogger* result = nullptr;
    try {
        const std::lock_guard guard(r.lock);
        if (r.finalized.load(std::memory_order_relaxed)) {
            return ClosedLogger(r);  // finalised while this thread waited for the lock
        }
        if (!r.listExists) {
            InitializeLogging();
            announce = true;
        }
        if (logFile.empty()) {
            result = r.list[0];
        } else {
            std::string name = LowerCaseFileName(std::string(logFile));
            // A bare name such as "a.log" has an empty path and goes to the default directory.
            // "logs/a.log" has a path of three characters or more and is left relative to the
            // working directory.
            if (name.front() != '/' && ExtractFilePath(name).size() < 3) {
                name = r.defaultDirectory + name;
            }
            const std::string module = GetModuleLongName();
            for (TLogger* logger : r.list) {
                // The stored name passes through LowerCaseFileName as the requested one did, since
                // FLogFile may hold another spelling, such as the fallback's "Critical" prefix.
                if (logger->FLogID == module && LowerCaseFileName(logger->FLogFile) == name) {
                    result = logger;
                    break;
                }
            }
            if (!result) {
                try {
                    result = LoggerRegistryAccess::Make(name, ALogMaxSize, false);
                } catch (const std::exception& e) {
                    if (TLogger* critical = r.critical.load()) {
                        critical->log("  error creating log file", llError, &e);
                    }
                    // The handler below catches this again, outside the registry lock, and returns
                    // the closed logger. No half-made logger enters the list.
                    throw;
                }
                Keep(r, result);
                r.list.push_back(result);
            }
        }
    } catch (const std::exception& e) {
        // Asking for a logger must not take its caller down either: it gets one that writes nothing.
        std::fprintf(stderr, "logging: cannot create a logger: %s\n", e.what());
        return ClosedLogger(r);
    }
    // Only the call that did the set-up writes these lines, and it does so after guard has
    // released the registry lock, so other threads need not wait for the writing.
    if (announce) {
        TLogger* d = r.defaultLogger.load(std::memory_order_acquire);
        d->log("This is not an error just an information message that the Logging system is up and "
               "running (module: %s %s).",
               {GetModuleLongName(), GetPlatformName()}, llInfo);
        d->log("Current log level is: %s", {LogLevelToString(GetLogLevel())}, llInfo);
        d->log("MadExcept in CommonUtils package is: %s", {"enabled"}, llInfo);
    }
    return result;
}

// Null for an index out of range. Unlike the version by name it does not start the logging system,
// so before the set-up and after finalisation every index is out of range. The list can change
// between GetLoggerCount and this call, so a loop over the indexes must expect null.
TLogger* TLogger::GetLogger(int ALoggerIndex)
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    if (ALoggerIndex < 0 || static_cast<std::size_t>(ALoggerIndex) >= r.list.size()) {
        return nullptr;
    }
    return r.list[static_cast<std::size_t>(ALoggerIndex)];
}

int TLogger::GetLoggerCount()
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    return static_cast<int>(r.list.size());
}

// An empty dir stands for the folder of the module. A missing final '/' is added, so "/tmp/logs"
// becomes "/tmp/logs/". Loggers that exist keep their files; only names completed later are
// affected.
void TLogger::setDefaultDirectory(std::string_view dir)
{
    Registry& r = TheRegistry();
    std::string value = dir.empty() ? ExtractFilePath(GetModuleLongName()) : std::string(dir);
    if (value.empty() || value.back() != '/') {
        value += '/';
    }
    const std::lock_guard guard(r.lock);
    r.defaultDirectory = std::move(value);
}

std::string TLogger::GetLogDir()
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    return r.defaultDirectory;
}

// Refuses direct creation: an instance made past GetLogger would be unknown to the registry, and
// finalisation would not close it.
void TLogger::Create()
{
    throw Exception("Must use singleton: getLogger(logFile:string; ALogMaxSize:integer).");
}

// ---------------------------------------------------------------------------------------------
// Levels

TLogLevel TLogger::CurrentProcessLevel()
{
    return processLevel.load(std::memory_order_relaxed);
}

// The calling thread's own level for this logger, or ADefault if it has none. The count is tested
// first, which spares most calls the search and keeps a thread that is ending away from its
// destroyed list.
TLogLevel TLogger::GetThreadLogLevel(TLogLevel ADefault) const
{
    if (threadLevelCount == 0) {
        return ADefault;
    }
    for (const auto& entry : threadLevels.list) {
        if (entry.serial == serial_) {
            return entry.level;
        }
    }
    return ADefault;
}

// A logger has at most one entry in a thread's list: an existing one is changed in place, and a
// new one is added only if the search finds none. The change is logged at llNone, so it is written
// whichever of the two levels is in force at that moment.
void TLogger::SetCurrentThreadLogLevel(TLogLevel level, bool logChange)
{
    if (threadLevelsGone) {
        return;  // the thread is ending: nothing it logs from now on needs a level of its own
    }
    for (auto& entry : threadLevels.list) {
        if (entry.serial == serial_) {
            if (logChange) {
                log("Changed Thread specific log level for %d from %s to %s",
                    {platform::GetCurrentThreadId(), LogLevelToString(entry.level), LogLevelToString(level)},
                    llNone);
            }
            entry.level = level;
            return;
        }
    }
    threadLevels.list.push_back({serial_, level});
    threadLevelCount = static_cast<unsigned>(threadLevels.list.size());
    if (logChange) {
        // The thread had no level of its own until now, so the process level is the one it changes
        // from.
        log("Changed Thread specific log level for %d from %s to %s",
            {platform::GetCurrentThreadId(), LogLevelToString(GetLogLevel()), LogLevelToString(level)}, llNone);
    }
}

void TLogger::ClearCurrentThreadLogLevel()
{
    if (threadLevelsGone) {
        return;
    }
    // Without an entry the thread follows the process level again. Clearing a logger that has none
    // does nothing.
    std::erase_if(threadLevels.list, [this](const ThreadLevel& entry) { return entry.serial == serial_; });
    threadLevelCount = static_cast<unsigned>(threadLevels.list.size());
}

// Works on the calling thread's list, for the loggers whose FLogID is this module. Loggers created
// later do not take the level over.
void TLogger::SetThreadLogLevel(TLogLevel ALogLevel, bool ALogChange)
{
    Registry& r = TheRegistry();
    const std::string module = GetModuleLongName();
    const std::lock_guard guard(r.lock);
    for (TLogger* logger : r.list) {
        if (logger->FLogID == module) {
            LoggerRegistryAccess::SetThreadLevel(logger, ALogLevel, ALogChange);
        }
    }
}

// Leaves out the module test of SetThreadLogLevel and so takes in each logger of the list. The
// level again goes into the calling thread's list, as SetThreadLevel has no other to write to.
void TLogger::SetAllThreadsLogLevel(TLogLevel ALogLevel, bool ALogChange)
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    for (TLogger* logger : r.list) {
        LoggerRegistryAccess::SetThreadLevel(logger, ALogLevel, ALogChange);
    }
}

// Covers the loggers of all modules, for the calling thread. Each logger gets the line even if
// this thread had no level of its own there.
void TLogger::ClearThreadLogLevel()
{
    Registry& r = TheRegistry();
    const std::lock_guard guard(r.lock);
    for (TLogger* logger : r.list) {
        logger->log("Cleared local thread log levels.", llNone);
        LoggerRegistryAccess::ClearThreadLevel(logger);
    }
}

void SetLogLevel(TLogLevel level)
{
    // Logged before the store, while GetLogLevel still gives the old level. llNone gets the line
    // through even when the level goes down to llNone. A thread with its own level for a logger
    // keeps that one.
    LogFmtMessage("Changed log level from %s to %s",
                  {LogLevelToString(GetLogLevel()), LogLevelToString(level)}, llNone);
    processLevel.store(level, std::memory_order_relaxed);
}

TLogLevel GetLogLevel()
{
    return processLevel.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// Writing

void TLogger::log(std::string_view s, TLogLevel level, const std::exception* e, TCallSite where) noexcept
{
    if (!IsEnabled(level)) {
        return;
    }
    // Logging must not throw into its caller, and an exception leaving a noexcept method would end
    // the program, so whatever goes wrong while the entry is built ends as a line on stderr.
    try {
        WriteEntry(s, {}, level, e, where);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "logging: entry lost: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "logging: entry lost\n");
    }
}

void TLogger::logWithDetails(std::string_view s, std::string_view details, TLogLevel level,
                             const std::exception* e, TCallSite where) noexcept
{
    if (!IsEnabled(level)) {
        return;
    }
    try {
        WriteEntry(s, details, level, e, where);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "logging: entry lost: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "logging: entry lost\n");
    }
}

// Builds the entry as one string so that the file gets it in one append. With the process number
// switched on, an entry starts like "Info [time] :  (ProcessID:12 ThreadID:7) started"; details,
// exception and stack trace follow. The stamp is kept apart because WriteCritical needs it again.
void TLogger::WriteEntry(std::string_view s, std::string_view details, TLogLevel level, const std::exception* e,
                         const TCallSite& where)
{
    std::string stamp = "[";
    stamp += TimeStamp();
    stamp += "] : ";
    const std::string exceptionPart = ExceptionPart(e);
    const std::string trace = e ? ExceptionStackTrace(*e) : std::string();

    std::string entry;
    entry.reserve(s.size() + details.size() + exceptionPart.size() + trace.size() + 96);
    if (FLogCallingPlace.load(std::memory_order_relaxed)) {
        entry += CallingPlace(where);
        entry += ' ';
    }
    entry += LogLevelToString(level);
    entry += ' ';
    entry += stamp;
    entry += " (";
    if (FLogProcessID.load(std::memory_order_relaxed)) {
        entry += "ProcessID:";
        entry += std::to_string(platform::GetCurrentProcessId());
        entry += ' ';
    }
    entry += "ThreadID:";
    entry += std::to_string(platform::GetCurrentThreadId());
    entry += ") ";
    // Offsets rather than views, because entry may move in memory as it grows. They mark the
    // message with its details, the part that WriteCritical quotes.
    const std::size_t messageStart = entry.size();
    AppendShowingControls(entry, s);
    if (!details.empty()) {
        // Unlike the message, details are copied as they are, so callers supply the CR LF line
        // ends themselves; PrepareFile uses WithCrLf for that.
        entry += CRLF;
        entry += details;
    }
    const std::size_t messageEnd = entry.size();
    entry += exceptionPart;
    entry += CRLF;
    if (e) {
        entry += "Stack trace follows:";
        entry += CRLF;
        entry += trace;
        entry += CRLF;
    }

    std::string failure;
    // An entry refused because the logger was closed is dropped here without a report. Only a
    // logger that is still open turns to the critical log.
    if (!AppendToFile(entry, failure) && !closed_.load(std::memory_order_relaxed)) {
        const std::string_view message = std::string_view(entry).substr(messageStart, messageEnd - messageStart);
        WriteCritical(failure, stamp, message, level, exceptionPart, trace, e != nullptr);
    }
}

// The one way to the file. CyclingLogFile is not thread-safe, and cs is what serialises its calls.
// file_ is null once the logger is closed, and for the closed logger from the start.
bool TLogger::AppendToFile(std::string_view text, std::string& failure)
{
    const std::lock_guard guard(cs);
    if (closed_.load(std::memory_order_relaxed) || !file_) {
        failure = "the log is closed";
        return false;
    }
    return file_->Append(text, failure);
}

// Wraps the lost message in a line with the reason, the file and the level, and appends it
// straight to the critical log. It does not go through log(), so the critical logger's own level
// is not asked and a failure there does not come back here.
void TLogger::WriteCritical(std::string_view failure, std::string_view stamp, std::string_view message,
                            TLogLevel level, std::string_view exceptionPart, std::string_view trace,
                            bool withException) noexcept
{
    try {
        std::string line(stamp);
        line += "critical error: <";
        line += failure;
        line += "> while logging message: <";
        line += message;
        line += "> in file: [";
        line += FLogFile;
        line += "] with log level: ";
        line += LogLevelToString(level);
        line += " (";
        line += exceptionPart;
        line += ")";
        line += CRLF;
        if (withException) {
            line += "Stack trace for logged error follows:";
            line += CRLF;
            line += trace;
            line += CRLF;
        }
        // Lock order: a logger's lock, then the critical logger's, whose own failures go only to
        // stderr; so no thread on this path waits for one that waits for it.
        TLogger* critical = TheRegistry().critical.load();
        // Stays as it is if there is no critical logger or if this is the critical logger, whose
        // own failure must not be sent back to itself. Otherwise a failed append replaces it with
        // the reason.
        std::string lastFailure = "no critical log";
        if (critical && critical != this && critical->AppendToFile(line, lastFailure)) {
            return;
        }
        std::fprintf(stderr, "logging: %s; %s", lastFailure.c_str(), line.c_str());
    } catch (...) {
        std::fprintf(stderr, "logging: entry lost\n");
    }
}

void TLogger::log(std::string_view format, std::initializer_list<FormatArg> args, TLogLevel level,
                  const std::exception* e, TCallSite where) noexcept
{
    // Tested before formatting, so a filtered message costs no formatting. The finished text then
    // goes to the overload without arguments, where a '%' that came in with an argument is not
    // read as a format again.
    if (!IsEnabled(level)) {
        return;
    }
    log(SafeFormat(format, args), level, e, where);
}

void TLogger::log(const std::exception& e, TLogLevel level, TCallSite where) noexcept
{
    // The message stays empty: the class and text of the exception come from ExceptionPart. The
    // explicit string_view selects the overload for plain text.
    log(std::string_view(), level, &e, where);
}

void TLogger::logError(std::string_view s, const std::exception* e, TCallSite where) noexcept
{
    log(s, llError, e, where);
}

void TLogger::logError(std::string_view s, TSystemError error, const std::exception* e, TCallSite where) noexcept
{
    // Code 0 means that there is no system error to explain, so the message goes out without
    // details. With code 2 the line below the message starts with "2 - " and the system's text for
    // it.
    if (error.code == 0 || !IsEnabled(llError)) {
        log(s, llError, e, where);
        return;
    }
    try {
        logWithDetails(s, std::to_string(error.code) + " - " + SysErrorMessage(error.code), llError, e, where);
    } catch (...) {
    }
}

void TLogger::logError(std::string_view format, std::initializer_list<FormatArg> args, const std::exception* e,
                       TCallSite where) noexcept
{
    log(format, args, llError, e, where);
}

// Defines both forms of a level method, plain text and format with arguments. Each hands where on
// unchanged, so that the entry can name the place that called the wrapper and not the wrapper
// itself.
#define KELVARA_LOGGER_LEVEL_WRAPPERS(Name, Level)                                                       \
    void TLogger::Name(std::string_view s, TCallSite where) noexcept                             \
    {                                                                                                    \
        log(s, Level, nullptr, where);                                                           \
    }                                                                                                    \
    void TLogger::Name(std::string_view format, std::initializer_list<FormatArg> args,                  \
                       TCallSite where) noexcept                                                  \
    {                                                                                                    \
        log(format, args, Level, nullptr, where);                                                \
    }

KELVARA_LOGGER_LEVEL_WRAPPERS(logWarning, llWarn)
KELVARA_LOGGER_LEVEL_WRAPPERS(logInfo, llInfo)
KELVARA_LOGGER_LEVEL_WRAPPERS(logDebug, llDebug)
KELVARA_LOGGER_LEVEL_WRAPPERS(logFullDebug, llFullDebug)

#undef KELVARA_LOGGER_LEVEL_WRAPPERS

// ---------------------------------------------------------------------------------------------
// Unit routines

void LogFmtMessage(std::string_view format, std::initializer_list<FormatArg> args, TLogLevel level,
                   const std::exception* e, TCallSite where) noexcept
{
    // The first call in a process sets up the whole logging system here. The result can be used
    // without a null test, as GetLogger answers with a closed logger if all else fails.
    TLogger* logger = TLogger::GetLogger();
    if (!logger->IsEnabled(level)) {
        return;
    }
    logger->log(SafeFormat(format, args), level, e, where);
}

void LogDebugMessage(std::string_view text, TCallSite where) noexcept
{
    TLogger::GetLogger()->logDebug(text, where);
}

void LogDebugFmt(std::string_view format, std::initializer_list<FormatArg> args, TCallSite where) noexcept
{
    TLogger* logger = TLogger::GetLogger();
    if (!logger->IsEnabled(llDebug)) {
        return;
    }
    logger->logDebug(SafeFormat(format, args), where);
}

void LibraryShutdownHook()
{
    // The whole of the hook is this check that the code runs in a library and not in the program
    // file. It closes no logger; FinalizeLoggingCUnit does that.
    KELVARA_ASSERT(platform::CurrentModulePath() != platform::ProgramPath(),
                   "This is only meant ot be called from a library (DLL)");
}

// For a module "/usr/lib/foo.so" the name ends in "_Logger_Critical_foo.log". The module's name is
// part of it, so libraries with different names get critical logs of their own.
std::string GetCriticalLogFileName()
{
    return LogTempFolder() + GetCompanyNameProc() + "_Logger_Critical_" +
           ChangeFileExt(ExtractFileName(GetModuleLongName()), "") + ".log";
}

// Lifts the finalised state, so that logging can start again after FinalizeLoggingCUnit. No logger
// is made here; the next request for one does the set-up. A base-name function installed earlier
// is replaced.
void InitializeLoggingCUnit()
{
    WriteSimpleLog("logging_c - init");
    Registry& r = TheRegistry();
    r.finalized.store(false, std::memory_order_release);
    GetLogFileBaseNameProc = DefaultLogFileBaseName;
    WriteSimpleLog("logging_c - init - done");
}

void FinalizeLoggingCUnit()
{
    WriteSimpleLog("logging_c - finit");
    // Has to come before finalized is set, since after that GetLogger returns the closed logger
    // and the line would be lost.
    LogDebugMessage("Finalizing logging unit. No more entries after this line.");
    Registry& r = TheRegistry();
    {
        const std::lock_guard guard(r.lock);
        // The flag and the list change under one hold of the lock. A thread that was waiting for
        // it in GetLogger tests the flag again and so does not set logging up anew.
        r.finalized.store(true, std::memory_order_release);
        r.defaultLogger.store(nullptr, std::memory_order_release);
        for (TLogger* logger : r.list) {
            // Waits on each logger's lock for a write in progress. The objects live on in r.owned,
            // because other threads may still hold their pointers.
            LoggerRegistryAccess::Close(logger);
        }
        r.list.clear();
        r.listExists = false;
        r.critical.store(nullptr);
    }
    WriteSimpleLog("logging_c - finit - done");
    const std::lock_guard guard(r.lock);
    // GetLogDir answers with an empty string from here until the directory is set again, which the
    // next set-up does.
    r.defaultDirectory.clear();
}

}  // namespace kelvara
