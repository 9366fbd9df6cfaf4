/*
 * Holds the grid's rows and answers Qt's views about them. A new row takes its zone from the
 * machine, its rule from that zone and the machine's daylight saving, and its DST state from the
 * rule; picking another zone or rule derives the later cells again. The timer refreshes the DST
 * states when the local date changes, then rewrites the clock cells, which depend on zone and
 * state. Changed values are announced to the views, and chartRows hands the texts to the chart.
 */
#include "chart/ParticipantModel.h"

#include "chart/GridRows.h"
#include "chart/ZoneRules.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

// Indexed by the Column values, so the order here must match that enum.
const char* const Titles[TParticipantModel::ColumnCount] = {
    "", "N", "Name", "Time", "Location", "Time Zone", "DST Rule", "DST?", "Start of business day",
    "End of business day"};

constexpr const char* DSTHint =
    "ON if Daylight Saving Time is currently active. Read Only field. Use DST Rule column to control "
    "the DST";

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

const TFormatSettings& GridTimeSettings()
{
    static const TFormatSettings settings;
    return settings;
}

TParticipantModel::TParticipantModel(TZoneRules& zoneRules, QObject* parent)
    : QAbstractTableModel(parent), zoneRules_(zoneRules)
{
}

int TParticipantModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TParticipantModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TParticipantModel::text(int row, int column) const
{
    // Column 0 has no stored value: value(0) would index before the array. A row outside the grid
    // is not caught here; cells() throws for it.
    if (column <= colIndicator || column >= ColumnCount)
        return {};
    return cells(row).value(column).toString();
}

QVariant TParticipantModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == colIndicator ? QVariant() : QVariant(text(row, index.column()));
    case Qt::BackgroundRole:
        if (row == referenceRow)
            return QBrush(QColor(0xFF, 0xFF, 0x00));
        if (row % 2 == 1)
            return QBrush(QColor(0xEE, 0xEE, 0xFF));
        return {};
    case Qt::FontRole:
        if (row == referenceRow) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == colNumber)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TParticipantModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString(Titles[section]);
    if (role == Qt::ToolTipRole && section == colDST)
        return QString(DSTHint);
    return {};
}

Qt::ItemFlags TParticipantModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() > colIndicator && cells(index.row()).kind(index.column()) != ekNone)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TParticipantModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() <= colIndicator)
        return false;
    TParticipantCells& row = rows_.at(std::size_t(index.row()));
    const int kind = row.kind(index.column());
    if (kind == ekNone)
        return false;
    // Time cells skip this test, so an editor handing back the shown time still sets changed and
    // reports the row.
    if (kind != ekTime && row.value(index.column()).toString() == value.toString())
        return false;
    row.value(index.column()) = value.typeId() == QMetaType::Int ? value : QVariant(value.toString());
    row.changed = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

void TParticipantModel::setKind(int row, int column, TEditorKind kind)
{
    rows_.at(std::size_t(row)).kinds.at(std::size_t(column - 1)) = kind;
}

TParticipantCells TParticipantModel::newRow(int index) const
{
    TParticipantCells row;
    // In column order from 1 to 9: number and DST state get no editor, zone and rule get lists,
    // the three times get time pickers. flags() and setData() both go by these kinds.
    row.kinds = {ekNone, ekEdit, ekTime, ekEdit, ekList, ekList, ekNone, ekTime, ekTime};
    row.value(colNumber) = index + 1;
    row.value(colName) = index == 0 ? Text(userName) : QString("Fellow %1").arg(index);
    row.value(colLocation) = Text(userLocation);
    bool isDaylight = false;
    // The call also sets isDaylight, which newRowRule falls back on when no rule fits the
    // machine's year, so it must come first.
    const std::string zone = zoneRules_.guessLocalZone(isDaylight);
    row.value(colTimeZone) = Text(zone);
    row.value(colStart) = QString("09:00 AM");
    row.value(colEnd) = QString("05:30 PM");
    // A rule, not the machine's state today, so that the row stays right when the clocks change.
    const std::string rule = zoneRules_.newRowRule(zone, isDaylight);
    row.value(colDSTRule) = Text(rule);
    row.value(colDST) = Text(zoneRules_.GetDSTVal(rule));
    return row;
}

int TParticipantModel::addRow()
{
    const int index = rowCount();
    beginInsertRows({}, index, index);
    rows_.push_back(newRow(index));
    endInsertRows();
    // The clock reads the zone and DST state out of rows_, so the row must be stored first; its
    // signal belongs after the insertion has ended.
    updateClock(index);
    return index;
}

void TParticipantModel::setRows(int count)
{
    count = std::max(count, 0);
    if (count < rowCount()) {
        beginRemoveRows({}, count, rowCount() - 1);
        rows_.resize(std::size_t(count));
        endRemoveRows();
    }
    while (rowCount() < count)
        addRow();
}

void TParticipantModel::deleteRows(std::vector<int> rows)
{
    // The erase loop needs the list sorted, unique and in range: a duplicate index would erase a
    // neighbouring row as well.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= rowCount(); }),
               rows.end());
    if (rows.empty())
        return;
    referenceRow = ReferenceAfterDelete(referenceRow, rows);
    // A deleted row must be tested for first: ReferenceAfterDelete answers row 0 for it, which
    // would stop the clock of the wrong row. Otherwise the index shifts like the reference:
    // editing row 4 while deleting 1 and 3 gives 2.
    if (std::find(rows.begin(), rows.end(), editingTimeRow) != rows.end())
        editingTimeRow = -1;
    else if (editingTimeRow >= 0)
        editingTimeRow = ReferenceAfterDelete(editingTimeRow, rows);
    // From the bottom up, so that an erase leaves the smaller indexes still to come valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        beginRemoveRows({}, *it, *it);
        rows_.erase(rows_.begin() + *it);
        endRemoveRows();
    }
}

