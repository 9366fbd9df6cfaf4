/*
 * Drives the help panel with simulated mouse clicks and checks which control arrives at its click
 * handler, which texts it shows and what closing does to the area around it. The fixture creates
 * the panel as the child of a 190-pixel wide area and waits until the window is exposed, so the
 * clicks meet a finished layout. The string loader is shared state outside the forms: a test
 * installs one before creating the form it checks, and TearDown removes it.
 */
#include "shell/gui/HelpPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/StringLoader.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

// The panel on a help-panel area of its own, as the main window places it.
class HelpPanelTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        test::TempEnvironmentTest::SetUp();
        test::EnsureQtApplication<QApplication>();
        area_ = std::make_unique<QWidget>();
        area_->setFixedWidth(190);
        area_->resize(190, 420);
        auto* layout = new QHBoxLayout(area_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel_ = createForm<ThelpPanelForm>(area_.get());
        layout->addWidget(panel_);
        area_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area_.get()));
    }
    void TearDown() override
    {
        // Deletes the panel too, as the area is its parent, so panel_ must not be used after this.
        // Removing the loader keeps a translation from reaching the forms of later tests.
        area_.reset();
        SetStringLoader(nullptr);
        test::TempEnvironmentTest::TearDown();
    }

    std::unique_ptr<QWidget> area_;
    ThelpPanelForm* panel_ = nullptr;
};

TEST_F(HelpPanelTest, EveryClickReachesTheDispatchWithTheClickedControlAndItsTag)
{
    std::vector<QObject*> senders;
    panel_->OnClick = [&](QObject* sender) { senders.push_back(sender); };
    struct Case {
        const char* name;
        QWidget* control;
        QPoint at;  // null: the centre
        int tag;
    };
    // The picture, the heading, the prompt and the bare background share tag 11, so a click beside
    // the texts is meant to count like one on them.
    const Case cases[] = {
        {"picture", panel_->Image, {}, 11},
        {"heading", panel_->heading, {}, 11},
        {"prompt", panel_->prompt, {}, 11},
        {"help file", panel_->helpLabel, {}, 0},
        {"online support", panel_->OnlineSupportLabel, {}, 8},
        {"background, in the border", panel_, QPoint(3, 3), 11},
        {"background, below the texts", panel_, QPoint(95, panel_->height() - 4), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders.clear();
        QTest::mouseClick(c.control, Qt::LeftButton, {}, c.at);
        // Exactly one call: a label that reported the click and also let it through to the panel
        // beneath would produce two.
        ASSERT_EQ(senders.size(), 1u);
        EXPECT_EQ(senders[0], c.control);
        EXPECT_EQ(senders[0]->property("Tag").toInt(), c.tag);
    }

    // The close button and the right button reach nothing; a panel without a host does nothing.
    senders.clear();
    QTest::mouseClick(panel_->heading, Qt::RightButton);
    panel_->OnClick = nullptr;
    QTest::mouseClick(panel_->helpLabel, Qt::LeftButton);
    EXPECT_TRUE(senders.empty());
}

TEST_F(HelpPanelTest, ItsTextsAreTheFormsOwnAndTranslated)
{
    EXPECT_EQ(panel_->heading->text(), QStringLiteral("Need Help?"));
    EXPECT_EQ(panel_->helpLabel->text(), QStringLiteral("\nOpen Help File"));
    EXPECT_EQ(panel_->OnlineSupportLabel->text(), QStringLiteral("\nOnline Support"));
    // The placeholder is still there after creation; filling in the name is left to whoever hosts
    // the panel.
    EXPECT_TRUE(panel_->prompt->text().contains(QStringLiteral("%s settings")));
    EXPECT_EQ(panel_->bClose->toolTip(), QStringLiteral("Close Help and Chat Panel"));
    EXPECT_FALSE(panel_->questionLabel->isVisible());
    EXPECT_EQ(panel_->palette().color(QPalette::Window), QColor(248, 245, 243));
    EXPECT_EQ(panel_->width(), 190);

    root().writeFile("German.ini", "[ThelpPanelForm]\nheading.Caption=Hilfe?\nbClose.Hint=Panel schliessen\n");
    // Must be installed before createForm, which is where the texts are translated. The fixture's
    // panel already exists and is not the one checked below.
    SetStringLoader(std::make_unique<TStringLoader>((root() / "German.ini").string()));
    std::unique_ptr<ThelpPanelForm> german(createForm<ThelpPanelForm>());
    EXPECT_EQ(german->heading->text(), QStringLiteral("Hilfe?"));
    EXPECT_EQ(german->bClose->toolTip(), QStringLiteral("Panel schliessen"));
}

TEST_F(HelpPanelTest, ClosingHidesThePanelAndShrinksItsAreaToNothing)
{
    int clicks = 0;
    panel_->OnClick = [&](QObject*) { ++clicks; };
    QTest::mouseClick(panel_->bClose, Qt::LeftButton);
    EXPECT_FALSE(panel_->isVisible());
    // SetUp fixed the area's width at 190, so hiding the panel would not be enough: closing has to
    // change the width of its parent as well.
    EXPECT_EQ(area_->width(), 0);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace kelvara
