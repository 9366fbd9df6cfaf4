// The main window: its construction, the two start-up stages, the per-user values, closing, and
// the status bar. Documents, menus and help, and DDE with dropped files each have a file beside it.
#include "shell/gui/DefaultForm.h"
#include "shell/gui/DefaultForm_p.h"

#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

#include "Common/Logging.h"
#include "Common/SettingsBase.h"
#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/text/QVMemIniFile.h"
#include "UserComponents/gui/QtPlacedForm.h"
#include "platform/CommandLine.h"
#include "platform/TextCase.h"
#include "shell/CommandLineParams.h"
#include "shell/DdeServer.h"
#include "shell/ShellOpen.h"
#include "shell/StringLoader.h"
#include "shell/gui/HelpKey.h"
#include "shell/gui/RibbonModel.h"
#include "shell/gui/SessionEnd.h"

namespace kelvara {

KELVARA_EXCEPTION(EClassNotFound, Exception);

namespace {

// The window never becomes smaller than this; its panel never smaller than kPanelMinimum (the
// scroll box clips it instead).
constexpr QSize kWindowMinimum(750, 500);
constexpr QSize kPanelMinimum(800, 600);
constexpr int kHelpPanelWidth = 190;

// A named control of ours, not one of Qt's own helpers (scroll bars, the viewport).
bool IsNamedControl(const QObject* child)
{
    return child->isWidgetType() && !IsQtPart(child);
}

// Gives the offending controls as "Class.name, Class.name" for an error message, or an empty
// string when there are none. Each entry is added with a leading ", ", and the substr(2) cuts the
// first of them off.
std::string ListControls(const QList<QObject*>& children, std::initializer_list<const QWidget*> except)
{
    std::string list;
    for (const QObject* child : children)
        if (std::find(except.begin(), except.end(), child) == except.end() && IsNamedControl(child))
            list += ", " + ComponentClassName(child) + "." + child->objectName().toStdString();
    return list.empty() ? list : list.substr(2);
}

}  // namespace

void destroyMainForm(TdefaultForm* form)
{
    if (!form)
        return;
    // This must come before FormDestroy, which marks the window destroyed and drops the document;
    // closeWithoutQuestion would then find nothing to save.
    if (Application().EndingWithoutQuestions())
        RunGuarded([form] { form->closeWithoutQuestion(); });
    form->FormDestroy();
    delete form;
}

// ---- construction

TdefaultForm::TdefaultForm(QWidget* parent) : TBaseForm<QMainWindow>(parent)
{
    std::error_code ec;
    // Noted before anything can change the current folder, since the command line is worked
    // through much later and is given this folder. If it cannot be read the string is empty, and
    // the start goes on.
    startFolder_ = std::filesystem::current_path(ec).string();
    setObjectName("defaultForm");
    // Set this early so that a form made during the start, such as the language dialog, can
    // already fall back on this window's language.
    SetMainForm(this);
    buildComponents();
    buildMenus();
    placedForm_ = std::make_unique<TQtPlacedForm>(*this);
    FormInfo1 = std::make_unique<TFormInfo>(*placedForm_);
    FormInfo1->FormName = "Form1";
    // FormCreate loads the placement itself, once the per-user values and the document are there.
    FormInfo1->AutoLoad = false;
    AppDDE = new TDdeServer(DdeServiceName(), "AppDDE", this);
    connect(AppDDE, &TDdeServer::macroReceived, this, [this](const QString& macro) { AppDDEExecuteMacro(macro); });
    // F1 in the program's dialogs and open menus opens their topic of the manual.
    THelpKey::install();
    // A malformed text of the language file never stops the window: the text stays English and
    // the first such error is shown once the window is up (the error's topic on F1).
    ReportBadTextsOnce([this](const EUnescapeError& shown) {
        // The error is captured by value because the reference ends with the handler's call.
        // Naming this as the context object makes Qt drop a call that is still queued when the
        // window is destroyed.
        QMetaObject::invokeMethod(this, [shown] { ShowExceptionMessage(shown); }, Qt::QueuedConnection);
    });
}

TdefaultForm::~TdefaultForm()
{
    SetBadTextHandler({});
    // The hint handler captures this window and must not outlive it. FormDestroy clears it as
    // well; this covers a window deleted without that call.
    if (Application().OnHint)
        Application().OnHint = nullptr;
}

// Builds the fixed nesting that AfterConstruction checks: the scroll area is the central widget,
// it holds pnlMainContainer, and that panel holds the tool bar, the splitter with pages and help
// panel, the bottom panel and the status bar from top to bottom. A new control belongs on the
// panel, or the window refuses to open.
void TdefaultForm::buildComponents()
{
    setMinimumSize(kWindowMinimum);
    sbMainContainer = new QScrollArea(this);
    sbMainContainer->setObjectName("sbMainContainer");
    sbMainContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbMainContainer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbMainContainer->setFrameShape(QFrame::NoFrame);
    // The panel follows the size of the window down to its own minimum of 800 x 600. In a window
    // of 750 x 500 its right and lower edges are cut off, as both scroll bars are switched off.
    sbMainContainer->setWidgetResizable(true);
    setCentralWidget(sbMainContainer);

    pnlMainContainer = new QWidget;
    pnlMainContainer->setObjectName("pnlMainContainer");
    pnlMainContainer->setMinimumSize(kPanelMinimum);
    auto* layout = new QVBoxLayout(pnlMainContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CoolBar1 = new QWidget(pnlMainContainer);
    CoolBar1->setObjectName("CoolBar1");
    auto* coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName("ToolBar1");
    coolLayout->addWidget(ToolBar1);
    layout->addWidget(CoolBar1);

    helpPanelSplitter = new QSplitter(Qt::Horizontal, pnlMainContainer);
    helpPanelSplitter->setObjectName("helpPanelSplitter");
    helpPanelSplitter->setHandleWidth(3);
    PageControl = new QTabWidget(helpPanelSplitter);
    PageControl->setObjectName("PageControl");
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    PageControl->addTab(TabSheet1, "&1. Actions");
    helpPanelLocation = new QWidget(helpPanelSplitter);
    helpPanelLocation->setObjectName("helpPanelLocation");
    new QVBoxLayout(helpPanelLocation);
    helpPanelLocation->layout()->setContentsMargins(0, 0, 0, 0);
    helpPanelLocation->hide();
    // The pages take what the window gains; the help panel keeps the width the user gave it.
    helpPanelSplitter->setStretchFactor(0, 1);
    helpPanelSplitter->setStretchFactor(1, 0);
    // eventFilter waits for the splitter's Show event to give the help panel its first width.
    helpPanelSplitter->installEventFilter(this);
    layout->addWidget(helpPanelSplitter, 1);

    pnlBottom = new QWidget(pnlMainContainer);
    pnlBottom->setObjectName("pnlBottom");
    auto* bottomLayout = new QVBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlBottom);

    StatusBar = new QStatusBar(pnlMainContainer);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    sbMainContainer->setWidget(pnlMainContainer);
    // Connected last: addTab above already changes the current page, and PageControlChange needs
    // the status bar to exist.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

// ---- start-up

void TdefaultForm::FormCreate()
{
    FSettingsClass = TClassRegistry::FindClass("TSettings");
    if (!FSettingsClass)
        throw EClassNotFound("Class TSettings not found");
    // When a registration exists already, everything below is skipped: this window gets no
    // document, no per-user values and no second stage.
    if (theRegistrationOrNil())
        return;
    FormatSettings().DecimalSeparator = '.';
    AddPreviousName("HalveringSoftwareontheWeb1", "QuorvaneontheWeb1");
    suppressed = false;
    warnForMultipleCopies = true;
    createRegistration();
    TRegistration& reg = theRegistration();

    // Just the switches that decide how to start are looked at here. The full walk, which may open
    // files, waits for processCommandLine, when the document is on the screen.
    const TCommandLinePreScan preScan = PreScanCommandLine(platform::ParamList());
    startMinimized_ = preScan.minimized;
    if (preScan.uninstall) {
        // A page that cannot be opened is logged and no more, because Terminate below must be
        // reached in either case.
        try {
            TShellOpen::current().ShellOpen(reg.uninstallPage("commandline"));
        } catch (const std::exception& e) {
            LogError(lvWarning, "opening the uninstall page", e);
        }
        // Nothing more is made: no per-user values, no document (FormDestroy skips them).
        Application().Terminate();
        // Leaving here also keeps FManageLanguage unset, so RunCreation does not ask an ending
        // program's user for a language.
        return;
    }

    loadRegistry();
    copyInstallFiles(reg.IsFirstDay ? cifmFirstRun : cifmUpgradeKeepExisting);
    KELVARA_ASSERT(defaultExt().starts_with('.'),
                   "PROGRAMMING ERROR: the open dialog's default extension must begin with \".\"");
    settings = newDocument();
    settings->ApplyLogLevelToProcess();
    try {
        settings->LoadUntitled();
    } catch (const std::exception& e) {
        // Puts a new document into settings, so the code below can rely on having one.
        keepDefaultDocumentAside(e);
    }
    FormInfo1->Load();
    // Comes after the placement is loaded, so that a stored window state cannot undo the switch.
    // The other state bits stay as they are.
    if (startMinimized_)
        setWindowState(windowState() | Qt::WindowMinimized);
    if (HasRibbon())
        RibbonDocumentName = Q(settings->current_filename());
    // RunCreation looks at this flag as soon as FormCreate returns and then loads the language.
    FManageLanguage = true;
    SetApplicationHelpFile(GetProgramFolder() + reg.helpFile);
    Application().OnHint = [this] { DisplayHint(); };
    // Queued, so that the remaining creation steps normally finish first. The language dialog runs
    // an event loop in between and can deliver the call too early; runSecondStage notices that and
    // waits.
    QMetaObject::invokeMethod(this, [this] { runSecondStage(); }, Qt::QueuedConnection);
}

std::unique_ptr<TSettingsBase> TdefaultForm::newDocument() const
{
    const std::string ext = AnsiLowerCase(defaultExt());
    std::unique_ptr<TObject> created =
        FSettingsClass->CreateInstance([&ext](TObject& o) { static_cast<TSettingsBase&>(o).setDefaultExt(ext); });
    // Guards the downcast in the return: the class was found by its name alone, so its type is
    // checked before ownership passes to the caller.
    KELVARA_ASSERT(created && created->InheritsFrom(TSettingsBase::StaticClass()),
                   "PROGRAMMING ERROR: TSettings is no settings document class");
    return std::unique_ptr<TSettingsBase>(static_cast<TSettingsBase*>(created.release()));
}

void TdefaultForm::keepDefaultDocumentAside(const std::exception& why)
{
    // The name is asked of the old document, before it is replaced below. When no such file exists
    // there is nothing to move, and the message gives just the reason.
    const std::string file = settings->GetCurrentFileName("");
    LogError(lvError, "loading the default document", why);
    std::string message = why.what();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        const std::string backup = MoveDamagedFileAside(file);
        message += backup.empty()
                       ? Format("\n\n\"%s\" could not be kept aside.", {file})
                       : Format("\n\n\"%s\" was kept as \"%s\"; the program goes on with a new default document.",
                                {file, backup});
    }
    // The new document is in place before the warning opens, so whatever runs while the box is up
    // finds a usable one. It is not loaded from a file.
    settings = newDocument();
    settings->ApplyLogLevelToProcess();
    ShowWarningMessage(message);
}

void TdefaultForm::AfterConstruction()
{
    // The menu bar is the main menu, no control of the form's.
    const std::string onForm = ListControls(children(), {sbMainContainer, MainMenu1});
    if (!onForm.empty())
        throw EProgrammingError("PROGRAMMING ERROR: must move all controls on form to the pnlMainContainer: " + onForm);
    QList<QObject*> onScrollBox = sbMainContainer->children();
    // QScrollArea makes the widget it shows a child of its viewport, while other controls may sit
    // on the area itself, so both lists are searched.
    onScrollBox += sbMainContainer->viewport()->children();
    const std::string misplaced = ListControls(onScrollBox, {pnlMainContainer});
    if (!misplaced.empty())
        throw EProgrammingError("PROGRAMMING ERROR: must move all controls on sbMainContainer to the pnlMainContainer: " +
                                misplaced);
    // The layout is accepted and creation is complete. If the queued second stage came too early
    // it returned without doing anything, so it is queued once more here.
    constructed_ = true;
    if (secondStageWaiting_)
        QMetaObject::invokeMethod(this, [this] { runSecondStage(); }, Qt::QueuedConnection);
}

void TdefaultForm::runSecondStage()
{
    if (!constructed_) {
        secondStageWaiting_ = true;
        return;
    }
    RunGuarded([this] { afterCreate(); });
}

// The second stage: shows the document, saves the per-user values, adds the help panel and then
// works through the command line, the first-day help and the tip. An exception passes through
// finalStartStep and on to runSecondStage, whose RunGuarded shows it; the steps after the failing
// one are skipped.
void TdefaultForm::afterCreate()
{
    try {
        suppressed = true;
        try {
            try {
                loadSettings();
            } catch (const std::exception& e) {
                // A default document that loaded but that the window cannot show is as damaged as
                // one that does not load.
                keepDefaultDocumentAside(TSettingsBase::CannotLoad(settings->GetCurrentFileName(""), e));
                // A second try, with the new default document. If this fails too, the exception
                // leaves the method.
                loadSettings();
            }
        } catch (...) {
            // The flag is lowered on the failing way out as well, or it would stay set for as long
            // as the window lives.
            suppressed = false;
            throw;
        }
        suppressed = false;
        // From here on the window shows a whole document. closeWithoutQuestion and saveForSession
        // save nothing before this, so a half-filled window cannot overwrite the user's defaults.
        documentShown_ = true;
        TRegistration& reg = theRegistration();
        StatusBar->showMessage(Q(LoadStrFmt(2011, "Welcome to %s!", {reg.programName})));
        // A per-user file that refuses the save (made read-only) is reported; the start goes on.
        RunGuarded([this] { saveRegistry(); });

        if (!helpPanel)
            helpPanel = THelpPanelFactory::current().CreateHelpPanel(
                this, [this](QObject* sender) { RunGuarded([this, sender] { Usermanual1Click(sender); }); });
        if (helpPanel) {
            for (const char* name : {"prompt", "questionLabel"})
                if (auto* label = helpPanel->findChild<QLabel*>(name))
                    label->setText(label->text().replace("%s", Q(reg.programName)));
            helpPanelLocation->layout()->addWidget(helpPanel);
            helpPanel->show();
            helpPanelLocation->show();
            // It starts 190 pixels wide once the splitter has its width; the user moves it from there.
            helpPanelStartWidth_ = true;
            // A splitter that is already visible gets no further Show event, so the width is set
            // at once; otherwise eventFilter does it.
            if (helpPanelSplitter->isVisible())
                placeHelpPanel();
        }

        // Each step looks again: the program may be ending by now (a signal while a box was open).
        const auto going = [] { return !Application().Terminated(); };
        if (going()) {
            if (AppAlreadyRunning && warnForMultipleCopies)
                ShowInformationMessage(LoadStrFmt(
                    10210, "%s is already running. To prevent conflicts, only run one copy at a time.", {reg.programName}));
            if (going())
                processCommandLine();
            if (going() && reg.IsFirstDay && !IsServiceMode())
                reg.ShowHelpContents();
            if (going() && showTips() && !IsServiceMode())
                ShowTipoftheDay1Click(nullptr);
            // resizeEvent writes no size to the status bar while Tag is -1; this lets it do so
            // from now on.
            Tag = 0;
        }
    } catch (...) {
        // Needed on this way out too: a window whose start failed still accepts dropped files and
        // listens for documents.
        finalStartStep();
        throw;
    }
    finalStartStep();
}

void TdefaultForm::placeHelpPanel()
{
    // Cleared first, so that a later Show event does not undo the width the user has chosen.
    helpPanelStartWidth_ = false;
    // A splitter 1000 pixels wide with its handle of 3 leaves 1000 - 3 - 190 = 807 for the pages.
    // Below 193 pixels the result is negative, and max turns it into 0.
    const int pages = helpPanelSplitter->width() - helpPanelSplitter->handleWidth() - kHelpPanelWidth;
    helpPanelSplitter->setSizes({std::max(0, pages), kHelpPanelWidth});
}

bool TdefaultForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == helpPanelSplitter && event->type() == QEvent::Show && helpPanelStartWidth_)
        placeHelpPanel();
    return TBaseForm<QMainWindow>::eventFilter(watched, event);
}

