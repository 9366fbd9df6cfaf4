// The participants of the chart as the grid shows them: one TParticipantCells per row, the live
// local time in column 3, the reference row painted yellow and bold and every second row tinted.
// All row bookkeeping (adding, deleting, dropping) keeps the reference on its participant.
#pragma once

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "chart/ChartPage.h"
#include "chart/ParticipantCells.h"
#include "platform/DateTime.h"

namespace kelvara {

class TZoneRules;
struct TFormatSettings;

// How the grid reads and writes times and dates: times always with "AM" and "PM", whatever the
// user's settings; dates in the record's short date format.
const TFormatSettings& GridTimeSettings();

class TParticipantModel : public QAbstractTableModel {
public:
    enum Column {
        colIndicator = 0,
        colNumber = 1,
        colName = 2,
        colTime = 3,
        colLocation = 4,
        colTimeZone = 5,
        colDSTRule = 6,
        colDST = 7,
        colStart = 8,
        colEnd = 9,
        ColumnCount = 10,
    };

    // zoneRules gives the zone and rule lists and the clock arithmetic; it must outlive the model.
    explicit TParticipantModel(TZoneRules& zoneRules, QObject* parent = nullptr);

    // The user's name and location: the first new row takes them.
    std::string userName = "Me";
    std::string userLocation;
    int referenceRow = 0;
    // The row whose "Time" cell is being edited, -1 when none: the clock leaves it alone.
    int editingTimeRow = -1;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An editor's write-back, only when its text differs from the cell's, except a time cell,
    // which always takes it. An integer (the number edit's) is kept as an integer, anything else
    // as text. A written cell sets the row's changed flag.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const TParticipantCells& cells(int row) const { return rows_.at(std::size_t(row)); }
    // Gives a cell another editor: no column uses the number edit, the combo boxes, the date
    // picker or the check box yet, and this is how a later column gets them.
    void setKind(int row, int column, TEditorKind kind);
    QString text(int row, int column) const;
    TZoneRules& zoneRules() const { return zoneRules_; }

    // Appends an initialised row; answers its index.
    int addRow();
    // Adds or removes rows at the end until there are count.
    void setRows(int count);
    // Deletes the rows (any order); the reference row follows its participant.
    void deleteRows(std::vector<int> rows);
    // Drops the rows of selection onto target (GridRows' DropOrder), keeping the reference on its
    // participant, and renumbers the rows.
    void dropRows(const std::vector<int>& selection, int target);
    // Writes 1, 2, 3 ... into column 1 in grid order.
    void renumberRows();

    // A zone picked for a row: its default rule and that rule's state come with it.
    void setZone(int row, const QString& zone);
    // A rule picked for a row: its state follows at once.
    void setRule(int row, const QString& rule);
    // Sets a cell without the editor's rules (loading a document, the command line).
    void setText(int row, int column, const QString& text);

    // The clock: column 3 of every row but editingTimeRow := its participant's local time now.
    // When the local date has changed since the last tick, every row's "DST?" is read again
    // first: rules change state only at a date's midnight, and a window left open across one
    // would otherwise chart every row an hour off.
    void Timer1Timer();
    void updateClock(int row);

    // What the chart page reads of the rows, in grid order.
    std::vector<TChartRow> chartRows() const;

private:
    TParticipantCells newRow(int index) const;
    // Writes the row's local time now into column 3; answers whether the text changed.
    bool setClockText(int row);
    // "DST?" of every row from its rule, on the first tick of a new local date.
    void recomputeDSTOnNewDate();

    TZoneRules& zoneRules_;
    std::vector<TParticipantCells> rows_;
    // The local date "DST?" was last read for by the clock; 0 before its first tick.
    TDateTime dstDate_ = 0;
};

}  // namespace kelvara
