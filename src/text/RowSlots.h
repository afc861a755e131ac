#pragma once

#include "text/ReservedMemory.h"
#include "text/TextLine.h"

#include <QtGlobal>
#include <cstddef>
#include <vector>

// The row array of a CLineIndex: the reference of the line each row shows,
// in row order, with a gap of unused slots where rows were last opened or
// closed (a split vector). Rows opened or closed near the gap move only the
// slots between the gap and them, so a run of edits in one place of a large
// document moves nothing after the first; reading a row costs one comparison
// more than a plain array. Owned by its index; UI thread only.
//
// Invariant: the slots hold Length() rows, m_gapStart of them before the gap
// and the rest after it; the gap's slots hold nothing that is read.
class CRowSlots {
public:
    explicit CRowSlots(std::size_t capacity = 0);

    int Length() const noexcept { return int(m_slots.size()) - m_gapLength; }
    std::size_t Capacity() const noexcept { return m_slots.size(); }
    LineRef operator[](int row) const noexcept
    {
        Q_ASSERT(row >= 0 && row < Length());
        return m_slots[std::size_t(row < m_gapStart ? row : row + m_gapLength)];
    }
    void Set(int row, LineRef ref) noexcept
    {
        Q_ASSERT(row >= 0 && row < Length());
        m_slots[std::size_t(row < m_gapStart ? row : row + m_gapLength)] = ref;
    }
    // A row after the last one.
    void Append(LineRef ref);

    // Room for `capacity` rows in all; never shrinks.
    void Reserve(std::size_t capacity);
    // Opens `count` empty rows at `row` (0 to Length()): the rows from `row`
    // on move on by `count`. Grows by an eighth at least when the gap is too small.
    void Insert(int row, int count);
    // Closes the `count` rows from `row` on: the rows after them move back.
    void Remove(int row, int count) noexcept;
    // No rows; the room stays.
    void Clear() noexcept;

private:
    void MoveGapTo(int row) noexcept;

    std::vector<LineRef, CLargePageAllocator<LineRef>> m_slots;
    int m_gapStart = 0; // the rows before the gap
    int m_gapLength = 0;
};
