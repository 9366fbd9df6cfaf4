// The main window in use: command line, documents, closing, recent files, title, help commands,
// DDE, dropped files and the Ribbon model.
#include "shell/gui/DefaultForm.h"

#include <QAction>
#include <QDropEvent>
#include <QToolBar>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QStatusTipEvent>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/gui/LogLevelDialog.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/gui/QtMessageDialogs.h"
#include "DefaultFormFixture.h"
#include "shell/DdeServer.h"
#include "platform/Clock.h"
#include "shell/gui/MainWindowServices.h"
#include "shell/gui/RibbonModel.h"
#include "shell/gui/SessionEnd.h"
#include "shell/gui/TipOfTheDay.h"

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Keeps the current folder of the test and goes back to it.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const fs::path& folder) : saved_(fs::current_path())
    {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ~ScopedCurrentFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

class RecordingSupportEmail final : public TSupportEmail {
public:
    void SendEmail(const TSupportEmailRequest& request) override
    {
        std::vector<TEmailAttachment> files;
        request.attachments(files);
        sent.push_back(std::string(request.toSupport ? "support" : "settings") + " to " + request.address + " with " +
                       (files.empty() ? "" : files[0].fileName + (files[0].temporary ? " (temporary)" : "")));
    }
    std::vector<std::string> sent;
};

class CountingUpdateCheck final : public TUpdateCheck {
public:
    void StartUpdateCheck() override { ++started; }
    int started = 0;
};

class DefaultFormUseTest : public DefaultFormTestBase {
protected:
    void SetUp() override
    {
        DefaultFormTestBase::SetUp();
        configureLanguage("English");
        docs = rootPath() / "docs";
        fs::create_directories(docs);
        TSupportEmail::setCurrent(&email);
        TUpdateCheck::setCurrent(&check);
    }
    void TearDown() override
    {
        form.reset();
        leaveEndedLoops();
        TSupportEmail::setCurrent(nullptr);
        TUpdateCheck::setCurrent(nullptr);
        DefaultFormTestBase::TearDown();
    }

    // A document with its note, written as the program writes documents.
    std::string writeDocument(const std::string& name, const std::string& note)
    {
        auto doc = New<TSettings>();
        doc->note = note;
        const std::string path = (docs / name).string();
        doc->saveToFile(path);
        return path;
    }

    std::vector<std::string> opened() const
    {
        std::vector<std::string> files;
        for (const std::string& call : form->calls)
            if (call.starts_with("openFile "))
                files.push_back(call.substr(9));
        return files;
    }

    std::vector<std::string> recentMenu() const
    {
        std::vector<std::string> entries;
        for (const QAction* entry : form->Recentfiles1->actions())
            entries.push_back(entry->statusTip().toStdString());
        return entries;
    }

    // Ends the program: the window is destroyed as at exit, and the process's identity and
    // per-user objects with it.
    void exitProgram()
    {
        form.reset();
        leaveEndedLoops();
        dialogs.shown.clear();
        Application().Reset();
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
    }

    // An application told to exit leaves every event loop at once, later ones too, until the next
    // exec(): one that ends at once makes the loops of the next start usable again.
    static void leaveEndedLoops()
    {
        if (!Application().Terminated())
            return;
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // The window placements written under the test's root.
    std::vector<fs::path> placements()
    {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(rootPath()))
            if (entry.path().filename() == "FormInfos.xml")
                found.push_back(entry.path());
        return found;
    }

    TTestMain& restart(std::vector<std::string> params = {})
    {
        exitProgram();
        return start(std::move(params));
    }

    fs::path docs;
    RecordingSupportEmail email;
    CountingUpdateCheck check;
};

TEST_F(DefaultFormUseTest, CommandLine)
{
    const std::string doc = writeDocument("doc.tdoc", "from the command line");
    writeFile(docs / "inner.txt", "/F=" + doc + "\n");
    writeFile(docs / "resp.txt", "\xEF\xBB\xBF/MAXIMIZED\r\n\r\n/Z=inner.txt\n");
    const std::string invalid = "Invalid command line parameter ";
    const struct {
        std::vector<std::string> params;
        std::vector<std::string> opened;
        std::vector<std::string> messages;
        bool maximized;
        bool started = true;  // a document that cannot be opened ends the start-up's command-line step
    } cases[] = {
        {{"/f=doc.tdoc"}, {doc}, {}, false},  // relative to the folder the program started in
        {{"/maximizedX"}, {}, {}, true},
        {{"/Q"}, {}, {invalid + "/Q"}, false},
        {{"doc.tdoc"}, {doc}, {}, false},  // a bare name, as a shell passes it
        {{"missing.tdoc"},
         {(docs / "missing.tdoc").string()},
         {"The document \"" + (docs / "missing.tdoc").string() + "\" does not exist."},
         false,
         false},
        {{"/Z=resp.txt"}, {}, {invalid + "/Z=inner.txt"}, true},
        {{"-debug", "/LOGLEVEL=4", "/hidden"}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.front());
        ScopedCurrentFolder here(docs);
        TTestMain& main = start(c.params);
        EXPECT_EQ(main.Started(), c.started);  // start-up goes on after an invalid parameter
        EXPECT_EQ(opened(), c.opened);
        EXPECT_EQ(shownTexts(), c.messages);
        EXPECT_EQ(main.isMaximized(), c.maximized);
        EXPECT_EQ(main.Setapplicaitonloglevel1->isVisible(), c.params.front() == "-debug");
        if (c.opened == std::vector<std::string>{doc}) {
            // Opened after the default document was copied into the window.
            const auto at = [&](const std::string& call) {
                return std::find(main.calls.begin(), main.calls.end(), call) - main.calls.begin();
            };
            EXPECT_LT(at("loadSettings (suppressed)"), at("openFile " + doc));
            EXPECT_EQ(main.noteEdit->text(), "from the command line");
            EXPECT_EQ(main.windowTitle(), "doc.tdoc - Kelvara");
        }
        exitProgram();
        // The next case starts as a window never placed (a maximised one would open maximised).
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(rootPath()))
            if (entry.path().filename() == "FormInfos.xml")
                fs::remove(entry.path());
    }
}

