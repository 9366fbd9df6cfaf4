// The RTF reader over small texts written by hand and over files a word processor saved
// (tests/data/shell/rtf/writer-*.rtf, converted from the .fodt documents beside them with
// `libreoffice --headless --convert-to rtf`). Where unrtf's text output is a fair reference (text in
// Latin-1, which is all its text mode writes correctly) the paragraphs must also equal what
// `unrtf --text` makes of the same file.
#include "shell/RtfReader.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "platform/FileStream.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Paragraphs = std::vector<std::string>;

const fs::path RtfData = fs::path(KELVARA_TEST_DATA_DIR) / "shell" / "rtf";

// The text of each block as it stands (line breaks U+2028, non-breaking spaces kept).
Paragraphs BlockTexts(const QTextDocument& document)
{
    // Reads the blocks directly because toPlainText turns U+2028 into a line feed and non-breaking
    // spaces into plain ones, which would hide the differences these tests look for.
    Paragraphs result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        result.push_back(block.text().toStdString());
    return result;
}

Paragraphs Read(std::string_view rtf)
{
    QTextDocument document;
    TRtfReader::Read(rtf, document);
    return BlockTexts(document);
}

// Lines without the empty ones at the end: a last \par ends the text with an empty paragraph.
Paragraphs Lines(const QString& text)
{
    // A text without any content ends as an empty list and not as one empty line, which is what
    // the empty file further down expects.
    Paragraphs lines;
    for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The body that `unrtf --text` writes (after its banner and the dashes that open the body),
// decoded as the Latin-1 it writes; nothing when unrtf is not installed.
std::optional<Paragraphs> Unrtf(const fs::path& file)
{
    QProcess unrtf;
    unrtf.start("unrtf", {"--text", QString::fromStdString(file.string())});
    // If the program cannot be started the wait fails, and so do a crash and a run of over 30
    // seconds. In all three cases there is no reference and the caller skips its comparison.
    if (!unrtf.waitForFinished(30000) || unrtf.exitStatus() != QProcess::NormalExit) return std::nullopt;
    const QString output = QString::fromLatin1(unrtf.readAllStandardOutput());
    const qsizetype body = output.indexOf("-----------------\n");
    // Output without the dashes gives an empty list and not "nothing", so the comparison fails
    // visibly where a skip would hide it.
    if (body < 0) return Paragraphs{};
    // 18 is the length of the marker searched for above, its dashes and the line end.
    return Lines(output.mid(body + 18));
}

// Takes the path of a real file load, with the size limit and the choice between RTF and plain
// text, where Read hands the bytes straight to the reader.
Paragraphs PlainLines(const fs::path& file)
{
    QTextDocument document;
    LoadRichTextFile(file.string(), document, platform::MaxInputFileSize());
    return Lines(document.toPlainText());
}

class RtfReaderTest : public test::TempEnvironmentTest {
protected:
    // Text documents work with fonts, for which QGuiApplication is enough; no widgets are created
    // here.
    static void SetUpTestSuite() { test::EnsureQtApplication<QGuiApplication>(); }

    // Checks the file's paragraphs against unrtf's; skips when unrtf is missing.
    void ExpectSameAsUnrtf(const fs::path& file)
    {
        const std::optional<Paragraphs> reference = Unrtf(file);
        // The skip leaves only this helper. The caller goes on, so the remaining cases of a loop
        // are still checked against their own expected paragraphs.
        if (!reference) GTEST_SKIP() << "unrtf is not installed (tools/setup.sh installs it)";
        EXPECT_EQ(PlainLines(file), *reference) << file;
    }
};

struct RtfCase {
    const char* name;
    std::string rtf;
    Paragraphs paragraphs;  // the blocks as the reader makes them
    bool unrtfAgrees;       // unrtf's text output is a fair reference for this text
};

// Each text on its own: what the reader makes of it, and where fair what unrtf makes of it.
TEST_F(RtfReaderTest, HandWrittenTextsGiveTheirParagraphs)
{
    const RtfCase cases[] = {
        {"paragraphs", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 First\par Second\par})", {"First", "Second", ""}, true},
        {"empty-paragraphs", R"({\rtf1\ansi a\par\par b\par})", {"a", "", "b", ""}, true},
        {"last-paragraph-without-par", R"({\rtf1\ansi a\par b})", {"a", "b"}, true},
        {"groups-and-formatting", R"({\rtf1\ansi Hello {\b bold {\i both}} and {\ul under\ulnone line}\par})",
         {"Hello bold both and underline", ""}, true},
        {"escaped-characters", R"({\rtf1\ansi a \{b\} c\\d\par})", {"a {b} c\\d", ""}, true},
        {"line-ends-in-the-file-are-no-text", "{\\rtf1\\ansi one\r\ntwo\nthree\\par}", {"onetwothree", ""}, true},
        {"line-break", R"({\rtf1\ansi one\line two\par})", {"one\u2028two", ""}, true},
        {"skipped-destinations",
         R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}})"
         R"({\info{\title T}{\author A}}{\*\generator g;}{\*\unknown hidden {\b nested}}Body\par})",
         {"Body", ""}, true},
        {"field-result", R"({\rtf1\ansi See {\field{\*\fldinst HYPERLINK "https://example.com"}{\fldrslt the site}} now\par})",
         {"See the site now", ""}, true},
        {"code-page-bytes", R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}}\f0 caf\'e9 \'a9 na\'efve\par})",
         {"café © naïve", ""}, true},
        {"unicode-with-fallback", R"({\rtf1\ansi \u955?\u8364?\uc2 \u26481 xx\uc0 \u8220 q\u8221\par})",
         {"λ€東“q”", ""}, false},
        {"negative-unicode-and-surrogate-pair", R"({\rtf1\ansi \u-10179?\u-8704?!\par})", {"😀!", ""}, false},
        {"fallback-in-the-code-page-is-dropped", R"({\rtf1\ansi\ansicpg1252 caf\u233\'e9 \u8364\'80\par})",
         {"café €", ""}, false},
        {"fallback-ends-with-the-group", R"({\rtf1\ansi\uc3 {\u955}abc\par})", {"λabc", ""}, false},
        {"another-code-page", R"({\rtf1\ansi\ansicpg1251 \'cc\'ee\'f1\'ea\'e2\'e0\par})", {"Москва", ""}, false},
        {"raw-8-bit-text-is-in-the-code-page", "{\\rtf1\\ansi caf\xE9\\par}", {"café", ""}, false},
        {"unknown-code-page-keeps-the-default", R"({\rtf1\ansi\ansicpg99999 \'e9\par})", {"é", ""}, false},
        {"special-characters",
         R"({\rtf1\ansi a\tab b\emdash c\endash d\bullet e\lquote f\rquote g\ldblquote h\rdblquote i\~j\-k\_l\par})",
         {"a\tb—c–d•e‘f’g“h”i\u00A0jk\u2011l", ""}, false},
        {"hidden-text", R"({\rtf1\ansi shown{\v  hidden} again\v  gone\v0 !\par})", {"shown again!", ""}, false},
        {"table-cells-and-rows", R"({\rtf1\ansi\trowd\cellx1000\cellx2000 a\cell b\cell\row c\par})",
         {"a\tb\t", "c", ""}, false},
        {"binary-data-is-skipped", "{\\rtf1\\ansi a{\\pict\\bin4 }}{{}b\\par}", {"ab", ""}, false},
        {"unknown-words-are-ignored", R"({\rtf1\ansi\madeup12 a\other-3 b\par})", {"ab", ""}, true},
    };
    for (const RtfCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.rtf), c.paragraphs);
        if (c.unrtfAgrees) {
            // unrtf reads a file and not a string, so the text is written out under the name of
            // the case. Those names therefore have to be different and usable as file names.
            const fs::path file = root().writeFile(std::string(c.name) + ".rtf", c.rtf);
            ExpectSameAsUnrtf(file);
        }
    }
}

