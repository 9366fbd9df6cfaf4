// Row bookkeeping of the participant grid as pure functions of row indexes, so that dragging and
// deleting can be checked without a grid. Indexes are positions in grid order, 0 for the first row.
#pragma once

#include <vector>

namespace kelvara {

// The grid order after dropping the rows of selection (in selection order) onto target: when the
// target lies above the first selected row the rows go before it, otherwise after it, one after
// another in selection order. Answers the old index of the row at each new position; a target
// outside the grid leaves the order unchanged.
std::vector<int> DropOrder(int rowCount, const std::vector<int>& selection, int target);

// The new index of the row that had index oldIndex, in an order DropOrder answered.
int IndexAfterDrop(const std::vector<int>& order, int oldIndex);

// The reference row after deleting rows: it keeps its participant, so every deleted row above it
// lowers it by one; when the reference row itself goes, the first row becomes the reference.
int ReferenceAfterDelete(int referenceRow, const std::vector<int>& deleted);

// The row to focus after deleting the rows of deleted while current had the focus: the first
// remaining row after current, else the nearest remaining row before it. Answers its index after
// the deletion, or -1 when no row remains.
int FocusAfterDelete(int rowCount, const std::vector<int>& deleted, int current);

}  // namespace kelvara
