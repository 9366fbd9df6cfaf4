/*
 * Drives the tip strip through its buttons, resizes and direct calls of its tick, so that no test
 * waits for the timer. The path is the same each time: the tips are written to TIPS.TXT in a
 * temporary program folder, a strip is built over that folder, and turnOn starts it. The tip
 * number and the show flag belong to the caller, and the strip writes its changes back to them, so
 * they must live as long as the strip is in use.
 */
#include "shell/gui/TipOfTheDay.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include <gtest/gtest.h>

#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

// The strip in a bottom panel of its own, as the main window places it.
class TipOfTheDayTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        test::TempEnvironmentTest::SetUp();
        test::EnsureQtApplication<QApplication>();
    }
    // Writes the tips before any strip is built over them. The folder is returned with a trailing
    // slash because the file name is appended to it as it stands.
    std::string folderWith(const std::string& tips)
    {
        root().writeFile("program/TIPS.TXT", tips);
        return (root() / "program").string() + "/";
    }
};

TEST_F(TipOfTheDayTest, WithoutTipsTheStripStaysHiddenAndIdle)
{
    for (const char* content : {"", "\r\n \r\n"}) {
        SCOPED_TRACE(testing::PrintToString(content));
        QWidget panel;
        auto* strip = new TfTipOfTheDay(folderWith(content), &panel);
        panel.show();
        int current = 0;
        bool showTips = true;
        strip->turnOn(current, showTips);
        panel.resize(500, 60);
        // Both the panel and the strip change size after turnOn, since a resize restarts a strip
        // that has tips and must not wake an empty one.
        strip->resize(400, 29);
        EXPECT_FALSE(strip->isVisible());
        EXPECT_FALSE(strip->ScrollTimer->isActive());
        EXPECT_EQ(current, 0);
    }
}

TEST_F(TipOfTheDayTest, AResizeBeforeTurnOnStartsNothing)
{
    TfTipOfTheDay strip(folderWith("\tA\n\tB\n"));
    strip.show();
    strip.resize(300, 29);
    EXPECT_FALSE(strip.ScrollTimer->isActive());
}

TEST_F(TipOfTheDayTest, TurnOnShowsTheStoredTipAndTheArrowsStepThroughThem)
{
    QWidget panel;
    panel.resize(400, 60);
    auto* layout = new QVBoxLayout(&panel);
    auto* strip = new TfTipOfTheDay(folderWith("\tA\n\tB\n\tC\n"), &panel);
    layout->addWidget(strip);
    panel.show();
    // The stored number may lie beyond the last tip: 7 % 3 is 1, which picks the second tip, B,
    // and 2 is written back.
    int current = 7;
    bool showTips = true;
    strip->turnOn(current, showTips);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->ScrollTimer->isActive());
    EXPECT_EQ(strip->ScrollTimer->interval(), 30);
    EXPECT_EQ(strip->cTip(), QStringLiteral("B"));
    EXPECT_EQ(strip->ScrollPosition(), strip->ScrollTxt->width());
    EXPECT_EQ(strip->ScrollTxt->toolTip(), QStringLiteral("B"));
    EXPECT_EQ(current, 2);
    EXPECT_TRUE(strip->bNext->isEnabled());

    strip->bNext->click();
    EXPECT_EQ(strip->cTip(), QStringLiteral("C"));
    strip->bNext->click();
    EXPECT_EQ(strip->cTip(), QStringLiteral("A"));
    strip->bPrevious->click();
    EXPECT_EQ(strip->cTip(), QStringLiteral("C"));

    // The tip that has left on the left gives way to the next one.
    while (strip->cTip() == QStringLiteral("C")) strip->ScrollTimerTimer();
    EXPECT_EQ(strip->cTip(), QStringLiteral("A"));
    EXPECT_EQ(strip->ScrollPosition(), strip->ScrollTxt->width());

    // Taken before the click, because closing the strip takes its height off the panel.
    const int panelHeight = panel.height();
    strip->bClose->click();
    EXPECT_FALSE(showTips);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(strip->ScrollTimer->isActive());
    EXPECT_EQ(panel.height(), panelHeight - strip->height());

    // A closed strip stays idle when the window is resized.
    QResizeEvent resize(QSize(strip->width() + 40, strip->height()), strip->size());
    // Sent directly, because Qt holds back the resize event of a hidden widget until it is shown.
    QApplication::sendEvent(strip, &resize);
    EXPECT_FALSE(strip->ScrollTimer->isActive());
}

TEST_F(TipOfTheDayTest, ASingleTipDisablesBothArrows)
{
    TfTipOfTheDay strip(folderWith("\tOnly\n"));
    EXPECT_FALSE(strip.bNext->isEnabled());
    EXPECT_FALSE(strip.bPrevious->isEnabled());
    EXPECT_EQ(strip.bClose->toolTip(), QStringLiteral("Close Tips Panel"));
}

}  // namespace
}  // namespace kelvara
