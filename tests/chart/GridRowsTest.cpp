// Row bookkeeping of the participant grid: where dropped rows land and which row is the
// reference or has the focus after rows go.
#include "chart/GridRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvara {
namespace {

struct DropCase {
    const char* name;
    int rowCount;
    std::vector<int> selection;
    int target;
    std::vector<int> order;
};

TEST(DropOrder, MovesTheSelectionNextToTheTarget)
{
    const DropCase cases[] = {
        {"one row down goes after the target", 5, {1}, 3, {0, 2, 3, 1, 4}},
        {"one row up goes before the target", 5, {3}, 1, {0, 3, 1, 2, 4}},
        {"two rows down keep their order", 5, {1, 2}, 4, {0, 3, 4, 1, 2}},
        {"two rows up keep their order", 5, {3, 4}, 0, {3, 4, 0, 1, 2}},
        {"to the last row", 3, {0}, 2, {1, 2, 0}},
        {"onto itself", 5, {1}, 1, {0, 1, 2, 3, 4}},
        {"rows around the target close up after it", 5, {0, 3}, 2, {1, 2, 0, 3, 4}},
        {"the target among the selection", 5, {1, 2, 3}, 2, {0, 1, 2, 3, 4}},
        {"no row under the drop point", 3, {0}, -1, {0, 1, 2}},
        {"nothing selected", 3, {}, 1, {0, 1, 2}},
    };
    for (const DropCase& c : cases)
        EXPECT_EQ(DropOrder(c.rowCount, c.selection, c.target), c.order) << c.name;
}

TEST(DropOrder, TheReferenceFollowsItsParticipant)
{
    const std::vector<int> order = DropOrder(4, {1}, 3);  // 0 2 3 1
    EXPECT_EQ(IndexAfterDrop(order, 1), 3);
    EXPECT_EQ(IndexAfterDrop(order, 3), 2);
    EXPECT_EQ(IndexAfterDrop(order, 0), 0);
}

TEST(ReferenceAfterDelete, KeepsTheParticipantOrFallsBackToTheFirstRow)
{
    struct Case {
        int reference;
        std::vector<int> deleted;
        int expected;
    } const cases[] = {
        {3, {0, 1}, 1},  // two rows above: lowered by two
        {1, {2, 4}, 1},  // rows below: unchanged
        {2, {0, 4}, 1},
        {3, {3}, 0},     // the reference itself: the first row
        {2, {0, 2}, 0},
        {0, {0, 1, 2}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceAfterDelete(c.reference, c.deleted), c.expected) << "reference " << c.reference;
}

TEST(FocusAfterDelete, TakesTheNextRemainingRowElseThePreviousOne)
{
    struct Case {
        int rowCount;
        std::vector<int> deleted;
        int current;
        int expected;
    } const cases[] = {
        {3, {1}, 1, 1},        // the middle of three: the former third, now second
        {3, {2}, 2, 1},        // the last: the one before
        {4, {1, 2}, 1, 1},     // the next unselected row after a block
        {4, {0, 3}, 3, 1},     // nothing after: the nearest before
        {3, {0, 1, 2}, 1, -1}, // all rows
        {3, {1}, -1, 0},       // no focused row: the first remaining
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusAfterDelete(c.rowCount, c.deleted, c.current), c.expected)
            << c.rowCount << " rows, current " << c.current;
}

}  // namespace
}  // namespace kelvara
