#include "platform/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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

std::string MakePrivate(const fs::path& folder)
{
    // Parents we create under the home folder (~/.cache itself, often) are private too.
    ForceDirectories(folder.parent_path().string());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw Exception("Cannot create the temporary folder " + folder.string() + ": " + SysErrorMessage(errno));
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        throw Exception("The temporary folder " + folder.string() + " is not a folder of this user");
    }
    // Ours but opened up (by hand, or by an old umask): close it again.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        throw Exception("Cannot protect the temporary folder " + folder.string() + ": " + SysErrorMessage(errno));
    }
    return folder.string();
}

}  // namespace

std::string PrivateTempFolder()
{
    const std::string cache = XdgCacheHome();
    if (!cache.empty()) {
        return MakePrivate(fs::path(cache) / "kelvara-temp");
    }
    std::string pattern = (fs::temp_directory_path() / "kelvara-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw Exception("Cannot create a temporary folder: " + SysErrorMessage(errno));
    }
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
