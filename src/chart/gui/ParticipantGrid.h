// The participant grid ("usersTree"): a table over TParticipantModel whose cells are edited in
// place after a click, after F2 or Enter, by Tab and Shift+Tab from cell to cell and by Up and Down
// from row to row, and whose rows are added, deleted, dragged into a new order and chosen as the
// reference. Moving to another row from the keyboard edits it in the column last clicked; a press
// that moves beyond the drag distance drags the selected rows instead of editing.
#pragma once

#include <QPersistentModelIndex>
#include <QTableView>

#include <vector>

namespace kelvara {

class TParticipantModel;
class TGridEditDelegate;

class TParticipantGrid : public QTableView {
    Q_OBJECT
public:
    // The posted event that starts editing a row once the click or key that chose it is over.
    static constexpr int StartEditMessage = 1802;
    static const char* const DSTReadOnlyMessage;

    explicit TParticipantGrid(TParticipantModel& model, QWidget* parent = nullptr);

    TParticipantModel& participants() const { return model_; }
    // The focused row, -1 when none.
    int curRow() const { return curRow_; }
    bool isEditing() const { return state() == EditingState; }
    // Selected rows in grid order.
    std::vector<int> selectedRowIndexes() const;
    // Focuses and selects one cell's row (the others deselected).
    void focusCell(int row, int column);

    void AddUserExecute();
    void DelUserExecute();
    void SetRefExecute();
    // With an editor open: end the edit and edit the next (previous) cell; otherwise move the
    // keyboard focus to the next (previous) control.
    void TabExecute();
    void BackTabExecute();
    // Moves the selected rows to the row target (Algorithm of the drop), keeping the reference
    // on its participant.
    void usersTreeDragDrop(int target);
    // Ends an edit in progress, keeping what was typed.
    void endEdit();

signals:
    // The document changed (a row added, deleted, edited, or a new reference row).
    void hasChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Edits the cell unless an edit is open already; the "DST?" column explains instead.
    void startEdit(const QModelIndex& cell);
    void postStartEdit(const QModelIndex& cell);
    void moveEditorCell(bool forward);
    // Up or Down in an editor: the edit ends there and goes on in the same column of the row
    // delta away; at the first or last row the editor stays open.
    void stepRow(QWidget* editor, int delta);

    TParticipantModel& model_;
    TGridEditDelegate* delegate_;
    int curRow_ = -1;
    int lastClickedColumn_ = -1;
    // The cell and point of a left press that may become a click (editing) or a drag.
    QPersistentModelIndex pressedCell_;
    QPoint pressedAt_;
};

}  // namespace kelvara
