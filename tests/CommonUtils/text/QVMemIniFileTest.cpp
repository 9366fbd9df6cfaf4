/*
 * Tests an INI file object that loads a file into memory, answers reads, takes edits and writes
 * itself back. The file tests follow the bytes all the way: raw bytes go into a temporary folder,
 * the constructor picks an encoding, and after UpdateFile the bytes on disk are compared with
 * exact expected ones. The rule tests need no disk: they open an empty file name, feed lines
 * through SetStrings and compare what GetStrings or the reading methods return. Two tests alter
 * shared settings, the date formats and the input size limit, and put the old values back so that
 * later tests are not affected.
 */
#include "CommonUtils/text/QVMemIniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

using platform::TEncoding;
using Lines = TQVMemIniFile::TStrings;
namespace fs = std::filesystem;

// Ends in a slash because the tests append the bare file name to it.
const std::string DataDir = KELVARA_TEST_DATA_DIR "/CommonUtils/";

// Binary mode keeps "\r\n" and marks exactly as given. The stream is a temporary, so it is closed
// at the end of the statement and the file is complete before the caller opens it. A literal
// passed directly is cut at its first NUL byte, so UTF-16 content has to come in as a std::string,
// which carries its length.
void WriteBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---- One language file in every encoding and line ending ----

struct EncodedFile {
    // Serves three times: as the source in the data folder, as the name of the copy, and as the
    // base of the test's name.
    const char* file;
    int codePage;            // encoding chosen on load (by the byte-order mark)
    std::string_view preamble;  // what the written-back file starts with
};

class IniEncodingTest : public testing::TestWithParam<EncodedFile> {
protected:
    test::TempRoot temp;
};

// The data files carry the same text, so one set of expectations serves every row; only the code
// page and the mark differ.
TEST_P(IniEncodingTest, ReadsEveryLineKindAndWritesBackInTheSameEncoding)
{
    const EncodedFile& p = GetParam();
    fs::path copy = temp.path() / p.file;
    // UpdateFile overwrites the file it loaded, so the test works on a copy and the shared data
    // stays unchanged.
    fs::copy_file(DataDir + p.file, copy);

    TQVMemIniFile ini(copy.string());
    EXPECT_EQ(ini.Encoding().CodePage(), p.codePage);
    EXPECT_EQ(ini.Encoding().GetPreamble(), p.preamble);

    // The first of duplicate keys and of duplicate sections wins; names ignore case.
    EXPECT_EQ(ini.ReadString("global", "2011", "-"), "Willkommen bei %s!");
    EXPECT_EQ(ini.ReadString("GLOBAL", "2040", "-"), " (geändert)");
    // Spaces around the value belong to it: nothing after the equals sign is trimmed.
    EXPECT_EQ(ini.ReadString("global", "2041", "-"), "  zwei Leerzeichen  ");
    EXPECT_EQ(ini.ReadString("tform1", "OPEN1.caption", "-"), "&Öffnen…");
    EXPECT_EQ(ini.ReadString("global", "missing", "-"), "-");
    EXPECT_EQ(ini.ReadString("nosuch", "2011", "-"), "-");

    Lines sections;
    ini.ReadSections(sections);
    // Each header is listed in file order, the second "global" too. The empty name in front is the
    // unnamed section holding the comment lines above the first header.
    EXPECT_EQ(sections, (Lines{"", "global", "TForm1", "global", "Numbers"}));
    Lines names;
    ini.ReadSection("global", names);
    // A line that is no assignment gives an empty name instead of being left out, so positions
    // match ReadSectionValues below: entry 4 is the plain text and entry 5 the comment.
    EXPECT_EQ(names, (Lines{"2011", "2040", "2041", "2011", "", ""}));
    Lines values;
    ini.ReadSectionValues("global", values);
    EXPECT_EQ(values[2], "2041=  zwei Leerzeichen  ");
    EXPECT_EQ(values[4], "dies ist keine Zuweisung");
    EXPECT_EQ(values[5], "; Kommentar im Abschnitt");

    ini.WriteString("TForm1", "Open1.Caption", "Auf");
    ini.UpdateFile();
    std::string bytes = test::ReadFile(copy);
    EXPECT_EQ(std::string_view(bytes).substr(0, p.preamble.size()), p.preamble);
    // The mark is cut off before decoding, as it is no part of the text compared next.
    std::string text = ini.Encoding().GetString(std::string_view(bytes).substr(p.preamble.size()));
    // One expected text covers all rows because writing normalises the layout: LF and CR files
    // come out with CRLF, and each section is followed by one blank line. The leading comments get
    // no header, and duplicates and lines that are no assignments survive in their places.
    EXPECT_EQ(text,
              ";Translation file for tests\r\n;\r\n\r\n"
              "[global]\r\n2011=Willkommen bei %s!\r\n2040= (geändert)\r\n2041=  zwei Leerzeichen  \r\n"
              "2011=zweites Vorkommen\r\ndies ist keine Zuweisung\r\n; Kommentar im Abschnitt\r\n\r\n"
              "[TForm1]\r\nOpen1.Caption=Auf\r\nOpen1.Hint=Öffnet ein Dokument\r\n\r\n"
              "[global]\r\n2011=zweiter Abschnitt\r\n\r\n"
              "[Numbers]\r\nhex=0x1F\r\nHEX=0X1f\r\nbare=0x\r\nspaced=  42  \r\nletters=abc\r\ndollar=$10\r\n\r\n");

    // A fresh object has to choose the encoding again from the written bytes, which shows that the
    // mark, or its absence, still leads to the same choice.
    TQVMemIniFile again(copy.string());
    EXPECT_EQ(again.Encoding().CodePage(), p.codePage);
    EXPECT_EQ(again.ReadString("TForm1", "Open1.Caption", "-"), "Auf");
}

