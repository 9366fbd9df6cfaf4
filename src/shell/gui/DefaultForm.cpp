#include "shell/gui/DefaultForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Common/HelpViewer.h"
#include "Common/Logging.h"
#include "Common/SettingsBase.h"
#include "CommonUtils/ClassRegistry.h"
#include "CommonUtils/CommonUtils.h"
#include "CommonUtils/FileRegistry.h"
#include "CommonUtils/QVMemIniFile.h"
#include "UserComponents/FormInfo.h"
#include "UserComponents/gui/QtPlacedForm.h"
#include "platform/CommandLine.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"
#include "shell/CommandLineParams.h"
#include "shell/DdeServer.h"
#include "shell/ShellOpen.h"
#include "shell/StringLoader.h"
#include "shell/gui/About.h"
#include "shell/gui/HelpKey.h"
#include "shell/gui/HelpPicture.h"
#include "shell/gui/MainWindowServices.h"
#include "shell/gui/RibbonModel.h"
#include "shell/gui/TipOfTheDay.h"

namespace kelvara {

KELVARA_EXCEPTION(EClassNotFound, Exception);

namespace {

// The window never becomes smaller than this; its panel never smaller than kPanelMinimum (the
// scroll box clips it instead).
constexpr QSize kWindowMinimum(750, 500);
constexpr QSize kPanelMinimum(800, 600);
constexpr int kHelpPanelWidth = 190;
// The recent-file list keeps the most recent ones.
constexpr std::size_t kRecentCapacity = 10;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QAction* MenuItem(QObject* owner, QMenu* menu, const char* name, const char* caption, const char* hint = "")
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(name);
    action->setStatusTip(QString::fromUtf8(hint));
    menu->addAction(action);
    return action;
}

// A line only: its hint names the group that follows (the Ribbon's group caption), never shown.
QAction* Separator(QObject* owner, QMenu* menu, const char* name, const char* hint = "")
{
    QAction* action = MenuItem(owner, menu, name, "", hint);
    action->setSeparator(true);
    return action;
}

void SetTag(QObject* component, int tag)
{
    component->setProperty("Tag", tag);
}

int TagOf(const QObject* component)
{
    return component ? component->property("Tag").toInt() : 0;
}

// A named control of ours: Qt's own helpers (scroll bars, the viewport) carry "qt_" names or none.
bool IsNamedControl(const QObject* child)
{
    const QString name = child->objectName();
    return child->isWidgetType() && !name.isEmpty() && !name.startsWith("qt_");
}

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
    form->FormDestroy();
    delete form;
}

// ---- construction

TdefaultForm::TdefaultForm(QWidget* parent) : TBaseForm<QMainWindow>(parent)
{
    std::error_code ec;
    startFolder_ = std::filesystem::current_path(ec).string();
    setObjectName("defaultForm");
    SetMainForm(this);
    buildComponents();
    buildMenus();
    placedForm_ = std::make_unique<TQtPlacedForm>(*this);
    FormInfo1 = std::make_unique<TFormInfo>(*placedForm_);
    FormInfo1->FormName = "Form1";
    FormInfo1->AutoLoad = false;
    AppDDE = new TDdeServer(DdeServiceName(), "AppDDE", this);
    connect(AppDDE, &TDdeServer::macroReceived, this, [this](const QString& macro) { AppDDEExecuteMacro(macro); });
    // F1 in the program's dialogs and open menus opens their topic of the manual.
    THelpKey::install();
    // A malformed text of the language file never stops the window: the text stays English and
    // the first such error is shown once the window is up (the error's topic on F1).
    SetBadTextHandler([this](const EUnescapeError& e) {
        if (badTextReported_)
            return;
        badTextReported_ = true;
        // The lookup went through the current loader: its file holds the text.
        const EUnescapeError shown("The language file " + GetStringLoader().MemIniFile().FileName() +
                                   " holds a text that cannot be used; its English text is shown instead.\n\n" +
                                   e.Message());
        LogError(lvError, "", shown);
        QMetaObject::invokeMethod(this, [shown] { ShowExceptionMessage(shown); }, Qt::QueuedConnection);
    });
}

TdefaultForm::~TdefaultForm()
{
    SetBadTextHandler({});
    if (Application().OnHint)
        Application().OnHint = nullptr;
}