// A first run makes the user folder and changes into it before the command line is read; relative
// "/F=" and "/Z=" paths, bare document names (and "/F=" lines of a response file) still name files
// of the folder the program started in.
TEST_F(DefaultFormUseTest, RelativePathsNameFilesOfTheStartFolder)
{
    const std::string doc = writeDocument("doc.tdoc", "from the start folder");
    const std::string other = writeDocument("other.tdoc", "from the response file");
    writeFile(docs / "resp.txt", "/F=other.tdoc\n/Q\n");
    const std::string invalid = "Invalid command line parameter /Q";
    const struct {
        const char* name;
        bool firstRun;  // no user folder yet
        std::vector<std::string> params;
        std::vector<std::string> opened;
        std::vector<std::string> messages;
    } cases[] = {
        {"first run, a document", true, {"/F=doc.tdoc"}, {doc}, {}},
        {"first run, a response file", true, {"/Z=resp.txt"}, {other}, {invalid}},
        {"first run, a bare name", true, {"doc.tdoc"}, {doc}, {}},
        {"later run", false, {"/F=doc.tdoc", "/Z=resp.txt"}, {doc, other}, {invalid}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.firstRun)
            fs::remove_all(userFolder());
        ASSERT_EQ(fs::exists(userFolder()), !c.firstRun);
        ScopedCurrentFolder here(docs);
        TTestMain& main = start(c.params);
        // The user-folder step changed the current folder only when it made the folder.
        ASSERT_TRUE(fs::is_directory(userFolder()));
        EXPECT_TRUE(fs::equivalent(fs::current_path(), c.firstRun ? userFolder() : docs));
        EXPECT_TRUE(main.Started());
        EXPECT_EQ(opened(), c.opened);
        EXPECT_EQ(main.noteEdit->text().toStdString(),
                  c.opened.back() == doc ? "from the start folder" : "from the response file");
        EXPECT_EQ(shownTexts(), c.messages);
        exitProgram();
    }
}

TEST_F(DefaultFormUseTest, UninstallOpensThePageAndEndsBeforeTheWindow)
{
    TTestMain& main = create({"/uninstall"});
    EXPECT_TRUE(Application().Terminated());
    EXPECT_THAT(shell.opened, ElementsAre(HasSubstr("commandline")));
    EXPECT_THAT(main.calls, ElementsAre("FormCreate", "createRegistration", HasSubstr("translated"), "AfterConstruction"));
    EXPECT_EQ(main.getSettings(), nullptr);
    EXPECT_EQ(main.getDefaultFormData(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(contains(main.calls, "afterCreate: &Open..."));  // no second stage
    exitProgram();  // a clean exit
    EXPECT_FALSE(fs::exists(userFolder() / "settings.tdoc"));

    // With more characters the switch ends the application at the command-line step, without the page.
    shell.opened.clear();
    TTestMain& later = start({"/UNINSTALLX"});
    EXPECT_TRUE(contains(later.calls, "processCommandLine"));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_THAT(shell.opened, IsEmpty());
}

TEST_F(DefaultFormUseTest, Closing)
{
    const fs::path defaults = userFolder() / "settings.tdoc";
    // Changed, Yes, Save-as cancelled: the window stays open.
    {
        TTestMain& main = start();
        main.noteEdit->setText("mine");
        main.changeOccured();
        dialogs.answers = {mrYes};
        EXPECT_FALSE(main.close());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, "Save current settings?");
        EXPECT_EQ(dialogs.shown[0].buttons, mbYes | mbNo | mbCancel);
        EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
        EXPECT_TRUE(dialogs.fileDialogs[0].save);
        // Cancel: stays open too.
        dialogs.answers = {mrCancel};
        EXPECT_FALSE(main.close());
        // No: closes, and the default document is still written.
        dialogs.answers = {mrNo};
        EXPECT_TRUE(main.close());
        EXPECT_THAT(ReadFile(defaults), HasSubstr("mine"));
    }
    // Yes with a name chosen: saved there, closed.
    {
        TTestMain& main = restart();
        main.noteEdit->setText("named");
        main.changeOccured();
        dialogs.answers = {mrYes};
        dialogs.files = {(docs / "named.tdoc").string()};
        EXPECT_TRUE(main.close());
        EXPECT_THAT(ReadFile(docs / "named.tdoc"), HasSubstr("named"));
        EXPECT_FALSE(main.hasChanged());
    }
    // Unchanged: no question. The default document cannot be written: a message, and it closes.
    {
        TTestMain& main = restart();
        fs::remove(defaults);
        fs::create_directory(defaults);
        EXPECT_TRUE(main.close());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text,
                  "Unable to save defaults to \n" + defaults.string() + "\nCheck that you have write access");
        EXPECT_THAT(ReadFile(defaultLog()), HasSubstr("saving defaults"));
    }
}

// A termination signal or the end of the desktop session: the program saves what closing saves -
// the current state as the default document, the placement, the per-user values - and asks
// nothing; the changed named document is not written over. A second signal changes nothing.
TEST_F(DefaultFormUseTest, AnEndFromOutsideSavesWhatClosingSavesAndAsksNothing)
{
    const fs::path defaults = userFolder() / "settings.tdoc";
    const fs::path user = rootPath() / "home/.local/share/Quorvane/Kelvara";
    const std::string named = writeDocument("named.tdoc", "as saved");
    TTestMain& main = start({"/F=" + named});
    main.noteEdit->setText("changed since");
    main.changeOccured();
    fs::remove(user / "application.info");  // written anew only if the end saves it
    for (const fs::path& placement : placements())
        fs::remove(placement);

    EndWithoutQuestions("SIGTERM received");
    EXPECT_TRUE(Application().Terminated());
    EndWithoutQuestions("SIGTERM received");
    form.reset();
    EXPECT_THAT(shownTexts(), IsEmpty());
    EXPECT_THAT(ReadFile(defaults), HasSubstr("changed since"));
    EXPECT_THAT(ReadFile(named), HasSubstr("as saved"));
    EXPECT_THAT(ReadFile(user / "application.info"), HasSubstr(named));  // the recent files
    EXPECT_THAT(placements(), Not(IsEmpty()));
    const std::string log = ReadFile(defaultLog());
    EXPECT_THAT(log, HasSubstr("SIGTERM received: the program saves what closing saves and ends, asking nothing"));
    EXPECT_THAT(log, HasSubstr("SIGTERM received while the program ends already"));
}

