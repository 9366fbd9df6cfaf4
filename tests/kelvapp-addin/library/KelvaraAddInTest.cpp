// The add-in's module in the test program: its ribbon tab per kind of window, the standard
// commands' answers (messages, web addresses, the language change, the crash test) and the
// registration switch beside the library.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/InstallFolder.h"
#include "CommonOLK/AddinWindows.h"
#include "CommonOLK/AdxCommandBars.h"
#include "CommonOLK/gui/AddinWindows.h"
#include "kelvapp-addin/library/KelvaraAddIn.h"
#include "kelvapp-addin/library/RegistrationSwitch.h"
#include "olk/ComObject.h"
#include "olk/Office.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "shell/gui/About.h"
#include "shell/gui/BaseForm.h"
#include "support/IdentityFixture.h"
#include "support/QtApplication.h"
#include "support/RecordingDialogs.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class RibbonControl : public olk::ComObject<olk::IRibbonControl> {
public:
    olk::HRESULT get_Id(std::string* id) override { return olk::ReturnValue(std::string("kvaRibbonButton0rcRead0ABC"), id); }
    olk::HRESULT get_Tag(std::string* tag) override { return olk::ReturnValue(std::string("7"), tag); }
    olk::HRESULT get_Context(olk::IUnknown** context) override { return olk::ReturnInterface<olk::IUnknown>(nullptr, context); }
};

class KelvaraAddInTest : public test::IdentityTestBase {
protected:
    void SetUp() override
    {
        test::EnsureQtApplication<QApplication>();
        IdentityTestBase::SetUp();
        RegisterSettingsClasses();
        // The desktop's opener records what it is asked to open.
        opened = root() / "opened.txt";
        root().writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened.string() + "\"\n");
        fs::permissions(root() / "bin/xdg-open", fs::perms::owner_all);
        env().set("PATH", (root() / "bin").string() + ":" + std::getenv("PATH"));
    }
    void TearDown() override
    {
        SetAddinWindows({});
        IdentityTestBase::TearDown();
    }

    // The chart program recorded as installed in root/Kelvara, where the add-in lies too.
    fs::path Install()
    {
        const fs::path install = root() / "Kelvara";
        root().writeFile("Kelvara/KvrOutlook64.so", "");
        platform::TRegistry registry;
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        EXPECT_TRUE(registry.OpenKey("\\SOFTWARE\\Quorvane\\Kelvara", true));
        registry.WriteString("rootDir", install.string());
        InitializeInstallFolderUnit();
        return install;
    }

    test::InstalledRecordingDialogs dialogs;
    TKelvaraAddIn addIn;
    fs::path opened;
};

TEST_F(KelvaraAddInTest, RibbonTabPerKindOfWindow)
{
    struct Case {
        TRibbonContext context;
        TadxRibbonTab* tab;
        bool hasTab;
    };
    const Case cases[] = {
        {rcExplorer, addIn.rbExplorer, true},       {rcRead, addIn.rbRead, true},
        {rcCompose, addIn.rbExplorer, true},        {rcReport, nullptr, false},
        {rcAppointment, nullptr, false},            {rcContact, nullptr, false},
        {rcDistributionList, nullptr, false},       {rcNotRibbon, nullptr, false},
        {rcNotSupported, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(RibbonContextName(c.context)));
        if (c.context != rcNotRibbon && c.context != rcNotSupported) {
            EXPECT_EQ(addIn.RibbonTabFor(c.context), c.tab);
        }
        EXPECT_EQ(addIn.HasRibbonTab(c.context), c.hasTab);
    }
    // The windows without a tab at all: none, where asking for the tab fails.
    for (TRibbonContext context : {rcPostCompose, rcPostRead, rcResend}) {
        SCOPED_TRACE(std::string(RibbonContextName(context)));
        EXPECT_FALSE(addIn.HasRibbonTab(context));
        EXPECT_THROW(addIn.RibbonTabFor(context), ENotImplemented);
    }
    EXPECT_EQ(addIn.rbReport->Ribbons, TadxRibbons{msrOutlookReport});
    EXPECT_EQ(addIn.AddInName, "Kelvara for Outlook");
    EXPECT_EQ(addIn.HelpFileName(), "kelvapp.chm");
    EXPECT_EQ(addIn.MutexName(), "KelvaraAddin");
}

