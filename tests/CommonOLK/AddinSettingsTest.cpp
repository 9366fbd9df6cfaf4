// The add-in's settings: its own values, the language take-over from the registry, and language
// changes in the document it shares with the chart program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "CommonOLK/AddinHooks.h"
#include "CommonOLK/SettingsCommonOLK.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/logging/Logger.h"
#include "KvrCommon/ChartDocumentFixture.h"
#include "platform/Format.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"

namespace kelvara {

// The add-in's document class as the add-in build has it: the chart program's default document.
class TAddinTestSettings : public TSettingsCommonOLK {
    KELVARA_CLASS(TAddinTestSettings, TSettingsCommonOLK)

public:
    TQuorvaneApplication GetApplicationID() const override { return qvaKelvaraAddin; }
    std::int32_t thisVersion() const override { return 5; }
    // Raises instead of returning the default, so a test can tell that a lookup reached the
    // document class. The message carries the index and the default, which
    // WithoutAKeyTheDocumentClassIsAsked matches.
    std::string getString(int index, const std::string& defaultValue) override
    {
        throw Exception(Format("getstring for %d - %s", {index, defaultValue}));
    }

protected:
    TAddinTestSettings() = default;
    void AfterConstruction() override
    {
        // The inherited step runs first and the extension is set after it, so nothing the base
        // does there can overwrite ".kvr".
        TSettingsCommonOLK::AfterConstruction();
        setDefaultExt(".kvr");
    }
};

KELVARA_DEFINE_CLASS(TAddinTestSettings)

namespace test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using platform::TRegistry;

const char* const kOldKey = "SOFTWARE\\Quorvane\\Kelvapp";

class AddinSettingsTest : public ChartDocumentTest {
protected:
    void SetUp() override
    {
        ChartDocumentTest::SetUp();
        // Created after the base fixture has set up its surroundings, and anew for each test, so
        // no language or option carries over from one test to the next.
        addin = New<TAddinTestSettings>();
    }

    // The chart program's document holding three participants, saved by the chart program.
    std::string chartDocumentWithThreeRows()
    {
        const std::string path = (root() / "docs/shared.kvr").string();
        // The folder must exist before the save below. Tests later list this folder and expect to
        // find just the document in it.
        fs::create_directories(root() / "docs");
        doc->AddRow(TTZRow::CreateF("Ann", "Oslo", "(UTC+01:00) Oslo", 0.375, 0.708, "EU"));
        doc->AddRow(TTZRow::CreateF("Bo", "Lima", "(UTC-05:00) Lima", 0.333, 0.75, "DST OFF"));
        doc->AddRow(TTZRow::CreateF("Cy", "Pune", "(UTC+05:30) Pune", 0.4, 0.8, "DST OFF"));
        // doc keeps its three rows after the save, so a test can go on changing it and save again,
        // acting as the chart program that is still running.
        doc->saveToFile(path);
        return path;
    }
    static std::vector<std::string> rowNames(const TSettings& settings)
    {
        std::vector<std::string> names;
        for (int i = 0; i < settings.RowCount(); ++i) names.push_back(settings.Row(i).username);
        return names;
    }
    // Whether a log of the data folder holds the text.
    bool Logged(const std::string& text)
    {
        // Looks at each file directly in the log folder, whatever its name, so callers need not
        // know which log a message went to. The iterator throws if the folder does not exist.
        for (const auto& entry : fs::directory_iterator(logsFolder()))
            if (ReadFile(entry.path()).find(text) != std::string::npos) return true;
        return false;
    }
    // Hands the key back through a parameter because ASSERT_TRUE needs a function returning void.
    // A failed assertion leaves this helper, not the calling test, which would then continue with
    // an unopened key.
    static void openOldKey(TRegistry& reg)
    {
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kOldKey, true));
    }

    std::unique_ptr<TAddinTestSettings> addin;
};

TEST_F(AddinSettingsTest, FreshDocumentHasItsDefaultsAndWritesThem)
{
    EXPECT_EQ(addin->Language(), "English");
    EXPECT_FALSE(addin->DebuggingOptions->CrashMeButton);
    EXPECT_FALSE(addin->DebuggingOptions->RibbonMissingException);
    EXPECT_FALSE(addin->DebuggingOptions->RibbonMissingDialog);
    const std::string xml = addin->SaveDocument();
    EXPECT_THAT(xml, HasSubstr("<Language>English</Language>"));
    EXPECT_THAT(xml, HasSubstr("<CrashMeButton>False</CrashMeButton>"));
    // Index 1 is the language text. The same index turns up in the message expected when
    // loadLanguage gets no registry key.
    EXPECT_EQ(addin->str(1), "Language");
}

