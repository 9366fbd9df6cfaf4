/*
 * Builds a help column of labels and a close button, and turns mouse releases into calls of one
 * OnClick handler. Releases on the labels arrive through the event filter and go on by mainClick
 * with the label as sender; those on the background come through mouseReleaseEvent with the panel
 * itself as sender. Closing hides the panel and takes its width off the parent area.
 */
#include "shell/gui/HelpPanel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/gui/HelpPicture.h"

namespace kelvara {

namespace {

constexpr int BorderWidth = 8;
constexpr int PictureSize = 48;
const QColor Background(248, 245, 243);

QLabel* PanelLabel(QWidget* parent, const char* name, const QString& text, int tag)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The number is stored as a dynamic property, so whoever receives the label as sender can read
    // it back.
    label->setProperty("Tag", tag);
    return label;
}

// The two texts that lead somewhere look like links.
void LinkStyle(QLabel* label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 204));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
}

bool IsLeftRelease(const QEvent* event)
{
    // The type is tested first, since the cast to a mouse event is valid only for such types.
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

ThelpPanelForm::ThelpPanelForm(QWidget* parent) : TBaseForm<QWidget>(parent)
{
    setObjectName(QStringLiteral("helpPanelForm"));
    setProperty("Tag", 11);
    // A plain child widget does not paint its palette's window colour unless this is on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Background);
    setPalette(palette);
    setCursor(Qt::PointingHandCursor);

    Image = PanelLabel(this, "Image", {}, 11);
    Image->setPixmap(HelpPicture(font(), PictureSize));
    heading = PanelLabel(this, "heading", QStringLiteral("Need Help?"), 11);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // A 12 point font gives a 15 point heading.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    prompt = PanelLabel(this, "prompt",
                        QStringLiteral("Click here to email your questions and %s settings directly to Quorvane Support"),
                        11);
    prompt->setWordWrap(true);
    helpLabel = PanelLabel(this, "helpLabel", QStringLiteral("\nOpen Help File"), 0);
    LinkStyle(helpLabel);
    OnlineSupportLabel = PanelLabel(this, "OnlineSupportLabel", QStringLiteral("\nOnline Support"), 8);
    LinkStyle(OnlineSupportLabel);
    questionLabel = PanelLabel(this, "questionLabel", QStringLiteral("Your %s question:"), 11);
    // Hidden explicitly, so showing the panel does not bring it up; it also stays out of the
    // layout and the click filter below.
    questionLabel->hide();

    bClose = new QToolButton(this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setToolTip(QStringLiteral("Close Help and Chat Panel"));
    bClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    bClose->setIconSize(QSize(12, 12));
    // The button would otherwise inherit the panel's pointing hand.
    bClose->setCursor(Qt::ArrowCursor);
    connect(bClose, &QToolButton::clicked, this, &ThelpPanelForm::bCloseClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    for (QLabel* label : {Image, heading, prompt, helpLabel, OnlineSupportLabel}) {
        layout->addWidget(label);
        label->installEventFilter(this);
    }
    layout->addSpacing(BorderWidth);
    layout->addWidget(bClose, 0, Qt::AlignHCenter);
    // The stretch takes up spare height and keeps the contents at the top.
    layout->addStretch(1);
}

void ThelpPanelForm::mainClick(QObject* Sender)
{
    if (OnClick) OnClick(Sender);
}

void ThelpPanelForm::bCloseClick()
{
    hide();
    QWidget* area = parentWidget();
    if (!area) return;
    // Hiding does not change the width, so it can still be subtracted: an area of 300 with a panel
    // of 180 shrinks to 120, and one of 180 reaches 0 and is hidden.
    const int rest = area->width() - width();
    area->setFixedWidth(std::max(0, rest));
    // An area left empty goes too, and with it the splitter handle beside it.
    if (rest <= 0) area->hide();
}

bool ThelpPanelForm::eventFilter(QObject* watched, QEvent* event)
{
    if (IsLeftRelease(event) && watched->isWidgetType()) {
        // A release dragged off the control clicks nothing, not even the background.
        if (static_cast<QWidget*>(watched)->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            mainClick(watched);
        // Consumed even when nothing was clicked: a label ignores the release, which would then
        // pass to the panel and could call OnClick again with the wrong sender.
        return true;
    }
    return TBaseForm<QWidget>::eventFilter(watched, event);
}

void ThelpPanelForm::mouseReleaseEvent(QMouseEvent* event)
{
    // The background: the form's own click event, with the panel as sender.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Without a handler the click has no effect but still counts as handled; other buttons and
        // releases outside the panel go to the base class.
        if (OnClick) OnClick(this);
        return;
    }
    TBaseForm<QWidget>::mouseReleaseEvent(event);
}

}  // namespace kelvara
