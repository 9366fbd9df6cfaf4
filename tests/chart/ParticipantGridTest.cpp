// The participant grid headless: new rows, the cell editors, Tab, deleting, dragging and the
// reference row, on a machine in Los Angeles with the clock standing still.
#include "chart/gui/ParticipantGrid.h"

#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"
#include "CommonUtils/MessageDialogs.h"
#include "support/QtApplication.h"
#include "support/TempEnvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QInputDevice>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelvara {
namespace {

using Column = TParticipantModel::Column;

// The zone texts must match the entries of the zone list letter for letter: the tests compare them
// with what the combo box shows, and a list that is not editable ignores a text it does not hold.
const std::string Pacific = "(GMT-08:00) Pacific Time (US & Canada); Tijuana";
const std::string Greenwich = "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London";
const std::string Eastern = "(GMT-05:00) Eastern Time (US & Canada)";
// 12:30 PM in Los Angeles (daylight time), 08:30 PM in London (daylight time).
const TDateTime July = EncodeDateTime(2026, 7, 15, 19, 30, 0, 0);
// 20:30 UTC less eight hours of standard time is 12:30 PM in Los Angeles. July's 19:30 UTC less
// seven hours gives the same wall time, so the two fixtures differ in the season and not in the
// time shown.
const TDateTime January = EncodeDateTime(2026, 1, 15, 20, 30, 0, 0);

// Answers each message box at once with a set button and keeps its text, so a test neither blocks
// on a modal dialog nor needs to find one on the screen.
class RecordingDialogs final : public TMessageDialogs {
public:
    // Only the text is recorded. A change of title, type or buttons passes unnoticed by the tests
    // that compare shown.
    int Show(const std::string&, const std::string& text, TMsgDlgType, unsigned, int) override
    {
        shown.push_back(text);
        return answer;
    }
    std::vector<std::string> shown;
    // Yes lets a confirmed action go through by default; a test of refusal sets another answer
    // before it triggers the question.
    int answer = mrYes;
};

// Holds a shown grid over an empty model, with zone, clock and message boxes under the test's
// control. Tests drive the grid through its commands or through synthetic events, then read the
// result back from the model.
class GridTest : public testing::Test {
protected:
    // googletest runs this once for each suite that inherits it, so it runs again for the winter
    // suite in the same process; both calls have to bear being repeated.
    static void SetUpTestSuite()
    {
        // The input devices QTest's events make are the application's children; their registry
        // must be made first so that it outlives the application at exit.
        (void)QInputDevice::devices();
        // Widgets need an application object, and the grid is a member of the fixture, so this
        // must be done before the first fixture is constructed.
        test::EnsureQtApplication<QApplication>();
    }

    // The clock is set in the initializer list, before the model and grid below it are built, so
    // neither of them ever sees the real time.
    explicit GridTest(TDateTime utc = July) : clock(utc)
    {
        // The current dialogs are a process-wide pointer to this fixture's member. The destructor
        // has to take it back, or the next message would go to a destroyed object.
        TMessageDialogs::setCurrent(&dialogs);
        // The model was constructed on the still empty rules. They must be filled before the first
        // row is added, because a new row takes its zone and rule from them.
        rules.prZonesRules();
        // The bytes c3 ab are UTF-8 for e with diaeresis. The name checks therefore also cover a
        // letter outside ASCII on its way through QString and back.
        model.userName = "Zo\xc3\xab";
        model.userLocation = "Norway?";
        // The mouse tests click at the centre of a cell's rectangle, so the columns and the few
        // rows they use have to fit into the viewport without scrolling.
        grid.resize(1200, 300);
        grid.show();
    }
    // The body of a destructor runs before the members are destroyed, so the pointer is cleared
    // while dialogs still exists.
    ~GridTest() override { TMessageDialogs::setCurrent(nullptr); }