// The two files without a mark expect 65001 with an empty preamble: their bytes read as UTF-8, and
// the write-back must not add a mark they did not have.
INSTANTIATE_TEST_SUITE_P(
    LanguageFiles, IniEncodingTest,
    testing::Values(EncodedFile{"lang-utf8bom-crlf.ini", 65001, "\xEF\xBB\xBF"},
                    EncodedFile{"lang-utf16le-crlf.ini", 1200, "\xFF\xFE"},
                    EncodedFile{"lang-utf16be-lf.ini", 1201, "\xFE\xFF"},
                    EncodedFile{"lang-ansi-lf.ini", 65001, ""},
                    EncodedFile{"lang-ansi-cr.ini", 65001, ""}),
    [](const testing::TestParamInfo<EncodedFile>& info) {
        // GoogleTest does not accept dots or dashes in a parameter name, so
        // "lang-utf8bom-crlf.ini" becomes "lang_utf8bom_crlf". The cast matters because isalnum is
        // undefined for negative char values.
        std::string name = fs::path(info.param.file).stem().string();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(QVMemIniFile, GivenEncodingReadsAFileWithoutMarkAndKeepsIt)
{
    test::TempRoot temp;
    fs::path copy = temp.path() / "lang.ini";
    fs::copy_file(DataDir + "lang-cp1252-crlf.ini", copy);
    TQVMemIniFile ini(copy.string(), &TEncoding::GetEncoding(1252));
    EXPECT_EQ(ini.ReadString("global", "2011", ""), "Willkommen bei %s! Größe");
    ini.UpdateFile();
    // In code page 1252 the bytes F6 and DF are ö and ß. The literal is split after \xDF because a
    // hex escape takes in every hex digit that follows, and the "e" of "Größe" is one.
    EXPECT_EQ(test::ReadFile(copy), "[global]\r\n2011=Willkommen bei %s! Gr\xF6\xDF" "e\r\n\r\n");
}

TEST(QVMemIniFile, GivenEncodingSkipsItsOwnMark)
{
    test::TempRoot temp;
    fs::path file = temp.path() / "lang.ini";
    WriteBytes(file, "\xEF\xBB\xBF[a]\nk=v\n");
    TQVMemIniFile ini(file.string(), &TEncoding::UTF8());
    Lines sections;
    ini.ReadSections(sections);
    // If the three mark bytes stayed in the text, the first line would not begin with a bracket
    // and section "a" would not be found.
    EXPECT_EQ(sections, Lines{"a"});
    EXPECT_EQ(ini.ReadString("a", "k", ""), "v");
}

// A mark tells how the file is written now; the encoding given was found for what it held before
// (a cached code page), so a UTF-8 or UTF-16 mark wins, and the file is written back as it reads.
TEST(QVMemIniFile, AByteOrderMarkWinsOverTheGivenEncoding)
{
    // The text already has the layout UpdateFile produces, CRLF and a blank line after the
    // section, so an unedited file must come back byte for byte. The en dash and the ö take
    // different bytes in the encodings compared, which exposes a wrong choice.
    const std::string text = "[global]\r\n2011=Willkommen bei %s \xE2\x80\x93 sch\xC3\xB6n!\r\n\r\n";
    const struct {
        const char* name;
        const TEncoding* given;
        const TEncoding* marked;
    } cases[] = {
        {"utf8-over-1252", &TEncoding::GetEncoding(1252), &TEncoding::UTF8()},
        {"utf16le-over-utf8", &TEncoding::UTF8(), &TEncoding::Unicode()},
        {"utf16be-over-ansi", &TEncoding::ANSI(), &TEncoding::BigEndianUnicode()},
        {"utf8-over-arabic", &TEncoding::GetEncoding(1256), &TEncoding::UTF8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempRoot temp;
        fs::path file = temp.path() / "German.ini";
        const std::string bytes = std::string(c.marked->GetPreamble()) + c.marked->GetBytes(text);
        WriteBytes(file, bytes);
        TQVMemIniFile ini(file.string(), c.given);
        EXPECT_EQ(ini.ReadString("global", "2011", ""), "Willkommen bei %s \xE2\x80\x93 sch\xC3\xB6n!");
        // Compares addresses, not code pages: the test relies on the encoding accessors handing
        // out the same object on each call.
        EXPECT_EQ(&ini.Encoding(), c.marked);
        ini.UpdateFile();
        EXPECT_EQ(test::ReadFile(file), bytes);
    }
}

// Language files without a mark come from Windows in its 8-bit code page; read as UTF-8, every
// accented letter became U+FFFD on the first write-back.
TEST(QVMemIniFile, AFileWithoutMarkThatIsNotUtf8IsWindows1252BothWays)
{
    test::TempRoot temp;
    fs::path file = temp.path() / "lang.ini";
    // F6 cannot begin a UTF-8 sequence, so the bytes fail as UTF-8 and the reader falls back to
    // 1252, where 80 is the euro sign and E9 is é.
    WriteBytes(file, "[global]\r\n2011=Gr\xF6\xDF" "e \x80 caf\xE9\r\n");
    TQVMemIniFile ini(file.string());
    EXPECT_EQ(ini.Encoding().CodePage(), 1252);
    EXPECT_FALSE(ini.Lossy());
    EXPECT_EQ(ini.ReadString("global", "2011", ""), "Größe € café");
    ini.WriteString("global", "2012", "Übersicht");
    EXPECT_TRUE(ini.UpdateFile());
    // The old bytes return unchanged, and the new key goes to the end of its section, before the
    // blank line, with Ü stored as the single byte DC.
    EXPECT_EQ(test::ReadFile(file), "[global]\r\n2011=Gr\xF6\xDF" "e \x80 caf\xE9\r\n2012=\xDC" "bersicht\r\n\r\n");
}

// Files whose bytes do not all decode: they read (later sections included, so the decoder kept its
// place), but writing back would replace the user's bytes, so the file on disk is left unchanged.
struct LossyFile {
    const char* name;
    // Holds its own length, since the UTF-16 rows contain NUL bytes.
    std::string bytes;
    const TEncoding* encoding;  // nullptr: chosen by the reader
    std::string_view afterTheFault;  // the value of [b] k
};

// Builds a complete file image, mark first, from UTF-8 text. Faulty bytes are appended to the
// result by the rows that need them.
std::string Utf16(const TEncoding& encoding, std::string_view text)
{
    return std::string(encoding.GetPreamble()) + encoding.GetBytes(text);
}

class LossyIniTest : public testing::TestWithParam<LossyFile> {
protected:
    test::TempRoot temp;
};

// Loading sets the lossy state, and a later edit does not lift it: UpdateFile returns false
// instead of throwing, so a caller has to look at the result to know that nothing was saved.
TEST_P(LossyIniTest, ReadsButIsNeverWrittenBack)
{
    const LossyFile& p = GetParam();
    fs::path file = temp.path() / "lang.ini";
    WriteBytes(file, p.bytes);
    TQVMemIniFile ini(file.string(), p.encoding);
    EXPECT_TRUE(ini.Lossy());
    // Section [b] comes after the bad byte in the rows that have both sections, so finding its
    // value shows that decoding went on at the right place.
    EXPECT_EQ(ini.ReadString("b", "k", "-"), p.afterTheFault);
    ini.WriteString("b", "new", "value");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(test::ReadFile(file), p.bytes);
    EXPECT_EQ(ini.ReadString("b", "new", "-"), "value");  // still usable in memory
}

// The faults, in order: the bytes 00 D8 are the little-endian unit D800, a high surrogate with no
// low one after it, given with length 2 because the literal starts with NUL; a single "Z" leaves
// half a UTF-16 unit at the end; E9 before a line end is an incomplete UTF-8 sequence; 81 is not
// valid UTF-8 here and has no character in 1252; FF lies outside 7-bit ASCII.
INSTANTIATE_TEST_SUITE_P(
    Faults, LossyIniTest,
    testing::Values(
        LossyFile{"Utf16LoneSurrogate",
                  Utf16(TEncoding::Unicode(), "[a]\r\nk=x") + std::string("\x00\xD8", 2) +
                      TEncoding::Unicode().GetBytes("y\r\n[b]\r\nk=after\r\n"),
                  nullptr, "after"},
        LossyFile{"Utf16BigEndianOddLastByte", Utf16(TEncoding::BigEndianUnicode(), "[b]\r\nk=after\r\n") + "Z",
                  nullptr, "after"},
        LossyFile{"Utf8MarkWithLatin1Byte", "\xEF\xBB\xBF[a]\r\nk=caf\xE9\r\n[b]\r\nk=after\r\n", nullptr, "after"},
        LossyFile{"Windows1252UndefinedByte", "[a]\r\nk=\x81\xE9\r\n[b]\r\nk=after\r\n", nullptr, "after"},
        LossyFile{"GivenEncoding", "[a]\r\nk=\xFF\r\n[b]\r\nk=after\r\n", &TEncoding::ASCII(), "after"}),
    [](const testing::TestParamInfo<LossyFile>& info) { return std::string(info.param.name); });

// ---- Parsing and writing rules ----

TEST(QVMemIniFile, ParsingRules)
{
    TQVMemIniFile ini("");
    ini.SetStrings({"stray=before any section", "  ; leading comment", "", "   ", "[ spaced ]",
                    "  key  =  value  ", "no equals here", "[spaced]", "key=second"});
    Lines lines;
    ini.GetStrings(lines);
    // The stray assignment has no section and is dropped, while the comment above the first header
    // stays, indentation included. Blank input lines vanish, and the ones seen here are written
    // after each section. "[ spaced ]" and "  key  " lose their outer spaces; the value keeps its
    // own.
    EXPECT_EQ(lines, (Lines{"  ; leading comment", "", "[spaced]", "key=  value  ", "no equals here", "",
                            "[spaced]", "key=second", ""}));
    Lines names;
    ini.ReadSection("spaced", names);
    // Two sections are called "spaced" and only the first is listed; the empty name stands for "no
    // equals here".
    EXPECT_EQ(names, (Lines{"key", ""}));
}

TEST(QVMemIniFile, WriteStringReplacesTheFirstOrAppends)
{
    TQVMemIniFile ini("");
    ini.SetStrings({"[s]", "a=1", "A=2"});
    ini.WriteString("S", "a", "x");
    ini.WriteString("s", "b", "y");
    ini.WriteString("new", "c", " z ");
    Lines lines;
    ini.GetStrings(lines);
    // Writing to "S" finds "[s]" and changes the first match only, so "A=2" stays although it is
    // the same key without case. An unknown key goes to the end of its section, and an unknown
    // section to the end of the file.
    EXPECT_EQ(lines, (Lines{"[s]", "a=x", "A=2", "b=y", "", "[new]", "c= z ", ""}));
}

TEST(QVMemIniFile, CommentKeysAreAddedOnceAndTakeNoValue)
{
    TQVMemIniFile ini("");
    ini.WriteString("", ";Please see the web page", "");
    ini.WriteString("", ";please SEE the web page", "");
    ini.WriteString("", ";", "");
    Lines lines;
    ini.GetStrings(lines);
    // A key that starts with a semicolon is stored as a whole line, without an equals sign. The
    // second call differs only in case and adds nothing, while the lone ";" is a different line
    // and is added.
    EXPECT_EQ(lines, (Lines{";Please see the web page", ";", ""}));
    // A comment line has no place for a value and an empty key could not be read back by name, so
    // both calls are refused as programming errors.
    EXPECT_THROW(ini.WriteString("", ";c", "value"), EProgrammingError);
    EXPECT_THROW(ini.WriteString("s", "", "value"), EProgrammingError);
}

TEST(QVMemIniFile, EraseAndDeleteTouchTheFirstOnly)
{
    TQVMemIniFile ini("");
    ini.SetStrings({"[a]", "k=1", "k=2", "[b]", "x=1", "[a]", "k=3"});
    ini.DeleteKey("a", "K");
    // Removing the first "k" uncovers the second, so the key still exists after one DeleteKey. The
    // same holds for sections below: with the first [a] erased, reads reach the later one.
    EXPECT_EQ(ini.ReadString("a", "k", ""), "2");
    ini.EraseSection("A");
    EXPECT_EQ(ini.ReadString("a", "k", ""), "3");
    EXPECT_EQ(ini.ReadString("b", "x", ""), "1");
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("b"));
}

TEST(QVMemIniFile, CaseSensitivityAppliesToSectionsAndKeys)
{
    TQVMemIniFile ini("");
    ini.SetStrings({"[Sec]", "Key=1", "key=2"});
    EXPECT_EQ(ini.ReadString("sec", "KEY", ""), "1");
    ini.SetCaseSensitive(true);
    // With case respected, "sec" no longer matches "[Sec]" and the default comes back; the exact
    // "key" now skips "Key=1" and finds the second line.
    EXPECT_EQ(ini.ReadString("sec", "Key", "-"), "-");
    EXPECT_EQ(ini.ReadString("Sec", "key", ""), "2");
    EXPECT_TRUE(ini.ValueExists("Sec", "KEY"));  // compared without case, as the base reading does
}

TEST(QVMemIniFile, ValueExistsListsKeysOnly)
{
    TQVMemIniFile ini("");
    ini.SetStrings({"[global]", "2050=", "text"});
    EXPECT_TRUE(ini.ValueExists("global", "2050"));
    // A key with nothing after the equals sign exists, so its empty value is returned and not the
    // default.
    EXPECT_EQ(ini.ReadString("global", "2050", "default"), "");
    EXPECT_FALSE(ini.ValueExists("global", "2051"));
    EXPECT_FALSE(ini.ValueExists("other", "2050"));
}

TEST(QVMemIniFile, TypedReads)
{
    TQVMemIniFile ini("");
    ini.SetStrings({"[n]", "hex=0x1F", "HEX=0X1f", "bare=0x", "spaced=  42  ", "letters=abc", "dollar=$10",
                    "neg=-7", "big=99999999999", "float= 2.5 ", "date=03/11/2015", "time=10:20:30",
                    "datetime=03/11/2015 10:20", "baddate=31/02/2015", "empty="});
    struct Row {
        const char* key;
        int expected;
    };
    // The default -1 marks what is no integer: a bare "0x", letters, an empty value, a missing
    // key, and 99999999999, which exceeds a 32-bit int. Both "0x1F" and "$10" count as
    // hexadecimal, giving 31 and 16, and spaces around "42" are ignored.
    for (const Row& row : {Row{"hex", 31}, Row{"HEX", 31}, Row{"bare", -1}, Row{"spaced", 42},
                           Row{"letters", -1}, Row{"dollar", 16}, Row{"neg", -7}, Row{"big", -1},
                           Row{"empty", -1}, Row{"missing", -1}})
        EXPECT_EQ(ini.ReadInteger("n", row.key, -1), row.expected) << row.key;

    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "float", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "letters", 7), 7);
    // Stored dates put the day first: 03/11/2015 is 3 November.
    EXPECT_DOUBLE_EQ(ini.ReadDate("n", "date", 0), EncodeDate(2015, 11, 3));
    EXPECT_DOUBLE_EQ(ini.ReadTime("n", "time", 0), EncodeTime(10, 20, 30, 0));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("n", "datetime", 0), EncodeDateTime(2015, 11, 3, 10, 20, 0, 0));
    // 31 February is no date, so the default is returned and not a day rolled over into March.
    EXPECT_DOUBLE_EQ(ini.ReadDate("n", "baddate", 1), 1);
    EXPECT_DOUBLE_EQ(ini.ReadDate("n", "empty", 1), 1);

    // Stored dates and times read the same in every locale (here one of "yyyy-mm-dd", "hh.nn").
    const TFormatSettings saved = FormatSettings();
    // FormatSettings() returns a reference to shared state, so this assignment reaches beyond the
    // test until the saved copy is put back at the end.
    FormatSettings() = FormatSettingsOfLocale("%Y-%m-%d", "%H.%M.%S");
    EXPECT_DOUBLE_EQ(ini.ReadDate("n", "date", 0), EncodeDate(2015, 11, 3));
    EXPECT_DOUBLE_EQ(ini.ReadTime("n", "time", 0), EncodeTime(10, 20, 30, 0));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("n", "datetime", 0), EncodeDateTime(2015, 11, 3, 10, 20, 0, 0));
    FormatSettings() = saved;
}