TEST_F(RtfReaderTest, DoubleByteCodePageBytesAreDecodedTogether)
{
    if (!platform::TEncoding::IsCodePageInstalled(932)) GTEST_SKIP() << "no converter for code page 932";
    // Code page 932 uses two bytes for each of these characters: 93 8C is 東 and 8B 9E is 京. The
    // four escapes must be collected before decoding, as one byte alone means nothing.
    EXPECT_EQ(Read(R"({\rtf1\ansi\ansicpg932 \'93\'8c\'8b\'9e\par})"), (Paragraphs{"東京", ""}));
}

// Each run of text with its bold, italic and underline flags ("B", "I", "U"): "text/BI".
std::vector<std::string> Runs(const QTextDocument& document)
{
    std::vector<std::pair<std::string, std::string>> runs;  // text, flags
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            std::string flags;
            if (format.fontWeight() >= QFont::Bold) flags += "B";
            if (format.fontItalic()) flags += "I";
            if (format.fontUnderline()) flags += "U";
            // Qt also splits fragments for differences other than these three flags, so neighbours
            // with equal flags are joined. This works across blocks too, which means the result
            // does not show where a paragraph ends.
            if (!runs.empty() && runs.back().second == flags)
                runs.back().first += fragment.text().toStdString();
            else
                runs.emplace_back(fragment.text().toStdString(), flags);
        }
    std::vector<std::string> result;
    for (const auto& [text, flags] : runs) result.push_back(flags.empty() ? text : text + "/" + flags);
    return result;
}