void TParticipantModel::dropRows(const std::vector<int>& selection, int target)
{
    // Maps new index to old. Dropping row 0 of four onto row 2 gives {1, 2, 0, 3}, so a reference
    // at 0 ends at 2.
    const std::vector<int> order = DropOrder(rowCount(), selection, target);
    std::vector<TParticipantCells> moved;
    moved.reserve(order.size());
    for (int old : order)
        moved.push_back(rows_[std::size_t(old)]);
    beginResetModel();
    rows_ = std::move(moved);
    referenceRow = IndexAfterDrop(order, referenceRow);
    endResetModel();
    // The numbers moved along with their rows. Rewriting them emits dataChanged, so it waits until
    // the reset has ended.
    renumberRows();
}

void TParticipantModel::renumberRows()
{
    for (int row = 0; row < rowCount(); ++row)
        rows_[std::size_t(row)].value(colNumber) = row + 1;
    if (rowCount() > 0)
        emit dataChanged(index(0, colNumber), index(rowCount() - 1, colNumber));
}

void TParticipantModel::setText(int row, int column, const QString& text)
{
    rows_.at(std::size_t(row)).value(column) = text;
    emit dataChanged(index(row, column), index(row, column));
}

void TParticipantModel::setZone(int row, const QString& zone)
{
    // A zone without a default of its own, unknown text included, gets "DST OFF". The time cell is
    // left to the next clock update.
    const std::string rule = zoneRules_.GetDSTRule(zone.toStdString());
    TParticipantCells& cells = rows_.at(std::size_t(row));
    cells.value(colTimeZone) = zone;
    cells.value(colDSTRule) = Text(rule);
    cells.value(colDST) = Text(zoneRules_.GetDSTVal(rule));
    emit dataChanged(index(row, colTimeZone), index(row, colDST));
}

void TParticipantModel::setRule(int row, const QString& rule)
{
    TParticipantCells& cells = rows_.at(std::size_t(row));
    cells.value(colDSTRule) = rule;
    cells.value(colDST) = Text(zoneRules_.GetDSTVal(rule.toStdString()));
    emit dataChanged(index(row, colDSTRule), index(row, colDST));
}

// Compares text that is exact to the second, so a further tick within the same second changes
// nothing. Emits no signal: the caller chooses the range to report. An unreadable machine zone
// shows as midnight.
bool TParticipantModel::setClockText(int row)
{
    TParticipantCells& cells = rows_.at(std::size_t(row));
    const TDateTime now = zoneRules_.GetRealTime(cells.value(colTimeZone).toString().toStdString(),
                                                 cells.value(colDST).toString() == "ON");
    const QString text = Text(FormatDateTime("hh:mm:ss ampm", now, GridTimeSettings()));
    if (cells.value(colTime).toString() == text)
        return false;
    cells.value(colTime) = text;
    return true;
}

void TParticipantModel::updateClock(int row)
{
    if (setClockText(row))
        emit dataChanged(index(row, colTime), index(row, colTime));
}

void TParticipantModel::recomputeDSTOnNewDate()
{
    // floor cuts off the time of day: 45000.75 becomes 45000. Testing for a different date, not a
    // later one, also catches a clock set back.
    const TDateTime today = std::floor(platform::LocalNow());
    if (today == dstDate_)
        return;
    dstDate_ = today;
    for (int row = 0; row < rowCount(); ++row) {
        TParticipantCells& cells = rows_[std::size_t(row)];
        const QString dst = Text(zoneRules_.GetDSTVal(cells.value(colDSTRule).toString().toStdString()));
        if (cells.value(colDST).toString() != dst) {
            cells.value(colDST) = dst;
            emit dataChanged(index(row, colDST), index(row, colDST));
        }
    }
}

void TParticipantModel::Timer1Timer()
{
    // Must run before the loop, because setClockText adds the daylight-saving hour according to
    // the DST cell.
    recomputeDSTOnNewDate();
    // One report for the rows whose clock moved: the clock ticks twice a second for every row,
    // and a report per row costs the grid a repaint per row.
    int first = -1;
    int last = -1;
    for (int row = 0; row < rowCount(); ++row) {
        // The row test stands first because setClockText writes; the other way round it would
        // overwrite the time being edited.
        if (row != editingTimeRow && setClockText(row)) {
            first = first < 0 ? row : first;
            last = row;
        }
    }
    // The range may include rows that did not move: changes in rows 0 and 3 report 0 to 3. A first
    // of -1 means none moved.
    if (first >= 0)
        emit dataChanged(index(first, colTime), index(last, colTime));
}

std::vector<TChartRow> TParticipantModel::chartRows() const
{
    std::vector<TChartRow> result;
    result.reserve(rows_.size());
    for (int row = 0; row < rowCount(); ++row) {
        auto cell = [&](int column) { return text(row, column).toStdString(); };
        // Filled by position, so the order must match TChartRow. Row number and current time are
        // not passed on.
        result.push_back({cell(colName), cell(colLocation), cell(colTimeZone), cell(colDSTRule),
                          cell(colDST), cell(colStart), cell(colEnd)});
    }
    return result;
}

}  // namespace kelvara
