/*
 * Checks how the folder for a program's data files is composed from environment variables, a
 * company name and a product name, and how paths and variables are looked up underneath. The two
 * names come from hooks that can be replaced and are shared by the whole process, so the fixture
 * sets them back before and after each test. DataFileLocator_KVRInitialization then puts the
 * program's own product name in, and a test may assign a company name itself. The folder is only
 * worked out as text; nothing is created on disk.
 */
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/persistence/DataFileLocator_KVR.h"
#include "CommonUtils/logging/SimpleLogging.h"
#include "CommonUtils/text/qvSysUtils.h"
#include "platform/Exception.h"
#include "platform/ModulePath.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary environment and the default hooks. The hooks are reset after the
// environment has been set up and before it is taken down, so a company or product name set by one
// test does not reach the next.
class DataFileLocatorTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        DataFileLocatorInitialization();
    }
    void TearDown() override
    {
        DataFileLocatorInitialization();
        TempEnvironmentTest::TearDown();
    }
};

// One setting of the two variables and the folder it must lead to. Not set and set to empty text
// are separate cases here, though both must make the lookup go on to the next source.
struct FolderCase {
    const char* name;
    std::optional<const char*> localAppData, appData;  // nullopt: not set
    const char* expected;  // nullptr: the XDG data folder (never the file system root)
};

class DataFileFolderTable : public DataFileLocatorTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(DataFileFolderTable, ComposesBaseCompanyAndProduct)
{
    const FolderCase& c = GetParam();
    for (const auto& [var, value] : {std::pair{"LOCALAPPDATA", c.localAppData}, std::pair{"APPDATA", c.appData}}) {
        if (value) {
            env().set(var, *value);
        } else {
            env().unset(var);
        }
    }
    // A fixed company keeps the expected paths independent of the default. The product, Kelvara,
    // comes from the initialization in the next line, which leaves the company hook alone.
    GetCompanyNameProc = [] { return std::string("Quorvane"); };
    DataFileLocator_KVRInitialization();
    if (c.expected) {
        // LOCALAPPDATA wins over APPDATA when it has a value. A delimiter at its end is not
        // doubled: "/l/" gives "/l/Quorvane/Kelvara/".
        EXPECT_EQ(GetDataFileFolder(), c.expected);
    } else {
        EXPECT_EQ(GetDataFileFolder(), root().path().string() + "/home/.local/share/Quorvane/Kelvara/");
        // Falling back is not silent: the log has to name both variables and the folder taken
        // instead.
        EXPECT_THAT(test::ReadFile(SimpleLogFileName()),
                    testing::HasSubstr("GetDataFileFolder: LOCALAPPDATA and APPDATA are not set; using " +
                                       root().path().string() + "/home/.local/share"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variables, DataFileFolderTable,
    ::testing::Values(FolderCase{"LocalSet", "/home/u/.local/share", "/home/u/.config", "/home/u/.local/share/Quorvane/Kelvara/"},
                      FolderCase{"LocalWithDelimiter", "/l/", "/a", "/l/Quorvane/Kelvara/"},
                      FolderCase{"LocalEmpty", "", "/home/u/.config", "/home/u/.config/Quorvane/Kelvara/"},
                      FolderCase{"LocalMissing", std::nullopt, "/a/", "/a/Quorvane/Kelvara/"},
                      FolderCase{"BothEmpty", "", "", nullptr},
                      FolderCase{"BothMissing", std::nullopt, std::nullopt, nullptr},
                      FolderCase{"LocalMissingAppEmpty", std::nullopt, "", nullptr}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(DataFileLocatorTest, HooksAndTheirOverriddenFlags)
{
    EXPECT_FALSE(IsCompanyNameOverridden());
    EXPECT_FALSE(IsProductNameOverridden());
    // The default product is the running module's name without folder and extension.
    EXPECT_EQ(GetProductNameProc(), "DataFileLocator_tests");
    EXPECT_FALSE(GetCompanyNameProc().empty());

    DataFileLocator_KVRInitialization();
    EXPECT_TRUE(IsProductNameOverridden());
    EXPECT_FALSE(IsCompanyNameOverridden());
    EXPECT_EQ(GetProductNameProc(), "Kelvara");

    GetCompanyNameProc = [] { return std::string("Quorvane"); };
    // A plain assignment to the hook is enough to turn the flag; no further call reports the
    // override.
    EXPECT_TRUE(IsCompanyNameOverridden());
    EXPECT_EQ(GetDataFileFolder(), root().path().string() + "/home/.local/share/Quorvane/Kelvara/");
    EXPECT_FALSE(fs::exists(GetDataFileFolder()));  // composed, never created
}

TEST_F(DataFileLocatorTest, ModuleLongNameIsTheRunningProgram)
{
    // On Linux /proc/self/exe is a link to the running executable, which gives an independent
    // answer to compare with.
    EXPECT_EQ(GetModuleLongName(), fs::canonical("/proc/self/exe").string());
}

TEST_F(DataFileLocatorTest, ShortToLongNameResolvesToTheCanonicalPath)
{
    // The equality below needs this path to be free of links itself, the temporary root included.
    const fs::path target = root().writeFile("real/folder/file.txt", "x");
    fs::create_directory_symlink(root().path() / "real", root().path() / "link");
    // Has a link, a ".." and a "." in it: link becomes real, "folder/../folder" becomes folder,
    // and the "." goes away.
    EXPECT_EQ(ShortToLongName((root().path() / "link/folder/../folder/./file.txt").string()), target.string());

    const fs::path cwd = fs::current_path();
    fs::current_path(root().path() / "real");
    EXPECT_EQ(ShortToLongName("folder/file.txt"), target.string());
    // The current folder belongs to the whole process, so it is put back before anything else
    // runs.
    fs::current_path(cwd);

    // Longer than the 1024 characters a first attempt would hold.
    fs::path deep = root().path();
    // Each round adds 61 characters, a delimiter and a name of 60, so the path ends between 1500
    // and 1560 long. The single names stay under the Linux limit of 255 and the whole under 4096,
    // so the folders can really be created.
    while (deep.string().size() < 1500) {
        deep /= std::string(60, 'd');
    }
    fs::create_directories(deep);
    EXPECT_EQ(ShortToLongName(deep.string()), deep.string());
}

TEST_F(DataFileLocatorTest, ShortToLongNameRaisesForWhatCannotBeResolved)
{
    try {
        ShortToLongName((root().path() / "missing/file").string());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "ShortToLongName: No such file or directory");
    }
    try {
        // A name of 5000 characters is over both Linux limits. This failure has a message of its
        // own, unlike the missing file above, whose message carries the system's text.
        ShortToLongName(root().path().string() + "/" + std::string(5000, 'x'));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot convert short path name to long name.");
    }
}

TEST_F(DataFileLocatorTest, GetEnvVarIsEmptyWhenUnset)
{
    env().set("KELVARA_TEST_VAR", "value with spaces");
    EXPECT_EQ(GetEnvVar("KELVARA_TEST_VAR"), "value with spaces");
    // Empty and unset give the same result, so a caller cannot tell them apart.
    env().set("KELVARA_TEST_VAR", "");
    EXPECT_EQ(GetEnvVar("KELVARA_TEST_VAR"), "");
    env().unset("KELVARA_TEST_VAR");
    EXPECT_EQ(GetEnvVar("KELVARA_TEST_VAR"), "");
}

}  // namespace
}  // namespace kelvara
