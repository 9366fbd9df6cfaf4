// TdefaultForm: the common main window a program derives its own from. The base drives start-up
// in two stages, the command line, the per-user values, the document the window edits, its menus,
// help commands, DDE, dropped files and closing; the derived window fills in the virtual
// operations below.
//
// Start-up (createForm<TForm1>() runs the first stage, RunMainWindow the rest):
//   FormCreate (the derived window's FormCreate calls it first): finds the document class
//     registered as "TSettings"; then, only while no identity object exists, createRegistration,
//     the pre-scan of the command line ("/UNINSTALL" opens the uninstall page, ends the
//     application and FormCreate at once), loadRegistry, copyInstallFiles, the document with the
//     default document loaded, the window placement, and the second stage queued;
//   the base form chooses and loads the language and translates the window; the layout check;
//   afterCreate, from the event loop: loadSettings, saveRegistry, the help panel, processCommandLine,
//     help on the first day, the tips, and a final step that runs even after a failure.
// Closing: FormCloseQuery (asks "Save current settings?" only with changes), FormClose (writes the
// default document and the placement), FormDestroy (per-user values; run by destroyMainForm, since
// a destructor cannot reach the derived window's overrides). An end from outside (SessionEnd.h)
// closes through closeWithoutQuestion instead of the first two.
//
// Layout: every control of a derived window lies on pnlMainContainer (the after-construction check
// raises otherwise); the menus are MainMenu1's. Components carry the names the language files use.
#pragma once

#include <QApplication>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Registration.h"
#include "shell/DefaultFormData.h"
#include "shell/gui/Application.h"
#include "shell/gui/BaseForm.h"
#include "shell/gui/FileDialogComponent.h"
#include "shell/gui/MainWindowServices.h"

class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QUrl;

namespace kelvara {

class RibbonModel;
class TClassInfo;
class TDdeServer;
class TFormInfo;
class TPlacedForm;
class TSettingsBase;
class TfTipOfTheDay;

class TdefaultForm : public TBaseForm<QMainWindow> {
    Q_OBJECT

public:
    explicit TdefaultForm(QWidget* parent = nullptr);
    ~TdefaultForm() override;

    // ---- the operations a derived window fills in or extends
    // The second stage; an override calls the inherited one first, then adds its own final steps.
    virtual void afterCreate();
    // Help and web commands by the sender's "Tag" property (0 contents, 1 what's new, 4 products,
    // 6 product page, 7 maker's page, 8 support, 9 index, 10 mailing list, 11 support e-mail,
    // 12 chat support, 13 languages page, 14 tell a friend); the sender's objectName is the
    // tracking source of the pages opened with tracking.
    virtual void Usermanual1Click(QObject* Sender);
    // Opens a document: asks to save changes first; a cancelled or failed save stops the open. The
    // file is loaded into a new document, which replaces the open one only once loadSettings has
    // taken it: a document that cannot be loaded or shown raises to the caller, naming the file,
    // and the open document, its title and the window stay as they were.
    virtual void openFile(const std::string& filename);
    virtual void setTitle();
    virtual const TClassInfo& defaultFormDataClass() const;
    virtual void beforeCreateRibbonUI() {}
    virtual void afterCreateRibbonUI() {}
    // Stores the flag and updates the title when it changes.
    virtual void SethasChanged(bool Value);
    // The files to attach to the support or settings e-mail.
    virtual void getEmailAttachments(std::vector<TEmailAttachment>& attachments) = 0;
    // Creates and installs the global identity object (setTheRegistration).
    virtual void createRegistration() = 0;
    // Copies the document into the window; an override does so and then calls the inherited one.
    // A document the window cannot show raises before the window changes.
    virtual void loadSettings();
    // Copies the window's state into the document.
    virtual void saveSettings(TSettingsBase& settings) = 0;
    // One parameter of the command line (or line of a "/Z=" response file): an override handles
    // the program's own and passes every other one on.
    virtual void eachCommandLineParam(const std::string& parameter);
    virtual void processCommandLine();
    virtual void loadRegistry();
    // Saves the per-user file registry and the identity's files; each is saved whatever became of
    // the other, and the first refusal raises.
    virtual void saveRegistry();
    // Saves the per-user file registry during loadRegistry. A refusal (a read-only file, a full
    // disk) is logged and the start goes on: the second stage's saveRegistry saves again and tells.
    void saveRegistryAtStart();
    // Opens the dropped files whose extension is defaultExt (any case); others are ignored.
    virtual void handleDroppedFiles(const std::vector<std::string>& files);
    virtual void copyInstallFiles(TCopyInstallFileMode ACopyMode);

