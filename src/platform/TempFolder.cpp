#include "platform/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"

namespace kelvara::platform {

namespace fs = std::filesystem;

bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

namespace {

// The private folder, created when missing; empty when it cannot be had, with the reason (the
// folder that could not be made or used, and why) in notCreated. What stands at its name and is
// not a folder of ours (left by a run as root, a file, a link) is neither used nor followed.
std::string MakePrivate(const fs::path& folder, std::string& notCreated)
{
    // Parents we create under the home folder (~/.cache itself, often) are private too.
    const std::string parent = folder.parent_path().string();
    errno = 0;
    if (!ForceDirectories(parent)) {
        notCreated = "Cannot create the folder " + parent + ": " + SysErrorMessage(errno != 0 ? errno : ENOTDIR);
        return {};
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        notCreated = "Cannot create the temporary folder " + folder.string() + ": " + SysErrorMessage(errno);
        return {};
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        notCreated = "The temporary folder " + folder.string() + " is not a folder of this user";
        return {};
    }
    // Ours but opened up (by hand, or by an old umask): close it again.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        notCreated = "Cannot protect the temporary folder " + folder.string() + ": " + SysErrorMessage(errno);
        return {};
    }
    return folder.string();
}

}  // namespace

std::string PrivateTempFolder()
{
    // Where the cache folder cannot be written (read-only, or a file in its place) or its
    // kelvara-temp is not ours (left by a run as root), a fresh folder of the system's temporary
    // folder serves this run.
    std::string notCreated;
    if (const std::string cache = XdgCacheHome(); !cache.empty()) {
        if (std::string folder = MakePrivate(fs::path(cache) / "kelvara-temp", notCreated); !folder.empty()) {
            return folder;
        }
        notCreated += "; nor one in the system's temporary folder ";
    } else {
        notCreated = "Cannot create a temporary folder in the system's temporary folder ";
    }
    // TMPDIR, not TMP or TEMP: those are the Windows names, which this folder is to fill.
    const std::string system = GetEnvironmentVariable("TMPDIR").value_or(std::string());
    const std::string base = IncludeTrailingPathDelimiter(system.empty() ? "/tmp" : system);
    // One such folder a run, shared by every caller, so that a run leaves one folder behind, not
    // one a call. Never destroyed: it may be asked for while the process exits.
    static std::mutex* const fallbackLock = new std::mutex;
    static std::string* const fallback = new std::string;
    const std::lock_guard<std::mutex> lock(*fallbackLock);
    if (ExtractFilePath(*fallback) == base && IsPrivateFolder(*fallback)) {
        return *fallback;
    }
    std::string pattern = base + "kelvara-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        throw Exception(notCreated + base + ": " + SysErrorMessage(errno));
    }
    *fallback = pattern;
    return pattern;
}

std::string GetTempPath()
{
    for (const char* name : {kTmpVar, kTempVar}) {
        const std::string value = GetEnvironmentVariable(name).value_or(std::string());
        if (!value.empty()) {
            return IncludeTrailingPathDelimiter(value);
        }
    }
    return IncludeTrailingPathDelimiter(PrivateTempFolder());
}

std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    std::string name = folder + prefix + "XXXXXX" + suffix;
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        const int error = errno;
        throw EOSError(SysErrorMessage(error) + " (" + folder + prefix + "..." + suffix + ")");
    }
    ::close(fd);
    return name;
}

std::string CreateUniqueTempFolder(const std::string& folder, const std::string& prefix)
{
    std::string name = folder + prefix + "XXXXXX";
    if (!::mkdtemp(name.data())) {
        const int error = errno;
        throw EOSError(SysErrorMessage(error) + " (" + folder + prefix + "...)");
    }
    return name + "/";
}

}  // namespace kelvara::platform
