// The button pictures: the image an icon file gives for each wanted size, checked against the
// icon files and listings of icotool (icoutils); damaged icon files; the library's own pictures on
// buttons; the ribbon image names of face ids.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "CommonOLK/ButtonPictures.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "support/ChildProcess.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One image of an icon file made by icotool: its size, the bit depth icotool stores it with (0:
// a PNG entry stored as it is) and its colour, different for each image so that the image loaded
// tells which entry was taken.
struct TIconImage {
    int size;
    int bitDepth;
    QRgb colour;
};

// What "icotool -l" lists for one image.
struct TListedImage {
    int index;  // 1-based, as icotool counts
    int width;
    int height;
    int bitDepth;
};

class ButtonPicturesTest : public LoggingTestBase {
protected:
    void SetUp() override
    {
        EnsureQtApplication<QGuiApplication>();
        LoggingTestBase::SetUp();
    }

    fs::path tool(const std::vector<std::string>& argv, const std::string& name)
    {
        const fs::path output = root() / (name + ".out");
        std::vector<std::string> command{"icotool"};
        command.insert(command.end(), argv.begin(), argv.end());
        ChildProcess icotool(command, output.string(), (root() / (name + ".err")).string());
        EXPECT_TRUE(icotool.started()) << "icotool (package icoutils) is missing";
        EXPECT_EQ(icotool.wait(), 0) << ReadFile(root() / (name + ".err"));
        return output;
    }

    // An opaque square of colour with a white pixel at its top left, so that only two colours are
    // needed and icotool can store it with a palette.
    static QImage Picture(const TIconImage& entry)
    {
        QImage image(entry.size, entry.size, QImage::Format_ARGB32);
        image.fill(entry.colour);
        image.setPixel(0, 0, qRgb(255, 255, 255));
        return image;
    }

    // "icotool -c" of the images, in order.
    fs::path makeIcon(const std::string& name, const std::vector<TIconImage>& images)
    {
        std::vector<std::string> argv{"-c", "-o", (root() / (name + ".ico")).string()};
        for (std::size_t i = 0; i < images.size(); ++i) {
            const fs::path png = root() / (name + "-" + std::to_string(i) + ".png");
            EXPECT_TRUE(Picture(images[i]).save(QString::fromStdString(png.string()), "PNG"));
            if (images[i].bitDepth == 0) {
                argv.push_back("-r");
            } else {
                argv.push_back("-b");
                argv.push_back(std::to_string(images[i].bitDepth));
            }
            argv.push_back(png.string());
        }
        tool(argv, name + "-create");
        return root() / (name + ".ico");
    }

    std::vector<TListedImage> list(const fs::path& icon)
    {
        std::vector<TListedImage> listed;
        const std::regex line(R"(--index=(\d+) --width=(\d+) --height=(\d+) --bit-depth=(\d+))");
        for (const std::string& text : ReadLines(tool({"-l", icon.string()}, "list"))) {
            std::smatch m;
            if (std::regex_search(text, m, line))
                listed.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
        }
        return listed;
    }

    static void SetShellIconSize(const std::optional<std::string>& value)
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop\\WindowMetrics", true));
        if (value)
            registry.WriteString("Shell Icon Size", *value);
    }

    std::vector<std::string> refusals() { return loggedMessages("icon file refused: "); }
};

std::string_view View(const std::string& bytes)
{
    return bytes;
}

// The sizes and depths that the choice tells apart: two depths of 16, two of 32 with a tie at the
// highest, a PNG entry of 48 and a 24-bit one of 24.
const std::vector<TIconImage> kMixed = {
    {16, 8, qRgb(200, 0, 0)},   {16, 32, qRgb(0, 160, 0)},  {32, 4, qRgb(0, 0, 255)},  {32, 32, qRgb(230, 230, 0)},
    {32, 32, qRgb(200, 0, 200)}, {48, 0, qRgb(0, 200, 200)}, {24, 24, qRgb(90, 90, 90)},
};

struct TChoiceCase {
    const char* name;
    int selector;
    std::uint32_t wish;
    std::optional<std::string> shellIconSize;  // the registry key with this value; "-": the key without it
    int wantedSize;                             // width and height the chosen image is listed with
    int expectedIndex;                          // as icotool counts; 0: none, LoadIconForSize is false
};

