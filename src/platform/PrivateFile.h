// Files and folders that hold the user's logs: folders are created 0700 and files 0600, and a file is
// never opened through a symbolic link nor used unless it is a regular file, so another local user
// can neither read them nor redirect a write elsewhere, and a FIFO planted at a name cannot stall.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace kelvara {

KELVARA_EXCEPTION(EInOutError, Exception);

namespace platform {

// Opens path for writing with the given extra flags (O_APPEND or O_TRUNC), creating it 0600 when
// missing. The open never blocks (a FIFO without a reader is refused at once) and never follows a
// link, and what it opened must be a regular file: a FIFO with a reader, a device or a folder is
// refused too. Raises EInOutError.
int OpenPrivateFile(const std::string& path, int flags);

// Creates dir and its missing parents (mode 0700). True when dir is a folder afterwards; otherwise
// errno holds the error of the call that failed (left as it was when a file stands in the way).
bool ForceDirectories(const std::string& dir);
// Appends the parts to the file open at fd (with O_APPEND) in one write, so that other processes
// appending to the same file see them whole. What a short write (a full disk) put into the file is
// cut off again: no part of them stays behind. Answers 0, or the errno of the failure (for a short
// write EFBIG at the file-size limit, else ENOSPC); only interrupted writes are tried again.
int AppendWhole(int fd, std::initializer_list<std::string_view> parts);
// Appends data to path with AppendWhole, creating the file (0600) when missing. Raises EInOutError.
void AppendFile(const std::string& path, std::string_view data);
// Creates path anew, emptying an existing file, and writes data. Raises EInOutError.
void RewriteFile(const std::string& path, std::string_view data);
// Renames from to to, refusing when to exists (a rename on Linux would silently replace it); errno
// is EEXIST then.
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
}  // namespace kelvara