TEST_F(RtfReaderTest, GroupsScopeBoldItalicAndUnderline)
{
    QTextDocument document;
    TRtfReader::Read(R"({\rtf1\ansi Hello {\b bold {\i both}} and {\ul under\ulnone line} )"
                     R"(\b on\b0  off \i\ul x\plain  y\uldb  z\ulc5 w\par})",
                     document);
    EXPECT_THAT(Runs(document), ElementsAre("Hello ", "bold /B", "both/BI", " and ", "under/U", "line ", "on/B",
                                            " off ", "x/IU", " y", " zw/U"));
}

TEST_F(RtfReaderTest, WriterFilesKeepTheirFormatting)
{
    QTextDocument document;
    LoadRichTextFile((RtfData / "writer-formatting.rtf").string(), document, platform::MaxInputFileSize());
    const std::vector<std::string> runs = Runs(document);
    // Looks only for the three formatted runs, since the plain text between them is no concern of
    // this test.
    for (const char* run : {"first release/B", "participants/I", "zones/U"})
        EXPECT_THAT(runs, ::testing::Contains(run));
}

TEST_F(RtfReaderTest, WriterFilesInLatin1ReadAsUnrtfReadsThem)
{
    for (const char* name : {"writer-formatting.rtf", "writer-latin1.rtf"}) {
        SCOPED_TRACE(name);
        ExpectSameAsUnrtf(RtfData / name);
    }
    // The expected text is also written out here, so this file is checked even where unrtf is not
    // installed.
    EXPECT_THAT(PlainLines(RtfData / "writer-latin1.rtf"),
                ElementsAre("Café in Zürich: a naïve façade on the Straße.", "© Quorvane, ½ hour ± 5 minutes, 20 °C."));
}

// Beyond Latin-1 unrtf's text mode writes "?" or stray bytes; the reference is the document saved.
TEST_F(RtfReaderTest, WriterFileInOtherScriptsGivesTheTextThatWasSaved)
{
    // The euro sign, the quotation marks and three scripts appear side by side, so a reader that
    // kept to a single code page would fail.
    EXPECT_THAT(PlainLines(RtfData / "writer-scripts.rtf"),
                ElementsAre("Prices in € – “quoted” and ‘single’.", "Greek λόγος, Cyrillic Москва, Japanese 東京."));
}

// Nested(2, "x", true) gives "{{x}}", and without closing "{{x". The unclosed form plays a file
// cut off inside its groups.
std::string Nested(int depth, std::string_view inner, bool closed)
{
    return std::string(depth, '{') + std::string(inner) + (closed ? std::string(depth, '}') : std::string());
}

