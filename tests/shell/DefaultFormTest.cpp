#include "shell/gui/DefaultForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DefaultFormFixture.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "shell/gui/MainWindowServices.h"

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class DefaultFormTest : public DefaultFormTestBase {};

TEST_F(DefaultFormTest, StartUpRunsBothStagesInOrderTranslatedBeforeTheSecond)
{
    configureLanguage("German");
    TTestMain& main = start();
    EXPECT_THAT(main.calls,
                ElementsAre("FormCreate", "createRegistration", "loadRegistry", "copyInstallFiles first run",
                            "translated: &Öffnen...", "AfterConstruction", "afterCreate: &Öffnen...",
                            "loadSettings (suppressed)", "saveRegistry", "processCommandLine", "afterCreate done"));
    EXPECT_TRUE(main.Started());
    EXPECT_FALSE(main.suppressed);
    EXPECT_TRUE(main.acceptDrops());
    EXPECT_EQ(main.StatusBar->currentMessage(), "Welcome to Kelvara!");
    EXPECT_EQ(main.windowTitle(), "Untitled - Kelvara");
    EXPECT_FALSE(main.Setapplicaitonloglevel1->isVisible());
    // The first day opens the help contents; the tips strip is on by default.
    EXPECT_THAT(help.shown, ElementsAre(HasSubstr("kelvapp-help/contents.html")));
    EXPECT_TRUE(main.ShowTipoftheDay1->isChecked());
    EXPECT_THAT(shownTexts(), IsEmpty());
}

// A malformed escape in the language file, in a caption of the window or in a text used at
// start-up, still opens the window: those texts stay English, the rest of start-up runs, and the
// first error is shown once, with its topic of the manual.
TEST_F(DefaultFormTest, MalformedTextsOfTheLanguageFileStillOpenTheWindow)
{
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"a caption of the window", "[TTestMain]\nFile1.Caption=&File\\1\nHelp1.Caption=&Hilfe\n"},
        {"a global text used at start-up", "[global]\n2030=Unbenannt\\400\n2011=Willkommen bei %s!\n"},
        {"both, several times", "[global]\n2030=\\\n2011=\\19\n[TTestMain]\nFile1.Caption=\\1\nOpen1.Caption=\\q\\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(languages / "German.ini", c.file);
        configureLanguage("German");
        TTestMain& main = start();
        EXPECT_TRUE(main.Started());
        EXPECT_EQ(main.File1->title(), "&File");
        EXPECT_EQ(main.windowTitle(), "Untitled - Kelvara");
        EXPECT_NE(main.helpPanel, nullptr);
        EXPECT_TRUE(main.ShowTipoftheDay1->isChecked());
        // The box comes once the event loop runs, and only once.
        WaitFor([this] { return !dialogs.shown.empty(); });
        WaitFor([] { return false; }, 100);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].type, mtError);
        EXPECT_EQ(dialogs.shown[0].helpContext, 530);
        EXPECT_THAT(dialogs.shown[0].text, HasSubstr("The language file " + (languages / "German.ini").string() +
                                                     " holds a text that cannot be used"));
        EXPECT_THAT(dialogs.shown[0].text, HasSubstr("octal"));
        // The translations that are fine still apply.
        if (c.file.find("Hilfe") != std::string::npos)
            EXPECT_EQ(main.Help1->title(), "&Hilfe");
        if (c.file.find("Willkommen") != std::string::npos)
            EXPECT_EQ(main.StatusBar->currentMessage(), "Willkommen bei Kelvara!");
        else
            EXPECT_EQ(main.StatusBar->currentMessage(), "Welcome to Kelvara!");
        // The program ends: the next case starts as a new process would.
        form.reset();
        dialogs.shown.clear();
        Application().Reset();
        FinalizeRegistrationUnit();
        InitializeRegistrationUnit();
    }
}

