/*
 * Writes files that are created readable and writable by their owner alone, and makes folders with
 * the same restriction. OpenPrivateFile is the common entry: RewriteFile reaches it through
 * OpenAndWrite and loops until the data is written, while AppendFile makes a single gathered write
 * through AppendWhole and undoes a partial one. Failures in these are raised as EInOutError, with
 * the descriptor closed first; ForceDirectories and RenameNoReplace answer false instead.
 */
#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/FileSizeLimit.h"

namespace kelvara::platform {

namespace {

[[noreturn]] void RaiseIo(const char* what, const std::string& path, int code)
{
    throw EInOutError(std::string(what) + " \"" + path + "\": " + SysErrorMessage(code));
}

void WriteAll(int fd, const std::string& path, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // close may change errno, so the code of the failed write is kept before it.
            const int code = errno;
            ::close(fd);
            RaiseIo("Cannot write file", path, code);
        }
        // write may accept only part of the data; the next round continues with the rest.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OpenAndWrite(const std::string& path, std::string_view data, int mode)
{
    const int fd = OpenPrivateFile(path, mode);
    WriteAll(fd, path, data);
    if (::close(fd) != 0) {
        RaiseIo("Cannot close file", path, errno);
    }
}

}  // namespace

int OpenPrivateFile(const std::string& path, int flags)
{
    int fd;
    do {
        // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps
        // the open from waiting on a FIFO without a reader. The mode 0600 counts only when the
        // file is created; an existing file keeps its own.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        RaiseIo("Cannot open file", path, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        RaiseIo("Cannot open file", path, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError("Cannot open file \"" + path + "\": not a regular file");
    }
    return fd;
}

bool ForceDirectories(const std::string& dir)
{
    if (dir.empty()) {
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    // The search starts before a trailing slash: for "/a/b/" it finds the slash at 2, so the
    // parent is "/a". A slash at 0 means the parent is the root, and the recursion ends.
    const auto slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !ForceDirectories(dir.substr(0, slash))) {
        return false;
    }
    // EEXIST is accepted because another process may have made the folder since the check above;
    // the stat below settles whether it is one.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Answers 0 or an error number and leaves fd open for the caller. The parts go out in one writev,
// so a record made of several pieces is not issued as separate writes.
int AppendWhole(int fd, std::initializer_list<std::string_view> parts)
{
    std::vector<iovec> pieces;
    std::size_t total = 0;
    for (const std::string_view part : parts) {
        pieces.push_back({const_cast<char*>(part.data()), part.size()});
        total += part.size();
    }
    ssize_t written = -1;
    int code = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        written = ::writev(fd, pieces.data(), static_cast<int>(pieces.size()));
        code = errno;
        if (written >= 0 || (code != EINTR && code != EAGAIN)) {
            break;
        }
    }
    if (written >= 0 && static_cast<std::size_t>(written) == total) {
        return 0;
    }
    if (written >= 0) {
        // A full disk took part of it. An appending write leaves the offset at the end of what it
        // wrote, so the cut begins where this write began, whatever others appended before it.
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        // With 30 bytes taken and the offset at 130, the file is cut back to 100. A failed lseek
        // gives -1, and nothing is cut.
        if (end >= written) {
            (void)::ftruncate(fd, end - written);
        }
        return ShortWriteError(end);
    }
    return code;
}

void AppendFile(const std::string& path, std::string_view data)
{
    const int fd = OpenPrivateFile(path, O_APPEND);
    if (const int code = AppendWhole(fd, {data}); code != 0) {
        ::close(fd);
        RaiseIo("Cannot write file", path, code);
    }
    if (::close(fd) != 0) {
        RaiseIo("Cannot close file", path, errno);
    }
}

void RewriteFile(const std::string& path, std::string_view data)
{
    OpenAndWrite(path, data, O_TRUNC);
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two codes mean that the flag is not supported; any other failure, such as an
    // existing target, is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing target too.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

}  // namespace kelvara::platform