TEST_F(ButtonPicturesTest, TakesTheImageIcotoolListsForTheWantedSize)
{
    const fs::path icon = makeIcon("mixed", kMixed);
    const std::vector<TListedImage> listed = list(icon);
    ASSERT_EQ(listed.size(), kMixed.size());
    const std::string file = ReadFile(icon);

    const TChoiceCase cases[] = {
        {"16 by 16: the highest depth", icon16, 0, {}, 16, 2},
        {"16 by 16 of the wished depth", icon16, 8, {}, 16, 1},
        {"16 by 16 of a depth it lacks: the highest", icon16, 24, {}, 16, 2},
        {"the system's small icons", iconSystemSmall, 0, {}, 16, 2},
        {"the system's icons: the first of a tie", iconSystem, 0, {}, 32, 4},
        {"the system's icons of the wished depth", iconSystem, 4, {}, 32, 3},
        {"the shell's size: a PNG entry", iconShellSize, 0, "48", 48, 6},
        {"the shell's size: 24 bits", iconShellSize, 0, "24", 24, 7},
        {"the shell's size that no image has", iconShellSize, 0, "64", 0, 0},
        {"the shell's key without its size", iconShellSize, 0, "-", 0, 0},
        {"no shell key: the wish's bytes", iconShellSize, 0x3030, {}, 48, 6},
        {"no shell key and no wish: 256 by 256", iconShellSize, 0, {}, 0, 0},
        {"by index", iconByIndex, 2, {}, 32, 3},
        {"by an index past the last", iconByIndex, 7, {}, 0, 0},
        {"the whole file: its first image", iconWholeFile, 0, {}, 16, 1},
    };
    for (const TChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TRegistry().DeleteKey("\\Control Panel");
        if (c.shellIconSize)
            SetShellIconSize(*c.shellIconSize == "-" ? std::nullopt : c.shellIconSize);
        QImage loaded;
        const bool found = LoadIconForSize(View(file), loaded, c.selector, c.wish);
        ASSERT_EQ(found, c.expectedIndex != 0);
        if (!found) {
            EXPECT_TRUE(loaded.isNull());
            continue;
        }
        const TListedImage& entry = listed[c.expectedIndex - 1];
        EXPECT_EQ(entry.width, c.wantedSize);
        EXPECT_EQ(entry.height, c.wantedSize);
        // Two colours survive every depth, so the image is the picture made for that entry.
        EXPECT_EQ(loaded.convertToFormat(QImage::Format_ARGB32), Picture(kMixed[c.expectedIndex - 1]));
    }
    EXPECT_TRUE(refusals().empty());
}

TEST_F(ButtonPicturesTest, AnInvalidShellIconSizeReachesTheCaller)
{
    const std::string file = ReadFile(makeIcon("plain", {{32, 32, qRgb(1, 2, 3)}}));
    SetShellIconSize("large");
    QImage loaded;
    EXPECT_THROW(LoadIconForSize(View(file), loaded, iconShellSize, 0), EConvertError);
}

TEST_F(ButtonPicturesTest, SelectorsWithoutAMeaningAreNotImplemented)
{
    const std::string file = ReadFile(makeIcon("plain", {{16, 32, qRgb(1, 2, 3)}}));
    for (const int selector : {5, 7, -1}) {
        QImage loaded;
        EXPECT_THROW(LoadIconForSize(View(file), loaded, selector, 0), ENotImplemented) << selector;
    }
}

