/*
 * Shows the log-level dialog and checks its geometry, how it follows a resize, the level it holds
 * and what its buttons return. Widgets are found by object name, so renaming one breaks these
 * tests. The level labels are not designed but generated by SetupLogLevelPanel, which names them
 * from the panel's name and the level; the last test calls it directly on bare panels to show what
 * it demands. Expected positions are computed from the label's real width, since the fonts differ
 * between systems.
 */
#include "Common/gui/LogLevelDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include "Common/gui/LogLevelPanel.h"
#include "platform/Exception.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

// The index is the slider's position, so the order must be kept: FullDebug is at 5, the value
// expected for llFullDebug.
const char* const LevelNames[] = {"None", "Error", "Warn", "Info", "Debug", "FullDebug", "Disabled", "All"};

class LogLevelDialogTest : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget is made.
    static void SetUpTestSuite() { test::EnsureQtApplication<QApplication>(); }

    // Records a failure but still returns null, so a caller has to check before it uses the
    // pointer. The search goes through nested children too.
    template <class W>
    static W* child(const QWidget& parent, const char* name)
    {
        auto* widget = parent.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The horizontal centre of a level label, relative to the trackbar's left.
    static int centreOffset(const QWidget& panel, const QSlider& trackBar, int level)
    {
        const auto* label =
            child<QLabel>(panel, ("lblpnlLogLevel_" + std::string(LevelNames[level])).c_str());
        // The value for a missing label cannot pass for a real position, as the smallest one
        // expected is 13.
        return label ? label->x() + label->width() / 2 - trackBar.x() : -1;
    }
};

// The designed layout, where the label fits in front of the trackbar. A label wider than designed
// (Tahoma is missing and its stand-in is wider, as on most Linux systems) moves the trackbar and
// OK right by what it lacks, and the dialog grows by as much.
TEST_F(LogLevelDialogTest, DesignedLayout)
{
    TfrmLogLevel dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Set Log Level");
    EXPECT_EQ(dialog.font().pixelSize(), 11);

    const auto* panel = child<QWidget>(dialog, "pnlLogLevel");
    const auto* label = child<QLabel>(dialog, "lblLogLevel");
    const auto* trackBar = child<QSlider>(dialog, "tbLogLevel");
    const auto* notification = child<QLabel>(dialog, "stLogLevelNotification");
    const auto* ok = child<QPushButton>(dialog, "btnOk");
    const auto* cancel = child<QPushButton>(dialog, "btnCancel");
    ASSERT_TRUE(panel && label && trackBar && notification && ok && cancel);
    EXPECT_EQ(label->text(), "Application LogLevel");
    EXPECT_EQ(label->pos(), QPoint(0, 8));
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    // What the label lacks in front of the designed trackbar position 112, with a gap of 6. A
    // label 106 wide or less gives 0; one 120 wide gives 14, and the dialog becomes 571 wide.
    const int room = std::max(0, label->width() + 6 - 112);
    EXPECT_LT(label->geometry().right(), trackBar->x());
    EXPECT_EQ(dialog.size(), QSize(557 + room, 105));
    EXPECT_EQ(panel->geometry(), QRect(8, 8, 537 + room, 62));
    EXPECT_EQ(trackBar->geometry(), QRect(112 + room, 3, 401, 33));
    EXPECT_EQ(trackBar->minimum(), 0);
    EXPECT_EQ(trackBar->maximum(), 7);
    EXPECT_EQ(trackBar->pageStep(), 1);
    EXPECT_EQ(notification->geometry(), QRect(160, 42, 240, 17));
    EXPECT_EQ(notification->text(), "INFO: labels are generated and arranged in code");
    EXPECT_FALSE(notification->isVisible());
    EXPECT_EQ(ok->geometry(), QRect(112 + room, 76, 75, 25));
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->geometry(), QRect(360 + room, 76, 75, 25));
    EXPECT_EQ(cancel->text(), "Cancel");
}

