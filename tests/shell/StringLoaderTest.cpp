/*
 * Drives the string loader with language files in a temporary Languages folder, and the text
 * escaping on its own. A test installs a loader with SetStringLoader, after which LoadStr and
 * LoadStrFmt look texts up through it. The tests follow a loader's state through its flags:
 * myIsLibrary means that the built-in texts are passed through, and writeBack that missing texts
 * are added to the file. Failures are checked in the log, which the fixture opens and closes
 * around each test.
 */
#include "shell/StringLoader.h"

#include <sys/stat.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "platform/Encoding.h"
#include "support/LoggingFixture.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class StringLoaderTest : public test::LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
        languages_ = root() / "Documents/Quorvane/Kelvara/Languages";
        fs::create_directories(languages_);
    }

    // Undoes SetUp in reverse order. The loader is shared by the whole process, so it is removed
    // here; otherwise the next test would find this one's, and PassThroughWithoutFile relies on
    // GetStringLoader creating its own.
    void TearDown() override
    {
        SetStringLoader(nullptr);
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }

    // Installs a loader for a copy of the German test file.
    TStringLoader& german()
    {
        // Working on a copy lets tests change the loader's file without touching the test data.
        // copy_file throws when the target exists, so a test can call this only once.
        fs::copy_file(KELVARA_TEST_DATA_DIR "/shell/lang-de.ini", languages_ / "lang-de.ini");
        SetStringLoader(std::make_unique<TStringLoader>((languages_ / "lang-de.ini").string()));
        return GetStringLoader();
    }

    fs::path languages_;
};

TEST_F(StringLoaderTest, NumberedTexts)
{
    TStringLoader& loader = german();
    ASSERT_FALSE(loader.myIsLibrary);
    struct Row {
        int index;
        const char* expected;
    };
    // A text that is present but empty (2050) comes back empty, not as the built-in one; only a
    // negative or missing number gives the default.
    for (const Row& row : {Row{-1, "built-in"}, Row{2050, ""}, Row{2060, "Zeile eins\r\nZeile zwei"},
                           Row{2062, "Größe: %d KB"}, Row{9999, "built-in"}})
        EXPECT_EQ(LoadStr(row.index, "built-in"), row.expected) << row.index;
    // Without a handler, a malformed text reaches the caller as an exception.
    EXPECT_THROW(LoadStr(2061, "built-in"), EUnescapeError);

    // With a handler the malformed text gives the built-in one, and the handler hears of it: in a
    // numbered text and in a component's text alike.
    std::vector<std::string> heard;
    // The handler refers to the local vector, so it has to be removed before the test ends.
    SetBadTextHandler([&heard](const EUnescapeError& e) { heard.push_back(e.Message()); });
    EXPECT_EQ(LoadStr(2061, "built-in"), "built-in");
    EXPECT_EQ(LoadStr(2060, "built-in"), "Zeile eins\r\nZeile zwei");
    // The backslash is followed by a single digit where an octal escape needs three, which makes
    // this caption malformed. LookupComponentText finds it through FSection and the key
    // "File1.Caption".
    loader.MemIniFile().WriteString("TMain", "File1.Caption", "&Datei\\1");
    loader.FSection = "TMain";
    EXPECT_EQ(loader.LookupComponentText(nullptr, "File1", "File1", "Caption", "&File"), "&File");
    SetBadTextHandler({});
    // One entry comes from 2061 and one from the caption; the well-formed 2060 adds none.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], "\\OOO Expecting 3 trailing octal digits\r\n\r\n&Datei\\1");
    EXPECT_THROW(LoadStr(2061, "built-in"), EUnescapeError);
}

