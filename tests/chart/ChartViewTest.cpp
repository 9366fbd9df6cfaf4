// The chart view and its refresh timer, headless.
#include "chart/gui/ChartView.h"

#include "chart/ChartPage.h"
#include "chart/ChartRefresh.h"
#include "chart/ZoneRules.h"
#include "shell/ShellOpen.h"
#include "chart/ChartFixtures.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Exception.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"
#include "support/RecordingShellOpen.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvara {
namespace {

using test::RecordingShellOpen;

// Answers mrOk at once, so code under test that asks or tells the user something never waits for a
// click. Only the message text is kept, in the order shown; the other arguments are dropped.
class RecordingDialogs final : public TMessageDialogs {
public:
    int Show(const std::string&, const std::string& text, TMsgDlgType, unsigned, int) override
    {
        shown.push_back(text);
        return mrOk;
    }
    std::vector<std::string> shown;
};

// Returns a copy, so a test may alter its inputs freely. An unknown name marks the test as failed
// but does not stop it: the caller goes on with an empty fixture.
test::ChartFixture Fixture(const std::string& name)
{
    for (const test::ChartFixture& f : test::ChartFixtures())
        if (f.name == name)
            return f;
    ADD_FAILURE() << "no fixture " << name;
    return {};
}

// Searching resumes one character after each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

using test::WaitFor;

class ChartViewTest : public test::LoggingTestBase {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication<QApplication>(); }
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        // The dialogs object is a member of the fixture, so TearDown must withdraw this pointer
        // before the fixture is destroyed.
        TMessageDialogs::setCurrent(&dialogs);
    }
    void TearDown() override
    {
        TMessageDialogs::setCurrent(nullptr);
        LoggingTestBase::TearDown();
    }

    RecordingDialogs dialogs;
    RecordingShellOpen shellOpen;
    TZoneRules zones;
};

TEST_F(ChartViewTest, BuildingTwiceUnchangedWritesTheViewOnce)
{
    TChartView view(shellOpen);
    int writes = 0;
    // Counts change signals rather than calls. One write may raise several, so the test compares
    // the count before and after the second call instead of expecting a fixed number.
    QObject::connect(view.document(), &QTextDocument::contentsChanged, [&] { ++writes; });
    const TChartInputs in = Fixture("three-rows").inputs();
    EXPECT_TRUE(view.showChartPage(BuildChartPage(in, zones).page));
    const int afterFirst = writes;
    EXPECT_GT(afterFirst, 0);
    // The page is built afresh from the same inputs, so what is recognised as unchanged is its
    // content, not the string object.
    EXPECT_FALSE(view.showChartPage(BuildChartPage(in, zones).page));
    EXPECT_EQ(writes, afterFirst);
    EXPECT_EQ(view.lastChartPage(), Fixture("three-rows").golden());
}

TEST_F(ChartViewTest, RewritingAChangedPageKeepsTheScrollPositions)
{
    TChartView view(shellOpen);
    view.resize(300, 120);
    view.show();
    TChartInputs in = Fixture("three-rows").inputs();
    // The large font together with the small window gives both scroll bars enough range for the
    // positions set below.
    in.fontSize = 20;
    view.showChartPage(BuildChartPage(in, zones).page);
    // Asking for the size makes the layout finish, so that the scroll bar ranges are current.
    // Without it setValue could be clamped to a smaller maximum.
    view.document()->documentLayout()->documentSize();
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 100) << "the table must be wider than the view";
    ASSERT_GT(view.verticalScrollBar()->maximum(), 60);
    view.horizontalScrollBar()->setValue(100);
    view.verticalScrollBar()->setValue(60);

    // The new name makes the page differ. An identical page would not be written again, and the
    // positions would then be kept without proving anything.
    in.rows[0].name = "Leilani K.";
    EXPECT_TRUE(view.showChartPage(BuildChartPage(in, zones).page));
    EXPECT_EQ(view.horizontalScrollBar()->value(), 100);
    EXPECT_EQ(view.verticalScrollBar()->value(), 60);
    EXPECT_NE(view.toPlainText().indexOf("Leilani K."), -1);
}

