#pragma once

#include "text/ReservedMemory.h"
#include "text/TextLine.h"

#include <QtGlobal>
#include <cstddef>
#include <memory>

// The row array of a CLineIndex: the reference of the line each row shows,
// in row order, with a gap of unused slots where rows were last opened or
// closed (a split vector). Rows opened or closed near the gap move only the
// slots between the gap and them, so a run of edits in one place of a large
// document moves nothing after the first; reading a row costs two comparisons
// more than a plain array. Owned by its index; UI thread only.
//
// While the rows show records in the order the pool handed them out (a
// loaded document, lines appended at its end, rows closed at its end), row r
// is record first + r and the slots are not written: a loaded document of
// millions of lines holds no array until its first change out of that order
// (a line opened or closed before the end, a fold in the middle). From then on
// it is a split vector whose slots are written only in a window around the
// changes: the rows before the window still read as record order, and the
// rows after it as a run of records in order, so the first Enter in the
// middle of a large document writes a slot or two rather than millions (which
// cost tens of milliseconds of page faults). The window widens as later
// changes reach past it, writing the rows it takes in. Row 0 may show
// any record: a document made empty has its one line from anywhere in the
// pool, and the lines a command's output appends to it then come in order
// from a stretch of their own.
//
// A large array lives in a reserved range of its own and grows in place: a
// document that grows a row at a time (an output tab taking a million lines)
// touches each slot's page once, where a reallocated array would be
// zero-filled and copied over again at every growth. The range takes small
// pages: slots are written in a window around the changes, so the first Enter
// in the middle of a large document touches one small page rather than
// waiting for a large one to be zeroed. A small
// array stays on the heap, where a range of its own would cost more than its
// copies.
//
// Invariants: there are Length() rows, m_gapStart of them before the gap and
// the rest after it; the gap's slots hold nothing that is read. Out of record
// order, m_writtenFrom <= m_gapStart <= m_writtenTo <= Length(): only the rows
// in [m_writtenFrom, m_writtenTo) are read from their slots, the rows before
// show what they showed in record order and the rows after show
// m_afterBase + row. In record
// order the gap is at the end, no slot is read, row 0 (when below
// m_orderedRows) shows m_headRecord, the other rows below m_orderedRows show
// m_firstRecord + row and the rows from m_orderedRows on are open and empty.
// Storage for m_capacity slots exists in either mode, so leaving record order
// never allocates (its pages cost nothing until they are written).
class CRowSlots {
public:
    // From this capacity on the array grows in place.
    static constexpr std::size_t ReservedFrom = std::size_t(1) << 16;

    explicit CRowSlots(std::size_t capacity = 0);
    ~CRowSlots();
    CRowSlots(CRowSlots&& other) noexcept;
    CRowSlots& operator=(CRowSlots&& other) noexcept;

    int Length() const noexcept { return int(m_capacity) - m_gapLength; }
    std::size_t Capacity() const noexcept { return m_capacity; }
    // Whether the rows are still records in order, with no slot written.
    bool InRecordOrder() const noexcept { return m_inRecordOrder; }
    LineRef operator[](int row) const noexcept
    {
        Q_ASSERT(row >= 0 && row < Length());
        if (m_inRecordOrder)
            return row >= m_orderedRows ? LineRef(0) : OrderedRecord(row);
        if (row < m_writtenFrom)
            return OrderedRecord(row);
        if (row >= m_writtenTo)
            return m_afterBase + LineRef(row);
        return m_slots[std::size_t(row < m_gapStart ? row : row + m_gapLength)];
    }
    void Set(int row, LineRef ref) noexcept
    {
        Q_ASSERT(row >= 0 && row < Length());
        if (m_inRecordOrder && SetKeepingRecordOrder(row, ref))
            return;
        if (row < m_writtenFrom || row >= m_writtenTo) [[unlikely]]
            Widen(row, row + 1);
        m_slots[std::size_t(row < m_gapStart ? row : row + m_gapLength)] = ref;
    }
    // The rows whose slots are written (all of them, or none in record order).
    int WrittenRows() const noexcept { return m_inRecordOrder ? 0 : m_writtenTo - m_writtenFrom; }
    // A row after the last one.
    void Append(LineRef ref);
    // Sets the `count` rows from `row` on to the records from `first` on; in
    // record order, rows that go on with it cost nothing per row.
    void SetRecords(int row, LineRef first, int count) noexcept;

    // Room for `capacity` rows in all; never shrinks.
    void Reserve(std::size_t capacity);
    // Opens `count` empty rows at `row` (0 to Length()): the rows from `row`
    // on move on by `count`. Grows by an eighth at least when the gap is too small.
    void Insert(int row, int count);
    // Closes the `count` rows from `row` on: the rows after them move back.
    void Remove(int row, int count) noexcept;
    // No rows, back in record order; the room stays.
    void Clear() noexcept;

private:
    // Room for `capacity` slots at m_slots, the first `used` of them kept.
    void Grow(std::size_t capacity, std::size_t used);
    void MoveGapTo(int row) noexcept;
    // In record order: sets the row when that keeps the order (the row shows
    // that record already, or it is the first open row and takes the next
    // record, or it is row 0 or 1, which start the order) and says so;
    // otherwise leaves record order and sets nothing.
    bool SetKeepingRecordOrder(int row, LineRef ref) noexcept;
    // Leaves record order with the written window at `row` (0 to Length()):
    // empty there, or, when open rows follow the ordered ones, from the
    // nearer of `row` and the first open row to the end.
    void LeaveRecordOrder(int row) noexcept;
    // Writes the rows of [from, to) that lie outside the window (as they read
    // now) into their slots; the window then holds them. A window that is
    // to hold the place between two rows is widened with from == to.
    void Widen(int from, int to) noexcept;
    LineRef OrderedRecord(int row) const noexcept
    {
        return row == 0 ? m_headRecord : m_firstRecord + LineRef(row);
    }

    LineRef* m_slots = nullptr; // m_capacity of them, in m_heap or m_reserved
    std::size_t m_capacity = 0;
    std::unique_ptr<LineRef[]> m_heap; // while the capacity is below ReservedFrom
    std::unique_ptr<CReservedMemory> m_reserved;
    int m_gapStart = 0; // the rows before the gap
    int m_gapLength = 0;
    bool m_inRecordOrder = true;
    LineRef m_headRecord = 0; // row 0's record, in record order with rows
    LineRef m_firstRecord = 0; // row 1's record less one, in record order with two rows or more
    int m_orderedRows = 0; // in record order: the rows that show records
    int m_writtenFrom = 0; // out of record order: the first row read from its slot
    int m_writtenTo = 0; // out of record order: the first row after the window
    LineRef m_afterBase = 0; // out of record order: row r >= m_writtenTo shows m_afterBase + r
};
