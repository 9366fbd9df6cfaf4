#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/InstallFolder.h"
#include "Common/Registration.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"
#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/LoggingFixture.h"
#include "support/RecordingDialogs.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

class InstallFolderTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeInstallFolderUnit();
        // The add-in runs, so the chart program is another application whose folder is looked up.
        GetCurrentApplicationIDProc = [] { return qvaKelvaraAddin; };
    }
    void TearDown() override
    {
        ClearInstallFolderCache();
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        LoggingTestBase::TearDown();
    }

    // An install folder of the chart program below the root; answers it with a trailing delimiter.
    std::string installFolder(const std::string& relative)
    {
        root().writeFile(relative + "/kelvapp", "program");
        return (root() / relative).string() + "/";
    }
    void setUserRootDir(const std::string& value)
    {
        platform::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Quorvane\\Kelvara", true));
        reg.WriteString("rootDir", value);
    }
    fs::path adminFile() { return root() / "ProgramData/Quorvane/Kelvara/application.info"; }
    fs::path userRecord() { return root() / "home/.local/share/Quorvane/Kelvara/installfolder10.info"; }

    test::InstalledRecordingDialogs dialogs_;
};

TEST_F(InstallFolderTest, RecordedFoldersLoseOnlyAWholeX64Folder)
{
    const struct {
        const char* name;
        std::string install;   // the folder that holds the program
        std::string recorded;  // what an installer wrote into the registry
    } cases[] = {
        {"x64", "opt/A/Kelvara", "opt/A/Kelvara/x64/"},
        {"X64", "opt/B/Kelvara", "opt/B/Kelvara/X64"},
        {"Appx64 stays", "opt/C/Appx64", "opt/C/Appx64/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearInstallFolderCache();
        FinalizeFileRegistryUnit();
        fs::remove(adminFile());
        fs::remove(userRecord());
        const std::string folder = installFolder(c.install);
        setUserRootDir((root() / c.recorded).string());
        EXPECT_EQ(getAppPathRegistry(qvaKelvara), folder);
        platform::TRegistry reg;
        EXPECT_FALSE(reg.KeyExists("SOFTWARE\\Quorvane\\Kelvara"));  // taken over: value and emptied key gone
        EXPECT_NE(test::ReadFile(adminFile()).find(folder), std::string::npos);
    }
}

TEST_F(InstallFolderTest, TheFolderIsCachedAndRecorded)
{
    const std::string folder = installFolder("opt/Quorvane/Kelvara");  // the program-files folder
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), folder);
    fs::remove_all(folder);
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), folder);  // the process keeps its answer

    // A new process takes the recorded folder while it holds the program.
    ClearInstallFolderCache();
    FinalizeFileRegistryUnit();
    const std::string moved = installFolder("elsewhere/Kelvara");
    TFileRegistry& admin = GetAppRegistry(qvaKelvara, frftAdmin);
    admin.GetOrCreate<TSettingsRegistryData>().RootDir = moved + "x64/";
    SaveAppRegistry(qvaKelvara, frftAdmin);
    FinalizeFileRegistryUnit();
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), moved);
}

// A user who may not write the machine-wide store: the folder is recorded for them, and that is no
// error. The user's record is read first; a record that cannot be written is an error, and the
// folder is still answered.
TEST_F(InstallFolderTest, TheUsersOwnRecordServesAUserWithoutTheMachineWideStore)
{
    env().set(platform::kAllUsersProfileVar, root().unwritablePath().string());
    const std::string folder = installFolder("opt/Quorvane/Kelvara");
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), folder);
    EXPECT_NE(test::ReadFile(userRecord()).find(folder), std::string::npos);
    const std::string log = test::ReadFile(defaultLog());
    EXPECT_NE(log.find("The install folder of Kelvara is not recorded for every user"), std::string::npos);
    EXPECT_EQ(log.find("Error "), std::string::npos) << log;

    // A new process where the machine-wide store names another install: the user's record wins.
    ClearInstallFolderCache();
    FinalizeFileRegistryUnit();
    env().set(platform::kAllUsersProfileVar, (root() / "ProgramData").string());
    const std::string other = installFolder("other/Kelvara");
    GetAppRegistry(qvaKelvara, frftAdmin).GetOrCreate<TSettingsRegistryData>().RootDir = other;
    SaveAppRegistry(qvaKelvara, frftAdmin);
    FinalizeFileRegistryUnit();
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), folder);

    // The user's record cannot be written: an error; the machine-wide one serves.
    ClearInstallFolderCache();
    FinalizeFileRegistryUnit();
    fs::remove(userRecord());
    GetAppRegistry(qvaKelvara, frftAdmin).GetOrCreate<TSettingsRegistryData>().RootDir = other;
    SaveAppRegistry(qvaKelvara, frftAdmin);
    FinalizeFileRegistryUnit();
    env().set(platform::kLocalAppDataVar, root().unwritablePath("user").string());
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), other);
    EXPECT_NE(test::ReadFile(defaultLog()).find("Cannot record the install folder of Kelvara for this user"),
              std::string::npos);
}

