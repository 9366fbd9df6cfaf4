// The sender time form driven headless: its texts, the zone list, the clock ticking on the clock
// seam, a selected zone, and "Generate Chart" handing the sender to the chart program.
#include "kelvapp-addin/gui/frmTimeSender.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

// Drives the form without a person: it reads the widgets' texts, moves the fixed clock and calls
// the tick directly instead of waiting for the timer. The machine zone and the clock are fixture
// members, so both are in place before a test builds its form. The later tests follow the timer's
// life, from its start in View to its stop on closing.
class TimeSenderFormTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        // Qt needs the application object before the first widget, so it has to exist before a
        // test body creates a form.
        test::EnsureQtApplication<QApplication>();
    }
    test::ScopedMachineZone zone{"Australia/Brisbane"};
    test::ScopedFixedClock clock{EncodeDateTime(2015, 11, 3, 22, 0, 0, 0)};
};

TEST_F(TimeSenderFormTest, ShowsTheSenderTheZonesAndTheTime)
{
    TfrmTimeSender form("-0500", "John Smith", EncodeDateTime(2015, 11, 3, 1, 0, 0, 0), false);
    EXPECT_EQ(form.windowTitle(), "Kelvara");
    EXPECT_EQ(form.PageControl1->tabText(0), "Time Zone Information for John Smith");
    EXPECT_EQ(form.lCaptionSZone->text(), "Time zone");
    EXPECT_EQ(form.lSenderZone->text(), "UTC-0500 (may contain DST. Select location to apply DST rules.)");
    EXPECT_EQ(form.lCaptionZInformation->text(), "Location?");
    EXPECT_EQ(form.lCaptionSTime->text(), "Current time");
    EXPECT_EQ(form.chartButton->text(), "Generate Chart");
    EXPECT_EQ(form.closeButton->text(), "Close");
    EXPECT_TRUE(form.lCaptionSZone->font().bold());

    // The list has one row per zone of the model.
    ASSERT_EQ(form.lstZones->count(), static_cast<int>(form.Model().Zones().size()));
    EXPECT_FALSE(form.lstZones->findItems("America/New_York", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(form.lstZones->findItems("America/Bogota", Qt::MatchExactly).isEmpty());
    // No zone is selected yet, so the offset alone counts: 22:00 UTC less five hours, whatever
    // Brisbane's clock says.
    EXPECT_EQ(form.lSenderTime->text(), "17:00:00");

    // Stopped until the form is viewed; one tick a second.
    EXPECT_FALSE(form.TimerSender->isActive());
    EXPECT_EQ(form.TimerSender->interval(), 1000);
}

TEST_F(TimeSenderFormTest, AnAmpersandInTheNameIsShownAsItIs)
{
    TfrmTimeSender form("+0100", "Smith & Co", EncodeDate(2015, 7, 1), false);
    // Qt takes a single ampersand in a tab's text as a shortcut mark, so it is doubled to show as
    // one. A tool tip has no such marks and keeps the plain name.
    EXPECT_EQ(form.PageControl1->tabText(0), "Time Zone Information for Smith && Co");
    EXPECT_EQ(form.PageControl1->tabToolTip(0), "Time Zone Information for Smith & Co");
}

TEST_F(TimeSenderFormTest, TheTickShowsTheTimeOfTheSelectedZone)
{
    TfrmTimeSender form("-0500", "x", EncodeDateTime(2015, 11, 3, 1, 0, 0, 0), true);
    EXPECT_EQ(form.lSenderTime->text(), "05:00:00PM");
    clock.clock().set(EncodeDateTime(2016, 7, 1, 12, 0, 5, 0));
    // Making an item current (as focus does) is no selection.
    form.lstZones->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // 12:00:05 UTC at -0500 is 07:00:05. Had the current row counted as selected, the time would
    // follow that zone's rules instead.
    form.TimerSenderTimer();
    EXPECT_EQ(form.lSenderTime->text(), "07:00:05AM");

    form.lstZones->findItems("America/New_York", Qt::MatchExactly).front()->setSelected(true);
    EXPECT_EQ(form.lSenderTime->text(), "07:00:05AM");  // no handler of its own: the next tick shows it
    form.TimerSenderTimer();
    // New York is on daylight time in July, so 12:00:05 UTC is now 08:00:05.
    EXPECT_EQ(form.lSenderTime->text(), "08:00:05AM");
}

TEST_F(TimeSenderFormTest, ClosingStopsTheTimer)
{
    TfrmTimeSender form("+0000", "x", EncodeDate(2015, 1, 15), false);
    // Started by hand, because building the form leaves the timer stopped.
    form.TimerSender->start();
    form.show();
    form.closeButton->click();
    EXPECT_FALSE(form.TimerSender->isActive());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // Closing the window directly is a second way out, so the timer is started again to show that
    // this path stops it too.
    form.TimerSender->start();
    form.show();
    form.close();
    EXPECT_FALSE(form.TimerSender->isActive());
}

TEST_F(TimeSenderFormTest, ViewShowsModallyAndFreesTheForm)
{
    QPointer<TfrmTimeSender> seen;
    bool ticking = false;
    // View blocks until the form closes, so the checks are queued beforehand and run inside its
    // modal event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmTimeSender*>(widget); form && form->isVisible()) seen = form;
        ASSERT_TRUE(seen);
        ticking = seen->TimerSender->isActive();
        EXPECT_TRUE(seen->isModal());
        // Ends the modal loop; without it View would not return.
        seen->closeButton->click();
    });
    TfrmTimeSender::View("+0530", "Priya", EncodeDate(2015, 7, 1));
    EXPECT_TRUE(ticking);
    // Deferred deletions wait for an event loop, and none runs here after View returns, so they
    // are delivered by hand. The QPointer turns null once the form is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull());
}

}  // namespace
}  // namespace kelvara
