/*
 * Checks how a form is built in steps and how its language is chosen, loaded and changed. The
 * fixture fills the language folder with small files, replaces the modal runner with a script that
 * answers the language dialog, and records message boxes instead of showing them. A test that
 * needs an answer sets the script before the form is created or asked, then compares what the
 * dialog showed with the form's steps, language and messages. The last tests make the language
 * dialog directly, for its sorting, preselection, link and size.
 */
#include "shell/gui/BaseForm.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/PushedMessageProcessor.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "UserComponents/FormInfo.h"
#include "platform/Exception.h"
#include "shell/StringLoader.h"
#include "shell/gui/LangForm.h"
#include "support/IdentityFixture.h"
#include "support/QtApplication.h"
#include "support/RecordingDialogs.h"

namespace kelvara {

// A form that records its creation steps.
class TTestForm : public TBaseForm<QWidget> {
    Q_OBJECT

public:
    // The label must exist and carry its object name before the creation steps run, as the
    // language file addresses it as Label1 under [TTestForm].
    explicit TTestForm(bool manageLanguage = false, QWidget* parent = nullptr) : TBaseForm<QWidget>(parent)
    {
        setObjectName("TestForm");
        label = new QLabel("Hello", this);
        label->setObjectName("Label1");
        manage_ = manageLanguage;
    }

    QLabel* label;
    std::vector<std::string> steps;

protected:
    // Hands the flag to the base in the first step, in time for the language step that follows.
    // Setting it later would leave the language dialog out of the first start.
    void FormCreate() override
    {
        steps.push_back("FormCreate");
        FManageLanguage = manage_;
    }
    // Keeps the caption as it is at this moment: "Hallo" proves that the translation was applied
    // before this step, "Hello" that it was not.
    void AfterLanguageLoaded() override { steps.push_back("AfterLanguageLoaded " + label->text().toStdString()); }
    void AfterConstruction() override { steps.push_back("AfterConstruction"); }

private:
    bool manage_ = false;
};

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class BaseFormTest : public test::IdentityTestBase {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication<QApplication>(); }

    void SetUp() override
    {
        IdentityTestBase::SetUp();
        InitializeFormInfoUnit();  // the placement of the forms, as the program starts it
        // Both variables outrank LANG in the locale lookup, so a value from the developer's own
        // session would decide the local language instead of the line below.
        env().unset("LC_ALL");
        env().unset("LC_MESSAGES");
        env().set("LANG", "en_US.UTF-8");
        folder_ = fs::path(theRegistration().userFolder()) / "Languages";
        // These files have no translations; only their names matter, for the listing.
        for (const char* name : {"English.ini", "en-US.ini", "German.de-DE.ini", "German.bak.ini"})
            write(name, "[global]\n");
        // The one file with texts: the first section translates the test form, the second the
        // language dialog itself.
        write("German.ini", "[TTestForm]\nLabel1.Caption=Hallo\n[TTLangForm]\nOKBtn.Caption=Übernehmen\n");
        TMessageDialogs::setCurrent(&dialogs_);
    }

    void TearDown() override
    {
        // The script holds a pointer to this fixture and the recorder is one of its members, so
        // both are taken out before the fixture is destroyed.
        SetModalRunner(nullptr);
        TMessageDialogs::setCurrent(nullptr);
        IdentityTestBase::TearDown();
    }

    void write(const std::string& name, const std::string& content)
    {
        // Does nothing when the folder exists, so a test can add files at any time. A file of the
        // same name is overwritten.
        fs::create_directories(folder_);
        std::ofstream(folder_ / name, std::ios::binary) << content;
    }