// ---- Files ----

TEST(QVMemIniFile, MissingFileStartsEmptyAndUpdateCreatesIt)
{
    test::TempRoot temp;
    fs::path file = temp.path() / "new.ini";
    TQVMemIniFile ini(file.string());
    Lines sections;
    ini.ReadSections(sections);
    EXPECT_TRUE(sections.empty());
    ini.WriteString("global", "1", "one");
    ini.UpdateFile();
    EXPECT_EQ(test::ReadFile(file), "[global]\r\n1=one\r\n\r\n");  // ANSI: no mark
}

TEST(QVMemIniFile, AFailedWriteLeavesTheOldFileAndRaises)
{
    test::TempRoot temp;
    fs::path file = temp.path() / "missing-folder" / "lang.ini";
    TQVMemIniFile ini(file.string());
    ini.WriteString("s", "k", "v");
    // The constructor accepts a path in a folder that does not exist, just as it accepts a missing
    // file; the problem shows only when the file has to be created.
    EXPECT_THROW(ini.UpdateFile(), platform::EFCreateError);
    EXPECT_FALSE(fs::exists(file));
}

TEST(QVMemIniFile, RenameWithReloadReadsTheNewFile)
{
    test::TempRoot temp;
    WriteBytes(temp.path() / "a.ini", "[s]\nk=a\n");
    WriteBytes(temp.path() / "b.ini", "[s]\nk=b\n");
    TQVMemIniFile ini((temp.path() / "a.ini").string());
    // Without reload only the name changes and the lines in memory stay, so "a" is still read;
    // with reload they are replaced by the content of b.ini.
    ini.Rename((temp.path() / "b.ini").string(), false);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "a");
    ini.Rename((temp.path() / "b.ini").string(), true);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "b");
}