// Two processes of a user who may not write the machine-wide store, as two sessions of the mail
// add-in: the folder chosen in the first one's browser is the second one's without asking, and
// neither logs an error.
TEST_F(InstallFolderTest, AFolderChosenOnceIsRememberedByTheNextProcess)
{
    env().set(platform::kAllUsersProfileVar, root().unwritablePath().string());
    const std::string folder = installFolder("chosen/Kelvara");
    const auto session = [this](std::vector<std::string> args) {
        args.insert(args.begin(), INSTALL_FOLDER_PROBE);
        const std::string out = (root() / "probe.out").string(), err = (root() / "probe.err").string();
        test::ChildProcess probe(std::move(args), out, err);
        EXPECT_EQ(probe.wait(), 0) << test::ReadFile(err);
        return test::ReadLines(out);
    };
    EXPECT_EQ(session({folder}), (std::vector<std::string>{folder, "1"}));
    EXPECT_EQ(session({}), (std::vector<std::string>{folder, "0"}));
    const std::string log = test::ReadFile(defaultLog());
    EXPECT_EQ(log.find("Error "), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(root() / "temp/quorvane.log")) << "an entry in the error log";
}

// The browser opens at the running module's folder, and again where the user left off until the
// folder chosen holds the program (also in its "x64" folder); Cancel aborts the lookup after
// saying so.
TEST_F(InstallFolderTest, TheUserBrowsesWhenNothingIsFoundAndMayCancel)
{
    const std::string folder = installFolder("chosen/Kelvara");
    dialogs_.folders = {(root() / "wrong").string(), folder + "x64"};
    EXPECT_EQ(getAppPathRegistry(qvaKelvara), folder);
    ASSERT_EQ(dialogs_.folderBrowsers.size(), 2u);
    for (const auto& browser : dialogs_.folderBrowsers)
        EXPECT_EQ(browser.caption, "Browse for Kelvara's installation folder");
    EXPECT_EQ(dialogs_.folderBrowsers[0].startFolder, ExtractFilePath(GetModuleFileNameLong()));
    EXPECT_EQ(dialogs_.folderBrowsers[1].startFolder, (root() / "wrong").string());
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text.rfind("Error - could not locate Kelvara's install path in the registry under\r\n", 0),
              0u);

    ClearInstallFolderCache();
    FinalizeFileRegistryUnit();
    fs::remove_all(folder);
    fs::remove(adminFile());
    EXPECT_THROW(getAppPathRegistry(qvaKelvara), EAbort);
    EXPECT_EQ(dialogs_.folderBrowsers.size(), 3u);
    EXPECT_EQ(dialogs_.shown.back().text, "Cannot set the application path for Kelvara. Aborting.");
    EXPECT_EQ(dialogs_.shown.back().type, mtWarning);
}

TEST_F(InstallFolderTest, NamesAndModules)
{
    EXPECT_EQ(GetAppNameFor(qvaCurrent), "Kelvara");
    EXPECT_EQ(GetAppNameFor(qvaLintrove), "Lintrove");
    EXPECT_THROW(GetAppNameFor(TQuorvaneApplication(12)), ENotImplemented);
    EXPECT_EQ(GetAppModuleNameFor(qvaKelvara, arIntelX64), "kelvapp");
    EXPECT_THROW(GetAppModuleNameFor(qvaLintrove, arIntelX64), ENotImplemented);
    EXPECT_FALSE(IsInstallFolder(qvaKelvara, (root() / "missing").string()));
    root().writeFile("split/x64/kelvapp", "program");
    EXPECT_TRUE(IsInstallFolder(qvaKelvara, (root() / "split").string()));
}

}  // namespace
}  // namespace kelvara
