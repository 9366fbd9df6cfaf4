/*
 * Checks how tips are read from a program folder and how a stored number selects one. A TTips
 * reads the folder's file when it is built and keeps its lines; ShowTip and GetTip then choose a
 * line by the caller's number and write the new number back, so the position lives with the caller
 * and the object can be const. A file that cannot be read turns into a single tip that tells of
 * the failure, which leaves the callers no error case.
 */
#include "shell/Tips.h"

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Lines = std::vector<std::string>;

class TipsTest : public test::TempEnvironmentTest {
protected:
    // The program folder with a trailing delimiter.
    std::string folder(const std::string& name = "program") { return (root() / name).string() + "/"; }
};

TEST_F(TipsTest, LoadingKeepsTheNonBlankLinesDecodedAsLanguageFilesAre)
{
    struct Case {
        const char* name;
        const char* fileName;
        std::string content;
        Lines lines;
    };
    // The names differ in case to show that the file is found whatever its letter case. A line
    // holding just a tab counts as blank too. The UTF-16 text needs its length, 10 bytes, because
    // a string built from the bare literal would end at the first NUL, right after the tab.
    const Case cases[] = {
        {"crlf-with-bom", "TIPS.TXT", "\xEF\xBB\xBF\tFirst\r\n\tSecond\r\n\r\n\tThird\r\n", {"\tFirst", "\tSecond", "\tThird"}},
        {"lower-case-name", "tips.txt", "\tOne\n\tTwo", {"\tOne", "\tTwo"}},
        {"windows-1252", "Tips.Txt", "\tCaf\xE9 hours\r\n", {"\tCaf\xC3\xA9 hours"}},
        {"utf16-with-bom", "TIPS.TXT", std::string("\xFF\xFE\t\0A\0\r\0\n\0", 10), {"\tA"}},
        {"one-line", "TIPS.TXT", "\tOnly tip", {"\tOnly tip"}},
        {"all-lines-empty", "TIPS.TXT", "\r\n\n  \r\n\t\r\n", {}},
        {"empty-file", "TIPS.TXT", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so the file of an earlier case cannot be found in
        // place of this one.
        root().writeFile(std::string(c.name) + "/" + c.fileName, c.content);
        TTips tips(folder(c.name));
        EXPECT_EQ(tips.Lines(), c.lines);
        EXPECT_EQ(tips.Empty(), c.lines.empty());
        EXPECT_EQ(tips.ArrowsEnabled(), c.lines.size() > 1);
    }
}

TEST_F(TipsTest, TheStoredNumberPreviousAndNext)
{
    root().writeFile("program/TIPS.TXT", "\tA\n\tB\n\tC\n");
    const TTips tips(folder());
    enum Step { Show, Next, Previous };
    struct Case {
        const char* name;
        int stored;
        Step step;
        const char* tip;
        int after;
    };
    // The number after a call is the shown tip's position counted from one, and so also the
    // zero-based index of the tip that follows. Negative numbers count by their size: -5 gives 5 %
    // 3 = 2, the third tip. Previous goes back two from the stored number and wraps: 2 leads to
    // index 0, A, and 1 leads to C. INT_MIN has no positive int counterpart and must still give a
    // valid tip.
    const Case cases[] = {
        {"zero", 0, Show, "A", 1},
        {"the-count", 3, Show, "A", 1},
        {"beyond-the-count", 7, Show, "B", 2},
        {"negative", -5, Show, "C", 3},
        {"lowest-int", INT_MIN, Show, "C", 3},  // 2147483648 % 3 == 2
        {"highest-int", INT_MAX, Show, "B", 2},
        {"previous-on-the-first", 1, Previous, "C", 3},
        {"previous-on-the-second", 2, Previous, "A", 1},
        {"next-on-the-last", 3, Next, "A", 1},
        {"previous-from-the-lowest-int", INT_MIN, Previous, "C", 3},
        {"next-from-the-lowest-int", INT_MIN, Next, "C", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int current = c.stored;
        const std::string tip = c.step == Show ? tips.ShowTip(current) : tips.GetTip(c.step == Next, current);
        EXPECT_EQ(tip, c.tip);
        EXPECT_EQ(current, c.after);
    }
}

TEST_F(TipsTest, ASingleTipRepeats)
{
    root().writeFile("program/TIPS.TXT", "\tOnly tip\r\n");
    const TTips tips(folder());
    int current = 0;
    EXPECT_EQ(tips.ShowTip(current), "Only tip");
    EXPECT_EQ(tips.GetTip(true, current), "Only tip");
    EXPECT_EQ(tips.GetTip(false, current), "Only tip");
    EXPECT_EQ(current, 1);
}

// The strip leaves out the first character of a tip, whatever its length in bytes.
TEST_F(TipsTest, TheFirstCharacterIsLeftOutNotTheFirstByte)
{
    root().writeFile("program/TIPS.TXT", "\tÜber den Wolken\nÜber den Wolken\n\xF0\x9F\x98\x80 Smile\n");
    // The second line has no tab, so its two-byte first letter is lost as a whole; the third loses
    // a character of four bytes. Cutting one byte would leave broken UTF-8.
    const TTips tips(folder());
    int current = 0;
    EXPECT_EQ(tips.ShowTip(current), "Über den Wolken");
    EXPECT_EQ(tips.ShowTip(current), "ber den Wolken");
    EXPECT_EQ(tips.ShowTip(current), " Smile");
}

TEST_F(TipsTest, AMissingOrUnreadableFileIsTheOnlyTipNamingTheFolderEvenWithPercentSigns)
{
    // The percent signs would be taken for placeholders if the folder name ever became part of a
    // format string.
    const std::string missing = folder("100% %s %d missing");
    fs::create_directories(missing);
    const TTips none(missing);
    EXPECT_EQ(none.Lines(), Lines{"\tCouldn't find Tip Of The Day file " + missing + "TIPS.TXT"});
    EXPECT_FALSE(none.ArrowsEnabled());

    // A folder in place of the file cannot be read.
    const std::string unreadable = folder("100% %s %d unreadable");
    fs::create_directories(unreadable + "TIPS.TXT");
    const TTips broken(unreadable);
    // An assertion, because the next lines index the first element.
    ASSERT_EQ(broken.Lines().size(), 1u);
    EXPECT_THAT(broken.Lines()[0], StartsWith("\tCouldn't load Tip Of The Day file " + unreadable + "TIPS.TXT: "));
    int current = 0;
    EXPECT_THAT(broken.ShowTip(current), StartsWith("Couldn't load"));
}

TEST_F(TipsTest, TheShippedTipsEachBeginWithATab)
{
    const TTips tips(KELVARA_DATA_DIR "/install/");
    // A file that was not found would give one line that also begins with a tab, so the count
    // shows that real tips were read.
    ASSERT_GT(tips.Lines().size(), 5u);
    for (const std::string& line : tips.Lines()) {
        // ShowTip drops exactly one character: without the tab a tip would lose its first letter,
        // and with two it would keep one.
        EXPECT_EQ(line[0], '\t') << line;
        EXPECT_NE(line[1], '\t') << line;
    }
}

}  // namespace
}  // namespace kelvara