    // Answers the language dialog by choosing text (empty: Cancel), remembering what it showed.
    void scriptLanguageDialog(std::string choice)
    {
        // The choice is copied into the script because the script runs after this method has
        // returned. It stays in force for later dialogs until another script or TearDown replaces
        // it.
        SetModalRunner([this, choice](QDialog& dialog) {
            auto* languages = dialog.findChild<QListWidget*>("languages");
            // Each dialog replaces the list of the one before. A list that is still empty after a
            // test therefore tells that no dialog listed anything.
            shownItems_.clear();
            for (int i = 0; i < languages->count(); ++i)
                shownItems_.push_back(languages->item(i)->text().toStdString());
            const QListWidgetItem* current = languages->currentItem();
            preselected_ = current ? current->text().toStdString() : "";
            if (choice.empty())
                return int(QDialog::Rejected);
            // The choice must be the exact text of a listed item, as at(0) needs at least one
            // match.
            languages->setCurrentItem(languages->findItems(QString::fromStdString(choice), Qt::MatchExactly).at(0));
            return int(QDialog::Accepted);
        });
    }

    fs::path folder_;
    test::RecordingDialogs dialogs_;
    std::vector<std::string> shownItems_;
    std::string preselected_;
};

TEST_F(BaseFormTest, CreationStepsRunInOrderAfterConstruction)
{
    SetStringLoader(std::make_unique<TStringLoader>((folder_ / "German.ini").string()));
    std::unique_ptr<TTestForm> form(createForm<TTestForm>());
    EXPECT_THAT(form->steps, ElementsAre("FormCreate", "AfterLanguageLoaded Hallo", "AfterConstruction"));

    // Off the GUI thread a form is refused before anything is built.
    std::string error;
    // The exception is caught inside the thread, since one that leaves a thread function ends the
    // whole program. The text is read only after join, so the two threads do not touch it at the
    // same time.
    std::thread([&] {
        try {
            delete createForm<TTestForm>();
        } catch (const EProgrammingError& e) {
            error = e.Message();
        }
    }).join();
    EXPECT_THAT(error, HasSubstr("which is not the VCL thread"));
    EXPECT_THAT(error, HasSubstr("is creating form TTestForm"));
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("is creating form TTestForm"));
}

TEST_F(BaseFormTest, FirstStartAsksForTheLanguageBeforeTheWindowIsTranslated)
{
    // Set before the form is made, because the dialog comes up during creation.
    scriptLanguageDialog("German");
    std::unique_ptr<TTestForm> form(createForm<TTestForm>(true));
    // The listing: files named by culture or by their own name; a second extension that is no
    // culture code is left out.
    EXPECT_THAT(shownItems_, ElementsAre("English", "English - United States", "German", "German - Germany"));
    EXPECT_EQ(preselected_, "English");  // English - Australia, the local language, is English.ini's
    EXPECT_EQ(form->Language(), "German");
    EXPECT_THAT(form->steps, ElementsAre("FormCreate", "AfterLanguageLoaded Hallo", "AfterConstruction"));
    EXPECT_TRUE(dialogs_.shown.empty());  // nothing to restart for
    EXPECT_THAT(test::ReadFile(defaultLog()), HasSubstr("German.bak.ini"));
}

TEST_F(BaseFormTest, ConfiguredLanguageWithoutFileFallsBackAndSaysSoLater)
{
    scriptLanguageDialog("");  // must not be asked
    // Made with new instead of createForm, so that a language can be configured before RunCreation
    // looks for its file.
    std::unique_ptr<TTestForm> form(new TTestForm(true));
    form->SetLanguage("Klingon");
    form->RunCreation();
    EXPECT_EQ(form->Language(), "English - Australia");
    EXPECT_TRUE(shownItems_.empty());
    bool queued = false;
    // Other messages may be queued as well, so the whole queue is searched for this one.
    for (const TPushedMessage& m : PushedMessages())
        queued |= m.Msg == R"(Configured language name "Klingon" does not have an existing corresponding )"
                           R"(language file. Using language "English - Australia" instead.)";
    EXPECT_TRUE(queued);
}

