// The program's guard on a real X display: commands made to fail the ways a person reaches them
// (menus and the tool bar, the help dispatch as a queued call, the About box's buttons inside its
// modal loop, the update dialog's "Don't ask me again until", closing with a save that fails) show
// their error in a box and the program goes on; closing afterwards still saves the default
// document, the per-user values and the window placement.
#include "shell/gui/Application.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DefaultFormFixture.h"
#include "platform/Environment.h"
#include "shell/gui/About.h"
#include "shell/gui/MainWindowServices.h"
#include "shell/gui/UpdateForm.h"

// Qt's widget and GUI libraries are built without exception support: an exception that unwinds
// through them to the guard (what this test makes happen) leaves the event's own small allocations
// behind, as no destructor of theirs runs. Those are Qt's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QMutableEventPoint::detach\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QArrayData::allocate\n";
}

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

class FailingSupportEmail final : public TSupportEmail {
public:
    void SendEmail(const TSupportEmailRequest&) override { throw Exception("The mail program could not be started"); }
};

// The update check the window starts by itself on activation stays away, but for the case that asks.
class NoUpdateCheck final : public TUpdateCheck {
public:
    void StartUpdateCheck() override {}
};

class GuardScreenTest : public DefaultFormTestBase {
protected:
    static void SetUpTestSuite()
    {
        if (HasDisplay())
            EnsureQtApplication<TGuardedApplication>();
    }

    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        ASSERT_NE(dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()), nullptr);
        DefaultFormTestBase::SetUp();
        configureLanguage("English");
        // The real opener (on failure the address goes to the clipboard and an error is raised), with
        // an xdg-open that finds no program for anything.
        root().writeFile("bin/xdg-open", "#!/bin/sh\nexit 3\n");
        fs::permissions(root() / "bin/xdg-open", fs::perms::owner_all);
        env().set("PATH", (root() / "bin").string() + ":" + platform::GetEnvironmentVariable("PATH").value_or("/usr/bin:/bin"));
        TShellOpen::setCurrent(nullptr);
        help.fail = true;
        TSupportEmail::setCurrent(&email);
        TUpdateCheck::setCurrent(&noUpdate);
        docs = rootPath() / "docs";
        fs::create_directories(docs);
    }

    void TearDown() override
    {
        if (!HasDisplay())
            return;
        TSupportEmail::setCurrent(nullptr);
        TUpdateCheck::setCurrent(nullptr);
        DefaultFormTestBase::TearDown();
    }

    // Ends the program as at exit and reads back what it left in the user's folders.
    struct Saved {
        std::string defaultNote;
        bool showTips = true;
        bool placement = false;
    };
    Saved exitAndReadBack()
    {
        form.reset();
        Application().Reset();
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        Saved saved;
        auto doc = New<TSettings>();
        doc->loadFromFile((userFolder() / "settings.tdoc").string());
        saved.defaultNote = doc->note;
        saved.showTips = GetAppRegistry(qvaCurrent, frftUser).GetOrCreate<TDefaultFormData>().ShowTips;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(rootPath()))
            if (entry.path().filename() == "FormInfos.xml")
                saved.placement = true;
        return saved;
    }

    static void removePlacements(const fs::path& root)
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.path().filename() == "FormInfos.xml")
                fs::remove(entry.path());
    }

    FailingSupportEmail email;
    NoUpdateCheck noUpdate;
    fs::path docs;
};

// Posts a command as the event loop delivers a person's click: nothing of the test is on the stack
// when it fails.
void Post(QObject* context, std::function<void()> command)
{
    QMetaObject::invokeMethod(context, std::move(command), Qt::QueuedConnection);
}