TEST_F(DefaultFormTest, FirstStartAsksForTheLanguageBeforeTheWindow)
{
    languageAnswer = "German";
    spinInModal = true;
    TTestMain& main = start();
    EXPECT_THAT(modals, ElementsAre("TLangForm"));
    // The dialog's own event loop does not start the second stage underneath it.
    const auto translated = std::find(main.calls.begin(), main.calls.end(), "translated: &Öffnen...");
    const auto secondStage = std::find(main.calls.begin(), main.calls.end(), "afterCreate: &Öffnen...");
    EXPECT_LT(translated, secondStage);
    EXPECT_EQ(main.Language(), "German");
    EXPECT_EQ(main.getDefaultFormData()->Language, "German");
    EXPECT_THAT(main.calls[4], "translated: &Öffnen...");
    // Kept for the next start.
    destroyMainForm(form.release());
    FinalizeFileRegistryUnit();
    InitializeFileRegistryUnit();
    EXPECT_EQ(GetAppRegistry(qvaCurrent, frftUser).GetOrCreate<TDefaultFormData>().Language, "German");
}

// At the first start there is no window to open a page from yet: the dialog's link does nothing.
TEST_F(DefaultFormTest, FirstStartLanguageDialogLinkDoesNothing)
{
    bool clicked = false;
    SetModalRunner([&clicked](QDialog& dialog) {
        dialog.findChild<QPushButton*>("online")->click();
        clicked = true;
        auto* list = dialog.findChild<QListWidget*>("languages");
        list->setCurrentItem(list->findItems("English", Qt::MatchExactly).at(0));
        return int(QDialog::Accepted);
    });
    TTestMain& main = start();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(main.Language(), "English");
    EXPECT_THAT(shell.opened, IsEmpty());
}

TEST_F(DefaultFormTest, FinalStepRunsWhenTheCommandLineFails)
{
    configureLanguage("English");
    TTestMain& main = start({"/Z=missing.txt"});
    EXPECT_TRUE(main.acceptDrops());
    EXPECT_FALSE(contains(main.calls, "afterCreate done"));  // the failure left the override
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("missing.txt"));
    EXPECT_EQ(dialogs.shown[0].type, mtError);
}

TEST_F(DefaultFormTest, LayoutCheckNamesMisplacedControls)
{
    configureLanguage("English");
    class Misplaced : public TTestMain {
    public:
        Misplaced()
        {
            (new QLabel(this))->setObjectName("onForm");
            (new QLabel(sbMainContainer->viewport()))->setObjectName("onScrollBox");
        }
    };
    try {
        std::unique_ptr<Misplaced> bad(createForm<Misplaced>());
        ADD_FAILURE() << "no layout error";
    } catch (const EProgrammingError& e) {
        EXPECT_EQ(e.Message(), "PROGRAMMING ERROR: must move all controls on form to the pnlMainContainer: QLabel.onForm");
    }
    Application().Reset();
}

// Counts the resize events a widget receives.
class ResizeCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            ++count;
        return false;
    }
    int count = 0;
};

// The window is shown and resized while it starts (the program shows it before the second stage
// runs); the status bar reports the size only once start-up is complete.
TEST_F(DefaultFormTest, StatusBarShowsTheSizeOnlyAfterStartUp)
{
    configureLanguage("English");
    TTestMain& main = create();
    ResizeCounter resizes;
    main.installEventFilter(&resizes);
    int resizedInSecondStage = 0;
    std::string duringSecondStage;
    main.onProcessCommandLine = [&] {
        const int before = resizes.count;
        main.resize(910, 650);
        resizedInSecondStage = resizes.count - before;
        duringSecondStage = main.StatusBar->currentMessage().toStdString();
    };
    main.show();
    const int firstStage = resizes.count;
    EXPECT_EQ(main.StatusBar->currentMessage().toStdString(), "");
    ASSERT_TRUE(WaitFor([&] { return main.Started(); }));
    EXPECT_GT(firstStage, 0);
    EXPECT_GT(resizedInSecondStage, 0);
    EXPECT_EQ(duringSecondStage, "Welcome to Kelvara!");
    EXPECT_EQ(main.StatusBar->currentMessage().toStdString(), "Welcome to Kelvara!");
    main.resize(900, 640);
    EXPECT_EQ(main.StatusBar->currentMessage().toStdString(), "Width: 900  Height: 640");
}

