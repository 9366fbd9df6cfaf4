#include "chart/gui/ChartWindow.h"

#include "chart/ChartPage.h"
#include "chart/DefaultFormDataKVR.h"
#include "chart/gui/ChartView.h"
#include "chart/gui/FirstPaintProbe.h"
#include "chart/gui/ParticipantGrid.h"
#include "chart/gui/UserForm.h"
#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "KvrCommon/Settings.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/TextCase.h"
#include "shell/ShellOpen.h"
#include "shell/gui/Application.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

namespace kelvara {

namespace {

using Column = TParticipantModel::Column;

constexpr int GridHeight = 283;
constexpr int BottomStripHeight = 31;
constexpr int InitialFontSize = 6;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QPushButton* AddButton(QWidget* parent, QLayout* layout, const char* caption, const char* name, int width)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // The designed width, or what a translated caption needs.
    button->setMinimumWidth(width);
    layout->addWidget(button);
    return button;
}

QAction* AddAction(QWidget* owner, const char* caption, const char* name, const QKeySequence& key = {})
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setShortcut(key);
    owner->addAction(action);
    return action;
}

// A business-day text of the grid as a time of day; the grid only ever holds times it wrote.
double GridTime(const QString& text)
{
    TDateTime value = 0;
    if (!TryStrToTime(text.toStdString(), value, GridTimeSettings()))
        throw EConvertError("'" + text.toStdString() + "' is not a valid time");
    return value - std::floor(value);
}

// A participant of a document as the grid shows it.
struct TGridRow {
    QString name, location, zone, start, end, rule;
};

// The grid's text of a business-day time of a document: only its time of day counts, and a value
// without one (not a number, or beyond the calendar) cannot be shown.
QString GridTimeText(const TTZRow& r, int row, double value, const char* which)
{
    try {
        return Q(FormatDateTime("hh:mm AM/PM", value, GridTimeSettings()));
    } catch (const EConvertError&) {
        throw ESettingsError(Format("Row %d (\"%s\"): the %s of the business day, %g, is not a time of day.",
                                    {row + 1, r.username, which, value}));
    }
}

