/*
 * Describes a file in Windows terms by translating what lstat, stat, statfs and statx report. The
 * queries share no state, and those returning bool for success leave the caller to handle a
 * failure. GetFileAttributes looks at a link itself but takes its read-only bit from
 * IsReadOnlyFile, which follows the link, so a link to a read-only file carries both bits.
 */
#include "platform/FileDetails.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "platform/Paths.h"

namespace kelvara::platform {

namespace {

// f_type values not in linux/magic.h on every system.
constexpr long CifsMagic = 0xFF534D42;
constexpr long Smb2Magic = 0xFE534D42;
constexpr long FuseMagic = 0x65735546;
constexpr long VfatMagic = 0x4d44;
constexpr long ExfatMagic = 0x2011BAB0;
constexpr long NtfsMagic = 0x5346544e;
constexpr long IsoMagic = 0x9660;

TDateTime ToDateTime(const struct statx_timestamp& t)
{
    // TDateTime counts in days, so 12 hours past the epoch adds 0.5 to UnixDateDelta.
    return UnixDateDelta + (static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9) / SecsPerDay;
}

}  // namespace

bool GetFileAttributes(const std::string& path, std::uint32_t& attributes)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        attributes |= faSymLink;
    } else if (S_ISDIR(st.st_mode)) {
        attributes |= faDirectory;
    }
    if (IsReadOnlyFile(path)) {
        attributes |= faReadOnly;
    }
    const std::string name = ExtractFileName(path);
    // A path ending in "/" yields an empty name, so the length is tested before the first
    // character.
    if (!name.empty() && name[0] == '.') {
        attributes |= faHidden;
    }
    if (attributes == 0) {
        attributes = faNormal;
    }
    return true;
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    // The mode test comes first because access() succeeds for root even without write bits. Other
    // access() errors, such as EROFS on a read-only mount, do not count as read-only.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           (::access(path.c_str(), W_OK) != 0 && errno == EACCES);
}

bool GetFileSystemFlags(const std::string& path, FileSystemFlags& flags, std::string& error)
{
    std::string probe = path;
    struct statfs fs {};
    // Climbs towards the root while the path is missing: for "/a/b/c" with just "/a" present it
    // tries "/a/b/c", "/a/b", then "/a". An error other than ENOENT ends the search at once.
    while (::statfs(probe.c_str(), &fs) != 0) {
        const auto slash = probe.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos || probe == "/") {
            error = SysErrorMessage(errno);
            return false;
        }
        // Cutting "/a" at slash 0 would leave an empty path, which statfs rejects, so the root is
        // named explicitly.
        probe = slash == 0 ? "/" : probe.substr(0, slash);
    }
    const long type = static_cast<long>(fs.f_type);
    const bool foldsCase = type == VfatMagic || type == ExfatMagic || type == NtfsMagic;
    flags.network = type == NFS_SUPER_MAGIC || type == SMB_SUPER_MAGIC || type == CifsMagic ||
                    type == Smb2Magic || type == FuseMagic;
    flags.local = !flags.network;
    flags.caseSensitive = !foldsCase;
    flags.casePreserving = true;
    flags.removable = type == IsoMagic;
    flags.symLinks = !foldsCase && type != IsoMagic;
    return true;
}

bool GetFileTimes(const std::string& path, FileTimes& times)
{
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        return false;
    }
    times.lastAccess = ToDateTime(st.stx_atime);
    times.lastWrite = ToDateTime(st.stx_mtime);
    // Not every file system records a birth time; the status change is the nearest stand-in.
    times.created = ToDateTime((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
    return true;
}

}  // namespace kelvara::platform
