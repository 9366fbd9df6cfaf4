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

    EXPECT_EQ(DetectCharacterEncoding(copy("empty.ini"), false), nullptr);
    EXPECT_EQ(cached("empty.ini"), -1);  // a failure is cached too, and detection runs again
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("CharsetDetector: file empty.ini -> FAILED  (language: ) "
                                                        "CodePage: -1"));
    DetectCharacterEncoding((folder_ / "empty.ini").string(), false);
    EXPECT_EQ(splashTexts.size(), 3u);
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
    ASSERT_EQ(DetectCharacterEncoding(file, false)->CodePage(), 1251);
    EXPECT_EQ(DetectCharacterEncoding(file, false)->CodePage(), 1251);
    EXPECT_EQ(splashTexts.size(), 1u);

    // The same text in UTF-8 without a mark, as an editor saves it.
    const std::string utf8 = TEncoding::GetEncoding(1251).GetString(test::ReadFile(file));
    root().writeFile(fs::path(file).lexically_relative(root().path()).string(), utf8);
    const TEncoding* encoding = DetectCharacterEncoding(file, false);
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->CodePage(), TEncoding::CP_UTF8);
    EXPECT_EQ(cached("russian.ini"), TEncoding::CP_UTF8);
    EXPECT_EQ(splashTexts.size(), 2u);
    EXPECT_EQ(TQVMemIniFile(file, encoding).ReadString("global", "2011", ""), "Добро пожаловать в %s!");
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("DetectCharacterEncoding: russian.ini changed since its codepage "
                                                        "was cached"));
    // Unchanged again: the cache answers.
    EXPECT_EQ(DetectCharacterEncoding(file, false)->CodePage(), TEncoding::CP_UTF8);
    EXPECT_EQ(splashTexts.size(), 2u);
}

// A code page written into the cache by hand (or by a version that kept no file stamps) stands.
TEST_F(EncodingDetectionTest, ACachedCodePageWithoutConverterRaises)
{
    std::string file = copy("english.ini");
    TQVMemIniFile cfg((folder_ / "encodings.cfg").string());
    cfg.WriteString("CodePages", "english.ini", "12345");
    cfg.UpdateFile();
    EXPECT_THROW(DetectCharacterEncoding(file, false), platform::EEncodingError);
}

}  // namespace
}  // namespace kelvara