// Ends the start whether afterCreate succeeded or failed. In service mode there is no ribbon, no
// drop target and no listening; an ending program gets no ribbon, and a withdrawn window does not
// start to listen again.
void TdefaultForm::finalStartStep()
{
    if (IsServiceMode())
        return;
    if (!Application().Terminated() && FUseRibbonUI)
        CreateRibbonUI();
    setAcceptDrops(true);
    // Files dropped and documents sent by another program (the desktop's "DDE"): the message
    // filter that lets them through from less privileged processes has no counterpart here.
    if (!withdrawn_)
        AppDDE->listen();
}

// Expands and acts on each argument before it looks at the next, so what stands before an
// unreadable response file has already taken effect.
void TdefaultForm::processCommandLine()
{
    const std::vector<std::string> args = platform::ParamList();
    Setapplicaitonloglevel1->setVisible(HasCommandLineSwitch(args, "debug"));
    const TResponseFileReader reader = DefaultResponseFileReader();
    // One argument at a time: a response file that cannot be read stops the walk there.
    for (const std::string& arg : args)
        for (const std::string& param : ExpandCommandLine({arg}, startFolder_, reader))
            eachCommandLineParam(param);
}

void TdefaultForm::eachCommandLineParam(const std::string& parameter)
{
    const TCommandLineParam param = ClassifyCommandLineParam(parameter, startFolder_);
    switch (param.action) {
    case TCommandLineAction::OpenFile: openFile(param.fileName); break;
    case TCommandLineAction::Uninstall: Application().Terminate(); break;
    // Clearing the minimized bit lets this switch win over a minimized start.
    case TCommandLineAction::Maximize: setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    case TCommandLineAction::Invalid: ShowWarningMessage(param.message); break;
    case TCommandLineAction::Accepted:
    case TCommandLineAction::Other: break;
    }
}

