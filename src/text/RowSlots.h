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
// document moves nothing after the first; reading a row costs one comparison
// more than a plain array. Owned by its index; UI thread only.
//
// A large array lives in a reserved range of its own and grows in place: a
// document that grows a row at a time (an output tab taking a million lines)
// touches each slot's page once, where a reallocated array would be
// zero-filled and copied over again at every growth. A small one stays on
// the heap, where a range of its own would cost more than its copies.
//
// Invariant: the slots hold Length() rows, m_gapStart of them before the gap
// and the rest after it; the gap's slots hold nothing that is read.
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
    // Room for `capacity` slots at m_slots, the first `used` of them kept.
    void Grow(std::size_t capacity, std::size_t used);
    void MoveGapTo(int row) noexcept;

    LineRef* m_slots = nullptr; // m_capacity of them, in m_heap or m_reserved
    std::size_t m_capacity = 0;
    std::unique_ptr<LineRef[]> m_heap; // while the capacity is below ReservedFrom
    std::unique_ptr<CReservedMemory> m_reserved;
    int m_gapStart = 0; // the rows before the gap
    int m_gapLength = 0;
};