    std::string GetLanguage() override;
    void SetLanguage(const std::string& value) override;

    // ---- start-up and closing
    bool FormCloseQuery();
    void FormClose();
    // Runs once; what start-up never made is skipped.
    void FormDestroy();
    // Closing when the end comes from outside (a termination signal, the end of the desktop
    // session; run by destroyMainForm then): what FormClose saves - the current state as the default
    // document, the placement - asking nothing, and the windows the program opened without an owner
    // close with it. Nothing while the window has not shown its document yet (the end came during
    // start-up) or has withdrawn. An override may leave it out for a run that is no user's session.
    virtual void closeWithoutQuestion();
    // The session manager's request to save before the session ends: as closing saves (the default
    // document, the placement, the per-user values), without ending. Closing's question "Save
    // current settings?" only when mayAsk (the manager lets the program ask); false when it was
    // answered Cancel or the save it asked for failed (the session's end is then cancelled).
    bool saveForSession(bool mayAsk);
    // The process stays only to hand something over (a "/CLIP" run that holds the clipboard): from
    // now on the window writes no per-user values, placement or default document, and leaves the
    // DDE socket to a copy the user starts, whatever the user saves meanwhile.
    void withdraw();
    bool withdrawn() const { return withdrawn_; }
    // True once the second stage has completed (the window's Tag left -1).
    bool Started() const { return Tag == 0; }
    // The pre-scan found "/MINIMIZED".
    bool StartMinimized() const { return startMinimized_; }

    // ---- documents
    // The open dialog's extension upper-cased without a leading "*" (".KVR").
    std::string defaultExt() const;
    TSettingsBase* getSettings() const { return settings.get(); }
    TDefaultFormData* getDefaultFormData() const { return defaultFormData; }
    bool hasChanged() const { return fhasChanged; }
    void changeOccured() { SethasChanged(true); }
    void Open1Click();
    void SaveFile(const std::string& filename);
    void Save1Click();
    void Saveas1Click();
    void Sendto1Click();
    void sendEmail(bool toSupport);
    void AddToRecent(const std::string& AFileName);
    // Opens a recent file; one that fails to open leaves the list, silently when the file is gone,
    // else raising why it could not be opened.
    void recentFilesClick(const std::string& RecentName);
    // The recent files, one per line, most recent first; kept in step with the per-user object.
    std::string fRecentFiles();
    void SetfRecentFiles(const std::string& value);
    bool showTips() const;
    void SetshowTips(bool value);
    int currentTip() const;
    void SetcurrentTip(int value);

    // ---- commands
    void onAboutButton(QObject* Sender, int which);
    void spawnApp(const std::string& message, const std::string& target);
    void About1Click();
    void Checkwebforupdates1Click();
    void ApplicationEvents1Activate();
    void Changelanguage1Click();
    void Setapplicaitonloglevel1Click();
    void ShowTipoftheDay1Click(QObject* Sender);
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void SelectAllClick();
    void Exit1Click();
    void DisplayHint();
    void PageControlChange();
    void AppDDEExecuteMacro(const QString& macro);

    // ---- the Ribbon (a model: nothing draws it)
    bool UseRibbonUI() const { return FUseRibbonUI; }
    void SetUseRibbonUI(bool value) { FUseRibbonUI = value; }
    bool HasRibbon() const;
    void CreateRibbonUI();
    const RibbonModel* Ribbon() const { return RibbonBar.get(); }
    QString RibbonDocumentName;
    void RibbonRecentItemClick(const QString& fileName);

    void increaseThreadCount() { ++threadCount; }
    void reduceThreadCount();