// ---- per-user values

const TClassInfo& TdefaultForm::defaultFormDataClass() const
{
    return TDefaultFormData::StaticClass();
}

// Finds the per-user object or creates it. The registry keeps the object and defaultFormData
// merely points to it, so changes made through the pointer are what SaveAppRegistry later writes.
// Values are taken over from the platform registry just when no object was stored.
void TdefaultForm::loadRegistry()
{
    TFileRegistry& registry = GetAppRegistry(qvaCurrent, frftUser);
    const TClassInfo& cls = defaultFormDataClass();
    auto* found = static_cast<TDefaultFormData*>(registry.GetData(cls));
    defaultFormData = found ? found : &static_cast<TDefaultFormData&>(registry.GetOrCreate(cls));
    if (found) {
        // FLanguage is normally still empty here, so GetLanguage answers with the stored language.
        FLanguage = GetLanguage();
        SetfRecentFiles(defaultFormData->RecentFiles);
    } else {
        takeOverRegistryValues(*defaultFormData);
    }
    saveRegistryAtStart();
}

void TdefaultForm::saveRegistryAtStart()
{
    // This runs inside FormCreate, where an exception would end the creation of the window. A
    // failed save is therefore logged, and the save in afterCreate reports it to the user.
    try {
        SaveAppRegistry(qvaCurrent, frftUser);
    } catch (const std::exception& e) {
        LogError(lvError, "saving the per-user values at start", e);
    }
}

