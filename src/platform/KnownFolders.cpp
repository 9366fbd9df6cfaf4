/*
 * Finds the user's home, data, config, cache and documents folders on Linux and publishes most of
 * them under Windows-style environment names. Each lookup prefers a variable and falls back to a
 * path below the home folder, with user-dirs.dirs consulted in between for documents. An empty
 * string stands for a folder that could not be found. GetMyDocumentsFolder reads only the
 * published variable, so the fill has to run first for the XDG location to show there.
 */
#include "platform/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "platform/Environment.h"
#include "platform/TempFolder.h"

namespace kelvara::platform {

namespace {

std::string Variable(const char* name)
{
    return GetEnvironmentVariable(name).value_or(std::string());
}

// The XDG rules ignore relative paths in these variables.
std::string XdgFolder(const char* variable, const char* belowHome)
{
    const std::string value = Variable(variable);
    if (!value.empty() && value.front() == '/') {
        return value;
    }
    const std::string home = HomeFolder();
    // Without a home the result stays empty; joining anyway would give "/.config" at the root.
    return home.empty() ? std::string() : home + "/" + belowHome;
}

// The documents entry of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" (absolute or $HOME/...).
std::string UserDirsDocuments(const std::string& configHome, const std::string& home)
{
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        // The key has to start the line, so a commented-out entry is passed over, and the first
        // match decides.
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            // With home "/home/user", "$HOME/Documents" loses its first five characters and
            // becomes "/home/user/Documents".
            value = home + value.substr(5);
        }
        return !value.empty() && value.front() == '/' ? value : std::string();
    }
    return {};
}

void FillIfEmpty(const char* name, const std::string& value)
{
    // A value already set wins, and an unknown folder leaves the variable as it was.
    if (Variable(name).empty() && !value.empty()) {
        SetEnvironmentVariable(name, value);
    }
}

}  // namespace

std::string HomeFolder()
{
    const std::string home = Variable("HOME");
    if (!home.empty()) {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The call can return 0 with found null when the user has no entry, so both are checked.
    // pw_dir points into buffer and is copied into the returned string before buffer goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

std::string XdgDataHome()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string XdgConfigHome()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string XdgCacheHome()
{
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::string XdgDocumentsFolder()
{
    const std::string value = Variable("XDG_DOCUMENTS_DIR");
    if (!value.empty() && value.front() == '/') {
        return value;
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        return {};
    }
    const std::string fromFile = UserDirsDocuments(XdgConfigHome(), home);
    return fromFile.empty() ? home + "/Documents" : fromFile;
}

void FillWindowsFoldersFromXdg()
{
    FillIfEmpty(kLocalAppDataVar, XdgDataHome());
    FillIfEmpty(kAppDataVar, XdgConfigHome());
    FillIfEmpty(kMyDocumentsVar, XdgDocumentsFolder());
    FillIfEmpty(kProgramFilesVar, "/opt");
    FillIfEmpty(kAllUsersProfileVar, "/var/lib/Quorvane");
    // Fixed file names go into TEMP: a shared or foreign folder there would let others plant links.
    std::string privateTemp;
    for (const char* name : {kTempVar, kTmpVar}) {
        if (!IsPrivateFolder(Variable(name))) {
            // The folder is requested on first need, and TEMP and TMP then share the same path.
            if (privateTemp.empty()) {
                privateTemp = PrivateTempFolder();
            }
            SetEnvironmentVariable(name, privateTemp);
        }
    }
}

std::string GetMyDocumentsFolder()
{
    return Variable(kMyDocumentsVar);
}

}  // namespace kelvara::platform
