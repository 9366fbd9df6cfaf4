// The chart window as a person sees it and works it on a real X display: every column title and
// button text fits, the chart shows below the grid, and the window is grabbed to a PNG (in the
// folder named by KELVARA_SCREENSHOTS when set, to look at); the row buttons follow the rows there
// are, rows are edited from the keyboard, dragged and clicked with the real pointer (xdotool), and
// the chart copied or rebuilt holds what was just typed.
#include "chart/ChartWindowFixture.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

#include "CommonUtils/gui/QtMessageDialogs.h"

#include <gmock/gmock.h>

namespace kelvara::test {
namespace {

namespace fs = std::filesystem;
using Column = TParticipantModel::Column;

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

class ChartWindowScreenTest : public ChartWindowTestBase {
protected:
    static void SetUpTestSuite()
    {
        if (HasDisplay())
            ChartWindowTestBase::SetUpTestSuite();
    }
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display";
        ChartWindowTestBase::SetUp();
    }

    // Starts the window on these rows and shows it on the display, ready for input.
    TForm1& showWindow(const std::vector<ChartRow>& rows, int referenceRow = 0)
    {
        writeUser("Ana", "Lisbon");
        writeDocument(rows, {}, referenceRow);
        TForm1& window = start();
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }

    QWidget* editor() const { return form->usersTree->indexWidget(form->usersTree->currentIndex()); }
    // Where a person points at a cell of the grid, in screen coordinates.
    QPoint onScreen(int row, int column) const
    {
        TParticipantGrid& grid = *form->usersTree;
        return grid.viewport()->mapToGlobal(grid.visualRect(form->participants.index(row, column)).center());
    }

    // Runs xdotool with these arguments while the window goes on taking events; answers whether it
    // ran to the end.
    static bool xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start("xdotool", arguments);
        if (!tool.waitForStarted(5000))
            return false;
        WaitFor([&tool] { return tool.state() == QProcess::NotRunning; }, 20000);
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }
    static QStringList moveTo(QPoint at) { return {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}; }
};

bool HasXdotool()
{
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

TEST_F(ChartWindowScreenTest, TitlesAndButtonsFitAndTheChartShowsBelowTheGrid)
{
    writeUser("Ana", "Lisbon");
    writeDocument({{"Sam", "Austin", "(GMT-06:00) Central Time (US & Canada)", "United States"},
                   {"Ana", "Lisbon", Greenwich, "UK"},
                   {"Priya", "Mumbai", Calcutta, "DST OFF"}},
                  {}, 1);
    TForm1& window = start();
    window.show();
    ASSERT_FALSE(builtPage().empty());
    WaitFor([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 2000);
    WaitFor([] { return false; }, 500);

    // Every column title fits its section, the way the header draws it.
    QHeaderView* header = window.usersTree->horizontalHeader();
    for (int column = Column::colNumber; column < TParticipantModel::ColumnCount; ++column) {
        const QString title = window.participants.headerData(column, Qt::Horizontal).toString();
        const QSize needed = header->style()->sizeFromContents(
            QStyle::CT_HeaderSection, nullptr, header->fontMetrics().size(0, title), header);
        const int shown = header->sectionSize(column);
        EXPECT_GE(shown, header->fontMetrics().horizontalAdvance(title) + 8) << title.toStdString();
        EXPECT_GE(header->height(), needed.height() - 2) << title.toStdString();
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
                << button->objectName().toStdString();
        }
    }

    // The chart lies below the grid and the row buttons, and has room.
    const QRect grid(window.usersTree->mapTo(&window, QPoint()), window.usersTree->size());
    const QRect chart(window.display->mapTo(&window, QPoint()), window.display->size());
    EXPECT_GT(chart.top(), grid.bottom());
    EXPECT_GT(chart.height(), 150);

    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString((root().path() / "chart-window.png").string())));
    // The manual's pictures: the window, the grid with its buttons, the chart with its own.
    if (const char* folder = std::getenv("KELVARA_SCREENSHOTS")) {
        const auto area = [&window](QWidget* top, QWidget* bottom) {
            const QPoint from = top->mapTo(&window, QPoint());
            const QPoint to = bottom->mapTo(&window, QPoint(0, bottom->height()));
            return QRect(QPoint(0, from.y() - 2), QPoint(top->mapTo(&window, QPoint(top->width(), 0)).x() + 2, to.y() + 2));
        };
        shot.save(QString(folder) + "/chart-window.png");
        window.grab(area(window.usersTree, window.AddBut)).save(QString(folder) + "/participant-grid.png");
        window.grab(area(window.display, window.RefreshBut)).save(QString(folder) + "/chart-page.png");
    }
}

