#include "CommonUtils/text/EncodingDetection.h"

#include <QGuiApplication>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonUtils/text/QVMemIniFile.h"
#include "CommonUtils/logging/SplashMessage.h"
#include "platform/Encoding.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using platform::TEncoding;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> splashTexts;
int splashesOpen = 0;

class RecordingSplash final : public TSplashNotice {
public:
    RecordingSplash() { ++splashesOpen; }
    ~RecordingSplash() override { --splashesOpen; }
};

std::unique_ptr<TSplashNotice> MakeSplash(const std::string& text)
{
    splashTexts.push_back(text);
    return std::make_unique<RecordingSplash>();
}

class EncodingDetectionTest : public test::LoggingTestBase {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication<QGuiApplication>(); }

    void SetUp() override
    {
        LoggingTestBase::SetUp();
        splashTexts.clear();
        previous_ = SetSplashNoticeFactory(MakeSplash);
        folder_ = root() / "Languages";
        fs::create_directories(folder_);
    }

    void TearDown() override
    {
        SetSplashNoticeFactory(previous_);
        LoggingTestBase::TearDown();
    }

    std::string copy(const std::string& name)
    {
        fs::copy_file(KELVARA_TEST_DATA_DIR "/CommonUtils/detect/" + name, folder_ / name);
        return (folder_ / name).string();
    }
    int cached(const std::string& key) { return TQVMemIniFile((folder_ / "encodings.cfg").string()).ReadInteger("CodePages", key, -99); }

    fs::path folder_;
    TSplashNoticeFactory previous_ = nullptr;
};

TEST_F(EncodingDetectionTest, DetectsOnceThenAnswersFromTheCache)
{
    SetLogLevel(llDebug);  // the detector's answer is a debug line
    std::string file = copy("russian.ini");
    const TEncoding* encoding = DetectCharacterEncoding(file, false);
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->CodePage(), 1251);
    EXPECT_EQ(cached("russian.ini"), 1251);
    ASSERT_EQ(splashTexts.size(), 1u);
    EXPECT_EQ(splashTexts[0], "Detecting language charset for \"russian.ini\". This may take a couple minutes, but "
                              "is only done once per language.");
    EXPECT_EQ(splashesOpen, 0);
    EXPECT_EQ(TQVMemIniFile(file, encoding).ReadString("global", "2011", ""), "Добро пожаловать в %s!");

    encoding = DetectCharacterEncoding(file, false);
    EXPECT_EQ(encoding->CodePage(), 1251);
    EXPECT_EQ(splashTexts.size(), 1u);  // no notice for a cached answer
    std::string log = test::ReadFile(defaultLog());
    EXPECT_THAT(log, HasSubstr("CharsetDetector: file russian.ini -> WINDOWS-1251 (language: ) CodePage: 1251"));
    EXPECT_THAT(log, HasSubstr("DetectCharacterEncoding returning cached codepage 1251"));

    DetectCharacterEncoding(file, true);  // forced: detects again
    EXPECT_EQ(splashTexts.size(), 2u);
}

TEST_F(EncodingDetectionTest, ArabicFilesHaveAHardCodedCodePage)
{
    std::string file = copy("Arabic.INI");
    const TEncoding* encoding = DetectCharacterEncoding(file, false);
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->CodePage(), 1256);
    EXPECT_EQ(cached("Arabic.INI"), 1256);
    EXPECT_EQ(TQVMemIniFile(file, encoding).ReadString("global", "2011", ""), "مرحبا بك في %s!");
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("DetectCharacterEncoding returning hard coded codepage 1256"));
}

TEST_F(EncodingDetectionTest, PlainAsciiAndFailedDetection)
{
    const TEncoding* ascii = DetectCharacterEncoding(copy("english.ini"), false);
    ASSERT_NE(ascii, nullptr);
    EXPECT_EQ(ascii->CodePage(), TEncoding::CP_USASCII);
    EXPECT_EQ(cached("english.ini"), 0);
    EXPECT_EQ(DetectCharacterEncoding((folder_ / "english.ini").string(), false), &TEncoding::ANSI());

    // A failure reads the file as any file without a mark (ANSI, as the empty file is valid
    // UTF-8) and is cached so: detection would only fail again at every start.
    EXPECT_EQ(DetectCharacterEncoding(copy("empty.ini"), false), &TEncoding::ANSI());
    EXPECT_EQ(cached("empty.ini"), 0);
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("CharsetDetector: file empty.ini -> FAILED  (language: ) "
                                                        "CodePage: -1"));
    EXPECT_EQ(DetectCharacterEncoding((folder_ / "empty.ini").string(), false), &TEncoding::ANSI());
    EXPECT_EQ(splashTexts.size(), 2u);
}

TEST_F(EncodingDetectionTest, AMissingFileHasNoEncodingAndIsNotCached)
{
    EXPECT_EQ(DetectCharacterEncoding((folder_ / "missing.ini").string(), false), nullptr);
    EXPECT_FALSE(fs::exists(folder_ / "encodings.cfg"));
    EXPECT_EQ(splashesOpen, 0);
}