// The end comes while a dialog waits for an answer (here in its own event loop, as before the
// program's loop runs): the dialog closes unanswered, what it would have changed stays as it was,
// nothing asked later is shown, and the state before it is saved.
TEST_F(DefaultFormUseTest, ADialogOpenWhenTheEndComesClosesUnanswered)
{
    const fs::path defaults = userFolder() / "settings.tdoc";
    TQtMessageDialogs boxes;
    const struct {
        const char* name;
        std::function<void(TTestMain&)> open;
    } cases[] = {
        {"the language dialog", [](TTestMain& main) { main.Changelanguage1Click(); }},
        {"closing's question", [](TTestMain& main) { EXPECT_FALSE(main.close()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestMain& main = restart();
        main.noteEdit->setText(c.name);
        main.changeOccured();
        SetModalRunner(nullptr);
        TMessageDialogs::setCurrent(&boxes);
        QTimer::singleShot(50, &main, [] { EndWithoutQuestions("SIGTERM received"); });
        c.open(main);
        EXPECT_TRUE(Application().Terminated());
        EXPECT_EQ(main.Language(), "English");
        main.Changelanguage1Click();  // returns at once
        EXPECT_EQ(ShowConfirmation("Save current settings?", mbYes | mbNo | mbCancel), mrCancel);
        form.reset();
        EXPECT_THAT(ReadFile(defaults), HasSubstr(c.name));
        TMessageDialogs::setCurrent(&dialogs);
    }
    EXPECT_THAT(shownTexts(), IsEmpty());
}

// The session manager asks the program to save before the session ends: saved as at closing, the
// window stays; closing's question only where the manager lets the program ask, and its Cancel
// cancels the session's end.
TEST_F(DefaultFormUseTest, TheSessionManagersRequestToSave)
{
    const fs::path defaults = userFolder() / "settings.tdoc";
    const std::string named = writeDocument("named.tdoc", "as saved");
    TTestMain& main = start({"/F=" + named});
    main.noteEdit->setText("no question");
    main.changeOccured();
    EXPECT_TRUE(main.saveForSession(false));
    EXPECT_THAT(shownTexts(), IsEmpty());
    EXPECT_THAT(ReadFile(defaults), HasSubstr("no question"));
    EXPECT_THAT(ReadFile(named), HasSubstr("as saved"));
    EXPECT_FALSE(Application().Terminated());

    main.noteEdit->setText("asked");
    dialogs.answers = {mrCancel};
    EXPECT_FALSE(main.saveForSession(true));
    EXPECT_THAT(shownTexts(), ElementsAre("Save current settings?"));
    EXPECT_THAT(ReadFile(defaults), Not(HasSubstr("asked")));
    dialogs.answers = {mrYes};
    EXPECT_TRUE(main.saveForSession(true));
    EXPECT_THAT(ReadFile(named), HasSubstr("asked"));
    EXPECT_THAT(ReadFile(defaults), HasSubstr("asked"));
}

// A window that has withdrawn (a "/CLIP" run holding the clipboard) writes nothing of the user's,
// however it ends, and leaves the DDE socket to a copy started meanwhile.
TEST_F(DefaultFormUseTest, AWithdrawnWindowSavesNothingAndServesNoDocuments)
{
    const fs::path defaults = userFolder() / "settings.tdoc";
    const fs::path user = rootPath() / "home/.local/share/Quorvane/Kelvara";
    const std::string doc = writeDocument("sent.tdoc", "sent");
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "ended by a signal" : "ended");
        TTestMain& main = restart();
        const std::string socket = main.AppDDE->socketPath();
        ASSERT_TRUE(fs::exists(socket));
        main.withdraw();
        EXPECT_FALSE(fs::exists(socket));
        TDdeServer meanwhile(DdeServiceName(), "AppDDE");
        EXPECT_TRUE(meanwhile.listen()) << "a copy started meanwhile serves the socket";
        main.AppDDEExecuteMacro(QString::fromStdString("[FileOpen(\"" + doc + "\")]"));
        EXPECT_THAT(opened(), IsEmpty());

        main.noteEdit->setText("not the user's");
        main.changeOccured();
        fs::remove(defaults);
        for (const char* file : {"application.info", "application.data"})
            fs::remove(user / file);
        for (const fs::path& placement : placements())
            fs::remove(placement);
        if (signalled)
            EndWithoutQuestions("SIGTERM received");
        else
            EXPECT_TRUE(main.close());
        EXPECT_TRUE(main.saveForSession(false));
        form.reset();
        EXPECT_THAT(shownTexts(), IsEmpty());
        EXPECT_FALSE(fs::exists(defaults));
        for (const char* file : {"application.info", "application.data"})
            EXPECT_FALSE(fs::exists(user / file)) << file;
        EXPECT_THAT(placements(), IsEmpty());
    }
}

// Save as makes a document as the user's other files are made (the umask decides who may read it);
// a document saved over, by Save or by Save as, keeps the mode it has.
TEST_F(DefaultFormUseTest, SaveAsMakesTheDocumentAsTheUsersOtherFiles)
{
    const auto mode = [](const fs::path& file) { return static_cast<unsigned>(fs::status(file).permissions()); };
    const mode_t saved = ::umask(022);
    TTestMain& main = start();
    const struct {
        mode_t umask;
        unsigned created;
    } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        ::umask(c.umask);
        const fs::path named = docs / ("umask" + std::to_string(c.umask) + ".tdoc");
        main.noteEdit->setText("saved as");
        main.changeOccured();
        dialogs.files = {named.string()};
        main.Saveas1->trigger();
        EXPECT_THAT(ReadFile(named), HasSubstr("saved as"));
        EXPECT_EQ(mode(named), c.created);

        fs::permissions(named, static_cast<fs::perms>(0604));
        main.noteEdit->setText("saved again");
        main.changeOccured();
        main.Save1->trigger();
        EXPECT_THAT(ReadFile(named), HasSubstr("saved again"));
        EXPECT_EQ(mode(named), 0604u);
        dialogs.files = {named.string()};
        main.Saveas1->trigger();
        EXPECT_EQ(mode(named), 0604u);
    }
    ::umask(saved);
}

TEST_F(DefaultFormUseTest, DamagedDefaultDocumentIsKeptAside)
{
    const fs::path defaults = userFolder() / "settings.tdoc";
    writeFile(defaults, "<settings><broken");
    TTestMain& main = start();
    EXPECT_TRUE(main.Started());  // the window opens with a fresh document
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("Cannot load settings from \"" + defaults.string() + "\""));
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("\"" + defaults.string() + "\" was kept as \"" +
                                                 (userFolder() / "settings_Backup_0.tdoc").string() + "\""));
    EXPECT_EQ(ReadFile(userFolder() / "settings_Backup_0.tdoc"), "<settings><broken");
    EXPECT_TRUE(main.close());  // and closing writes a new default document beside the damaged one
    EXPECT_THAT(ReadFile(defaults), HasSubstr("<settings"));
}

