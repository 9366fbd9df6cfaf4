/*
 * Builds a ribbon model from a small menu bar and checks what becomes of each menu. The first menu
 * turns into the application menu with its list of recent files; each later one becomes a tab,
 * which its separators divide into groups. The commands stay tied to the menu actions they came
 * from, so triggering one runs the handler of the menu. A further test puts a menu inside a menu,
 * which the builder refuses, and checks what is raised, logged and left hidden.
 */
#include "shell/gui/RibbonModel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Common/Logging.h"
#include "platform/Exception.h"
#include "support/LoggingFixture.h"
#include "support/QtApplication.h"

namespace kelvara {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The base window's menus, cut down to what the rules tell apart.
class MenuFixture {
public:
    // Holds one example of each case the builder has to tell apart: hidden items, separators with
    // a hint, without one and hidden, a submenu of recent files, and items with a tag. The tests
    // compare object names, so these must stay as the expected lists spell them.
    MenuFixture()
    {
        QMenu* file = menu("File1", "&File");
        item(file, "Open1", "&Open...", "Open a settings file", QKeySequence("Ctrl+O"));
        QMenu* recent = file->addMenu("&Recent files");
        recent->setObjectName("Recentfiles1");
        // The caption carries a "&1 " prefix and the status tip the plain path. The test expects
        // the plain path in the recent list.
        for (const char* name : {"/docs/a.kvr", "/docs/b.kvr"})
            recent->addAction(QString("&1 ") + name)->setStatusTip(name);
        item(file, "Save1", "&Save", "Save a settings file", QKeySequence("Ctrl+S"));
        item(file, "Hidden1", "Hidden", "")->setVisible(false);
        separator(file, "N2", "");
        item(file, "Exit1", "E&xit", "Close this program");
        QMenu* edit = menu("Edit1", "&Edit");
        item(edit, "CutMenuItem", "Cu&t", "Cut", QKeySequence("Ctrl+X"));
        item(edit, "CopyMenuItem", "&Copy", "Copy", QKeySequence("Ctrl+C"));
        QMenu* options = menu("Options1", "&Options");
        item(options, "Changelanguage1", "&Change language...", "");
        item(options, "Setapplicaitonloglevel1", "&Set application loglevel", "")->setVisible(false);
        // Kept so a test can add a submenu to the last menu, by which time the builder has already
        // dealt with the others.
        help = menu("Help1", "&Help");
        item(help, "Contents1", "&Contents", "Help information", QKeySequence("F1"), 0);
        item(help, "Index1", "&Index", "Help index", {}, 9);
        // The hint becomes the caption of the group that starts here.
        separator(help, "On_the_web", "On the web");
        item(help, "FenwickHomePage1", "Kelvara Home Page", "", {}, 6);
        // A hidden separator must not start a group of its own.
        separator(help, "Hidden_separator", "")->setVisible(false);
        // Without a hint the caption comes from the object name: " About_" appears as "About".
        separator(help, " About_", "");
        item(help, "About1", "&About...", "");
    }

    QMenu* menu(const char* name, const char* title)
    {
        QMenu* m = bar.addMenu(title);
        m->setObjectName(name);
        return m;
    }

    static QAction* item(QMenu* menu, const char* name, const char* caption, const char* hint,
                         QKeySequence shortcut = {}, int tag = 0)
    {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setStatusTip(hint);
        a->setShortcut(shortcut);
        // A dynamic property, because QAction has no member for a tag; the model has to read it
        // back by this name.
        a->setProperty("Tag", tag);
        return a;
    }

    static QAction* separator(QMenu* menu, const char* name, const char* hint)
    {
        QAction* a = menu->addSeparator();
        a->setObjectName(name);
        a->setStatusTip(hint);
        return a;
    }

    // Owns the menus added to it, so the help pointer below is good for as long as the fixture
    // lives.
    QMenuBar bar;
    QMenu* help = nullptr;
};

std::vector<std::string> Names(const std::vector<TRibbonAction>& actions)
{
    std::vector<std::string> names;
    for (const TRibbonAction& a : actions)
        names.push_back(a.name.toStdString());
    return names;
}

class RibbonModelTest : public test::LoggingTestBase {
protected:
    // The menu bar is a widget and needs a QApplication, which therefore has to exist before the
    // first test body runs.
    static void SetUpTestSuite() { test::EnsureQtApplication<QApplication>(); }
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        InitializeLoggingUnit();
    }
    void TearDown() override
    {
        FinalizeLoggingUnit();
        LoggingTestBase::TearDown();
    }
};

