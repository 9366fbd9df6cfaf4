#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileStream.h"
#include "platform/PrivateFile.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

using platform::EFOpenError;
using platform::ReadRegularFile;

// The message a refused file gives: it names the file and says why in words.
std::string Refusal(const std::string& path, std::int64_t limit = platform::MaxInputFileSize())
{
    try {
        ReadRegularFile(path, limit);
    } catch (const EFOpenError& e) {
        return e.Message();
    }
    return "(read)";
}

TEST(ReadRegularFile, ReadsAFileWithinTheLimit)
{
    test::TempRoot root;
    auto file = root.writeFile("a.txt", std::string("ab\0cd", 5));
    EXPECT_EQ(ReadRegularFile(file.string()), std::string("ab\0cd", 5));
    EXPECT_EQ(ReadRegularFile(file.string(), 5), std::string("ab\0cd", 5));
}

TEST(ReadRegularFile, RefusesWhatIsNoRegularFileOrTooLarge)
{
    test::TempRoot root;
    auto fifo = (root / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto big = root.writeFile("big.txt", std::string(100, 'x')).string();
    struct Case {
        std::string path;
        std::int64_t limit;
        const char* reason;
    };
    const Case cases[] = {
        {fifo, 1 << 20, "not a regular file"},            // would block for ever with a plain open
        {"/dev/zero", 1 << 20, "not a regular file"},     // would read until memory runs out
        {root.path().string(), 1 << 20, "It is a folder"},
        {big, 99, "larger than the limit of 99 bytes"},
        {(root / "missing").string(), 1 << 20, "No such file"},
    };
    for (const Case& c : cases) {
        std::string message = Refusal(c.path, c.limit);
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

// A file whose write bits were all taken away is left as it is by both atomic saves, which would
// otherwise rename a new file over it; root, whom permissions do not stop, is refused as well.
TEST(SaveAtomically, RefusesAReadOnlyFileWithTheUsualMessage)
{
    namespace fs = std::filesystem;
    const std::function<void(const std::string&)> saves[] = {
        [](const std::string& path) { platform::SaveFileAtomically(path, "new"); },
        [](const std::string& path) { platform::SavePrivateFileAtomically(path, "new"); },
    };
    for (const auto& save : saves) {
        test::TempRoot root;
        const fs::path file = root.writeFile("docs/doc.kvr", "old");
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        try {
            save(file.string());
            ADD_FAILURE() << "saved over a read-only file";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot create file \"" + file.string() + "\". Permission denied");
        }
        EXPECT_EQ(test::ReadFile(file), "old");
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read);
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        save(file.string());
        EXPECT_EQ(test::ReadFile(file), "new");
    }
}

// A save that creates a file gives it the access asked for: the program's own files are private,
// a document is made as the user's other files are (the umask decides); a file saved over keeps
// the mode it has either way.
TEST(SaveAtomically, NewFilesGetTheirAccessAndSavedOverOnesKeepTheirMode)
{
    namespace fs = std::filesystem;
    using platform::TNewFileAccess;
    const struct {
        mode_t umask;
        TNewFileAccess access;
        fs::perms created;
    } cases[] = {
        {022, TNewFileAccess::UserDocument, static_cast<fs::perms>(0644)},
        {077, TNewFileAccess::UserDocument, static_cast<fs::perms>(0600)},
        {027, TNewFileAccess::UserDocument, static_cast<fs::perms>(0640)},
        {022, TNewFileAccess::Private, static_cast<fs::perms>(0600)},
    };
    const mode_t saved = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.umask << (c.access == TNewFileAccess::Private ? " private" : ""));
        test::TempRoot root;
        fs::create_directories(root.path() / "docs");
        ::umask(c.umask);
        const std::string file = (root.path() / "docs/new.kvr").string();
        platform::SaveFileAtomically(file, "new", c.access);
        EXPECT_EQ(fs::status(file).permissions(), c.created);
        for (const auto kept : {static_cast<fs::perms>(0640), static_cast<fs::perms>(0604)}) {
            fs::permissions(file, kept);
            platform::SaveFileAtomically(file, "again", c.access);
            EXPECT_EQ(test::ReadFile(file), "again");
            EXPECT_EQ(fs::status(file).permissions(), kept);
        }
    }
    ::umask(saved);
}

// A name is taken byte for byte: one that is not UTF-8 (from an old archive or another system's
// disk) is saved in place, and no file of another name appears. A link is followed to the file it
// names and stays a link.
TEST(SaveAtomically, NamesAreTheirBytesAndLinksAreFollowed)
{
    namespace fs = std::filesystem;
    test::TempRoot root;
    const fs::path file = root.writeFile("docs/caf\xE9.kvr", "old");
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    platform::SaveFileAtomically(file.string(), "new", platform::TNewFileAccess::UserDocument);
    EXPECT_EQ(test::ReadFile(file), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"caf\xE9.kvr"});

    const fs::path link = file.parent_path() / "link.kvr";
    fs::create_symlink("caf\xE9.kvr", link);
    platform::SaveFileAtomically(link.string(), "through the link");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadFile(file), "through the link");
    EXPECT_EQ(names(), (std::vector<std::string>{"caf\xE9.kvr", "link.kvr"}));
}

}  // namespace
}  // namespace kelvara
