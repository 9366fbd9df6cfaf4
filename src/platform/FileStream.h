// A file opened for reading or writing, in the shape of the platform's file stream: the mode
// constants, and EFOpenError / EFCreateError carrying the system error when opening fails.
// Sharing flags are accepted for callers' sake; Linux has no mandatory sharing, so they are not
// enforced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace kelvara::platform {

class EFileStreamError : public Exception {
public:
    EFileStreamError(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    const char* ClassName() const override { return "EFileStreamError"; }
    // The errno value of the failure.
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

class EFOpenError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
    const char* ClassName() const override { return "EFOpenError"; }
};

class EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
    const char* ClassName() const override { return "EFCreateError"; }
};

class TFileStream {
public:
    static constexpr unsigned fmOpenRead = 0x0000;
    static constexpr unsigned fmOpenWrite = 0x0001;
    static constexpr unsigned fmOpenReadWrite = 0x0002;
    static constexpr unsigned fmShareDenyWrite = 0x0020;
    static constexpr unsigned fmShareDenyNone = 0x0040;
    static constexpr unsigned fmCreate = 0xFF00;  // create or truncate, then read and write

    enum class Origin { Beginning, Current, End };

    // Raises EFCreateError (fmCreate) or EFOpenError with the message the platform writes:
    // Cannot create file "name". reason / Cannot open file "name". reason
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    const std::string& FileName() const { return fileName_; }
    // Both raise EFileStreamError on a system error; Read answers fewer bytes at the end.
    std::size_t Read(void* buffer, std::size_t count);
    void Write(const void* buffer, std::size_t count);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    std::int64_t Seek(std::int64_t offset, Origin origin);
    std::int64_t Position() { return Seek(0, Origin::Current); }
    std::int64_t Size();
    // All bytes from the current position to the end.
    std::string ReadToEnd();

private:
    std::string fileName_;
    int fd_ = -1;
};

// The largest outside file (document, language or INI file) that is read into memory; a setting,
// 64 MB by default. Larger files are refused before anything is allocated.
std::int64_t MaxInputFileSize();
void SetMaxInputFileSize(std::int64_t bytes);

// Reads the whole of fileName, which must be a regular file of at most maxBytes: it is opened
// without blocking (a FIFO with no writer cannot stall the reader), and a FIFO, device or folder is
// refused, as is a larger file, before its content is read. Raises EFOpenError naming the file and
// the reason in words.
std::string ReadRegularFile(const std::string& fileName, std::int64_t maxBytes = MaxInputFileSize());

// Who may read a file that a save creates: the user alone (0600: the program's own per-user files),
// or whoever may read the user's other files (the umask decides, as for a file that any other
// program makes: a document the user names).
enum class TNewFileAccess { Private, UserDocument };

// Writes bytes as the whole new content of fileName through a temporary file in the same folder
// that replaces the old file only when complete, so a failed write leaves the old file intact. A new
// file gets the access given; an existing one keeps its mode, and a read-only one (IsReadOnlyFile)
// is refused. A link is followed to the file it names. The name is taken byte for byte (one that is
// not UTF-8 is saved in place). Raises EFCreateError naming the file and the system's reason.
// (AtomicFile.cpp, beside the other atomic saves.)
void SaveFileAtomically(const std::string& fileName, std::string_view bytes,
                        TNewFileAccess access = TNewFileAccess::Private);

}  // namespace kelvara::platform
