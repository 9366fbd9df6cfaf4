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

using Clock = std::chrono::steady_clock;

// Another process holds the lock for the few microseconds of one entry and lets it go between
// entries; one that holds it longer (stopped, or stuck on a slow disk) is not waited for beyond
// this, and not again for the same file: the entries then go without the lock, which can only
// make the limit inexact.
constexpr auto LockPatience = std::chrono::milliseconds(20);
// How long an entry follows a file that other processes keep cycling away under it before it goes
// to the critical log instead; each new file is progress, so only a file replaced without end
// takes this long.
constexpr auto AttachPatience = std::chrono::seconds(1);

// Tries for the lock until deadline, sleeping briefly between tries: the other process lets it go
// only for the moment between two of its entries, which a try must meet. flock cannot wait with a
// time limit, and one set by a signal would take a signal from the program that loads us.
bool LockBefore(int fd, Clock::time_point deadline)
{
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;  // no locks on this file system: go on without
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        if (attempt < 20) {
            ::sched_yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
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
// A file that another process cycled while this one waited is progress, not a failure: the entry
// follows it to the new file for as long as new files come (bounded by time). Only a path that
// keeps naming the same other file than the one opened there (which no cycle does) fails at once.
bool CyclingLogFile::Attach(std::string& failure)
{
    const std::int64_t lockedZone = std::min<std::int64_t>(maxSize_ / 4, 16 * 1024);
    const Clock::time_point deadline = Clock::now() + AttachPatience;
    std::uint64_t lastDevice = 0, lastInode = 0;
    int stale = 0;  // rounds in a row that opened the file of the round before
    for (;;) {
        if (fd_ < 0 && !OpenDescriptor(failure)) {
            return false;
        }
        if (StillAtPath()) {
            if (size_ + lockedZone < maxSize_) {
                return true;
            }
            const bool waitedInVain = inode_ == lockWaitedInVain_;
            locked_ = LockBefore(fd_, waitedInVain ? Clock::now() : std::min(deadline, Clock::now() + LockPatience));
            lockWaitedInVain_ = locked_ ? 0 : inode_;
            if (StillAtPath()) {  // as it is now that no other process changes it
                return true;
            }
        }
        const bool sameFile = device_ == lastDevice && inode_ == lastInode;
        lastDevice = device_;
        lastInode = inode_;
        Detach();
        stale = sameFile ? stale + 1 : 0;
        if (stale >= 2 || Clock::now() >= deadline) {
            failure = "the file keeps being replaced";
            return false;
        }
    }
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

CyclingLogFile::CycleResult CyclingLogFile::Cycle()
{
    const std::string stamp = FormatDateTime("yyyy-mm-dd hh-nn-ss", platform::LocalNow());
    int n = stamp == lastStamp_ ? lastNumber_ : 1;
    // Other processes may have taken the next names; the count is bounded all the same.
    for (const int last = n + 10000; n < last; ++n) {
        if (platform::RenameNoReplace(path_, ArchiveName(path_, stamp, n))) {
            lastStamp_ = stamp;
            lastNumber_ = n;
            Detach();
            return CycleResult::Cycled;
        }
        if (errno == ENOENT) {
            Detach();
            return CycleResult::MovedAway;
        }
        if (errno != EEXIST) {
            return CycleResult::Failed;
        }
    }
    return CycleResult::Failed;
}

bool CyclingLogFile::Append(std::string_view entry, std::string& failure)
{
    if (!Attach(failure)) {
        return false;
    }
    std::string_view marker;
    if (size_ >= maxSize_ && size_ > 0 && size_ >= retryCycleAt_) {
        const CycleResult cycle = Cycle();
        if (cycle == CycleResult::Failed) {
            marker = CycleFailedLine;
            retryCycleAt_ = size_ + maxSize_;
        } else {
            if (cycle == CycleResult::Cycled) {
                marker = CycledLine;
            }
            if (!Attach(failure)) {
                return false;
            }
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
