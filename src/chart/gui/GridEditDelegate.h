// The in-place editors of the participant grid, one per cell kind: an edit box, a list of zones
// ("TZCombo") or rules ("DSTRuleCombo") that writes on each change, a time editor "hh:mm AP", and
// for kinds no column uses yet a four-digit number edit, combo boxes with free text, a date picker
// and a check box. The time editor of the "Time" column sets the shared time adjustment as it
// changes, so every row's clock moves with the edited one, and stops the clock on that row while
// it is open.
// A list changes only when the user picks from it: Up and Down go to the grid unless the list is
// dropped down, the wheel over a closed list scrolls the grid, and Escape puts back the zone, rule
// and "DST?" the row had when the edit began.
#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include "platform/DateTime.h"

class QLineEdit;

namespace kelvara {

class TParticipantModel;

class TGridEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridEditDelegate(TParticipantModel& model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // Column 0: a raised button face, with a mark on the focused row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // Up (-1) or Down (1) in an editor other than a dropped-down list: the grid moves the edit a row.
    void stepRow(QWidget* editor, int delta);

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    // The time editor of column 3 changed: the adjustment is the one in force when the edit began
    // plus the picked time less the time the row showed (both in whole minutes).
    void timeChanged(int row, TDateTime picked) const;
    // The number edit's write-back: its text read as an integer; a text that is no number leaves
    // the cell as it was and shows the conversion error.
    void setNumber(const QLineEdit& edit, QAbstractItemModel& model, const QModelIndex& index) const;

    // Escape in a list: the row's cells as they were when its edit began.
    void revertList(const QWidget* editor) const;

    TParticipantModel& model_;
    // The time adjustment when the "Time" edit began.
    mutable TDateTime curSysBias_ = 0;
    // What a list's picks overwrite at once, per open list: its row's zone, rule and "DST?".
    struct TListStart {
        QPersistentModelIndex cell;
        QString zone, rule, dst;
    };
    mutable QHash<const QWidget*, TListStart> listStarts_;
};

}  // namespace kelvara