// Builds a real saved document, swaps its server name by text replacement and loads the result
// into a second object. Language and options must follow the document, while the server name must
// not.
TEST_F(AddinSettingsTest, StoredValuesLoadButTheServerNameStaysBuiltIn)
{
    auto stored = New<TAddinTestSettings>();
    const std::string builtIn = stored->ServerName();
    stored->SetLanguage("German");
    stored->DebuggingOptions->CrashMeButton = true;
    std::string xml = stored->SaveDocument();
    const std::string element = "<ServerName>" + builtIn + "</ServerName>";
    // Must hold before the replacement: if the element were absent, find would return npos and
    // replace would throw out_of_range instead of giving a readable failure.
    ASSERT_THAT(xml, HasSubstr(element));
    xml.replace(xml.find(element), element.size(), "<ServerName>http://elsewhere.example</ServerName>");

    addin->LoadDocument(xml);
    EXPECT_EQ(addin->Language(), "German");
    EXPECT_TRUE(addin->DebuggingOptions->CrashMeButton);
    EXPECT_FALSE(addin->DebuggingOptions->RibbonMissingDialog);
    EXPECT_EQ(addin->ServerName(), builtIn);
}

TEST_F(AddinSettingsTest, SettingTheLanguageIsLoggedAtAnyLevel)
{
    // Raises the threshold to errors first, so the language message has to get through although it
    // reports no error.
    SetLogLevel(llError);
    addin->SetLanguage("Dutch");
    EXPECT_TRUE(Logged("Setting language to Dutch"));
}

TEST_F(AddinSettingsTest, ConfiguredLanguageNamesTableEntries)
{
    // The rows fix the matching rule. "English" names "English - United States" because it equals
    // the whole part before " - ". "Eng" is a mere beginning and fails, "English-United States"
    // lacks the spaces around the dash, and an empty setting names nothing.
    struct Case {
        std::string configured, name;
        bool names;
    } cases[] = {
        {"German - Germany", "German - Germany", true},  // configured and present
        {"English", "English - United States", true},    // the name before the dash
        {"English", "English", true},
        {"English - United States", "English - United Kingdom", false},
        {"", "English - United States", false},  // missing
        {"Eng", "English - United States", false},
        {"English", "English-United States", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsConfiguredLanguage(c.configured, c.name), c.names) << c.configured << " / " << c.name;
}

TEST_F(AddinSettingsTest, RegistryLanguageIsTakenOverAndDeleted)
{
    TRegistry reg;
    openOldKey(reg);
    reg.WriteString("Language", "German");
    // A second value in the same key shows that the take-over deletes the language alone and
    // leaves its neighbours.
    reg.WriteString("Name", "kept");
    addin->loadLanguage(&reg);
    EXPECT_EQ(addin->Language(), "German");
    EXPECT_TRUE(Logged("Setting language to German"));  // taken over through the property
    EXPECT_FALSE(reg.ValueExists("Language"));
    EXPECT_EQ(reg.ReadString("Name"), "kept");
}

TEST_F(AddinSettingsTest, WithoutARegistryLanguageTheLanguageIsEnglishNotTheLocalOne)
{
    // A German locale makes the two possible fallbacks differ: taking the language from the
    // environment would give German, while the expected answer is English.
    root().environment().set("LC_ALL", "de_DE.UTF-8");
    TRegistry reg;
    openOldKey(reg);
    reg.WriteString("Name", "kept");
    // Moves the language away from its default first. Without this, English afterwards could
    // simply mean that loadLanguage had changed nothing.
    addin->SetLanguage("Dutch");
    addin->loadLanguage(&reg);
    EXPECT_EQ(addin->Language(), "English");
    // Comparing the full list of names also shows that the load did not create a Language value of
    // its own.
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"Name"});
}

TEST_F(AddinSettingsTest, RegistryLanguageOfAnotherTypeCountsAsMissing)
{
    TRegistry reg;
    openOldKey(reg);
    // The value exists under the right name but is an integer, so a check for existence alone
    // would not be enough. The result must be the English fallback, with no exception.
    reg.WriteInteger("Language", 7);
    addin->loadLanguage(&reg);
    EXPECT_EQ(addin->Language(), "English");
}

TEST_F(AddinSettingsTest, WithoutAKeyTheDocumentClassIsAsked)
{
    try {
        // With a null key the lookup goes to getString of the document class, which raises in this
        // test class. Reaching FAIL would mean that some other source had answered.
        addin->loadLanguage(nullptr);
        FAIL() << "getString answered";
    } catch (const Exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("getstring for 1 - "));
    }
}

TEST_F(AddinSettingsTest, ProductCodesAndTrackingSource)
{
    EXPECT_EQ(ProductCode(qvaKelvara), "KVR");
    EXPECT_EQ(ProductCode(qvaKelvaraAddin), "KVA");
    // An application without a code raises, so a missing entry cannot pass as an empty product
    // code.
    EXPECT_THROW(ProductCode(static_cast<TQuorvaneApplication>(12)), ENotImplemented);

    // The application id comes from a global hook that other tests also use, so the value found
    // here is put back at the end.
    const auto before = GetCurrentApplicationIDProc;
    GetCurrentApplicationIDProc = [] { return qvaKelvaraAddin; };
    EXPECT_EQ(addin->TrackUrlSource(), "AddInKelvara");
    GetCurrentApplicationIDProc = [] { return qvaLintrove; };
    EXPECT_EQ(addin->TrackUrlSource(), "AddInLintrove");
    GetCurrentApplicationIDProc = [] { return qvaKelvara; };
    // The chart program's own id has no add-in tracking source, so it raises rather than yielding
    // a made-up name.
    EXPECT_THROW(addin->TrackUrlSource(), ENotImplemented);
    GetCurrentApplicationIDProc = before;
}