void TdefaultForm::buildComponents()
{
    setMinimumSize(kWindowMinimum);
    sbMainContainer = new QScrollArea(this);
    sbMainContainer->setObjectName("sbMainContainer");
    sbMainContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbMainContainer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbMainContainer->setFrameShape(QFrame::NoFrame);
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
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

void TdefaultForm::buildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    setMenuBar(MainMenu1);
    const auto handler = [this](QAction* action, void (TdefaultForm::*method)()) {
        connect(action, &QAction::triggered, this, [this, method] { RunGuarded([this, method] { (this->*method)(); }); });
    };
    const auto help = [this](QAction* action, int tag) {
        SetTag(action, tag);
        connect(action, &QAction::triggered, this, [this, action] { RunGuarded([this, action] { Usermanual1Click(action); }); });
    };
    QStyle* style = this->style();

    File1 = MainMenu1->addMenu("&File");
    File1->setObjectName("File1");
    File1->setProperty("HelpContext", 220);
    Open1 = MenuItem(this, File1, "Open1", "&Open...", "Open a Fenwick settings file");
    Open1->setShortcut(QKeySequence::Open);
    Open1->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    handler(Open1, &TdefaultForm::Open1Click);
    Recentfiles1 = new QMenu("&Recent files", File1);
    Recentfiles1->setObjectName("Recentfiles1");
    Recentfiles1->menuAction()->setObjectName("Recentfiles1Item");
    Recentfiles1->setEnabled(false);
    File1->addMenu(Recentfiles1);
    Save1 = MenuItem(this, File1, "Save1", "&Save", "Save a Fenwick settings file");
    Save1->setShortcut(QKeySequence::Save);
    Save1->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    handler(Save1, &TdefaultForm::Save1Click);
    Saveas1 = MenuItem(this, File1, "Saveas1", "Save as...", "Save current Fenwick settings to a new file");
    handler(Saveas1, &TdefaultForm::Saveas1Click);
    Sendto1 = MenuItem(this, File1, "Sendto1", "Send to...");
    handler(Sendto1, &TdefaultForm::Sendto1Click);
    N2 = Separator(this, File1, "N2");
    Exit1 = MenuItem(this, File1, "Exit1", "E&xit", "Close this program");
    Exit1->setShortcut(QKeySequence("Alt+F4"));
    handler(Exit1, &TdefaultForm::Exit1Click);

    // The edit commands act on whichever control has the focus.
    const auto editAction = [this](const char* name, const char* caption, const char* hint, QKeySequence key,
                                   void (TdefaultForm::*method)()) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(name);
        action->setStatusTip(QString::fromUtf8(hint));
        action->setShortcut(key);
        action->setProperty("Category", "Edit");
        connect(action, &QAction::triggered, this, [this, method] { (this->*method)(); });
        return action;
    };
    EditCut1 = editAction("EditCut1", "Cu&t", "Cut", QKeySequence::Cut, &TdefaultForm::Cut1Click);
    EditCopy1 = editAction("EditCopy1", "&Copy", "Copy", QKeySequence::Copy, &TdefaultForm::Copy1Click);
    EditPaste1 = editAction("EditPaste1", "&Paste", "Paste", QKeySequence::Paste, &TdefaultForm::Paste1Click);
    EditSelectAll1 = editAction("EditSelectAll1", "Select &All", "", QKeySequence::SelectAll, &TdefaultForm::SelectAllClick);
    Edit1 = MainMenu1->addMenu("&Edit");
    Edit1->setObjectName("Edit1");
    const auto fromAction = [this](const char* name, QAction* source) {
        QAction* item = MenuItem(this, Edit1, name, "");
        item->setText(source->text());
        item->setStatusTip(source->statusTip());
        item->setShortcut(source->shortcut());
        source->setShortcut({});  // the menu item carries it, once
        connect(item, &QAction::triggered, source, &QAction::trigger);
        return item;
    };
    CutMenuItem = fromAction("CutMenuItem", EditCut1);
    CopyMenuItem = fromAction("CopyMenuItem", EditCopy1);
    PasteMenuItem = fromAction("PasteMenuItem", EditPaste1);
    SelectAllMenuItem = fromAction("SelectAllMenuItem", EditSelectAll1);

    Options1 = MainMenu1->addMenu("&Options");
    Options1->setObjectName("Options1");
    Changelanguage1 = MenuItem(this, Options1, "Changelanguage1", "&Change language...");
    handler(Changelanguage1, &TdefaultForm::Changelanguage1Click);
    Setapplicaitonloglevel1 = MenuItem(this, Options1, "Setapplicaitonloglevel1", "&Set application loglevel");
    Setapplicaitonloglevel1->setVisible(false);
    handler(Setapplicaitonloglevel1, &TdefaultForm::Setapplicaitonloglevel1Click);

    Help1 = MainMenu1->addMenu("&Help");
    Help1->setObjectName("Help1");
    Help1->setProperty("HelpContext", 230);
    Contents1 = MenuItem(this, Help1, "Contents1", "&Contents", "Help information");
    Contents1->setShortcut(QKeySequence(Qt::Key_F1));
    Contents1->setIcon(HelpIcon(font()));
    help(Contents1, 0);
    Index1 = MenuItem(this, Help1, "Index1", "&Index", "Help index");
    help(Index1, 9);
    ShowTipoftheDay1 = MenuItem(this, Help1, "ShowTipoftheDay1", "Show Tip of the Day");
    ShowTipoftheDay1->setCheckable(true);
    connect(ShowTipoftheDay1, &QAction::triggered, this,
            [this] { RunGuarded([this] { ShowTipoftheDay1Click(ShowTipoftheDay1); }); });
    On_the_web = Separator(this, Help1, "On_the_web", "On the web");
    FenwickHomePage1 = MenuItem(this, Help1, "FenwickHomePage1", "xx Home Page");
    help(FenwickHomePage1, 6);
    QuorvaneontheWeb1 = MenuItem(this, Help1, "QuorvaneontheWeb1", "Quorvane on the Web");
    help(QuorvaneontheWeb1, 7);
    Checkwebforupdates1 = MenuItem(this, Help1, "Checkwebforupdates1", "Check web for xx updates");
    handler(Checkwebforupdates1, &TdefaultForm::Checkwebforupdates1Click);
    SubscribetoFenwickupdatelist1 = MenuItem(this, Help1, "SubscribetoFenwickupdatelist1", "Subscribe to xx update list");
    help(SubscribetoFenwickupdatelist1, 10);
    SubscribetoFenwickupdatelist1->setVisible(false);
    Technicalsupport1 = MenuItem(this, Help1, "Technicalsupport1", "Technical support");
    help(Technicalsupport1, 8);
    TellAFriend = MenuItem(this, Help1, "TellAFriend", "Tell a Friend");
    help(TellAFriend, 14);
    About = Separator(this, Help1, "About", "About");
    About1 = MenuItem(this, Help1, "About1", "&About...");
    handler(About1, &TdefaultForm::About1Click);

    const auto toolButton = [this](const char* name, QAction* like, const char* hint) {
        auto* action = new QAction(like->icon(), like->text(), this);
        action->setObjectName(name);
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
        ToolBar1->addAction(action);
        ToolBar1->widgetForAction(action)->setObjectName(name);
        return action;
    };
    ToolButton2 = toolButton("ToolButton2", Open1, "Open a settings file");
    handler(ToolButton2, &TdefaultForm::Open1Click);
    ToolButton3 = toolButton("ToolButton3", Save1, "Save the current settings");
    handler(ToolButton3, &TdefaultForm::Save1Click);
    ToolButton4 = ToolBar1->addSeparator();
    ToolButton4->setObjectName("ToolButton4");
    ToolButton5 = toolButton("ToolButton5", Contents1, "Help");
    help(ToolButton5, 0);
}