    std::string text(int row, int column) const { return model.text(row, column).toStdString(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.push_back(text(row, Column::colName));
        return result;
    }
    // Adds rows the way the user's command does, which names them and opens an editor on each new
    // row's name.
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            grid.AddUserExecute();
        // Closes the name editor left open by the last row, so that a test starts with no edit
        // under way.
        grid.endEdit();
    }
    // Looks only at the current cell, and is null when no editor is open there. After a move it
    // returns the editor of the new cell, not the one a test may still hold.
    QWidget* editor() const { return grid.indexWidget(grid.currentIndex()); }
    // Moves to the cell first, because editor() reads the current index. The result is null if the
    // grid opens no editor, which is why callers assert on it before use.
    QWidget* editCell(int row, int column)
    {
        grid.focusCell(row, column);
        grid.edit(model.index(row, column));
        return editor();
    }
    // Makes the first listed row current and then adds whole rows to the selection one by one, so
    // rows need not be adjacent. The list must not be empty, since front() is taken from it.
    void selectRows(const std::vector<int>& rows)
    {
        grid.focusCell(rows.front(), Column::colName);
        for (int row : rows)
            grid.selectionModel()->select(model.index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The order of the members matters. They are built from the top down and destroyed from the
    // bottom up, so zone and clock are in force for the grid's whole life, and the grid goes
    // before the model and the model before the rules it was given.
    test::ScopedMachineZone zone{"America/Los_Angeles"};
    test::ScopedFixedClock clock;
    RecordingDialogs dialogs;
    TZoneRules rules;
    TParticipantModel model{rules};
    TParticipantGrid grid{model};
};

// Runs the same fixture at the January moment, when Los Angeles keeps standard time.
class WinterGridTest : public GridTest {
protected:
    WinterGridTest() : GridTest(January) {}
};

// ---------------------------------------------------------------------------------------------
// New rows

TEST_F(GridTest, NewRowsCarryTheUserThenFellowsInTheMachinesZone)
{
    addRows(3);
    // The first row takes userName; later ones are numbered by their index, so row 1 is "Fellow 1"
    // and row 2 is "Fellow 2".
    EXPECT_EQ(names(), (std::vector<std::string>{"Zo\xc3\xab", "Fellow 1", "Fellow 2"}));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The number shown counts from 1 while row indexes count from 0, and it is stored as an
        // integer, not as text.
        EXPECT_EQ(model.cells(row).value(Column::colNumber), QVariant(row + 1));
        EXPECT_EQ(text(row, Column::colLocation), "Norway?");
        EXPECT_EQ(text(row, Column::colTimeZone), Pacific);
        // The rule that follows the machine's daylight saving all year, in force now.
        EXPECT_EQ(text(row, Column::colDSTRule), "United States");
        EXPECT_EQ(text(row, Column::colDST), "ON");
        EXPECT_EQ(text(row, Column::colTime), "12:30:00 PM");
        EXPECT_EQ(text(row, Column::colStart), "09:00 AM");
        EXPECT_EQ(text(row, Column::colEnd), "05:30 PM");
    }
    EXPECT_EQ(grid.objectName(), "usersTree");
}

TEST_F(WinterGridTest, ANewRowInWinterTakesTheSameRuleNotInForceNow)
{
    addRows(1);
    // The rule depends on the machine's zone alone, the "DST?" cell on the rule and the date
    // together: the same rule that reads ON in July reads OFF here.
    EXPECT_EQ(text(0, Column::colDSTRule), "United States");
    EXPECT_EQ(text(0, Column::colDST), "OFF");
    EXPECT_EQ(text(0, Column::colTime), "12:30:00 PM");
}

TEST_F(GridTest, AddingARowEditsItsNameAndMarksTheDocument)
{
    QSignalSpy changed(&grid, &TParticipantGrid::hasChanged);
    grid.AddUserExecute();
    EXPECT_EQ(grid.currentIndex(), model.index(0, Column::colName));
    // The editor is open as soon as the command returns; no events are processed in between,
    // unlike after a mouse click.
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor()));
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor())->text().toStdString(), "Zo\xc3\xab");
    // A lower bound, since the check is that adding a row reports a change, not how many signals
    // it takes.
    EXPECT_GE(changed.count(), 1);
}

TEST_F(GridTest, ReferenceRowIsYellowAndBoldOddRowsAreTinted)
{
    addRows(3);
    // Row 2 is even and would have no colour of its own, so yellow can come only from its being
    // the reference.
    model.referenceRow = 2;
    auto background = [&](int row) {
        return model.data(model.index(row, Column::colName), Qt::BackgroundRole);
    };
    // An invalid value leaves the choice to the view, which then paints its default background.
    EXPECT_FALSE(background(0).isValid());
    EXPECT_EQ(background(1).value<QBrush>().color(), QColor("#EEEEFF"));
    EXPECT_EQ(background(2).value<QBrush>().color(), QColor("#FFFF00"));
    EXPECT_TRUE(model.data(model.index(2, Column::colName), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(model.index(1, Column::colName), Qt::FontRole).isValid());
}

TEST_F(GridTest, TheChartReadsTheRowsAsTheGridShowsThem)
{
    addRows(2);
    // Only the zone is set here. The "UK" rule expected below comes with it, as the zone's
    // default, and reads ON because July is daylight time in London.
    model.setZone(1, QString::fromStdString(Greenwich));
    const std::vector<TChartRow> rows = model.chartRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "Fellow 1");
    EXPECT_EQ(rows[1].location, "Norway?");
    EXPECT_EQ(rows[1].timeZone, Greenwich);
    EXPECT_EQ(rows[1].dstRule, "UK");
    EXPECT_EQ(rows[1].dst, "ON");
    EXPECT_EQ(rows[1].businessStart, "09:00 AM");
    EXPECT_EQ(rows[1].businessEnd, "05:30 PM");
}

// ---------------------------------------------------------------------------------------------
// Editors

TEST_F(GridTest, ChoosingAZoneBringsItsDefaultRuleAtOnce)
{
    addRows(1);
    // The cast fails on both a missing editor and one of another class, so the assertion that
    // follows covers both.
    auto* combo = qobject_cast<QComboBox*>(editCell(0, Column::colTimeZone));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->objectName(), "TZCombo");
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 80);
    EXPECT_EQ(combo->currentText().toStdString(), Pacific);

    // The first pick must differ from the zone already shown, because a combo box reports no
    // change when it is set to its current entry. Arizona keeps no daylight time, which checks
    // that the rule and "DST?" go off, and the last pick that they come back on.
    struct Pick {
        std::string zone, rule, dst;
    } const picks[] = {{Greenwich, "UK", "ON"},
                       {Eastern, "United States", "ON"},
                       {"(GMT-07:00) Arizona", "DST OFF", "OFF"},
                       {Pacific, "United States", "ON"}};
    for (const Pick& pick : picks) {
        // On a list that is not editable this selects the matching entry and so takes the same
        // path as a user's choice.
        combo->setCurrentText(QString::fromStdString(pick.zone));
        // Written while the list is still open.
        EXPECT_EQ(text(0, Column::colTimeZone), pick.zone);
        EXPECT_EQ(text(0, Column::colDSTRule), pick.rule) << pick.zone;
        EXPECT_EQ(text(0, Column::colDST), pick.dst) << pick.zone;
    }
}

TEST_F(GridTest, ChoosingARuleUpdatesDSTAtOnce)
{
    addRows(1);
    auto* combo = qobject_cast<QComboBox*>(editCell(0, Column::colDSTRule));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->objectName(), "DSTRuleCombo");
    EXPECT_EQ(combo->count(), 31);
    combo->setCurrentText("DST OFF");
    EXPECT_EQ(text(0, Column::colDST), "OFF");
    combo->setCurrentText("Australia:ACT");  // southern winter
    EXPECT_EQ(text(0, Column::colDST), "OFF");
    // The row's zone is still Pacific, so the ON below shows that the chosen rule alone decides
    // "DST?", whether or not it belongs to the zone.
    combo->setCurrentText("European Union");
    EXPECT_EQ(text(0, Column::colDST), "ON");
}

