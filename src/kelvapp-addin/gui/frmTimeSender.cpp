/*
 * Builds and runs the dialog over FModel, a TTimeSender that computes every text and time shown
 * here. The constructor fills the widgets from the model once; after that only lSenderTime
 * changes, rewritten by GetSenderTime on each tick of TimerSender. View starts the timer and runs
 * the dialog modally, and both ways of ending it, closeEvent and done, stop the timer through
 * FormClose. Rows of lstZones and entries of FModel.Zones() share their index, which is how a
 * selected row finds its zone.
 */
#include "kelvapp-addin/gui/frmTimeSender.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/UserClock.h"

namespace kelvara {

namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        // Works on a copy of the label's own font, so family and size stay as the style gives them
        // and only the weight changes.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(177, 25);
    return button;
}

}  // namespace

// The clock style is read once here and kept by the model, so a change of the system setting shows
// only in a form opened later.
TfrmTimeSender::TfrmTimeSender(const std::string& AKelvapp, const std::string& ASenderName,
                               TDateTime AReferenceDateTime)
    : TfrmTimeSender(AKelvapp, ASenderName, AReferenceDateTime, platform::UserClockShowsDesignator())
{
}

TfrmTimeSender::TfrmTimeSender(const std::string& AKelvapp, const std::string& ASenderName,
                               TDateTime AReferenceDateTime, bool AClockShowsDesignator)
    : FModel(AKelvapp, ASenderName, AReferenceDateTime, AClockShowsDesignator)
{
    setObjectName("frmTimeSender");
    setWindowTitle("Kelvara");
    // Only the system menu among the border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Made without a parent because addTab below hands it to the tab widget, which then owns it.
    tzsheet = new QWidget;
    tzsheet->setObjectName("tzsheet");
    // A sender's name may be of any length: the tab shows what fits and the whole in its tip.
    // "&" would mark a shortcut in a tab's text ("Smith & Co" would show "Smith  Co").
    PageControl1->setElideMode(Qt::ElideRight);
    PageControl1->addTab(tzsheet, QString::fromStdString(FModel.TabCaption()).replace('&', "&&"));
    // Tips do not treat "&" as a shortcut mark, so the caption goes in undoubled. Index 0 exists
    // only after addTab.
    PageControl1->setTabToolTip(0, QString::fromStdString(FModel.TabCaption()));

    lCaptionSZone = AddLabel(tzsheet, "lCaptionSZone", "Time zone", true);
    lSenderZone = AddLabel(tzsheet, "lSenderZone", QString::fromStdString(FModel.SenderZoneText()), false);
    lCaptionZInformation = AddLabel(tzsheet, "lCaptionZInformation", "Location?", true);
    lstZones = new QListWidget(tzsheet);
    lstZones->setObjectName("lstZones");
    lstZones->setFixedSize(423, 71);
    // Adds the zones in the model's order and leaves them unsorted: GetSenderTime passes the row
    // number straight to the model as an index into Zones().
    for (const TZoneItem& zone : FModel.Zones()) lstZones->addItem(QString::fromStdString(zone.Name));
    lCaptionSTime = AddLabel(tzsheet, "lCaptionSTime", "Current time", true);
    lSenderTime = AddLabel(tzsheet, "lSenderTime", {}, false);
    // A fixed width, the same as the list's, keeps the column from changing size when the time
    // text changes.
    for (QLabel* value : {lSenderZone, lSenderTime}) value->setFixedWidth(423);

    auto* grid = new QGridLayout(tzsheet);
    grid->setContentsMargins(4, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(0, 104);
    grid->addWidget(lCaptionSZone, 0, 0);
    grid->addWidget(lSenderZone, 0, 1);
    grid->addWidget(lCaptionZInformation, 1, 0, Qt::AlignTop);
    grid->addWidget(lstZones, 1, 1);
    grid->addWidget(lCaptionSTime, 2, 0);
    grid->addWidget(lSenderTime, 2, 1);
    // The empty fourth row takes all spare height, which keeps the three filled rows together at
    // the top.
    grid->setRowStretch(3, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(33);
    chartButton = AddButton(Panel1, "chartButton", "Generate Chart");
    closeButton = AddButton(Panel1, "closeButton", "Close");
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(7);
    buttons->addWidget(chartButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    connect(chartButton, &QPushButton::clicked, this, [this] { chartButtonClick(); });
    // accept ends in done, so the Close button stops the timer as well.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);

    TimerSender = new QTimer(this);
    TimerSender->setObjectName("TimerSender");
    TimerSender->setInterval(1000);
    connect(TimerSender, &QTimer::timeout, this, [this] { TimerSenderTimer(); });

    // The first tick comes a full second after the timer starts; without this call the time would
    // be blank until then.
    GetSenderTime();
    // The width the form was designed for, not the width a long tab caption asks for.
    resize(std::max(566, minimumSizeHint().width()), std::max(205, sizeHint().height()));
    // Must follow resize, as rect() gives the size to centre. At 566 by 205 on an available area
    // of 1920 by 1040 from the origin, (959, 519) minus (282, 102) puts the corner at (677, 417).
    // Without a primary screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmTimeSender::View(const std::string& AKelvapp, const std::string& ASenderName, TDateTime AReferenceDateTime)
{
    // Has to live on the heap: with WA_DeleteOnClose set, exec deletes the dialog before it
    // returns, so the pointer must not be used after that call. Ticks are delivered by the event
    // loop that exec runs.
    auto* form = new TfrmTimeSender(AKelvapp, ASenderName, AReferenceDateTime);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->TimerSender->start();
    form->exec();
}

void TfrmTimeSender::GetSenderTime()
{
    // The selected zone, not the current item: the list makes its first item current on focus.
    const QList<QListWidgetItem*> selected = lstZones->selectedItems();
    // With no selection the row is -1, which the model takes as "use the sender's offset"; with
    // the third zone selected it is 2 and the time is that of Zones()[2].
    const int row = selected.isEmpty() ? -1 : lstZones->row(selected.front());
    lSenderTime->setText(QString::fromStdString(FModel.GetSenderTime(row)));
}

void TfrmTimeSender::TimerSenderTimer()
{
    GetSenderTime();
}

void TfrmTimeSender::chartButtonClick()
{
    FModel.chartButtonClick();
}

// Reached when the window itself is closed. QDialog::closeEvent goes on to reject and so to done,
// which means FormClose runs twice on this path; stopping a stopped timer does nothing.
void TfrmTimeSender::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// accept and reject both end here, so this also covers Escape, which sends no close event of its
// own to begin with.
void TfrmTimeSender::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmTimeSender::FormClose()
{
    TimerSender->stop();
}

}  // namespace kelvara
