/*
 * Reads and writes files through raw descriptors, turning system errors into exceptions that carry
 * the errno value. TFileStream owns one descriptor from constructor to destructor and repeats
 * interrupted or partial transfers, so its callers see whole counts. ReadRegularFile works apart
 * from the stream: it opens, inspects and then reads a file in one call, with a size limit that
 * defaults to a process-wide setting.
 */
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/FileDetails.h"
#include "platform/Format.h"


namespace kelvara::platform {

namespace {

// Raises EFileStreamError for the failed operation with errno as it stands.
[[noreturn]] void RaiseStreamError(const char* operation)
{
    // Saved first, since building the message may overwrite errno.
    const int error = errno;
    throw EFileStreamError(Format("Stream %s error (%s)", {operation, SysErrorMessage(error)}), error);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName)
{
    int flags = O_CLOEXEC;
    // fmCreate must be tested before the access bits: its low two bits are 0, so it would
    // otherwise open read-only. The sharing flags 0x20 and 0x40 lie outside both masks and drop
    // out here.
    if ((mode & 0xFF00) == fmCreate)
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if ((mode & 3) == fmOpenWrite)
        flags |= O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    do
        fd_ = ::open(fileName.c_str(), flags, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        // The value is used twice below, and producing the text could alter errno in between.
        int error = errno;
        if ((mode & 0xFF00) == fmCreate)
            throw EFCreateError(Format("Cannot create file \"%s\". %s", {fileName, SysErrorMessage(error)}), error);
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, SysErrorMessage(error)}), error);
    }
    // Opening a folder for reading succeeds on Linux and would fail only at the first read, so it
    // is refused here.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed before the throw.
        fd_ = -1;
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, SysErrorMessage(EISDIR)}), EISDIR);
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    std::size_t done = 0;
    // One read may deliver less than asked without being at the end, as with a pipe. The loop goes
    // on until count is reached or read answers 0, so a short result means the end.
    while (done < count) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseStreamError("read");
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void TFileStream::Write(const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    // A write can stop part way, for instance on a nearly full disk; the next pass continues from
    // there and receives the actual error.
    while (done < count) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseStreamError("write");
        done += static_cast<std::size_t>(n);
    }
}

std::int64_t TFileStream::Seek(std::int64_t offset, Origin origin)
{
    int whence = origin == Origin::Beginning ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0)
        RaiseStreamError("seek");
    return pos;
}

std::int64_t TFileStream::Size()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        RaiseStreamError("size");
    return st.st_size;
}

std::string TFileStream::ReadToEnd()
{
    std::string result;
    char chunk[65536];
    for (;;) {
        std::size_t n = Read(chunk, sizeof chunk);
        result.append(chunk, n);
        // Read returns less than a full chunk only at the end. A file of exactly 65536 bytes takes
        // a second pass, which reads 0 bytes.
        if (n < sizeof chunk)
            break;
    }
    return result;
}

namespace {
// Atomic so that threads may read and change it at once; relaxed order suffices because no other
// data depends on it.
std::atomic<std::int64_t> maxInputFileSize{64 * 1024 * 1024};
}

std::int64_t MaxInputFileSize()
{
    return maxInputFileSize.load(std::memory_order_relaxed);
}

void SetMaxInputFileSize(std::int64_t bytes)
{
    maxInputFileSize.store(bytes, std::memory_order_relaxed);
}

std::string ReadRegularFile(const std::string& fileName, std::int64_t maxBytes)
{
    // Builds the exception and leaves the throw to the caller, so that each refusal is visibly an
    // exit.
    auto refuse = [&](const std::string& reason, int error) -> EFOpenError {
        return EFOpenError(Format("Cannot open file \"%s\". %s", {fileName, reason}), error);
    };
    int fd;
    do
        fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int error = errno;
        throw refuse(SysErrorMessage(error), error);
    }
    // Closes the descriptor on the normal return and on each throw below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int error = errno;
        throw refuse(SysErrorMessage(error), error);
    }
    // The type is settled before the size, as st_size is meaningful as a content length for
    // regular files but not for pipes or devices.
    if (S_ISDIR(st.st_mode))
        throw refuse("It is a folder, not a file.", EISDIR);
    if (!S_ISREG(st.st_mode))
        throw refuse("It is not a regular file (a pipe, socket or device).", EINVAL);
    // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly maxBytes is accepted.
    if (st.st_size > maxBytes)
        throw refuse(Format("It is larger than the limit of %d bytes.", {maxBytes}), EFBIG);
    std::string result(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    // A file that grows while it is read is cut at the size it had when opened (plus nothing more
    // than the limit allows); one that shrinks ends early.
    while (done < result.size()) {
        ssize_t n = ::read(fd, result.data() + done, result.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int error = errno;
            throw refuse(SysErrorMessage(error), error);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Drops the zero bytes left over when the file shrank during reading.
    result.resize(done);
    return result;
}

}  // namespace kelvara::platform