// " Delete Row", "Refresh", "Copy to Clipboard", "Set Reference Row", Tab, Shift+Tab and the font
// size are there exactly while the grid has a row, whichever way the rows came or went.
TEST_F(ChartWindowScreenTest, TheRowButtonsFollowTheRowsOnEveryPath)
{
    const std::string empty = (root().path() / "empty.kvr").string();
    const std::string two = (root().path() / "two.kvr").string();
    writeDocument({}, empty);
    writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}, {"Tom", "Leeds", Greenwich, "DST OFF"}}, two);
    showWindow({{"Ana", "Lisbon", Greenwich, "UK"}});

    const auto rowControls = [this] {
        std::vector<std::pair<std::string, bool>> states;
        for (QAction* action : {form->DelUser, form->Refresh, form->CopytoClip, form->SetRef, form->TabAction,
                                form->BackTabAction})
            states.emplace_back(action->objectName().toStdString(), action->isEnabled());
        for (QWidget* control : std::initializer_list<QWidget*>{form->DelBut, form->SetRefBut, form->RefreshBut,
                                                                form->CopyBut, form->fontSize})
            states.emplace_back(control->objectName().toStdString(), control->isEnabled());
        return states;
    };
    const auto click = [this](QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        form->usersTree->endEdit();
    };
    const auto open = [this](const std::string& file) {
        dialogs.files = {file};
        dialogs.answers = {mrNo};  // not saving the changes
        form->Open1->trigger();
    };
    struct Step {
        const char* path;
        std::function<void()> take;
        bool hasRows;
    } const steps[] = {
        {"a start-up document with a row", [] {}, true},
        {"deleting the last row",
         [&] {
             form->usersTree->selectAll();
             dialogs.answers = {mrYes};
             click(form->DelBut);
         },
         false},
        {"Add Row", [&] { click(form->AddBut); }, true},
        {"opening a document without rows", [&] { open(empty); }, false},
        {"Add Row again", [&] { click(form->AddBut); }, true},
        {"opening an empty document again", [&] { open(empty); }, false},
        {"opening a document with rows", [&] { open(two); }, true},
        {"dragging a row", [&] { form->usersTree->focusCell(0, Column::colName); form->usersTree->usersTreeDragDrop(1); },
         true},
        {"the command line opening an empty document", [&] { restart({"/F=" + empty}); }, false},
        {"the command line adding a sender", [&] { restart({"/F=" + empty, "/TZ=+0100"}); }, true},
        {"a start-up document without rows",
         [&] {
             form.reset();  // (closing writes the default document)
             writeDocument({});
             restart();
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        step.take();
        for (const auto& [control, enabled] : rowControls())
            EXPECT_EQ(enabled, step.hasRows) << control;
        EXPECT_EQ(form->participants.rowCount() > 0, step.hasRows);
    }

    // Without rows the buttons do nothing: no message, nothing on the clipboard.
    QGuiApplication::clipboard()->setText("before");
    dialogs.shown.clear();
    for (QPushButton* button : {form->DelBut, form->CopyBut, form->SetRefBut, form->RefreshBut})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

// From the keyboard alone: F2 edits the current cell, Up and Down go on editing the row above or
// below, Enter ends the edit and starts it again; F5 and "Copy to Clipboard" take what was typed
// at once, before the rebuild a change schedules.
TEST_F(ChartWindowScreenTest, RowsAreEditedFromTheKeyboardAndCopiedAsTyped)
{
    TForm1& window = showWindow({{"Sam", "Austin", Greenwich, "DST OFF"}, {"Tom", "Leeds", Greenwich, "DST OFF"}});
    TParticipantGrid& grid = *window.usersTree;
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "the keyboard starts in the grid";
    grid.focusCell(0, Column::colName);

    const auto type = [this](const QString& text) {
        QWidget* edit = editor();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(edit));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    };
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.isEditing());
    type("Zed");
    QTest::keyClick(editor(), Qt::Key_Down);
    EXPECT_EQ(grid.currentIndex(), window.participants.index(1, Column::colName));
    ASSERT_TRUE(grid.isEditing()) << "Down goes on editing the next row";
    EXPECT_EQ(cell(0, Column::colName), "Zed");
    type("Yara");
    // F5 from the editor: the chart has the name now.
    QTest::keyClick(editor(), Qt::Key_F5);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_THAT(page(), testing::HasSubstr(">Yara GMT</a>"));

    // Enter edits again; the row's end of day from the keyboard, then a copy straight away.
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.isEditing());
    QTest::keyClick(editor(), Qt::Key_Up);
    type("Xavi");
    QTest::mouseClick(window.CopyBut, Qt::LeftButton);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    const std::string html = copied->data("text/html").toStdString();
    EXPECT_THAT(html, testing::HasSubstr(">Xavi GMT</a>"));
    EXPECT_THAT(html, testing::HasSubstr(">Yara GMT</a>"));
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, TChartView::CopiedMessage);
    EXPECT_EQ(names(), (std::vector<std::string>{"Xavi", "Yara"}));
}

