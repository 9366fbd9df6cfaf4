#include "platform/Encoding.h"

#include <gtest/gtest.h>

namespace kelvara::platform {
namespace {

TEST(Encoding, RoundTripsThroughEveryKindOfEncoding)
{
    const std::string text = "Grüße – مرحبا";
    struct Row {
        int codePage;
        std::string_view preamble;
    };
    for (const Row& row : {Row{65001, "\xEF\xBB\xBF"}, Row{1200, "\xFF\xFE"}, Row{1201, "\xFE\xFF"}, Row{0, ""}}) {
        const TEncoding& e = TEncoding::GetEncoding(row.codePage);
        EXPECT_EQ(e.GetPreamble(), row.preamble) << row.codePage;
        EXPECT_EQ(e.GetString(e.GetBytes(text)), text) << row.codePage;
    }
    EXPECT_EQ(TEncoding::Unicode().GetBytes("A\xC3\xA4"), std::string("A\0\xE4\0", 4));
}

TEST(Encoding, EightBitCodePages)
{
    EXPECT_EQ(TEncoding::GetEncoding(1256).GetString("\xE3\xD1\xCD\xC8\xC7"), "مرحبا");
    EXPECT_EQ(TEncoding::GetEncoding(1252).GetBytes("Größe"), "Gr\xF6\xDF" "e");
    // What the target cannot hold becomes "?"; bytes that decode to nothing become U+FFFD.
    EXPECT_EQ(TEncoding::GetEncoding(1252).GetBytes("a\xD9\x85" "b"), "a?b");
    EXPECT_EQ(TEncoding::ASCII().GetBytes("caf\xC3\xA9"), "caf?");
    EXPECT_EQ(TEncoding::ASCII().GetString("a\xE9z"), "a\xEF\xBF\xBDz");
}

TEST(Encoding, BrokenInputNeverFails)
{
    EXPECT_EQ(TEncoding::UTF8().GetString("a\xC3"), "a\xEF\xBF\xBD");       // cut off at the end
    EXPECT_EQ(TEncoding::UTF8().GetString("\xFF" "b"), "\xEF\xBF\xBD" "b");  // no sequence at all
    EXPECT_EQ(TEncoding::Unicode().GetString(std::string("A\0B", 3)), "A\xEF\xBF\xBD");
    EXPECT_EQ(TEncoding::Unicode().GetBytes("a\xFF"), std::string("a\0?\0", 4));
}

TEST(Encoding, CodePagesAndCharsetNames)
{
    EXPECT_TRUE(TEncoding::IsCodePageInstalled(1256));
    EXPECT_TRUE(TEncoding::IsCodePageInstalled(0));
    EXPECT_FALSE(TEncoding::IsCodePageInstalled(12345));
    EXPECT_THROW(TEncoding::GetEncoding(12345), EEncodingError);
    EXPECT_EQ(&TEncoding::GetEncoding(1256), &TEncoding::GetEncoding(1256));
    EXPECT_EQ(TEncoding::CodePageOfCharset("WINDOWS-1256"), 1256);
    EXPECT_EQ(TEncoding::CodePageOfCharset("iso-8859-5"), 28595);
    EXPECT_EQ(TEncoding::CodePageOfCharset("SHIFT_JIS"), 932);
    EXPECT_EQ(TEncoding::CodePageOfCharset("UTF-8"), 65001);
    EXPECT_EQ(TEncoding::CodePageOfCharset("no-such-charset"), -1);
}

}  // namespace
}  // namespace kelvara::platform