TGridRow ToGridRow(const TTZRow& r, int row)
{
    return {Q(r.username),
            Q(r.location),
            Q(r.timezone),
            GridTimeText(r, row, r.startDay, "start"),
            GridTimeText(r, row, r.endDay, "end"),
            Q(r.dstRule)};
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : TdefaultForm(parent),
      refresh_([this] { refreshButtonClick(); }),
      commandLine_(
          participants,
          [this] {
              usersTree->AddUserExecute();
              return participants.rowCount() - 1;
          },
          [](const std::string& message) {
              // A "/CLIP" run shows no box: the program that started it reads standard error.
              if (HasClipParam(platform::ParamList()))
                  std::cerr << "kelvapp: " << message << std::endl;
              ShowWarningMessage(message);
          })
{
    setObjectName("Form1");
    OpenDialog.defaultExt = ".kvr";
    OpenDialog.filter = "Kelvara charts (*.kvr);;All files (*)";
    OpenDialog.title = "Open";
    SaveDialog.request() = OpenDialog;
    SaveDialog.save = true;
    SaveDialog.title = "Save as";
    // The framework's document hints and web commands carry the program's name.
    Open1->setStatusTip("Open a Kelvara settings file");
    Save1->setStatusTip("Save a Kelvara settings file");
    Saveas1->setStatusTip("Save current Kelvara settings to a new file");
    FenwickHomePage1->setText("Kelvara Home Page");
    Checkwebforupdates1->setText("Check web for Kelvara updates");
    SubscribetoFenwickupdatelist1->setText("Subscribe to Kelvara update list");
    buildChart();
    // A client area of 992 by 644 below the menu (the placement of an earlier run replaces it).
    resize(992, 644 + menuBar()->sizeHint().height());
}

TForm1::~TForm1()
{
    // An editor still open would lose the focus while the window goes, and report to a window
    // that no longer exists: it is closed now, unheard.
    disconnect(usersTree, nullptr, this, nullptr);
    usersTree->endEdit();
}

void TForm1::buildChart()
{
    auto* sheet = new QVBoxLayout(TabSheet1);
    sheet->setContentsMargins(4, 4, 4, 4);
    sheet->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Vertical, TabSheet1);
    splitter->setObjectName("Splitter1");
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    sheet->addWidget(splitter);

    auto* top = new QWidget(splitter);
    top->setObjectName("pnlParticipants");
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(2);
    Label1 = new QLabel("Participants", top);
    Label1->setObjectName("Label1");
    topLayout->addWidget(Label1);
    usersTree = new TParticipantGrid(participants, top);
    usersTree->setMinimumHeight(60);
    topLayout->addWidget(usersTree);

    auto* rest = new QWidget(splitter);
    rest->setObjectName("pnlChart");
    auto* restLayout = new QVBoxLayout(rest);
    restLayout->setContentsMargins(0, 0, 0, 0);
    restLayout->setSpacing(2);
    auto* toolStrip = new QHBoxLayout;
    AddBut = AddButton(rest, toolStrip, "Add Row", "AddBut", 121);
    DelBut = AddButton(rest, toolStrip, " Delete Row", "DelBut", 121);
    SetRefBut = AddButton(rest, toolStrip, "Set Current Row as Reference Row", "SetRefBut", 235);
    SetRefBut->setToolTip("Set the Reference Row (the time from which all other times are measured) to the "
                          "current row");
    toolStrip->addStretch();
    restLayout->addLayout(toolStrip);
    display = new TChartView(chartLinks_, rest);
    display->setObjectName("display");
    restLayout->addWidget(display, 1);
    auto* bottom = new QWidget(rest);
    bottom->setObjectName("pnlBottomStrip");
    bottom->setFixedHeight(BottomStripHeight);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 2, 0, 2);
    RefreshBut = AddButton(bottom, bottomLayout, "Refresh", "RefreshBut", 130);
    CopyBut = AddButton(bottom, bottomLayout, "Copy to Clipboard", "CopyBut", 168);
    Label2 = new QLabel("Font size:", bottom);
    Label2->setObjectName("Label2");
    bottomLayout->addWidget(Label2);
    fontSize = new QSpinBox(bottom);
    fontSize->setObjectName("fontSize");
    fontSize->setRange(3, 200);
    fontSize->setValue(InitialFontSize);
    fontSize->setToolTip("Font size");
    Label2->setBuddy(fontSize);
    bottomLayout->addWidget(fontSize);
    bottomLayout->addStretch();
    restLayout->addWidget(bottom);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({GridHeight + Label1->sizeHint().height(), 10000});

    // The chart's options lead the Options menu.
    QAction* first = Options1->actions().value(0);
    Changeuserinformation = new QAction("Set user information...", this);
    Changeuserinformation->setObjectName("Changeuserinformation");
    N1 = new QAction(this);
    N1->setObjectName("N1");
    N1->setSeparator(true);
    Includelegend = new QAction("Include legend", this);
    Includelegend->setObjectName("Includelegend");
    Includeparticipants = new QAction("Include participants", this);
    Includeparticipants->setObjectName("Includeparticipants");
    for (QAction* option : {Includelegend, Includeparticipants}) {
        option->setCheckable(true);
        option->setChecked(true);
    }
    Options1->insertActions(first, {Changeuserinformation, N1, Includelegend, Includeparticipants});
    if (first)
        Options1->insertSeparator(first);

    AddUser = AddAction(this, " Add Row", "AddUser");
    DelUser = AddAction(this, " Delete Row", "DelUser");
    SetRef = AddAction(this, "Set Reference Row", "SetRef");
    Refresh = AddAction(this, "Refresh", "Refresh", Qt::Key_F5);
    CopytoClip = AddAction(this, "Copy to Clipboard", "CopytoClip");
    // Tab moves the grid's editor from cell to cell; outside the grid it keeps its usual meaning.
    TabAction = AddAction(usersTree, "Tab", "Tab", Qt::Key_Tab);
    BackTabAction = AddAction(usersTree, "BackTab", "BackTab", Qt::SHIFT | Qt::Key_Backtab);
    for (QAction* action : {TabAction, BackTabAction})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(AddUser, &QAction::triggered, this, [this] { RunGuarded([this] { usersTree->AddUserExecute(); }); });
    connect(DelUser, &QAction::triggered, this, [this] { RunGuarded([this] { usersTree->DelUserExecute(); }); });
    connect(SetRef, &QAction::triggered, this, [this] { RunGuarded([this] { usersTree->SetRefExecute(); }); });
    connect(TabAction, &QAction::triggered, this, [this] { usersTree->TabExecute(); });
    connect(BackTabAction, &QAction::triggered, this, [this] { usersTree->BackTabExecute(); });
    connect(Refresh, &QAction::triggered, this, guarded(&TForm1::RefreshExecute));
    connect(CopytoClip, &QAction::triggered, this, guarded(&TForm1::CopytoClipExecute));
    connect(Changeuserinformation, &QAction::triggered, this, guarded(&TForm1::ChangeuserinformationClick));
    for (QAction* option : {Includelegend, Includeparticipants})
        connect(option, &QAction::triggered, this, [this] { SethasChanged(true); });
    connect(AddBut, &QPushButton::clicked, AddUser, &QAction::trigger);
    connect(DelBut, &QPushButton::clicked, DelUser, &QAction::trigger);
    connect(SetRefBut, &QPushButton::clicked, SetRef, &QAction::trigger);
    connect(RefreshBut, &QPushButton::clicked, Refresh, &QAction::trigger);
    connect(CopyBut, &QPushButton::clicked, CopytoClip, &QAction::trigger);
    connect(fontSize, &QSpinBox::valueChanged, this, [this] {
        if (fontSize->property("Tag").toInt() != -1)
            SethasChanged(true);
    });
    // Going to a button or the font size ends an edit in the grid, keeping what was typed.
    for (QWidget* control : editEndingControls())
        control->installEventFilter(this);
    connect(usersTree, &TParticipantGrid::hasChanged, this, [this] { SethasChanged(true); });
    // Whatever adds or removes rows (start-up, a document, the command line, the row buttons),
    // the actions follow the rows there are.
    for (auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&participants, rowsChanged, this, &TForm1::updateActionStates);
    connect(&participants, &QAbstractItemModel::modelReset, this, &TForm1::updateActionStates);
    updateActionStates();
    // Open... starts in the current document's folder.
    for (QAction* open : {Open1, ToolButton2}) {
        disconnect(open, &QAction::triggered, nullptr, nullptr);
        connect(open, &QAction::triggered, this, guarded(&TForm1::Open1Click));
    }

    connect(&Timer1, &QTimer::timeout, this, [this] { participants.Timer1Timer(); });
    TFirstPaintProbe::watch(display->viewport());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // What was typed into a cell counts as a change the user is asked to save.
    usersTree->endEdit();
    TdefaultForm::closeEvent(event);
}