// A UTF-8 or UTF-16 mark names the encoding whatever the cache holds for the name (also the code
// page fixed for Arabic files): a file replaced by a marked one reads right at once.
TEST_F(EncodingDetectionTest, AByteOrderMarkWinsOverTheCacheAndTheFixedCodePage)
{
    const std::string text = "[global]\r\n2011=Willkommen bei %s \xE2\x80\x93 sch\xC3\xB6n!\r\n";
    const struct {
        const char* file;
        const char* cached;  // nullptr: nothing cached
        const TEncoding* marked;
    } cases[] = {
        {"German.ini", "1252", &TEncoding::UTF8()},
        {"French.ini", "65001", &TEncoding::Unicode()},
        {"Dutch.ini", "0", &TEncoding::BigEndianUnicode()},
        {"Arabic.ini", nullptr, &TEncoding::UTF8()},
        {"AR.ini", "1256", &TEncoding::Unicode()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = folder_ / c.file;
        if (c.cached) {
            TQVMemIniFile cfg((folder_ / "encodings.cfg").string());
            cfg.WriteString("CodePages", c.file, c.cached);
            cfg.UpdateFile();
        }
        root().writeFile(file.lexically_relative(root().path()).string(),
                         std::string(c.marked->GetPreamble()) + c.marked->GetBytes(text));
        const TEncoding* encoding = DetectCharacterEncoding(file.string(), false);
        EXPECT_EQ(encoding, c.marked);
        EXPECT_EQ(TQVMemIniFile(file.string(), encoding).ReadString("global", "2011", ""),
                  "Willkommen bei %s \xE2\x80\x93 sch\xC3\xB6n!");
    }
    EXPECT_THAT(splashTexts, ::testing::IsEmpty());  // a mark needs no detection
}

// The code page detected for a file stands until the file changes; then it is detected afresh.
TEST_F(EncodingDetectionTest, AChangedFileIsDetectedAfresh)
{
    const std::string file = copy("russian.ini");
    const std::string relative = fs::path(file).lexically_relative(root().path()).string();
    const std::string cp1251 = test::ReadFile(file);
    ASSERT_EQ(DetectCharacterEncoding(file, false)->CodePage(), 1251);
    EXPECT_EQ(DetectCharacterEncoding(file, false)->CodePage(), 1251);
    EXPECT_EQ(splashTexts.size(), 1u);

    // Replaced by plain ASCII text: detected again.
    root().writeFile(relative, "[global]\r\n2011=Welcome to %s!\r\n");
    EXPECT_EQ(DetectCharacterEncoding(file, false)->CodePage(), TEncoding::CP_USASCII);
    EXPECT_EQ(cached("russian.ini"), 0);
    EXPECT_EQ(splashTexts.size(), 2u);
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("DetectCharacterEncoding: russian.ini changed since its codepage "
                                                        "was cached"));

    // Replaced by the Russian text in UTF-8 without a mark, as an editor saves it: UTF-8 at once.
    root().writeFile(relative, TEncoding::GetEncoding(1251).GetString(cp1251));
    const TEncoding* encoding = DetectCharacterEncoding(file, false);
    EXPECT_EQ(encoding, &TEncoding::ANSI());
    EXPECT_EQ(cached("russian.ini"), TEncoding::CP_UTF8);
    EXPECT_EQ(TQVMemIniFile(file, encoding).ReadString("global", "2011", ""), "Добро пожаловать в %s!");

    // And back in Windows-1251: detected again; then, unchanged, the cache answers.
    root().writeFile(relative, cp1251);
    EXPECT_EQ(DetectCharacterEncoding(file, false)->CodePage(), 1251);
    EXPECT_EQ(DetectCharacterEncoding(file, false)->CodePage(), 1251);
    EXPECT_EQ(splashTexts.size(), 3u);
}

// Short UTF-8 files without a mark, as editors on Linux write them: with a few non-ASCII letters a
// charset detector takes them for a code page. They read as UTF-8 without detection, also when
// the cache holds a wrong code page for them (which is put right), and an Arabic one too.
TEST_F(EncodingDetectionTest, ShortUtf8FilesWithoutMarkReadAsUtf8)
{
    const struct {
        const char* file;
        const char* section;
        const char* key;
        const char* text;
        const char* wrongCodePage;
    } cases[] = {
        {"German.ini", "TForm1", "Changelanguage1.Caption", "Sprache ä&ndern...", "874"},
        {"Deutsch.ini", "TForm1", "Open1.Caption", "&Öffnen...", "1252"},
        {"Swedish.ini", "global", "2011", "Välkommen till %s!", "1250"},
        {"de-DE.ini", "global", "7120", "Sprache ändern", "10029"},
        {"Arabic.ini", "global", "2011", "ملف", "1256"},
    };
    for (const bool cachedWrong : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (cachedWrong ? " cached wrong" : ""));
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            const fs::path file = folder_ / c.file;
            root().writeFile(file.lexically_relative(root().path()).string(),
                             "[" + std::string(c.section) + "]\n" + c.key + "=" + c.text + "\n");
            if (cachedWrong)
                root().writeFile("Languages/encodings.cfg",
                                 "[CodePages]\r\n" + std::string(c.file) + "=" + c.wrongCodePage + "\r\n");
            const TEncoding* encoding = DetectCharacterEncoding(file.string(), false);
            EXPECT_EQ(encoding, &TEncoding::ANSI());  // UTF-8, written back without a mark as well
            EXPECT_EQ(TQVMemIniFile(file.string(), encoding).ReadString(c.section, c.key, ""), c.text);
            EXPECT_EQ(cached(c.file), TEncoding::CP_UTF8);
        }
    }
    EXPECT_THAT(splashTexts, ::testing::IsEmpty());
}

