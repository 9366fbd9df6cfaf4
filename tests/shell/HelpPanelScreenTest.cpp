// The help panel as a person sees it on a real X display, in the 190-pixel area the main window
// gives it. The grab is kept as help-panel.png in the build folder.
#include "shell/gui/HelpPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QToolButton>


#include <gtest/gtest.h>

#include "support/QtApplication.h"
#include "support/ScreenTest.h"

namespace kelvara {
namespace {

// The number of pixels of a colour in a rectangle of the image.
int Count(const QImage& image, const QRect& rect, bool (*matches)(QRgb))
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (matches(image.pixel(x, y))) ++count;
    return count;
}

using HelpPanelOnScreen = test::ScreenTest<QApplication>;

TEST_F(HelpPanelOnScreen, ItsTextsFitTheAreaOnItsOwnBackground)
{
    QWidget area;
    area.setFixedSize(190, 420);
    auto* layout = new QHBoxLayout(&area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = createForm<ThelpPanelForm>(&area);
    panel->prompt->setText(panel->prompt->text().replace(QStringLiteral("%s"), QStringLiteral("Kelvara")));
    layout->addWidget(panel);
    area.show();
    test::WaitFor([] { return false; }, 300);
    const QImage image = area.screen()->grabWindow(area.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QStringLiteral("help-panel.png"));
    ASSERT_EQ(image.size(), QSize(190, 420));

    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(248, 245, 243));
    EXPECT_EQ(QColor(image.pixel(95, 415)), QColor(248, 245, 243));
    for (QWidget* control : std::initializer_list<QWidget*>{panel->Image, panel->heading, panel->prompt,
                                                            panel->helpLabel, panel->OnlineSupportLabel, panel->bClose}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect rect(control->mapTo(&area, QPoint(0, 0)), control->size());
        EXPECT_TRUE(QRect(0, 0, 190, 420).contains(rect));
        EXPECT_GT(Count(image, rect, [](QRgb p) { return qGray(p) < 160; }), 0) << "nothing drawn";
        if (auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap())
            EXPECT_LE(label->heightForWidth(rect.width()), rect.height()) << "cut off";
        else
            EXPECT_LE(control->sizeHint().width(), rect.width()) << "cut off";
    }
    const QRect link(panel->helpLabel->mapTo(&area, QPoint(0, 0)), panel->helpLabel->size());
    EXPECT_GT(Count(image, link, [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 100; }), 0) << "not a link's blue";
}

}  // namespace
}  // namespace kelvara
