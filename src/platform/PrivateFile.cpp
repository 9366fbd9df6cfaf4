#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>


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
            const int code = errno;
            ::close(fd);
            RaiseIo("Cannot write file", path, code);
        }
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
    const auto slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !ForceDirectories(dir.substr(0, slash))) {
        return false;
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void AppendFile(const std::string& path, std::string_view data)
{
    OpenAndWrite(path, data, O_APPEND);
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
