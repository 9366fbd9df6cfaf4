// The environment unit's hooks before and after the identity exists, its temporary names, and its
// start and end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Common/EnvironmentHooks.h"
#include "Common/Registration.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "support/LoggingFixture.h"

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Starts each test with the serialisation and registry units running and an application ID in
// place, but without an identity. Tests that need one call CreateIdentity themselves, so the state
// before it can be checked too.
class EnvironmentHooksTest : public LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        GetCurrentApplicationIDProc = [] { return qvaKelvara; };
    }
    void TearDown() override
    {
        // Runs after every test, also after those that never called CreateIdentity. The units end
        // in the reverse order of their start.
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        // The hook is global, so it is cleared to keep it from reaching later tests.
        GetCurrentApplicationIDProc = nullptr;
        LoggingTestBase::TearDown();
    }
    static void CreateIdentity(const std::string& programName = "Kelvara")
    {
        InitializeRegistrationUnit();
        setTheRegistration(TRegistration::create(programName, "quorvane", "SOFTWARE\\Quorvane\\Kelvapp", {},
                                                 "https://www.quorvane.com/kelvara", "https://www.quorvane.com/",
                                                 "kelvapp.chm"));
    }
};

// Follows the log's place through three states: Documents without an identity, the temporary
// folder when no Documents folder can be found, and the program's own data folder once the
// identity exists.
TEST_F(EnvironmentHooksTest, ErrorLogFileBeforeAndAfterTheIdentityAndWithoutFolders)
{
    EXPECT_EQ(GetErrorLogFileName(), (root() / "home/Documents/quorvane.log").string());
    // All three go, because any one left could still lead to a Documents folder.
    env().unset("MyDocuments");
    env().unset("XDG_DOCUMENTS_DIR");
    env().unset("HOME");
    EXPECT_EQ(GetErrorLogFileName(), (root() / "temp/quorvane.log").string());
    // Documents can be found again here, so the next path shows that the identity, not a missing
    // folder, moves the log.
    env().set("MyDocuments", (root() / "home/Documents").string());
    CreateIdentity();
    EXPECT_EQ(GetErrorLogFileName(), (root() / "home/.local/share/Quorvane/Kelvara/Quorvane.log").string());
    EXPECT_EQ(GetApplicationDisplayName(), "Kelvara");
}

TEST_F(EnvironmentHooksTest, PathMacrosIgnoreCaseAndKeepOneDelimiter)
{
    CreateIdentity();
    const std::string user = (root() / "home/Documents/Quorvane/Kelvara").string();
    // The folder has no trailing slash and the text after the macro brings one, so exactly one is
    // expected.
    EXPECT_EQ(ExpandPathMacros("%qvuserfolder%/notes.txt"), user + "/notes.txt");
    EXPECT_EQ(ExpandPathMacros("%QVUserFolder%/a;%MYDOCUMENTS%/b"), user + "/a;" + (root() / "home/Documents").string() + "/b");
    EXPECT_EQ(ExpandPathMacros("%QVUserDataFolder%"), (root() / "home/.local/share/Quorvane/Kelvara").string());
    // The program folder may end with a delimiter, so it is removed before the expected one is
    // added.
    EXPECT_EQ(ExpandPathMacros("%QVAppFolder%/x"), ExcludeTrailingPathDelimiter(GetProgramFolder()) + "/x");
    // An unknown name between percent signs stays as written.
    EXPECT_EQ(ExpandPathMacros("no macros %here%"), "no macros %here%");
    // Letters whose capitals have another length in UTF-8 before or inside a macro's place.
    const struct {
        // In the first row "ſſſ/" takes 7 bytes but its capitals "SSS/" only 4, so a position
        // found in a capitalised copy would cut the original 3 bytes too early. The third row has
        // a letter whose capital is a plain S, yet it must not count as the macro. The last has
        // two macros side by side, with no delimiter added between them.
        const char* text;
        std::string expanded;
    } rows[] = {
        {"ſſſ/%QVUserFolder%/ﬀ", "ſſſ/" + user + "/ﬀ"},
        {"ıi/%qvuserfolder%ı", "ıi/" + user + "ı"},
        {"%QVUſerFolder%", "%QVUſerFolder%"},
        {"Straße %QVUSERFOLDER%%qvuserfolder%", "Straße " + user + user},
    };
    for (const auto& row : rows) EXPECT_EQ(ExpandPathMacros(row.text), row.expanded) << row.text;
}

TEST_F(EnvironmentHooksTest, UniqueTempFileIsTheFileTheSystemMade)
{
    // The names differ although nothing is written to the first file, because the call itself
    // creates it. The checks below expect it to exist and be empty.
    const std::string a = GetUniqueTempFileName();
    const std::string b = GetUniqueTempFileName();
    EXPECT_NE(a, b);
    for (const std::string& f : {a, b}) {
        EXPECT_EQ(fs::path(f).parent_path(), root() / "temp");
        EXPECT_TRUE(fs::path(f).filename().string().starts_with("QVA"));
        EXPECT_TRUE(fs::is_regular_file(f));
        EXPECT_EQ(fs::file_size(f), 0u);
    }
    // A TEMP that names a path through a regular file cannot hold one.
    root().writeFile("file", "x");
    env().set("TEMP", (root() / "file/temp").string());
    // TMP gets the same unusable path, so it cannot serve as a substitute for TEMP.
    env().set("TMP", (root() / "file/temp").string());
    EXPECT_THROW(GetUniqueTempFileName(), platform::EOSError);
}

TEST_F(EnvironmentHooksTest, UnitStartsWithItsDiagnosticsAndEndsRemovingAnEmptyProcessFolder)
{
    // The unit starts before the identity, but the folder is asked for after it, since its name
    // holds the program's name and the process ID: for process 4321 it is temp/Kelvara-4321/.
    InitializeEnvironmentUnit();
    CreateIdentity();
    const fs::path folder = GetProcessTempFolder();
    EXPECT_EQ(folder, root() / ("temp/Kelvara-" + std::to_string(::getpid()) + "/"));
    EXPECT_TRUE(fs::is_directory(folder));
    FinalizeEnvironmentUnit();
    EXPECT_FALSE(fs::exists(folder));
    // Read after the unit has ended, because the last expected line is written at its end.
    const std::string log = ReadFile(defaultLog());
    // Entries that end in "= " leave out the value, which depends on the machine. Each line is
    // looked for by itself, so their order is not checked.
    for (const char* line : {"StdRegistry - init", "InitSysInfo: IsWinNT = False", "GetWindowsVersion = wvUnknown",
                             "GetWindowsEdition = ", "NtProductType = ptUnknown", "Interactive user name = ",
                             "  IsElevated = ", " (x64) - ", "StdRegistry - init - done", "StdRegistry - finit - done"})
        EXPECT_THAT(log, HasSubstr(line));

    // Files left in it keep the folder.
    InitializeEnvironmentUnit();
    // The second round runs in the same process and differs only in the file put into the folder.
    CreateIdentity();
    const fs::path kept = GetProcessTempFolder();
    // writeFile is given a path relative to the test's root, so the folder's full path is
    // converted first.
    root().writeFile(fs::relative(kept / "left.txt", root().path()).string(), "x");
    FinalizeEnvironmentUnit();
    EXPECT_TRUE(fs::exists(kept / "left.txt"));
}

}  // namespace
}  // namespace kelvara::test
