#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FileDetails.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"

namespace kelvara::platform {

namespace {

[[noreturn]] void Raise(const std::string& what, int error)
{
    throw EInOutError(what + ": " + SysErrorMessage(error));
}

// A temporary file beside the target (mode 0600), removed again unless committed.
class TemporaryBeside {
public:
    explicit TemporaryBeside(const std::string& target) : target_(target)
    {
        path_ = ExtractFilePath(target) + "." + ExtractFileName(target) + ".XXXXXX";
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0) Raise("Cannot create a temporary file for \"" + target + "\"", errno);
    }
    ~TemporaryBeside()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
    }

    int fd() const { return fd_; }

    void Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Raise("Cannot write \"" + target_ + "\"", errno);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // False only when the target exists and replaceExisting is not set.
    bool Commit(bool replaceExisting)
    {
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            Raise("Cannot write \"" + target_ + "\"", errno);
        }
        fd_ = -1;
        if (replaceExisting ? ::rename(path_.c_str(), target_.c_str()) != 0
                            : !RenameNoReplace(path_, target_)) {
            if (!replaceExisting && errno == EEXIST) return false;
            Raise("Cannot create \"" + target_ + "\"", errno);
        }
        committed_ = true;
        return true;
    }

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

void SavePrivateFileAtomically(const std::string& fileName, std::string_view bytes)
{
    // The rename would replace a read-only file as well: it is refused as a write into it would be.
    if (IsReadOnlyFile(fileName))
        throw EInOutError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(EACCES));
    const std::string folder = ExtractFileDir(fileName);
    if (!folder.empty() && !ForceDirectories(folder)) Raise("Cannot create the folder of \"" + fileName + "\"", errno);
    TemporaryBeside file(fileName);
    file.Write(bytes);
    file.Commit(true);
}

bool CreatePrivateFileAtomically(const std::string& fileName, std::string_view bytes)
{
    TemporaryBeside file(fileName);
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
    TemporaryBeside out(target);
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