std::array<QWidget*, 6> TForm1::editEndingControls() const
{
    return {AddBut, DelBut, SetRefBut, RefreshBut, CopyBut, fontSize};
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a button or the font size means taking the focus (a click, Tab): an edit in
    // progress ends first. The pointer merely resting on one does not end it: Qt tells a control
    // that the pointer is over it whenever a menu or list closes above it, as after Alt+E, C.
    const auto controls = editEndingControls();
    if (event->type() == QEvent::FocusIn && std::find(controls.begin(), controls.end(), watched) != controls.end())
        usersTree->endEdit();
    return TdefaultForm::eventFilter(watched, event);
}

void TForm1::FormCreate()
{
    zoneRules.timeAdjustment = 0;
    TdefaultForm::FormCreate();
    if (Application().Terminated())
        return;
    zoneRules.prZonesRules();
    participants.referenceRow = 0;
    participants.userName = Name();
    participants.userLocation = Location();
    participants.addRow();
    usersTree->focusCell(0, Column::colName);
    // The keyboard starts in the grid (also once a dialog of the start-up has closed).
    usersTree->setFocus();
    refresh_.start();
    Timer1.start(500);
}

// ---- per-user values

TDefaultFormDataKVR& TForm1::userData() const
{
    KELVARA_ASSERT(defaultFormData, "PROGRAMMING ERROR: the per-user values are read before they are loaded");
    return static_cast<TDefaultFormDataKVR&>(*defaultFormData);
}

std::string TForm1::Name() const
{
    return userData().Name;
}

void TForm1::SetName(const std::string& value)
{
    userData().Name = value;
    participants.userName = value;
}

std::string TForm1::Location() const
{
    return userData().Location;
}

void TForm1::SetLocation(const std::string& value)
{
    userData().Location = value;
    participants.userLocation = value;
}