void TdefaultForm::takeOverRegistryValues(TDefaultFormData& data)
{
    // The key names are the document class's.
    std::unique_ptr<TObject> probe = FSettingsClass->CreateInstance();
    const auto& names = static_cast<const TSettingsBase&>(*probe);
    const std::string key = names.str(0);
    platform::TRegistry reg;
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    // Opened without creating it: a user without the key keeps the new object's defaults.
    if (!reg.OpenKey(key, false))
        return;
    const bool fileStored = IsFileStoredApp(qvaCurrent);
    SetfRecentFiles(ReadRegString(reg, names.str(16), "", fileStored));
    SetLanguage(ReadRegString(reg, names.str(17), "", fileStored));
    // This value is not taken over: tips start switched on, and the old entry is deleted.
    data.ShowTips = true;
    reg.DeleteValue(names.str(19));
    data.CurrentTip = ReadRegInteger(reg, names.str(20), 0, fileStored);
    CloseRegKey(reg, fileStored, key);
}

void TdefaultForm::saveRegistry()
{
    // Without per-user values, as in a start that just uninstalls, there is nothing to save.
    if (!defaultFormData)
        return;
    fRecentFiles();  // refreshes the per-user object
    // Each file is saved whatever became of the other: a read-only application.info must not keep
    // the profile unsaved, which would make every start a first day.
    std::exception_ptr refused;
    try {
        // False means the values were not saved to a file, so they go to the current user's
        // registry key, under the names that takeOverRegistryValues reads.
        if (!SaveAppRegistry(qvaCurrent, frftUser)) {
            std::unique_ptr<TObject> probe = FSettingsClass->CreateInstance();
            const auto& names = static_cast<const TSettingsBase&>(*probe);
            platform::TRegistry reg;
            reg.SetRootKey(platform::HKEY_CURRENT_USER);
            if (reg.OpenKey(names.str(0), true)) {
                reg.WriteString(names.str(16), defaultFormData->RecentFiles);
                reg.WriteString(names.str(17), defaultFormData->Language);
                reg.WriteBool(names.str(19), defaultFormData->ShowTips);
                reg.WriteInteger(names.str(20), defaultFormData->CurrentTip);
            }
        }
    } catch (...) {
        // Held back so that the profile below is still saved; it is thrown again at the end.
        refused = std::current_exception();
    }
    try {
        theRegistration().StdSaveRegistry();
    } catch (const std::exception& e) {
        // With no earlier failure this one goes to the caller.
        if (!refused)
            throw;
        LogError(lvError, "saving the user profile", e);  // the first refusal is the one told
    }
    if (refused)
        std::rethrow_exception(refused);
}

