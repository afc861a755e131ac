// The row array's split vector against a plain vector doing the same: rows
// opened, closed and set at random places, room grown and everything
// cleared, with every row read back after each step, on the heap and in the
// reserved range that a large array grows in; rows kept in record order
// without slots until a change leaves that order, and then written only
// where the changes are.

#include "text/RowSlots.h"

#include <functional>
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

struct CRandomRun {
    CRowSlots rows;
    std::vector<LineRef> model;
    int leftRecordOrder = 0; // steps that wrote the slots of rows in record order
};

// Random edits from `capacity` on; the rows and their model at the end.
CRandomRun RandomEdits(unsigned seed, std::size_t capacity)
{
    std::mt19937 random(seed);
    auto below = [&](int bound) { return int(random() % unsigned(bound)); };
    CRowSlots rows(capacity);
    std::vector<LineRef> model;
    LineRef next = 1;
    int leftRecordOrder = 0;
    for (int step = 0; step < 3000; ++step) {
        const int length = int(model.size());
        const bool wasInRecordOrder = rows.InRecordOrder();
        switch (below(10)) {
        case 0:
        case 1:
        case 2: { // open rows, mostly near the last place, sometimes far away
            const int row = below(length + 1);
            const int count = below(4) == 0 ? below(40) : 1;
            rows.Insert(row, count);
            model.insert(model.begin() + row, std::size_t(count), LineRef(0));
            const bool asRun = below(2) == 0;
            if (asRun)
                rows.SetRecords(row, next, count);
            for (int i = 0; i < count; ++i) {
                if (!asRun)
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
        leftRecordOrder += wasInRecordOrder && !rows.InRecordOrder() ? 1 : 0;
    }
    return { std::move(rows), std::move(model), leftRecordOrder };
}

TEST(CRowSlots, FollowsAPlainVectorThroughRandomEdits)
{
    for (const unsigned seed : { 1u, 7u, 42u, 1234u, 98765u }) {
        SCOPED_TRACE(seed);
        const CRandomRun run = RandomEdits(seed, seed % 3 == 0 ? 0 : 8);
        // Each clear starts record order again: the run crosses it more than once.
        EXPECT_GT(run.leftRecordOrder, 1);
    }
}

// Starting just below the size from which the array grows in place: the
// rows move into the reserved range once and then grow there, with the gap
// anywhere; the array moves to another owner whole.
TEST(CRowSlots, KeepsItsRowsInTheRangeItGrowsInPlace)
{
    for (const unsigned seed : { 3u, 2024u }) {
        SCOPED_TRACE(seed);
        auto [rows, model, leftRecordOrder] = RandomEdits(seed, CRowSlots::ReservedFrom - 40);
        ASSERT_GE(rows.Capacity(), CRowSlots::ReservedFrom);
        CRowSlots moved(std::move(rows));
        ExpectSameRows(moved, model, -1);
        CRowSlots assigned;
        assigned = std::move(moved);
        ExpectSameRows(assigned, model, -1);
    }
}

// The rows and a plain vector, changed alike.
struct CTwinRows {
    explicit CTwinRows(std::size_t capacity)
        : rows(capacity)
    {
    }
    void Append(LineRef ref)
    {
        rows.Append(ref);
        model.push_back(ref);
    }
    void Insert(int row, int count)
    {
        rows.Insert(row, count);
        model.insert(model.begin() + row, std::size_t(count), LineRef(0));
    }
    void Set(int row, LineRef ref)
    {
        rows.Set(row, ref);
        model[std::size_t(row)] = ref;
    }
    void SetRecords(int row, LineRef first, int count)
    {
        rows.SetRecords(row, first, count);
        for (int i = 0; i < count; ++i)
            model[std::size_t(row + i)] = first + LineRef(i);
    }
    void Remove(int row, int count)
    {
        rows.Remove(row, count);
        model.erase(model.begin() + row, model.begin() + row + count);
    }
    void Clear()
    {
        rows.Clear();
        model.clear();
    }

    CRowSlots rows;
    std::vector<LineRef> model;
};

// From rows showing records 10 to 19 in order, each change either keeps
// record order (no slot written) or writes the rows it has then; either way
// every row reads as the plain vector's, and goes on doing so once a change
// in the middle has written the slots.
TEST(CRowSlots, LeavesRecordOrderOnlyForAChangeOutOfIt)
{
    struct Case {
        const char* name;
        std::function<void(CTwinRows&)> change;
        bool staysInOrder;
    };
    const Case cases[] = {
        { "append the next record", [](CTwinRows& t) { t.Append(20); }, true },
        { "append another record", [](CTwinRows& t) { t.Append(5); }, false },
        { "open rows at the end and set the next records",
            [](CTwinRows& t) {
                t.Insert(10, 3);
                for (int i = 0; i < 3; ++i)
                    t.Set(10 + i, LineRef(20 + i));
            },
            true },
        { "open rows at the end and set the next records as a run",
            [](CTwinRows& t) {
                t.Insert(10, 3);
                t.SetRecords(10, 20, 3);
            },
            true },
        { "open rows at the end and set other records as a run",
            [](CTwinRows& t) {
                t.Insert(10, 3);
                t.SetRecords(10, 30, 3);
            },
            false },
        { "open rows at the end and leave them empty", [](CTwinRows& t) { t.Insert(10, 2); }, true },
        { "open rows at the end and set the second first",
            [](CTwinRows& t) {
                t.Insert(10, 2);
                t.Set(11, 21);
            },
            false },
        { "close rows at the end and take their records again",
            [](CTwinRows& t) {
                t.Remove(7, 3);
                t.Append(17);
            },
            true },
        { "close rows at the end and take others",
            [](CTwinRows& t) {
                t.Remove(7, 3);
                t.Append(30);
            },
            false },
        { "close a row in the middle", [](CTwinRows& t) { t.Remove(4, 1); }, false },
        { "close the first rows", [](CTwinRows& t) { t.Remove(0, 2); }, false },
        { "open a row in the middle",
            [](CTwinRows& t) {
                t.Insert(4, 1);
                t.Set(4, 30);
            },
            false },
        { "set a row to the record it shows", [](CTwinRows& t) { t.Set(3, 13); }, true },
        { "set a row to another record", [](CTwinRows& t) { t.Set(3, 30); }, false },
        { "empty a row", [](CTwinRows& t) { t.Set(9, 0); }, false },
        { "close every row and start from another record",
            [](CTwinRows& t) {
                t.Remove(0, 10);
                t.Append(40);
                t.Append(41);
            },
            true },
        { "close every row, take a record from elsewhere first and go on in order",
            [](CTwinRows& t) {
                t.Remove(0, 10);
                t.Append(7);
                t.Append(40);
                t.SetRecords(1, 40, 1);
                t.Insert(2, 2);
                t.SetRecords(2, 41, 2);
            },
            true },
        { "close all rows but the first and go on from another record",
            [](CTwinRows& t) {
                t.Remove(1, 9);
                t.Append(30);
                t.Append(31);
            },
            true },
        { "close all rows but the first, go on from another record and skip one",
            [](CTwinRows& t) {
                t.Remove(1, 9);
                t.Append(30);
                t.Append(32);
            },
            false },
        { "clear rows written out of order",
            [](CTwinRows& t) {
                t.Remove(4, 1);
                t.Clear();
                t.Append(50);
                t.Append(51);
            },
            true },
        { "grow the room into the reserved range",
            [](CTwinRows& t) { t.rows.Reserve(CRowSlots::ReservedFrom + 10); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTwinRows twin(16);
        for (LineRef ref = 10; ref < 20; ++ref)
            twin.Append(ref);
        ASSERT_TRUE(twin.rows.InRecordOrder());
        c.change(twin);
        EXPECT_EQ(twin.rows.InRecordOrder(), c.staysInOrder);
        ExpectSameRows(twin.rows, twin.model, 0);
        // A row opened at the start writes whatever order is left.
        twin.Insert(0, 1);
        twin.Set(0, 99);
        EXPECT_FALSE(twin.rows.InRecordOrder());
        ExpectSameRows(twin.rows, twin.model, 1);
        twin.Remove(1, 1);
        twin.Append(98);
        ExpectSameRows(twin.rows, twin.model, 2);
    }
}

// A change in the middle of a large document in record order writes the
// slots of the rows it touches, not the millions around them; a later change
// elsewhere writes the rows between the two. Every row reads right throughout.
TEST(CRowSlots, WritesOnlyTheRowsAroundTheChanges)
{
    constexpr int Rows = 1'000'000;
    constexpr int Middle = Rows / 2;
    struct Case {
        const char* name;
        int at; // the row the change is at
        std::function<void(CTwinRows&, int)> change;
        int mostWritten;
    };
    const Case cases[] = {
        { "a row opened in the middle", Middle,
            [](CTwinRows& t, int at) {
                t.Insert(at, 1);
                t.Set(at, 1);
            },
            1 },
        { "a row closed in the middle", Middle, [](CTwinRows& t, int at) { t.Remove(at, 1); }, 0 },
        { "rows closed in the middle", Middle, [](CTwinRows& t, int at) { t.Remove(at, 40); }, 0 },
        { "a row set in the middle", Middle, [](CTwinRows& t, int at) { t.Set(at, 2); }, 1 },
        { "a row opened at the start", 0,
            [](CTwinRows& t, int at) {
                t.Insert(at, 1);
                t.Set(at, 3);
            },
            2 },
        { "the first row closed", 0, [](CTwinRows& t, int at) { t.Remove(at, 1); }, 1 },
        { "a row opened before the last", Rows - 1,
            [](CTwinRows& t, int at) {
                t.Insert(at, 2);
                t.SetRecords(at, 4, 2);
            },
            2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTwinRows twin(Rows);
        twin.Append(7); // row 0 from elsewhere, as in a document made empty and filled
        twin.Insert(1, Rows - 1);
        twin.SetRecords(1, 100, Rows - 1);
        for (int row = 1; row < Rows; ++row)
            twin.model[std::size_t(row)] = LineRef(99 + row);
        ASSERT_TRUE(twin.rows.InRecordOrder());
        c.change(twin, c.at);
        EXPECT_FALSE(twin.rows.InRecordOrder());
        EXPECT_LE(twin.rows.WrittenRows(), c.mostWritten);
        ExpectSameRows(twin.rows, twin.model, 0);
        // Enter after Enter below the change writes the new rows and at most
        // the one row between.
        for (int i = 1; i <= 3; ++i) {
            twin.Insert(c.at + i, 1);
            twin.Set(c.at + i, LineRef(10 + i));
        }
        EXPECT_LE(twin.rows.WrittenRows(), c.mostWritten + 4);
        ExpectSameRows(twin.rows, twin.model, 1);
        // A change far before and one far after take in the rows between.
        twin.Remove(c.at / 2, 1);
        twin.Insert(std::min(twin.rows.Length(), c.at + 1000), 1);
        twin.Set(std::min(twin.rows.Length() - 1, c.at + 1000), 20);
        ExpectSameRows(twin.rows, twin.model, 2);
        // Room grown with the window anywhere keeps every row.
        twin.rows.Reserve(twin.rows.Capacity() + 100);
        ExpectSameRows(twin.rows, twin.model, 3);
    }
}

} // namespace
