// The ticker as a person sees it on a real X display: the tip moves left one pixel a tick, and a
// resize starts it again from the right edge. The grabs are kept as PNG files in the build folder.
#include "shell/gui/TipOfTheDay.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

#include <gtest/gtest.h>

#include "support/QtApplication.h"
#include "support/ScreenTest.h"

namespace kelvara {
namespace {

// Lets the window system show what was asked.
void Settle()
{
    test::WaitFor([] { return false; }, 150);
}

// The text area as the screen shows it.
QImage Grab(TfTipOfTheDay& strip, const char* name)
{
    QCoreApplication::processEvents();
    QWidget* area = strip.ScrollTxt;
    const QPoint origin = area->mapTo(area->window(), QPoint(0, 0));
    const QImage image = area->screen()
                             ->grabWindow(area->window()->winId(), origin.x(), origin.y(), area->width(), area->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromLatin1("tips-%1.png").arg(QString::fromLatin1(name)));
    return image;
}

// The leftmost column with a dark pixel; -1 when the area is blank.
int LeftmostInk(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) return x;
    return -1;
}

using TipOfTheDayOnScreen = test::ScreenTest<QApplication>;

TEST_F(TipOfTheDayOnScreen, TheTipMovesLeftOnePixelATickAndAResizeRestartsItAtTheRightEdge)
{
    root().writeFile("program/TIPS.TXT", "\tMMMM Participants, zones and business hours\n\tSecond\n");
    QWidget window;
    window.resize(500, 29);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new TfTipOfTheDay((root() / "program").string() + "/", &window);
    layout->addWidget(strip);
    strip->ScrollTimer->setInterval(3600 * 1000);  // the test ticks by hand
    window.show();
    Settle();
    int current = 0;
    bool showTips = true;
    strip->turnOn(current, showTips);
    Settle();
    EXPECT_EQ(LeftmostInk(Grab(*strip, "start")), -1);  // just beyond the right edge

    const int width = strip->ScrollTxt->width();
    for (int i = 0; i < width - 100; ++i) strip->ScrollTimerTimer();
    const int first = LeftmostInk(Grab(*strip, "tick0"));
    ASSERT_GT(first, 0);
    for (int tick = 1; tick <= 3; ++tick) {
        strip->ScrollTimerTimer();
        EXPECT_EQ(LeftmostInk(Grab(*strip, ("tick" + std::to_string(tick)).c_str())), first - tick);
    }

    window.resize(600, 29);
    Settle();
    EXPECT_EQ(strip->ScrollPosition(), strip->ScrollPanel->width());
    EXPECT_EQ(strip->cTip(), QStringLiteral("MMMM Participants, zones and business hours"));
    EXPECT_EQ(LeftmostInk(Grab(*strip, "resized")), -1);
    for (int i = 0; i < 5; ++i) strip->ScrollTimerTimer();
    const int entering = LeftmostInk(Grab(*strip, "entering"));
    EXPECT_GE(entering, strip->ScrollTxt->width() - 6);
}

}  // namespace
}  // namespace kelvara
