// The help panel in the main window: docked at the right edge and every click routed into the
// window's help dispatch, whose Tag picks the command.
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DefaultFormFixture.h"
#include "shell/gui/HelpPanel.h"
#include "shell/gui/MainWindowServices.h"

namespace kelvara::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keeps the toSupport flag of each request in call order, so a test can compare the whole sequence
// of clicks in one go.
class RecordingSupportEmail final : public TSupportEmail {
public:
    void SendEmail(const TSupportEmailRequest& request) override { toSupport.push_back(request.toSupport); }
    std::vector<bool> toSupport;
};

class HelpPanelInMainWindow : public DefaultFormTestBase {
protected:
    void SetUp() override
    {
        DefaultFormTestBase::SetUp();
        TSupportEmail::setCurrent(&email);
        configureLanguage("English");
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the shared pointer to it is
        // cleared before that.
        TSupportEmail::setCurrent(nullptr);
        DefaultFormTestBase::TearDown();
    }
    RecordingSupportEmail email;
};

TEST_F(HelpPanelInMainWindow, DocksAtTheRightAndRoutesEveryClickIntoTheDispatch)
{
    TTestMain& window = start();
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* panel = window.findChild<ThelpPanelForm*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), window.helpPanelLocation);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(window.helpPanelLocation->width(), 190);
    // The point at x 190 is the right border of the docked panel. In the 900 pixel window it has
    // to map to x 892 or more, which leaves 8 pixels for a margin.
    EXPECT_GE(window.helpPanelLocation->mapTo(&window, QPoint(190, 0)).x(), window.width() - 8);  // the right edge
    EXPECT_THAT(panel->prompt->text().toStdString(), HasSubstr("your questions and Kelvara settings"));

    // The splitter beside it moves it: dragged 60 pixels to the left, the panel is that much wider;
    // a wider window leaves it so (the pages take what the window gains).
    QSplitterHandle* handle = window.helpPanelSplitter->handle(1);
    const QPoint grip = handle->rect().center();
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(handle, &event);
    };
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip - QPoint(60, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip - QPoint(60, 0), Qt::NoButton);
    const int dragged = window.helpPanelLocation->width();
    // 190 pixels plus the 60 dragged make 250, with one pixel of rounding allowed.
    EXPECT_NEAR(dragged, 250, 1);
    window.resize(1000, 600);
    // The new size may reach the pages only once events are processed. Waiting for them to grow
    // first gives the unchanged panel width below a meaning.
    EXPECT_TRUE(WaitFor([&] { return window.PageControl->width() > 600; }));
    EXPECT_EQ(window.helpPanelLocation->width(), dragged);

    // Drops whatever was recorded before, so the checks below see only the clicks made here.
    help.shown.clear();
    shell.opened.clear();
    QTest::mouseClick(panel->helpLabel, Qt::LeftButton);
    EXPECT_THAT(help.shown, ElementsAre(HasSubstr("kelvapp-help/contents.html")));
    QTest::mouseClick(panel->OnlineSupportLabel, Qt::LeftButton);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_THAT(shell.opened[0], HasSubstr("source=OnlineSupportLabel"));
    // A null QPoint makes QTest click the centre of the widget. The panel itself is clicked near
    // its corner instead, where no child label should take the click.
    for (QWidget* toSupport : std::initializer_list<QWidget*>{panel->Image, panel->heading, panel->prompt, panel})
        QTest::mouseClick(toSupport, Qt::LeftButton, {}, toSupport == panel ? QPoint(3, 3) : QPoint());
    EXPECT_EQ(email.toSupport, std::vector<bool>(4, true));

    QTest::mouseClick(panel->bClose, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // Closing also gives up the room the panel took, not just its visibility.
    EXPECT_EQ(window.helpPanelLocation->width(), 0);
    EXPECT_TRUE(WaitFor([&] { return !window.helpPanelSplitter->handle(1)->isVisible(); }))
        << "no handle is left at the edge";
}

}  // namespace
}  // namespace kelvara::test