TEST_F(BaseFormTest, ChoosingAnotherLanguageSaysItTakesEffectAtTheNextStart)
{
    std::unique_ptr<TTestForm> form(createForm<TTestForm>());
    form->SetLanguage("English");
    // Three rounds on one form: the same language again gives no message, Cancel keeps "English",
    // and only the change to "German - Germany" is announced.
    scriptLanguageDialog("English");
    form->ChooseLanguage({});
    EXPECT_EQ(preselected_, "English");
    EXPECT_TRUE(dialogs_.shown.empty());
    scriptLanguageDialog("");
    form->ChooseLanguage({});
    EXPECT_EQ(form->Language(), "English");
    scriptLanguageDialog("German - Germany");
    form->ChooseLanguage({});
    EXPECT_EQ(form->Language(), "German - Germany");
    // Exactly one message after all three rounds; the assertion also guards the index below.
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, "You must exit Kelvara before the new language will take effect");
}

TEST_F(BaseFormTest, LanguageDialogSortsItsNamesWithoutCase)
{
    // The two names differ in case at the second letter. By character code "KLingon" would come
    // first, as L is 0x4C and l is 0x6C; without case the third letter decides, and a comes before
    // i.
    write("KLingon.ini", "");
    write("Klaatu.ini", "");
    // Cancelling is enough here, as the script notes the items before it answers.
    scriptLanguageDialog("");
    std::unique_ptr<TTLangForm> dialog(createForm<TTLangForm>(nullptr));
    RunModal(*dialog);
    EXPECT_THAT(shownItems_, ElementsAre("English", "English - United States", "German", "German - Germany", "Klaatu",
                                         "KLingon"));
}

TEST_F(BaseFormTest, LanguageDialogSelection)
{
    write("fr-FR.ini", "");
    const struct {
        const char* locale;
        const char* configured;
        const char* selected;
    } cases[] = {
        {"en_US", "german", "German"},
        {"en_US", "Klingon", "English"},           // the local language's item
        {"de_DE", "Klingon", "German"},            // German.ini is German - Austria
        {"fr_CA", "Klingon", "French - France"},  // the same primary language
        {"ja_JP", "Klingon", "English"},
        {"en_US", "", "English"},
    };
    for (const auto& c : cases) {
        // The locale is set before the dialog is made, and each case gets a new dialog, so no
        // selection is carried over from the case before.
        env().set("LANG", c.locale);
        std::unique_ptr<TTLangForm> dialog(createForm<TTLangForm>(nullptr));
        dialog->setLanguage(c.configured);
        EXPECT_EQ(dialog->getLanguage(), c.selected) << c.locale << " " << c.configured;
    }
    // The online link goes to the caller's handler with the link as sender.
    std::unique_ptr<TTLangForm> dialog(createForm<TTLangForm>(nullptr));
    QObject* sender = nullptr;
    dialog->event = [&](QObject* s) { sender = s; };
    dialog->online->click();
    EXPECT_EQ(sender, static_cast<QObject*>(dialog->online));
    EXPECT_EQ(sender->property("Tag").toInt(), 13);
}

TEST_F(BaseFormTest, LanguageDialogKeepsItsSizeAndOpensInTheMiddleOfTheScreen)
{
    {
        // The inner block destroys the first dialog before the second is made, which is what lets
        // the new size be found again.
        std::unique_ptr<TTLangForm> dialog(createForm<TTLangForm>(nullptr));
        EXPECT_EQ(dialog->size(), QSize(327, 229));
        dialog->resize(420, 310);
        dialog->move(5, 7);
    }
    std::unique_ptr<TTLangForm> dialog(createForm<TTLangForm>(nullptr));
    EXPECT_EQ(dialog->size(), QSize(420, 310));
    const QRect screen = dialog->screen()->availableGeometry();
    // Within the rounding of an odd size; the place is not kept.
    EXPECT_LE((dialog->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

}  // namespace
}  // namespace kelvara

#include "BaseFormTest.moc"