void TdefaultForm::copyInstallFiles(TCopyInstallFileMode ACopyMode)
{
    TRegistration& reg = theRegistration();
    reg.copyInstallFiles("", "*.xml", reg.userFolder(), ACopyMode);
}

// FLanguage wins, and the stored language fills in when it is empty. The stored one is then
// brought into line: with "French" here and "German" stored, the answer is "French" and "French"
// is stored. Reading the language can thus change the per-user object.
std::string TdefaultForm::GetLanguage()
{
    std::string language = FLanguage;
    if (defaultFormData) {
        if (language.empty())
            language = defaultFormData->Language;
        if (defaultFormData->Language != language)
            defaultFormData->Language = language;
    }
    return language;
}

void TdefaultForm::SetLanguage(const std::string& value)
{
    FLanguage = value;
    // Goes through GetLanguage, so an empty value does not wipe the stored language: FLanguage
    // becomes empty and the stored one is found again.
    if (defaultFormData)
        defaultFormData->Language = GetLanguage();
}

bool TdefaultForm::showTips() const
{
    // Without a per-user object no tips are shown, the current tip counts as 0, and the two
    // setters drop their value.
    return defaultFormData && defaultFormData->ShowTips;
}

void TdefaultForm::SetshowTips(bool value)
{
    if (defaultFormData)
        defaultFormData->ShowTips = value;
}

