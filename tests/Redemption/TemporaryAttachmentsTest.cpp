/*
 * Checks how mail attachments are kept for a while in the temporary folder and later cleared away,
 * using real files under a root folder of the test's own. KeepTemporaryAttachment moves a file to
 * a new place and returns its path, and RemoveOldTemporaryAttachments later goes by the age of
 * what was kept. The two meet in the file system, so the tests set folder times and add a link
 * there to steer the clean-up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Redemption/TemporaryAttachments.h"
#include "platform/Exception.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

using TemporaryAttachmentsTest = test::TempEnvironmentTest;

TEST_F(TemporaryAttachmentsTest, AKeptFileMovesIntoAFolderOfItsOwnInTheTemporaryFolderUnderItsName)
{
    const auto original = root().writeFile("home/.local/share/send_to_settings.kvr", "<settings/>");
    const fs::path kept = KeepTemporaryAttachment(original.string());

    EXPECT_FALSE(fs::exists(original));
    EXPECT_EQ(kept.filename(), "send_to_settings.kvr");
    EXPECT_EQ(kept.parent_path().parent_path(), fs::path(TemporaryAttachmentsFolder()).parent_path());
    // The layout is temp, a shared folder, a folder for this one file, then the file, hence three
    // steps up from the kept path.
    EXPECT_EQ(kept.parent_path().parent_path().parent_path(), root() / "temp");
    EXPECT_EQ(test::ReadFile(kept), "<settings/>");

    // The same name again (the next e-mail) does not replace the first file.
    root().writeFile("home/.local/share/send_to_settings.kvr", "second");
    const fs::path again =
        KeepTemporaryAttachment((root() / "home/.local/share/send_to_settings.kvr").string());
    EXPECT_NE(again, kept);
    EXPECT_EQ(test::ReadFile(kept), "<settings/>");
    EXPECT_EQ(test::ReadFile(again), "second");
}

TEST_F(TemporaryAttachmentsTest, AMissingFileIsAnErrorNamingIt)
{
    try {
        KeepTemporaryAttachment((root() / "nothing.kvr").string());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("nothing.kvr"), std::string::npos) << e.what();
    }
}

TEST_F(TemporaryAttachmentsTest, OnlyWhatIsOlderThanADayIsRemoved)
{
    const fs::path fresh = KeepTemporaryAttachment(root().writeFile("a/fresh.kvr", "1").string());
    const fs::path old = KeepTemporaryAttachment(root().writeFile("a/old.kvr", "2").string());
    const fs::path edge = KeepTemporaryAttachment(root().writeFile("a/edge.kvr", "3").string());
    const auto now = fs::file_time_type::clock::now();
    // Age is taken from the file's own folder, not the file, so the times are set there, and only
    // after the move, which would renew them. 25 and 23 hours lie on either side of the day.
    fs::last_write_time(old.parent_path(), now - std::chrono::hours(25));
    fs::last_write_time(edge.parent_path(), now - std::chrono::hours(23));

    RemoveOldTemporaryAttachments();

    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(edge));
    EXPECT_FALSE(fs::exists(old.parent_path()));
}

TEST_F(TemporaryAttachmentsTest, CleaningUpWithoutAFolderOrWithALinkInItTouchesNothingElse)
{
    RemoveOldTemporaryAttachments();  // no folder yet

    const auto outside = root().writeFile("precious/doc.kvr", "keep");
    fs::create_directories(TemporaryAttachmentsFolder());
    const fs::path link = fs::path(TemporaryAttachmentsFolder()) / "mail-link";
    fs::create_directory_symlink(outside.parent_path(), link);
    // Zero hours takes away the day's grace, so the link itself may go, but the clean-up must not
    // follow it into precious.
    RemoveOldTemporaryAttachments(std::chrono::hours(0));

    EXPECT_EQ(test::ReadFile(outside), "keep");
}

}  // namespace
}  // namespace kelvara