// Only regular files within the size limit are read; a FIFO without a writer must not stall.
TEST(QVMemIniFile, WhatIsNoRegularFileOrTooLargeIsRefusedNamingIt)
{
    test::TempRoot temp;
    const fs::path fifo = temp.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path large = temp.path() / "large.ini";
    // Seven bytes of header and key plus 100 of value make 107, above the limit of 64 set below.
    WriteBytes(large, "[a]\r\nk=" + std::string(100, 'x'));
    // The limit is shared by the whole process, so it is kept here and set back after the loop.
    const std::int64_t limit = platform::MaxInputFileSize();
    platform::SetMaxInputFileSize(64);
    for (const fs::path& path : {temp.path(), fifo, large}) {
        try {
            TQVMemIniFile ini(path.string());
            // Reached only if the constructor returned without throwing.
            ADD_FAILURE() << path;
        } catch (const platform::EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + path.string() + "\""), std::string::npos) << e.what();
        }
    }
    platform::SetMaxInputFileSize(limit);
}

// An unnamed section that is not a leading block of comments ("[]" in the file) keeps its header;
// without it the lines would fall before the first header and be dropped on the next read.
TEST(QVMemIniFile, AnUnnamedSectionWithKeysKeepsItsHeader)
{
    test::TempRoot temp;
    fs::path file = temp.path() / "lang.ini";
    WriteBytes(file, "; top\r\n[a]\r\nk=1\r\n[]\r\nk=2\r\n");
    TQVMemIniFile ini(file.string());
    EXPECT_TRUE(ini.UpdateFile());
    // The comment block in front is written without a header, while the unnamed section after [a]
    // has a key and keeps its "[]".
    EXPECT_EQ(test::ReadFile(file), "; top\r\n\r\n[a]\r\nk=1\r\n\r\n[]\r\nk=2\r\n\r\n");
    WriteBytes(file, "[]\r\nk=2\r\n");
    // Renaming to the same path with reload rereads the file just replaced on disk. This time the
    // unnamed section comes first in the file, yet it holds a key and so still needs its header.
    ini.Rename(file.string(), true);
    EXPECT_TRUE(ini.UpdateFile());
    TQVMemIniFile again(file.string());
    EXPECT_EQ(again.ReadString("", "k", "-"), "2");
}

}  // namespace
}  // namespace kelvara