// Narrower than the table, the view lays it out as a browser does: "12am" stays whole (the view's
// default would show "12a" over "m") and the table scrolls sideways instead.
TEST_F(ChartViewTest, ANarrowViewBreaksNoWordAndScrollsSideways)
{
    TChartView view(shellOpen);
    view.resize(250, 300);
    view.show();
    TChartInputs in = Fixture("three-rows").inputs();
    in.fontSize = 14;
    view.showChartPage(BuildChartPage(in, zones).page);
    view.document()->documentLayout()->documentSize();
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    int hourCells = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        // Adds 1 for a block whose text ends like an hour label and 0 otherwise.
        hourCells += block.text().endsWith("am") || block.text().endsWith("pm");
        // Starts at the second line, since the first follows no break. A later line may start only
        // after white space: "12am" split as "12a" and "m" has a line starting at 3, and the
        // character at 2 is "a", so the check fails.
        for (int i = 1; i < lines->lineCount(); ++i) {
            const int start = lines->lineAt(i).textStart();
            EXPECT_TRUE(block.text().at(start - 1).isSpace())
                << "\"" << block.text().toStdString() << "\" broken at " << start;
        }
    }
    // Three rows of 24 hours make 72 cells. This shows that the loop really met the hour cells and
    // did not pass for want of text.
    EXPECT_EQ(hourCells, 3 * 24);
}

TEST_F(ChartViewTest, CopyPutsExactlyTheLastPageOnTheClipboardThenTellsTheUser)
{
    TChartView view(shellOpen);
    const std::string page = Fixture("escaped-name").golden();
    view.showChartPage(page);
    view.CopytoClipExecute();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray html = data->data("text/html");
    // The string is built with its explicit length, so the comparison covers every byte of the
    // clipboard's HTML.
    EXPECT_EQ(std::string(html.constData(), std::size_t(html.size())), page);
    // The plain text offered beside the HTML must hold the decoded name and, by the next check, no
    // table markup.
    EXPECT_NE(data->text().indexOf(QString::fromUtf8("Zo\xC3\xAB GMT-03:00")), -1) << data->text().toStdString();
    EXPECT_EQ(data->text().indexOf("<td"), -1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], TChartView::CopiedMessage);
}

TEST_F(ChartViewTest, LinksGoToTheShellNotIntoTheView)
{
    TChartView view(shellOpen);
    view.resize(900, 400);
    view.show();
    view.showChartPage(Fixture("three-rows").golden());
    const QTextCursor link = view.document()->find("Click here for a Time Zone");
    ASSERT_FALSE(link.isNull());
    QTextCursor at(view.document());
    // Three characters into the match, so that the click lands inside the link and not on its
    // edge.
    at.setPosition(link.selectionStart() + 3);
    // cursorRect answers in viewport coordinates, which is why the events below go to the viewport
    // and not to the view itself.
    const QPoint point = view.cursorRect(at).center();
    // A mouse of the test's own: the application's primary one would outlive the test program's
    // application object and crash at exit.
    const QPointingDevice mouse("test mouse", 1, QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic,
                                QInputDevice::Capability::Position, 1, 3);
    // A click needs both halves at the same point. The release names the left button as its cause
    // but reports no button still held, as a real mouse does.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, &mouse);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    // Comparing the whole list also proves that the click opened the address once only.
    EXPECT_EQ(shellOpen.opened, std::vector<std::string>{"https://www.quorvane.com/timezones.html?referrer=kvrgrid"});
    EXPECT_EQ(view.lastChartPage(), Fixture("three-rows").golden());
    EXPECT_NE(view.toPlainText().indexOf("Leilani"), -1);
}

// ---------------------------------------------------------------------------------------------
// Refresh policy