// A per-user file made read-only (the user profile, the window's per-user values) is never
// replaced: its save is refused with the file's name and reason at the start and at closing, the
// start goes on (the document named on the command line still opens), and the other file is saved
// all the same (a profile never saved would make every start a first day).
TEST_F(DefaultFormUseTest, AReadOnlyPerUserFileIsRefusedAndTheStartGoesOn)
{
    const fs::path folder = rootPath() / "home/.local/share/Quorvane/Kelvara";
    const struct {
        const char* file;
        const char* other;
    } cases[] = {{"application.data", "application.info"}, {"application.info", "application.data"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        start();
        exitProgram();
        const fs::path file = folder / c.file;
        ASSERT_TRUE(fs::exists(file));
        const std::string before = ReadFile(file);
        fs::permissions(file, fs::perms::owner_read);
        const std::string refusal = "Cannot create file \"" + file.string() + "\". Permission denied";
        if (std::string(c.other) == "application.data")
            fs::remove(folder / c.other);  // saved anew at the start

        const std::string doc = writeDocument("doc.tdoc", "opened");
        TTestMain& main = start({"/F=" + doc});
        EXPECT_TRUE(main.Started());
        EXPECT_THAT(shownTexts(), ElementsAre(refusal));
        EXPECT_EQ(opened(), std::vector<std::string>{doc});
        EXPECT_TRUE(fs::exists(folder / c.other));
        dialogs.shown.clear();
        form.reset();
        EXPECT_THAT(shownTexts(), ElementsAre(refusal));
        EXPECT_EQ(ReadFile(file), before);
        fs::permissions(file, fs::perms::owner_all);
        exitProgram();
    }
}

TEST_F(DefaultFormUseTest, OpeningOverChangesAsksFirst)
{
    const std::string other = writeDocument("other.tdoc", "other");
    TTestMain& main = start();
    const auto change = [&] {
        main.noteEdit->setText("unsaved");
        main.changeOccured();
    };
    const struct {
        int answer;
        std::optional<std::string> saveAs;
        bool opens;
    } cases[] = {
        {mrCancel, std::nullopt, false},
        {mrYes, std::nullopt, false},                            // Save-as cancelled
        {mrYes, (docs / "saved.tdoc").string(), true},
        {mrNo, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        change();
        dialogs.answers = {c.answer};
        dialogs.files = {c.saveAs};
        RunGuarded([&] { main.openFile(other); });
        EXPECT_EQ(main.noteEdit->text(), c.opens ? "other" : "unsaved");
        EXPECT_EQ(main.hasChanged(), !c.opens);
        main.SethasChanged(false);
    }
    EXPECT_THAT(ReadFile(docs / "saved.tdoc"), HasSubstr("unsaved"));

    // A save that fails stops the open: the changes stay. (The document open is other.tdoc now.)
    fs::remove(other);
    fs::create_directory(other);
    change();
    dialogs.answers = {mrYes};
    dialogs.shown.clear();
    RunGuarded([&] { main.openFile(other); });
    EXPECT_EQ(main.noteEdit->text(), "unsaved");
    EXPECT_TRUE(main.hasChanged());
    EXPECT_EQ(dialogs.shown.size(), 2u);  // the question and the failure
}

TEST_F(DefaultFormUseTest, RecentFiles)
{
    const std::string a = writeDocument("a.tdoc", "a");
    const std::string b = writeDocument("b.tdoc", "b");
    const std::string c = writeDocument("c.tdoc", "c");
    TTestMain& main = start();
    EXPECT_FALSE(main.Recentfiles1->isEnabled());
    for (const std::string& file : {a, b, a, c})
        main.openFile(file);
    EXPECT_THAT(recentMenu(), ElementsAre(c, a, b));  // a duplicate is listed once
    EXPECT_TRUE(main.Recentfiles1->isEnabled());
    EXPECT_THAT(main.Recentfiles1->actions()[1]->text().toStdString(), HasSubstr(a));

    TTestMain& again = restart();
    EXPECT_THAT(recentMenu(), ElementsAre(c, a, b));  // the order survives a restart
    fs::remove(a);
    again.Recentfiles1->actions()[1]->trigger();
    EXPECT_THAT(recentMenu(), ElementsAre(c, b));
    EXPECT_THAT(shownTexts(), IsEmpty());
    again.Recentfiles1->actions()[1]->trigger();
    EXPECT_EQ(again.noteEdit->text(), "b");
    EXPECT_THAT(recentMenu(), ElementsAre(b, c));

    // Changes to b, whose save fails ("Save current settings?" Yes, b replaced by a folder): the
    // failure is shown as closing shows it, the open stops, and c, which exists, stays listed.
    again.noteEdit->setText("b changed");
    again.changeOccured();
    fs::remove(b);
    fs::create_directories(fs::path(b) / "in the way");
    dialogs.answers = {mrYes};
    again.Recentfiles1->actions()[1]->trigger();
    EXPECT_EQ(again.noteEdit->text(), "b changed");
    EXPECT_TRUE(again.hasChanged());
    EXPECT_THAT(recentMenu(), ElementsAre(b, c));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "Save current settings?");
    EXPECT_EQ(dialogs.shown[1].type, mtError);
    EXPECT_THAT(dialogs.shown[1].text, HasSubstr(b));
}

// A document whose name is not UTF-8 (from an old archive or another system's disk) is read and
// saved by the bytes of its name: Save writes the file that was opened, no other. The recent files
// hold it in a form that XML text can carry and that gives the bytes back, so the per-user values
// of the session are saved at the close; dropped on the window it opens as well.
TEST_F(DefaultFormUseTest, ADocumentWhoseNameIsNotUtf8IsSavedInPlaceAndTheSessionKept)
{
    const std::string latin1 = writeDocument("caf\xE9 & co.tdoc", "old");
    const auto inode = [](const std::string& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
        return st.st_ino;
    };
    const auto before = inode(latin1);
    TTestMain& main = start({"/F=" + latin1});
    EXPECT_EQ(main.noteEdit->text(), "old");
    EXPECT_EQ(main.windowTitle().toStdString(), "caf\uFFFD & co.tdoc - Kelvara");  // shown as it can be
    main.noteEdit->setText("new");
    main.changeOccured();
    main.Save1->trigger();
    EXPECT_THAT(shownTexts(), IsEmpty());
    EXPECT_THAT(ReadFile(latin1), HasSubstr("new"));
    EXPECT_NE(inode(latin1), before);  // replaced whole, under its own name
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(docs))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ElementsAre("caf\xE9 & co.tdoc"));
    const bool tips = main.showTips();
    main.ShowTipoftheDay1->trigger();  // a per-user value of the session

    EXPECT_TRUE(main.close());
    exitProgram();
    EXPECT_THAT(shownTexts(), IsEmpty());
    const std::string info = ReadFile(rootPath() / "home/.local/share/Quorvane/Kelvara/application.info");
    EXPECT_THAT(info, HasSubstr("file://" + docs.string() + "/caf%E9%20%26%20co.tdoc"));

    TTestMain& again = start();
    EXPECT_NE(again.showTips(), tips);
    const std::string shown = QString::fromStdString(latin1).toStdString();  // the menu's text
    EXPECT_THAT(recentMenu(), ElementsAre(shown));
    again.Recentfiles1->actions()[0]->trigger();
    EXPECT_EQ(again.noteEdit->text(), "new");
    EXPECT_EQ(opened().back(), latin1);
    // A stored name that only looks like such a form stays the name it is.
    again.SetfRecentFiles("file:///home/ann/caf%C3%A9.tdoc\n" + latin1 + "\n");
    EXPECT_THAT(recentMenu(), ElementsAre("file:///home/ann/caf%C3%A9.tdoc", shown));

    const std::string other = writeDocument("na\xEFve.tdoc", "dropped");
    QMimeData data;
    data.setUrls({QUrl("file://" + QString::fromLatin1(QByteArray::fromStdString(docs.string()).toPercentEncoding("/")) +
                       "/na%EFve.tdoc")});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    again.drop(&drop);
    EXPECT_EQ(again.noteEdit->text(), "dropped");
    EXPECT_EQ(opened().back(), other);
}