TEST_F(RibbonModelTest, BuiltFromTheMenus)
{
    MenuFixture menus;
    const std::unique_ptr<RibbonModel> ribbon = CreateRibbonModel(menus.bar);
    ASSERT_TRUE(ribbon);
    EXPECT_EQ(ribbon->fileCaption, "&File");
    // The recent files submenu, the hidden item and the separator leave no command behind.
    EXPECT_THAT(Names(ribbon->applicationMenu), ElementsAre("Open1", "Save1", "Exit1"));
    EXPECT_THAT(ribbon->recentItems, ElementsAre("/docs/a.kvr", "/docs/b.kvr"));

    // Flattens tabs and groups into rows, so a group under the wrong tab shows up as well as a
    // wrong command.
    struct Group {
        std::string tab, group;
        std::vector<std::string> actions;
    };
    std::vector<Group> groups;
    for (const TRibbonTab& tab : ribbon->tabs)
        for (const TRibbonGroup& group : tab.groups)
            groups.push_back({tab.caption.toStdString(), group.caption.toStdString(), Names(group.actions)});
    const std::vector<Group> expected = {
        {"Edit", "Edit", {"CutMenuItem", "CopyMenuItem"}},
        {"Options", "Options", {"Changelanguage1"}},
        {"Help", "Help", {"Contents1", "Index1"}},
        {"Help", "On the web", {"FenwickHomePage1"}},
        {"Help", "About", {"About1"}},
    };
    // Stops at a wrong count, since the loop below indexes both lists with the same number.
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].tab, expected[i].tab) << i;
        EXPECT_EQ(groups[i].group, expected[i].group) << i;
        EXPECT_EQ(groups[i].actions, expected[i].actions) << i;
    }

    // A command keeps the menu command's looks and runs its handler.
    const TRibbonAction& index = ribbon->tabs[2].groups[0].actions[1];
    EXPECT_EQ(index.caption, "&Index");
    EXPECT_EQ(index.hint, "Help index");
    EXPECT_EQ(index.tag, 9);
    EXPECT_EQ(ribbon->applicationMenu[0].shortcut, QKeySequence("Ctrl+O"));
    int triggered = 0;
    // Position 1 of the Help menu is Index1, the same command as in the model, so a single trigger
    // must be counted exactly once.
    QObject::connect(menus.bar.findChild<QMenu*>("Help1")->actions()[1], &QAction::triggered, [&] { ++triggered; });
    index.trigger();
    EXPECT_EQ(triggered, 1);
    // The menus it took over are hidden.
    for (QAction* top : menus.bar.actions())
        EXPECT_FALSE(top->isVisible()) << top->text().toStdString();
}

TEST_F(RibbonModelTest, MenuInsideAMenuAbandonsTheRibbon)
{
    MenuFixture menus;
    menus.help->addMenu("&More")->addAction("Deeper");
    EXPECT_THROW(CreateRibbonModel(menus.bar), EAssertionFailed);

    // A second menu bar is needed, because the failed attempt above may have hidden menus of the
    // first one.
    MenuFixture again;
    again.help->addMenu("&More")->addAction("Deeper");
    // Meets the same failure as above but logs it and returns an empty pointer in place of
    // raising.
    EXPECT_FALSE(TryCreateRibbonModel(again.bar));
    const std::string log = test::ReadFile(defaultLog());
    EXPECT_THAT(log, HasSubstr("Error creating RibbonUI: "));
    EXPECT_THAT(log, HasSubstr("TODO: Found sub-menu item &More with sub-menu items."));
    // What was taken over before the failure stays hidden; the rest stays as it was.
    const QList<QAction*> top = again.bar.actions();
    // The menus stand in the order File, Edit, Options, Help. File was taken over before the
    // submenu in Help stopped the work.
    EXPECT_FALSE(top[0]->isVisible());
    EXPECT_TRUE(top[3]->isVisible());
}

}  // namespace
}  // namespace kelvara
