// The CSV error logs: reference-counted log objects, one per file, handed out by the log manager.
// A file is UTF-8 with a byte-order mark on its first line, then a header, then one entry per error
// ("datetime,level,message"); it is opened, appended to and closed per entry.
#pragma once

#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Logging.h"
#include "platform/DateTime.h"

namespace kelvara {

// A log object that writes nothing (the empty file name).
class TNullLog {
public:
    explicit TNullLog(std::string name = {}) : filename(std::move(name)) {}
    TNullLog(const TNullLog&) = delete;
    TNullLog& operator=(const TNullLog&) = delete;
    virtual ~TNullLog() = default;

    void logErrorToFile(TLevels level, std::string_view s, const std::exception* e = nullptr) noexcept;
    void logStampedErrorToFile(TLevels level, TDateTime date, std::string_view s,
                               const std::exception* e = nullptr) noexcept;

    virtual void writeEntry(TLevels level, TDateTime date, std::string_view s, const std::exception* e);
    virtual void clear() {}

    const std::string& FileName() const { return filename; }
    int RefCount() const { return refCount; }

protected:
    std::mutex cs;
    std::string filename;

private:
    friend class TLogManager;
    int refCount = 1;
};

// The chart program and the add-in write the same file: a missing file is created with its header
// as a whole by exactly one process, and each entry is one appending write that a full disk cannot
// leave half done, so no process truncates another's entries or splits them.
class TLog : public TNullLog {
public:
    // log_filename is expanded against the current folder; the file is created with the header
    // when it is missing, and started again when appendLog is false.
    TLog(std::string_view log_filename, bool appendLog);

    void writeEntry(TLevels level, TDateTime date, std::string_view s, const std::exception* e) override;
    // Creates the file anew with the byte-order mark line and the header.
    void clear() override;

    bool LoggingStopped() const { return loggingStopped; }

private:
    static std::string Header();
    // Creates the file with the header unless a file of that name exists.
    void CreateIfMissing();

    bool loggingStopped = false;  // set on the first write error
};

// The open log objects. Not locked: it is meant for one thread at a time (the main thread).
class TLogManager {
public:
    TLogManager() = default;
    TLogManager(const TLogManager&) = delete;
    TLogManager& operator=(const TLogManager&) = delete;
    ~TLogManager();

    // An empty name gives a null log; a relative name lies in the default log's folder.
    TNullLog* createLog(std::string_view filename, bool appendLog);
    // Frees the object when its last reference goes; an unknown object is ignored.
    void releaseLog(TNullLog* log);

private:
    std::vector<TNullLog*> logList;
};

// Through the unit's log manager (created on first use, freed when the unit finalises).
TNullLog* CreateLog(std::string_view filename, bool appendLog);
void ReleaseLog(TNullLog* log);

// A CSV field as RFC 4180 writes it: quoted (with doubled quotes) only when it holds a comma, a
// double quote, CR or LF, so that a message cannot forge columns or lines.
std::string CsvField(std::string_view text);

namespace detail {
// LogError's part: one entry (and the automation error's second entry) through a log object of the
// unit's manager, all under the manager's lock so that finalisation cannot free it meanwhile.
void AppendErrorLogEntry(std::string_view filename, TLevels level, std::string_view s, const std::exception* e);
void FreeLogManager();
}  // namespace detail

}  // namespace kelvara
