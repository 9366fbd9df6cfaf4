/*
 * Turns mouse, keyboard, drag and command input into edits and row changes on the shared
 * participant model. Clicks and row changes by key post an event that leads to startEdit, while
 * Tab, Shift+Tab, Up and Down commit and close the open editor and then open the next one
 * directly. The code finds the open editor through the current index, so the edited cell has to
 * stay the current cell while its editor is open. Adding, deleting or moving rows calls endEdit
 * before the model changes, so that typed text reaches its own row first.
 */
#include "chart/gui/ParticipantGrid.h"

#include "chart/GridRows.h"
#include "chart/ParticipantModel.h"
#include "chart/gui/GridEditDelegate.h"
#include "CommonUtils/MessageDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace kelvara {

namespace {

using Column = TParticipantModel::Column;

// QEvent::User is 1000, so the type is 2802. event() tells the message by this number alone, so no
// other event sent to the grid may use it.
const QEvent::Type StartEditEventType = QEvent::Type(QEvent::User + TParticipantGrid::StartEditMessage);

// Posted by a click or a row change from the keyboard: the cell to edit once that input has been
// handled. The persistent index follows its row when rows move or go before the event arrives.
class TStartEditEvent final : public QEvent {
public:
    // A plain QModelIndex would go stale if rows were removed while the event waits in the queue.
    explicit TStartEditEvent(const QPersistentModelIndex& cell) : QEvent(StartEditEventType), cell(cell) {}
    QPersistentModelIndex cell;
};

// Pixel widths by logical column. The constructor applies only widths above 0, so -1 leaves that
// column at the header's default.
constexpr int ColumnWidths[TParticipantModel::ColumnCount] = {16, 30, 150, 100, 150, 200, 125, -1, 125, 125};

}  // namespace

const char* const TParticipantGrid::DSTReadOnlyMessage =
    "The DST? column is read-only and shows if DST is active according to the DST Rule column. To "
    "change DST to ON or OFF or to change the rule, click in the DST Rule column";

// The model is held by reference and must outlive the grid.
TParticipantGrid::TParticipantGrid(TParticipantModel& model, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new TGridEditDelegate(model, this))
{
    setObjectName("usersTree");
    setModel(&model_);
    setItemDelegate(delegate_);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    // The view's own triggers stay off, so that startEdit can turn away the cells that take no
    // editor and a press can still become a drag before an editor opens.
    setEditTriggers(NoEditTriggers);
    setShowGrid(true);
    // Tab is kept free for TabExecute and BackTabExecute, which commit the open editor before they
    // move on.
    setTabKeyNavigation(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(19);
    horizontalHeader()->setFixedHeight(20);
    // Dragging a header changes only the visual order. The column numbers in this code are
    // logical, so Tab goes on following the model's order and columnAt still names the column
    // under the mouse.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    // The widths of the original layout, widened where this system's header font needs more for
    // the title ("Start of business day" was clipped).
    for (int column = 0; column < TParticipantModel::ColumnCount; ++column)
        if (ColumnWidths[column] > 0)
            setColumnWidth(column, std::max(ColumnWidths[column], horizontalHeader()->sectionSizeHint(column)));
    horizontalHeader()->setSectionResizeMode(Column::colTime, QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [](int column) {
        if (column == Column::colDST)
            ShowInfoMessage(DSTReadOnlyMessage);
    });
    connect(delegate_, &TGridEditDelegate::stepRow, this, &TParticipantGrid::stepRow);
    // Removing a row above the focused one shifts its number without a call to currentChanged.
    // With row 3 focused, deleting row 1 makes it row 2, and curRow_ has to follow.
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { curRow_ = currentIndex().row(); });
}