TEST_F(KelvaraAddInTest, NotImplementedMessagesNameTheSender)
{
    TadxRibbonButton button;
    button.Name = "zoneButton";
    EXPECT_EQ(TAdxAddInModule::GetMsgForObject(nullptr), "Not implemented");
    EXPECT_EQ(TAdxAddInModule::GetMsgForObject(&button), "Not implemented: Class = TadxRibbonButton (Name = zoneButton)");
    // A command-bar button without a name is told by its caption; with one, by its name.
    TadxCommandBarButton barButton;
    barButton.Caption = "Zone Information...";
    EXPECT_EQ(TAdxAddInModule::GetMsgForObject(&barButton),
              "Not implemented: Class = TadxCommandBarButton (Caption = Zone Information...)");
    barButton.Name = "zoneBarButton";
    EXPECT_EQ(TAdxAddInModule::GetMsgForObject(&barButton),
              "Not implemented: Class = TadxCommandBarButton (Name = zoneBarButton)");

    addIn.OnNotImplemented(&button);
    addIn.OnNotImplementedRibbon(&button, olk::MakeComObject<RibbonControl>().get());
    addIn.OnNotImplementedRibbon(nullptr, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].text, "Not implemented: Class = TadxRibbonButton (Name = zoneButton)");
    EXPECT_EQ(dialogs.shown[0].type, mtWarning);
    EXPECT_EQ(dialogs.shown[1].text,
              "Not implemented: Class = TadxRibbonButton (Name = zoneButton) - RibbonID = kvaRibbonButton0rcRead0ABC | RibbonTag = 7");
    EXPECT_EQ(dialogs.shown[2].text, "Not implemented");
}

TEST_F(KelvaraAddInTest, WebPagePathPerApplication)
{
    EXPECT_EQ(AppUrlPath(qvaLintrove), "");
    EXPECT_EQ(AppUrlPath(qvaKelvaraAddin), "/kelvapp.html");
    try {
        AppUrlPath(qvaKelvara);
        ADD_FAILURE() << "no exception";
    } catch (const ENotImplemented& e) {
        EXPECT_STREQ(e.what(), "Not implemented: app url path for qvaKelvara");
    }
}

// The About box's buttons reach the help dispatcher with their tag: the web-site button opens the
// maker's home page with the button's name as the source; no source is a failure reported.
TEST_F(KelvaraAddInTest, AboutButtonsOpenTheMakersPages)
{
    QPushButton webSite;
    webSite.setObjectName("webSiteButton");
    addIn.onAboutButton(&webSite, 3);
    EXPECT_EQ(webSite.property("Tag").toInt(), 7);
    const std::vector<std::string> lines = test::ReadLines(opened);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], theRegistration().QuorvaneHomePage("webSiteButton"));
    EXPECT_THAT(lines[0], HasSubstr("&source=webSiteButton"));
    EXPECT_TRUE(dialogs.shown.empty());

    addIn.onAboutButton(nullptr, 3);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("OnAboutButton called with NULL sender"));
}

// The list of other products is installed as "products.txt": found whatever its case, as the chart
// program finds it.
TEST_F(KelvaraAddInTest, OtherProductsOpensTheInstalledListWhateverItsCase)
{
    const fs::path install = Install();
    root().writeFile("Kelvara/products.txt", "Quorvane - Products");
    QPushButton otherProducts;
    otherProducts.setObjectName("otherProductsButton");
    addIn.onAboutButton(&otherProducts, 4);
    ClearInstallFolderCache();
    EXPECT_EQ(otherProducts.property("Tag").toInt(), 4);
    EXPECT_EQ(test::ReadLines(opened), std::vector<std::string>{(install / "products.txt").string()});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(KelvaraAddInTest, WebCommandsOpenTheAddInsPages)
{
    addIn.WebClick(nullptr);
    addIn.HomeClick(nullptr);
    const std::vector<std::string> lines = test::ReadLines(opened);
    ASSERT_EQ(lines.size(), 2u);
    const std::string server = addIn.settings().ServerName();
    EXPECT_EQ(lines[0], theRegistration().trackURL(server + "/kelvapp.html", "AddInKelvara"));
    EXPECT_EQ(lines[1], theRegistration().trackURL(server, "AddInKelvara"));
}

// The language chosen is saved at once; only another language than before asks for a restart.
TEST_F(KelvaraAddInTest, ChangingTheLanguage)
{
    std::optional<std::string> choice;
    SetAddinWindows({.ShowAbout = [] {}, .ShowUpdateDialog = [] {},
                     .ChooseLanguage = [&](const std::string&, std::function<void(QObject*)>) { return choice; }});
    const std::string before = addIn.language();

    choice = std::nullopt;
    addIn.Changelanguage1Click(addIn.rbExplorer);
    EXPECT_TRUE(dialogs.shown.empty());

    choice = before;
    addIn.Changelanguage1Click(addIn.rbExplorer);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(addIn.language(), before);

    choice = "Deutsch";
    addIn.Changelanguage1Click(addIn.rbExplorer);
    EXPECT_EQ(addIn.language(), "Deutsch");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "You must exit Kelvara before the new language will take effect");
    EXPECT_THAT(dialogs.shown[0].caption, StartsWith("Lintrove Change Language "));
    EXPECT_EQ(dialogs.shown[0].type, mtError);
    // The saved document, the chart program's default one, has it: a new module reads it back.
    EXPECT_TRUE(fs::exists(theRegistration().userFolder() + "settings.kvr"));
    TKelvaraAddIn later;
    EXPECT_EQ(later.language(), "Deutsch");
}