const TClassInfo& TForm1::defaultFormDataClass() const
{
    return TDefaultFormDataKVR::StaticClass();
}

void TForm1::loadRegistry()
{
    // Whether the per-user values were stored by an earlier run (the inherited step makes them).
    const bool stored = GetAppRegistry(qvaCurrent, frftUser).GetData(defaultFormDataClass()) != nullptr;
    TdefaultForm::loadRegistry();
    if (stored)
        return;
    TDefaultFormDataKVR& data = userData();
    // Older versions kept the name and location in the registry: taken over once. The identity,
    // made first, has taken the key's "Name" already (and deleted it): the name comes from there.
    if (theRegistration().FindProp("Name")) {
        const std::string name = theRegistration().GetPropertyValue("Name").AsString();
        if (!name.empty())
            data.Name = name;
    }
    platform::TRegistry reg;
    reg.SetRootKey(platform::HKEY_CURRENT_USER);
    if (reg.OpenKey(TSettingsCommon::RegistryKey, false)) {
        const bool fileStored = IsFileStoredApp(qvaCurrent);
        data.Name = ReadRegString(reg, "Name", data.Name, fileStored);
        data.Location = ReadRegString(reg, "Location", TZoneRules::localeCountryGuess(), fileStored);
        CloseRegKey(reg, fileStored, TSettingsCommon::RegistryKey);
    }
    saveRegistryAtStart();
}

void TForm1::saveRegistry()
{
    // The inherited step saves the per-user file registry, these values with it.
    if (defaultFormData && !IsFileStoredApp(qvaCurrent)) {
        platform::TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        if (reg.OpenKey(TSettingsCommon::RegistryKey, true)) {
            reg.WriteString("Name", Name());
            reg.WriteString("Location", Location());
        }
    }
    TdefaultForm::saveRegistry();
}

void TForm1::createRegistration()
{
    CreateInstanceMutex("Kelvapp");
    setTheRegistration(TRegistration::create(
        "Kelvara", "quorvane", TSettingsCommon::RegistryKey,
        [this](QObject* source, int which) { onAboutButton(source, which); }, WebSites().ProductHomePage,
        WebSites().QuorvaneHomePage, "kelvapp.chm"));
}

void TForm1::copyInstallFiles(TCopyInstallFileMode ACopyMode)
{
    TdefaultForm::copyInstallFiles(ACopyMode);
    TRegistration& reg = theRegistration();
    reg.copyInstallFiles("", "*.kvr", reg.userFolder(), ACopyMode);
    // The folder the language lookup reads (a case-sensitive system keeps "languages" apart).
    reg.copyInstallFiles("Languages", "*.*", reg.UserLanguageFolder(),
                         ACopyMode == cifmFirstRun ? cifmFirstRun : cifmUpgradeOverwrite);
}

// ---- the document

TSettings& TForm1::document() const
{
    return static_cast<TSettings&>(*getSettings());
}

void TForm1::loadSettings()
{
    const TSettings& doc = document();
    // Every row is converted before anything changes: a document the grid cannot show is refused
    // whole, and the window keeps what it showed.
    std::vector<TGridRow> rows;
    rows.reserve(std::size_t(doc.RowCount()));
    for (int row = 0; row < doc.RowCount(); ++row)
        rows.push_back(ToGridRow(doc.Row(row), row));
    zoneRules.timeAdjustment = 0;
    usersTree->endEdit();
    participants.editingTimeRow = -1;
    // The default document of a first run, which the window never wrote, has no rows and font
    // size 0: the window keeps its own first row and switches for it. A document opened by name
    // is shown as it is, without participants when it has none (one that holds no properties).
    const bool neverSaved = doc.current_filename().empty() && doc.RowCount() == 0 && doc.fontsize == 0;
    if (!neverSaved) {
        participants.setRows(doc.RowCount());
        for (int row = 0; row < doc.RowCount(); ++row) {
            const TGridRow& r = rows[std::size_t(row)];
            participants.setText(row, Column::colName, r.name);
            participants.setText(row, Column::colLocation, r.location);
            participants.setText(row, Column::colTimeZone, r.zone);
            participants.setText(row, Column::colStart, r.start);
            participants.setText(row, Column::colEnd, r.end);
            participants.setRule(row, r.rule);
            participants.updateClock(row);
        }
        Includelegend->setChecked(doc.includeLegend);
        Includeparticipants->setChecked(doc.includeParticipants);
        participants.referenceRow = doc.referenceRow;
        fontSize->setValue(doc.fontsize);
    }
    if (participants.rowCount() > 0)
        usersTree->focusCell(0, Column::colName);
    usersTree->viewport()->update();
    TdefaultForm::loadSettings();
    // The chart of the document at once: at start-up the window's first paint shows it.
    refreshButtonClick();
}

