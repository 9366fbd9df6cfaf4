// The add-in's build of the chart document: the same classes on the add-in's settings. It loads the
// chart program's default document with its rows, writes it back with its own language, and takes
// over the language of older versions with the other registry values.
#include "KvrCommon/ChartDocumentFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CommonOLK/SettingsCommonOLK.h"
#include "platform/Registry.h"

namespace kelvara::test {
namespace {

using ::testing::HasSubstr;
using platform::TRegistry;

using AddinChartDocumentTest = ChartEnvironmentTest;

// Every value of every row, to tell that rows came through unchanged.
std::vector<std::string> RowTexts(const TSettings& settings)
{
    // Days go through std::to_string, which keeps six decimals, so a start of 0.375 becomes
    // "0.375000" and two times less than about a tenth of a second apart can give the same text.
    std::vector<std::string> texts;
    for (int i = 0; i < settings.RowCount(); ++i) {
        const TTZRow& row = settings.Row(i);
        texts.push_back(row.username + "|" + row.location + "|" + row.timezone + "|" + std::to_string(row.startDay) +
                        "|" + std::to_string(row.endDay) + "|" + row.dstRule);
    }
    return texts;
}

TEST_F(AddinChartDocumentTest, IsTheAddinsDocument)
{
    EXPECT_NE(dynamic_cast<TSettingsCommonOLK*>(doc.get()), nullptr);
    EXPECT_EQ(doc->GetApplicationID(), qvaKelvaraAddin);
    EXPECT_EQ(GetCurrentApplicationIDProc(), qvaKelvaraAddin);
    // FAIL() leaves the test when getString returns normally; without it a call that throws
    // nothing would pass unnoticed.
    try {
        doc->getString(1, "English");
        FAIL() << "getString answered";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "getstring for 1 - English");
    }
    // The add-in's values come after the base's and before the chart's.
    doc->saveToFile(defaultDocument().string());
    const std::string xml = ReadFile(defaultDocument());
    std::vector<std::size_t> positions;
    // Three of the names have no closing bracket, so they match an element with attributes or an
    // empty one as well; this document has no rows when it is saved.
    for (const char* element : {"<LogLevel>", "<Language>English</Language>", "<DebuggingOptions", "<tzrows", "<RecentFiles"})
        positions.push_back(xml.find(element));
    // This check has to stand beside the sort check: npos is the largest size_t, so if
    // "<RecentFiles" were missing, its npos at the end of the list would still count as sorted.
    EXPECT_THAT(positions, ::testing::Not(::testing::Contains(std::string::npos))) << xml;
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << xml;
}

TEST_F(AddinChartDocumentTest, LoadsTheChartProgramsDefaultDocumentAndWritesItBackWithItsRows)
{
    for (const char* file : {"xml_rows.kvr", "legacy_v5.kvr"}) {
        SCOPED_TRACE(file);
        // Each pass writes the default document anew, because ChangeLanguage in the pass before
        // has already replaced it.
        root().writeFile("home/Documents/Quorvane/Kelvara/settings.kvr", ReadFile(KvrDataDir + file));
        auto addin = New<TSettings>();
        addin->LoadUntitled();
        const std::vector<std::string> rows = RowTexts(*addin);
        // Two empty lists would compare equal further down, so a load that lost the rows has to
        // stop the test here.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(addin->Language(), "English");
        const int fontsize = addin->fontsize;

        // No save is called in this test: ChangeLanguage itself has to write the default document,
        // or the second instance would still read English.
        addin->ChangeLanguage("German");
        auto again = New<TSettings>();
        again->LoadUntitled();
        EXPECT_EQ(again->Language(), "German");
        EXPECT_EQ(RowTexts(*again), rows);
        EXPECT_EQ(again->fontsize, fontsize);
    }
    // The last pass put a legacy component stream at this path, so finding an XML element there
    // shows that the file was rewritten as XML and not just patched.
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<username>"));
}

TEST_F(AddinChartDocumentTest, TakesOverTheLanguageOfOlderVersionsWithTheirOtherValues)
{
    const struct {
        const char* name;
        std::function<void(TRegistry&)> write;
        std::string language;
        int tip;
        std::vector<std::string> valuesLeft;  // none: the key is gone
        bool keyLeft;
    } cases[] = {
        {"no key: no language to take over", nullptr, "Polish", 0, {}, false},
        {"a language and older values",
         [](TRegistry& r) {
             r.WriteString("Language", "German");
             r.WriteInteger("current tip", 4);
             r.WriteString("RecentFiles", "/home/me/a.kvr");
         },
         "German", 4, {}, false},
        {"no language", [](TRegistry& r) { r.WriteInteger("current tip", 2); }, "English", 2, {}, false},
        {"a language of another type", [](TRegistry& r) { r.WriteInteger("Language", 3); }, "English", 0, {}, false},
        {"other values stay", [](TRegistry& r) {
             r.WriteString("Language", "Dutch");
             r.WriteString("Name", "Ann");
         },
         "Dutch", 0, {"Name"}, true},
    };
    // A missing key leaves the document's language alone, hence "Polish" in the first case. A key
    // that exists but has no Language text gives "English", whether the value is absent or, as
    // with the integer 3, of another type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case leaves its key behind, and deleting the parent key gives each case an
        // empty start.
        TRegistry().DeleteKey("\\SOFTWARE\\Quorvane");
        if (c.write) writeOldValues(c.write);
        auto addin = New<TSettings>();
        addin->SetLanguage("Polish");  // not the take-over's "English", so that an untouched language shows
        addin->loadFromRegistry();
        EXPECT_EQ(addin->Language(), c.language);
        EXPECT_EQ(addin->CurrentTip, c.tip);
        ASSERT_EQ(keyExists(platform::HKEY_CURRENT_USER, TSettingsCommon::RegistryKey), c.keyLeft);
        if (c.keyLeft) {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(TSettingsCommon::RegistryKey, false));
            // The whole list of names is compared, so this also shows that "Language" was removed
            // after it was read: of "Language" and "Name", just "Name" is left.
            EXPECT_EQ(reg.GetValueNames(), c.valuesLeft);
        }
    }
}

TEST_F(AddinChartDocumentTest, AFirstRunWritesTheTakenOverLanguageIntoTheDefaultDocument)
{
    // The temporary root holds no default document yet, so LoadUntitled takes the path of a first
    // run: registry values first, then the new file.
    writeOldValues([](TRegistry& r) { r.WriteString("Language", "German"); });
    doc->LoadUntitled();
    EXPECT_EQ(doc->Language(), "German");
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<Language>German</Language>"));
    // Language was the key's one value, so the key goes with it, and from here on the document
    // holds the setting.
    EXPECT_FALSE(keyExists(platform::HKEY_CURRENT_USER, TSettingsCommon::RegistryKey));
}

}  // namespace
}  // namespace kelvara::test