// A file name in the menu shows its "&" as it is: doubled in the caption, so that the only
// shortcut key is the entry's number.
TEST_F(DefaultFormUseTest, ARecentFileShowsTheAmpersandOfItsName)
{
    const std::string rd = writeDocument("R&D team.tdoc", "rd");
    const std::string plain = writeDocument("plain.tdoc", "plain");
    TTestMain& main = start();
    main.openFile(rd);
    main.openFile(plain);
    ASSERT_THAT(recentMenu(), ElementsAre(plain, rd));
    const QAction* entry = main.Recentfiles1->actions()[1];
    EXPECT_EQ(entry->text(), "&2 " + QString::fromStdString(rd).replace("&", "&&"));
    EXPECT_EQ(QKeySequence::mnemonic(entry->text()), QKeySequence(Qt::ALT | Qt::Key_2));
    // As the menu draws it: "&" takes the next character as it is ("&&" is one "&").
    QString shown;
    const QString caption = entry->text();
    for (qsizetype i = 0; i < caption.size(); ++i)
        shown += caption[caption[i] == '&' && i + 1 < caption.size() ? ++i : i];
    EXPECT_EQ(shown.toStdString(), "2 " + rd);
    main.Recentfiles1->actions()[1]->trigger();
    EXPECT_EQ(main.noteEdit->text(), "rd");

    // The Ribbon takes the entries' file names as they are.
    main.SetUseRibbonUI(true);
    main.CreateRibbonUI();
    ASSERT_NE(main.Ribbon(), nullptr);
    EXPECT_THAT(main.Ribbon()->recentItems, ElementsAre(QString::fromStdString(rd), QString::fromStdString(plain)));
}

// A document that does not load, or that the window cannot show, leaves the open one as it was:
// its values, file, title, the process log level and the recent files; the error names the file.
TEST_F(DefaultFormUseTest, ARefusedDocumentLeavesTheOpenOne)
{
    const std::string a = writeDocument("a.tdoc", "a");
    const std::string unshowable = writeDocument("unshowable.tdoc", "unshowable");
    std::string text = ReadFile(unshowable);
    const std::size_t level = text.find(">llInfo<");
    ASSERT_NE(level, std::string::npos);
    writeFile(unshowable, text.replace(level, 8, ">llFullDebug<"));
    const std::string page = (docs / "page.tdoc").string();
    writeFile(page, "<html><body><p>Hello</p></body></html>");
    TTestMain& main = start({"/F=" + a});
    const TLogLevel levelBefore = GetLogLevel();
    const struct {
        const std::string& file;
        const char* reason;
    } cases[] = {
        {unshowable, "The note cannot be shown."},
        {page, "The file is not a settings document: its root element is \"html\", not \"settings\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadFile(c.file);
        dialogs.shown.clear();
        RunGuarded([&] { main.openFile(c.file); });
        EXPECT_EQ(main.noteEdit->text(), "a");
        EXPECT_EQ(main.document().note, "a");
        EXPECT_EQ(main.document().current_filename(), a);
        EXPECT_EQ(main.windowTitle().toStdString(), "a.tdoc - Kelvara");
        EXPECT_EQ(GetLogLevel(), levelBefore);
        EXPECT_THAT(recentMenu(), ElementsAre(a));
        EXPECT_THAT(shownTexts(), ElementsAre("Cannot load settings from \"" + c.file + "\": " + c.reason));
        EXPECT_EQ(ReadFile(c.file), bytes);
    }

    // From Recent files: it leaves the list, and says why (a file that is gone leaves it silently).
    main.openFile(writeDocument("page.tdoc", "page"));
    main.openFile(a);
    writeFile(page, "<html><body><p>Hello</p></body></html>");
    dialogs.shown.clear();
    main.Recentfiles1->actions()[1]->trigger();
    EXPECT_EQ(main.noteEdit->text(), "a");
    EXPECT_THAT(recentMenu(), ElementsAre(a));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].type, mtError);
    EXPECT_THAT(dialogs.shown[0].text, HasSubstr("\"" + page + "\": The file is not a settings document"));
}