int TdefaultForm::currentTip() const
{
    return defaultFormData ? defaultFormData->CurrentTip : 0;
}

void TdefaultForm::SetcurrentTip(int value)
{
    if (defaultFormData)
        defaultFormData->CurrentTip = value;
}

// ---- closing

bool TdefaultForm::saveBeforeLeaving()
{
    RunGuarded([this] { Save1Click(); });
    // Success is judged by the changed flag and not by the call: a save that failed, or that left
    // changes behind, keeps the window open.
    return !fhasChanged;
}

bool TdefaultForm::FormCloseQuery()
{
    // A withdrawn window leaves without a question even with changes, because it may not save them
    // anyway.
    if (!fhasChanged || withdrawn_)
        return true;
    switch (ShowConfirmation(LoadStr(2050, "Save current settings?"), mbYes | mbNo | mbCancel)) {
    case mrYes: return saveBeforeLeaving();
    case mrNo: return true;
    // Cancel, or any other way of leaving the box, keeps the window open.
    default: return false;
    }
}

void TdefaultForm::FormClose()
{
    if (!settings || withdrawn_)
        return;
    saveDefaults(*settings);
}

// Writes the window's state into the given document and saves that under the default name, for
// which the empty file name stands. A failure is logged and told, not thrown, so that closing goes
// on and the window placement is still saved.
void TdefaultForm::saveDefaults(TSettingsBase& document)
{
    try {
        saveSettings(document);
        document.saveToFile("");
    } catch (const std::exception& e) {
        LogError(lvError, "saving defaults", e);
        ShowInformationMessage("Unable to save defaults to \n" + theRegistration().userFolder() + "settings" +
                               document.defaultExt() + "\nCheck that you have write access");
    }
    if (!IsServiceMode())
        FormInfo1->Save();
}

// Saves what is left to save and lets go of the document. It works once; a second call returns at
// the flag.
void TdefaultForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    // A start that just uninstalls has no document, and therefore stores no placement either.
    if (settings && !IsServiceMode() && !withdrawn_)
        FormInfo1->Save();
    Application().OnHint = nullptr;
    setAcceptDrops(false);
    if (defaultFormData && !withdrawn_)
        RunGuarded([this] { saveRegistry(); });
    settings.reset();
}