TEST_F(GridTest, EditingTheTimeMovesEveryClockAndEscapeKeepsTheAdjustment)
{
    addRows(2);
    auto* time = qobject_cast<QTimeEdit*>(editCell(0, Column::colTime));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->displayFormat(), "hh:mm AP");
    EXPECT_EQ(time->time(), QTime(12, 30));
    // The edited row is marked in the model so that the clock's tick skips it; without that the
    // tick would write over the row while the user is entering a time.
    EXPECT_EQ(model.editingTimeRow, 0);

    // The new time less the time shown, 13:30 less 12:30, becomes an adjustment of one hour. It is
    // kept in the rules that all rows share, so it moves the other rows' clocks as well.
    time->setTime(QTime(13, 30));
    EXPECT_NEAR(rules.timeAdjustment, OneHour, 1e-9);
    model.Timer1Timer();
    EXPECT_EQ(text(1, Column::colTime), "01:30:00 PM");
    EXPECT_EQ(text(0, Column::colTime), "12:30:00 PM") << "the clock leaves the edited row alone";

    // Escape ends the edit and releases the row but does not undo the adjustment, so the next tick
    // brings row 0 to 01:30 PM like the others.
    QTest::keyClick(time, Qt::Key_Escape);
    EXPECT_EQ(model.editingTimeRow, -1);
    EXPECT_NEAR(rules.timeAdjustment, OneHour, 1e-9);
    model.Timer1Timer();
    EXPECT_EQ(text(0, Column::colTime), "01:30:00 PM");
}

// A window left open across a rule's change: the first tick of the new date reads every row's
// "DST?" again, and the clock and the chart follow. "United States" and "Canada" both end on
// Sunday 1 November 2026; the machine (Los Angeles) is still in daylight time then.
TEST_F(GridTest, TheClockReadsDSTAgainWhenTheDateChanges)
{
    addRows(3);
    // The zone is set before the rule, because setting a zone also brings its default rule and
    // would replace one set earlier. Row 2 is given no daylight time and must stay OFF throughout.
    model.setZone(0, QString::fromStdString(Eastern));
    model.setRule(0, "United States");
    model.setZone(1, "(GMT-04:00) Atlantic Time (Canada)");
    model.setRule(1, "Canada");
    model.setRule(2, "DST OFF");
    // Created after the rows are set up, so that it counts only what the ticks report.
    QSignalSpy changed(&grid, &TParticipantGrid::hasChanged);
    // Saturday 23:59:59.5 in Los Angeles.
    clock.clock().set(EncodeDateTime(2026, 11, 1, 6, 59, 59, 500));
    model.Timer1Timer();
    EXPECT_EQ(text(0, Column::colDST), "ON");
    EXPECT_EQ(text(1, Column::colDST), "ON");
    // 06:59:59 UTC less four hours is 02:59:59 for Eastern, and less three hours 03:59:59 for
    // Atlantic, the daylight offsets that go with ON.
    EXPECT_EQ(text(0, Column::colTime), "02:59:59 AM");
    EXPECT_EQ(text(1, Column::colTime), "03:59:59 AM");

    // One second takes Los Angeles from 31 October to 1 November, and this change of the machine's
    // date is what makes the tick read the rules again.
    clock.clock().advance(OneSecond);
    model.Timer1Timer();
    EXPECT_EQ(text(0, Column::colDST), "OFF");
    EXPECT_EQ(text(1, Column::colDST), "OFF");
    EXPECT_EQ(text(2, Column::colDST), "OFF");
    // At 07:00:00 UTC Eastern is now five hours behind and Atlantic four, so the clocks read
    // 02:00:00 and 03:00:00, nearly an hour earlier than one second before.
    EXPECT_EQ(text(0, Column::colTime), "02:00:00 AM");
    EXPECT_EQ(text(1, Column::colTime), "03:00:00 AM");
    const std::vector<TChartRow> chart = model.chartRows();
    EXPECT_EQ(chart[0].dst, "OFF");
    EXPECT_EQ(chart[1].dst, "OFF");
    // Derived, not stored: the document is no different.
    EXPECT_EQ(changed.count(), 0);

    // Back in the summer (a clock set back) the rules are in force again.
    clock.clock().set(July);
    // The date moves backwards here, so the tick has to respond to a different date and not just
    // to a later one.
    model.Timer1Timer();
    EXPECT_EQ(text(0, Column::colDST), "ON");
    EXPECT_EQ(text(1, Column::colDST), "ON");
}

