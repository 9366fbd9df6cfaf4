// One row of the participant grid: the editor kind and the value of each cell of columns 1 to 9
// (column 0 is the drawn row indicator and holds nothing).
#pragma once

#include <QVariant>

#include <array>
#include <cstdint>

namespace kelvara {

// The in-place editor a cell gets. The numbers are the kinds' stored values.
enum TEditorKind : std::uint8_t {
    ekNone = 0,        // the cell cannot be edited
    ekEdit = 1,        // single-line edit box
    ekList = 2,        // drop-down list of zones (column 5) or rules, no free text
    ekNumber = 3,      // edit box for up to four digits; writes an integer
    ekCombo = 4,       // drop-down combo box with free text, empty list
    ekComboText = 5,   // drop-down combo box with free text whose list holds the cell text
    ekDate = 6,        // date picker with a drop-down calendar
    ekTime = 7,        // time picker
    ekCheck = 8,       // check box, checked, captioned with the cell text
};

struct TParticipantCells {
    static constexpr int CellCount = 9;

    std::array<std::uint8_t, CellCount> kinds{};
    // Column c uses entry c - 1; column 1 holds the row number as an integer, a cell of kind
    // ekNumber an integer once edited, all others text.
    std::array<QVariant, CellCount> values;
    // Set by an editor that wrote a new value.
    bool changed = false;

    QVariant& value(int column) { return values[std::size_t(column - 1)]; }
    const QVariant& value(int column) const { return values[std::size_t(column - 1)]; }
    std::uint8_t kind(int column) const { return kinds[std::size_t(column - 1)]; }
};

}  // namespace kelvara