TEST_F(AddinSettingsTest, HooksNameTheChartProgramsDataFolderAndTheAddinsLog)
{
    const auto logBefore = GetLogFileBaseNameProc;
    // A wrong product name is planted first, so the "Kelvara" read below can only come from
    // InstallAddinHooks replacing the hook.
    GetProductNameProc = [] { return std::string("Other"); };
    InstallAddinHooks(true);
    EXPECT_EQ(GetProductNameProc(), "Kelvara");
    EXPECT_EQ(GetLogFileBaseNameProc(), "quorvane-kva");
    // The data folder takes its last part from the product name hook, which is why the add-in ends
    // up in the chart program's folder while its log keeps a separate name.
    EXPECT_EQ(GetDataFileFolder(), (root() / "home/.local/share/Quorvane/Kelvara/").string());
    GetLogFileBaseNameProc = logBefore;
}

TEST_F(AddinSettingsTest, LanguageChangeKeepsTheChartProgramsRows)
{
    const std::string path = chartDocumentWithThreeRows();
    // From here the add-in holds Ann, Bo and Cy, while the file soon says Ann, Bea and Cy. Writing
    // out the add-in's own rows would bring Bo back.
    addin->loadFromFile(path);
    // The chart program changes its rows after the add-in loaded: the add-in's copy is stale.
    doc->Row(1).username = "Bea";
    doc->saveToFile(path);

    addin->ChangeLanguage("German", path);
    EXPECT_EQ(addin->Language(), "German");

    // Fresh objects read the file again, one in each program's class, so the checks see what was
    // stored and not what memory still holds.
    auto chart = New<TSettings>();
    chart->loadFromFile(path);
    EXPECT_EQ(rowNames(*chart), (std::vector<std::string>{"Ann", "Bea", "Cy"}));
    auto again = New<TAddinTestSettings>();
    again->loadFromFile(path);
    EXPECT_EQ(again->Language(), "German");
}

TEST_F(AddinSettingsTest, ADocumentThatFailedToLoadIsNeverWritten)
{
    const std::string path = chartDocumentWithThreeRows();
    std::string broken = ReadFile(path);
    // Half the text leaves elements unclosed, so the load has to fail. The cut text is kept to
    // compare the file with at the end.
    broken.resize(broken.size() / 2);
    root().writeFile("docs/shared.kvr", broken);

    EXPECT_THROW(addin->loadFromFile(path), ESettingsError);
    // The failed load must stay in force on the object: it now holds defaults, and saving them
    // would replace the user's damaged but perhaps recoverable rows.
    EXPECT_THROW(addin->saveToFile(path), ESettingsError);
    EXPECT_THROW(addin->ChangeLanguage("German", path), ESettingsError);
    EXPECT_EQ(ReadFile(path), broken);
    // The refused change must not linger in memory either, or the add-in would show a language
    // that the document does not hold.
    EXPECT_EQ(addin->Language(), "English");
}

TEST_F(AddinSettingsTest, EachProgramWritesBackTheOthersValues)
{
    const std::string path = chartDocumentWithThreeRows();
    addin->loadFromFile(path);
    addin->DebuggingOptions->CrashMeButton = true;
    addin->saveToFile(path);  // the add-in's save keeps the rows
    auto chart = New<TSettings>();
    chart->loadFromFile(path);
    EXPECT_EQ(rowNames(*chart), (std::vector<std::string>{"Ann", "Bo", "Cy"}));

    chart->fontsize = 12;
    chart->saveToFile(path);  // the chart program's save keeps the debugging options
    auto again = New<TAddinTestSettings>();
    again->loadFromFile(path);
    EXPECT_TRUE(again->DebuggingOptions->CrashMeButton);
    EXPECT_THAT(ReadFile(path), HasSubstr("<fontsize>12</fontsize>"));
    // Both saves over the document took its lock, whose file lies with the program's lock files.
    std::vector<std::string> beside;
    // Lists the document's folder after both saves. One entry means that neither a lock file nor a
    // temporary file was left beside the document.
    for (const auto& entry : fs::directory_iterator(root() / "docs"))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"shared.kvr"});
    EXPECT_TRUE(fs::exists(platform::NamedMutex::LockFileNameFor(path)));
}

TEST_F(AddinSettingsTest, ARunningChartProgramDoesNotUndoALanguageChange)
{
    const std::string path = chartDocumentWithThreeRows();
    auto chart = New<TSettings>();
    // The chart object reads the document while it still says English, and saves it after the
    // add-in's change. Its save must therefore take the language from the file and not from its
    // own older copy.
    chart->loadFromFile(path);
    addin->ChangeLanguage("German", path);
    chart->saveToFile(path);
    auto again = New<TAddinTestSettings>();
    again->loadFromFile(path);
    EXPECT_EQ(again->Language(), "German");
}

}  // namespace
}  // namespace test
}  // namespace kelvara
