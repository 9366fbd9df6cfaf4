/*
 * Builds the About box in code and shows it either for the program or for an add-in. The
 * constructor creates and connects the widgets, FormCreate sets icon, size and position, and
 * AfterLanguageLoaded writes the texts that depend on the registration data. In the program the
 * two long texts are loaded when their tab is first opened; ShowAbout loads both before showing,
 * and the tab handler then leaves them alone. The box deletes itself on closing, so both show
 * functions hold it through a QPointer.
 */
#include "shell/gui/About.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <exception>
#include <optional>

#include "Common/InstallFolder.h"
#include "Common/Logging.h"
#include "Common/Registration.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "shell/RtfReader.h"
#include "shell/StringLoader.h"

namespace kelvara {

namespace {

constexpr const char* WhatsNewFileName = "whatsnew.txt";
constexpr const char* LicenceFileName = "license.rtf";
constexpr const char* BannerFileName = "aboutbanner.png";
constexpr const char* IconFileName = "kelvapp.png";
constexpr int FirstCopyrightYear = 2026;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A picture of the program folder, read as every outside file is; none when missing or unreadable.
QPixmap InstalledPicture(const std::string& programFolder, const char* fileName)
{
    QPixmap picture;
    if (const std::optional<std::string> file = FindFileIgnoringCase(programFolder, fileName)) {
        try {
            // Pictures share the limit of the text files, 4 * 1024 * 1024 = 4194304 bytes.
            const std::string bytes = platform::ReadRegularFile(*file, TABox::MaxTextFileSize);
            // The format is recognised from the bytes. Data that cannot be decoded leaves the
            // pixmap null, just as a missing file does, so callers need only test isNull.
            picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
        } catch (const std::exception& e) {
            LogError(lvWarning, "About box picture not loaded", &e);
        }
    }
    return picture;
}

QTextEdit* NewTextBox(QWidget* page, const char* name)
{
    auto* box = new QTextEdit(page);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFocusPolicy(Qt::ClickFocus);  // tabbing passes it by
    // A layout constructed with the page as parent installs itself there, so the page must not
    // have a layout yet.
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    return box;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog an auto-default button becomes the default one when it gets the focus; switching
    // that off keeps Enter with the button chosen by setDefault.
    button->setAutoDefault(false);
    if (hint) {
        button->setToolTip(hint);
        button->setCursor(Qt::PointingHandCursor);
    }
    return button;
}

}  // namespace

TABox::TABox(QWidget* owner, std::string programFolder)
    : TBaseForm<QDialog>(owner), programFolder_(std::move(programFolder))
{
    setObjectName("ABox");
    // The box must therefore live on the heap, and whoever keeps a pointer to it across a close
    // needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    banner = new QLabel(this);
    banner->setObjectName("banner");
    banner->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QPixmap bannerPicture = InstalledPicture(programFolder_, BannerFileName);
    banner->setPixmap(bannerPicture);
    if (!bannerPicture.isNull()) {
        // Across the whole top however wide the box is: the picture's right edge colour goes on.
        const QImage image = bannerPicture.toImage();
        QPalette palette = banner->palette();
        // For a picture of 600 by 80 this samples pixel (599, 40). The null test above is needed
        // because an empty image has width 0 and would be sampled at x = -1.
        palette.setColor(QPalette::Window, image.pixelColor(image.width() - 1, image.height() / 2));
        banner->setPalette(palette);
        banner->setAutoFillBackground(true);
    }

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");

    // The pages are created without a parent; addTab hands them to the tab widget, which then owns
    // them.
    ApplicationTab = new QWidget;
    ApplicationTab->setObjectName("ApplicationTab");
    ProgramIcon = new QLabel(ApplicationTab);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    ProgramIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The caption is only a placeholder until AfterLanguageLoaded sets the real text.
    ProductName = new QLabel("productName", ApplicationTab);
    ProductName->setObjectName("ProductName");
    ProductName->setWordWrap(true);
    ProductName->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    ProductName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Bevel1 = new QFrame(ApplicationTab);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto* buttonPanel = new QWidget(ApplicationTab);
    buttonPanel->setObjectName("Panel2");
    webSiteButton = NewButton(buttonPanel, "webSiteButton", "&Web site", "Visit the Quorvane web site");
    otherProductsButton = NewButton(buttonPanel, "otherProductsButton", "Other &products",
                                    "Information about other Quorvane applications");
    auto* buttons = new QVBoxLayout(buttonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(webSiteButton);
    buttons->addWidget(otherProductsButton);
    buttons->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(ProductName);
    middle->addWidget(Bevel1);
    middle->addStretch();
    auto* application = new QHBoxLayout(ApplicationTab);
    application->setSpacing(12);
    application->addWidget(ProgramIcon, 0, Qt::AlignTop);
    application->addLayout(middle, 1);
    application->addWidget(buttonPanel);
    PageControl->addTab(ApplicationTab, "Application");

    whatsNewTab = new QWidget;
    whatsNewTab->setObjectName("whatsNewTab");
    whatsnew = NewTextBox(whatsNewTab, "whatsnew");
    PageControl->addTab(whatsNewTab, "Release Notes");

    licenceTab = new QWidget;
    licenceTab->setObjectName("licenceTab");
    licence = NewTextBox(licenceTab, "licence");
    PageControl->addTab(licenceTab, "License Agreement");

    auto* bottomPanel = new QWidget(this);
    bottomPanel->setObjectName("Panel1");
    agreeButton = NewButton(bottomPanel, "agreeButton", "I &Agree", nullptr);
    agreeButton->setDefault(true);
    quitButton = NewButton(bottomPanel, "quitButton", "&Quit", nullptr);
    auto* bottom = new QHBoxLayout(bottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(agreeButton);
    bottom->addWidget(quitButton);

    auto* body = new QVBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // The outer layout has no margins, so that the banner reaches the window's edges; the style's
    // usual margin is given back here to the part below it.
    body->setContentsMargins(margin, margin, margin, margin);
    body->addWidget(PageControl, 1);
    body->addWidget(bottomPanel);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(banner);
    form->addLayout(body, 1);

    connect(webSiteButton, &QPushButton::clicked, this, &TABox::webSiteButtonClick);
    connect(otherProductsButton, &QPushButton::clicked, this, &TABox::otherProductsButtonClick);
    connect(agreeButton, &QPushButton::clicked, this, &TABox::agreeButtonClick);
    connect(quitButton, &QPushButton::clicked, this, &TABox::quitButtonClick);
    // Connected after the tabs are added, since adding the first one already changes the current
    // page.
    connect(PageControl, &QTabWidget::currentChanged, this, &TABox::PageControlChange);
}

void TABox::FormCreate()
{
    PageControl->setCurrentWidget(ApplicationTab);
    const QIcon icon = QApplication::windowIcon();
    // The application's own icon is preferred; the file in the program folder serves only when
    // none is set.
    const QPixmap picture = icon.isNull() ? InstalledPicture(programFolder_, IconFileName) : icon.pixmap(64, 64);
    ProgramIcon->setPixmap(picture);
    // The size is in logical pixels: a pixmap of 128 by 128 with a device pixel ratio of 2 gets a
    // label of 64 by 64. Without a picture the label shrinks to nothing.
    ProgramIcon->setFixedSize(picture.isNull() ? QSize(0, 0) : picture.deviceIndependentSize().toSize());
    // Must come before the move, which centres by the new size: on an available area of 1920 by
    // 1040 at the origin the centres are (959, 519) and (259, 219), so the box goes to (700, 300).
    resize(520, 440);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TABox::AfterLanguageLoaded()
{
    Log("Processing TABox.AfterLanguageLoaded", lvDebug);
    // The inherited step runs first, so that the product text and title set below are not
    // overwritten by it.
    TBaseForm<QDialog>::AfterLanguageLoaded();
    const TRegistration& reg = theRegistration();
    const std::string first = std::to_string(FirstCopyrightYear);
    const std::string year = TRegistration::getYear();
    // The years are compared as strings, which orders them correctly while both have four digits:
    // "2027" gives "2026-2027", while "2026" or an earlier year gives "2026" alone.
    const std::string years = year > first ? first + "-" + year : first;
    ProductName->setText(Q(reg.programName + " " + reg.version + " (" + reg.BitNess + ")\n\nCopyright \u00A9 " +
                           years + " Quorvane"));
    setWindowTitle(Q(LoadStrFmt(190, "About %s", {reg.programName})));
    Log("Processed TABox.AfterLanguageLoaded", lvDebug);
}

void TABox::ReportButton(QPushButton* button, int number)
{
    const TRegistration& reg = theRegistration();
    // Without a handler a click has no effect.
    if (reg.onButton) reg.onButton(button, number);
}

void TABox::webSiteButtonClick()
{
    ReportButton(webSiteButton, 3);
}

void TABox::otherProductsButtonClick()
{
    ReportButton(otherProductsButton, 4);
}

void TABox::PageControlChange()
{
    // Pages are compared by widget, not by index, so the order of the tabs may change freely.
    if (PageControl->currentWidget() == whatsNewTab)
        FillRichText(*whatsnew, WhatsNewFileName);
    else if (PageControl->currentWidget() == licenceTab)
        FillRichText(*licence, LicenceFileName);
}

void TABox::FillRichText(QTextEdit& box, const char* fileName)
{
    // Any content counts as loaded, including an error text from an earlier attempt and the texts
    // that ShowAbout filled in beforehand.
    if (!box.document()->isEmpty()) return;  // each file is read once
    const std::optional<std::string> file = FindFileIgnoringCase(programFolder_, fileName);
    if (!file) {
        box.setPlainText(Q(Format("File \"%s\" does not exist.", {programFolder_ + fileName})));
        return;
    }
    try {
        LoadRichTextFile(*file, *box.document(), MaxTextFileSize);
    } catch (const std::exception& e) {
        // Replaces whatever the reader had already put into the document before it failed.
        box.setPlainText(Q(e.what()));
    }
}

void TABox::agreeButtonClick()
{
    close();
}

void TABox::quitButtonClick()
{
    close();
    // Reading the member after close() is possible because deletion on close is deferred to the
    // event loop. The call below is queued for a similar reason: it runs once this click handler
    // has returned.
    if (!QuitEndsApplication) return;
    // Through the windows' own closing, never a bare exit: the main window asks to save the
    // document and saves its state as it does when the user closes it.
    QMetaObject::invokeMethod(qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);
}

void ShowAboutBox(QWidget* owner)
{
    // The pointer turns null when the box deletes itself, which the test after the modal run
    // relies on.
    QPointer<TABox> box = createForm<TABox>(owner, GetProgramFolder());
    RunModal(*box);
    if (box) box->close();  // a box ended otherwise than by its buttons frees itself too
}

namespace {

// The add-in's box while it is showing.
QPointer<TABox> gAddinAbout;

// Does for the add-in what FillRichText does for the program, but without the test for existing
// text, as it runs on a new box; both kinds of failure give the same sentence with a different
// reason.
void FillAddinText(QTextEdit& box, const std::string& folder, const char* fileName)
{
    const auto couldNotOpen = [&](const std::string& reason) {
        box.setPlainText(Q(Format("Couldn't open \"%s\" because: %s", {folder + fileName, reason})));
    };
    const std::optional<std::string> file = FindFileIgnoringCase(folder, fileName);
    if (!file) {
        couldNotOpen("The file does not exist.");
        return;
    }
    try {
        LoadRichTextFile(*file, *box.document(), TABox::MaxTextFileSize);
    } catch (const std::exception& e) {
        couldNotOpen(e.what());
    }
}

}  // namespace

void ShowAbout()
{
    // A modal box keeps processing events, so the command can arrive again while the first call is
    // still waiting in RunModal.
    if (gAddinAbout) return;
    // File names are appended directly to the folder, so it has to end with a delimiter.
    const std::string folder = IncludeTrailingPathDelimiter(getAppPathRegistry(qvaCurrent));
    gAddinAbout = createForm<TABox>(nullptr, folder);
    // Set before the box runs, since quitButtonClick reads it during the modal run.
    gAddinAbout->QuitEndsApplication = false;
    FillAddinText(*gAddinAbout->whatsnew, folder, WhatsNewFileName);
    FillAddinText(*gAddinAbout->licence, folder, LicenceFileName);
    RunModal(*gAddinAbout);
    if (gAddinAbout) gAddinAbout->close();
    // Clears the pointer even if the closed box is still waiting for its deletion, so that the
    // next call can open a new one.
    gAddinAbout = nullptr;
}

}  // namespace kelvara
