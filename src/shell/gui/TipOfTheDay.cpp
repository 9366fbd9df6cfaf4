#include "shell/gui/TipOfTheDay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace kelvara {

namespace {

constexpr int StripHeight = 29;
constexpr int TextTop = 6;
constexpr int InkMargin = 2;
constexpr qreal MaxPictureWidth = 8192;

QToolButton* StripButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setFixedSize(19, 18);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TfTipOfTheDay::TfTipOfTheDay(const std::string& programFolder, QWidget* parent)
    : QWidget(parent), Tips_(programFolder)
{
    setObjectName(QStringLiteral("fTipOfTheDay"));
    setWindowTitle(QStringLiteral("Tip of the day"));
    setFixedHeight(StripHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    ScrollPanel = new QWidget(this);
    ScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
    ScrollTxt = new QWidget(ScrollPanel);
    ScrollTxt->setObjectName(QStringLiteral("ScrollTxt"));
    ScrollTxt->installEventFilter(this);
    ScrollTxt->setAttribute(Qt::WA_OpaquePaintEvent);  // it paints all of itself
    auto* scrollLayout = new QHBoxLayout(ScrollPanel);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    scrollLayout->addWidget(ScrollTxt);

    auto* rightPanel = new QWidget(this);
    rightPanel->setObjectName(QStringLiteral("TipsRightPanel"));
    rightPanel->setFixedWidth(66);
    bPrevious = StripButton(rightPanel, "bPrevious", QStringLiteral("Previous Tip"), QStyle::SP_ArrowLeft);
    bNext = StripButton(rightPanel, "bNext", QStringLiteral("Next Tip"), QStyle::SP_ArrowRight);
    bClose = StripButton(rightPanel, "bClose", QStringLiteral("Close Tips Panel"), QStyle::SP_TitleBarCloseButton);
    bPrevious->move(1, 4);
    bNext->move(22, 4);
    bClose->move(43, 4);
    connect(bPrevious, &QToolButton::clicked, this, [this] { bPreviousClick(bPrevious); });
    connect(bNext, &QToolButton::clicked, this, [this] { bPreviousClick(bNext); });
    connect(bClose, &QToolButton::clicked, this, [this] { hide(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ScrollPanel, 1);
    layout->addWidget(rightPanel);

    ScrollTimer = new QTimer(this);
    ScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
    ScrollTimer->setInterval(30);
    connect(ScrollTimer, &QTimer::timeout, this, &TfTipOfTheDay::ScrollTimerTimer);

    bNext->setEnabled(Tips_.ArrowsEnabled());
    bPrevious->setEnabled(Tips_.ArrowsEnabled());
    QWidget::hide();
}

void TfTipOfTheDay::turnOn(int& CurrentTip, bool& showTips)
{
    CurrentTip_ = &CurrentTip;
    showTips_ = &showTips;
    if (Tips_.Empty()) return;  // nothing to scroll: stay hidden and idle
    show();
    showTip();
}

void TfTipOfTheDay::showTip()
{
    if (CurrentTip_ && !Tips_.Empty()) startTip(Tips_.ShowTip(*CurrentTip_));
}

void TfTipOfTheDay::GetTip(bool Next)
{
    if (CurrentTip_ && !Tips_.Empty()) startTip(Tips_.GetTip(Next, *CurrentTip_));
}

void TfTipOfTheDay::startTip(const std::string& tip)
{
    StopScroll();
    cTip_ = QString::fromStdString(tip);
    // Laid out once per tip: the strip draws it 33 times a second.
    laidOutTip_.setText(cTip_);
    laidOutTip_.prepare(QTransform(), ScrollTxt->font());
    const QFontMetrics metrics = ScrollTxt->fontMetrics();
    tipWidth_ = metrics.horizontalAdvance(cTip_);
    // Where a tip drawn at x 0 has ink (glyphs may reach past their advance; the rows between
    // the highest and the lowest glyph, with a margin for smoothing), widened by the pixel it
    // stood to the right a tick earlier and by the column that comes in at the right.
    const QRect ink = metrics.boundingRect(cTip_);  // from the baseline
    const int left = std::min(0, ink.left());
    inkArea_ = QRect(left, TextTop + metrics.ascent() + ink.top() - InkMargin,
                     std::max(ink.right() + 1, tipWidth_) - left + 2, ink.height() + 2 * InkMargin);
    // Drawn once more into a picture, so that a tick copies pixels instead of setting every glyph
    // again; a tip too long for a picture of reasonable size is drawn as text.
    const qreal ratio = ScrollTxt->devicePixelRatioF();
    tipPicture_ = QPixmap();
    if (inkArea_.width() * ratio <= MaxPictureWidth) {
        tipPicture_ = QPixmap(inkArea_.size() * ratio);
        tipPicture_.setDevicePixelRatio(ratio);
        tipPicture_.fill(Qt::white);
        QPainter painter(&tipPicture_);
        painter.setPen(Qt::black);
        painter.drawStaticText(-inkArea_.left(), TextTop - inkArea_.top(), laidOutTip_);
    }
    ScrollTxt->setToolTip(cTip_);
    scrollPosition_ = ScrollTxt->width();  // just beyond the right edge
    ScrollTimer->start();
}

void TfTipOfTheDay::bPreviousClick(QObject* Sender)
{
    GetTip(Sender == bNext);
}

void TfTipOfTheDay::hide()
{
    if (showTips_) *showTips_ = false;
    const bool wasVisible = isVisible();
    QWidget::hide();
    StopScroll();
    if (wasVisible && parentWidget()) parentWidget()->setFixedHeight(std::max(0, parentWidget()->height() - height()));
    emit closed();
}

void TfTipOfTheDay::StopScroll()
{
    ScrollTimer->stop();
    ScrollTxt->update();
}

void TfTipOfTheDay::ScrollTimerTimer()
{
    --scrollPosition_;
    if (scrollPosition_ <= -tipWidth_) {
        ScrollTimer->stop();
        GetTip(true);
        return;
    }
    // Only where the tip has ink now or had it a tick ago, at once: a posted update (as scrolling
    // the pixels would post for the column coming in) wakes the event loop a second time.
    const QRect covered = inkArea_.translated(scrollPosition_, 0) & ScrollTxt->rect();
    if (!covered.isEmpty()) ScrollTxt->repaint(covered);
}

void TfTipOfTheDay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a strip that is on and showing scrolls: before turnOn there is no tip number to use.
    if (!CurrentTip_ || !isVisible() || Tips_.Empty()) return;
    StopScroll();
    scrollPosition_ = ScrollPanel->width();
    ScrollTimer->start();
}

bool TfTipOfTheDay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ScrollTxt && event->type() == QEvent::Paint) {
        paintTip();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfTipOfTheDay::paintTip()
{
    QPainter painter(ScrollTxt);
    painter.fillRect(ScrollTxt->rect(), Qt::white);
    if (!ScrollTimer->isActive()) return;  // stopped: the tip is erased
    if (!tipPicture_.isNull()) {
        painter.drawPixmap(inkArea_.topLeft() + QPoint(scrollPosition_, 0), tipPicture_);
        return;
    }
    painter.setPen(Qt::black);
    painter.drawStaticText(scrollPosition_, TextTop, laidOutTip_);
}

}  // namespace kelvara