std::vector<int> TParticipantGrid::selectedRowIndexes() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order. usersTreeDragDrop relies on the sorting when it takes
    // the first entry as the topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TParticipantGrid::focusCell(int row, int column)
{
    selectionModel()->setCurrentIndex(model_.index(row, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TParticipantGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    curRow_ = current.row();
    // Repaint the row indicator of both rows.
    viewport()->update();
}

void TParticipantGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is not among the tested modifiers, so Enter on the number pad counts as a
    // plain key too.
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const int key = event->key();
    if (plain && (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // The current cell; the row number and indicator stand for the row's name.
        const QModelIndex current = currentIndex();
        if (current.isValid())
            startEdit(model_.index(current.row(), std::max(current.column(), int(Column::colName))));
        event->accept();
        return;
    }
    // Read before the base class handles the key, to tell afterwards whether the key led to
    // another row.
    const int row = currentIndex().row();
    QTableView::keyPressEvent(event);
    // Another row chosen from the keyboard goes on editing in the column last clicked, when that
    // column can be edited ("DST?" explained itself on the click); extending the selection with
    // Shift or Ctrl only selects.
    const QModelIndex cell = model_.index(currentIndex().row(), lastClickedColumn_);
    if (plain && currentIndex().row() != row && (model_.flags(cell) & Qt::ItemIsEditable))
        postStartEdit(cell);
}

void TParticipantGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Remembered for each press, whichever button or modifier it came with, because keyPressEvent
    // reopens editing in this column. It is -1 for a press to the right of the last column.
    lastClickedColumn_ = columnAt(at.x());
    const int row = rowAt(at.y());
    // A plain left press edits its cell when it turns out to be a click; one that moves further
    // than the drag distance drags the rows instead.
    pressedCell_ = QPersistentModelIndex();
    if (row >= 0 && lastClickedColumn_ > Column::colIndicator && event->button() == Qt::LeftButton &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        pressedCell_ = QPersistentModelIndex(model_.index(row, lastClickedColumn_));
        pressedAt_ = at;
    }
    QTableView::mousePressEvent(event);
}

void TParticipantGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Taken and cleared before the base class runs, so that one press can start at most one edit.
    const QPersistentModelIndex pressed = pressedCell_;
    pressedCell_ = QPersistentModelIndex();
    QTableView::mouseReleaseEvent(event);
    // Editing starts once the click is over, or the click would land in the new editor.
    if (event->button() == Qt::LeftButton && pressed.isValid() && indexAt(at) == QModelIndex(pressed) &&
        (at - pressedAt_).manhattanLength() <= QApplication::startDragDistance())
        postStartEdit(pressed);
}

bool TParticipantGrid::event(QEvent* event)
{
    if (event->type() == StartEditEventType) {
        // Only the row is compared. After a move by keyboard the current column may differ from
        // the one last clicked, and startEdit then makes the posted cell current.
        const QPersistentModelIndex& cell = static_cast<TStartEditEvent*>(event)->cell;
        // A row the focus has left since is not edited any more.
        if (cell.isValid() && cell.row() == currentIndex().row())
            startEdit(cell);
        return true;
    }
    return QTableView::event(event);
}

void TParticipantGrid::postStartEdit(const QModelIndex& cell)
{
    // postEvent takes ownership of the event and returns at once; startEdit runs from the event
    // loop after the present handler has returned.
    QCoreApplication::postEvent(this, new TStartEditEvent(QPersistentModelIndex(cell)));
}

void TParticipantGrid::startEdit(const QModelIndex& cell)
{
    // An open editor blocks a second one, so callers that move the edit must close the old editor
    // first.
    if (!cell.isValid() || cell.column() <= Column::colIndicator || state() == EditingState)
        return;
    if (cell.column() == Column::colDST) {
        ShowInfoMessage(DSTReadOnlyMessage);
        return;
    }
    // NoUpdate moves the focus and leaves the selection alone: F2 in one of three selected rows
    // keeps all three selected.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    edit(cell);
}

void TParticipantGrid::stepRow(QWidget* editor, int delta)
{
    const QModelIndex cell = currentIndex();
    const int row = cell.row() + delta;
    // An editor that does not belong to the current cell is ignored. In row 0 a delta of -1 gives
    // row -1, and the return comes before the commit, so the editor stays open with its text.
    if (indexWidget(cell) != editor || row < 0 || row >= model_.rowCount())
        return;
    // The commit must come first, because closing the editor discards text not yet written to the
    // model.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusCell(row, cell.column());
    startEdit(model_.index(row, cell.column()));
}

void TParticipantGrid::endEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TParticipantGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    // The base class would pick the neighbouring cell by its own cursor rules. It is given NoHint
    // instead, and moveEditorCell chooses the cell once the editor is closed and startEdit accepts
    // a new one.
    QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    // Any close but a revert counts as a change, also when the text is the same as before.
    if (hint != QAbstractItemDelegate::RevertModelCache)
        emit hasChanged();
    if (next || previous)
        moveEditorCell(next);
}

void TParticipantGrid::TabExecute()
{
    if (state() != EditingState) {
        focusNextChild();
        return;
    }
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        // The hint passes through closeEditor to moveEditorCell, which opens the following cell.
        closeEditor(editor, QAbstractItemDelegate::EditNextItem);
    }
}