TEST_F(GridTest, ABusinessHourIsWrittenAsAnAMPMTime)
{
    addRows(1);
    auto* time = qobject_cast<QTimeEdit*>(editCell(0, Column::colEnd));
    ASSERT_TRUE(time);
    // The cell's text "05:30 PM" is read into the editor as 17:30; on the way back 22:05 is
    // written as "10:05 PM", with the hour padded to two digits.
    EXPECT_EQ(time->time(), QTime(17, 30));
    time->setTime(QTime(22, 5));
    QTest::keyClick(time, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits once it has taken the key
    EXPECT_EQ(text(0, Column::colEnd), "10:05 PM");
    EXPECT_TRUE(model.cells(0).changed);
}

TEST_F(GridTest, EscapeInAnEditBoxKeepsTheOldText)
{
    addRows(1);
    auto* edit = qobject_cast<QLineEdit*>(editCell(0, Column::colLocation));
    ASSERT_TRUE(edit);
    // This changes the edit box alone. The model receives the text only when the edit is
    // committed, so there is nothing to undo after Escape.
    edit->setText("Oslo");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(text(0, Column::colLocation), "Norway?");
    // The row's flag is still false after addRows as well: adding a row reports a change of the
    // document but does not mark the row's cells as edited.
    EXPECT_FALSE(model.cells(0).changed);
}

// Up and Down in an edit box, a time editor, a date picker or a closed list keep what was entered
// and go on editing the same column of the row above or below; on the first or last row the
// editor stays open. Only a list that is dropped down keeps its arrows for choosing.
TEST_F(GridTest, UpAndDownInAnEditorMoveToTheNextRow)
{
    // The target row equals the starting row where the editor must stay put: at either end of the
    // grid and in a list that is dropped down.
    struct Case {
        const char* name;
        int row, column;
        TEditorKind kind;  // the cell's editor; ekNone: the column's own
        Qt::Key key;
        int toRow;
        bool droppedDown = false;
    } const cases[] = {
        {"edit box, Down", 1, Column::colLocation, ekNone, Qt::Key_Down, 2},
        {"edit box, Up", 1, Column::colName, ekNone, Qt::Key_Up, 0},
        {"edit box, Up on the first row", 0, Column::colLocation, ekNone, Qt::Key_Up, 0},
        {"edit box, Down on the last row", 2, Column::colName, ekNone, Qt::Key_Down, 2},
        {"time editor, Down", 1, Column::colStart, ekNone, Qt::Key_Down, 2},
        {"date picker, Up", 1, Column::colLocation, ekDate, Qt::Key_Up, 0},
        {"zone list, Down", 1, Column::colTimeZone, ekNone, Qt::Key_Down, 2},
        {"rule list, Up", 1, Column::colDSTRule, ekNone, Qt::Key_Up, 0},
        {"rule list, Down on the last row", 2, Column::colDSTRule, ekNone, Qt::Key_Down, 2},
        {"combo box, Down", 1, Column::colLocation, ekComboText, Qt::Key_Down, 2},
        {"zone list dropped down, Down", 1, Column::colTimeZone, ekNone, Qt::Key_Down, 1, true},
    };
    addRows(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are shared by all cases, so a kind lent to a cell for one case is remembered
        // here and put back at its end.
        const auto ownKind = TEditorKind(model.cells(c.row).kind(c.column));
        if (c.kind != ekNone)
            model.setKind(c.row, c.column, c.kind);
        QWidget* cellEditor = editCell(c.row, c.column);
        ASSERT_TRUE(cellEditor);
        if (c.droppedDown)
            static_cast<QComboBox*>(cellEditor)->showPopup();
        // Holds the text the cell should have afterwards, in the cell's own format: a time of 8:15
        // becomes "08:15 AM", a date 24/12/2026. It stays empty for lists, where nothing is
        // entered and the value before the key is compared instead.
        std::string entered;
        if (auto* edit = qobject_cast<QLineEdit*>(cellEditor)) {
            edit->setText("Typed");
            entered = "Typed";
        } else if (auto* time = qobject_cast<QTimeEdit*>(cellEditor)) {
            time->setTime(QTime(8, 15));
            entered = "08:15 AM";
        } else if (auto* date = qobject_cast<QDateEdit*>(cellEditor)) {
            date->setDate(QDate(2026, 12, 24));
            entered = "24/12/2026";
        }
        // Read after the editor has opened but before the key, so it is the value a closed list
        // has to keep.
        const std::string before = text(c.row, c.column);
        QTest::keyClick(cellEditor, c.key);
        // Lets a move or a commit that was posted during the key press take place before the grid
        // is examined.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.currentIndex(), model.index(c.toRow, c.column));
        ASSERT_TRUE(grid.isEditing());
        ASSERT_TRUE(editor());
        // When the editor stays on its row, the text need not be written yet; that is checked
        // after endEdit further down.
        if (c.toRow != c.row && !entered.empty())
            EXPECT_EQ(text(c.row, c.column), entered) << "written when the edit left the row";
        // Compared with the model and not with a fixed text, because earlier cases have left
        // "Typed" in some of these cells.
        if (auto* next = qobject_cast<QLineEdit*>(editor()); next && c.toRow != c.row) {
            EXPECT_EQ(next->text(), model.text(c.toRow, c.column)) << "the next row's own value";
        }
        // The popup is a window of its own and is closed before the edit that owns the list is
        // ended.
        if (c.droppedDown)
            static_cast<QComboBox*>(cellEditor)->hidePopup();
        grid.endEdit();
        if (!entered.empty())
            EXPECT_EQ(text(c.row, c.column), entered);
        else if (c.droppedDown)
            EXPECT_NE(text(c.row, c.column), before) << "the arrow chose the next zone";
        else
            EXPECT_EQ(text(c.row, c.column), before) << "a closed list keeps its value";
        model.setKind(c.row, c.column, ownKind);
    }
}

// The wheel over a closed list is left to the grid (a real wheel goes on to it and scrolls); the
// list keeps its value.
TEST_F(GridTest, TheWheelOverAClosedListLeavesItAsItIs)
{
    addRows(2);
    for (const int column : {int(Column::colTimeZone), int(Column::colDSTRule)}) {
        SCOPED_TRACE(column);
        auto* combo = qobject_cast<QComboBox*>(editCell(1, column));
        ASSERT_TRUE(combo);
        const std::string zone = text(1, Column::colTimeZone), rule = text(1, Column::colDSTRule);
        // Two steps down and one up do not cancel out, so a list that did follow the wheel could
        // not come back to its old value by chance.
        for (const int delta : {-120, -120, 120}) {
            const QPoint at = combo->rect().center();
            QWheelEvent wheel(at, combo->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
            // An event that is left unaccepted is one the list did not consume.
            EXPECT_FALSE(wheel.isAccepted());
        }
        EXPECT_EQ(text(1, Column::colTimeZone), zone);
        EXPECT_EQ(text(1, Column::colDSTRule), rule);
        EXPECT_TRUE(grid.isEditing());
        grid.endEdit();
    }
}

// A list writes each pick at once; Escape puts back the row's zone, rule and "DST?" and reports no
// change. A pick that the edit keeps reports one.
TEST_F(GridTest, EscapeInAListPutsBackWhatTheRowHad)
{
    addRows(2);
    // Gives row 1 a zone, rule and "DST?" that differ from what either pick brings, so values that
    // were put back can be told from values that were never restored. It comes before the spy,
    // which should see only the edits.
    model.setZone(1, QString::fromStdString(Greenwich));
    QSignalSpy changed(&grid, &TParticipantGrid::hasChanged);
    struct Case {
        int column;
        const char* pick;
    } const cases[] = {{Column::colTimeZone, "(GMT-05:00) Eastern Time (US & Canada)"},
                       {Column::colDSTRule, "DST OFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        auto* combo = qobject_cast<QComboBox*>(editCell(1, c.column));
        ASSERT_TRUE(combo);
        // Choosing Eastern also replaces "UK" by "United States", so Escape has to restore the
        // dependent cells and not just the one edited.
        combo->setCurrentText(c.pick);
        ASSERT_EQ(text(1, c.column), c.pick) << "written at once";
        QTest::keyClick(combo, Qt::Key_Escape);
        EXPECT_FALSE(grid.isEditing());
        EXPECT_EQ(text(1, Column::colTimeZone), Greenwich);
        EXPECT_EQ(text(1, Column::colDSTRule), "UK");
        EXPECT_EQ(text(1, Column::colDST), "ON");
        // A signal cannot be taken back, so a count of zero also shows that the pick itself
        // reported nothing when it was written.
        EXPECT_EQ(changed.count(), 0);
    }

    auto* combo = qobject_cast<QComboBox*>(editCell(1, Column::colDSTRule));
    ASSERT_TRUE(combo);
    combo->setCurrentText("DST OFF");
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(1, Column::colDSTRule), "DST OFF");
    EXPECT_EQ(text(1, Column::colDST), "OFF");
    // The count runs on from the loop above: the two cancelled edits add nothing, and the one kept
    // adds exactly one.
    EXPECT_EQ(changed.count(), 1);
}

// F2, and Enter where no editor is open, edit the current cell; the row number and indicator
// stand for the row's name, and "DST?" explains that it is read-only.
TEST_F(GridTest, F2AndEnterEditTheCurrentCell)
{
    // One row of the table is one key press in one column. The edited column may differ from the
    // focused one: from the number or the indicator, F2 opens the name.
    struct Case {
        Qt::Key key;
        int column;
        int edited;  // the column being edited afterwards, -1: none
        const char* editorClass;
    } const cases[] = {
        {Qt::Key_F2, Column::colLocation, Column::colLocation, "QLineEdit"},
        {Qt::Key_Return, Column::colStart, Column::colStart, "QTimeEdit"},
        {Qt::Key_Enter, Column::colTimeZone, Column::colTimeZone, "QComboBox"},
        {Qt::Key_F2, Column::colNumber, Column::colName, "QLineEdit"},
        {Qt::Key_F2, Column::colIndicator, Column::colName, "QLineEdit"},
        {Qt::Key_F2, Column::colDST, -1, nullptr},
    };
    addRows(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << QKeySequence(c.key).toString().toStdString() << " in column " << c.column);
        // The recorder keeps its messages for the whole test, so it is emptied before each case.
        dialogs.shown.clear();
        grid.focusCell(1, c.column);
        // The key goes to the grid itself, and no events are processed before the checks, so the
        // editor or the message has to appear within the key press.
        QTest::keyClick(&grid, c.key);
        EXPECT_EQ(grid.isEditing(), c.edited >= 0);
        if (c.edited >= 0) {
            EXPECT_EQ(grid.currentIndex(), model.index(1, c.edited));
            ASSERT_TRUE(editor());
            // className() gives the exact class, so an editor class with its own Q_OBJECT would
            // fail here even if it derives from the expected one.
            EXPECT_STREQ(editor()->metaObject()->className(), c.editorClass);
            EXPECT_TRUE(dialogs.shown.empty());
        } else {
            EXPECT_EQ(dialogs.shown, std::vector<std::string>{TParticipantGrid::DSTReadOnlyMessage});
        }
        grid.endEdit();
    }
}

// After a click in a column, another row chosen from the keyboard is edited in that column; before
// any click, and with Shift held, the arrows only move and select.
TEST_F(GridTest, ARowChosenFromTheKeyboardIsEditedInTheColumnLastClicked)
{
    addRows(4);
    // Moving the focus from code is not a click, so it must not set the column that later arrow
    // keys edit in.
    grid.focusCell(0, Column::colLocation);
    QTest::keyClick(&grid, Qt::Key_Down);
    // Gives an edit that was wrongly posted the chance to open, without which the check below
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.curRow(), 1);
    EXPECT_FALSE(grid.isEditing()) << "no column was clicked yet";

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(1, Column::colLocation)).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid.isEditing());
    QTest::keyClick(editor(), Qt::Key_Escape);
    ASSERT_FALSE(grid.isEditing());
    // The current column moves on; the edit still goes to the column clicked.
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_FALSE(grid.isEditing()) << "editing waits for the posted event";
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex(), model.index(2, Column::colLocation));
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor()));
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor())->text().toStdString(), "Norway?");
    grid.endEdit();

    // Shift extends the selection from row 2 to row 3, and an editor opening at this point would
    // get in the way of selecting several rows.
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.selectedRowIndexes(), (std::vector<int>{2, 3}));

    // "DST?" explains itself on the click, not again on every row the arrows pass.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(0, Column::colDST)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{TParticipantGrid::DSTReadOnlyMessage});
    // The column last clicked is now "DST?", so this step would be the one to open an editor or
    // repeat the message.
    QTest::keyClick(&grid, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.curRow(), 1);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// The editors no column uses yet, on a cell given their kind: what each shows first, what Enter