void TForm1::saveSettings(TSettingsBase& document)
{
    // The rows as they are shown: a cell being edited holds what was typed.
    usersTree->endEdit();
    auto& doc = static_cast<TSettingsCommon&>(document);
    doc.tzrows->Clear();
    for (int row = 0; row < participants.rowCount(); ++row) {
        auto text = [&](int column) { return participants.text(row, column).toStdString(); };
        doc.AddRow(TTZRow::CreateF(text(Column::colName), text(Column::colLocation), text(Column::colTimeZone),
                                   GridTime(participants.text(row, Column::colStart)),
                                   GridTime(participants.text(row, Column::colEnd)), text(Column::colDSTRule)));
    }
    doc.includeLegend = Includelegend->isChecked();
    doc.includeParticipants = Includeparticipants->isChecked();
    doc.referenceRow = participants.referenceRow;
    doc.fontsize = fontSize->value();
}

void TForm1::openFile(const std::string& filename)
{
    // What was typed into a cell counts as a change the user is asked to save.
    usersTree->endEdit();
    fontSize->setProperty("Tag", -1);
    try {
        TdefaultForm::openFile(filename);
        refreshButtonClick();  // (loading built it; the view is not written twice)
    } catch (...) {
        fontSize->setProperty("Tag", 0);
        throw;
    }
    fontSize->setProperty("Tag", 0);
}

void TForm1::Open1Click()
{
    OpenDialog.initialDir =
        getSettings() ? std::filesystem::path(getSettings()->current_filename()).parent_path().string() : "";
    TdefaultForm::Open1Click();
    usersTree->viewport()->update();
}

void TForm1::SethasChanged(bool Value)
{
    TdefaultForm::SethasChanged(Value);
    refreshChart();
}

void TForm1::getEmailAttachments(std::vector<TEmailAttachment>& attachments)
{
    usersTree->endEdit();  // what was typed into a cell is a change to send
    if (!hasChanged() && !document().current_filename().empty()) {
        attachments.push_back({document().current_filename(), false});
        return;
    }
    const std::string ext = AnsiLowerCase(defaultExt());
    std::unique_ptr<TObject> created = TSettings::StaticClass().CreateInstance(
        [&ext](TObject& o) { static_cast<TSettingsBase&>(o).setDefaultExt(ext); });
    auto& copy = static_cast<TSettings&>(*created);
    saveSettings(copy);
    copy.SetLogLevel(document().LogLevel());  // the user's, which the copy keeps to itself
    const std::string file = theRegistration().userDataFolder() + "send_to_settings" + ext;
    copy.saveToFile(file);
    attachments.push_back({file, true});
}

// ---- the command line

void TForm1::eachCommandLineParam(const std::string& parameter)
{
    switch (commandLine_.eachCommandLineParam(parameter)) {
    case TChartParam::TimeZone:
        refreshButtonClick();
        break;
    case TChartParam::Other:
        TdefaultForm::eachCommandLineParam(parameter);
        break;
    case TChartParam::Clip:
    case TChartParam::Name:
        break;
    }
}

bool TForm1::clipRun() const
{
    // The program's own arguments, or a response file's line read so far.
    return commandLine_.clipRequested() || HasClipParam(platform::ParamList());
}

void TForm1::processCommandLine()
{
    // A parameter that fails raises out of here; afterCreate ends a "/CLIP" run then.
    TdefaultForm::processCommandLine();
    if (clipRun())
        finishClip();
}

void TForm1::finishClip()
{
    refreshButtonClick();
    if (participants.rowCount() == 0) {
        failClip("the chart has no participants");
        return;
    }
    display->copyToClipboard();
    // A run for another program: the manual of a first day stays closed.
    theRegistration().IsFirstDay = false;
    LogInfo("The chart is on the clipboard; waiting until another program takes it");
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // Without a window this process is no running copy: the next start must not be told that one is,
    // and what the user does in a copy started meanwhile (the per-user values, the documents sent
    // to the running program) is that copy's, not overwritten or taken by this one when it ends.
    ReleaseInstanceMutexes();
    withdraw();
    // Ending through quit would close the window, and closing asks to save.
    clipHold_.holdUntilTaken([] { QCoreApplication::exit(0); });
}

