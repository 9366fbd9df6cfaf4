/*
 * Computes where grid rows end up after a drag or a deletion, purely on indexes, so the caller can
 * move the rows, the reference and the focus consistently.
 */
#include "chart/GridRows.h"

#include <algorithm>
#include <numeric>

namespace kelvara {

namespace {

bool Contains(const std::vector<int>& rows, int row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

int CountBelow(const std::vector<int>& rows, int row)
{
    return int(std::count_if(rows.begin(), rows.end(), [row](int r) { return r < row; }));
}

}  // namespace

// With 5 rows, selection {1, 3} and target 0, row 1 goes before row 0 and row 3 behind row 1,
// giving 1, 3, 0, 2, 4.
std::vector<int> DropOrder(int rowCount, const std::vector<int>& selection, int target)
{
    std::vector<int> order(std::size_t(std::max(rowCount, 0)));
    std::iota(order.begin(), order.end(), 0);
    if (selection.empty() || target < 0 || target >= rowCount)
        return order;
    // Each moved row is the anchor of the next; only the first move can go before the target.
    bool before = target < selection.front();
    int anchor = target;
    for (int row : selection) {
        // The anchor itself must not be erased, or the search for it below would find nothing to
        // insert beside.
        if (row < 0 || row >= rowCount || row == anchor) {
            before = false;
            continue;
        }
        order.erase(std::find(order.begin(), order.end(), row));
        // Looked up only after the erase, which shifts positions and invalidates iterators.
        auto at = std::find(order.begin(), order.end(), anchor);
        order.insert(before ? at : at + 1, row);
        anchor = row;
        before = false;
    }
    return order;
}

int IndexAfterDrop(const std::vector<int>& order, int oldIndex)
{
    const auto at = std::find(order.begin(), order.end(), oldIndex);
    return at == order.end() ? oldIndex : int(at - order.begin());
}

int ReferenceAfterDelete(int referenceRow, const std::vector<int>& deleted)
{
    if (Contains(deleted, referenceRow))
        return 0;
    // Reference 4 with rows 1 and 3 deleted becomes 2; a row listed twice in deleted would be
    // subtracted twice.
    return referenceRow - CountBelow(deleted, referenceRow);
}

int FocusAfterDelete(int rowCount, const std::vector<int>& deleted, int current)
{
    // The nearest surviving row below current wins, then the nearest above; the result is its
    // index after the deletion, or -1 when none survives.
    for (int row = current + 1; row < rowCount; ++row)
        if (!Contains(deleted, row))
            return row - CountBelow(deleted, row);
    for (int row = std::min(current, rowCount) - 1; row >= 0; --row)
        if (!Contains(deleted, row))
            return row - CountBelow(deleted, row);
    return -1;
}

}  // namespace kelvara