// writes back, and that a value entered unchanged leaves the row unchanged.
TEST_F(GridTest, EachEditorKindShowsTheCellAndWritesBackWhatWasEntered)
{
    // The value's type is part of the expectation: a number that was changed is stored as an
    // integer, while one entered unchanged leaves the original string in the cell.
    struct Case {
        const char* name;
        TEditorKind kind;
        const char* editorClass;
        const char* cell;     // the cell's text before the edit
        const char* shown;    // what the editor shows first
        const char* entered;  // what the user enters; nullptr: nothing
        QVariant stored;      // the cell's value afterwards
        bool changed;
        const char* message;  // the message shown; nullptr: none
    } const cases[] = {
        {"number", ekNumber, "QLineEdit", "42", "42", "1234", 1234, true, nullptr},
        {"number, fewer digits", ekNumber, "QLineEdit", "42", "42", "7", 7, true, nullptr},
        {"number, the same", ekNumber, "QLineEdit", "42", "42", "42", "42", false, nullptr},
        {"number, emptied", ekNumber, "QLineEdit", "42", "42", "", "42", false, "'' is not a valid integer value"},
        {"combo", ekCombo, "QComboBox", "Oslo", "Oslo", "Bergen", "Bergen", true, nullptr},
        {"combo, untouched", ekCombo, "QComboBox", "Oslo", "Oslo", nullptr, "Oslo", false, nullptr},
        {"combo listing the cell", ekComboText, "QComboBox", "Oslo", "Oslo", "Bergen", "Bergen", true, nullptr},
        {"combo listing the cell, untouched", ekComboText, "QComboBox", "Oslo", "Oslo", nullptr, "Oslo", false,
         nullptr},
        {"date", ekDate, "QDateEdit", "15/07/2026", "15/07/2026", "24/12/2026", "24/12/2026", true, nullptr},
        {"date, untouched", ekDate, "QDateEdit", "15/07/2026", "15/07/2026", nullptr, "15/07/2026", false, nullptr},
        {"check box", ekCheck, "QCheckBox", "Oslo", "Oslo", nullptr, "Oslo", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with a fresh row, whose changed flag is false and whose cells hold
        // nothing from the case before.
        model.setRows(0);
        addRows(1);
        dialogs.shown.clear();
        model.setKind(0, Column::colLocation, c.kind);
        // Neither setKind nor setText may mark the row as changed, or the untouched cases would
        // fail on their flag.
        model.setText(0, Column::colLocation, c.cell);
        QWidget* cellEditor = editCell(0, Column::colLocation);
        ASSERT_TRUE(cellEditor);
        EXPECT_STREQ(cellEditor->metaObject()->className(), c.editorClass);

        auto* line = qobject_cast<QLineEdit*>(cellEditor);
        auto* combo = qobject_cast<QComboBox*>(cellEditor);
        auto* date = qobject_cast<QDateEdit*>(cellEditor);
        auto* check = qobject_cast<QCheckBox*>(cellEditor);
        if (line) {
            // In a Qt input mask a 0 stands for a digit that is allowed but not required, so the
            // box takes up to four digits and lets "7" or an empty text through. The empty text is
            // then refused by the message instead.
            EXPECT_EQ(line->inputMask(), "0000");  // (blank is the default blank character)
            EXPECT_EQ(line->text(), c.shown);
        } else if (combo) {
            EXPECT_TRUE(combo->isEditable());
            EXPECT_EQ(combo->currentText(), c.shown);
            // One kind offers the cell's own text as its single entry; the other has an empty list
            // and still shows the text in its edit field.
            const QStringList listed = c.kind == ekComboText ? QStringList{c.cell} : QStringList{};
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            EXPECT_EQ(items, listed);
            // An editable combo box takes its typing through an inner line edit, so from here on
            // it shares the key strokes below with the number box.
            line = combo->lineEdit();
        } else if (date) {
            EXPECT_TRUE(date->calendarPopup());
            EXPECT_EQ(date->text(), c.shown);
        } else if (check) {
            // The cell's text becomes the label of the box. Leaving the box as it is must write
            // back neither a state nor a new text.
            EXPECT_TRUE(check->isChecked());
            EXPECT_EQ(check->text(), c.shown);
        }

        // An empty string and nullptr mean different things here: with "" the box is cleared and
        // nothing typed, with nullptr it is left untouched.
        if (c.entered && line) {
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            // Real key strokes pass through the mask and raise the signals of a user's edit, which
            // setting the text from code would not do in full.
            QTest::keyClicks(line, c.entered);
        } else if (c.entered && date) {
            date->setDate(QDate::fromString(c.entered, "dd/MM/yyyy"));
        }
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor commits once it has taken the key,
        QCoreApplication::processEvents();  // and a message waits until the edit is over

        EXPECT_FALSE(grid.isEditing());
        const QVariant stored = model.cells(0).value(Column::colLocation);
        // The type is checked as well as the value, because 1234 has to be a number while an
        // unchanged "42" has to remain a string.
        EXPECT_EQ(stored.typeId(), c.stored.typeId());
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(model.cells(0).changed, c.changed);
        EXPECT_EQ(dialogs.shown, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// Days of the month black on the window colour, weekends too; days of the months around in the
// button face colour; the title black on the button shadow.
TEST_F(GridTest, TheDatePickersCalendarHasTheSystemCalendarColours)
{
    addRows(1);
    model.setKind(0, Column::colLocation, ekDate);
    model.setText(0, Column::colLocation, "15/07/2026");
    auto* date = qobject_cast<QDateEdit*>(editCell(0, Column::colLocation));
    ASSERT_TRUE(date);
    QCalendarWidget* calendar = date->calendarWidget();
    ASSERT_TRUE(calendar);
    // The expected colours are taken from the application's palette and not written as constants,
    // so the test holds under whatever theme it runs.
    const QPalette system = QApplication::palette();

    // This and the two names further down are object names that Qt gives to the parts of its
    // calendar; a Qt that named them differently would fail the assertions.
    auto* view = calendar->findChild<QAbstractItemView*>("qt_calendar_calendarview");
    ASSERT_TRUE(view);
    const QAbstractItemModel& month = *view->model();
    // The page shows six weeks: 1 July first, 1 August last.
    std::vector<QModelIndex> days;
    // Finds a day by its printed number, starting at row 1 because row 0 holds the day names. A
    // number can occur twice on a page: for "1" the first match is 1 July and the last is 1
    // August.
    auto day = [&](const QString& number, bool last) {
        QModelIndex found;
        for (int row = 1; row < month.rowCount(); ++row)
            for (int column = 0; column < month.columnCount(); ++column)
                if (month.data(month.index(row, column)).toString() == number && (last || !found.isValid()))
                    found = month.index(row, column);
        return found;
    };
    // 15 July 2026 is a Wednesday and 18 July a Saturday. The Saturday has a case of its own
    // because Qt's calendar shows weekends in red by default.
    struct Case {
        const char* name;
        QModelIndex cell;
        QColor background, text;
    } const cases[] = {
        {"a weekday", day("15", false), system.color(QPalette::Base), Qt::black},
        {"a Saturday", day("18", false), system.color(QPalette::Base), Qt::black},
        {"a day of August", day("1", true), system.color(QPalette::Base), system.color(QPalette::Button)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.cell.isValid());
        // Compared by name(), which gives "#rrggbb", so two colours that differ only in how they
        // are represented count as equal.
        EXPECT_EQ(month.data(c.cell, Qt::BackgroundRole).value<QColor>().name(), c.background.name());
        EXPECT_EQ(month.data(c.cell, Qt::ForegroundRole).value<QColor>().name(), c.text.name());
    }

    auto* title = calendar->findChild<QWidget*>("qt_calendar_navigationbar");
    ASSERT_TRUE(title);
    // Asks the widget which palette role it paints its background with, so the check covers the
    // colour really used and not just one that was set.
    EXPECT_EQ(title->palette().color(title->backgroundRole()).name(), system.color(QPalette::Dark).name());
    auto* monthButton = calendar->findChild<QWidget*>("qt_calendar_monthbutton");
    ASSERT_TRUE(monthButton);
    EXPECT_EQ(monthButton->palette().color(monthButton->foregroundRole()).name(), "#000000");
}

TEST_F(GridTest, AClickEditsTheCellOnceTheClickIsOver)
{
    addRows(2);
    // visualRect gives viewport coordinates, so the click has to be sent to the viewport and not
    // to the grid.
    const QRect cell = grid.visualRect(model.index(1, Column::colLocation));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(grid.isEditing()) << "editing waits for the posted event";
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex(), model.index(1, Column::colLocation));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(editor()));
    EXPECT_EQ(grid.curRow(), 1);
}

TEST_F(GridTest, AClickOnDSTExplainsThatItIsReadOnly)
{
    addRows(1);
    const QRect cell = grid.visualRect(model.index(0, Column::colDST));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.isEditing());
    // Must be an assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], TParticipantGrid::DSTReadOnlyMessage);
}

// ---------------------------------------------------------------------------------------------
// Tab

TEST_F(GridTest, TabAndShiftTabMoveTheEditorFromCellToCell)
{
    // Describes one step from an edited cell to the next. The order runs along the editable
    // columns, passes from the end of a row to the next row's name, and in reverse from a name to
    // the end of the row above.
    struct Case {
        bool forward;
        int row, column;        // the cell being edited
        int toRow, toColumn;    // the cell edited next
    } const cases[] = {
        {true, 0, Column::colName, 0, Column::colTime},
        {true, 0, Column::colTimeZone, 0, Column::colDSTRule},
        {true, 0, Column::colDSTRule, 0, Column::colStart},  // "DST?" is skipped
        {true, 0, Column::colStart, 0, Column::colEnd},
        {true, 0, Column::colEnd, 1, Column::colName},
        {false, 1, Column::colName, 0, Column::colEnd},
        {false, 0, Column::colStart, 0, Column::colDSTRule},
        {false, 0, Column::colLocation, 0, Column::colTime},
        {false, 0, Column::colName, 0, Column::colName},      // the first cell is edited again
    };
    addRows(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.forward ? "Tab" : "Shift+Tab") << " from " << c.row << ","
                                        << c.column);
        editCell(c.row, c.column);
        ASSERT_TRUE(grid.isEditing());
        c.forward ? grid.TabExecute() : grid.BackTabExecute();
        EXPECT_EQ(grid.currentIndex(), model.index(c.toRow, c.toColumn));
        // The selection has to follow the editor; otherwise a command that works on selected rows
        // would act on the row just left.
        EXPECT_EQ(grid.selectedRowIndexes(), std::vector<int>{c.toRow});
        EXPECT_TRUE(grid.isEditing());
        // Ends the edit so that the next case opens its own editor from a known state.
        grid.endEdit();
    }
    // No case steps beyond the last row, so none of them may add one.
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(GridTest, TabFromTheLastCellAddsARow)
{
    addRows(2);
    // The key is sent to the open editor, which would otherwise let Qt use Tab to move the focus
    // to another widget.
    QTest::keyClick(editCell(1, Column::colEnd), Qt::Key_Tab);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(2, Column::colName), "Fellow 2");
    EXPECT_EQ(grid.currentIndex(), model.index(2, Column::colName));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(editor()));
}

