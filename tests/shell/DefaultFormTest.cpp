#include "shell/gui/DefaultForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DefaultFormFixture.h"
#include "platform/Exception.h"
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

}  // namespace
}  // namespace kelvara::test