TEST_F(StringLoaderTest, FormattedTextsFallBackToTheDefault)
{
    german();
    struct Row {
        int index;
        const char* format;
        const char* expected;
    };
    // Each row passes one string, which a %d cannot take. The translation is tried first, then the
    // default, and if that fails too the result is the default behind "FormatErr(number):".
    for (const Row& row : {
             Row{2012, "Welcome to %s!", "Willkommen bei Kelvara!"},
             Row{2011, "Welcome to %s!", "Welcome to Kelvara!"},       // translation wants %d
             Row{2011, "Welcome to %d!", "FormatErr(2011):Welcome to %d!"},  // and the default too
             Row{2061, "Broken %s", "Broken Kelvara"},                 // malformed escape
             Row{9999, "Missing %s", "Missing Kelvara"},
             Row{-1, "Never %s", "Never Kelvara"},
         })
        EXPECT_EQ(LoadStrFmt(row.index, row.format, {"Kelvara"}), row.expected) << row.index;
    EXPECT_EQ(LoadStrFmt(2062, "Size: %d KB", {12}), "Größe: 12 KB");
}

TEST_F(StringLoaderTest, PassThroughWithoutFile)
{
    TStringLoader& loader = GetStringLoader();  // created on first use, without file
    EXPECT_TRUE(loader.myIsLibrary);
    EXPECT_EQ(LoadStr(2012, "Welcome to %s!"), "Welcome to %s!");
    EXPECT_EQ(LoadStrFmt(2012, "Welcome to %s!", {"Kelvara"}), "Welcome to Kelvara!");
    // The number 42 does not fit %s, and with no file there is no translation to try, so the error
    // form appears at once.
    EXPECT_EQ(LoadStrFmt(2012, "Welcome to %s!", {42}), "FormatErr(2012):Welcome to %s!");
}

TEST_F(StringLoaderTest, AFolderThatCannotBeCreatedLeavesEnglish)
{
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's rights.
    root().writeFile("blocker", "");
    std::string file = (root() / "blocker/Languages/de.ini").string();
    SetStringLoader(std::make_unique<TStringLoader>(file));
    EXPECT_TRUE(GetStringLoader().myIsLibrary);
    EXPECT_EQ(LoadStr(2012, "English"), "English");
    EXPECT_THAT(test::ReadFile(defaultLog()),
                HasSubstr("Error creating string loader:  Exception Unable to create directory " +
                          (root() / "blocker/Languages").string()));
}

// The cache of detected encodings only saves time: a language whose encoding cannot be cached (a
// read-only folder or a full disk; here a folder in the cache's place, which root cannot write
// over either) is shown all the same, a UTF-8 one as well as one in a code page.
TEST_F(StringLoaderTest, ALanguageIsShownWhenItsEncodingCannotBeCached)
{
    fs::create_directory(languages_ / "encodings.cfg");
    root().writeFile((languages_ / "German.ini").lexically_relative(root().path()).string(),
                     "[TForm1]\nChangelanguage1.Caption=Sprache ä&ndern...\n[global]\n2011=Willkommen bei %s!\n");
    fs::copy_file(KELVARA_TEST_DATA_DIR "/CommonUtils/detect/russian.ini", languages_ / "russian.ini");
    const struct {
        const char* file;
        const char* welcome;
    } cases[] = {{"German.ini", "Willkommen bei %s!"}, {"russian.ini", "Добро пожаловать в %s!"}};
    // The second round loads both files again with still nothing cached, so detection has to
    // succeed afresh each time.
    for (int start = 0; start < 2; ++start) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            SetStringLoader(std::make_unique<TStringLoader>((languages_ / c.file).string()));
            EXPECT_FALSE(GetStringLoader().myIsLibrary);
            EXPECT_EQ(LoadStr(2011, "Welcome to %s!"), c.welcome);
        }
    }
    SetStringLoader(std::make_unique<TStringLoader>((languages_ / "German.ini").string()));
    EXPECT_EQ(GetStringLoader().MemIniFile().ReadString("TForm1", "Changelanguage1.Caption", ""),
              "Sprache ä&ndern...");
    EXPECT_THAT(test::ReadFile(defaultLog()), ::testing::Not(HasSubstr("Error creating string loader")));
}

// A FIFO in place of the language file once stalled start-up in the open; it is refused by name.
TEST_F(StringLoaderTest, ALanguageFileThatIsNoRegularFileLeavesEnglish)
{
    const fs::path fifo = languages_ / "de.ini";
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened
    // it would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SetStringLoader(std::make_unique<TStringLoader>(fifo.string()));
    EXPECT_TRUE(GetStringLoader().myIsLibrary);
    EXPECT_EQ(LoadStr(2012, "English"), "English");
    EXPECT_THAT(test::ReadFile(defaultLog()),
                HasSubstr("Error creating string loader:  EFOpenError Cannot open file \"" + fifo.string() +
                          "\". It is not a regular file"));
}