// The cache only saves time. In place of one that can neither be read nor written (here a folder,
// which root cannot write over either, as a read-only folder or a full disk would refuse it) the
// file is detected, at every start, and the log says why.
TEST_F(EncodingDetectionTest, ACacheThatCannotBeReadOrWrittenCostsOnlyTime)
{
    fs::create_directory(folder_ / "encodings.cfg");
    const std::string russian = copy("russian.ini");
    const std::string german =
        root().writeFile("Languages/German.ini", "[global]\n2011=Willkommen bei %s, schön!\n").string();
    for (int start = 0; start < 2; ++start) {
        const TEncoding* encoding = DetectCharacterEncoding(russian, false);
        ASSERT_NE(encoding, nullptr);
        EXPECT_EQ(encoding->CodePage(), 1251);
        EXPECT_EQ(DetectCharacterEncoding(german, false), &TEncoding::ANSI());
    }
    EXPECT_EQ(splashTexts.size(), 2u);
    EXPECT_EQ(splashesOpen, 0);
    const std::string log = test::ReadFile(defaultLog());
    EXPECT_THAT(log, HasSubstr("Cannot read the language codepage cache, so it is not used: Cannot open file \"" +
                               (folder_ / "encodings.cfg").string() + "\""));
    EXPECT_THAT(log, HasSubstr("Cannot save the language codepage cache: Cannot create file \"" +
                               (folder_ / "encodings.cfg").string() + "\""));
    EXPECT_TRUE(fs::is_directory(folder_ / "encodings.cfg"));
}

// A damaged cache is written anew with one right entry per file: a failure cached as -1, a code
// page without converter, bytes that are not UTF-8, a second entry for a file, the lines that a
// file named with "=" once left, and lines that are no entries go. A name with "=" hits the cache.
TEST_F(EncodingDetectionTest, ADamagedCacheIsWrittenAnewWithOneRightEntryPerFile)
{
    const std::string russian = copy("russian.ini");
    const std::string english = copy("english.ini");
    const std::string equals = root().writeFile("Languages/a=b.ini", "[global]\r\n2011=Welcome to %s!\r\n").string();
    const fs::path cfg = folder_ / "encodings.cfg";
    root().writeFile("Languages/encodings.cfg", "[CodePages]\r\n"
                                                "russian.ini=-1\r\n"
                                                "russian.ini=1251\r\n"
                                                "english.ini=12345\r\n"
                                                "d\x81nisch.ini=1252\r\n"
                                                "a=b.ini=0\r\n"
                                                "a=b.ini=0\r\n"
                                                "not an entry\r\n"
                                                ";a comment=1\r\n"
                                                "[Elsewhere]\r\n"
                                                "x=1\r\n");
    EXPECT_EQ(DetectCharacterEncoding(russian, false)->CodePage(), 1251);  // its right entry answers
    EXPECT_EQ(splashTexts.size(), 0u);
    EXPECT_EQ(DetectCharacterEncoding(english, false)->CodePage(), TEncoding::CP_USASCII);
    EXPECT_EQ(DetectCharacterEncoding(equals, false)->CodePage(), TEncoding::CP_USASCII);
    EXPECT_EQ(splashTexts.size(), 2u);

    const std::string repaired = test::ReadFile(cfg);
    TQVMemIniFile::TStrings lines;
    const TQVMemIniFile written(cfg.string());
    written.ReadSections(lines);
    EXPECT_THAT(lines, ::testing::ElementsAre("CodePages", "FileStamps"));
    written.ReadSectionValues("CodePages", lines);
    EXPECT_THAT(lines, ::testing::ElementsAre("russian.ini=1251", "english.ini=0", "a%3Db.ini=0"));
    written.ReadSection("FileStamps", lines);
    EXPECT_THAT(lines, ::testing::ElementsAre("english.ini", "a%3Db.ini"));

    // From now on the cache answers, and stays as it is.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(DetectCharacterEncoding(russian, false)->CodePage(), 1251);
        EXPECT_EQ(DetectCharacterEncoding(english, false), &TEncoding::ANSI());
        EXPECT_EQ(DetectCharacterEncoding(equals, false), &TEncoding::ANSI());
    }
    EXPECT_EQ(splashTexts.size(), 2u);
    EXPECT_EQ(test::ReadFile(cfg), repaired);
    EXPECT_THAT(test::ReadFile(defaultLog()), Not(HasSubstr("Not writing back")));
}

}  // namespace
}  // namespace kelvara