TEST_F(LogLevelDialogTest, LabelsSitUnderTheirTicks)
{
    TfrmLogLevel dialog;
    dialog.show();
    const auto& panel = *child<QWidget>(dialog, "pnlLogLevel");
    const auto& trackBar = *child<QSlider>(dialog, "tbLogLevel");
    const auto& notification = *child<QLabel>(dialog, "stLogLevelNotification");
    // A trackbar 401 wide: step (401 - 25) / 7 = 53.7, rounded to 54.
    for (int level = 0; level < 8; ++level) {
        const auto* label =
            child<QLabel>(panel, ("lblpnlLogLevel_" + std::string(LevelNames[level])).c_str());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), LevelNames[level]);
        EXPECT_EQ(label->y(), notification.y());
        EXPECT_TRUE(label->isVisible());
        // Level 0 sits at 13 and level 7 at 54 * 7 + 13 = 391. One pixel of tolerance allows for
        // halving an odd label width.
        EXPECT_NEAR(centreOffset(panel, trackBar, level), 54 * level + 13, 1) << LevelNames[level];
    }
    const auto* none = child<QLabel>(panel, "lblpnlLogLevel_None");
    EXPECT_EQ(none->x(), trackBar.x() - none->width() / 2 + 13);

    // Wider: the trackbar and Cancel follow the right edge and the labels spread out.
    const int left = trackBar.x(), okLeft = child<QPushButton>(dialog, "btnOk")->x();
    // Taken before the resize, because the widgets themselves report their new positions
    // afterwards.
    const int cancelLeft = child<QPushButton>(dialog, "btnCancel")->x(), panelWidth = panel.width();
    dialog.resize(dialog.width() + 140, 105);
    EXPECT_EQ(trackBar.width(), 401 + 140);
    EXPECT_EQ(trackBar.x(), left);
    EXPECT_EQ(panel.width(), panelWidth + 140);
    EXPECT_EQ(child<QPushButton>(dialog, "btnCancel")->x(), cancelLeft + 140);
    EXPECT_EQ(child<QPushButton>(dialog, "btnOk")->x(), okLeft);
    EXPECT_NEAR(centreOffset(panel, trackBar, 7), 74 * 7 + 13, 1);  // (541 - 25) / 7 = 73.7
}

TEST_F(LogLevelDialogTest, LevelRoundTripAndButtons)
{
    TfrmLogLevel dialog;
    dialog.SetLogLevel(llFullDebug);
    EXPECT_EQ(dialog.GetLogLevel(), llFullDebug);
    EXPECT_EQ(child<QSlider>(dialog, "tbLogLevel")->value(), 5);

    // exec blocks until the dialog closes, so the click is queued first and runs inside the
    // dialog's own event loop.
    QTimer::singleShot(0, [&dialog] { dialog.findChild<QPushButton*>("btnOk")->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    QTimer::singleShot(0, [&dialog] { dialog.findChild<QPushButton*>("btnCancel")->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(LogLevelDialogTest, PanelSetUpRules)
{
    // Has a label but no trackbar; the next panel has the trackbar but no notification label.
    // Either lack must be refused.
    QWidget missingTrackBar;
    new QLabel(&missingTrackBar);
    EXPECT_THROW(SetupLogLevelPanel(&missingTrackBar), EAssertionFailed);

    QWidget missingText;
    (new QSlider(&missingText))->setObjectName("tbLogLevel");
    EXPECT_THROW(SetupLogLevelPanel(&missingText), EAssertionFailed);

    QWidget panel;
    // The panel's name becomes part of the generated names: p gives lblp_FullDebug.
    panel.setObjectName("p");
    (new QSlider(&panel))->setObjectName("tbLogLevel");
    (new QLabel(&panel))->setObjectName("stLogLevelNotification");
    SetupLogLevelPanel(&panel);
    EXPECT_NE(panel.findChild<QLabel*>("lblp_FullDebug"), nullptr);
    // A panel that already has its labels must not be set up a second time.
    EXPECT_THROW(SetupLogLevelPanel(&panel), EAssertionFailed);
}

}  // namespace
}  // namespace kelvara
