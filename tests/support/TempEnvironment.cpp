/*
 * Gives a test its own folders, environment variables, registry store, clock and machine zone, and
 * undoes this when the owning object goes. A TempRoot first makes its folders, then points the
 * variables at them through its ScopedEnvironment, which notes a variable's old value before
 * changing it. On destruction the folder is deleted in the destructor body and the variables come
 * back afterwards, when the env_ member is destroyed. The clock and zone objects install a pointer
 * to their own member and leave null behind, not the one installed before them.
 */
#include "support/TempEnvironment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/Environment.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"

namespace kelvara::test {

namespace fs = std::filesystem;

ScopedEnvironment::~ScopedEnvironment()
{
    for (const auto& [name, value] : saved_) {
        if (value) {
            platform::SetEnvironmentVariable(name, *value);
        } else {
            platform::UnsetEnvironmentVariable(name);
        }
    }
}

void ScopedEnvironment::remember(const std::string& name)
{
    // The first value noted wins: after set("X", "1") and set("X", "2") the destructor still
    // brings back what stood before "1".
    if (!saved_.count(name)) {
        saved_[name] = platform::GetEnvironmentVariable(name);
    }
}

void ScopedEnvironment::set(const std::string& name, std::string_view value)
{
    // Has to come before the change, or the new value would be noted as the one to restore.
    remember(name);
    platform::SetEnvironmentVariable(name, value);
}

void ScopedEnvironment::unset(const std::string& name)
{
    remember(name);
    platform::UnsetEnvironmentVariable(name);
}

namespace {

fs::path MakeTempRoot()
{
    std::string pattern = (fs::temp_directory_path() / "kelvara-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so pattern is the folder's path from here on.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // Resolves symbolic links, so paths built on the root also match where the system's temporary
    // folder is itself a link.
    return fs::canonical(pattern);
}

fs::path MakeFolder(const fs::path& path, bool privateFolder = false)
{
    fs::create_directories(path);
    if (privateFolder) {
        // Sets exactly 0700, whatever mode the umask gave the new folder.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
    }
    return path;
}

}  // namespace

TempRoot::TempRoot() : root_(MakeTempRoot())
{
    const fs::path home = MakeFolder(root_ / "home");
    const std::string data = MakeFolder(home / ".local/share").string();
    const std::string config = MakeFolder(home / ".config").string();
    const std::string documents = MakeFolder(home / "Documents").string();
    const std::string temp = MakeFolder(root_ / "temp", true).string();
    env_.set("HOME", home.string());
    env_.set("XDG_DATA_HOME", data);
    env_.set("XDG_CONFIG_HOME", config);
    env_.set("XDG_CACHE_HOME", MakeFolder(home / ".cache").string());
    env_.set("XDG_STATE_HOME", MakeFolder(home / ".local/state").string());
    env_.set("XDG_DOCUMENTS_DIR", documents);
    env_.set("XDG_RUNTIME_DIR", MakeFolder(root_ / "run", true).string());
    env_.set(platform::kLocalAppDataVar, data);
    env_.set(platform::kAppDataVar, config);
    env_.set(platform::kMyDocumentsVar, documents);
    env_.set(platform::kTempVar, temp);
    env_.set(platform::kTmpVar, temp);
    env_.set(platform::kProgramFilesVar, MakeFolder(root_ / "opt").string());
    env_.set(platform::kAllUsersProfileVar, MakeFolder(root_ / "ProgramData").string());
    platform::SetRegistryFolder((root_ / "registry").string());
}

void TempRoot::unsetWindowsFolders()
{
    // Goes through env_, which noted the outer values in the constructor, so they still return at
    // the end.
    for (const char* name : {platform::kLocalAppDataVar, platform::kAppDataVar, platform::kMyDocumentsVar,
                             platform::kProgramFilesVar, platform::kAllUsersProfileVar, platform::kTempVar,
                             platform::kTmpVar}) {
        env_.unset(name);
    }
}

TempRoot::~TempRoot()
{
    platform::SetRegistryFolder({});
    // With an error_code a failed removal is ignored; an exception leaving a destructor would end
    // the whole test program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path TempRoot::unwritablePath(std::string_view below) const
{
    const fs::path blocker = root_ / "blocker";
    // Made on the first call and reused by later ones.
    if (!fs::exists(blocker)) writeFile("blocker", "a file, not a folder");
    return blocker / below;
}

fs::path TempRoot::writeFile(std::string_view relative, std::string_view content) const
{
    const fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    return file;
}

ScopedFixedClock::ScopedFixedClock(TDateTime utc) : clock_(utc)
{
    // The installed pointer refers to this object's member, so the object must stay in place while
    // it is installed.
    platform::Clock::setCurrent(&clock_);
}

ScopedFixedClock::~ScopedFixedClock()
{
    platform::Clock::setCurrent(nullptr);
}

ScopedMachineZone::ScopedMachineZone(const std::string& ianaId) : zone_(ianaId)
{
    platform::MachineTimeZone::setCurrent(&zone_);
}

ScopedMachineZone::~ScopedMachineZone()
{
    platform::MachineTimeZone::setCurrent(nullptr);
}

}  // namespace kelvara::test
