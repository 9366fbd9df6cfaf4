// Files that appear whole or not at all: the content goes to a temporary file beside the target,
// which is renamed over it once complete, so a failure or a crash never leaves a half-written file
// under the target's name.
#pragma once

#include <string>
#include <string_view>

namespace kelvara::platform {

// Writes bytes as the new content of fileName, readable by the owner only (0600); missing folders
// are created 0700. A read-only file (IsReadOnlyFile) is refused. Raises EInOutError naming the
// file and the reason.
void SavePrivateFileAtomically(const std::string& fileName, std::string_view bytes);

// Creates fileName (0600) holding bytes, unless a file of that name exists: the name appears with
// its whole content or not at all, so of several processes creating it at once exactly one does,
// and no other sees it before its content is there. False when the file existed; its folder must
// exist. Raises EInOutError naming the file and the reason.
bool CreatePrivateFileAtomically(const std::string& fileName, std::string_view bytes);

// Copies the regular file source to target with source's modification time (a later comparison of
// the two times must see them equal). Without replaceExisting an existing target is never
// replaced. Raises EInOutError naming the files and the reason; the target is then unchanged.
void CopyFileKeepingTime(const std::string& source, const std::string& target, bool replaceExisting);

}  // namespace kelvara::platform