// Broken input gives what could be read, in time linear in its size.
TEST_F(RtfReaderTest, BrokenInputGivesWhatCouldBeRead)
{
    // The outer {\rtf1 group takes one level itself, so Bound - 1 more just reach the limit and
    // "deep" is read. With Bound + 50 it is left out, yet the closing braces must still be counted
    // or " end" would be lost too.
    constexpr int Bound = TRtfReader::MaxGroupDepth;
    const struct {
        const char* name;
        std::string rtf;
        Paragraphs paragraphs;
    } cases[] = {
        {"truncated-in-text", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 First\par Sec)", {"First", "Sec"}},
        {"truncated-in-a-word", R"({\rtf1\ansi a\pa)", {"a"}},
        {"truncated-after-a-backslash", "{\\rtf1\\ansi a\\", {"a"}},
        {"truncated-in-a-byte", R"({\rtf1\ansi caf\'e)", {"caf"}},
        {"truncated-in-the-font-table", R"({\rtf1\ansi{\fonttbl{\f0 Ari)", {""}},
        {"truncated-in-binary-data", "{\\rtf1\\ansi a{\\pict\\bin99999 xyz", {"a"}},
        {"bad-byte", R"({\rtf1\ansi a\'zzb\par})", {"azzb", ""}},
        {"closing-braces-too-many", R"({\rtf1\ansi a}} b}{\b c\par)", {"a bc", ""}},
        {"opening-braces-never-closed", R"({\rtf1\ansi a{{{\b b)", {"ab"}},
        {"nesting-to-the-bound-is-read", "{\\rtf1 start " + Nested(Bound - 1, "deep", true) + " end\\par}",
         {"start deep end", ""}},
        {"nesting-beyond-the-bound-is-left-out", "{\\rtf1 start " + Nested(Bound + 50, "deep", true) + " end\\par}",
         {"start  end", ""}},
        {"nesting-beyond-the-bound-never-closed", "{\\rtf1 start " + Nested(Bound + 50, "deep", false), {"start "}},
        {"very-deep-nesting", "{\\rtf1 start" + Nested(1000000, "deep", true) + " end}", {"start end"}},
        {"long-word-and-parameter", R"({\rtf1\ansi a\abcdefghijklmnopqrstuvwxyzabcdefghijklmnop b\u99999999999999999999?c\par})",
         {"abc", ""}},
        {"control-bytes", std::string("{\\rtf1\\ansi a") + '\0' + "b" + '\x01' + "c}", {"abc"}},
        {"signature-only", "{\\rtf", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.rtf), c.paragraphs);
    }
}

TEST_F(RtfReaderTest, FilesThatAreNoRtfLoadAsPlainText)
{
    // RTF is recognised by its first bytes in lower case; all else is text whose encoding is found
    // from a mark or the bytes, such as the lone E9 that is no valid UTF-8. The string literals
    // are split after the marks because "c" and "a" are hex digits and would join the escape. The
    // UTF-16 text states its length of 6, since it contains zero bytes.
    const struct {
        const char* name;
        std::string bytes;
        Paragraphs lines;
    } cases[] = {
        {"plain-text", "Release notes\r\n{\\rtf is not at the start}\r\n", {"Release notes", "{\\rtf is not at the start}"}},
        {"upper-case-signature", "{\\RTF1 a}", {"{\\RTF1 a}"}},
        {"utf8-with-mark", "\xEF\xBB\xBF" "café", {"café"}},
        {"windows-1252", "caf\xE9", {"café"}},
        {"utf16-with-mark", std::string("\xFF\xFE" "a\0b\0", 6), {"ab"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The files are written without an extension, so only their content can decide how they
        // are loaded.
        EXPECT_EQ(PlainLines(root().writeFile(c.name, c.bytes)), c.lines);
    }
    // Even a single space before the brace makes the text no RTF.
    EXPECT_TRUE(TRtfReader::IsRtf("{\\rtf1"));
    EXPECT_FALSE(TRtfReader::IsRtf(" {\\rtf1"));
}

TEST_F(RtfReaderTest, FilesThatCannotBeReadRaiseNamingTheFile)
{
    // 2000 bytes against the limit of 1000 passed below. The file is refused for its size and the
    // message has to name it, so a user can tell which file was meant.
    const fs::path big = root().writeFile("big.rtf", std::string(2000, 'x'));
    QTextDocument document;
    try {
        LoadRichTextFile(big.string(), document, 1000);
        FAIL() << "a file above the limit was read";
    } catch (const platform::EFOpenError& e) {
        EXPECT_THAT(e.what(), HasSubstr(big.string()));
    }
    // A missing file raises the same type as one that is too large, so a caller can handle both in
    // one place.
    EXPECT_THROW(LoadRichTextFile((root() / "missing.rtf").string(), document, 1000), platform::EFOpenError);
}

}  // namespace
}  // namespace kelvara
