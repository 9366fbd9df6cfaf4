// The per-user private temporary folder (the platform's TEMP). Files with fixed names are written
// there (trace files, fallback logs), so it must never be a folder that other users can write to:
// it is created with mode 0700 and its owner is checked, never a shared fixed name in /tmp.
#pragma once

#include <string>

#include "platform/Exception.h"

namespace kelvara::platform {

// A failed system call, with the system's message.
KELVARA_EXCEPTION(EOSError, Exception);

// The default private folder: <XDG_CACHE_HOME or ~/.cache>/kelvara-temp, created if needed. Without
// any home folder, or where that folder cannot be created or is no folder of this user (another
// user's, a file, a link), a fresh folder with a random name in the system's temporary folder
// (TMPDIR, else /tmp), one a run. Raises Exception, naming each folder and why, when neither can be had.
std::string PrivateTempFolder();
// True for an existing folder (not a link) owned by this user that nobody else may enter.
bool IsPrivateFolder(const std::string& path);
// TMP, else TEMP, else PrivateTempFolder(), with a trailing delimiter.
std::string GetTempPath();

// Creates a new empty file (0600) with a unique name made of prefix, random characters and suffix in
// folder (which ends with a delimiter), and answers its path. Raises EOSError with the system's message.
std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix, const std::string& suffix = {});
// Creates a new folder (0700) named prefix and random characters in folder (which ends with a
// delimiter) and answers its path with a trailing delimiter. Raises EOSError with the system's message.
std::string CreateUniqueTempFolder(const std::string& folder, const std::string& prefix);

}  // namespace kelvara::platform
