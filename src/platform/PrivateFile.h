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

// Creates dir and its missing parents (mode 0700). True when dir is a folder afterwards.
bool ForceDirectories(const std::string& dir);
// Appends data to path in one write, creating the file (0600) when missing. Raises EInOutError.
void AppendFile(const std::string& path, std::string_view data);
// Creates path anew, emptying an existing file, and writes data. Raises EInOutError.
void RewriteFile(const std::string& path, std::string_view data);
// The size of path: 0 when it does not exist, -1 when it cannot be opened.
std::int64_t FileSizeOrError(const std::string& path);
// Renames from to to, refusing when to exists (a rename on Linux would silently replace it).
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
}  // namespace kelvara
