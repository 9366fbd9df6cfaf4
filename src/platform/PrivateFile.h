// Files and folders that hold the user's logs: folders are created 0700 and files 0600, and a file is
// never opened through a symbolic link, so another local user can neither read them nor redirect a
// write elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace kelvara {

KELVARA_EXCEPTION(EInOutError, Exception);

namespace platform {

// A file opened for appending (created 0600 when missing, never through a link) and closed again
// when the object goes: one open per entry, with the size known before the write.
class AppendingFile {
public:
    explicit AppendingFile(const std::string& path);  // raises EInOutError
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;
    ~AppendingFile();

    std::int64_t Size() const;  // raises EInOutError
    // Writes data in one call (appends are then whole even with other writers).
    void Write(std::string_view data);
    void Close();  // raises EInOutError when the close reports an error

private:
    std::string path_;
    int fd_ = -1;
};

// Creates dir and its missing parents (mode 0700). True when dir is a folder afterwards.
bool ForceDirectories(const std::string& dir);
// Appends data to path in one write, creating the file (0600) when missing. Raises EInOutError.
void AppendFile(const std::string& path, std::string_view data);
// Creates path anew, emptying an existing file, and writes data. Raises EInOutError.
void RewriteFile(const std::string& path, std::string_view data);
// Renames from to to, refusing when to exists (a rename on Linux would silently replace it).
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
}  // namespace kelvara