void TParticipantGrid::BackTabExecute()
{
    if (state() != EditingState) {
        focusPreviousChild();
        return;
    }
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::EditPreviousItem);
    }
}

// Works out the target from the cell just closed. With three rows, forward from colEnd in row 1
// leads to colName in row 2, while from colEnd in row 2 a new row 3 is added. Backwards, colName
// in row 2 leads to colEnd in row 1.
void TParticipantGrid::moveEditorCell(bool forward)
{
    int row = currentIndex().row();
    int column = currentIndex().column();
    if (row < 0)
        return;
    if (forward) {
        if (column == Column::colDSTRule) {
            column = Column::colStart;  // "DST?" cannot be edited
        } else if (column == Column::colEnd) {
            if (row == model_.rowCount() - 1) {
                AddUserExecute();
                return;
            }
            ++row;
            column = Column::colName;
        } else {
            ++column;
        }
    } else {
        if (column == Column::colStart) {
            column = Column::colDSTRule;
        } else if (column == Column::colName) {
            // The first cell of the first row has nothing before it: it is edited again.
            if (row > 0) {
                --row;
                column = Column::colEnd;
            }
        } else {
            column = std::max(column - 1, int(Column::colName));
        }
    }
    focusCell(row, column);
    startEdit(model_.index(row, column));
}

void TParticipantGrid::AddUserExecute()
{
    // startEdit would refuse the new row's name cell while another editor is open.
    endEdit();
    const int row = model_.addRow();
    focusCell(row, Column::colName);
    startEdit(model_.index(row, Column::colName));
    emit hasChanged();
}

void TParticipantGrid::DelUserExecute()
{
    if (model_.rowCount() == 0) {
        ShowInformationMessage("No rows. Add a row first.");
        return;
    }
    const std::vector<int> selected = selectedRowIndexes();
    if (selected.empty()) {
        ShowWarningMessage("Nothing selected.");
        return;
    }
    if (TMessageDialogs::current().Show(ApplicationTitle(), "Delete row(s)?", mtConfirmation, mbYes | mbNo) !=
        mrYes)
        return;
    endEdit();
    const int column = std::max(currentIndex().column(), int(Column::colName));
    // Needs the row count, selection and focus from before the deletion, so it is computed before
    // deleteRows, whose rowsRemoved signal renews curRow_. With a negative result no cell is
    // focused.
    const int focus = FocusAfterDelete(model_.rowCount(), selected, curRow_);
    model_.deleteRows(selected);
    emit hasChanged();
    if (focus >= 0) {
        model_.renumberRows();
        focusCell(focus, column);
    }
    viewport()->update();
}

void TParticipantGrid::SetRefExecute()
{
    if (curRow_ < 0) {
        ShowWarningMessage("Please select a row first.");
        return;
    }
    if (selectedRowIndexes().size() != 1) {
        ShowWarningMessage("Please select only 1 row.");
        return;
    }
    model_.referenceRow = curRow_;
    viewport()->update();
    emit hasChanged();
}

void TParticipantGrid::usersTreeDragDrop(int target)
{
    endEdit();
    const std::vector<int> selection = selectedRowIndexes();
    // A drop below the last row arrives as target -1, because rowAt finds no row there, and leaves
    // the order as it is.
    if (selection.empty() || target < 0 || target >= model_.rowCount())
        return;
    const int column = std::max(currentIndex().column(), int(Column::colName));
    // Computed from the row count before the move. IndexAfterDrop later uses it to turn each old
    // row number into the row's new place.
    const std::vector<int> order = DropOrder(model_.rowCount(), selection, target);
    model_.dropRows(selection, target);
    // The moved rows stay selected where they landed.
    QItemSelection moved;
    for (int row : selection) {
        const int at = IndexAfterDrop(order, row);
        moved.select(model_.index(at, 0), model_.index(at, TParticipantModel::ColumnCount - 1));
    }
    // The focus goes to the row that was topmost in the selection. NoUpdate leaves selecting to
    // the next call, which replaces the old selection with all the moved rows at once.
    selectionModel()->setCurrentIndex(model_.index(IndexAfterDrop(order, selection.front()), column),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect);
}

void TParticipantGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // A drop moves the grid's own selected rows and does not read the dragged data, so a drag from
    // another source is refused.
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TParticipantGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TParticipantGrid::dropEvent(QDropEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    usersTreeDragDrop(rowAt(event->position().toPoint().y()));
    // The rows are moved already: the drag must not remove anything afterwards.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

}  // namespace kelvara
