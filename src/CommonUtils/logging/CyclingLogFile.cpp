#include "CommonUtils/logging/CyclingLogFile.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"

namespace kelvara {

namespace {

constexpr std::string_view CycledLine = "log file was cycled due to reaching maximum limit.\r\n";
constexpr std::string_view CycleFailedLine = "ERROR - error cycling file.\r\n";

// Another process holds the lock for the few microseconds of one entry; one that holds it longer
// (stopped, or stuck on a slow disk) is not waited for beyond about 10 ms.
bool LockBriefly(int fd)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;  // no locks on this file system: go on without
        }
        if (attempt < 20) {
            ::sched_yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    return false;
}

}  // namespace

CyclingLogFile::CyclingLogFile(std::string path, std::int64_t maxSize, bool keepOpen)
    : path_(std::move(path)), maxSize_(maxSize), keepOpen_(keepOpen)
{
}

CyclingLogFile::~CyclingLogFile()
{
    Close();
}

std::string CyclingLogFile::ArchiveName(std::string_view path, std::string_view stamp, int n)
{
    std::string archive = ChangeFileExt(path, "");
    archive += " Archived ";
    archive += stamp;
    if (n > 1) {
        archive += " (" + std::to_string(n) + ")";
    }
    archive += ".log";
    return archive;
}

bool CyclingLogFile::OpenDescriptor(std::string& failure)
{
    try {
        fd_ = platform::OpenPrivateFile(path_, O_APPEND);
    } catch (const std::exception& e) {
        failure = e.what();
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        failure = SysErrorMessage(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    retryCycleAt_ = 0;
    return true;
}

bool CyclingLogFile::Open(std::string& failure)
{
    if (fd_ < 0 && !OpenDescriptor(failure)) {
        return false;
    }
    if (!keepOpen_) {
        Close();
    }
    return true;
}

bool CyclingLogFile::StillAtPath()
{
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_) {
        return false;
    }
    size_ = st.st_size;
    return true;
}

// Leaves the file open, with size_ the size of the file at the path, which is the one open: a file
// moved away (by a cycle of another process, or by the user) or deleted is let go. Near the limit
// the file is also locked, so that of several processes only one cycles it and none takes it
// further past the limit; far from it, as most entries are, the lock is not worth its two calls.
bool CyclingLogFile::Attach(std::string& failure)
{
    const std::int64_t lockedZone = std::min<std::int64_t>(maxSize_ / 4, 16 * 1024);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (fd_ < 0 && !OpenDescriptor(failure)) {
            return false;
        }
        if (StillAtPath()) {
            if (size_ + lockedZone < maxSize_) {
                return true;
            }
            locked_ = LockBriefly(fd_);
            if (StillAtPath()) {  // as it is now that no other process changes it
                return true;
            }
        }
        Detach();
    }
    failure = "the file keeps being replaced";
    return false;
}

void CyclingLogFile::Detach()
{
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock too
    }
    fd_ = -1;
    locked_ = false;
}

void CyclingLogFile::Close()
{
    Detach();
}

bool CyclingLogFile::Cycle()
{
    const std::string stamp = FormatDateTime("yyyy-mm-dd hh-nn-ss", platform::LocalNow());
    int n = stamp == lastStamp_ ? lastNumber_ : 1;
    // Other processes may have taken the next names; the count is bounded all the same.
    for (const int last = n + 10000; n < last; ++n) {
        if (platform::RenameNoReplace(path_, ArchiveName(path_, stamp, n))) {
            lastStamp_ = stamp;
            lastNumber_ = n;
            Detach();
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool CyclingLogFile::Append(std::string_view entry, std::string& failure)
{
    if (!Attach(failure)) {
        return false;
    }
    std::string_view marker;
    if (size_ >= maxSize_ && size_ > 0 && size_ >= retryCycleAt_) {
        if (Cycle()) {
            marker = CycledLine;
            if (!Attach(failure)) {
                return false;
            }
        } else {
            marker = CycleFailedLine;
            retryCycleAt_ = size_ + maxSize_;
        }
    }
    if (const int code = platform::AppendWhole(fd_, {marker, entry}); code != 0) {
        failure = SysErrorMessage(code);
        Detach();
        return false;
    }
    size_ += static_cast<std::int64_t>(marker.size() + entry.size());
    if (!keepOpen_) {
        Detach();
    } else if (locked_) {
        ::flock(fd_, LOCK_UN);
        locked_ = false;
    }
    return true;
}

}  // namespace kelvara