TEST_F(DefaultFormUseTest, Title)
{
    const std::string doc = writeDocument("plan.tdoc", "");
    TTestMain& main = start();
    const auto title = [&] { return main.windowTitle().toStdString(); };
    EXPECT_EQ(title(), "Untitled - Kelvara");
    main.changeOccured();
    EXPECT_EQ(title(), "Untitled (modified) - Kelvara");
    dialogs.answers = {mrNo};
    main.openFile(doc);
    // The question's caption starts with the application title, which is the window's title.
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().caption, "Untitled (modified) - Kelvara " + GetAppTitleVersion());
    EXPECT_EQ(title(), "plan.tdoc - Kelvara");
    EXPECT_EQ(Application().Title(), "plan.tdoc - Kelvara");
    main.changeOccured();
    EXPECT_EQ(title(), "plan.tdoc (modified) - Kelvara");

    // With a Ribbon the Ribbon shows the document's name itself.
    main.SetUseRibbonUI(true);
    main.CreateRibbonUI();
    ASSERT_TRUE(main.HasRibbon());
    EXPECT_EQ(title(), " (modified) Kelvara");
    main.SethasChanged(false);
    EXPECT_EQ(title(), " Kelvara");
    EXPECT_EQ(main.Ribbon()->caption, " Kelvara");
    main.RibbonDocumentName.clear();
    main.setTitle();
    EXPECT_EQ(title(), "Untitled - Kelvara");
}

TEST_F(DefaultFormUseTest, HelpCommandsByTag)
{
    TTestMain& main = start();
    help.shown.clear();
    TRegistration& reg = theRegistration();
    const std::string program = GetProgramFolder();
    const struct {
        QAction* sender;
        int tag;  // -1: the sender's own
        std::string opened;
    } cases[] = {
        {main.Contents1, -1, ""},
        {main.Index1, -1, ""},
        {main.ToolButton5, -1, ""},
        {main.FenwickHomePage1, -1, reg.productHomePage("FenwickHomePage1")},
        {main.QuorvaneontheWeb1, -1, reg.QuorvaneHomePage("QuorvaneontheWeb1")},
        {main.Technicalsupport1, -1, reg.supportPage("Technicalsupport1")},
        {main.SubscribetoFenwickupdatelist1, -1, reg.eGroupsSubscribeURL()},
        {main.TellAFriend, -1, reg.tellAFriend()},
        {main.About1, 1, program + "WhatsNew.Txt"},
        {main.About1, 4, program + "Products.Txt"},
        {main.About1, 12, reg.chatSupportPage("About1")},
        {main.About1, 13, reg.languagePage("About1")},
        {main.About1, 11, ""},
        {main.About1, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender->objectName().toStdString() + " " + std::to_string(c.tag));
        shell.opened.clear();
        if (c.tag >= 0)
            c.sender->setProperty("Tag", c.tag);
        main.Usermanual1Click(c.sender);
        if (c.opened.empty())
            EXPECT_THAT(shell.opened, IsEmpty());
        else
            EXPECT_THAT(shell.opened, ElementsAre(c.opened));
    }
    EXPECT_THAT(help.shown, ElementsAre(HasSubstr("kelvapp-help/contents.html"), HasSubstr("kelvapp-help/keywords.html"),
                                        HasSubstr("kelvapp-help/contents.html")));
    EXPECT_THAT(email.sent, ElementsAre("support to " + reg.supportEmail() + " with attachment (temporary)"));
    EXPECT_THAT(shell.opened, IsEmpty());
    // Help files other than ".chm" open with the desktop's handler.
    SetApplicationHelpFile("/opt/kelvara/manual.html");
    main.Usermanual1Click(main.Contents1);
    EXPECT_THAT(shell.opened, ElementsAre("/opt/kelvara/manual.html"));
    // The About box's buttons: the maker's site and the products list.
    shell.opened.clear();
    QObject button;
    button.setObjectName("aboutButton");
    main.onAboutButton(&button, 3);
    main.onAboutButton(&button, 4);
    EXPECT_THAT(shell.opened, ElementsAre(reg.QuorvaneHomePage("aboutButton"), program + "Products.Txt"));
    main.Sendto1->trigger();
    EXPECT_THAT(email.sent, Contains("settings to " + reg.supportEmail() + " with attachment (temporary)"));
}

// The language dialog opened from the menu: its online link is the help command of Tag 13.
TEST_F(DefaultFormUseTest, ChangeLanguageDialogLinksToTheLanguagesPage)
{
    TTestMain& main = start();
    SetModalRunner([](QDialog& dialog) {
        dialog.findChild<QPushButton*>("online")->click();
        return int(QDialog::Rejected);
    });
    main.Changelanguage1->trigger();
    EXPECT_THAT(shell.opened, ElementsAre(theRegistration().languagePage("online")));
    EXPECT_EQ(main.Language(), "English");
}

