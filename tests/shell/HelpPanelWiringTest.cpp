// The help panel in the main window: docked at the right edge and every click routed into the
// window's help dispatch, whose Tag picks the command.
#include <QLabel>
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
    EXPECT_GE(window.helpPanelLocation->mapTo(&window, QPoint(190, 0)).x(), window.width() - 8);  // the right edge
    EXPECT_THAT(panel->prompt->text().toStdString(), HasSubstr("your questions and Kelvara settings"));

    help.shown.clear();
    shell.opened.clear();
    QTest::mouseClick(panel->helpLabel, Qt::LeftButton);
    EXPECT_THAT(help.shown, ElementsAre(HasSubstr("kelvapp-help/contents.html")));
    QTest::mouseClick(panel->OnlineSupportLabel, Qt::LeftButton);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_THAT(shell.opened[0], HasSubstr("source=OnlineSupportLabel"));
    for (QWidget* toSupport : std::initializer_list<QWidget*>{panel->Image, panel->heading, panel->prompt, panel})
        QTest::mouseClick(toSupport, Qt::LeftButton, {}, toSupport == panel ? QPoint(3, 3) : QPoint());
    EXPECT_EQ(email.toSupport, std::vector<bool>(4, true));

    QTest::mouseClick(panel->bClose, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(window.helpPanelLocation->width(), 0);
}

}  // namespace
}  // namespace kelvara::test
