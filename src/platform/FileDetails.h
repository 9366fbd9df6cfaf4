// What the system tells about a file, in the shape of the Windows file and volume queries.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DateTime.h"

namespace kelvara::platform {

// Windows file attribute bits.
enum : std::uint32_t {
    faReadOnly = 0x1,
    faHidden = 0x2,
    faSysFile = 0x4,
    faVolumeID = 0x8,
    faDirectory = 0x10,
    faArchive = 0x20,
    faNormal = 0x80,
    faTemporary = 0x100,
    faSymLink = 0x400,
    faCompressed = 0x800,
    faEncrypted = 0x4000,
    faVirtual = 0x10000,
};

// The attributes of path (not following a final symbolic link); false when they cannot be read.
// Linux has no such bits: read-only is IsReadOnlyFile, hidden is a leading "." and a plain file
// without any of them is faNormal.
bool GetFileAttributes(const std::string& path, std::uint32_t& attributes);

// Whether path names an existing file that this user may not write, or that has none of its write
// bits set: root passes every permission check, yet a file whose write bits were all taken away
// was made read-only on purpose, as the read-only attribute stops an administrator on Windows.
bool IsReadOnlyFile(const std::string& path);

struct FileSystemFlags {
    bool caseSensitive = false;
    bool casePreserving = false;
    bool local = false;
    bool network = false;
    bool removable = false;
    bool symLinks = false;
};

// The file system holding path (or its nearest existing folder); on failure error holds the reason.
bool GetFileSystemFlags(const std::string& path, FileSystemFlags& flags, std::string& error);

struct FileTimes {
    TDateTime created = 0, lastAccess = 0, lastWrite = 0;  // UTC
};

// The three times of path; false (with errno set) when they cannot be read.
bool GetFileTimes(const std::string& path, FileTimes& times);

}  // namespace kelvara::platform