// ---- start-up

void TdefaultForm::FormCreate()
{
    FSettingsClass = TClassRegistry::FindClass("TSettings");
    if (!FSettingsClass)
        throw EClassNotFound("Class TSettings not found");
    if (theRegistrationOrNil())
        return;
    FormatSettings().DecimalSeparator = '.';
    AddPreviousName("HalveringSoftwareontheWeb1", "QuorvaneontheWeb1");
    suppressed = false;
    warnForMultipleCopies = true;
    createRegistration();
    TRegistration& reg = theRegistration();

    const TCommandLinePreScan preScan = PreScanCommandLine(platform::ParamList());
    startMinimized_ = preScan.minimized;
    if (preScan.uninstall) {
        try {
            TShellOpen::current().ShellOpen(reg.uninstallPage("commandline"));
        } catch (const std::exception& e) {
            LogError(lvWarning, "opening the uninstall page", e);
        }
        // Nothing more is made: no per-user values, no document (FormDestroy skips them).
        Application().Terminate();
        return;
    }

    loadRegistry();
    copyInstallFiles(reg.IsFirstDay ? cifmFirstRun : cifmUpgradeKeepExisting);
    const std::string ext = defaultExt();
    KELVARA_ASSERT(ext.starts_with('.'), "PROGRAMMING ERROR: the open dialog's default extension must begin with \".\"");
    std::unique_ptr<TObject> created = FSettingsClass->CreateInstance(
        [&ext](TObject& o) { static_cast<TSettingsBase&>(o).setDefaultExt(AnsiLowerCase(ext)); });
    KELVARA_ASSERT(created && created->InheritsFrom(TSettingsBase::StaticClass()),
                   "PROGRAMMING ERROR: TSettings is no settings document class");
    settings.reset(static_cast<TSettingsBase*>(created.release()));
    try {
        settings->LoadUntitled();
    } catch (const std::exception& e) {
        // A damaged default document is kept aside, not written over at closing.
        const std::string file = settings->GetCurrentFileName("");
        LogError(lvError, "loading the default document", e);
        const std::string backup = MoveDamagedFileAside(file);
        ShowWarningMessage(std::string(e.what()) + (backup.empty() ? "" : "\n" + backup));
    }
    FormInfo1->Load();
    if (startMinimized_)
        setWindowState(windowState() | Qt::WindowMinimized);
    if (HasRibbon())
        RibbonDocumentName = Q(settings->current_filename());
    FManageLanguage = true;
    SetApplicationHelpFile(GetProgramFolder() + reg.helpFile);
    Application().OnHint = [this] { DisplayHint(); };
    QMetaObject::invokeMethod(this, [this] { runSecondStage(); }, Qt::QueuedConnection);
}