TEST_F(GuardScreenTest, FailingCommandsAreShownAndTheProgramGoesOn)
{
    const std::string shellFailed = "Shell command failed. It has been copied to the clipboard.\r\n";
    const std::string program = GetProgramFolder();
    const std::string helpFailed = "Error displaying HTML Help:no viewer";
    const struct {
        const char* name;
        std::function<void(TTestMain&)> fail;
        std::vector<::testing::Matcher<std::string>> shown;
    } cases[] = {
        {"the help menu and the tool bar's help button",
         [](TTestMain& main) {
             for (QAction* action : {main.Contents1, main.Index1, main.FenwickHomePage1, main.QuorvaneontheWeb1,
                                     main.SubscribetoFenwickupdatelist1, main.Technicalsupport1, main.TellAFriend,
                                     main.ToolButton5})
                 QMetaObject::invokeMethod(action, "trigger", Qt::QueuedConnection);
         },
         {helpFailed, helpFailed, StartsWith(shellFailed), StartsWith(shellFailed), StartsWith(shellFailed),
          StartsWith(shellFailed), StartsWith(shellFailed + "mailto:"), helpFailed}},
        {"the help dispatch's other tags, as queued calls",
         [](TTestMain& main) {
             for (int tag : {1, 4, 11, 12, 13}) {
                 auto* sender = new QObject(&main);
                 sender->setObjectName("sender" + QString::number(tag));
                 sender->setProperty("Tag", tag);
                 Post(&main, [&main, sender] { main.Usermanual1Click(sender); });
             }
         },
         {shellFailed + program + "WhatsNew.Txt", shellFailed + program + "Products.Txt",
          "The mail program could not be started", StartsWith(shellFailed), StartsWith(shellFailed)}},
        {"the About box's buttons, twice each, inside its modal loop",
         [](TTestMain& main) {
             SetModalRunner([](QDialog& dialog) {
                 auto* box = qobject_cast<TABox*>(&dialog);
                 if (!box)
                     return int(QDialog::Accepted);
                 QTimer::singleShot(0, box, [box] {
                     EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
                     for (int i = 0; i < 2; ++i) {
                         QTest::mouseClick(box->webSiteButton, Qt::LeftButton);
                         QTest::mouseClick(box->otherProductsButton, Qt::LeftButton);
                     }
                     QTest::mouseClick(box->agreeButton, Qt::LeftButton);
                 });
                 return dialog.exec();
             });
             QMetaObject::invokeMethod(main.About1, "trigger", Qt::QueuedConnection);
         },
         {StartsWith(shellFailed), shellFailed + program + "Products.Txt", StartsWith(shellFailed),
          shellFailed + program + "Products.Txt"}},
        {"the update dialog's \"Don't ask me again until\" with a save that fails",
         [this](TTestMain& main) {
             TUpdateCheck::setCurrent(nullptr);  // the real dialog
             // The identity's file cannot be replaced: a folder stands in its place.
             const fs::path data = GetRegistryFileName("application.data", frftUserData);
             fs::remove(data);
             fs::create_directories(data / "in the way");
             QMetaObject::invokeMethod(main.Checkwebforupdates1, "trigger", Qt::QueuedConnection);
             TupdateForm* dialog = nullptr;
             ASSERT_TRUE(WaitFor([&] {
                 for (QWidget* w : QApplication::topLevelWidgets())
                     if ((dialog = qobject_cast<TupdateForm*>(w)) && dialog->isVisible())
                         return true;
                 return false;
             }));
             QTest::mouseClick(dialog->dontAsk, Qt::LeftButton);
             QTest::mouseClick(dialog->okButton, Qt::LeftButton);
             EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open: nothing was stored";
             fs::remove_all(data);
             QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
         },
         {HasSubstr("application.data")}},
        {"closing with a save that fails",
         [this](TTestMain& main) {
             const fs::path named = docs / "team.tdoc";
             dialogs.files = {named.string()};
             main.Saveas1->trigger();
             QTest::keyClicks(main.noteEdit, " and more");
             fs::remove(named);
             fs::create_directories(named / "in the way");
             dialogs.answers = {mrYes};
             Post(&main, [&main] { main.close(); });
             ASSERT_TRUE(WaitFor([&] { return !dialogs.shown.empty(); }));
             EXPECT_TRUE(main.isVisible()) << "the changes were not saved: the window stays";
             EXPECT_TRUE(main.hasChanged());
         },
         {"Save current settings?", HasSubstr("team.tdoc")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestMain& main = start();
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // What the person did before the failure: a text typed, the tips strip switched.
        main.noteEdit->clear();
        QTest::keyClicks(main.noteEdit, c.name);
        main.ShowTipoftheDay1->trigger();
        const bool showTips = main.showTips();
        dialogs.shown.clear();

        c.fail(main);
        WaitFor([&] { return dialogs.shown.size() >= c.shown.size(); });
        WaitFor([] { return false; }, 200);  // anything more that would come
        // In any order: a failing opener is waited for with the event loop running, which delivers
        // the commands queued behind it meanwhile.
        EXPECT_THAT(shownTexts(), UnorderedElementsAreArray(c.shown));
        for (const Shown& s : dialogs.shown)
            if (s.text != "Save current settings?" && s.text.rfind("Error displaying HTML Help", 0) != 0)
                EXPECT_EQ(s.type, mtError) << s.text;
        // The program goes on: its window is up and its event loop runs.
        EXPECT_TRUE(main.isVisible());
        bool ran = false;
        Post(&main, [&ran] { ran = true; });
        EXPECT_TRUE(WaitFor([&] { return ran; }));

        removePlacements(rootPath());
        dialogs.answers = {mrNo};
        main.close();
        EXPECT_FALSE(main.isVisible());
        const Saved saved = exitAndReadBack();
        EXPECT_EQ(saved.defaultNote.substr(0, std::string(c.name).size()), c.name);
        EXPECT_EQ(saved.showTips, showTips);
        EXPECT_TRUE(saved.placement);
        dialogs.shown.clear();
        dialogs.files.clear();
        dialogs.answers.clear();
        TUpdateCheck::setCurrent(&noUpdate);
    }
}

}  // namespace
}  // namespace kelvara::test
