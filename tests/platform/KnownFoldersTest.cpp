/*
 * Checks how the Windows folder variables are filled from the XDG ones, and which temporary folder
 * counts as private to the user. The tests work through the environment: they set or unset
 * variables and plant files under the fixture's root folder, call the function, then read the
 * variables back or inspect a folder's mode and owner. Filling keeps usable values, so a test that
 * wants a name filled must unset it first. When the usual private folder cannot serve, a fallback
 * below TMPDIR is expected, which the tests point into their own root.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/KnownFolders.h"
#include "platform/TempFolder.h"
#include "support/TempEnvironment.h"

namespace kelvara::platform {
namespace {

namespace fs = std::filesystem;

class KnownFoldersTest : public test::TempEnvironmentTest {
protected:
    // An unset variable reads as a marker text, so a comparison with a real path fails readably
    // instead of throwing on an empty optional.
    std::string var(const char* name) { return GetEnvironmentVariable(name).value_or("<unset>"); }
    std::string home() { return (root().path() / "home").string(); }
};

TEST_F(KnownFoldersTest, FillsUnsetNamesFromTheXdgVariables)
{
    root().unsetWindowsFolders();
    env().set(kAppDataVar, "");  // empty counts as unset
    FillWindowsFoldersFromXdg();
    EXPECT_EQ(var(kLocalAppDataVar), var("XDG_DATA_HOME"));
    EXPECT_EQ(var(kAppDataVar), var("XDG_CONFIG_HOME"));
    EXPECT_EQ(var(kMyDocumentsVar), var("XDG_DOCUMENTS_DIR"));
    EXPECT_EQ(var(kProgramFilesVar), "/opt");
    EXPECT_EQ(var(kAllUsersProfileVar), "/var/lib/Quorvane");
    EXPECT_EQ(var(kTempVar), home() + "/.cache/kelvara-temp");
    EXPECT_EQ(var(kTmpVar), var(kTempVar));
    EXPECT_TRUE(IsPrivateFolder(var(kTempVar)));
    EXPECT_EQ(GetMyDocumentsFolder(), var("XDG_DOCUMENTS_DIR"));
}

TEST_F(KnownFoldersTest, KeepsWhatIsAlreadySet)
{
    env().set(kLocalAppDataVar, "/custom/local");
    // Read before the fill, so that the later comparison shows whether the fill changed it.
    const std::string temp = var(kTempVar);
    FillWindowsFoldersFromXdg();
    EXPECT_EQ(var(kLocalAppDataVar), "/custom/local");
    EXPECT_EQ(var(kTempVar), temp);  // the fixture's TEMP is private already
}

TEST_F(KnownFoldersTest, XdgDefaultsUnderHomeAndUserDirsFile)
{
    root().unsetWindowsFolders();
    // The fixture's XDG values must go first, or the defaults under the home folder would not be
    // reached.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"}) {
        env().unset(name);
    }
    // The XDG rules allow absolute paths only, so this value must count as if it were unset and
    // the default be used.
    env().set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(XdgDataHome(), home() + "/.local/share");
    EXPECT_EQ(XdgConfigHome(), home() + "/.config");
    EXPECT_EQ(XdgCacheHome(), home() + "/.cache");
    EXPECT_EQ(XdgDocumentsFolder(), home() + "/Documents");
    // Written only after the check for the plain default, so the same call must now give another
    // answer: the file has to be looked up afresh. The comment and the desktop entry must be
    // passed over, and $HOME in the value replaced by the home folder.
    root().writeFile("home/.config/user-dirs.dirs",
                     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(XdgDocumentsFolder(), home() + "/Dokumente");
    FillWindowsFoldersFromXdg();
    EXPECT_EQ(var(kLocalAppDataVar), home() + "/.local/share");
    EXPECT_EQ(var(kMyDocumentsVar), home() + "/Dokumente");
}

TEST_F(KnownFoldersTest, SharedOrForeignTempIsReplacedByThePrivateOne)
{
    const fs::path shared = root().path() / "shared";
    fs::create_directory(shared);
    // Set explicitly, as create_directory alone leaves the final mode to the umask.
    fs::permissions(shared, fs::perms::all);  // 0777, like /tmp
    env().set(kTempVar, shared.string());
    env().set(kTmpVar, "/tmp");
    // Both names are set here, yet they must be overwritten: a temporary folder is kept only when
    // it is private, unlike the other folders, which are kept as they stand.
    FillWindowsFoldersFromXdg();
    EXPECT_EQ(var(kTempVar), home() + "/.cache/kelvara-temp");
    EXPECT_EQ(var(kTmpVar), var(kTempVar));
}

TEST_F(KnownFoldersTest, PrivateTempFolderIsCreatedClosedAndChecked)
{
    const std::string folder = PrivateTempFolder();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Opens the folder to everybody, so the next call has to repair an existing folder, not just
    // create a missing one.
    fs::permissions(folder, fs::perms::all);
    EXPECT_FALSE(IsPrivateFolder(folder));
    EXPECT_EQ(PrivateTempFolder(), folder);  // closed again
    EXPECT_TRUE(IsPrivateFolder(folder));
}

// What stands where the private folder belongs and is no folder of this user is neither used nor
// followed nor touched: a fresh private folder of the system's temporary folder serves the run, and
// the start fills TEMP with it.
TEST_F(KnownFoldersTest, WhatIsNoFolderOfThisUserIsPassedOver)
{
    const fs::path system = root().path() / "system-tmp";
    fs::create_directories(system);
    env().set("TMPDIR", system.string());
    const fs::path planted = home() + "/.cache/kelvara-temp";
    const fs::path target = root().path() / "elsewhere";
    fs::create_directories(target);
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    // The lambdas hold references to the paths above, so the table must not outlive this test.
    const std::vector<Case> cases = {
        {"a link to a folder", [&] { fs::create_directory_symlink(target, planted); }},
        {"a file", [&] { root().writeFile("home/.cache/kelvara-temp", "a file"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a link this removes the link itself and leaves its target alone, so the second case
        // starts with an empty place and the target can still be checked.
        fs::remove_all(planted);
        fs::create_directories(planted.parent_path());
        c.plant();
        // Looks at the planted entry itself; fs::status would follow the link and report the
        // folder behind it.
        const fs::file_status before = fs::symlink_status(planted);
        const std::string folder = PrivateTempFolder();
        EXPECT_EQ(fs::path(folder).parent_path(), system);
        EXPECT_TRUE(IsPrivateFolder(folder));
        EXPECT_EQ(fs::symlink_status(planted).type(), before.type());
        // Nothing may have been created through the link.
        EXPECT_TRUE(fs::is_empty(target));
        // The direct call and the fill must agree on one fallback folder, so TEMP is cleared and
        // filled again.
        root().unsetWindowsFolders();
        FillWindowsFoldersFromXdg();
        EXPECT_EQ(var(kTempVar), folder);
    }
}

// Left behind by a run as root with this user's home (sudo -E): root gives it to another user here.
TEST_F(KnownFoldersTest, AnotherUsersFolderIsPassedOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const fs::path system = root().path() / "system-tmp";
    fs::create_directories(system);
    env().set("TMPDIR", system.string());
    const fs::path foreign = home() + "/.cache/kelvara-temp";
    fs::create_directories(foreign);
    // Mode 0700 is what a private folder should have, so after the chown only the owner is left as
    // a reason to refuse it.
    fs::permissions(foreign, fs::perms::owner_all);
    // An ASSERT, because without the change of owner the folder would be acceptable and the checks
    // below would mean nothing.
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    root().unsetWindowsFolders();
    FillWindowsFoldersFromXdg();
    const std::string folder = var(kTempVar);
    EXPECT_EQ(fs::path(folder).parent_path(), system);
    EXPECT_TRUE(IsPrivateFolder(folder));
    struct stat st {};
    ASSERT_EQ(::stat(foreign.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << "left as it was";
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// ~/.cache and whatever else we create on the way to the private folder are private as well.
TEST_F(KnownFoldersTest, PrivateTempFolderCreatesItsParentsPrivate)
{
    // Neither "new-cache" nor "deeper" exists yet, so two parents have to be created besides the
    // folder itself.
    const fs::path cache = root().path() / "home/new-cache/deeper";
    env().set("XDG_CACHE_HOME", cache.string());
    // With umask 022 a folder made with the usual mode 0777 would end up as 0755, so 0700 below
    // proves that the mode was asked for. The umask belongs to the whole process and is put back
    // before any check can leave the test.
    const mode_t old = ::umask(022);
    const std::string folder = PrivateTempFolder();
    ::umask(old);
    EXPECT_EQ(folder, (cache / "kelvara-temp").string());
    for (const fs::path& created : {cache.parent_path(), cache, fs::path(folder)}) {
        struct stat st {};
        ASSERT_EQ(::stat(created.c_str(), &st), 0) << created;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << created;
    }
}

// A cache folder that cannot be written (a file in its place; a read-only one for a user): a fresh
// private folder of the system's temporary folder. Where nothing can be made, each folder tried is
// named with the reason.
TEST_F(KnownFoldersTest, PrivateTempFolderFallsBackToTheSystemsTemporaryFolder)
{
    env().set("XDG_CACHE_HOME", root().unwritablePath("cache").string());
    const fs::path system = root().path() / "system-tmp";
    fs::create_directories(system);
    env().set("TMPDIR", system.string());
    const std::string folder = PrivateTempFolder();
    EXPECT_EQ(fs::path(folder).parent_path(), system);
    // A prefix test: rfind with position 0 can only match at the very start.
    EXPECT_EQ(fs::path(folder).filename().string().rfind("kelvara-", 0), 0u) << folder;
    EXPECT_TRUE(IsPrivateFolder(folder));
    EXPECT_EQ(PrivateTempFolder(), folder);  // one folder a run, whoever asks
    // fs::remove deletes only an empty folder, so this also relies on nothing having been put into
    // it.
    fs::remove(folder);
    EXPECT_NE(PrivateTempFolder(), folder);  // made afresh when it went away

    // A fallback folder from the call above may still exist under the old TMPDIR, but the call
    // must go by the new value and raise.
    env().set("TMPDIR", root().unwritablePath("tmp").string());
    try {
        PrivateTempFolder();
        ADD_FAILURE() << "no folder could be made";
    } catch (const Exception& e) {
        const std::string blocker = (root().path() / "blocker").string();
        EXPECT_EQ(e.Message(), "Cannot create the folder " + blocker + "/cache: Not a directory; nor one in the "
                               "system's temporary folder " + blocker + "/tmp/: Not a directory");
    }
}

TEST_F(KnownFoldersTest, TempPathPrefersTmpThenTemp)
{
    // Neither folder exists: the values are taken as they are, with a slash added. An empty TEMP
    // counts as unset and leads to the private folder.
    env().set(kTmpVar, "/t1");
    env().set(kTempVar, "/t2");
    EXPECT_EQ(GetTempPath(), "/t1/");
    env().unset(kTmpVar);
    EXPECT_EQ(GetTempPath(), "/t2/");
    env().set(kTempVar, "");
    EXPECT_EQ(GetTempPath(), home() + "/.cache/kelvara-temp/");
}

TEST_F(KnownFoldersTest, HomeFromThePasswordDatabaseWhenUnset)
{
    env().unset("HOME");
    EXPECT_FALSE(HomeFolder().empty());
    // The path depends on the account that runs the test, so only its being absolute can be
    // checked.
    EXPECT_EQ(HomeFolder().front(), '/');
}

}  // namespace
}  // namespace kelvara::platform
