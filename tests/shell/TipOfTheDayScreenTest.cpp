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

// A strip as wide as its window over the tips of programFolder, shown and turned on; the test
// ticks it by hand.
struct ShownStrip {
    explicit ShownStrip(const std::string& programFolder)
    {
        window.resize(500, 29);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        strip = new TfTipOfTheDay(programFolder, &window);
        layout->addWidget(strip);
        strip->ScrollTimer->setInterval(3600 * 1000);
        window.show();
        Settle();
        strip->turnOn(current, showTips);
        Settle();
    }
    QWidget window;
    TfTipOfTheDay* strip;
    int current = 0;
    bool showTips = true;
};

using TipOfTheDayOnScreen = test::ScreenTest<QApplication>;

TEST_F(TipOfTheDayOnScreen, TheTipMovesLeftOnePixelATickAndAResizeRestartsItAtTheRightEdge)
{
    root().writeFile("program/TIPS.TXT", "\tMMMM Participants, zones and business hours\n\tSecond\n");
    ShownStrip shown((root() / "program").string() + "/");
    QWidget& window = shown.window;
    TfTipOfTheDay* strip = shown.strip;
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

// A tick paints only where the tip has ink: what the screen shows after many ticks must be what a
// paint of the whole strip shows, for a tip drawn from its picture and for one too long for it.
TEST_F(TipOfTheDayOnScreen, TicksLeaveWhatAWholePaintShows)
{
    struct Case {
        const char* name;
        std::string tip;
    };
    const Case cases[] = {
        {"picture", "\tfly jiggly Wq/ @ MMMM Participants, zones and business hours"},
        {"text", "\t" + std::string(3000, 'W') + " end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root().writeFile("program/TIPS.TXT", c.tip + "\n");
        ShownStrip shown((root() / "program").string() + "/");
        TfTipOfTheDay* strip = shown.strip;
        const int width = strip->ScrollTxt->width();
        for (const int ticks : {width / 2, width / 2 + 7, width + 40}) {
            while (strip->ScrollPosition() > width - ticks) strip->ScrollTimerTimer();
            const std::string name = std::string(c.name) + "-" + std::to_string(ticks);
            const QImage ticked = Grab(*strip, (name + "-ticked").c_str());
            EXPECT_NE(LeftmostInk(ticked), -1);
            strip->ScrollTxt->repaint();
            EXPECT_EQ(ticked, Grab(*strip, (name + "-whole").c_str())) << "after " << ticks << " ticks";
        }
    }
}

}  // namespace
}  // namespace kelvara