    // ---- components, named as the language files know them
    QScrollArea* sbMainContainer;
    QWidget* pnlMainContainer;
    QWidget* CoolBar1;
    QToolBar* ToolBar1;
    QTabWidget* PageControl;
    QWidget* TabSheet1;
    QSplitter* helpPanelSplitter;
    QWidget* helpPanelLocation;
    QWidget* pnlBottom;  // receives the tips strip
    QStatusBar* StatusBar;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QMenu* Recentfiles1;
    QMenu* Edit1;
    QMenu* Options1;
    QMenu* Help1;
    QAction *Open1, *Save1, *Saveas1, *Sendto1, *N2, *Exit1;
    QAction *CutMenuItem, *CopyMenuItem, *PasteMenuItem, *SelectAllMenuItem;
    QAction *Changelanguage1, *Setapplicaitonloglevel1;
    QAction *Contents1, *Index1, *ShowTipoftheDay1, *On_the_web, *FenwickHomePage1, *QuorvaneontheWeb1,
        *Checkwebforupdates1, *SubscribetoFenwickupdatelist1, *Technicalsupport1, *TellAFriend, *About, *About1;
    QAction *EditCut1, *EditCopy1, *EditPaste1, *EditSelectAll1;  // ActionList, category "Edit"
    QAction *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5;
    // The derived window sets defaultExt, filter and title; the window's translation may replace
    // title and filter.
    TFileDialogComponent OpenDialog{this, "OpenDialog"};
    TFileDialogComponent SaveDialog{this, "SaveDialog"};
    QWidget* helpPanel = nullptr;
    TfTipOfTheDay* tipOfTheDay = nullptr;
    TDdeServer* AppDDE;

    int Tag = -1;
    bool suppressed = false;
    bool warnForMultipleCopies = false;
    bool exitOnCompletion = false;
    int threadCount = 0;

protected:
    void FormCreate() override;
    void AfterConstruction() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    const TClassInfo* FSettingsClass = nullptr;
    bool FUseRibbonUI = false;
    TDefaultFormData* defaultFormData = nullptr;  // belongs to the file registry
    std::unique_ptr<TSettingsBase> settings;
    bool fhasChanged = false;
    std::unique_ptr<RibbonModel> RibbonBar;
    std::unique_ptr<TPlacedForm> placedForm_;
    std::unique_ptr<TFormInfo> FormInfo1;

private:
    void buildComponents();
    void buildMenus();
    void runSecondStage();
    void finalStartStep();
    void closeOwnerlessWindows();
    // What closing saves: the window's state into document, which is saved as the default
    // document (a failure logged and told), and the placement.
    void saveDefaults(TSettingsBase& document);
    // Gives the help panel its start width at the window's right edge.
    void placeHelpPanel();
    // Save1Click; false when the document is still changed afterwards (save cancelled or failed,
    // the failure shown).
    bool saveBeforeLeaving();
    void rebuildRecentMenu();
    void takeOverRegistryValues(TDefaultFormData& data);
    // A new, empty document of the program's class and extension.
    std::unique_ptr<TSettingsBase> newDocument() const;
    // The default document could not be loaded (why): it is renamed aside, so that closing does not
    // write over it, the window goes on with a new document, and the user is told where it went.
    void keepDefaultDocumentAside(const std::exception& why);

    std::string startFolder_;
    std::vector<std::string> recentFiles_;
    bool startMinimized_ = false;
    bool helpPanelStartWidth_ = false;  // placeHelpPanel waits for the splitter to be shown
    // The second stage waits for the end of creation: the first start's language dialog runs a modal
    // event loop inside creation, which would otherwise start the second stage underneath it.
    bool constructed_ = false;
    bool secondStageWaiting_ = false;
    bool destroyed_ = false;
    bool documentShown_ = false;  // the second stage has copied the document into the window
    bool withdrawn_ = false;
};

// Destroys the main window: FormDestroy, then delete. When the end came from outside
// (EndWithoutQuestions), the window first closes as at the end of the session (closeWithoutQuestion).
void destroyMainForm(TdefaultForm* form);

// The program's main after unit initialisation: creates the window, shows it (minimised when asked)
// and runs the event loop unless start-up ended the application, then destroys the window.
template <typename T>
int RunMainWindow()
{
    T* form = createForm<T>();
    int result = 0;
    if (!Application().Terminated()) {
        if (form->StartMinimized())
            form->showMinimized();
        else
            form->show();
        result = QApplication::exec();
    }
    destroyMainForm(form);
    return result;
}

}  // namespace kelvara