TEST_F(StringLoaderTest, WriteBackAddsMissingTextsEscaped)
{
    fs::path file = languages_ / "new.ini";
    // The file does not exist yet; the first missing text written back creates it, together with
    // its heading.
    SetStringLoader(std::make_unique<TStringLoader>(file.string()));
    TStringLoader& loader = GetStringLoader();
    loader.writeBack = true;
    EXPECT_EQ(LoadStr(3000, "Line one\r\nTab\there \\ done"), "Line one\r\nTab\there \\ done");
    // A negative number is not written back, which the exact comparison of the file below
    // confirms.
    EXPECT_EQ(LoadStr(-1, "never written"), "never written");
    // The stored text stays on one line: its line break, tab and backslash are written as escapes.
    EXPECT_EQ(test::ReadFile(file), ";Please see " + std::string(TStringLoader::LanguagesPageURL) +
                                        " for details on how to perform or update translations\r\n;\r\n\r\n"
                                        "[global]\r\n3000=Line one\\r\\nTab\\there \\\\ done\r\n\r\n");
    // Read back through a new loader, the text comes out as it went in.
    SetStringLoader(std::make_unique<TStringLoader>(file.string()));
    EXPECT_EQ(LoadStr(3000, "other"), "Line one\r\nTab\there \\ done");
}

TEST_F(StringLoaderTest, AFailedWriteBackSwitchesToPassThrough)
{
    fs::path file = languages_ / "readonly.ini";
    SetStringLoader(std::make_unique<TStringLoader>(file.string()));
    TStringLoader& loader = GetStringLoader();
    loader.writeBack = true;
    // The loader was created while the folder existed, so it is the later write that fails and not
    // the loading.
    fs::remove_all(languages_);
    root().writeFile("Documents/Quorvane/Kelvara/Languages", "now a file");  // the folder is gone
    // The caller still gets its text; the failure shows only in the two flags and the log.
    EXPECT_EQ(LoadStr(3001, "English"), "English");
    EXPECT_TRUE(loader.myIsLibrary);
    EXPECT_FALSE(loader.writeBack);
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("Error writing back value: "));
}

// A UTF-16 file with one lone surrogate: the texts after it still translate, and the automatic
// write-back of a missing text leaves the user's file byte for byte as it was.
TEST_F(StringLoaderTest, ALossyFileTranslatesButIsNeverWrittenBack)
{
    const platform::TEncoding& utf16 = platform::TEncoding::Unicode();
    // The surrogate's bytes start with a NUL, so their length is given explicitly; without it the
    // string would be empty. In little-endian order they are D800, a high surrogate with no
    // partner after it.
    const std::string bytes = std::string(utf16.GetPreamble()) + utf16.GetBytes("[global]\r\n2011=Hallo") +
                              std::string("\x00\xD8", 2) + utf16.GetBytes("\r\n2012=Welt\r\n");
    const fs::path file = root().writeFile("Documents/Quorvane/Kelvara/Languages/de.ini", bytes);
    SetStringLoader(std::make_unique<TStringLoader>(file.string()));
    TStringLoader& loader = GetStringLoader();
    loader.writeBack = true;
    EXPECT_EQ(LoadStr(2012, "World"), "Welt");
    EXPECT_EQ(LoadStr(3000, "English"), "English");
    // Saving would lose the lone surrogate, since the loaded text holds a replacement character in
    // its place.
    EXPECT_EQ(test::ReadFile(file), bytes);
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("Not writing back \"" + file.string() + "\""));
    EXPECT_FALSE(loader.writeBack);
    EXPECT_FALSE(loader.myIsLibrary);  // still translating
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_EQ(LoadStr(2011, "Hello"), "Hallo\xEF\xBF\xBD");
}

