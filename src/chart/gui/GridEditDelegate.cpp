#include "chart/gui/GridEditDelegate.h"

#include "chart/ParticipantModel.h"
#include "chart/ZoneRules.h"
#include "CommonUtils/MessageDialogs.h"
#include "platform/Conversions.h"
#include "platform/Exception.h"
#include "platform/QtDate.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <qdrawutil.h>

#include <cctype>

namespace kelvara {

namespace {

using Column = TParticipantModel::Column;

QTime ToQTime(TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    return QTime(hour, minute, second);
}

// The date picker shows dates in the grid's short date format, so that what it writes back reads
// again as a date: the same tokens in Qt's spelling (months are "M" there), "/" the separator.
QString PickerDateFormat(const TFormatSettings& settings)
{
    QString format;
    for (const char c : settings.ShortDateFormat) {
        const char token = char(std::tolower(static_cast<unsigned char>(c)));
        if (token == 'm')
            format += 'M';
        else if (token == 'd' || token == 'y')
            format += token;
        else
            format += c == '/' ? settings.DateSeparator : c;
    }
    return format;
}

// A picker's drop-down calendar in the colours of the system's calendar control: the month keeps
// the window colour (Qt's Base; Qt's Window is the dialog face) with black text, the title is
// black on the button shadow, and the days of the months before and after are in the button face
// colour. The time picker has no calendar; any picker that gets one is coloured here.
void ColourCalendar(QCalendarWidget& calendar)
{
    QPalette palette = calendar.palette();
    palette.setColor(QPalette::Text, Qt::black);
    // The calendar draws the days of other months in the disabled text colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Button));
    calendar.setPalette(palette);
    // Black on every day: the calendar paints weekends red by default.
    QTextCharFormat black;
    black.setForeground(Qt::black);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar.setWeekdayTextFormat(Qt::DayOfWeek(day), black);
    // The title bar is the calendar's own part; it takes the highlight colours unless told.
    if (auto* title = calendar.findChild<QWidget*>("qt_calendar_navigationbar")) {
        QPalette colours = title->palette();
        colours.setColor(title->backgroundRole(), palette.color(QPalette::Dark));
        colours.setColor(QPalette::ButtonText, Qt::black);
        colours.setColor(QPalette::WindowText, Qt::black);
        title->setPalette(colours);
    }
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
    case ekNumber: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setInputMask("0000; ");  // up to four digits, blank where none is typed
        return edit;
    }
    case ekCombo:
    case ekComboText: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Free text is written to the cell, not collected in the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (model_.cells(row).kind(index.column()) == ekComboText)
            combo->addItem(model_.text(row, index.column()));
        return combo;
    }
    case ekDate: {
        auto* date = new QDateEdit(parent);
        date->setDisplayFormat(PickerDateFormat(GridTimeSettings()));
        date->setCalendarPopup(true);
        ColourCalendar(*date->calendarWidget());
        return date;
    }
    case ekCheck: {
        // Captioned with the cell text: the text is what it writes back, so the cell keeps it.
        auto* check = new QCheckBox(parent);
        check->setChecked(true);
        check->setAutoFillBackground(true);  // over the cell's own text
        return check;
    }
    case ekList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        const bool zones = index.column() == Column::colTimeZone;
        combo->setObjectName(zones ? "TZCombo" : "DSTRuleCombo");
        combo->addItems(Items(zones ? model_.zoneRules().timezones : model_.zoneRules().rules));
        // Each pick is written at once, so "DST?" and the rule follow while the list is open;
        // Escape puts back what the row had.
        const QPersistentModelIndex cell(index);
        listStarts_.insert(combo, {cell, model_.text(row, Column::colTimeZone), model_.text(row, Column::colDSTRule),
                                   model_.text(row, Column::colDST)});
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
    TDateTime value = 0;
    switch (model_.cells(index.row()).kind(index.column())) {
    case ekEdit:
    case ekNumber:
        static_cast<QLineEdit*>(editor)->setText(text);
        break;
    case ekList: {
        auto* combo = static_cast<QComboBox*>(editor);
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        break;
    }
    case ekCombo:
    case ekComboText:
        static_cast<QComboBox*>(editor)->setCurrentText(text);
        break;
    case ekDate:
        if (TryStrToDate(text.toStdString(), value, GridTimeSettings()))
            static_cast<QDateEdit*>(editor)->setDate(ToQDate(value));
        break;
    case ekTime: {
        auto* time = static_cast<QTimeEdit*>(editor);
        const QSignalBlocker quiet(time);
        if (TryStrToTime(text.toStdString(), value, GridTimeSettings()))
            time->setTime(ToQTime(value));
        break;
    }
    case ekCheck:
        static_cast<QCheckBox*>(editor)->setText(text);
        break;
    default:
        break;
    }
}

void TGridEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The model writes a value only when it differs from the cell (a time always).
    switch (model_.cells(index.row()).kind(index.column())) {
    case ekEdit:
        model->setData(index, static_cast<QLineEdit*>(editor)->text());
        break;
    case ekNumber:
        setNumber(*static_cast<QLineEdit*>(editor), *model, index);
        break;
    case ekList: {
        // A cell whose text is not in the list keeps it unless another entry was picked.
        auto* combo = static_cast<QComboBox*>(editor);
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText());
        break;
    }
    case ekCombo:
    case ekComboText:
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
        break;
    case ekDate:
        model->setData(index, static_cast<QDateEdit*>(editor)->text());
        break;
    case ekTime:
        model->setData(index, QString::fromStdString(PickedText(static_cast<QTimeEdit*>(editor)->time())));
        break;
    case ekCheck:
        model->setData(index, static_cast<QCheckBox*>(editor)->text());
        break;
    default:
        break;
    }
}

void TGridEditDelegate::setNumber(const QLineEdit& edit, QAbstractItemModel& model, const QModelIndex& index) const
{
    try {
        model.setData(index, StrToInt(edit.text().trimmed().toStdString()));
    } catch (const EConvertError& e) {
        // The cell keeps its value. The message waits until the edit is over: a box shown now
        // would take the focus from the editor, which commits again on losing it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [message = std::string(e.what())] { ShowErrorMessage(message); },
            Qt::QueuedConnection);
    }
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
    listStarts_.remove(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void TGridEditDelegate::revertList(const QWidget* editor) const
{
    const auto start = listStarts_.constFind(editor);
    if (start == listStarts_.cend() || !start->cell.isValid())
        return;
    const int row = start->cell.row();
    model_.setText(row, Column::colTimeZone, start->zone);
    model_.setText(row, Column::colDSTRule, start->rule);
    model_.setText(row, Column::colDST, start->dst);
}

bool TGridEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel)
        return QStyledItemDelegate::eventFilter(object, event);
    auto* editor = qobject_cast<QWidget*>(object);
    auto* combo = qobject_cast<QComboBox*>(object);
    // A dropped-down list chooses with the arrows and the wheel (its popup takes them first).
    const bool droppedDown = combo && combo->view()->isVisible();
    if (editor && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool upDown = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        // Up and Down move to the row above or below: a closed list would otherwise pick the
        // entry above or below unseen. Alt+Down drops a list down, and Shift is left to the
        // editor; the date picker's calendar is a popup that takes the arrows before the picker.
        if (upDown && !droppedDown && !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
            emit stepRow(editor, key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
        // The key that cancels the edit (the base class closes the editor on it).
        if (key->matches(QKeySequence::Cancel))
            revertList(editor);
    }
    // The wheel over a closed list scrolls the grid instead of changing the list.
    if (combo && !droppedDown && type == QEvent::Wheel) {
        event->ignore();
        return true;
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
