// The chart document with the program's identity in place: the default document of a first run,
// the take-over of older registry values, the starter document, and the install-folder search.
#include "KvrCommon/ChartDocumentFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "Common/Registration.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/FileRegistry.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Registry.h"

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using platform::TRegistry;

// Records message boxes and answers the folder browser from a queue ("" is Cancel).
class PromptRecorder final : public TMessageDialogs {
public:
    int Show(const std::string&, const std::string& text, TMsgDlgType, unsigned) override
    {
        texts.push_back(text);
        return mrOk;
    }
    std::string BrowseForFolder(const std::string& caption, const std::string&) override
    {
        captions.push_back(caption);
        if (answers.empty()) return {};
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> texts, captions;
    std::deque<std::string> answers;
};

class SettingsEnvironmentTest : public ChartDocumentTest {
protected:
    void SetUp() override
    {
        ChartDocumentTest::SetUp();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        setTheRegistration(TRegistration::create("Kelvara", "quorvane", "SOFTWARE\\Quorvane\\Kelvapp", {},
                                                 "https://www.quorvane.com/kelvara", "https://www.quorvane.com/",
                                                 "kelvapp.chm"));
        TSettingsBase::ClearAppPathCache();
        TMessageDialogs::setCurrent(&prompts);
    }
    void TearDown() override
    {
        TMessageDialogs::setCurrent(nullptr);
        TSettingsBase::ClearAppPathCache();
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        ChartDocumentTest::TearDown();
    }

    fs::path defaultDocument() { return root() / "home/Documents/Quorvane/Kelvara/settings.kvr"; }
    static void writeOldValues(const std::function<void(TRegistry&)>& write)
    {
        TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Quorvane\\Kelvapp", true));
        write(reg);
    }
    static bool keyExists(platform::HKEY root, const std::string& key)
    {
        TRegistry reg;
        reg.SetRootKey(root);
        return reg.KeyExists(key);
    }
    // An install folder: the chart program's module in it.
    std::string installFolder(const std::string& relative)
    {
        root().writeFile(relative + "/kelvapp", "");
        std::string folder = (root() / relative).string();
        return folder.back() == '/' ? folder : folder + "/";
    }

    PromptRecorder prompts;
};

TEST_F(SettingsEnvironmentTest, FirstRunTakesOverOldValuesThenCreatesTheDefaultDocumentWhichTheNextRunLoads)
{
    writeOldValues([](TRegistry& reg) {
        reg.WriteInteger("current tip", 7);
        reg.WriteString("RecentFiles", "/home/me/a.kvr");
        reg.WriteInteger("show tips", 1);
    });
    doc->LoadUntitled();
    EXPECT_EQ(doc->CurrentTip, 7);
    EXPECT_EQ(doc->RecentFiles, "/home/me/a.kvr");
    EXPECT_TRUE(doc->ShowTips);
    EXPECT_EQ(doc->current_filename(), "");
    ASSERT_TRUE(fs::exists(defaultDocument()));
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<settings UseRTTI=\"True\">"));
    EXPECT_THAT(ReadFile(defaultDocument()), HasSubstr("<!--Kelvara "));
    EXPECT_FALSE(keyExists(platform::HKEY_CURRENT_USER, "SOFTWARE\\Quorvane\\Kelvapp"));

    auto next = New<TSettings>();
    next->LoadUntitled();
    EXPECT_EQ(next->CurrentTip, 7);
    EXPECT_EQ(next->RecentFiles, "/home/me/a.kvr");
    EXPECT_TRUE(next->ShowTips);
}

TEST_F(SettingsEnvironmentTest, TakeOverTable)
{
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
            for (const char* value : {"current tip", "RecentFiles", "show tips"}) EXPECT_FALSE(check.ValueExists(value));
        }
    }
}

TEST_F(SettingsEnvironmentTest, StarterDocumentComesFromTheProgramFolderNotTheCurrentOne)
{
    const fs::path starter = fs::path(GetProgramFolder()) / "settings.kvr";
    ASSERT_FALSE(fs::exists(starter)) << "left over from an earlier run";
    fs::copy_file(KvrDataDir + "xml_rows.kvr", starter);
    root().writeFile("elsewhere/settings.kvr", ReadFile(KvrDataDir + "legacy_v1.kvr"));
    fs::current_path(root() / "elsewhere");
    doc->LoadUntitled();
    fs::remove(starter);
    ASSERT_EQ(doc->RowCount(), 1);
    EXPECT_EQ(doc->Row(0).location, "Amsterdam");
    EXPECT_EQ(doc->fontsize, 10);
    EXPECT_EQ(ReadFile(defaultDocument()), ReadFile(KvrDataDir + "xml_rows.kvr"));
}