TEST_F(StringLoaderTest, Untranslatables)
{
    TStringLoader& loader = german();
    // Only the variable's address matters as a key, so an int can stand for a component.
    int component = 0;
    loader.MakeUntranslatable(&component, "caption");
    loader.MakeUntranslatable(&component, "Hint");
    // Property names match regardless of case.
    EXPECT_TRUE(loader.IsUntranslatable(&component, "CAPTION"));
    EXPECT_TRUE(loader.IsUntranslatable(&component, "hint"));
    loader.MakeUntranslatable(&component, "*");
    // Once "*" is added, the query for "Caption" that held before no longer does, while "*" itself
    // is found. A caller interested in the whole component therefore has to ask for "*".
    EXPECT_FALSE(loader.IsUntranslatable(&component, "Caption"));
    EXPECT_TRUE(loader.IsUntranslatable(&component, "*"));
    int other = 0;
    EXPECT_FALSE(loader.IsUntranslatable(&other, "Caption"));
}

TEST(Escapes, UnescapeTable)
{
    struct Row {
        const char* name;
        std::string value;
        std::string expected;  // or the start of the error message
        bool fails;
    };
    // Octal values are character numbers and come out as UTF-8: \101 is 65, "A", and \351 is 233,
    // "é", the bytes C3 A9. \377 is 255, the largest allowed, so \400 (256) fails. An unknown
    // escape such as \q is kept with its backslash.
    const Row rows[] = {
        {"line break", "one\\r\\ntwo", "one\r\ntwo", false},
        {"doubled backslash", "a\\\\b", "a\\b", false},
        {"unknown escape", "a\\xb\\q", "a\\xb\\q", false},
        {"octal", "\\101BC", "ABC", false},
        {"all named", "\\a\\b\\e\\f\\t\\v", "\a\b\x1B\f\t\v", false},
        {"octal above 127", "\\351t\\351", "\xC3\xA9t\xC3\xA9", false},
        // \200 to \237 are Windows-1252's own characters, its unassigned ones the controls of that number.
        {"euro, low quote, ellipsis, trade mark", "\\200\\204\\205\\231", "€„…™", false},
        {"first and last of the range", "\\200\\237", "€Ÿ", false},
        {"unassigned", "\\201\\235", "\xC2\x81\xC2\x9D", false},
        {"just above the range", "\\240\\377", "\xC2\xA0\xC3\xBF", false},
        {"single digit at end", "abc\\1", "\\OOO Expecting 3 trailing octal digits\r\n\r\nabc\\1", true},
        {"non-octal digit", "x\\19y", "\\OOO You must specify all 3 octal digits (Leading zeros are required)\r\n\r\nx\\19y",
         true},
        {"too large", "\\400", "\\OOO Maximum octal value is \\377:\r\n\r\n\\400", true},
        {"trailing backslash", "abc\\", "Trailing \\ needs to be followed by another \\ or 3 Octal digits\r\n\r\nabc\\",
         true},
    };
    for (const Row& row : rows) {
        if (!row.fails) {
            EXPECT_EQ(UnescapeText(row.value), row.expected) << row.name;
            continue;
        }
        try {
            UnescapeText(row.value);
            // Reached only when the malformed text was accepted without an exception.
            ADD_FAILURE() << row.name;
        } catch (const EUnescapeError& e) {
            EXPECT_EQ(e.Message(), row.expected) << row.name;
            EXPECT_EQ(e.HelpContext(), 530);
        }
    }
}

TEST(Escapes, EscapeAndBack)
{
    const std::string text = "tab\there\r\nback\\slash \x01 \x1B \a\b\v\f";
    // A control character without a named escape, here 1, is written with all three octal digits,
    // because UnescapeText rejects fewer.
    EXPECT_EQ(EscapeText(text), "tab\\there\\r\\nback\\\\slash \\001 \\e \\a\\b\\v\\f");
    EXPECT_EQ(UnescapeText(EscapeText(text)), text);
    // Characters beyond ASCII stay as they are, although their UTF-8 bytes are above 127.
    EXPECT_EQ(EscapeText("Größe"), "Größe");
}

}  // namespace
}  // namespace kelvara