// The way of closeEvent without its question: changes go into the default document and the
// ownerless windows are closed. The checks make it harmless before the document is shown and after
// FormDestroy.
void TdefaultForm::closeWithoutQuestion()
{
    if (!documentShown_ || withdrawn_ || destroyed_)
        return;
    FormClose();
    closeOwnerlessWindows();
}

// Saves for a session that may end while the window stays open. False means that the user was
// asked and did not agree to leave; having nothing to save counts as success.
bool TdefaultForm::saveForSession(bool mayAsk)
{
    if (!documentShown_ || withdrawn_ || destroyed_)
        return true;
    if (mayAsk && !FormCloseQuery())
        return false;
    // A failure is logged; it is shown only where the manager lets the program ask.
    TUnansweredDialogs unanswered("the session manager allows no question");
    TMessageDialogs* shown = &TMessageDialogs::current();
    if (!mayAsk)
        TMessageDialogs::setCurrent(&unanswered);
    // The window goes on: its document keeps its name (a save names the document after its file).
    std::unique_ptr<TSettingsBase> copy = newDocument();
    // The copy takes the save, so the name and state of the window's own document are left alone.
    copy->CopyFrom(settings.get());
    saveDefaults(*copy);
    RunGuarded([this] { saveRegistry(); });
    if (!mayAsk)
        TMessageDialogs::setCurrent(shown);
    return true;
}

void TdefaultForm::withdraw()
{
    if (withdrawn_)
        return;
    // There is no way back from this flag. Closing then asks nothing, the document, placement and
    // per-user values are no longer saved on the closing paths, and finalStartStep does not open
    // the server again if the start is still running.
    withdrawn_ = true;
    LogInfo("The window has withdrawn: it saves nothing more of the user's and serves no documents sent to it");
    AppDDE->close();
}

void TdefaultForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // Ignoring the event keeps the window open; nothing has been saved as default or closed at
        // this point.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    closeOwnerlessWindows();
}

void TdefaultForm::closeOwnerlessWindows()
{
    // Closing the main window ends the program: the windows it opened without an owner (the update
    // check's dialog) go with it rather than keep the process, its lock and its unsaved per-user
    // values alive after the window is gone.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
}

void TdefaultForm::reduceThreadCount()
{
    // With two threads the first call leaves 1 and does nothing more, and the second reaches 0 and
    // ends the program if exitOnCompletion is set. Further calls stop at the first test, so the
    // count never goes below 0.
    if (threadCount > 0 && --threadCount == 0 && exitOnCompletion)
        Application().Terminate();
}

// ---- status bar and size

void TdefaultForm::DisplayHint()
{
    // An empty hint leaves the last message standing, so the welcome text or the window size is
    // not wiped when the mouse leaves a command.
    if (!Application().Hint().empty())
        StatusBar->showMessage(Q(Application().Hint()));
}

void TdefaultForm::PageControlChange()
{
    // Null when the last page has been removed.
    QWidget* page = PageControl->currentWidget();
    if (!page)
        return;
    // The current hint becomes the page's own status tip and is shown again when the user returns
    // to it. Without a hint the page's earlier tip is used.
    if (!Application().Hint().empty())
        page->setStatusTip(Q(Application().Hint()));
    StatusBar->showMessage(page->statusTip());
}

bool TdefaultForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // Takes Qt's status tips into the hint, from where OnHint leads to DisplayHint. The status
        // bar sits in the panel and is not QMainWindow's own, so the base class would not show the
        // text there; true ends the handling here.
        Application().SetHint(static_cast<QStatusTipEvent*>(event)->tip().toStdString());
        return true;
    }
    return TBaseForm<QMainWindow>::event(event);
}

void TdefaultForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm<QMainWindow>::resizeEvent(event);
    // Shows for example "Width: 1024  Height: 768". While Tag is -1 the resizing goes unreported.
    if (Tag != -1)
        StatusBar->showMessage(Q(Format("Width: %d  Height: %d", {width(), height()})));
}

void TdefaultForm::changeEvent(QEvent* event)
{
    TBaseForm<QMainWindow>::changeEvent(event);
    // The event comes both when the window gains and when it loses the focus; just the gain
    // counts. The guard keeps a failure in the handler from cutting off the event's delivery.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RunGuarded([this] { ApplicationEvents1Activate(); });
}

}  // namespace kelvara