TEST_F(GridTest, TabWithoutAnEditorLeavesTheGrid)
{
    // Owns the three widgets below and, being local, is destroyed with them before the fixture's
    // model, which the second grid shares with the first.
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* grid2 = new TParticipantGrid(model, &window);
    auto* after = new QLineEdit(&window);
    (void)before;
    window.show();
    // Adds the row directly to the model, since the grid's own command would open an editor and
    // this test needs none.
    model.addRow();
    // A widget receives the keyboard focus only in an active window, hence the wait before the
    // focus is set.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid2->setFocus();
    grid2->TabExecute();
    // The tab order follows the order of creation, so the focus goes forward to the third widget;
    // the first is there to tell forward from backward.
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(model.rowCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Deleting, dragging and the reference row

TEST_F(GridTest, DeletingTheMiddleRowFocusesTheFormerThirdRenumbered)
{
    addRows(3);
    selectRows({1});
    grid.DelUserExecute();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Delete row(s)?"});
    EXPECT_EQ(names(), (std::vector<std::string>{"Zo\xc3\xab", "Fellow 2"}));
    // The row that moved up to index 1 takes the focus and the selection, so the command can be
    // repeated without choosing a row again.
    EXPECT_EQ(grid.curRow(), 1);
    EXPECT_EQ(grid.selectedRowIndexes(), std::vector<int>{1});
    EXPECT_EQ(model.cells(1).value(Column::colNumber), QVariant(2));
}

TEST_F(GridTest, DeletingAllRowsLeavesAnEmptyGrid)
{
    addRows(3);
    selectRows({0, 1, 2});
    grid.DelUserExecute();
    EXPECT_EQ(model.rowCount(), 0);
    // The reference falls back to 0 even though no row 0 exists now, so code that uses it must
    // check the row count first.
    EXPECT_EQ(model.referenceRow, 0);
    EXPECT_TRUE(model.chartRows().empty());
    dialogs.shown.clear();
    grid.DelUserExecute();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"No rows. Add a row first."});
}

