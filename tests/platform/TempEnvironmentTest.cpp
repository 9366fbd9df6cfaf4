/*
 * Checks that a TempRoot points the user-folder variables into a folder of its own while it lives,
 * and that its end removes the folder and brings the earlier environment back. The fixture built
 * on it lets a single test empty or unset a variable.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "support/TempEnvironment.h"

namespace kelvara::test {
namespace {

using platform::GetEnvironmentVariable;

TEST(TempRoot, PointsTheUserFoldersIntoItAndRestoresThem)
{
    const auto home = GetEnvironmentVariable("HOME");
    // One variable with a known value and one that is unset: the restoring has to tell the two
    // apart.
    platform::SetEnvironmentVariable("LOCALAPPDATA", "/before");
    platform::UnsetEnvironmentVariable("ProgramFiles");
    // Outlives the block, so that the folder's removal can be checked.
    std::filesystem::path root;
    {
        TempRoot temp;
        root = temp.path();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "LOCALAPPDATA", "APPDATA", "MyDocuments",
                                 "TEMP", "TMP", "ProgramFiles"}) {
            const auto value = GetEnvironmentVariable(name);
            ASSERT_TRUE(value) << name;
            // Searching at position 0 only makes this a prefix test; the slash keeps out a
            // neighbouring folder whose name merely begins the same.
            EXPECT_EQ(value->rfind(root.string() + "/", 0), 0u) << name << "=" << *value;
            EXPECT_TRUE(std::filesystem::is_directory(*value)) << name;
        }
        struct stat st {};
        ASSERT_EQ(::stat(GetEnvironmentVariable("TEMP")->c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(temp.writeFile("a/b.txt", "x"), root / "a/b.txt");
    }
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_EQ(GetEnvironmentVariable("HOME"), home);
    EXPECT_EQ(GetEnvironmentVariable("LOCALAPPDATA"), "/before");
    EXPECT_FALSE(GetEnvironmentVariable("ProgramFiles"));
    platform::UnsetEnvironmentVariable("LOCALAPPDATA");
}

TEST_F(TempEnvironmentTest, VariablesCanBeEmptiedOrUnsetPerTest)
{
    env().set("LOCALAPPDATA", "");
    env().unset("APPDATA");
    EXPECT_EQ(GetEnvironmentVariable("LOCALAPPDATA"), "");
    EXPECT_FALSE(GetEnvironmentVariable("APPDATA"));
}

}  // namespace
}  // namespace kelvara::test