void TdefaultForm::AfterConstruction()
{
    // The menu bar is the main menu, no control of the form's.
    const std::string onForm = ListControls(children(), {sbMainContainer, MainMenu1});
    if (!onForm.empty())
        throw EProgrammingError("PROGRAMMING ERROR: must move all controls on form to the pnlMainContainer: " + onForm);
    QList<QObject*> onScrollBox = sbMainContainer->children();
    onScrollBox += sbMainContainer->viewport()->children();
    const std::string misplaced = ListControls(onScrollBox, {pnlMainContainer});
    if (!misplaced.empty())
        throw EProgrammingError("PROGRAMMING ERROR: must move all controls on sbMainContainer to the pnlMainContainer: " +
                                misplaced);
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

void TdefaultForm::afterCreate()
{
    try {
        suppressed = true;
        try {
            loadSettings();
        } catch (...) {
            suppressed = false;
            throw;
        }
        suppressed = false;
        TRegistration& reg = theRegistration();
        StatusBar->showMessage(Q(LoadStrFmt(2011, "Welcome to %s!", {reg.programName})));
        saveRegistry();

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
            if (helpPanelSplitter->isVisible())
                placeHelpPanel();
        }

        if (!Application().Terminated()) {
            if (AppAlreadyRunning && warnForMultipleCopies)
                ShowInformationMessage(LoadStrFmt(
                    10210, "%s is already running. To prevent conflicts, only run one copy at a time.", {reg.programName}));
            processCommandLine();
            if (reg.IsFirstDay && !IsServiceMode())
                reg.ShowHelpContents();
            if (showTips() && !IsServiceMode())
                ShowTipoftheDay1Click(nullptr);
            Tag = 0;
        }
    } catch (...) {
        finalStartStep();
        throw;
    }
    finalStartStep();
}

void TdefaultForm::placeHelpPanel()
{
    helpPanelStartWidth_ = false;
    const int pages = helpPanelSplitter->width() - helpPanelSplitter->handleWidth() - kHelpPanelWidth;
    helpPanelSplitter->setSizes({std::max(0, pages), kHelpPanelWidth});
}