// The real pointer: a row dragged by its name goes where it is dropped and stays the reference; a
// click that does not move edits the cell.
TEST_F(ChartWindowScreenTest, ARowIsDraggedByItsNameAndAClickEdits)
{
    if (!HasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    TForm1& window = showWindow({{"Sam", "Austin", Greenwich, "DST OFF"},
                                 {"Ana", "Lisbon", Greenwich, "UK"},
                                 {"Priya", "Mumbai", Calcutta, "DST OFF"}},
                                1);
    const QPoint from = onScreen(1, Column::colName);
    const QPoint to = onScreen(2, Column::colName);
    ASSERT_TRUE(xdotool(moveTo(from) + QStringList{"mousedown", "1", "sleep", "0.2"} + moveTo(from + QPoint(0, 6)) +
                        QStringList{"sleep", "0.2"} + moveTo(to) + QStringList{"sleep", "0.3", "mouseup", "1"}));
    EXPECT_TRUE(WaitFor([this] { return names() == std::vector<std::string>{"Sam", "Priya", "Ana"}; }, 3000))
        << testing::PrintToString(names());
    EXPECT_EQ(window.participants.referenceRow, 2);
    EXPECT_FALSE(window.usersTree->isEditing()) << "a drag edits nothing";
    window.refreshButtonClick();
    EXPECT_THAT(page(), testing::HasSubstr("<td align=\"center\" bgcolor=\"yellow\">"));
    EXPECT_LT(page().find("bgcolor=\"yellow\""), page().find(">Ana GMT</a>"));
    EXPECT_GT(page().find("bgcolor=\"yellow\""), page().find(">Priya GMT+05:30</a>"));

    ASSERT_TRUE(xdotool(moveTo(onScreen(1, Column::colLocation)) + QStringList{"click", "1"}));
    EXPECT_TRUE(WaitFor([&window] { return window.usersTree->isEditing(); }, 3000));
    EXPECT_EQ(window.usersTree->currentIndex(), window.participants.index(1, Column::colLocation));
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor()));
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor())->text(), "Mumbai");
}

