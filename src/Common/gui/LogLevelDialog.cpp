#include "Common/gui/LogLevelDialog.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

#include "Common/gui/LogLevelPanel.h"

namespace kelvara {

namespace {

// The designed client size; the panel, the trackbar and Cancel follow the right edge.
constexpr int DesignWidth = 557;
constexpr int DesignHeight = 105;
// The trackbar's designed left edge, and the least room between it and the label before it.
constexpr int TrackBarLeft = 112;
constexpr int LabelGap = 6;

template <class W>
W* Make(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

TfrmLogLevel::TfrmLogLevel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogLevel"));
    setWindowTitle(QStringLiteral("Set Log Level"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    pnlLogLevel = Make<QWidget>(this, "pnlLogLevel");

    lblLogLevel = Make<QLabel>(pnlLogLevel, "lblLogLevel");
    lblLogLevel->setText(QStringLiteral("Application LogLevel"));
    lblLogLevel->adjustSize();
    lblLogLevel->move(0, 8);
    // Where Tahoma is missing its stand-in may be wider: the trackbar, and OK below it, move right
    // by what the label lacks, and the dialog grows by as much, so nothing runs into the trackbar.
    labelRoom_ = std::max(0, lblLogLevel->width() + LabelGap - TrackBarLeft);
    resize(DesignWidth + labelRoom_, DesignHeight);
    pnlLogLevel->setGeometry(8, 8, 537 + labelRoom_, 62);

    tbLogLevel = Make<QSlider>(pnlLogLevel, "tbLogLevel");
    tbLogLevel->setOrientation(Qt::Horizontal);
    tbLogLevel->setGeometry(TrackBarLeft + labelRoom_, 3, 401, 33);
    tbLogLevel->setMaximum(llAll);
    tbLogLevel->setPageStep(1);
    tbLogLevel->setTickPosition(QSlider::TicksBelow);
    tbLogLevel->setTickInterval(1);

    stLogLevelNotification = Make<QLabel>(pnlLogLevel, "stLogLevelNotification");
    stLogLevelNotification->setText(QStringLiteral("INFO: labels are generated and arranged in code"));
    stLogLevelNotification->setGeometry(160, 42, 240, 17);
    stLogLevelNotification->setVisible(false);

    btnOk = Make<QPushButton>(this, "btnOk");
    btnOk->setText(QStringLiteral("OK"));
    btnOk->setGeometry(TrackBarLeft + labelRoom_, 76, 75, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = Make<QPushButton>(this, "btnCancel");
    btnCancel->setText(QStringLiteral("Cancel"));
    btnCancel->setGeometry(360 + labelRoom_, 76, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too

    FormCreate();
}

void TfrmLogLevel::FormCreate()
{
    SetupLogLevelPanel(pnlLogLevel);
}

TLogLevel TfrmLogLevel::GetLogLevel() const
{
    return static_cast<TLogLevel>(tbLogLevel->value());
}

void TfrmLogLevel::SetLogLevel(TLogLevel ALogLevel)
{
    tbLogLevel->setValue(ALogLevel);
}

void TfrmLogLevel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int grow = width() - DesignWidth - labelRoom_;
    // The trackbar first: the panel's own resize places the labels by the trackbar's width.
    tbLogLevel->resize(401 + grow, tbLogLevel->height());
    pnlLogLevel->resize(537 + labelRoom_ + grow, pnlLogLevel->height());
    btnCancel->move(360 + labelRoom_ + grow, btnCancel->y());
}

}  // namespace kelvara