void TForm1::closeWithoutQuestion()
{
    // A "/CLIP" run's window holds another program's chart, never the user's default document.
    if (!clipRun())
        TdefaultForm::closeWithoutQuestion();
}

void TForm1::failClip(const std::string& reason)
{
    const std::string message = "Nothing was copied to the clipboard: " + reason;
    std::cerr << "kelvapp: " << message << std::endl;
    Log(message, lvError);
    QCoreApplication::exit(1);
}

// ---- after start-up

void TForm1::afterCreate()
{
    try {
        TdefaultForm::afterCreate();
    } catch (const std::exception& e) {
        // Nobody is there to close the window of a "/CLIP" run, and it could not even be closed:
        // every question of such a run is cancelled. The run ends here, whatever failed.
        if (clipRun())
            failClip(e.what());
        throw;
    } catch (...) {
        if (clipRun())
            failClip("an unknown error occurred");
        throw;
    }
    if (!Application().Terminated() && !clipRun() && userData().needsUserInformation())
        ChangeuserinformationClick();
}

void TForm1::ChangeuserinformationClick()
{
    // What was typed into the reference row counts when it is compared with the user below.
    usersTree->endEdit();
    TuserForm form(this);
    form.Name->setText(Q(Name()));
    form.Location->setText(Q(Location()));
    if (RunModal(form) != QDialog::Accepted)
        return;
    const QString previousName = Q(Name());
    const QString previousLocation = Q(Location());
    SetName(form.Name->text().toStdString());
    SetLocation(form.Location->text().toStdString());
    // The reference row is the user's own only while it carries the user's name and location;
    // another participant made the reference keeps theirs.
    const int row = participants.referenceRow;
    if (row < 0 || row >= participants.rowCount() || participants.text(row, Column::colName) != previousName ||
        participants.text(row, Column::colLocation) != previousLocation)
        return;
    if (previousName == Q(Name()) && previousLocation == Q(Location()))
        return;
    participants.setText(row, Column::colName, Q(Name()));
    participants.setText(row, Column::colLocation, Q(Location()));
    SethasChanged(true);
}

// ---- the chart

void TForm1::refreshButtonClick()
{
    TChartInputs in;
    in.rows = participants.chartRows();
    in.referenceRow = participants.referenceRow;
    in.includeLegend = Includelegend->isChecked();
    in.includeParticipants = Includeparticipants->isChecked();
    in.fontSize = fontSize->value();
    if (getSettings())
        in.fileName = getSettings()->current_filename();
    if (const TRegistration* reg = theRegistrationOrNil()) {
        in.programName = reg->programName;
        in.productPage = reg->fproductHomePage;
        in.timeZonesPage = reg->fQuorvaneHomePage + "/timezones.html";
    }
    const TChartBuild build = BuildChartPage(in, zoneRules);
    if (build.referenceRow != participants.referenceRow) {
        participants.referenceRow = build.referenceRow;
        usersTree->viewport()->update();
    }
    for (const std::string& problem : build.problems)
        refresh_.logOnce(problem);
    display->showChartPage(build.page);
}

void TForm1::refreshChart()
{
    refresh_.refreshChart();
}

void TForm1::RefreshExecute()
{
    usersTree->endEdit();
    refreshButtonClick();
}

void TForm1::CopytoClipExecute()
{
    // The page of the rows as they are now, with what was just typed: the rebuild that a change
    // schedules may not have run yet.
    RefreshExecute();
    display->CopytoClipExecute();
}

void TForm1::updateActionStates()
{
    const bool hasRows = participants.rowCount() > 0;
    if (DelUser->isEnabled() == hasRows)
        return;
    for (QAction* action : {DelUser, Refresh, CopytoClip, SetRef, TabAction, BackTabAction})
        action->setEnabled(hasRows);
    for (QWidget* control : std::initializer_list<QWidget*>{DelBut, SetRefBut, RefreshBut, CopyBut, fontSize})
        control->setEnabled(hasRows);
}

}  // namespace kelvara
