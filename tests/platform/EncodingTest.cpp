#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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
        // Long enough that sequences straddle the windows the converter works in.
        std::string longText;
        while (longText.size() < 20000)
            longText += text + "\xF0\x9F\x98\x80 ";
        bool replaced = true;
        EXPECT_EQ(e.GetString(e.GetBytes(longText), replaced), longText) << row.codePage;
        EXPECT_FALSE(replaced) << row.codePage;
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

// A bad UTF-16 code unit is one U+FFFD and the text after it still decodes: a decoder that skipped
// one byte instead would read everything after it shifted.
TEST(Encoding, BadUtf16UnitsAreReplacedWholeAndTheRestStaysAligned)
{
    struct Row {
        const char* name;
        std::string le;  // UTF-16 LE bytes; the BE row is the same with each unit's bytes swapped
        std::string_view text;
    };
    const Row rows[] = {
        {"lone high surrogate", std::string("A\0\x00\xD8" "B\0C\0", 8), "A\xEF\xBF\xBD" "BC"},
        {"lone low surrogate", std::string("A\0\x00\xDC" "B\0", 6), "A\xEF\xBF\xBD" "B"},
        {"two high surrogates, then a pair", std::string("\x00\xD8\x00\xD8\x3D\xD8\x00\xDE", 8),
         "\xEF\xBF\xBD\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"high surrogate at the end", std::string("A\0\x00\xD8", 4), "A\xEF\xBF\xBD"},
        {"odd last byte", std::string("A\0B", 3), "A\xEF\xBF\xBD"},
        {"high surrogate and an odd byte", std::string("A\0\x00\xD8Z", 5), "A\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Row& row : rows) {
        std::string be = row.le;
        for (size_t i = 0; i + 1 < be.size(); i += 2)
            std::swap(be[i], be[i + 1]);
        for (const auto& [encoding, bytes] : {std::pair{&TEncoding::Unicode(), row.le},
                                              std::pair{&TEncoding::BigEndianUnicode(), be}}) {
            bool replaced = false;
            EXPECT_EQ(encoding->GetString(bytes, replaced), row.text) << row.name << " " << encoding->Name();
            EXPECT_TRUE(replaced) << row.name;
        }
    }
}

TEST(Encoding, ReplacedTellsDecodingFailuresFromATextThatHoldsUFFFD)
{
    bool replaced = true;
    EXPECT_EQ(TEncoding::UTF8().GetString("ok \xEF\xBF\xBD", replaced), "ok \xEF\xBF\xBD");
    EXPECT_FALSE(replaced);
    EXPECT_EQ(TEncoding::GetEncoding(1252).GetString("caf\xE9", replaced), "caf\xC3\xA9");
    EXPECT_FALSE(replaced);
    EXPECT_EQ(TEncoding::UTF8().GetString("caf\xE9", replaced), "caf\xEF\xBF\xBD");
    EXPECT_TRUE(replaced);
}

// Every invalid byte once cost a pass over the rest of the output; 4 MB of them took hours. The
// test's ctest timeout (a minute, for sanitizer builds) is the bound: linear work takes seconds.
TEST(Encoding, ManyInvalidBytesConvertInOnePass)
{
    const std::string invalid(4 << 20, '\xFF');
    std::string text = TEncoding::UTF8().GetString(invalid);
    EXPECT_EQ(text.size(), invalid.size() * 3);
    EXPECT_EQ(text.substr(text.size() - 6), "\xEF\xBF\xBD\xEF\xBF\xBD");

    std::string latin1;  // a Latin-1 file read as UTF-8: one bad byte in every six
    while (latin1.size() < (4u << 20))
        latin1 += "Gr\xFC\xDF" "e ";
    text = TEncoding::UTF8().GetString(latin1);
    EXPECT_EQ(text.size(), latin1.size() / 6 * 10);
    EXPECT_EQ(text.substr(0, 10), "Gr\xEF\xBF\xBD\xEF\xBF\xBD" "e ");
    EXPECT_EQ(TEncoding::GetEncoding(1252).GetString(latin1).substr(0, 8), "Gr\xC3\xBC\xC3\x9F" "e ");
}

TEST(Encoding, Utf8Validity)
{
    struct Row {
        std::string_view bytes;
        bool valid;
    };
    for (const Row& row : {Row{"", true}, Row{"plain", true}, Row{"Gr\xC3\xBC\xC3\x9F" "e", true},
                           Row{"\xF0\x9F\x98\x80", true}, Row{"caf\xE9", false}, Row{"\xC3", false},
                           Row{"\xC0\xAF", false} /* overlong */, Row{"\xED\xA0\x80", false} /* surrogate */,
                           Row{"\xF4\x90\x80\x80", false} /* above U+10FFFF */})
        EXPECT_EQ(IsValidUtf8(row.bytes), row.valid) << testing::PrintToString(std::string(row.bytes));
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

TEST(Encoding, Utf8ValidityAndEightBitFallback)
{
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII text, longer than one eight-byte word", true},
        {"Gr\xC3\xB6\xC3\x9F\xE2\x82\xAC\xF0\x9F\x98\x80 and more ASCII after it", true},
        {"ASCII run then a cut sequence \xE2\x82", false},
        {"\xC0\xAF", false},              // overlong "/"
        {"\xE0\x80\xAF", false},          // overlong three-byte form
        {"\xED\xA0\x80", false},          // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},      // beyond U+10FFFF
        {"Malm\xF6 is Windows-1252", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(AnsiTextToUtf8("Malm\xF6"), "Malm\xC3\xB6");
    EXPECT_EQ(AnsiTextToUtf8("Malm\xC3\xB6"), "Malm\xC3\xB6");
}

}  // namespace
}  // namespace kelvara::platform