bool TdefaultForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == helpPanelSplitter && event->type() == QEvent::Show && helpPanelStartWidth_)
        placeHelpPanel();
    return TBaseForm<QMainWindow>::eventFilter(watched, event);
}

void TdefaultForm::finalStartStep()
{
    if (IsServiceMode())
        return;
    if (!Application().Terminated() && FUseRibbonUI)
        CreateRibbonUI();
    setAcceptDrops(true);
    // Files dropped and documents sent by another program (the desktop's "DDE"): the message
    // filter that lets them through from less privileged processes has no counterpart here.
    AppDDE->listen();
}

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

void TdefaultForm::loadRegistry()
{
    TFileRegistry& registry = GetAppRegistry(qvaCurrent, frftUser);
    const TClassInfo& cls = defaultFormDataClass();
    auto* found = static_cast<TDefaultFormData*>(registry.GetData(cls));
    defaultFormData = found ? found : &static_cast<TDefaultFormData&>(registry.GetOrCreate(cls));
    if (found) {
        FLanguage = GetLanguage();
        SetfRecentFiles(defaultFormData->RecentFiles);
    } else {
        takeOverRegistryValues(*defaultFormData);
    }
    SaveAppRegistry(qvaCurrent, frftUser);
}

void TdefaultForm::takeOverRegistryValues(TDefaultFormData& data)
{
    // The key names are the document class's.
    std::unique_ptr<TObject> probe = FSettingsClass->CreateInstance();
    const auto& names = static_cast<const TSettingsBase&>(*probe);
    const std::string key = names.str(0);
    platform::TRegistry reg;
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    if (!reg.OpenKey(key, false))
        return;
    const bool fileStored = IsFileStoredApp(qvaCurrent);
    SetfRecentFiles(ReadRegString(reg, names.str(16), "", fileStored));
    SetLanguage(ReadRegString(reg, names.str(17), "", fileStored));
    data.ShowTips = true;
    reg.DeleteValue(names.str(19));
    data.CurrentTip = ReadRegInteger(reg, names.str(20), 0, fileStored);
    CloseRegKey(reg, fileStored, key);
}

void TdefaultForm::saveRegistry()
{
    if (!defaultFormData)
        return;
    fRecentFiles();  // refreshes the per-user object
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
    theRegistration().StdSaveRegistry();
}

void TdefaultForm::copyInstallFiles(TCopyInstallFileMode ACopyMode)
{
    TRegistration& reg = theRegistration();
    reg.copyInstallFiles("", "*.xml", reg.userFolder(), ACopyMode);
}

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
    if (defaultFormData)
        defaultFormData->Language = GetLanguage();
}

bool TdefaultForm::showTips() const
{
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
    return !fhasChanged;
}

bool TdefaultForm::FormCloseQuery()
{
    if (!fhasChanged)
        return true;
    switch (ShowConfirmation(LoadStr(2050, "Save current settings?"), mbYes | mbNo | mbCancel)) {
    case mrYes: return saveBeforeLeaving();
    case mrNo: return true;
    default: return false;
    }
}

void TdefaultForm::FormClose()
{
    if (!settings)
        return;
    try {
        saveSettings(*settings);
        settings->saveToFile("");
    } catch (const std::exception& e) {
        LogError(lvError, "saving defaults", e);
        ShowInformationMessage("Unable to save defaults to \n" + theRegistration().userFolder() + "settings" +
                               settings->defaultExt() + "\nCheck that you have write access");
    }
    if (!IsServiceMode())
        FormInfo1->Save();
}

void TdefaultForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (settings && !IsServiceMode())
        FormInfo1->Save();
    Application().OnHint = nullptr;
    setAcceptDrops(false);
    if (defaultFormData)
        RunGuarded([this] { saveRegistry(); });
    settings.reset();
}

void TdefaultForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TdefaultForm::reduceThreadCount()
{
    if (threadCount > 0 && --threadCount == 0 && exitOnCompletion)
        Application().Terminate();
}

// ---- documents

std::string TdefaultForm::defaultExt() const
{
    std::string ext = AnsiUpperCase(OpenDialog.defaultExt);
    if (ext.starts_with('*'))
        ext.erase(0, 1);
    return ext;
}

