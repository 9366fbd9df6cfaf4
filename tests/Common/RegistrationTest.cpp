/*
 * Checks how TRegistration loads, takes over and saves a user's identity, and the folders, web
 * addresses, help pages and instance lock that go with it. Its stores are files below the test's
 * root: the registry hives, the program's data file and the user file that programs share. A
 * typical test writes one of these, calls Create, which loads and may already save, and then
 * compares both the object and the files. A second Create plays the next start of the program. The
 * hook for the application ID decides between file storage and the registry, so a test changes it
 * before calling Create.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "Common/HelpViewer.h"
#include "Common/Registration.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/MessageDialogs.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "platform/CommandLine.h"
#include "platform/DateTime.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "platform/KnownFolders.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "support/ChildProcess.h"
#include "support/LoggingFixture.h"
#include "support/RecordingHelpViewer.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// The key that Create names as the one to take old values from. The hive texts below spell it out
// behind the name of its root.
constexpr const char* kImportKey = "SOFTWARE\\Quorvane\\Kelvapp";
// Hive files are compared as whole texts, so this line has to be exactly what the registry writes
// at the top when it saves.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

class RegistrationTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        // The chart program keeps its profile in files; tests of the add-in or of a registry-only
        // program replace this hook before they call Create.
        GetCurrentApplicationIDProc = [] { return qvaKelvara; };
        // A date is a count of days with the time as its fraction. Cutting the fraction off lets
        // tests compare whole days, such as today_ + 5.
        today_ = std::floor(platform::LocalNow());
    }
    void TearDown() override
    {
        // The units go in the reverse order of SetUp, the registration before the file registry it
        // stores through.
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        GetCurrentApplicationIDProc = nullptr;
        // CreateInstanceMutex sets this flag for the whole process, and a later test would find it
        // still set.
        AppAlreadyRunning = false;
        LoggingTestBase::TearDown();
    }

    // Loads an identity as a program start does, including the take-over from the registry and the
    // save that follows it. The caller owns the result and it is not made the global one. The home
    // page is passed with a trailing slash on purpose: the object is expected to drop it.
    static std::unique_ptr<TRegistration> Create()
    {
        return TRegistration::create("Kelvara", "quorvane", kImportKey, {}, "https://www.quorvane.com/kelvara",
                                     "https://www.quorvane.com/", "kelvapp.chm");
    }

    fs::path dataFile() { return root() / "home/.local/share/Quorvane/Kelvara/application.data"; }
    // Lies one folder above the program's own data, because the name and mail address in it are
    // shared between programs.
    fs::path userFile() { return root() / "home/.local/share/Quorvane/user.data"; }
    fs::path userHive() { return root() / "registry/HKEY_CURRENT_USER.reg"; }
    std::string logText() { return test::ReadFile(defaultLog()); }

    TDateTime today_ = 0;
};

mode_t Mode(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Keeps the permission bits and drops the file type. A path that does not exist gives 0, as st
    // starts out zeroed.
    return st.st_mode & 07777;
}

TEST_F(RegistrationTest, FirstRunKeepsItsFirstDayWhileTheFileSaysOtherwise)
{
    auto reg = Create();
    // With no stored date, the first update check is put off by five days.
    EXPECT_EQ(reg->DateForUpdateCheck, today_ + 5);
    EXPECT_TRUE(reg->IsFirstDay);
    EXPECT_EQ(reg->FirstName(), "");
    EXPECT_EQ(reg->Installer(), "");  // no program key to take over from
    EXPECT_EQ(reg->fQuorvaneHomePage, "https://www.quorvane.com");
    EXPECT_EQ(reg->BitNess, "x64");
    ASSERT_TRUE(fs::exists(dataFile()));  // written by the take-over

    reg->SetFirstName("Ann");
    reg->StdSaveRegistry();
    // The file now says that the first day is over, but the running object keeps its answer until
    // the program is started again.
    EXPECT_TRUE(reg->IsFirstDay);
    // The files and their folders are open to their owner only.
    EXPECT_EQ(Mode(dataFile()), 0600);
    EXPECT_EQ(Mode(dataFile().parent_path()), 0700);
    EXPECT_EQ(Mode(userFile()), 0600);
    EXPECT_EQ(Mode(userFile().parent_path()), 0700);

    // This start reads what the first one saved: no longer the first day, and the update date is
    // kept, not moved on by another five days.
    auto second = Create();
    EXPECT_FALSE(second->IsFirstDay);
    EXPECT_EQ(second->FirstName(), "Ann");
    EXPECT_EQ(second->DateForUpdateCheck, today_ + 5);
    EXPECT_EQ(second->RootDir(), GetProgramFolder());
}

TEST_F(RegistrationTest, RegistryTakeOver)
{
    const std::string programKey = "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Kelvapp]\n";
    const std::string sharedKey = "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane]\n";
    const std::string sharedValues = "\"First\"=\"Shared\"\n\"Last\"=\"Name\"\n\"emailAddress\"=\"s@example.org\"\n";
    // Each row gives the hive before the start, the values expected in the object and the hive
    // afterwards. Values that are taken are deleted, and a key goes only when nothing is left in
    // it, so "OtherComponent" keeps the program key alive. The shared key is turned to only when
    // the program key gave no first name, and it keeps its values as long as it has a subkey.
    const struct {
        const char* name;
        std::string hive;         // the user's hive before the start, without its header
        // The installer tells the two kinds of start apart: "UN" when a program key was there
        // without a usable tag, empty when there was no program key at all.
        std::string first, last, email, installer;
        // The first row stores 0xa537, which is day 42295. The test's clock stands at day 42298,
        // so the offset is -3. Rows without a usable date get the default of 5.
        TDateTime updateOffset;   // DateForUpdateCheck - today
        bool firstDay;
        std::string hiveAfter;    // without its header
    } cases[] = {
        {"every value taken and the emptied key deleted",
         "\n[HKEY_CURRENT_USER\\SOFTWARE]\n\n" + sharedKey + "\n" + programKey +
             "\"First\"=\"Ann\"\n\"Last\"=\"Lee\"\n\"emailAddress\"=\"ann@example.org\"\n\"Installer\"=\"web[2014]\"\n"
             "\"updateDate\"=dword:0000a537\n\"isFirstDay\"=dword:00000000\n\"rootDir\"=\"C:\\\\old\"\n"
             "\"ChatId\"=\"7\"\n\"Name\"=\"Ann Lee\"\n\"proxy\"=\"p:8080\"\n\"proxyUser\"=\"u\"\n",
         "Ann", "Lee", "ann@example.org", "WEB", 42295 - 42298, false,
         "\n[HKEY_CURRENT_USER\\SOFTWARE]\n\n" + sharedKey},
        {"a value of another component keeps the key",
         "\n" + programKey + "\"First\"=\"Ann\"\n\"OtherComponent\"=\"x\"\n", "Ann", "", "", "UN", 5, true,
         "\n[HKEY_CURRENT_USER\\SOFTWARE]\n\n" + sharedKey + "\n" + programKey + "\"OtherComponent\"=\"x\"\n"},
        {"wrong types give the defaults and are deleted",
         "\n" + programKey + "\"First\"=dword:00000001\n\"updateDate\"=\"soon\"\n\"isFirstDay\"=\"no\"\n", "", "", "",
         "UN", 5, true, "\n[HKEY_CURRENT_USER\\SOFTWARE]\n"},
        {"the shared key with a subkey keeps its values",
         "\n" + sharedKey + sharedValues + "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Other]\n", "Shared", "Name",
         "s@example.org", "", 5, true,
         "\n" + sharedKey + sharedValues + "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Other]\n"},
        {"the shared key without subkeys is emptied and deleted", "\n" + sharedKey + sharedValues, "Shared", "Name",
         "s@example.org", "", 5, true, "\n[HKEY_CURRENT_USER\\SOFTWARE]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Profiles saved by the row before would otherwise be loaded, and the registry would not
        // be asked for the name.
        fs::remove_all(root() / "home/.local/share/Quorvane");
        root().writeFile("registry/HKEY_CURRENT_USER.reg", kHeader + c.hive);
        auto reg = Create();
        EXPECT_EQ(reg->FirstName(), c.first);
        EXPECT_EQ(reg->LastName(), c.last);
        EXPECT_EQ(reg->EmailAddress(), c.email);
        EXPECT_EQ(reg->Installer(), c.installer);
        EXPECT_EQ(reg->DateForUpdateCheck, today_ + c.updateOffset);
        EXPECT_EQ(reg->IsFirstDay, c.firstDay);
        // Comparing the whole text also shows keys that should have gone and values that should
        // not have been touched.
        EXPECT_EQ(test::ReadFile(userHive()), kHeader + c.hiveAfter);
    }
}

TEST_F(RegistrationTest, AKnownFirstNameLooksAtNoSharedValue)
{
    auto first = Create();
    first->SetFirstName("Known");
    first->StdSaveRegistry();
    first.reset();
    // From here on the name can come only from the program's data file. The file coming back would
    // show that shared values had been handled after all.
    fs::remove(userFile());
    const std::string hive = std::string(kHeader) + "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane]\n\"First\"=\"Shared\"\n";
    root().writeFile("registry/HKEY_CURRENT_USER.reg", hive);
    auto reg = Create();
    EXPECT_EQ(reg->FirstName(), "Known");
    // The shared key has no subkey, so a look at it would have emptied and deleted it, as the last
    // row of RegistryTakeOver shows.
    EXPECT_EQ(test::ReadFile(userHive()), hive);
    EXPECT_FALSE(fs::exists(userFile()));
}

TEST_F(RegistrationTest, TakenOverValuesLiveOnInTheDataFile)
{
    root().writeFile("registry/HKEY_CURRENT_USER.reg",
                     std::string(kHeader) + "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Kelvapp]\n\"Company\"=\"ACME\"\n"
                                            "\"proxyPassword\"=\"clear-old\"\n");
    auto reg = Create();
    EXPECT_EQ(reg->InternetProxyPassword, "clear-old");
    // The old registry value was in clear text; the data file must not contain it in that form,
    // while the object still answers it.
    EXPECT_EQ(test::ReadFile(dataFile()).find("clear-old"), std::string::npos);  // stored obscured
    reg.reset();
    // The registry values are gone by now, so both answers have to come out of the data file.
    auto again = Create();
    EXPECT_EQ(again->GetPropertyValue("Company"), PropertyValue(std::string("ACME")));
    EXPECT_EQ(again->InternetProxyPassword, "clear-old");
}

// An older version's "rootDir" under the program key: the add-in keeps it in the data file as it
// keeps "Name" (it runs from a folder of its own), where the chart program records its folder.
TEST_F(RegistrationTest, TheAddinKeepsTheOldRootDirInTheDataFile)
{
    GetCurrentApplicationIDProc = [] { return qvaKelvaraAddin; };
    root().writeFile("registry/HKEY_CURRENT_USER.reg",
                     std::string(kHeader) + "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Kelvapp]\n\"rootDir\"=\"/opt/old/\"\n");
    auto reg = Create();
    EXPECT_EQ(reg->RootDir(), "/opt/old/");
    platform::TRegistry check;
    EXPECT_FALSE(check.KeyExists(kImportKey));  // taken over: the value and the emptied key are gone
    reg.reset();
    EXPECT_EQ(Create()->RootDir(), "/opt/old/");

    GetCurrentApplicationIDProc = [] { return qvaKelvara; };
    // The same data file holds the old folder, but the chart program answers the folder it runs
    // from.
    EXPECT_EQ(Create()->RootDir(), GetProgramFolder());
}

TEST_F(RegistrationTest, AProgramThatIsNotFileStoredOnlyReadsTheRegistry)
{
    // A number that GetAppNameFor has no name for; such a program keeps its identity in the
    // registry and gets no data file.
    GetCurrentApplicationIDProc = [] { return TQuorvaneApplication(12); };
    const std::string hive = std::string(kHeader) +
                             "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Kelvapp]\n\"First\"=\"Ann\"\n"
                             "\"Name\"=\"not taken\"\n\"updateDate\"=dword:0000a537\n";
    root().writeFile("registry/HKEY_CURRENT_USER.reg", hive);
    auto reg = Create();
    EXPECT_EQ(reg->FirstName(), "Ann");
    EXPECT_EQ(reg->DateForUpdateCheck, 42295);
    // Old values such as "Name" are carried over only for a program with a data file; here the
    // property is not even created.
    EXPECT_EQ(reg->FindProp("Name"), nullptr);
    // Loading must leave the hive as it was, byte for byte, with nothing deleted as a take-over
    // would do.
    EXPECT_EQ(test::ReadFile(userHive()), hive);
    EXPECT_FALSE(fs::exists(dataFile()));

    // Only the explicit save writes, and it goes to two keys: the program's own values under the
    // import key, the user's name under the shared one.
    reg->StdSaveRegistry();
    platform::TRegistry check;
    ASSERT_TRUE(check.OpenKeyReadOnly(kImportKey));
    EXPECT_FALSE(check.ReadBool("isFirstDay"));
    EXPECT_EQ(check.ReadString("rootDir"), GetProgramFolder());
    // The leading backslash starts at the root. Without it the path would be looked up below the
    // key that is already open.
    ASSERT_TRUE(check.OpenKeyReadOnly("\\SOFTWARE\\Quorvane"));
    EXPECT_EQ(check.ReadString("First"), "Ann");
}

TEST_F(RegistrationTest, TheProxyPasswordNeverReachesTheLog)
{
    auto reg = Create();
    reg->InternetProxyPassword = "S3cret-Proxy";
    reg->StdSaveRegistry();
    const std::string stored = test::ReadFile(dataFile());
    const std::size_t at = stored.find("InternetProxyPassword");
    // Makes sure the property was stored at all; otherwise the check below would pass on a file
    // that simply lacks the password.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(stored.find("S3cret-Proxy"), std::string::npos);
    reg.reset();
    // A damaged file holding the obscured form: the loader's report of unknown bytes must not copy it.
    root().writeFile("home/.local/share/Quorvane/Kelvara/application.data", "\x01garbage " + stored);
    auto damaged = Create();
    // The report of the failed load has to be there, or the two searches after it would prove
    // nothing.
    const std::string log = logText();
    EXPECT_NE(log.find("Cannot load the user profile"), std::string::npos) << log;
    EXPECT_EQ(log.find("S3cret-Proxy"), std::string::npos);
    // Even the property's name must be missing: finding it would mean that the report had copied
    // part of the document, with the obscured value next to it.
    EXPECT_EQ(log.find("InternetProxyPassword"), std::string::npos);
}

// A profile that cannot be loaded is kept aside before the fresh one is saved over it, and the
// user is told which file was kept where; a second damaged one does not replace the first copy.
TEST_F(RegistrationTest, ADamagedProfileIsKeptAsideAndTheUserIsTold)
{
    auto reg = Create();
    // The name also goes to the shared user file, which stays whole, so it comes back below. The
    // proxy lives in the damaged file alone and is expected to be empty.
    reg->SetFirstName("Ann");
    reg->InternetProxy = "proxy.example.org:8080";
    reg->DateForUpdateCheck = 42000;
    reg->StdSaveRegistry();
    reg.reset();
    const std::string saved = test::ReadFile(dataFile());
    const fs::path folder = dataFile().parent_path();
    // UserInfo, the object the identity creates and owns, stored otherwise: from its "IsNil" to the
    // end of its element (the one object of the file).
    const std::size_t isNil = saved.find("<IsNil>False</IsNil>");
    // Finds the closing tag behind the object's properties; the 12 is the length of
    // "</PropValue>", so the cut falls just after it.
    const std::size_t end = saved.find("</PropValue>", saved.find("</Properties>", isNil)) + 12;
    // Puts another text in place of the stored object and leaves the rest of the document as it
    // was saved.
    const auto userInfoAs = [&](const std::string& stored) { return saved.substr(0, isNil) + stored + saved.substr(end); };
    // The order of the rows matters: every damaged file adds a copy, so the names count from 0 to
    // 4 and no earlier copy is replaced. An empty reason matches any message and leaves the
    // wording open.
    const struct {
        const char* name;
        std::string bytes;
        fs::path backup;
        std::string reason;
    } cases[] = {
        {"cut in the middle", saved.substr(0, saved.size() / 2), folder / "application_Backup_0.data", ""},
        {"not XML", "\x01\x02 binary", folder / "application_Backup_1.data", ""},
        {"UserInfo stored as nil", userInfoAs("<IsNil>True</IsNil>"), folder / "application_Backup_2.data",
         "Property UserInfo of TRegistration is stored as nil"},
        {"UserInfo as som 0", userInfoAs("<IsNil>False</IsNil><PropValue som=\"0\"/>"),
         folder / "application_Backup_3.data", "Property UserInfo of TRegistration is stored as nil"},
        {"UserInfo missing", userInfoAs("<IsNil>False</IsNil>"), folder / "application_Backup_4.data",
         "Property UserInfo of TRegistration holds no stored object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root().writeFile("home/.local/share/Quorvane/Kelvara/application.data", c.bytes);
        auto damaged = Create();
        // The copy holds the damaged bytes unchanged, whatever the loader made of them.
        EXPECT_EQ(test::ReadFile(c.backup), c.bytes);
        EXPECT_EQ(damaged->InternetProxy, "");
        EXPECT_EQ(damaged->FirstName(), "Ann");  // from the shared user file
        EXPECT_NE(test::ReadFile(dataFile()), c.bytes);  // the fresh profile, saved by the take-over
        // The queue keeps growing from row to row, so the newest message is the last one.
        const auto pushed = PushedMessages();
        ASSERT_FALSE(pushed.empty());
        EXPECT_NE(pushed.back().Msg.find("Cannot load the user profile \"" + dataFile().string() + "\""),
                  std::string::npos)
            << pushed.back().Msg;
        EXPECT_NE(pushed.back().Msg.find("It was kept as \"" + c.backup.string() + "\""), std::string::npos)
            << pushed.back().Msg;
        EXPECT_NE(pushed.back().Msg.find(c.reason), std::string::npos) << pushed.back().Msg;
        EXPECT_NE(logText().find("was kept as \"" + c.backup.string() + "\""), std::string::npos);
    }
    EXPECT_EQ(Create()->FirstName(), "Ann");  // from the shared user file, which was whole

    root().writeFile("home/.local/share/Quorvane/user.data", "<TBasicRegistrationData");
    // Without the program's own profile no first name is known, so the next Create turns to the
    // shared file, which is cut off and has to be kept aside in the same way.
    fs::remove(dataFile());
    Create();
    EXPECT_EQ(test::ReadFile(userFile().parent_path() / "user_Backup_0.data"), "<TBasicRegistrationData");
    FreePushedMessageProcessor();  // drops the queue
}

// A profile of version 1 without a first name takes the name from the shared user file, whose
// object is of the current version: the profile is saved in the current version, as one whose
// first name is known is, with the proxy password obscured (every save of it was refused before).
TEST_F(RegistrationTest, AVersion1ProfileWithoutAFirstNameIsSavedInTheCurrentVersion)
{
    // Leaves a shared user file in the current version, the one source of a first name once the
    // profile is replaced below.
    auto ann = Create();
    ann->SetFirstName("Ann");
    ann->StdSaveRegistry();  // the shared user file, in the current version
    ann.reset();
    root().writeFile("home/.local/share/Quorvane/Kelvara/application.data",
                     test::ReadFile(fs::path(KELVARA_TEST_DATA_DIR) / "Common/application_v1.data"));
    auto reg = Create();
    EXPECT_EQ(reg->FirstName(), "Ann");
    // The old profile's password has to be read correctly before the save can store it in the new
    // form.
    EXPECT_EQ(reg->InternetProxyPassword, "S3cret-Proxy");
    ASSERT_NO_THROW(reg->StdSaveRegistry());
    const std::string saved = test::ReadFile(dataFile());
    // The mix of an old profile and a current shared object is written as one document of version
    // 3.
    EXPECT_NE(saved.find("version=\"3\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("S3cret-Proxy"), std::string::npos) << saved;
    reg.reset();
    // Loading once more shows that the obscured password can be turned back and that the other old
    // values came through the change of version.
    auto again = Create();
    EXPECT_EQ(again->FirstName(), "Ann");
    EXPECT_EQ(again->Installer(), "WEB");
    EXPECT_EQ(again->InternetProxyUser, "ann");
    EXPECT_EQ(again->InternetProxyPassword, "S3cret-Proxy");
}

// Both profile files made read-only stay as they are: the save is refused with the reason that a
// read-only settings document gives.
TEST_F(RegistrationTest, AReadOnlyProfileIsNotReplaced)
{
    for (const fs::path& file : {dataFile(), userFile()}) {
        SCOPED_TRACE(file.string());
        // Each round starts without files, so the one made read-only in the round before cannot
        // get in the way.
        fs::remove_all(root() / "home/.local/share/Quorvane");
        auto reg = Create();
        reg->SetFirstName("Ann");
        reg->StdSaveRegistry();
        const std::string before = test::ReadFile(file);
        fs::permissions(file, fs::perms::owner_read);
        // A changed name belongs in the shared user file as well as in the object, and neither
        // read-only file may take it.
        reg->SetFirstName("Bob");
        try {
            reg->StdSaveRegistry();
            ADD_FAILURE() << "saved over a read-only file";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot create file \"" + file.string() + "\". Permission denied");
        }
        // Neither the content nor the mode may differ, so the file was not swapped for a new one
        // either.
        EXPECT_EQ(test::ReadFile(file), before);
        EXPECT_EQ(Mode(file), 0400);
    }
}

TEST_F(RegistrationTest, InstallerTagsAreNormalised)
{
    auto reg = Create();
    // A tag with a bracket is cut at the bracket and put in upper case; one without keeps its
    // spelling, as "Retail" does. An empty tag becomes "UN", whereas "[x]" has nothing in front of
    // the bracket and stays empty.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", "UN"}, {"web[2014-03]", "WEB"}, {"Cd[x", "CD"}, {"[x]", ""}, {"Retail", "Retail"}};
    for (const auto& c : cases) {
        reg->SetInstaller(c.in);
        EXPECT_EQ(reg->Installer(), c.out) << c.in;
    }
}

TEST_F(RegistrationTest, TheGlobalIdentity)
{
    // The two getters differ before creation: this one answers null, the other throws and writes
    // the same text to the log.
    EXPECT_EQ(theRegistrationOrNil(), nullptr);
    try {
        theRegistration();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TRegistration used before created");
    }
    EXPECT_NE(logText().find("TRegistration used before created"), std::string::npos);
    setTheRegistration(Create());
    EXPECT_EQ(&theRegistration(), theRegistrationOrNil());
}

TEST_F(RegistrationTest, ProgramFolderDropsOnlyAWholeX64Folder)
{
    // Only a last folder named exactly "x64", in either case, is dropped. "Appx64" merely ends in
    // it and "x64dir" merely begins with it. The third row shows that the answer has a trailing
    // delimiter even when the input has none.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/opt/Quorvane/Kelvara/x64/", "/opt/Quorvane/Kelvara/"}, {"/opt/Quorvane/Kelvara/X64/", "/opt/Quorvane/Kelvara/"},
        {"/opt/Quorvane/Kelvara/x64", "/opt/Quorvane/Kelvara/"},  {"/opt/Quorvane/Appx64/", "/opt/Quorvane/Appx64/"},
        {"/opt/x64dir/", "/opt/x64dir/"},                         {"/opt/Kelvara/", "/opt/Kelvara/"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExcludeTrailingX64Folder(c.in), c.out) << c.in;
    // Holds as long as the test program itself does not run from a folder named x64.
    EXPECT_EQ(GetProgramFolder(), ExtractFilePath(GetModuleFileNameLong()));
}

TEST_F(RegistrationTest, FoldersOfTheUser)
{
    auto reg = Create();
    const std::string documents = (root() / "home/Documents").string();
    EXPECT_EQ(TRegistration::myDocuments(), documents + "/");
    EXPECT_EQ(reg->userDataFolder(), (root() / "home/.local/share/Quorvane/Kelvara/").string());
    // userFolder changes the current directory of the process, so the old one is noted here and
    // restored below.
    const fs::path before = fs::current_path();
    EXPECT_EQ(reg->userFolder(), documents + "/Quorvane/Kelvara/");
    EXPECT_EQ(fs::current_path(), fs::path(documents + "/Quorvane/Kelvara"));  // created, so made current
    fs::current_path(before);
    EXPECT_EQ(reg->UserLanguageFolder(), documents + "/Quorvane/Kelvara/Languages/");
    // One language folder: one an older version made in another case is the one used.
    fs::create_directories(documents + "/Quorvane/Kelvara/languages");
    // The existing folder wins with its own spelling; a second one that differs only in case would
    // split the user's language files.
    EXPECT_EQ(reg->UserLanguageFolder(), documents + "/Quorvane/Kelvara/languages/");
    fs::remove(documents + "/Quorvane/Kelvara/languages");
    EXPECT_EQ(reg->InstallLanguageFolder(), GetProgramFolder() + "Languages/");
    EXPECT_EQ(TRegistration::programFilesX64(), (root() / "opt/").string());
    // With the variable gone the lookup falls back to a fixed folder, and once the machine hive
    // names one, as below, to that.
    env().unset(platform::kProgramFilesVar);
    EXPECT_EQ(TRegistration::programFilesX86(), "/opt/");
    root().writeFile("registry/HKEY_LOCAL_MACHINE.reg",
                     "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                     "\"ProgramFilesDir\"=\"/usr/local\"\n");
    EXPECT_EQ(TRegistration::programFilesX64(), "/usr/local/");

    // Made before the folders are spoilt and not asked for one yet, so it has no answer to fall
    // back on, unlike reg.
    auto other = Create();
    env().set(platform::kMyDocumentsVar, root().unwritablePath().string());
    EXPECT_THROW(other->userFolder(), Exception);
    // Now no folder of the user is known at all, and the data folder has to fail as well.
    root().unsetWindowsFolders();
    EXPECT_THROW(other->userDataFolder(), Exception);
    // The first object asked while the folder could be made and goes on answering it, though a
    // fresh lookup would throw.
    EXPECT_EQ(reg->userFolder(), documents + "/Quorvane/Kelvara/");  // cached
}

// A user folder that cannot be made is refused with the reason it cannot be made, not with the
// change into it that would fail after.
TEST_F(RegistrationTest, AUserFolderThatCannotBeMadeNamesTheReason)
{
    const fs::path documents = root() / "home/Documents";
    const std::string folder = (documents / "Quorvane/Kelvara/").string();
    const struct {
        const char* name;
        // Puts the obstacle in place just before the call, after the last row's remains were
        // cleared away.
        std::function<bool()> block;  // false where this user cannot be kept out (root)
        // The system error whose text has to end the message: ENOTDIR for a file where a folder is
        // needed, EACCES for a folder that may not be written to.
        int error;
    } cases[] = {
        {"a file in the way", [&] { return !root().writeFile("home/Documents/Quorvane", "a file").empty(); }, ENOTDIR},
        {"a read-only Documents folder",
         [&] {
             fs::create_directories(documents);
             fs::permissions(documents, fs::perms::owner_read | fs::perms::owner_exec);
             return ::geteuid() != 0;
         },
         EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(documents / "Quorvane");
        // Root can write to a read-only folder, so there is no failure to look at and the row is
        // skipped.
        if (!c.block()) continue;
        try {
            Create()->userFolder();
            ADD_FAILURE() << "made " << folder;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "Cannot create folder \"" + folder + "\": " + SysErrorMessage(c.error));
        }
        // Gives the rights back, or neither the next row nor the removal of the test's root could
        // delete anything in there.
        fs::permissions(documents, fs::perms::owner_all);
    }
}

TEST_F(RegistrationTest, SmallHelpers)
{
    EXPECT_EQ(TRegistration::deHex("414243"), "ABC");
    // Digits are taken in pairs: 41, 42 and 43 give "ABC", and the single 4 at the end is ignored.
    EXPECT_EQ(TRegistration::deHex("4142434"), "ABC");
    // The year of the test's fixed clock, not of the day on which the test runs.
    EXPECT_EQ(TRegistration::getYear(), "2015");
}

// ---- install files

class CopyInstallFilesTest : public RegistrationTest {
protected:
    void SetUp() override
    {
        RegistrationTest::SetUp();
        // Install files must lie below the program folder, which is the test program's.
        offset_ = "copy-install-" + std::to_string(::getpid());
        // The process ID in the name keeps test programs that run at the same time out of each
        // other's files.
        source_ = fs::path(GetProgramFolder()) / offset_;
        // A run that was broken off may have left a folder under the same process ID.
        fs::remove_all(source_);
        // The names differ in case so that the mask has to match "A.XML" and "c.Xml" too;
        // notes.txt is the one that must stay behind.
        const struct {
            const char* name;
            const char* content;
            const char* time;
        } files[] = {{"A.XML", "new a", "2020-01-02 10:00"},     {"b.xml", "new b", "2020-01-02 10:00"},
                     {"c.Xml", "new c", "2020-01-02 10:00"},     {"d.xml", "new d", "2020-01-02 10:00"},
                     {"notes.txt", "not an xml", "2020-01-02 10:00"}};
        for (const auto& f : files) Make(source_ / f.name, f.content, f.time);
    }
    void TearDown() override
    {
        // This folder lies beside the test program, not below the test's root, so nothing else
        // removes it.
        fs::remove_all(source_);
        RegistrationTest::TearDown();
    }

    static void Make(const fs::path& file, const char* content, const char* time)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << content;
        // The time is set last, since writing the content would move it. The stream is a temporary
        // and is closed by the end of its own statement.
        Run("touch -d '" + std::string(time) + "' '" + file.string() + "'");
    }
    static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    // Targets: A.XML missing, b.xml older, c.Xml of the same time, d.xml newer.
    void MakeTargets(const fs::path& folder)
    {
        // Every file differs from its source in content, so the text alone shows whether it was
        // replaced, even where the times are equal.
        Make(folder / "b.xml", "old b", "2019-05-05 10:00");
        Make(folder / "c.Xml", "same-time c", "2020-01-02 10:00");
        Make(folder / "d.xml", "newer d", "2021-03-03 10:00");
    }

    std::string offset_;
    fs::path source_;
};

TEST_F(CopyInstallFilesTest, EachModeDoesWhatCpDoes)
{
    // The real cp serves as the reference. First run and keep-existing only fill gaps, so A.XML is
    // copied and the others stay. Overwrite also replaces what is older than its source: b.xml
    // changes, while c.Xml with the same time and d.xml with a newer one do not.
    const struct {
        TCopyInstallFileMode mode;
        const char* cp;
        // Plain "cp -n" gives a new file the current time, while copyInstallFiles keeps the
        // source's. A.XML is therefore compared by time only when cp preserves times as well.
        bool compareTimes;
    } modes[] = {{cifmFirstRun, "cp -n", false},
                 {cifmUpgradeKeepExisting, "cp -n", false},
                 {cifmUpgradeOverwrite, "cp -u --preserve=timestamps", true}};
    auto reg = Create();
    for (const auto& m : modes) {
        SCOPED_TRACE(m.cp + std::string(" mode ") + std::to_string(m.mode));
        const fs::path ours = root() / ("ours" + std::to_string(m.mode));
        const fs::path theirs = root() / ("theirs" + std::to_string(m.mode));
        MakeTargets(ours);
        MakeTargets(theirs);
        // The folder is passed in upper case although it was made in lower case, so the folder
        // lookup has to ignore case too.
        reg->copyInstallFiles(AnsiUpperCase(offset_), "*.XML", ours.string(), m.mode);  // masks ignore case
        std::string sources;
        for (const char* name : {"A.XML", "b.xml", "c.Xml", "d.xml"}) sources += " '" + (source_ / name).string() + "'";
        Run(std::string(m.cp) + sources + " '" + theirs.string() + "'");
        for (const char* name : {"A.XML", "b.xml", "c.Xml", "d.xml"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(test::ReadFile(ours / name), test::ReadFile(theirs / name));
            if (m.compareTimes || std::string(name) != "A.XML") {
                EXPECT_EQ(fs::last_write_time(ours / name), fs::last_write_time(theirs / name));
            }
        }
        EXPECT_FALSE(fs::exists(ours / "notes.txt"));
        EXPECT_EQ(fs::last_write_time(ours / "A.XML"), fs::last_write_time(source_ / "A.XML"));  // the source's time
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(ours)) ++entries;
        // A.XML newly copied and the three that were there already make four.
        EXPECT_EQ(entries, 4u);  // no temporary file left behind
    }
}

TEST_F(CopyInstallFilesTest, FailuresAreLoggedNotRaised)
{
    auto reg = Create();
    const fs::path target = root().unwritablePath("languages");
    // A missing language file must not keep the program from starting, so the failure may show up
    // in the log alone.
    EXPECT_NO_THROW(reg->copyInstallFiles(offset_, "*.xml", target.string(), cifmFirstRun));
    const std::string log = logText();
    EXPECT_NE(log.find("cannot force directories for " + target.string()), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot copy the install file"), std::string::npos) << log;
}

// ---- single instance

TEST_F(RegistrationTest, AnotherHolderOfTheLockFileMeansAlreadyRunning)
{
    const std::string lockFile = platform::NamedMutex::LockFileName("Kelvapp");
    // -o: flock itself holds the lock, so it is gone as soon as flock is reaped (its command does
    // not inherit the descriptor and cannot outlive it holding the lock).
    test::ChildProcess holder({"flock", "-o", "-s", lockFile, "sleep", "30"});
    ASSERT_TRUE(holder.started());
    // Starting flock takes a moment, so the lock is polled for up to 500 * 10 ms, 5 seconds. Each
    // probe is a temporary that ends with its round, so the test does not hold the lock itself.
    for (int i = 0; i < 500 && !platform::NamedMutex("Kelvapp").AlreadyExisted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CreateInstanceMutex("Kelvapp");
    EXPECT_TRUE(AppAlreadyRunning);
    holder.stop();
    // The test's own hold has to go as well, or the loop below would go on finding the lock taken.
    ReleaseInstanceMutexes();
    // The killed holder's command lets go of the lock when the kernel has ended it, a moment later.
    for (int i = 0; i < 500 && platform::NamedMutex("Kelvapp").AlreadyExisted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Cleared by hand, so that the check after the next call shows what that call found and not
    // the first result.
    AppAlreadyRunning = false;
    CreateInstanceMutex("Kelvapp");
    EXPECT_FALSE(AppAlreadyRunning);
    // After the one call the name with the "Global" prefix counts as taken too.
    EXPECT_TRUE(platform::NamedMutex("Global\\Kelvapp").AlreadyExisted());
}

// ---- web addresses

TEST_F(RegistrationTest, TrackingQueryAndEncoding)
{
    auto reg = Create();
    reg->SetInstaller("web[1]");
    reg->version = "3.7";
    EXPECT_EQ(reg->trackURL("https://h/p", "menu help"), "https://h/p?src=WEB&application=Kelvara&ver=3.7&source=menu%20help");
    // An address that already has a query gets the tracking values joined with "&" instead of a
    // second "?". The slash in the source is encoded, so it cannot be read as part of a path.
    EXPECT_EQ(reg->trackURL("https://h/p?x=1", "a/b"), "https://h/p?x=1&src=WEB&application=Kelvara&ver=3.7&source=a%2Fb");

    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AZaz09*-._", "AZaz09*-._"},
        {" /~", "%20%2F%7E"},
        {"\xE2\x82\xAC", "%E2%82%AC"},          // the euro sign: its UTF-8 bytes
        {"Jos\xC3\xA9 \xE2\x82\xAC", "Jos%C3%A9%20%E2%82%AC"},
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},  // beyond the 16-bit plane
        {"\x01", "%01"},
        {"\xE9", "%E9"},  // a byte that is no UTF-8 goes as it is
    };
    for (const auto& c : cases) EXPECT_EQ(URLEncode(c.in), c.out) << c.in;
    // Printable ASCII but "~", against urllib.parse.quote(s, safe='*') of Python 3.
    std::string printable;
    // Runs from the space, 32, to 126, the last printable character, which is the "~" left out
    // here.
    for (char ch = ' '; ch < 127; ++ch)
        if (ch != '~') printable += ch;
    EXPECT_EQ(URLEncode(printable),
              "%20%21%22%23%24%25%26%27%28%29*%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40ABCDEFGHIJKLMNOPQRSTUVWXYZ%5B%5C%5D%5E_"
              "%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D");
}

TEST_F(RegistrationTest, PagesCarryTheTrackingQuery)
{
    auto reg = Create();
    // An empty tag is stored as "UN", which is the src value in each address built from q below.
    reg->SetInstaller("");
    reg->version = "1.0";
    reg->programName = "Kel Vara";
    reg->SetFirstName("Ann Marie");
    reg->SetEmailAddress("a+b@example.org");
    // The part these pages have in common; pages that also pass the user's data append it after
    // the source.
    const std::string q = "src=UN&application=Kel%20Vara&ver=1.0&source=s";
    EXPECT_EQ(reg->QuorvaneHomePage("s"), "https://www.quorvane.com?" + q);
    EXPECT_EQ(reg->productHomePage("s"), "https://www.quorvane.com/kelvara?" + q);
    // The last name was not set and still appears, as an empty value at the end.
    EXPECT_EQ(reg->supportPage("s"),
              "https://www.quorvane.com/support.html?" + q + "&email=a%2Bb%40example.org&first=Ann%20Marie&last=");
    EXPECT_EQ(reg->languagePage("s"), "https://www.quorvane.com/languages.html?" + q);
    EXPECT_EQ(reg->chatSupportPage("s"), "https://www.quorvane.com/chatsupport.html?" + q);
    EXPECT_EQ(reg->installPage("s"),
              "https://www.quorvane.com/templates/install.html?" + q + "&first=Ann%20Marie&email=a%2Bb%40example.org");
    EXPECT_EQ(reg->uninstallPage("s"),
              "https://www.quorvane.com/templates/uninstall.html?" + q + "&first=Ann%20Marie&email=a%2Bb%40example.org");
    EXPECT_EQ(reg->troubleshootingPage("s"), "https://www.quorvane.com/kelvara/troubleshooting.html?" + q);
    EXPECT_EQ(reg->eGroupsSubscribeURL(), "https://groups.quorvane.com/subscribe/quorvane?user=a+b@example.org");
    EXPECT_EQ(reg->eGroupsSubscribeEmail(), "quorvane-subscribe@groups.quorvane.com");
    EXPECT_EQ(reg->tellAFriend(), "mailto:friend@example.com?Subject=Kel Vara");
    EXPECT_EQ(reg->supportEmail(), "support@quorvane.com");
}

TEST_F(RegistrationTest, UpdateCheckIsDueOnceThenAWeekLater)
{
    auto reg = Create();
    platform::SetParamList({});
    reg->DateForUpdateCheck = today_ + 1;
    EXPECT_FALSE(reg->updateRequired());
    reg->DateForUpdateCheck = today_;
    EXPECT_TRUE(reg->updateRequired());
    // Asking is not free of effects: a check that is due moves the date to a week from today, so
    // the same question a moment later is answered with no.
    EXPECT_EQ(reg->DateForUpdateCheck, today_ + 7);
    EXPECT_FALSE(reg->updateRequired());
    reg->DateForUpdateCheck = today_ - 3;
    // Started to open a file, the program does not check, and it leaves the overdue date alone so
    // that the next plain start does.
    platform::SetParamList({"/F=x.kvr"});
    EXPECT_FALSE(reg->updateRequired());
    EXPECT_EQ(reg->DateForUpdateCheck, today_ - 3);
    platform::SetParamList({});
    // Zero lies before today and would count as overdue, but it stands for no check at all.
    reg->DateForUpdateCheck = 0;
    EXPECT_FALSE(reg->updateRequired());
    platform::ResetParamList();
}

// ---- help

class RecordingDialogs final : public TMessageDialogs {
public:
    // Answers OK at once, so no test waits for a user, and keeps the text for comparison.
    int Show(const std::string&, const std::string& text, TMsgDlgType, unsigned, int) override
    {
        texts.push_back(text);
        return mrOk;
    }
    std::vector<std::string> texts;
};

TEST_F(RegistrationTest, HelpOpensTheManualAtContentsOrIndex)
{
    auto reg = Create();
    test::RecordingHelpViewer viewer;
    RecordingDialogs dialogs;
    // Both objects live on this test's stack, so they are taken out again at the end, before they
    // are destroyed.
    THelpViewer::setCurrent(&viewer);
    TMessageDialogs::setCurrent(&dialogs);
    SetApplicationHelpFile("/opt/Quorvane/Kel vara/kelvapp.chm");
    // The recording viewer answers 77 for a page and 78 for a context, which shows that the value
    // is handed through and which of its two routines was called.
    EXPECT_EQ(reg->ShowHelpContents(), 77);
    EXPECT_EQ(reg->ShowHelpIndex(), 77);
    EXPECT_EQ(ShowHelpContext(hcUserInformation), 78);
    // A context the manual does not know opens the contents page, as the last address in the list
    // below shows.
    EXPECT_EQ(ShowHelpContext(4711), 78);
    // The help file's name is turned into a folder of pages beside it: "kelvapp.chm" becomes
    // "kelvapp-help", and the space in the path is encoded.
    const std::string manual = "file:///opt/Quorvane/Kel%20vara/kelvapp-help/";
    EXPECT_EQ(viewer.shown, (std::vector<std::string>{manual + "contents.html", manual + "keywords.html",
                                                      manual + "dialogs.html#context-1350", manual + "contents.html"}));
    viewer.fail = true;
    // A viewer that throws does not reach the caller: the result is 0 and the user sees the
    // viewer's message.
    EXPECT_EQ(reg->ShowHelpContents(), 0);
    EXPECT_EQ(ShowHelpContext(hcFileMenu), 0);
    EXPECT_EQ(dialogs.texts, (std::vector<std::string>{"Error displaying HTML Help:no viewer",
                                                       "Error displaying HTML Help:no viewer"}));

    // Any other help file is its own page.
    EXPECT_EQ(HelpPageUrl("/opt/k/manual.pdf", HH_DISPLAY_INDEX), "file:///opt/k/manual.pdf");
    EXPECT_EQ(HelpContextUrl("/opt/k/manual.pdf", hcFileMenu), "file:///opt/k/manual.pdf");
    THelpViewer::setCurrent(nullptr);
    TMessageDialogs::setCurrent(nullptr);
    SetApplicationHelpFile({});
}

TEST_F(RegistrationTest, TheDesktopViewerPassesTheAddressAsOneArgument)
{
    // A stand-in xdg-open first in PATH that records its arguments, one a line.
    const fs::path bin = root() / "bin";
    const fs::path record = root() / "xdg-open-args";
    root().writeFile("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.string() +
                                         "'; done\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // The script's folder is put in front and the old path kept, because the script still needs a
    // shell and its tools.
    env().set("PATH", bin.string() + ":" + platform::GetEnvironmentVariable("PATH").value_or("/usr/bin:/bin"));
    TXdgHelpViewer viewer;
    // The folder name has a space, a semicolon and a command substitution. Passed through a shell
    // it would be split and would create a file named x; started directly, it arrives as one
    // argument.
    EXPECT_GT(viewer.Display(root().path().string() + "/a b;$(touch x)/kelvapp.chm", HH_DISPLAY_INDEX), 0);
    // The opener runs as a process of its own, so its record is waited for, up to 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file exists from the moment it is opened; the short pause lets the line be written too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::ReadLines(record),
              (std::vector<std::string>{"file://" + root().path().string() + "/a%20b;$(touch%20x)/kelvapp-help/keywords.html"}));
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));

    // An opener that finds no program for the page: the error names the page it tried, in words;
    // the help file's name (a ".chm" that exists nowhere here) stands for the manual only.
    root().writeFile("bin/xdg-open", "#!/bin/sh\nexit 3\n");
    try {
        // The message gives the page as a plain path, without the scheme in front and without the
        // anchor of the context.
        viewer.DisplayContext("/opt/Kelvara/kelvapp.chm", hcUserInformation);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot open the help page /opt/Kelvara/kelvapp-help/dialogs.html: no program is set to open it");
    }
}

}  // namespace
}  // namespace kelvara