// Damaged icon files: each is refused with the reason in the log, without reading outside the file.
TEST_F(ButtonPicturesTest, RefusesDamagedIconFiles)
{
    const std::string good = ReadFile(makeIcon("good", {{32, 32, qRgb(0, 200, 0)}, {16, 32, qRgb(0, 0, 200)}}));
    const auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    // The directory: header at 0 (count at 4), entries at 6 and 22 (image size at +8, offset at +12);
    // the 16 by 16 image is the second, its bytes the last of the file.
    const struct {
        const char* name;
        std::string file;
        const char* logged;  // nullptr: refused without a log line (not an icon file)
    } cases[] = {
        {"empty", "", "0 bytes are too few for an icon directory"},
        {"a header cut short", good.substr(0, 5), "5 bytes are too few"},
        {"no images", patched(4, std::string("\0\0", 2)), nullptr},
        {"a cursor", patched(2, std::string("\2\0", 2)), nullptr},
        {"a directory cut short", good.substr(0, 30), "the directory of 2 images needs 38 bytes, the file has 30"},
        {"a huge count", patched(4, "\xFF\xFF"), "the directory of 65535 images needs 1048566 bytes"},
        {"an image cut short", good.substr(0, good.size() - 1), "image 2 of 2 lies outside the file"},
        {"an offset past the end", patched(22 + 12, "\xF0\xFF\x00\x00"), "image 2 of 2 lies outside the file"},
        {"an offset and size that wrap around", patched(22 + 8, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"),
         "image 2 of 2 lies outside the file (4294967295 bytes at offset 4294967295"},
        {"an image too short to decode", patched(22 + 8, std::string("\4\0\0\0", 4)), "image 2 of 2 does not decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = refusals().size();
        QImage loaded;
        EXPECT_FALSE(LoadIconForSize(View(c.file), loaded, icon16, 0));
        EXPECT_TRUE(loaded.isNull());
        const std::vector<std::string> logged = refusals();
        if (c.logged) {
            ASSERT_EQ(logged.size(), before + 1);
            EXPECT_THAT(logged.back(), HasSubstr(c.logged));
        } else {
            EXPECT_EQ(logged.size(), before);
        }
    }
}

TEST_F(ButtonPicturesTest, ButtonsShowTheLibrarysPicturesOnTheButtonFace)
{
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    const struct {
        const char* name;
        bool large;
        std::optional<std::string> shellIconSize;
        int size;
        const char* logged;
    } cases[] = {
        {"help", false, {}, 16, "..... width x height = 16 x 16 BigResolution = False defaultLoading = False"},
        {"About", false, {}, 16, "..... width x height = 16 x 16 BigResolution = False defaultLoading = False"},
        // Without the shell's icon size the whole file loads: its first image, drawn at 32 by 32.
        {"language2", true, {}, 32, "..... width x height = 32 x 32 BigResolution = True defaultLoading = True"},
        {"help", true, "48", 48, "..... width x height = 48 x 48 BigResolution = True defaultLoading = False"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TRegistry().DeleteKey("\\Control Panel");
        if (c.shellIconSize)
            SetShellIconSize(c.shellIconSize);
        QImage bitmap;
        ResourceToBitmap(c.name, bitmap, c.large);
        ASSERT_EQ(bitmap.size(), QSize(c.size, c.size));
        EXPECT_FALSE(bitmap.hasAlphaChannel());
        EXPECT_EQ(bitmap.pixelColor(0, 0), face) << "the corner outside the disc shows the button face";
        EXPECT_NE(bitmap.pixelColor(c.size / 2, c.size / 2), face);
        EXPECT_EQ(loggedMessages("..... width").back(), c.logged);
    }
}

TEST_F(ButtonPicturesTest, APictureTheLibraryLacksLeavesTheButtonToItsFaceId)
{
    QImage bitmap;
    ResourceToBitmap("crashme", bitmap, false);
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_THAT(loggedMessages("....."),
                ::testing::ElementsAre("..... !!!!!!!!!!!!!!! resource crashme not found !!!!!!!!"));
}

TEST_F(ButtonPicturesTest, FaceIdsNameRibbonImages)
{
    const struct {
        int faceId;
        const char* image;
    } cases[] = {
        {0, ""},      {3, "SaveAttachments"}, {23, "FileOpen"},          {32, "Folder"},
        {37, "Repeat"}, {47, "Help"},          {478, "Delete"},           {487, "Info"},
        {611, "ControlsGallery"},             {2083, "ViewOnlineConnection"}, {1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaceIDToRibbonMSO(c.faceId), c.image) << c.faceId;
    EXPECT_THAT(loggedMessages("  mapping face id "),
                ::testing::AllOf(::testing::SizeIs(10), ::testing::Contains("  mapping face id 2083 to imageMso ViewOnlineConnection"),
                                 ::testing::Contains("  mapping face id 1 to imageMso ")));
    EXPECT_THAT(loggedMessages("!!!"), ::testing::ElementsAre("!!!!!!!!!!!!! not implemented FaceIDToRibbonMSO for 1"));
}

}  // namespace
}  // namespace kelvara::test
