#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileStream.h"
#include "support/TempEnvironment.h"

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

}  // namespace
}  // namespace kelvara
