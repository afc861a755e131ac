// The row array's split vector against a plain vector doing the same: rows
// opened, closed and set at random places, room grown and everything
// cleared, with every row read back after each step, on the heap and in the
// reserved range that a large array grows in.

#include "text/RowSlots.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

void ExpectSameRows(const CRowSlots& rows, const std::vector<LineRef>& model, int step)
{
    ASSERT_EQ(rows.Length(), int(model.size())) << "step " << step;
    ASSERT_GE(rows.Capacity(), model.size()) << "step " << step;
    for (int row = 0; row < rows.Length(); ++row)
        ASSERT_EQ(rows[row], model[std::size_t(row)]) << "row " << row << ", step " << step;
}

// Random edits from `capacity` on; the rows and their model at the end.
std::pair<CRowSlots, std::vector<LineRef>> RandomEdits(unsigned seed, std::size_t capacity)
{
    std::mt19937 random(seed);
    auto below = [&](int bound) { return int(random() % unsigned(bound)); };
    CRowSlots rows(capacity);
    std::vector<LineRef> model;
    LineRef next = 1;
    for (int step = 0; step < 3000; ++step) {
        const int length = int(model.size());
        switch (below(10)) {
        case 0:
        case 1:
        case 2: { // open rows, mostly near the last place, sometimes far away
            const int row = below(length + 1);
            const int count = below(4) == 0 ? below(40) : 1;
            rows.Insert(row, count);
            model.insert(model.begin() + row, std::size_t(count), LineRef(0));
            for (int i = 0; i < count; ++i) {
                rows.Set(row + i, next);
                model[std::size_t(row + i)] = next++;
            }
            break;
        }
        case 3:
        case 4: { // close rows
            if (length == 0)
                break;
            const int row = below(length);
            const int count = 1 + below(std::min(length - row, 30));
            rows.Remove(row, count);
            model.erase(model.begin() + row, model.begin() + row + count);
            break;
        }
        case 5:
            rows.Append(next);
            model.push_back(next++);
            break;
        case 6:
            if (length > 0) {
                const int row = below(length);
                rows.Set(row, next);
                model[std::size_t(row)] = next++;
            }
            break;
        case 7:
            rows.Reserve(rows.Capacity() + std::size_t(below(50)));
            break;
        case 8: { // opened rows are empty until set
            const int row = below(length + 1);
            rows.Insert(row, 2);
            EXPECT_EQ(rows[row], 0u);
            EXPECT_EQ(rows[row + 1], 0u);
            rows.Remove(row, 2);
            break;
        }
        default:
            if (below(50) == 0) {
                rows.Clear();
                model.clear();
            }
            break;
        }
        ExpectSameRows(rows, model, step);
        if (testing::Test::HasFatalFailure())
            break;
    }
    return { std::move(rows), std::move(model) };
}

TEST(CRowSlots, FollowsAPlainVectorThroughRandomEdits)
{
    for (const unsigned seed : { 1u, 7u, 42u, 1234u, 98765u }) {
        SCOPED_TRACE(seed);
        RandomEdits(seed, seed % 3 == 0 ? 0 : 8);
    }
}

// Starting just below the size from which the array grows in place: the
// rows move into the reserved range once and then grow there, with the gap
// anywhere; the array moves to another owner whole.
TEST(CRowSlots, KeepsItsRowsInTheRangeItGrowsInPlace)
{
    for (const unsigned seed : { 3u, 2024u }) {
        SCOPED_TRACE(seed);
        auto [rows, model] = RandomEdits(seed, CRowSlots::ReservedFrom - 40);
        ASSERT_GE(rows.Capacity(), CRowSlots::ReservedFrom);
        CRowSlots moved(std::move(rows));
        ExpectSameRows(moved, model, -1);
        CRowSlots assigned;
        assigned = std::move(moved);
        ExpectSameRows(assigned, model, -1);
    }
}

} // namespace