// The log-level command (shown with "-debug") sets the document's level to the dialog's; the web
// update command starts a check; the last background job ends a program that waits for it.
TEST_F(DefaultFormUseTest, LogLevelUpdateCheckAndBackgroundJobs)
{
    TTestMain& main = start({"-debug"});
    const TLogLevel before = main.getSettings()->LogLevel();
    const TLogLevel chosen = before == llDebug ? llWarn : llDebug;
    bool accept = false;
    SetModalRunner([&](QDialog& dialog) {
        auto* levels = qobject_cast<TfrmLogLevel*>(&dialog);
        EXPECT_NE(levels, nullptr);
        EXPECT_EQ(levels->GetLogLevel(), before);  // started at the level in force, the document's
        levels->SetLogLevel(chosen);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    main.Setapplicaitonloglevel1->trigger();
    EXPECT_EQ(main.getSettings()->LogLevel(), before);  // cancelled
    accept = true;
    main.Setapplicaitonloglevel1->trigger();
    EXPECT_EQ(main.getSettings()->LogLevel(), chosen);
    EXPECT_EQ(GetLogLevel(), chosen);

    main.Checkwebforupdates1->trigger();
    EXPECT_EQ(check.started, 1);

    main.increaseThreadCount();
    main.increaseThreadCount();
    main.reduceThreadCount();
    main.reduceThreadCount();
    EXPECT_FALSE(Application().Terminated());  // nobody waits for them
    main.exitOnCompletion = true;
    main.increaseThreadCount();
    main.reduceThreadCount();
    EXPECT_TRUE(Application().Terminated());
}

// The menus' components by the names the language files use, with their captions, hints, Tags
// and shortcuts, in menu order.
TEST_F(DefaultFormUseTest, MenusCarryTheNamesTheLanguageFilesUse)
{
    TTestMain& main = start();
    const struct {
        const char* menu;
        std::vector<std::string> items;  // name|caption|hint|Tag|shortcut
    } menus[] = {
        {"File1",
         {"Open1|&Open...|Open a Fenwick settings file|0|Ctrl+O", "Recentfiles1Item|&Recent files||0|",
          "Save1|&Save|Save a Fenwick settings file|0|Ctrl+S",
          "Saveas1|Save as...|Save current Fenwick settings to a new file|0|", "Sendto1|Send to...||0|", "N2|-||0|",
          "Exit1|E&xit|Close this program|0|Alt+F4"}},
        {"Edit1",
         {"CutMenuItem|Cu&t|Cut|0|Ctrl+X", "CopyMenuItem|&Copy|Copy|0|Ctrl+C", "PasteMenuItem|&Paste|Paste|0|Ctrl+V",
          "SelectAllMenuItem|Select &All||0|Ctrl+A"}},
        {"Options1", {"Changelanguage1|&Change language...||0|", "Setapplicaitonloglevel1|&Set application loglevel||0|"}},
        {"Help1",
         {"Contents1|&Contents|Help information|0|F1", "Index1|&Index|Help index|9|",
          "ShowTipoftheDay1|Show Tip of the Day||0|", "On_the_web|-|On the web|0|",
          "FenwickHomePage1|xx Home Page||6|", "QuorvaneontheWeb1|Quorvane on the Web||7|",
          "Checkwebforupdates1|Check web for xx updates||0|", "SubscribetoFenwickupdatelist1|Subscribe to xx update list||10|",
          "Technicalsupport1|Technical support||8|", "TellAFriend|Tell a Friend||14|", "About|-|About|0|",
          "About1|&About...||0|"}},
    };
    std::vector<std::string> titles;
    for (const QAction* top : main.MainMenu1->actions())
        titles.push_back(top->menu()->objectName().toStdString() + "|" + top->text().toStdString());
    EXPECT_THAT(titles, ElementsAre("File1|&File", "Edit1|&Edit", "Options1|&Options", "Help1|&Help"));
    for (const auto& m : menus) {
        std::vector<std::string> items;
        for (const QAction* a : main.findChild<QMenu*>(m.menu)->actions())
            // A separator is a line only: "-" followed by any text it would show.
            items.push_back(a->objectName().toStdString() + "|" + (a->isSeparator() ? "-" : "") + a->text().toStdString() +
                            "|" + a->statusTip().toStdString() + "|" + std::to_string(a->property("Tag").toInt()) + "|" +
                            a->shortcut().toString(QKeySequence::PortableText).toStdString());
        EXPECT_EQ(items, m.items) << m.menu;
    }
    EXPECT_EQ(main.File1->property("HelpContext").toInt(), 220);
    EXPECT_EQ(main.Help1->property("HelpContext").toInt(), 230);
    EXPECT_FALSE(main.SubscribetoFenwickupdatelist1->isVisible());
    std::vector<std::string> tools;
    for (const QAction* a : main.ToolBar1->actions())
        tools.push_back(a->objectName().toStdString() + "|" + a->statusTip().toStdString() + "|" +
                        std::to_string(a->property("Tag").toInt()));
    EXPECT_THAT(tools, ElementsAre("ToolButton2|Open a settings file|0", "ToolButton3|Save the current settings|0",
                                   "ToolButton4||0", "ToolButton5|Help|0"));
    EXPECT_EQ(main.PageControl->tabText(0), "&1. Actions");
}

TEST_F(DefaultFormUseTest, MenuCommands)
{
    TTestMain& main = start();
    // The edit commands act on the control with the focus.
    main.show();
    main.activateWindow();
    main.noteEdit->setText("abc");
    main.noteEdit->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == main.noteEdit; }));
    main.SelectAllMenuItem->trigger();
    EXPECT_EQ(main.noteEdit->selectedText(), "abc");
    main.CutMenuItem->trigger();
    EXPECT_EQ(main.noteEdit->text(), "");
    main.PasteMenuItem->trigger();
    main.PasteMenuItem->trigger();
    EXPECT_EQ(main.noteEdit->text(), "abcabc");
    EXPECT_EQ(main.CutMenuItem->shortcut(), QKeySequence(QKeySequence::Cut));

    // A command's hint goes to the status bar.
    QStatusTipEvent tip(main.Save1->statusTip());
    QCoreApplication::sendEvent(&main, &tip);
    EXPECT_EQ(main.StatusBar->currentMessage(), "Save a Fenwick settings file");

    // The tips strip: the menu item toggles it, and its check mark follows.
    ASSERT_NE(main.tipOfTheDay, nullptr);  // on by default
    EXPECT_TRUE(main.tipOfTheDay->isVisible());
    main.ShowTipoftheDay1->trigger();
    EXPECT_FALSE(main.showTips());
    EXPECT_FALSE(main.ShowTipoftheDay1->isChecked());
    EXPECT_FALSE(main.tipOfTheDay->isVisible());
    main.ShowTipoftheDay1->trigger();
    EXPECT_TRUE(main.showTips());
    EXPECT_TRUE(main.tipOfTheDay->isVisible());
    // Closed by its own button and shown again from the menu: back at its full height on screen,
    // the menu's check mark following the switch each way.
    main.resize(1000, 720);  // the bottom of the window's panel in view
    const auto onScreen = [&] { return main.tipOfTheDay->visibleRegion().boundingRect().height(); };
    EXPECT_TRUE(WaitFor([&] { return onScreen() == main.tipOfTheDay->height(); }));
    main.tipOfTheDay->bClose->click();
    EXPECT_FALSE(main.showTips());
    EXPECT_FALSE(main.ShowTipoftheDay1->isChecked());
    main.ShowTipoftheDay1->trigger();
    EXPECT_TRUE(main.ShowTipoftheDay1->isChecked());
    EXPECT_TRUE(WaitFor([&] { return onScreen() == main.tipOfTheDay->height(); }))
        << "on screen " << onScreen() << " of " << main.tipOfTheDay->height();
    EXPECT_GT(main.tipOfTheDay->height(), 20);

    // The About box, modally; Exit closes the window (the edits above count as changes).
    main.About1->trigger();
    EXPECT_THAT(modals, Contains("ABox"));
    EXPECT_TRUE(main.hasChanged());
    dialogs.answers = {mrNo};
    main.Exit1->trigger();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(fs::exists(userFolder() / "settings.tdoc"));
}

