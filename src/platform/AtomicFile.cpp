#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/FileDetails.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"

namespace kelvara::platform {

namespace {

[[noreturn]] void Raise(const std::string& what, int error)
{
    throw EInOutError(what + ": " + SysErrorMessage(error));
}

// A temporary file beside the target, created with createMode (less the umask), removed again
// unless committed. Its failures raise EInOutError saying what failed, or (createErrors) the
// platform's file-stream error for creating the file named so.
class TemporaryBeside {
public:
    TemporaryBeside(const std::string& target, mode_t createMode, const std::string* createErrors = nullptr)
        : target_(target), createErrors_(createErrors)
    {
        // Bytes of the name as they are: a name that is not UTF-8 names the same file.
        const std::string stem = ExtractFilePath(target) + "." + ExtractFileName(target) + ".";
        std::random_device random;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            char suffix[9];
            std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            path_ = stem + suffix;
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
            if (fd_ < 0 && errno != EEXIST) Fail("Cannot create a temporary file for \"" + target + "\"", errno);
        }
        if (fd_ < 0) Fail("Cannot create a temporary file for \"" + target + "\"", EEXIST);
    }
    ~TemporaryBeside()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
    }

    int fd() const { return fd_; }

    [[noreturn]] void Fail(const std::string& what, int error) const
    {
        if (createErrors_)
            throw EFCreateError(Format("Cannot create file \"%s\". %s", {*createErrors_, SysErrorMessage(error)}), error);
        Raise(what, error);
    }

    void Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail("Cannot write \"" + target_ + "\"", errno);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // False only when the target exists and replaceExisting is not set.
    bool Commit(bool replaceExisting)
    {
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            Fail("Cannot write \"" + target_ + "\"", errno);
        }
        fd_ = -1;
        if (replaceExisting ? ::rename(path_.c_str(), target_.c_str()) != 0
                            : !RenameNoReplace(path_, target_)) {
            if (!replaceExisting && errno == EEXIST) return false;
            Fail("Cannot create \"" + target_ + "\"", errno);
        }
        committed_ = true;
        return true;
    }

private:
    std::string target_;
    const std::string* createErrors_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

// The file a link names, through every link on the way, so that a save replaces the file and
// keeps the link; a link that leads nowhere (or in a circle) is replaced itself.
std::string FollowLinks(const std::string& fileName)
{
    std::string path = fileName;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return path;
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : ExtractFilePath(path) + link;
    }
    return fileName;
}

}  // namespace

void SavePrivateFileAtomically(const std::string& fileName, std::string_view bytes)
{
    // The rename would replace a read-only file as well: it is refused as a write into it would be.
    if (IsReadOnlyFile(fileName))
        throw EInOutError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(EACCES));
    const std::string folder = ExtractFileDir(fileName);
    if (!folder.empty() && !ForceDirectories(folder)) Raise("Cannot create the folder of \"" + fileName + "\"", errno);
    TemporaryBeside file(fileName, 0600);
    file.Write(bytes);
    file.Commit(true);
}

void SaveFileAtomically(const std::string& fileName, std::string_view bytes, TNewFileAccess access)
{
    const std::string target = FollowLinks(fileName);
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    // The rename would replace a read-only file as well: it is refused as a write into it would be.
    if (existed && IsReadOnlyFile(target))
        throw EFCreateError(Format("Cannot create file \"%s\". %s", {fileName, SysErrorMessage(EACCES)}), EACCES);
    // A file saved over keeps its mode; a new one is private, or made as any program makes a file
    // (0666 less the umask).
    TemporaryBeside file(target, !existed && access == TNewFileAccess::UserDocument ? 0666 : 0600, &fileName);
    if (existed && ::fchmod(file.fd(), st.st_mode & 07777) != 0) file.Fail("", errno);
    file.Write(bytes);
    file.Commit(true);
}

bool CreatePrivateFileAtomically(const std::string& fileName, std::string_view bytes)
{
    TemporaryBeside file(fileName, 0600);
    file.Write(bytes);
    return file.Commit(false);
}

void CopyFileKeepingTime(const std::string& source, const std::string& target, bool replaceExisting)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) Raise("Cannot open \"" + source + "\"", errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st {};
    if (::fstat(in, &st) != 0) Raise("Cannot read \"" + source + "\"", errno);
    if (!S_ISREG(st.st_mode)) Raise("Cannot copy \"" + source + "\"", EINVAL);
    TemporaryBeside out(target, 0600);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Raise("Cannot read \"" + source + "\"", errno);
        if (n == 0) break;
        out.Write(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // The source's permissions without write access for others; the time last, after all writes.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(out.fd(), st.st_mode & 0755) != 0 || ::futimens(out.fd(), times) != 0)
        Raise("Cannot set the time of \"" + target + "\"", errno);
    out.Commit(replaceExisting);
}

}  // namespace kelvara::platform