// The per-user values that older versions kept in the registry: the first start takes them over
// into the per-user file and deletes them; once that file exists the registry is not read.
struct TakeOverCase {
    const char* id;
    bool earlierRun;  // the per-user values of an earlier run exist
    bool otherValue;  // the key holds a value of another component too
    bool takenOver;
    std::vector<std::string> valuesLeft;  // in the key afterwards; empty: the key is gone
};

void PrintTo(const TakeOverCase& c, std::ostream* os)
{
    *os << c.id;
}

class RegistryTakeOverTest : public DefaultFormTestBase, public ::testing::WithParamInterface<TakeOverCase> {
protected:
    static constexpr const char* Key = "SOFTWARE\\Quorvane\\Kelvapp";

    static std::vector<std::string> valuesLeft()
    {
        platform::TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        if (!reg.OpenKey(Key, false))
            return {};
        std::vector<std::string> names = reg.GetValueNames();
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(RegistryTakeOverTest, ValuesOfAnOlderVersion)
{
    const TakeOverCase& c = GetParam();
    if (c.earlierRun)
        configureLanguage("English");
    const std::string a = (rootPath() / "docs/a.tdoc").string();
    const std::string b = (rootPath() / "docs/b.tdoc").string();
    writeFile(a, "");
    writeFile(b, "");
    {
        platform::TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(Key, true));
        // As the older version wrote them: Windows line ends, a duplicate, the tips switched off.
        reg.WriteString("RecentFiles", a + "\r\n" + b + "\r\n" + a + "\r\n");
        reg.WriteString("Language", "German");
        reg.WriteBool("ShowTips", false);
        reg.WriteInteger("CurrentTip", 7);
        if (c.otherValue)
            reg.WriteString("Other", "kept");
    }
    const std::string recent = c.takenOver ? a + "\n" + b + "\n" : "";
    const std::string language = c.takenOver ? "German" : "English";

    // The values come over in the first stage (the second one shows the current tip, which moves
    // it on).
    TTestMain& main = create();
    EXPECT_THAT(modals, IsEmpty());  // the language is known: no first-start dialog
    EXPECT_EQ(main.fRecentFiles(), recent);
    EXPECT_EQ(main.Language(), language);
    EXPECT_EQ(main.Open1->text().toStdString(), c.takenOver ? "&Öffnen..." : "&Open...");
    EXPECT_TRUE(main.showTips());  // switched on whatever the older version stored
    EXPECT_EQ(main.currentTip(), c.takenOver ? 7 : 0);
    EXPECT_EQ(valuesLeft(), c.valuesLeft);
    ASSERT_TRUE(WaitFor([&] { return main.Started(); }));

    // Kept in the per-user file for the next start.
    destroyMainForm(form.release());
    FinalizeFileRegistryUnit();
    InitializeFileRegistryUnit();
    const auto& data = GetAppRegistry(qvaCurrent, frftUser).GetOrCreate<TDefaultFormData>();
    EXPECT_EQ(data.RecentFiles, recent);
    EXPECT_EQ(data.Language, language);
    EXPECT_TRUE(data.ShowTips);
    EXPECT_EQ(valuesLeft(), c.valuesLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryTakeOverTest,
    ::testing::Values(TakeOverCase{"EmptiedKeyDeleted", false, false, true, {}},
                      TakeOverCase{"ValueOfAnotherComponentKeepsTheKey", false, true, true, {"Other"}},
                      TakeOverCase{"EarlierRunLeavesTheRegistryAlone", true, false, false,
                                   {"CurrentTip", "Language", "RecentFiles", "ShowTips"}}),
    [](const ::testing::TestParamInfo<TakeOverCase>& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace kelvara::test
