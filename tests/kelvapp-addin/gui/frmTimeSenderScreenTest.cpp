// The sender time form as a person sees it on a real X display: every text fits its widget, and the
// form is grabbed to a PNG (in the folder named by KELVARA_SCREENSHOTS when set, to look at).
#include "kelvapp-addin/gui/frmTimeSender.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include <cstdlib>

#include "support/ScreenTest.h"

namespace kelvara {
namespace {

// Measures the laid-out form with its real fonts: texts against the room their widgets give them,
// and the window against the screen. Both tests show the form and wait until its window is exposed
// before they read any geometry, since sizes are not settled earlier. Each can also leave a
// picture behind for a person to look at.
class TimeSenderScreenTest : public test::ScreenTest<QApplication> {};

TEST_F(TimeSenderScreenTest, TextsFitAndTheFormIsGrabbed)
{
    test::ScopedFixedClock clock(EncodeDateTime(2015, 11, 3, 22, 0, 0, 0));
    // With the designator style the clock reads 05:00:00PM instead of 17:00:00, so the time label
    // is measured with the longer text.
    TfrmTimeSender form("-0500", "John Smith", EncodeDateTime(2015, 11, 3, 1, 0, 0, 0), true);
    form.show();
    ASSERT_TRUE(test::WaitFor([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 3000));
    // The condition never holds, so this just lets 300 ms pass before anything is measured.
    test::WaitFor([] { return false; }, 300);

    for (QLabel* label : {form.lCaptionSZone, form.lSenderZone, form.lCaptionZInformation, form.lCaptionSTime,
                          form.lSenderTime}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // contentsRect leaves out the label's frame and margins, so it is the room the text really
        // has.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_LE(label->fontMetrics().height(), label->contentsRect().height());
    }
    // Strictly less, because a button's width also has to hold its border.
    for (QPushButton* button : {form.chartButton, form.closeButton})
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width());
    EXPECT_GE(form.PageControl1->tabBar()->tabRect(0).width(),
              form.PageControl1->tabBar()->fontMetrics().horizontalAdvance(form.PageControl1->tabText(0)));
    // The list shows several zones at once, and every zone name in full.
    const QRect first = form.lstZones->visualItemRect(form.lstZones->item(0));
    EXPECT_GE(form.lstZones->viewport()->height(), 3 * first.height());
    for (int i = 0; i < form.lstZones->count(); ++i)
        EXPECT_LE(form.lstZones->fontMetrics().horizontalAdvance(form.lstZones->item(i)->text()),
                  form.lstZones->viewport()->width());
    // Centred on the screen.
    const QPoint centre = form.screen()->availableGeometry().center();
    // manhattanLength adds the horizontal and vertical distance: 25 pixels across and 15 down make
    // 40 and still pass.
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 40);

    const QPixmap shot = form.grab();
    EXPECT_FALSE(shot.isNull());
    // The result of save is not checked, so a folder that cannot be written does not fail the
    // test.
    if (const char* folder = std::getenv("KELVARA_SCREENSHOTS")) shot.save(QString(folder) + "/time-sender.png");
}

TEST_F(TimeSenderScreenTest, ALongSendersNameKeepsTheFormOnTheScreen)
{
    std::string name;
    while (name.size() < 10000) name += "\"Very Long Sender\" /UNINSTALL ";
    TfrmTimeSender form("+0100", name, EncodeDate(2015, 7, 1), false);
    form.show();
    ASSERT_TRUE(test::WaitFor([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 3000));
    EXPECT_LE(form.frameGeometry().width(), form.screen()->availableGeometry().width());
    EXPECT_LE(form.width(), 600);
    // The window stays narrow, yet the tool tip still carries the name in full.
    EXPECT_EQ(form.PageControl1->tabToolTip(0).toStdString(), "Time Zone Information for " + name);
    if (const char* folder = std::getenv("KELVARA_SCREENSHOTS"))
        form.grab().save(QString(folder) + "/time-sender-long-name.png");
}

}  // namespace
}  // namespace kelvara