// The zone and rule lists by the real keyboard and wheel change only what is picked from them: Up
// and Down go from row to row (a closed list is not stepped through), the wheel over a closed list
// picks nothing, Escape puts back a pick, and a pick the edit keeps marks the document.
TEST_F(ChartWindowScreenTest, TheListsChangeOnlyWhatIsPickedFromThem)
{
    if (!HasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    TForm1& window = showWindow({{"Sam", "Leeds", Greenwich, "UK"},
                                 {"Ann", "Boston", "(GMT-05:00) Eastern Time (US & Canada)", "United States"},
                                 {"Priya", "Mumbai", Calcutta, "DST OFF"},
                                 {"Nell", "St. John's", "(GMT-03:30) Newfoundland", "Canada"}});
    TParticipantGrid& grid = *window.usersTree;
    ASSERT_FALSE(window.hasChanged());
    const auto lists = [this] {
        std::vector<std::string> cells;
        for (int row = 0; row < form->participants.rowCount(); ++row)
            cells.push_back(cell(row, Column::colTimeZone) + " | " + cell(row, Column::colDSTRule) + " | " +
                            cell(row, Column::colDST));
        return cells;
    };
    const std::vector<std::string> before = lists();
    const auto editing = [&](int row, int column) {
        return WaitFor([&] { return grid.isEditing() && grid.currentIndex() == form->participants.index(row, column); },
                       3000);
    };
    const auto keys = [](const QStringList& names) { return xdotool(QStringList{"key", "--delay", "80"} + names); };
    const auto click = [this](int row, int column) { return xdotool(moveTo(onScreen(row, column)) + QStringList{"click", "1"}); };

    // A pick from the dropped-down list is written at once; Escape puts the row back unchanged.
    ASSERT_TRUE(click(1, Column::colTimeZone));
    ASSERT_TRUE(editing(1, Column::colTimeZone));
    ASSERT_TRUE(keys({"F4", "Down", "Return"}));
    ASSERT_TRUE(WaitFor([&] { return lists() != before; }, 3000)) << "the pick is written while the list is open";
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(WaitFor([&] { return !grid.isEditing(); }, 3000));
    EXPECT_EQ(lists(), before);
    EXPECT_FALSE(window.hasChanged());

    // Click a row's list, Escape, Down, Down, Up: the grid goes from row to row, editing each in
    // that column, and no list steps to its next entry.
    for (const int column : {int(Column::colDSTRule), int(Column::colTimeZone)}) {
        SCOPED_TRACE(column);
        ASSERT_TRUE(click(0, column));
        ASSERT_TRUE(editing(0, column));
        ASSERT_TRUE(keys({"Escape", "Down", "Down"}));
        EXPECT_TRUE(editing(2, column));
        ASSERT_TRUE(keys({"Up"}));
        EXPECT_TRUE(editing(1, column));
        ASSERT_TRUE(keys({"Escape"}));
        EXPECT_EQ(lists(), before);
    }

    // The wheel over a list opened by one click leaves it as it is.
    ASSERT_TRUE(click(3, Column::colTimeZone));
    ASSERT_TRUE(editing(3, Column::colTimeZone));
    ASSERT_TRUE(xdotool(QStringList{"click", "--repeat", "3", "--delay", "80", "5"}));
    ASSERT_TRUE(xdotool(QStringList{"click", "--repeat", "2", "--delay", "80", "4"}));
    ASSERT_TRUE(xdotool(QStringList{"sleep", "0.3"}));
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(lists(), before);
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(WaitFor([&] { return !grid.isEditing(); }, 3000));
    EXPECT_EQ(lists(), before);

    // A pick that the edit keeps (Enter) is a change of the document.
    window.SethasChanged(false);
    ASSERT_TRUE(click(0, Column::colDSTRule));
    ASSERT_TRUE(editing(0, Column::colDSTRule));
    ASSERT_TRUE(keys({"F4", "Down", "Return", "Return"}));
    EXPECT_TRUE(WaitFor([&] { return !grid.isEditing(); }, 3000));
    EXPECT_NE(cell(0, Column::colDSTRule), "UK");
    EXPECT_TRUE(window.hasChanged());
    EXPECT_THAT(window.windowTitle().toStdString(), testing::HasSubstr("(modified)"));
}

// The Edit menu, opened with the real pointer or with Alt+E, acts on the field being edited as
// Ctrl+X, C and V typed in it do: the grid's editor keeps its edit and its selection while the
// menu is open, and the edit then ends as usual; the font-size box likewise.
TEST_F(ChartWindowScreenTest, TheEditMenuActsOnTheFieldBeingEdited)
{
    if (!HasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    TForm1& window = showWindow({{"Sam", "Austin", Greenwich, "DST OFF"}});
    TParticipantGrid& grid = *window.usersTree;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    const auto keys = [](const QStringList& names) { return xdotool(QStringList{"key", "--delay", "80"} + names); };
    // Edit, then the item, each clicked where a person sees it.
    const auto fromMenu = [&window](QAction* item) {
        QMenuBar& bar = *window.MainMenu1;
        QMenu& edit = *window.Edit1;
        return xdotool(moveTo(bar.mapToGlobal(bar.actionGeometry(edit.menuAction()).center())) +
                       QStringList{"click", "1"}) &&
               WaitFor([&edit] { return edit.isVisible(); }, 3000) &&
               xdotool(moveTo(edit.mapToGlobal(edit.actionGeometry(item).center())) + QStringList{"click", "1"}) &&
               WaitFor([&edit] { return !edit.isVisible(); }, 3000);
    };
    const auto clipboardHolds = [&clipboard](const QString& text) {
        return WaitFor([&] { return clipboard.text() == text; }, 3000);
    };

    grid.focusCell(0, Column::colName);
    clipboard.setText("zzz");
    ASSERT_TRUE(keys({"F2"}));
    ASSERT_TRUE(WaitFor([&grid] { return grid.isEditing(); }, 3000));
    auto* edit = qobject_cast<QLineEdit*>(editor());
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->selectedText(), "Sam");
    // The pointer resting on a button, as it does after a click there, is no end of the edit,
    // also when the menu closes above it.
    QPushButton& add = *window.AddBut;
    ASSERT_TRUE(xdotool(moveTo(add.mapToGlobal(add.rect().center()))));
    ASSERT_TRUE(WaitFor([&add] { return add.underMouse(); }, 3000));
    ASSERT_EQ(editor(), edit);
    ASSERT_TRUE(keys({"alt+e", "c"}));
    EXPECT_TRUE(clipboardHolds("Sam")) << clipboard.text().toStdString();
    ASSERT_EQ(editor(), edit) << "the edit goes on";
    EXPECT_EQ(QApplication::focusWidget(), edit);

    clipboard.setText("zzz");
    ASSERT_TRUE(fromMenu(window.CopyMenuItem));
    EXPECT_TRUE(clipboardHolds("Sam")) << clipboard.text().toStdString();
    clipboard.setText("Zoe");
    ASSERT_TRUE(fromMenu(window.PasteMenuItem));
    ASSERT_EQ(editor(), edit);
    EXPECT_EQ(edit->text(), "Zoe");
    // A menu opened and left with Escape gives the keyboard back to the edit.
    ASSERT_TRUE(keys({"alt+e", "Escape", "Escape", "x", "ctrl+a", "alt+e", "t"}));
    EXPECT_TRUE(clipboardHolds("Zoex"));
    ASSERT_EQ(editor(), edit);
    EXPECT_EQ(edit->text(), "");
    ASSERT_TRUE(keys({"alt+e", "p", "alt+e", "p", "Return"}));
    EXPECT_TRUE(WaitFor([&grid] { return !grid.isEditing(); }, 3000));
    EXPECT_EQ(cell(0, Column::colName), "ZoexZoex");
    EXPECT_TRUE(window.hasChanged());

    // The font-size box: its text is copied, and a size pasted into it is the chart's.
    QSpinBox& size = *window.fontSize;
    ASSERT_TRUE(xdotool(moveTo(size.mapToGlobal(size.rect().center())) + QStringList{"click", "1"}));
    ASSERT_TRUE(WaitFor([&size] { return size.hasFocus(); }, 3000));
    ASSERT_TRUE(keys({"ctrl+a", "alt+e", "c"}));
    EXPECT_TRUE(clipboardHolds("6")) << clipboard.text().toStdString();
    clipboard.setText("12");
    ASSERT_TRUE(keys({"ctrl+a"}));
    ASSERT_TRUE(fromMenu(window.PasteMenuItem));
    EXPECT_EQ(size.value(), 12);
    EXPECT_TRUE(size.hasFocus());
}

// Open... starts in the folder of the document's file, with nothing in the name box.
TEST_F(ChartWindowScreenTest, OpenStartsInTheDocumentsFolder)
{
    TForm1& window = showWindow({{"Ana", "Lisbon", Greenwich, "UK"}});
    fs::create_directories(root().path() / "charts");
    const std::string file = writeDocument({{"Sam", "Austin", Greenwich, "DST OFF"}},
                                           (root().path() / "charts/team.kvr").string());
    window.openFile(file);
    TQtMessageDialogs boxes;
    TMessageDialogs::setCurrent(&boxes);
    QString folder, name = "(none)";
    QTimer::singleShot(0, [&] {
        WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }, 3000);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        folder = dialog->directory().canonicalPath();
        if (auto* box = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name = box->text();
        dialog->reject();
    });
    window.Open1->trigger();
    TMessageDialogs::setCurrent(&dialogs);
    EXPECT_EQ(folder.toStdString(), fs::canonical(root().path() / "charts").string());
    EXPECT_EQ(name, "");
}

}  // namespace
}  // namespace kelvara::test