TEST_F(GridTest, DeletingIsRefusedWithoutSelectionOrConfirmation)
{
    addRows(2);
    // This removes the selection but leaves the current cell in place, so it also shows that a
    // current row does not count as selected.
    grid.clearSelection();
    grid.DelUserExecute();
    selectRows({1});
    dialogs.answer = mrNo;
    grid.DelUserExecute();
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Nothing selected.", "Delete row(s)?"}));
    // The first attempt stops before the question is asked and the second is answered with No, so
    // both rows are still there.
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(GridTest, TheReferenceStaysOnItsParticipantWhenRowsGo)
{
    // The five rows are the user and Fellow 1 to 4, with the reference on index 3, "Fellow 3".
    // Deleting rows 0 and 1 moves it to index 1, deleting row 4 leaves it at 3, and deleting the
    // reference itself passes it to the first row that remains.
    struct Case {
        const char* name;
        std::vector<int> deleted;
        std::string reference;  // the reference row's name afterwards
    } const cases[] = {
        {"rows above", {0, 1}, "Fellow 3"},
        {"rows below", {4}, "Fellow 3"},
        {"the reference itself", {3}, "Zo\xc3\xab"},
        {"the reference and the first", {0, 3}, "Fellow 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the model restarts the naming, so every case finds the same five names.
        model.setRows(0);
        addRows(5);
        model.referenceRow = 3;
        selectRows(c.deleted);
        grid.DelUserExecute();
        EXPECT_EQ(text(model.referenceRow, Column::colName), c.reference);
    }
}

TEST_F(GridTest, DraggingTheReferenceRowToTheEndKeepsItTheReference)
{
    addRows(3);
    model.referenceRow = 0;
    QSignalSpy changed(&grid, &TParticipantGrid::hasChanged);
    selectRows({0});
    // The drop is made by calling its handler with the index of the target row; what is dragged is
    // the current selection.
    grid.usersTreeDragDrop(2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Fellow 1", "Fellow 2", "Zo\xc3\xab"}));
    EXPECT_EQ(model.referenceRow, 2);
    // The selection goes with the dragged row to its new index, and the numbers are assigned
    // afresh from 1 in the new order.
    EXPECT_EQ(grid.selectedRowIndexes(), std::vector<int>{2});
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.cells(row).value(Column::colNumber), QVariant(row + 1));
    EXPECT_EQ(changed.count(), 0) << "reordering waits for the periodic rebuild";
}

TEST_F(GridTest, DraggingRowsAcrossTheReferenceMovesItWithItsParticipant)
{
    addRows(4);
    model.referenceRow = 2;  // Fellow 2
    selectRows({0, 1});
    // Both rows land after the target in their old order. Two rows have left the space above the
    // reference, so its index goes from 2 to 0 while it stays on "Fellow 2".
    grid.usersTreeDragDrop(3);
    EXPECT_EQ(names(), (std::vector<std::string>{"Fellow 2", "Fellow 3", "Zo\xc3\xab", "Fellow 1"}));
    EXPECT_EQ(model.referenceRow, 0);
}

TEST_F(GridTest, SettingTheReferenceNeedsExactlyOneRow)
{
    addRows(3);
    // Unlike clearSelection, this drops the current cell as well, so there is no row left to fall
    // back on.
    grid.selectionModel()->clear();
    grid.SetRefExecute();
    selectRows({0, 2});
    grid.SetRefExecute();
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Please select a row first.", "Please select only 1 row."}));
    // Checked after both refusals: neither no selection nor two rows may move the reference, not
    // even to the first row selected.
    EXPECT_EQ(model.referenceRow, 0);
    selectRows({2});
    grid.SetRefExecute();
    EXPECT_EQ(model.referenceRow, 2);
}

}  // namespace
}  // namespace kelvara
