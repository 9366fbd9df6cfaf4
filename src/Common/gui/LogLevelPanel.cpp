/*
 * Spreads one text label per log level evenly along a trackbar and keeps them in step when the
 * panel changes size. The setup function checks the panel's children, sets the slider range,
 * installs an event filter and makes the labels; on a resize the filter finds each label again by
 * its object name. The panel's own object name is part of that name, so it must not change after
 * setup.
 */
#include "Common/gui/LogLevelPanel.h"

#include <cmath>

#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include "CommonUtils/logging/LogLevel.h"
#include "platform/Exception.h"

namespace kelvara {

namespace {

constexpr int LevelCount = llAll + 1;

QString LabelName(const QWidget* panel, int level)
{
    return QStringLiteral("lbl") + panel->objectName() + QLatin1Char('_') +
           QString::fromUtf8(LogLevelToString(static_cast<TLogLevel>(level)).data());
}

QSlider* TrackBar(const QWidget* panel)
{
    auto* trackBar = panel->findChild<QSlider*>(QStringLiteral("tbLogLevel"));
    KELVARA_ASSERT(trackBar != nullptr, "The log-level panel has no trackbar tbLogLevel");
    return trackBar;
}

}  // namespace

TResizeHelper::TResizeHelper(QWidget* panel) : QObject(panel), panel_(panel)
{
    panel->installEventFilter(this);
}

bool TResizeHelper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel_ && event->type() == QEvent::Resize) {
        OnResize();
    }
    // False lets the resize go on to the panel's own handling.
    return false;
}

void TResizeHelper::OnResize()
{
    const QSlider* trackBar = TrackBar(panel_);
    // Halves round to even, as the platform's Round does.
    const int step = static_cast<int>(
        std::nearbyint(double(trackBar->width() - 25) / (trackBar->maximum() - trackBar->minimum())));
    for (int i = 0; i < LevelCount; ++i) {
        if (auto* label = panel_->findChild<QLabel*>(LabelName(panel_, i))) {
            // For a trackbar at x 10, 375 wide with range 0 to 7, step is 350 / 7 = 50, so label 2
            // with width 40 goes to 100 + 10 - 20 + 13 = 103.
            label->move(step * i + trackBar->x() - label->width() / 2 + 13, label->y());
        }
    }
}

void SetupLogLevelPanel(QWidget* panel)
{
    QSlider* trackBar = TrackBar(panel);
    const auto* notification = panel->findChild<QLabel*>(QStringLiteral("stLogLevelNotification"));
    KELVARA_ASSERT(notification != nullptr, "The log-level panel has no static text stLogLevelNotification");
    trackBar->setRange(0, llAll);

    KELVARA_ASSERT(panel->findChild<TResizeHelper*>(QString(), Qt::FindDirectChildrenOnly) == nullptr,
                   "The log-level panel has a resize handler already");
    auto* helper = new TResizeHelper(panel);

    for (int i = 0; i < LevelCount; ++i) {
        auto* label = new QLabel(QString::fromUtf8(LogLevelToString(static_cast<TLogLevel>(i)).data()), panel);
        label->adjustSize();
        label->move(label->x(), notification->y());
        label->setObjectName(LabelName(panel, i));
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        label->setVisible(true);
    }
    helper->OnResize();
}

}  // namespace kelvara
