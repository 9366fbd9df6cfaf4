/*
 * Checks the web for a newer release of the program and offers its page. The constructor builds
 * the widgets with unfilled English texts, and the three After/Create hooks then load the
 * placement, fill in the program's name and show the form. OK either stores a later date for the
 * next check and closes, or starts a request that answers through a callback: the downloaded text
 * goes to HTTPGet1DoneString and its matching line to dateFound, while a failure goes to
 * HTTPGet1Error. The callbacks use the form directly, so the request must end before the form
 * does.
 */
#include "shell/gui/UpdateForm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/MessageDialogs.h"
#include "UserComponents/FormInfo.h"
#include "UserComponents/gui/QtPlacedForm.h"
#include "platform/Clock.h"
#include "platform/FileVersion.h"
#include "platform/ModulePath.h"
#include "platform/QtDate.h"
#include "platform/TextCase.h"
#include "shell/HTTPGet.h"
#include "shell/ShellOpen.h"
#include "shell/StringLoader.h"
#include "shell/UpdateCheck.h"

namespace kelvara {

namespace {

// The form's text (translated, so outside input) formatted with one argument; a translation that
// does not fit the argument gives the English text formatted.
QString FormatText(const QString& text, const char* english, const std::string& argument)
{
    try {
        return QString::fromStdString(Format(text.toStdString(), {argument}));
    } catch (const std::exception&) {
        return QString::fromStdString(Format(english, {argument}));
    }
}

// Field text from the network, short enough for a message box.
std::string Abbreviated(const std::string& text)
{
    // The cut is a view into text, so it is copied before it leaves. Equal sizes mean nothing was
    // cut: a text of 80 comes back whole, while one of 100 gives its first 80 and three dots.
    constexpr std::size_t Shown = 80;
    const std::string_view shown = LeftChars(text, Shown);
    return shown.size() == text.size() ? text : std::string(shown) + "...";
}

// Each text is both a widget's first text and the English fallback of FormatText, which passes one
// argument, so each needs exactly one %s.
constexpr const char* Caption = "%s update";
constexpr const char* GroupCaption = " This copy of %s may be out of date ";
constexpr const char* CheckWebHint = "Access the internet to find out if %s needs updating";

}  // namespace

TupdateForm::TupdateForm(QWidget* owner) : TBaseForm<QDialog>(owner)
{
    setObjectName("updateForm");
    setWindowTitle(Caption);
    // close() only schedules the deletion, so the form's own slots and callbacks may call it and
    // still return through a live object.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setProperty("HelpContext", 1350);
    resize(360, 200);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    PageControl1->addTab(TabSheet1, "Update");

    GroupBox1 = new QGroupBox(GroupCaption, TabSheet1);
    GroupBox1->setObjectName("GroupBox1");
    checkWeb = new QRadioButton("Check web for updates now", GroupBox1);
    checkWeb->setObjectName("checkWeb");
    checkWeb->setToolTip(CheckWebHint);
    checkWeb->setChecked(true);
    dontAsk = new QRadioButton("Don't ask me again until", GroupBox1);
    dontAsk->setObjectName("dontAsk");
    dontAsk->setToolTip("Don't perform this check until the date specified");
    nextDate = new QDateEdit(GroupBox1);
    nextDate->setObjectName("nextDate");
    nextDate->setToolTip("Remind me after this date");
    nextDate->setCalendarPopup(true);
    // Matches checkWeb being checked at the start. The toggled signals are connected further down,
    // so the first setChecked does not reach checkWebClick.
    nextDate->setEnabled(false);
    auto* choices = new QGridLayout(GroupBox1);
    choices->addWidget(checkWeb, 0, 0, 1, 2);
    choices->addWidget(dontAsk, 1, 0);
    choices->addWidget(nextDate, 1, 1);
    // An empty third column takes the spare width and keeps the date next to its radio button.
    choices->setColumnStretch(2, 1);
    auto* page = new QVBoxLayout(TabSheet1);
    page->addWidget(GroupBox1);
    page->addStretch(1);

    okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    cancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    cancelButton->setObjectName("cancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    // One sunken panel, set off from the buttons above it.
    StatusBar->setStyleSheet("QStatusBar { border-top: 1px solid palette(mid); }");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    HTTPGet1 = new THTTPGet(this);
    HTTPGet1->setObjectName("HTTPGet1");
    HTTPGet1->AcceptTypes = "*/*";
    // Both callbacks capture this, which is why the destructor aborts the request.
    HTTPGet1->OnDoneString = [this](QObject* sender, const std::string& response) {
        HTTPGet1DoneString(sender, response);
    };
    HTTPGet1->OnError = [this](QObject* sender) { HTTPGet1Error(sender); };

    // Without a recorded build time BuildTime keeps its 0 and the dialog still works.
    if (const auto built = platform::ReadBuildTime(platform::CurrentModulePath()))
        BuildTime = *built;
    else
        LogInfo("Update check: the program records no build time; every dated release counts as newer");

    // One switch toggles both buttons and so calls checkWebClick twice. It reads the state of
    // dontAsk instead of the signal's value, so the order of the two calls does not matter.
    connect(checkWeb, &QRadioButton::toggled, this, &TupdateForm::checkWebClick);
    connect(dontAsk, &QRadioButton::toggled, this, &TupdateForm::checkWebClick);
    // The kind is tested at the click, so one connection serves both roles: the first click starts
    // the check, a later one closes the form.
    connect(okButton, &QPushButton::clicked, this, [this] {
        if (closeKind_)
            close();
        else
            okButtonClick();
    });
    connect(cancelButton, &QPushButton::clicked, this, &TupdateForm::cancelButtonClick);

    // FormInfo1 works on the object held by placed_, so placed_ is made first. It is also declared
    // first in the class, so it is destroyed last.
    placed_ = std::make_unique<TQtPlacedForm>(*this);
    FormInfo1 = std::make_unique<TFormInfo>(*placed_);
    FormInfo1->FormName = "Update";
    // FormCreate calls Load itself.
    FormInfo1->AutoLoad = false;
    FormInfo1->recordPosition = false;
}

TupdateForm::~TupdateForm()
{
    // Saved here while the widgets and placed_ still exist.
    FormInfo1->Save();
    // HTTPGet1 is a child that the base class frees only after this class's members are gone.
    // Without the abort a late callback could reach a half-destroyed form.
    HTTPGet1->Abort();
}

void TupdateForm::FormCreate()
{
    FormInfo1->Load();
    // A stored 0 stands for no date, and today is offered instead. The floor drops the time of
    // day: 45000.75 becomes 45000.
    const TDateTime stored = theRegistration().DateForUpdateCheck;
    nextDate->setDate(ToQDate(stored != 0 ? stored : std::floor(platform::LocalNow())));
}

void TupdateForm::AfterLanguageLoaded()
{
    // Reads the texts back from the widgets, since they may be translated by now, and fills their
    // %s. With the name Kelvara and version 2.1 the group reads "This copy of Kelvara v2.1 may be
    // out of date".
    const TRegistration& reg = theRegistration();
    setWindowTitle(FormatText(windowTitle(), Caption, reg.programName));
    GroupBox1->setTitle(FormatText(GroupBox1->title(), GroupCaption, reg.programName + " v" + reg.version));
    checkWeb->setToolTip(FormatText(checkWeb->toolTip(), CheckWebHint, reg.programName));
}

void TupdateForm::AfterConstruction()
{
    // Centred on the screen each time: the placement keeps only the size.
    if (const QScreen* screen = this->screen()) {
        // For a free area of 1920 by 1040 at the origin the centre is 959, 519, so a form of 360
        // by 200 goes to 779, 419.
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Shown only after the move, so it does not appear elsewhere first.
    show();
}

QString TupdateForm::StatusText() const
{
    return StatusBar->currentMessage();
}

void TupdateForm::SetStatusText(const QString& text)
{
    // Without a timeout the text stays until the next one replaces it, and an empty text clears
    // the bar.
    StatusBar->showMessage(text);
}

void TupdateForm::checkWebClick()
{
    nextDate->setEnabled(dontAsk->isChecked());
}

void TupdateForm::MakeCloseButton()
{
    // Nothing sets this back, so the button starts at most one check per dialog.
    closeKind_ = true;
    okButton->setText("Close");
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
}

void TupdateForm::okButtonClick()
{
    // Comes before the choice so that the button can already close the form, and thereby end the
    // request, during the download.
    MakeCloseButton();
    if (dontAsk->isChecked()) {
        TRegistration& reg = theRegistration();
        // The date is set before the save so that the save includes it. The return keeps a
        // postponed check from going to the web.
        reg.DateForUpdateCheck = FromQDate(nextDate->date());
        reg.StdSaveRegistry();
        close();
        return;
    }
    // Set before the request starts, so that a result or an error can replace it.
    SetStatusText(QString::fromStdString(LoadStr(300, "Checking for update...please wait")));
    fetchPage();
}

void TupdateForm::cancelButtonClick()
{
    close();
}

void TupdateForm::fetchPage()
{
    // The settings are copied at each request, so it uses the proxy values in force when OK is
    // clicked.
    const TRegistration& reg = theRegistration();
    HTTPGet1->Proxy = reg.InternetProxy;
    HTTPGet1->ProxyUsername = reg.InternetProxyUser;
    HTTPGet1->ProxyPassword = reg.InternetProxyPassword;
    HTTPGet1->URL = VersionsFileURL(reg);
    HTTPGet1->UserAgent = reg.programName;
    HTTPGet1->GetString();
}

void TupdateForm::HTTPGet1DoneString(QObject*, const std::string& response)
{
    const std::string& programName = theRegistration().programName;
    if (const auto line = FindProgramLine(response, programName)) {
        dateFound(*line);
        return;
    }
    // A form that is not visible ends the check without a message.
    if (!isVisible()) return;
    try {
        ShowInfoMessage(LoadStrFmt(350, "%s update information not found", {programName}));
    } catch (const std::exception&) {
        // Nothing more to tell.
    }
}

void TupdateForm::dateFound(const std::string& line)
{
    const TRegistration& reg = theRegistration();
    const TReleaseInfo release = ParseReleaseLine(line);
    // Removes the "please wait" text before any message box opens.
    SetStatusText({});
    // A date that cannot be read must not reach the comparison below.
    if (!release.dateValid) {
        if (isVisible())
            ShowInfoMessage(LoadStrFmt(320, "%s date information found in invalid format %s",
                                       {reg.programName, Abbreviated(release.dateText)}));
        return;
    }
    // Unlike the other messages here, this question does not depend on the form being visible.
    if (IsNewerRelease(release.date, BuildTime)) {
        const std::string question = LoadStrFmt(330, "A %s update is available - would you like to see What's New?",
                                                {reg.programName + " v" + release.version});
        // No and Cancel both leave without opening anything. After the answer only release and reg
        // are used, not the form.
        if (TMessageDialogs::current().Show(ApplicationTitle(), question, mtConfirmation, mbYes | mbNo | mbCancel) ==
            mrYes) {
            try {
                TShellOpen::current().ShellOpen(ReleasePageURL(release, reg));
            } catch (const std::exception& e) {
                // A failure to build or open the address is shown here instead of leaving the HTTP
                // callback as an exception.
                ShowErrorMessage(e.what());
            }
        }
    } else if (isVisible()) {
        ShowInfoMessage(LoadStrFmt(340, "You already have the latest version of %s - no download is necessary",
                                   {reg.programName}));
    }
}

void TupdateForm::HTTPGet1Error(QObject*)
{
    // A visible form stays open with the error, its button already reading Close. A hidden one has
    // nobody to close it, so it closes and thereby frees itself.
    if (isVisible())
        SetStatusText(QString::fromStdString(LoadStr(310, "Error connecting to web site")));
    else
        close();
}

void TUpdateDialogCheck::StartUpdateCheck()
{
    // The pointer is not kept, because the form deletes itself on closing.
    createForm<TupdateForm>();
}

}  // namespace kelvara