TEST_F(ChartViewTest, RefreshRunsAtStartAfterAChangeAndThenEveryTwoSeconds)
{
    int builds = 0;
    TChartRefresh refresh([&] { ++builds; });
    refresh.start();
    EXPECT_TRUE(refresh.refreshTimer().isActive());
    EXPECT_EQ(refresh.refreshTimer().interval(), TChartRefresh::StartInterval);
    ASSERT_TRUE(WaitFor([&] { return builds == 1; }));
    EXPECT_EQ(refresh.refreshTimer().interval(), TChartRefresh::PeriodicInterval);
    EXPECT_TRUE(refresh.refreshTimer().isActive());

    // The call shortens the timer's interval, and the build then comes from the timer, which
    // returns to the periodic interval afterwards.
    refresh.refreshChart();
    EXPECT_EQ(refresh.refreshTimer().interval(), TChartRefresh::ChangeInterval);
    QElapsedTimer sinceChange;
    sinceChange.start();
    ASSERT_TRUE(WaitFor([&] { return builds == 2; }));
    // Had the change been ignored, the build would have come only with the periodic tick, so a
    // shorter wait shows that the change brought it forward.
    EXPECT_LT(sinceChange.elapsed(), TChartRefresh::PeriodicInterval);
    EXPECT_EQ(refresh.refreshTimer().interval(), TChartRefresh::PeriodicInterval);
}

TEST_F(ChartViewTest, FailedBuildIsLoggedOncePerMessageAndTheTimerGoesOn)
{
    // Captured by reference, so assigning a new text below changes what the next build throws.
    std::string failure = "zone table broken";
    TChartRefresh refresh([&] { throw Exception(failure); });
    refresh.start();
    // The ticks are called directly, which needs neither waiting nor an event loop.
    for (int i = 0; i < 3; ++i)
        refresh.refreshTimerTimer();
    failure = "another fault";
    refresh.refreshTimerTimer();
    refresh.logOnce("row 2 unreadable");
    refresh.logOnce("row 2 unreadable");

    EXPECT_TRUE(refresh.refreshTimer().isActive());
    EXPECT_EQ(refresh.refreshTimer().interval(), TChartRefresh::PeriodicInterval);
    EXPECT_TRUE(dialogs.shown.empty());
    const std::string log = test::ReadFile(defaultLog());
    // Three ticks threw this message, and one line in the log is expected.
    EXPECT_EQ(Occurrences(log, "zone table broken"), 1) << log;
    EXPECT_EQ(Occurrences(log, "another fault"), 1) << log;
    EXPECT_EQ(Occurrences(log, "row 2 unreadable"), 1) << log;
}

// Rows the page cannot read fully (a zone whose offset is no time, a rule nobody knows, a
// business day that is no time): the chart is built on every tick, nothing is shown to the user,
// and each problem is logged once however often the timer runs.
TEST_F(ChartViewTest, BadRowsStillBuildAndEachProblemIsLoggedOnce)
{
    TChartView view(shellOpen);
    TChartInputs in = Fixture("three-rows").inputs();
    in.rows[0].timeZone = "(GMT+05:99) Nowhere";
    in.rows[0].dstRule = "No such rule";
    in.rows[2].businessEnd = "half past five";
    int builds = 0;
    // The callback needs the refresh object that is being constructed around it, so it goes
    // through this pointer, which must be set before the first tick.
    TChartRefresh* refreshing = nullptr;
    TChartRefresh refresh([&] {
        const TChartBuild build = BuildChartPage(in, zones);
        for (const std::string& problem : build.problems)
            refreshing->logOnce(problem);
        view.showChartPage(build.page);
        ++builds;
    });
    refreshing = &refresh;
    refresh.start();
    for (int i = 0; i < 3; ++i)
        refresh.refreshTimerTimer();

    // The counter is raised last in the callback, so three builds mean that no tick was cut short
    // by an exception, which the refresh would have logged rather than passed on.
    EXPECT_EQ(builds, 3);
    // The impossible offset is shown as it was given, and the row stays on the chart.
    EXPECT_NE(view.toPlainText().indexOf("Leilani GMT+05:99"), -1);
    EXPECT_TRUE(dialogs.shown.empty());
    const std::string log = test::ReadFile(defaultLog());
    EXPECT_EQ(Occurrences(log, "(GMT+05:99) Nowhere"), 1) << log;
    EXPECT_EQ(Occurrences(log, "half past five"), 1) << log;
}

}  // namespace
}  // namespace kelvara
