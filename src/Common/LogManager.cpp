/*
 * Keeps CSV error logs behind reference-counted log objects and appends entries to their files. An
 * error entry takes the manager's lock, finds or makes the object for its file name, formats one
 * record, appends it and gives the object back. The object's own lock orders writers that share
 * it, while the manager's lock guards the list and the counts. A failed write stops that object
 * instead of raising, so a broken log does not disturb the program.
 */
#include "Common/LogManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "CommonUtils/logging/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "platform/PrivateFile.h"

namespace kelvara {

namespace {

constexpr const char* CRLF = "\r\n";

// The unit's manager and the lock that lets any thread log an error: the list is tiny and an entry
// costs a file open anyway, so a race on it is not worth having.
std::mutex managerLock;
TLogManager* manager = nullptr;

}  // namespace

// For example, the text a,"b" becomes "a,""b""" with the outer quotes added and the inner ones
// doubled; text without any of the four characters comes back unchanged.
std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// ---------------------------------------------------------------------------------------------

void TNullLog::logErrorToFile(TLevels level, std::string_view s, const std::exception* e) noexcept
{
    logStampedErrorToFile(level, platform::LocalNow(), s, e);
}

// The lock is held for the whole virtual writeEntry call, so an override must not log through the
// same object again. Whatever is thrown ends here, as the function is noexcept.
void TNullLog::logStampedErrorToFile(TLevels level, TDateTime date, std::string_view s,
                                     const std::exception* e) noexcept
{
    try {
        const std::lock_guard guard(cs);
        writeEntry(level, date, s, e);
    } catch (...) {
    }
}

void TNullLog::writeEntry(TLevels, TDateTime, std::string_view, const std::exception*) {}

// ---------------------------------------------------------------------------------------------

TLog::TLog(std::string_view log_filename, bool appendLog)
{
    if (log_filename.empty()) {
        loggingStopped = true;
        return;
    }
    // Made absolute once, because the process may change its current folder later
    // (TRegistration::userFolder does) and entries would then go elsewhere.
    filename = std::filesystem::absolute(std::filesystem::path(log_filename)).lexically_normal().string();
    if (!appendLog) {
        clear();
        return;
    }
    try {
        CreateIfMissing();
    } catch (const std::exception& e) {
        loggingStopped = true;
        std::fprintf(stderr, "logging: cannot start error log: %s\n", e.what());
    }
}

// The stamp is taken once, so both Info rows carry the same time. The program's name passes
// through CsvField because it may hold a comma.
std::string TLog::Header()
{
    const std::string stamp = FormatLogTimestamp(platform::LocalNow());
    const std::string name = GetAppDisplayNameProc();
    std::string text = "\xEF\xBB\xBF";
    text += CRLF;
    text += name + " Log File" + CRLF;
    text += CRLF;
    text += std::string("datetime,level,message") + CRLF;
    text += stamp + ",Info,Log file started" + CRLF;
    text += stamp + ",Info," + CsvField(name) + CRLF;
    return text;
}

void TLog::clear()
{
    try {
        platform::RewriteFile(filename, Header());
    } catch (const std::exception& e) {
        loggingStopped = true;
        std::fprintf(stderr, "logging: cannot start error log: %s\n", e.what());
    }
}

// symlink_status looks at the link itself, so a link whose target is gone counts as an existing
// file.
void TLog::CreateIfMissing()
{
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(filename, ec))) {
        // False when another process created it meanwhile: its header stands, and this entry follows.
        platform::CreatePrivateFileAtomically(filename, Header());
    }
}

void TLog::writeEntry(TLevels level, TDateTime date, std::string_view s, const std::exception* e)
{
    if (loggingStopped) {
        return;
    }
    try {
        // An exception adds line breaks to the message, which makes CsvField quote it; the entry
        // stays one CSV record though it spans several lines.
        std::string message(s);
        if (e) {
            message += ' ';
            message += e->what();
            message += CRLF;
            message += ExceptionStackTrace(*e);
        }
        const std::string entry =
            FormatLogTimestamp(date) + "," + std::string(LevelName(level)) + "," + CsvField(message) + CRLF;
        // Checked again for each entry, since the file may have been removed after the constructor
        // made it.
        CreateIfMissing();
        platform::AppendFile(filename, entry);
    } catch (...) {
        // Nothing resets this flag. A new attempt needs a new object, which the next error gets if
        // nobody else holds this one.
        loggingStopped = true;
    }
}

// ---------------------------------------------------------------------------------------------

TLogManager::~TLogManager()
{
    // Reference counts are not looked at here: pointers that callers still hold become invalid.
    for (TNullLog* log : logList) {
        delete log;
    }
}

TNullLog* TLogManager::createLog(std::string_view filename, bool appendLog)
{
    std::string name;
    if (!filename.empty()) {
        // A relative name loses its folders: "sub/a.log" becomes "a.log" beside the default log.
        name = filename.front() == '/'
                   ? std::string(filename)
                   : ExtractFilePath(TLogger::GetLogger()->LogFile()) + ExtractFileName(filename);
    }
    for (TNullLog* log : logList) {
        // Names that differ just in letter case share one object. Each match adds a reference, so
        // every createLog needs its own releaseLog; a new object starts at 1.
        if (AnsiSameText(log->filename, name)) {
            ++log->refCount;
            if (!appendLog) {
                log->clear();
            }
            return log;
        }
    }
    TNullLog* log = name.empty() ? new TNullLog() : new TLog(name, appendLog);
    logList.push_back(log);
    return log;
}

void TLogManager::releaseLog(TNullLog* log)
{
    // The address is looked up before it is dereferenced, so a pointer that is not in the list
    // does no harm.
    const auto it = std::find(logList.begin(), logList.end(), log);
    if (it == logList.end()) {
        return;
    }
    if (--log->refCount == 0) {
        logList.erase(it);
        delete log;
    }
}

TNullLog* CreateLog(std::string_view filename, bool appendLog)
{
    const std::lock_guard guard(managerLock);
    if (!manager) {
        manager = new TLogManager;
    }
    return manager->createLog(filename, appendLog);
}

void ReleaseLog(TNullLog* log)
{
    const std::lock_guard guard(managerLock);
    if (manager) {
        manager->releaseLog(log);
    }
}

namespace detail {

void AppendErrorLogEntry(std::string_view filename, TLevels level, std::string_view s, const std::exception* e)
{
    const std::lock_guard guard(managerLock);
    if (!manager) {
        manager = new TLogManager;
    }
    // Goes to the manager directly: CreateLog would lock managerLock again, and a std::mutex must
    // not be locked twice by one thread.
    TNullLog* log = manager->createLog(filename, true);
    log->logErrorToFile(level, s, e);
    if (e) {
        if (const std::string details = AutomationErrorDetails(*e); !details.empty()) {
            log->logErrorToFile(level, "  " + details);
        }
    }
    manager->releaseLog(log);
}

void FreeLogManager()
{
    const std::lock_guard guard(managerLock);
    delete manager;
    // With the pointer null, a later error entry simply makes a new manager.
    manager = nullptr;
}

}  // namespace detail

}  // namespace kelvara