void TdefaultForm::SethasChanged(bool Value)
{
    if (Value == fhasChanged)
        return;
    fhasChanged = Value;
    setTitle();
}

void TdefaultForm::loadSettings()
{
    SethasChanged(false);
    setTitle();  // also when the flag was clear already: the window shows the document's name
}

void TdefaultForm::openFile(const std::string& filename)
{
    if (fhasChanged) {
        const int answer = ShowConfirmation(LoadStr(5180, "Save current settings?"), mbYes | mbNo | mbCancel);
        if (answer == mrCancel)
            return;
        // A cancelled or failed save (shown) stops the open: the changes stay open.
        if (answer == mrYes && !saveBeforeLeaving())
            return;
    }
    settings->loadFromFile(filename);
    setTitle();
    loadSettings();
    AddToRecent(filename);
}

void TdefaultForm::Open1Click()
{
    if (const std::optional<std::string> file = TMessageDialogs::current().FileDialog(OpenDialog))
        openFile(*file);
}

void TdefaultForm::SaveFile(const std::string& filename)
{
    saveSettings(*settings);
    settings->saveToFile(filename);
    AddToRecent(filename);
    setTitle();
    SethasChanged(false);
}

void TdefaultForm::Save1Click()
{
    if (settings->current_filename().empty())
        Saveas1Click();
    else
        SaveFile(settings->current_filename());
}

void TdefaultForm::Saveas1Click()
{
    TFileDialogRequest request = SaveDialog;
    request.save = true;
    request.fileName = settings->current_filename();
    if (const std::optional<std::string> file = TMessageDialogs::current().FileDialog(request))
        SaveFile(*file);
}

void TdefaultForm::Sendto1Click()
{
    sendEmail(false);
}

void TdefaultForm::sendEmail(bool toSupport)
{
    TRegistration& reg = theRegistration();
    TSupportEmail::current().SendEmail(
        {reg.supportEmail(), reg.programName, reg.version, toSupport,
         [this](std::vector<TEmailAttachment>& files) { getEmailAttachments(files); }});
}

void TdefaultForm::AddToRecent(const std::string& AFileName)
{
    std::erase(recentFiles_, AFileName);
    recentFiles_.insert(recentFiles_.begin(), AFileName);
    if (recentFiles_.size() > kRecentCapacity)
        recentFiles_.resize(kRecentCapacity);
    rebuildRecentMenu();
    if (HasRibbon()) {
        RibbonBar->recentItems.removeAll(Q(AFileName));
        RibbonBar->recentItems.prepend(Q(AFileName));
        RibbonDocumentName = Q(AFileName);
    }
}

void TdefaultForm::recentFilesClick(const std::string& RecentName)
{
    try {
        openFile(RecentName);
    } catch (const std::exception& e) {
        LogError(lvInfo, "opening recent file " + RecentName, e);
        std::erase(recentFiles_, RecentName);
        rebuildRecentMenu();
    }
}

void TdefaultForm::RibbonRecentItemClick(const QString& fileName)
{
    recentFilesClick(fileName.toStdString());
    if (HasRibbon() && std::find(recentFiles_.begin(), recentFiles_.end(), fileName.toStdString()) == recentFiles_.end())
        RibbonBar->recentItems.removeAll(fileName);
}

void TdefaultForm::rebuildRecentMenu()
{
    for (QAction* old : Recentfiles1->actions()) {
        Recentfiles1->removeAction(old);
        old->deleteLater();
    }
    int number = 1;
    for (const std::string& file : recentFiles_) {
        QAction* entry = Recentfiles1->addAction(QString("&%1 %2").arg(number++).arg(Q(file)));
        entry->setStatusTip(Q(file));
        connect(entry, &QAction::triggered, this, [this, file] { RunGuarded([this, file] { recentFilesClick(file); }); });
    }
    Recentfiles1->setEnabled(!recentFiles_.empty());
}

std::string TdefaultForm::fRecentFiles()
{
    std::string text;
    for (const std::string& file : recentFiles_)
        text += file + "\n";
    if (defaultFormData)
        defaultFormData->RecentFiles = text;
    return text;
}

