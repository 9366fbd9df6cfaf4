// An advisory lock (flock) on a file of its own, held while the object lives. The file is opened
// close-on-exec, so a program we start never keeps a lock of ours alive.
#pragma once

#include <string>

#include "platform/Exception.h"

namespace kelvara::platform {

KELVARA_EXCEPTION(EFileLockError, Exception);

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    // Opens (creating 0600, never through a link) the lock file; its folder must exist.
    // Raises EFileLockError naming the file and the reason.
    explicit FileLock(const std::string& fileName);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Waits for the lock.
    void Lock(Mode mode);
    // False when another open file holds a lock that conflicts.
    bool TryLock(Mode mode);
    void Unlock();

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

}  // namespace kelvara::platform
