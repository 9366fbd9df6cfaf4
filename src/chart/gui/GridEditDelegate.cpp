#include "chart/gui/GridEditDelegate.h"

#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QTimeEdit>
#include <qdrawutil.h>

namespace kelvara {

namespace {

using Column = TParticipantModel::Column;

QTime ToQTime(TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    return QTime(hour, minute, second);
}

// A time picked in the editor as the cell writes it: whole minutes, "hh:mm AM/PM".
std::string PickedText(const QTime& time)
{
    return FormatDateTime("hh:mm AM/PM", EncodeTime(time.hour(), time.minute(), 0, 0), GridTimeSettings());
}

QStringList Items(const std::vector<std::string>& names)
{
    QStringList items;
    for (const std::string& name : names)
        items << QString::fromStdString(name);
    return items;
}

}  // namespace

TGridEditDelegate::TGridEditDelegate(TParticipantModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

QWidget* TGridEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    if (!index.isValid() || index.column() <= Column::colIndicator)
        return nullptr;
    const int row = index.row();
    switch (model_.cells(row).kind(index.column())) {
    case ekEdit: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    case ekList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        const bool zones = index.column() == Column::colTimeZone;
        combo->setObjectName(zones ? "TZCombo" : "DSTRuleCombo");
        combo->addItems(Items(zones ? model_.zoneRules().timezones : model_.zoneRules().rules));
        // Each pick is written at once, so "DST?" and the rule follow while the list is open.
        const QPersistentModelIndex cell(index);
        connect(combo, &QComboBox::currentTextChanged, this, [this, cell, zones](const QString& text) {
            if (!cell.isValid())
                return;
            if (zones)
                model_.setZone(cell.row(), text);
            else
                model_.setRule(cell.row(), text);
        });
        return combo;
    }
    case ekTime: {
        auto* edit = new QTimeEdit(parent);
        edit->setDisplayFormat("hh:mm AP");
        if (index.column() == Column::colTime) {
            model_.editingTimeRow = row;
            curSysBias_ = model_.zoneRules().timeAdjustment;
            const QPersistentModelIndex cell(index);
            connect(edit, &QTimeEdit::timeChanged, this, [this, cell](const QTime& time) {
                TDateTime picked = 0;
                if (cell.isValid() && TryStrToTime(PickedText(time), picked, GridTimeSettings()))
                    timeChanged(cell.row(), picked);
            });
        }
        return edit;
    }
    default:
        return nullptr;
    }
}

void TGridEditDelegate::timeChanged(int row, TDateTime picked) const
{
    TDateTime shown = 0;
    if (!TryStrToTime(model_.text(row, Column::colTime).toStdString(), shown, GridTimeSettings()))
        return;
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(shown, hour, minute, second, msec);
    model_.zoneRules().timeAdjustment = curSysBias_ + (picked - EncodeTime(hour, minute, 0, 0));
}

void TGridEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = model_.text(index.row(), index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
    } else if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
        const QSignalBlocker quiet(time);
        TDateTime value = 0;
        if (TryStrToTime(text.toStdString(), value, GridTimeSettings()))
            time->setTime(ToQTime(value));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
    }
}

void TGridEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A cell whose text is not in the list keeps it unless another entry was picked.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText());
    }
    else if (auto* time = qobject_cast<QTimeEdit*>(editor))
        model->setData(index, QString::fromStdString(PickedText(time->time())));
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text());
}

void TGridEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

void TGridEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Ended or cancelled, the clock takes the row again.
    if (qobject_cast<QTimeEdit*>(editor))
        model_.editingTimeRow = -1;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool TGridEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool upDown = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        // A list keeps its arrows for choosing; elsewhere they move to the row above or below.
        if (upDown && !(key->modifiers() & Qt::ShiftModifier) && !qobject_cast<QComboBox*>(editor)) {
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
            emit moveRow(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void TGridEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    if (index.column() != Column::colIndicator) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The button face covers the grid lines on its right and bottom edges.
    const QRect face = option.rect.adjusted(0, 0, 1, 1);
    qDrawWinButton(painter, face, option.palette, false, &option.palette.button());
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (view && view->currentIndex().row() == index.row()) {
        const QPoint at = face.topLeft() + QPoint(5, 5);
        const QPoint mark[] = {at, at + QPoint(5, 4), at + QPoint(0, 8)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(option.palette.windowText());
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(mark, 3);
        painter->restore();
    }
}

}  // namespace kelvara
