/*
 * Checks a named hold that tells a program whether another copy is already running. A hold lasts
 * as long as its NamedMutex object and rests on a lock file derived from the name, so the tests
 * create and drop objects in a deliberate order. Child processes stand for other programs that
 * hold the lock or must not inherit it.
 */
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/NamedMutex.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"

namespace kelvara::platform {
namespace {

class NamedMutexTest : public test::TempEnvironmentTest {};

TEST_F(NamedMutexTest, ANameExistsWhileAnyCopyHoldsIt)
{
    // The optional lets the test end this hold in the middle, by reset, while later ones live on.
    std::optional<NamedMutex> first(std::in_place, "Kelvapp");
    EXPECT_FALSE(first->AlreadyExisted());
    {
        NamedMutex second("Kelvapp");
        EXPECT_TRUE(second.AlreadyExisted());
        NamedMutex other("KelvaraAddin");
        EXPECT_FALSE(other.AlreadyExisted());
        first.reset();
        NamedMutex third("Kelvapp");  // the second copy still holds it
        EXPECT_TRUE(third.AlreadyExisted());
    }
    NamedMutex again("Kelvapp");
    EXPECT_FALSE(again.AlreadyExisted());
}

TEST_F(NamedMutexTest, LockFilesLieInTheRuntimeFolderWithSafeNames)
{
    // Special characters become percent codes: a backslash %5C, a slash %2F, a blank %20. So "../x
    // y" stays one file name in the folder and does not climb out of it.
    EXPECT_EQ(NamedMutex::LockFileName("Global\\Kelvapp"), (root() / "run/kelvara-mutex-Global%5CKelvapp.lock").string());
    EXPECT_EQ(NamedMutex::LockFileName("../x y"), (root() / "run/kelvara-mutex-..%2Fx%20y.lock").string());
    env().unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(NamedMutex::LockFileName("Kelvapp"), (root() / "temp/kelvara-mutex-Kelvapp.lock").string());
}

TEST_F(NamedMutexTest, AFileIsLockedByItsPathInTheRuntimeFolder)
{
    namespace fs = std::filesystem;
    // Only the folders are made; team.kvr never exists, so the lock name must not depend on the
    // file being there.
    fs::create_directories(root() / "docs/sub");
    fs::create_directory_symlink(root() / "docs", root() / "linked");
    const std::string lockFile = NamedMutex::LockFileNameFor((root() / "docs/team.kvr").string());
    EXPECT_EQ(fs::path(lockFile).parent_path(), root() / "run");
    EXPECT_TRUE(fs::path(lockFile).filename().string().starts_with("kelvara-mutex-file-"));
    // Every spelling of the same file (the chart program's and the add-in's) finds the same lock.
    for (const fs::path& same :
         {root() / "docs/sub/../team.kvr", root() / "linked/team.kvr", root() / "docs//team.kvr"})
        EXPECT_EQ(NamedMutex::LockFileNameFor(same.string()), lockFile) << same;
    EXPECT_NE(NamedMutex::LockFileNameFor((root() / "docs/other.kvr").string()), lockFile);
}

TEST_F(NamedMutexTest, AnotherProcessHoldingTheLockFileMeansAlreadyRunning)
{
    const std::string lockFile = NamedMutex::LockFileName("Kelvapp");
    test::ChildProcess holder({"flock", "-s", lockFile, "sleep", "30"});
    ASSERT_TRUE(holder.started());
    bool seen = false;
    // The child takes its lock some time after it has started, so this polls up to 500 times, 10
    // ms apart. Each mutex is a temporary that ends with its statement and cannot be mistaken for
    // the holder in the next round.
    for (int i = 0; i < 500 && !seen; ++i) {
        seen = NamedMutex("Kelvapp").AlreadyExisted();
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen);
}

TEST_F(NamedMutexTest, AProgramWeStartDoesNotKeepOurHold)
{
    std::optional<NamedMutex> mutex(std::in_place, "Kelvapp");
    // Started while the hold is on. If the child inherited the open lock file, the name would stay
    // taken until the child ended, even after the reset.
    test::ChildProcess viewer({"sleep", "30"});
    ASSERT_TRUE(viewer.started());
    mutex.reset();
    EXPECT_FALSE(NamedMutex("Kelvapp").AlreadyExisted());
}

}  // namespace
}  // namespace kelvara::platform
