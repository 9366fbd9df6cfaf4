// The chart document with the program's identity in place: the default document of a first run,
// the take-over of older registry values, and the starter document.
#include "KvrCommon/ChartDocumentFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Registry.h"

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using platform::TRegistry;

using SettingsEnvironmentTest = ChartEnvironmentTest;

TEST_F(SettingsEnvironmentTest, FirstRunTakesOverOldValuesThenCreatesTheDefaultDocumentWhichTheNextRunLoads)
{
    writeOldValues([](TRegistry& reg) {
        reg.WriteInteger("current tip", 7);
        reg.WriteString("RecentFiles", "/home/me/a.kvr");
        reg.WriteInteger("show tips", 1);
    });
    doc->LoadUntitled();
    // These values can have come from the registry alone, as no document existed when LoadUntitled
    // was called.
    EXPECT_EQ(doc->CurrentTip, 7);
    EXPECT_EQ(doc->RecentFiles, "/home/me/a.kvr");
    EXPECT_TRUE(doc->ShowTips);
    // The document stays untitled although a file was just written for it: the default document's
    // path is not reported as its name.
    EXPECT_EQ(doc->current_filename(), "");
    ASSERT_TRUE(fs::exists(defaultDocument()));
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<settings UseRTTI=\"True\">"));
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<!--Kelvara "));
    // All three values in the key were taken over, so nothing was left to keep it.
    EXPECT_FALSE(keyExists(platform::HKEY_CURRENT_USER, "SOFTWARE\\Quorvane\\Kelvapp"));

    // With the key gone, the second instance can get these values from the default document and
    // nowhere else.
    auto next = New<TSettings>();
    next->LoadUntitled();
    EXPECT_EQ(next->CurrentTip, 7);
    EXPECT_EQ(next->RecentFiles, "/home/me/a.kvr");
    EXPECT_TRUE(next->ShowTips);
}

TEST_F(SettingsEnvironmentTest, TakeOverTable)
{
    // A value of the wrong type counts as its default but is removed all the same, so the second
    // case ends without a key. This build does not take over "Language", so that value stays and
    // keeps the key, as a subkey does.
    const struct {
        const char* name;
        std::function<void(TRegistry&)> write;
        int tip;
        std::string recent;
        bool tips;
        bool keyKept;
    } cases[] = {
        {"no key", nullptr, 0, "", false, false},
        {"wrong types read as defaults",
         [](TRegistry& r) {
             r.WriteString("current tip", "7");
             r.WriteInteger("RecentFiles", 3);
             r.WriteString("show tips", "yes");
         },
         0, "", false, false},
        {"other values keep the key",
         [](TRegistry& r) {
             r.WriteInteger("current tip", 2);
             r.WriteString("Language", "de");
         },
         2, "", false, true},
        {"a subkey keeps the key", [](TRegistry& r) { r.CreateKey("Form1"); }, 0, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        // Two of the cases leave the key behind, so it is deleted before each one.
        reg.DeleteKey("SOFTWARE\\Quorvane\\Kelvapp");
        if (c.write) writeOldValues(c.write);
        auto d = New<TSettings>();
        d->loadFromRegistry();
        EXPECT_EQ(d->CurrentTip, c.tip);
        EXPECT_EQ(d->RecentFiles, c.recent);
        EXPECT_EQ(d->ShowTips, c.tips);
        EXPECT_EQ(keyExists(platform::HKEY_CURRENT_USER, "SOFTWARE\\Quorvane\\Kelvapp"), c.keyKept);
        if (c.keyKept) {
            TRegistry check;
            check.SetRootKey(platform::HKEY_CURRENT_USER);
            ASSERT_TRUE(check.OpenKey("SOFTWARE\\Quorvane\\Kelvapp", false));
            // A key that stays must still have lost the three values, or a later run would take
            // them over again.
            for (const char* value : {"current tip", "RecentFiles", "show tips"}) EXPECT_FALSE(check.ValueExists(value));
        }
    }
}

TEST_F(SettingsEnvironmentTest, StarterDocumentComesFromTheProgramFolderNotTheCurrentOne)
{
    // This is the real program folder and not the temporary root, so the test has to remove the
    // file itself.
    const fs::path starter = fs::path(GetProgramFolder()) / "settings.kvr";
    ASSERT_FALSE(fs::exists(starter)) << "left over from an earlier run";
    fs::copy_file(KvrDataDir + "xml_rows.kvr", starter);
    root().writeFile("elsewhere/settings.kvr", ReadFile(KvrDataDir + "legacy_v1.kvr"));
    // The current folder holds a decoy of the same name with two rows, so loading from the wrong
    // place shows in the checks below.
    fs::current_path(root() / "elsewhere");
    doc->LoadUntitled();
    // The file is removed before the first check, because a failing ASSERT leaves the test at once
    // and would leave the starter for later runs.
    fs::remove(starter);
    ASSERT_EQ(doc->RowCount(), 1);
    EXPECT_EQ(doc->Row(0).location, "Amsterdam");
    // The starter has font size 10, while the decoy, a version 1 document, would give the default
    // 5.
    EXPECT_EQ(doc->fontsize, 10);
    // The default document is the starter byte for byte, not a newly written form of what was
    // loaded.
    EXPECT_EQ(ReadFile(defaultDocument()), ReadFile(KvrDataDir + "xml_rows.kvr"));
}

}  // namespace
}  // namespace kelvara::test