void TdefaultForm::SetfRecentFiles(const std::string& value)
{
    if (defaultFormData)
        defaultFormData->RecentFiles = value;
    recentFiles_.clear();
    for (std::string& line : SplitLines(value))
        if (!line.empty() && std::find(recentFiles_.begin(), recentFiles_.end(), line) == recentFiles_.end() &&
            recentFiles_.size() < kRecentCapacity)
            recentFiles_.push_back(std::move(line));
    rebuildRecentMenu();
    if (HasRibbon())
        RibbonBar->recentItems = [this] {
            QStringList items;
            for (const std::string& file : recentFiles_)
                items << Q(file);
            return items;
        }();
}

void TdefaultForm::setTitle()
{
    std::string title;
    const bool ribbon = HasRibbon();
    if (!ribbon) {
        title = settings ? ExtractFileName(settings->current_filename()) : std::string();
        if (title.empty())
            title = LoadStr(2030, "Untitled");
    } else if (RibbonDocumentName.isEmpty()) {
        title = LoadStr(2030, "Untitled");
    }
    if (fhasChanged)
        title += LoadStr(2040, " (modified)");
    title += ribbon && !RibbonDocumentName.isEmpty() ? " " : " - ";
    if (TRegistration* reg = theRegistrationOrNil())
        title += reg->programName;
    setWindowTitle(Q(title));
    Application().SetTitle(title);
    if (ribbon)
        RibbonBar->caption = Q(title);
}

// ---- help and web

void TdefaultForm::Usermanual1Click(QObject* Sender)
{
    TRegistration& reg = theRegistration();
    const std::string source = Sender ? Sender->objectName().toStdString() : std::string();
    const auto open = [](const std::string& target) { TShellOpen::current().ShellOpen(target); };
    // Install files are named in any case ("whatsnew.txt" for "WhatsNew.Txt").
    const auto programFile = [](std::string_view name) {
        const std::string folder = GetProgramFolder();
        return FindFileIgnoringCase(folder, name).value_or(folder + std::string(name));
    };
    const auto help = [&](bool index) {
        const std::string& file = ApplicationHelpFile();
        if (AnsiUpperCase(file).find(".CHM") != std::string::npos)
            index ? reg.ShowHelpIndex() : reg.ShowHelpContents();
        else
            open(file);
    };
    switch (TagOf(Sender)) {
    case 0: help(false); break;
    case 1: open(programFile("WhatsNew.Txt")); break;
    case 4: open(programFile("Products.Txt")); break;
    case 6: open(reg.productHomePage(source)); break;
    case 7: open(reg.QuorvaneHomePage(source)); break;
    case 8: open(reg.supportPage(source)); break;
    case 9: help(true); break;
    case 10: open(reg.eGroupsSubscribeURL()); break;
    case 11: sendEmail(true); break;
    case 12: open(reg.chatSupportPage(source)); break;
    case 13: open(reg.languagePage(source)); break;
    case 14: open(reg.tellAFriend()); break;
    default: break;
    }
}

void TdefaultForm::onAboutButton(QObject* Sender, int which)
{
    SetTag(Sender, which == 3 ? 7 : which == 4 ? 4 : 0);
    Usermanual1Click(Sender);
}

void TdefaultForm::spawnApp(const std::string& /*message*/, const std::string& target)
{
    TShellOpen::current().ShellOpen(target);
}

void TdefaultForm::About1Click()
{
    ShowAboutBox(this);
}

void TdefaultForm::Checkwebforupdates1Click()
{
    TUpdateCheck::current().StartUpdateCheck();
}

void TdefaultForm::ApplicationEvents1Activate()
{
    if (IsServiceMode())
        return;
    if (TRegistration* reg = theRegistrationOrNil(); reg && reg->updateRequired())
        TUpdateCheck::current().StartUpdateCheck();
}

void TdefaultForm::Changelanguage1Click()
{
    ChooseLanguage([this](QObject* sender) { RunGuarded([this, sender] { Usermanual1Click(sender); }); });
}

void TdefaultForm::Setapplicaitonloglevel1Click()
{
    settings->SetLogLevel(ShowLogLevelDialog(settings->LogLevel()));
}