TEST_F(DefaultFormUseTest, SecondCopyIsReportedAndMinimizedStart)
{
    AppAlreadyRunning = true;
    TTestMain& main = start({"/minimized"});
    AppAlreadyRunning = false;
    EXPECT_TRUE(main.StartMinimized());
    EXPECT_THAT(shownTexts(), ElementsAre("Kelvara is already running. To prevent conflicts, only run one copy at a time."));
}

TEST_F(DefaultFormUseTest, DroppedFilesOpenOnlyDocuments)
{
    const std::string b = writeDocument("b.TDOC", "b");
    const std::string c = writeDocument("c.tdoc", "c");
    writeFile(docs / "a.txt", "text");
    TTestMain& main = start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((docs / "a.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString(b)), QUrl::fromLocalFile(QString::fromStdString(c)),
                  QUrl("https://example.com/d.tdoc")});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    main.drop(&drop);
    EXPECT_THAT(opened(), ElementsAre(b, c));
    EXPECT_EQ(main.noteEdit->text(), "c");
    EXPECT_THAT(shownTexts(), IsEmpty());
}

TEST_F(DefaultFormUseTest, DocumentsSentFromOutside)
{
    const std::string doc = writeDocument("Team chart.tdoc", "sent");
    ScopedCurrentFolder here(docs);
    TTestMain& main = start();
    const std::string socket = main.AppDDE->socketPath();
    ASSERT_TRUE(fs::exists(socket));
    EXPECT_EQ(fs::status(socket).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const auto send = [&](const std::string& name, const char* macro = "[FileOpen(\"%s\")]") {
        const std::size_t before = main.calls.size() + dialogs.shown.size();
        QProcess client;
        client.start("sh", {"-c", QString("printf '%1' \"$1\" | socat - UNIX-CONNECT:\"$2\"").arg(macro), "sh",
                            QString::fromStdString(name), QString::fromStdString(socket)});
        ASSERT_TRUE(WaitFor([&] { return client.state() == QProcess::NotRunning; }));
        ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        EXPECT_TRUE(WaitFor([&] { return main.calls.size() + dialogs.shown.size() > before; }));
    };
    send(doc);
    EXPECT_THAT(opened(), ElementsAre(doc));
    EXPECT_EQ(main.noteEdit->text(), "sent");
    send(doc, "[fileopen(\"%s\")]");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Invalid DDE message [fileopen(\"" + doc + "\")]");
    const std::string long300 = "/" + std::string(299, 'n');
    send(long300);
    EXPECT_THAT(opened(), ElementsAre(doc, long300.substr(0, 255)));
    // A relative name is taken in the folder the program started in, as on its command line.
    send("Team chart.tdoc");
    EXPECT_THAT(opened(), ElementsAre(doc, long300.substr(0, 255), doc));
}

// "/F=" and '[FileOpen("")]' name no document: each is told as invalid, and the window keeps its
// untitled default document; no nameless entry reaches the recent files, now or after a restart.
TEST_F(DefaultFormUseTest, AnEmptyDocumentNameOpensNothing)
{
    TTestMain& main = start({"/F="});
    EXPECT_TRUE(main.Started());
    EXPECT_THAT(shownTexts(), ElementsAre("Invalid command line parameter /F="));
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_EQ(main.windowTitle(), "Untitled - Kelvara");

    dialogs.shown.clear();
    QProcess client;
    client.start("sh", {"-c", "printf '[FileOpen(\"\")]' | socat - UNIX-CONNECT:\"$1\"", "sh",
                        QString::fromStdString(main.AppDDE->socketPath())});
    ASSERT_TRUE(WaitFor([&] { return client.state() == QProcess::NotRunning; }));
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    EXPECT_TRUE(WaitFor([&] { return !dialogs.shown.empty(); }));
    EXPECT_THAT(shownTexts(), ElementsAre("Invalid DDE message [FileOpen(\"\")]"));
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_EQ(main.windowTitle(), "Untitled - Kelvara");
    EXPECT_THAT(recentMenu(), IsEmpty());
    EXPECT_FALSE(main.Recentfiles1->isEnabled());

    restart();
    EXPECT_THAT(recentMenu(), IsEmpty());
}

TEST_F(DefaultFormUseTest, RibbonFromTheMenus)
{
    const std::string doc = writeDocument("r.tdoc", "");
    TTestMain& main = start();
    main.openFile(doc);
    main.SetUseRibbonUI(true);
    main.CreateRibbonUI();
    const RibbonModel* ribbon = main.Ribbon();
    ASSERT_NE(ribbon, nullptr);
    std::vector<std::string> file;
    for (const TRibbonAction& a : ribbon->applicationMenu)
        file.push_back(a.name.toStdString());
    EXPECT_THAT(file, ElementsAre("Open1", "Save1", "Saveas1", "Sendto1", "Exit1"));
    std::vector<std::string> tabs;
    for (const TRibbonTab& t : ribbon->tabs)
        tabs.push_back(t.caption.toStdString() + "/" + std::to_string(t.groups.size()));
    EXPECT_THAT(tabs, ElementsAre("Edit/1", "Options/1", "Help/3"));
    EXPECT_EQ(ribbon->tabs[2].groups[1].caption, "On the web");
    EXPECT_THAT(ribbon->recentItems, ElementsAre(QString::fromStdString(doc)));
    EXPECT_FALSE(main.File1->menuAction()->isVisible());
    EXPECT_TRUE(main.ToolBar1->isHidden());
    EXPECT_EQ(main.RibbonDocumentName.toStdString(), doc);
}

// Each activation asks the identity's schedule; a due check starts once and is then a week away.
TEST_F(DefaultFormUseTest, ActivationStartsTheUpdateCheckWhenItIsDue)
{
    TTestMain& main = start();
    TRegistration& reg = theRegistration();
    const TDateTime today = std::floor(platform::LocalNow());
    reg.DateForUpdateCheck = today + 1;
    main.ApplicationEvents1Activate();
    EXPECT_EQ(check.started, 0);
    reg.DateForUpdateCheck = today;
    main.ApplicationEvents1Activate();
    main.ApplicationEvents1Activate();
    EXPECT_EQ(check.started, 1);
    EXPECT_EQ(reg.DateForUpdateCheck, today + 7);
    reg.DateForUpdateCheck = 0;  // never
    main.ApplicationEvents1Activate();
    EXPECT_EQ(check.started, 1);
}

}  // namespace
}  // namespace kelvara::test
