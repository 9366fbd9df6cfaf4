/*
 * Wraps one flock descriptor: the constructor opens it, Lock and TryLock take the lock through it,
 * and Unlock or the destructor gives it up.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kelvara::platform {

namespace {

[[noreturn]] void Raise(const char* what, const std::string& fileName, int error)
{
    // The errno value arrives as an argument, taken before the string building here can change it.
    throw EFileLockError(std::string(what) + " \"" + fileName + "\": " + SysErrorMessage(error));
}

int Flock(int fd, int operation)
{
    int rc;
    // A signal handler can interrupt a waiting flock; that is no failure, so the call is repeated.
    do
        rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

FileLock::FileLock(const std::string& fileName) : fileName_(fileName)
{
    fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) Raise("Cannot open the lock file", fileName, errno);
}

FileLock::~FileLock()
{
    ::close(fd_);  // releases the lock with the last descriptor
}

void FileLock::Lock(Mode mode)
{
    if (Flock(fd_, mode == Mode::Shared ? LOCK_SH : LOCK_EX) != 0) Raise("Cannot lock the file", fileName_, errno);
}

bool FileLock::TryLock(Mode mode)
{
    if (Flock(fd_, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return true;
    // A lock held elsewhere is an expected answer; other errors still raise.
    if (errno == EWOULDBLOCK) return false;
    Raise("Cannot lock the file", fileName_, errno);
}

void FileLock::Unlock()
{
    Flock(fd_, LOCK_UN);
}

}  // namespace kelvara::platform