void TdefaultForm::ShowTipoftheDay1Click(QObject* Sender)
{
    const bool on = Sender == ShowTipoftheDay1 ? !showTips() : true;
    SetshowTips(on);
    ShowTipoftheDay1->setChecked(on);
    if (!on) {
        if (tipOfTheDay)
            tipOfTheDay->hide();
        return;
    }
    if (!tipOfTheDay) {
        tipOfTheDay = new TfTipOfTheDay(GetProgramFolder(), pnlBottom);
        tipOfTheDay->setObjectName("tipOfTheDay");
        pnlBottom->layout()->addWidget(tipOfTheDay);
        // Closed by its own button: the menu's check mark follows the switch it cleared.
        connect(tipOfTheDay, &TfTipOfTheDay::closed, this, [this] { ShowTipoftheDay1->setChecked(showTips()); });
    } else if (tipOfTheDay->isVisible()) {
        return;
    }
    // The bottom panel grows back by the strip's height: closing the strip left it fixed without it.
    pnlBottom->setMinimumHeight(0);
    pnlBottom->setMaximumHeight(QWIDGETSIZE_MAX);
    tipOfTheDay->turnOn(defaultFormData->CurrentTip, defaultFormData->ShowTips);
    ShowTipoftheDay1->setChecked(showTips());
}

// ---- editing: on the control with the keyboard focus

namespace {

void SendToFocus(const char* slot)
{
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot);
}

}  // namespace

void TdefaultForm::Cut1Click() { SendToFocus("cut"); }
void TdefaultForm::Copy1Click() { SendToFocus("copy"); }
void TdefaultForm::Paste1Click() { SendToFocus("paste"); }
void TdefaultForm::SelectAllClick() { SendToFocus("selectAll"); }

void TdefaultForm::Exit1Click()
{
    close();
}

// ---- status bar and size

void TdefaultForm::DisplayHint()
{
    if (!Application().Hint().empty())
        StatusBar->showMessage(Q(Application().Hint()));
}

void TdefaultForm::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    if (!page)
        return;
    if (!Application().Hint().empty())
        page->setStatusTip(Q(Application().Hint()));
    StatusBar->showMessage(page->statusTip());
}

bool TdefaultForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        Application().SetHint(static_cast<QStatusTipEvent*>(event)->tip().toStdString());
        return true;
    }
    return TBaseForm<QMainWindow>::event(event);
}

void TdefaultForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm<QMainWindow>::resizeEvent(event);
    if (Tag != -1)
        StatusBar->showMessage(Q(Format("Width: %d  Height: %d", {width(), height()})));
}

void TdefaultForm::changeEvent(QEvent* event)
{
    TBaseForm<QMainWindow>::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RunGuarded([this] { ApplicationEvents1Activate(); });
}

// ---- DDE and dropped files

void TdefaultForm::AppDDEExecuteMacro(const QString& macro)
{
    RunGuarded([&] { ExecuteDdeMacro(macro.toStdString(), [this](const std::string& name) { openFile(name); }); });
}

void TdefaultForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TdefaultForm::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    RunGuarded([&] { handleDroppedFiles(files); });
    if (isMinimized())
        showNormal();
    else
        activateWindow();
}

void TdefaultForm::handleDroppedFiles(const std::vector<std::string>& files)
{
    const std::string ext = defaultExt();
    for (const std::string& name : files) {
        const std::string path = std::filesystem::absolute(name).lexically_normal().string();
        if (AnsiUpperCase(ExtractFileExt(path)) == ext)
            openFile(path);
    }
}

// ---- the Ribbon

bool TdefaultForm::HasRibbon() const
{
    return FUseRibbonUI && RibbonBar;
}

void TdefaultForm::CreateRibbonUI()
{
    KELVARA_ASSERT(FUseRibbonUI, "PROGRAMMING ERROR: the Ribbon is built only with UseRibbonUI");
    try {
        beforeCreateRibbonUI();
        RibbonBar = CreateRibbonModel(*MainMenu1);
        RibbonDocumentName = settings ? Q(settings->current_filename()) : QString();
        setTitle();
        ToolBar1->hide();
        afterCreateRibbonUI();
    } catch (const std::exception& e) {
        LogError(lvError, "Error creating RibbonUI: ", e);
        RibbonBar.reset();
    }
}

}  // namespace kelvara