TEST_F(SettingsEnvironmentTest, InstallFolderFromTheOldRegistryDropsOnlyAWholeX64Folder)
{
    const struct {
        const char* stored;  // below the root; the module lies in the expected folder
        const char* expected;
    } cases[] = {
        {"opt/Quorvane/Kelvara/x64/", "opt/Quorvane/Kelvara/"},
        {"opt/Quorvane/Kelvara/X64/", "opt/Quorvane/Kelvara/"},
        {"apps/Appx64/", "apps/Appx64/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        fs::remove_all(root() / "opt");
        fs::remove_all(root() / "apps");
        const std::string expected = installFolder(c.expected);
        fs::create_directories(root() / c.stored);
        {
            TRegistry reg;
            reg.SetRootKey(platform::HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Quorvane\\Kelvara", true));
            reg.WriteString("rootDir", (root() / c.stored).string());
        }
        TSettingsBase::ClearAppPathCache();
        EXPECT_EQ(TSettingsBase::getAppPathRegistry(qvaKelvara), expected);
        EXPECT_FALSE(keyExists(platform::HKEY_CURRENT_USER, "SOFTWARE\\Quorvane\\Kelvara"));
    }
    // Cached for the process: the folder answers even after it has gone.
    const std::string cached = TSettingsBase::getAppPathRegistry(qvaKelvara);
    fs::remove_all(root() / "apps");
    EXPECT_EQ(TSettingsBase::getAppPathRegistry(qvaKelvara), cached);
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(SettingsEnvironmentTest, InstallFolderUnderProgramFilesAndAFailedAdminSave)
{
    installFolder("opt/Quorvane/Kelvara/x64");
    // The machine-wide folder cannot be written (a path through a regular file).
    root().writeFile("blocked", "");
    env().set("ALLUSERSPROFILE", (root() / "blocked/ProgramData").string());
    FinalizeFileRegistryUnit();
    InitializeFileRegistryUnit();
    EXPECT_EQ(TSettingsBase::getAppPathRegistry(qvaKelvara), (root() / "opt/Quorvane/Kelvara/").string());
    EXPECT_THAT(ReadFile(defaultLog()), HasSubstr("Cannot save the install folder of Kelvara"));
}

TEST_F(SettingsEnvironmentTest, InstallFolderChosenByTheUserOrCancelled)
{
    const std::string chosen = installFolder("somewhere/Kelvara");
    prompts.answers = {(root() / "nothing-here").string(), chosen};
    EXPECT_EQ(TSettingsBase::getAppPathRegistry(qvaKelvara), chosen);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_THAT(prompts.texts[0], ::testing::StartsWith("Error - could not locate Kelvara's install path in the registry under\r\n"
                                                        "'HKCU\\SOFTWARE\\Quorvane\\Kelvara\\rootDir' (or HKLM)."));
    EXPECT_EQ(prompts.captions, (std::vector<std::string>{"Browse for Kelvara's installation folder",
                                                          "Browse for Kelvara's installation folder"}));

    TSettingsBase::ClearAppPathCache();
    fs::remove_all(root() / "somewhere");
    FinalizeFileRegistryUnit();
    InitializeFileRegistryUnit();
    prompts.texts.clear();
    EXPECT_THROW(TSettingsBase::getAppPathRegistry(qvaKelvara), EAbort);
    EXPECT_EQ(prompts.texts.back(), "Cannot set the application path for Kelvara. Aborting.");
}

TEST_F(SettingsEnvironmentTest, ModuleNamesAndInstallFolders)
{
    EXPECT_EQ(TSettingsBase::GetAppNameFor(qvaKelvaraAddin), "Kelvara");
    EXPECT_EQ(TSettingsBase::AppName(), "Kelvara");
    EXPECT_EQ(TSettingsBase::GetAppModuleNameFor(qvaKelvara, arIntelX64), "kelvapp");
    EXPECT_EQ(TSettingsBase::GetAppModuleNameFor(qvaKelvaraAddin, arIntelX86), "KvrOutlook32.so");
    EXPECT_EQ(TSettingsBase::GetAppModuleNameFor(qvaKelvaraAddin, arIntelX64), "KvrOutlook64.so");
    EXPECT_THROW(TSettingsBase::GetAppModuleNameFor(TQuorvaneApplication(12), arIntelX64), ENotImplemented);
    EXPECT_THROW(TSettingsBase::GetAppNameFor(TQuorvaneApplication(12)), ENotImplemented);

    root().writeFile("a/x64/KELVAPP", "");  // the module in the x64 subfolder, named in any case
    EXPECT_TRUE(TSettingsBase::IsInstallFolder(qvaKelvara, (root() / "a").string()));
    EXPECT_FALSE(TSettingsBase::IsInstallFolder(qvaKelvara, (root() / "b").string()));
    fs::create_directories(root() / "c");
    EXPECT_FALSE(TSettingsBase::IsInstallFolder(qvaKelvara, (root() / "c").string()));
}

}  // namespace
}  // namespace kelvara::test