// The language dialog's "More languages online..." link opens the maker's languages page with the
// link's name as the source, as the chart program's does.
TEST_F(KelvaraAddInTest, TheLanguageDialogsLinkOpensTheLanguagesPage)
{
    InstallAddinWindows();
    SetModalRunner([](QDialog& dialog) {
        dialog.findChild<QPushButton*>("online")->click();
        return int(QDialog::Rejected);
    });
    addIn.Changelanguage1Click(addIn.rbExplorer);
    SetModalRunner(nullptr);
    const std::vector<std::string> lines = test::ReadLines(opened);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], theRegistration().languagePage("online"));
    EXPECT_THAT(lines[0], HasSubstr("/languages.html?"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// One report and one box for the handled exception; the second leaves the handler.
TEST_F(KelvaraAddInTest, CrashMeReportsOnceAndThenRaises)
{
    try {
        addIn.OnCrashMe(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "This is an unhandled exception.");
    }
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("This is a handled exception."));
    int reports = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root().path())) {
        if (entry.path().filename().string().starts_with("bugreport_")) ++reports;
    }
    EXPECT_EQ(reports, 1);
}

// The add-in's About box reads both texts of the install folder before it shows, names a missing
// one with the reason, and is never open twice.
TEST_F(KelvaraAddInTest, AboutBoxShowsTheInstalledTextsOnce)
{
    const fs::path install = Install();
    root().writeFile("Kelvara/whatsnew.txt", "Version 1.0: the first release.");
    InstallAddinWindows();
    int boxes = 0;
    std::string notes, licence;
    SetModalRunner([&](QDialog& dialog) {
        ++boxes;
        auto& box = dynamic_cast<TABox&>(dialog);
        notes = box.whatsnew->toPlainText().toStdString();
        licence = box.licence->toPlainText().toStdString();
        addIn.OnAbout(nullptr);
        box.quitButtonClick();
        return int(QDialog::Rejected);
    });
    addIn.OnAbout(nullptr);
    SetModalRunner(nullptr);
    ClearInstallFolderCache();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(notes, "Version 1.0: the first release.");
    EXPECT_EQ(licence, "Couldn't open \"" + (install / "license.rtf").string() + "\" because: The file does not exist.");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(KelvaraAddInTest, RegistrationSwitchIsWrittenOnlyWhereNothingIs)
{
    const fs::path missing = root() / "lib/KvrOutlook64.ini";
    fs::create_directories(missing.parent_path());
    EXPECT_EQ(RegistrationSwitchFileName((root() / "lib/KvrOutlook64.so").string()), missing.string());
    WriteRegistrationSwitchIfMissing(missing.string());
    EXPECT_EQ(test::ReadFile(missing), "[Config] \r\nPrivileges=User \r\n");
    EXPECT_EQ(fs::status(missing).permissions() & fs::perms::all, fs::perms(0644));
    EXPECT_TRUE(RegistersPerUser(missing.string()));

    const fs::path admin = root().writeFile("lib/admin.ini", "[Config]\r\nPrivileges=admin\r\n");
    WriteRegistrationSwitchIfMissing(admin.string());
    EXPECT_EQ(test::ReadFile(admin), "[Config]\r\nPrivileges=admin\r\n");
    EXPECT_FALSE(RegistersPerUser(admin.string()));

    // A link to elsewhere is left alone and not written through.
    const fs::path link = root() / "lib/link.ini";
    fs::create_symlink(root() / "elsewhere.ini", link);
    WriteRegistrationSwitchIfMissing(link.string());
    EXPECT_FALSE(fs::exists(root() / "elsewhere.ini"));
    EXPECT_FALSE(RegistersPerUser(link.string()));

    // A folder that cannot take it, and a switch that is a folder: machine-wide, nothing raised.
    const fs::path unwritable = root().unwritablePath() / "KvrOutlook64.ini";
    WriteRegistrationSwitchIfMissing(unwritable.string());
    EXPECT_FALSE(RegistersPerUser(unwritable.string()));
    fs::create_directories(root() / "lib/folder.ini");
    EXPECT_FALSE(RegistersPerUser((root() / "lib/folder.ini").string()));
    // Nothing but the switches was left behind (no temporary file).
    int files = 0;
    for (const auto& entry : fs::directory_iterator(root() / "lib")) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}

}  // namespace
}  // namespace kelvara
