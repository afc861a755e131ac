#include "text/RowSlots.h"

#include <algorithm>
#include <cstring>

CRowSlots::CRowSlots(std::size_t capacity)
    : m_slots(capacity, 0)
    , m_gapLength(int(capacity))
{
}

void CRowSlots::Append(LineRef ref)
{
    const int row = Length();
    Insert(row, 1);
    Set(row, ref);
}

void CRowSlots::Reserve(std::size_t capacity)
{
    const std::size_t size = m_slots.size();
    if (capacity <= size)
        return;
    const std::size_t after = size - std::size_t(m_gapStart) - std::size_t(m_gapLength);
    m_slots.resize(capacity, 0);
    LineRef* const data = m_slots.data();
    // The rows after the gap go to the new end; the gap takes the room between.
    std::memmove(data + capacity - after, data + size - after, sizeof(LineRef) * after);
    m_gapLength = int(capacity - std::size_t(m_gapStart) - after);
}

void CRowSlots::Insert(int row, int count)
{
    Q_ASSERT(row >= 0 && row <= Length() && count >= 0);
    if (count <= 0)
        return;
    if (m_gapLength < count)
        Reserve(
            std::max(m_slots.size() + std::size_t(count - m_gapLength), m_slots.size() + m_slots.size() / 8));
    MoveGapTo(row);
    LineRef* const opened = m_slots.data() + m_gapStart;
    std::fill(opened, opened + count, LineRef(0));
    m_gapStart += count;
    m_gapLength -= count;
}

void CRowSlots::Remove(int row, int count) noexcept
{
    Q_ASSERT(row >= 0 && count >= 0 && row + count <= Length());
    if (count <= 0)
        return;
    MoveGapTo(row);
    m_gapLength += count;
}

void CRowSlots::Clear() noexcept
{
    m_gapStart = 0;
    m_gapLength = int(m_slots.size());
}

void CRowSlots::MoveGapTo(int row) noexcept
{
    LineRef* const data = m_slots.data();
    if (row < m_gapStart) {
        // The rows row..gap start go to the far side of the gap.
        std::memmove(data + row + m_gapLength, data + row, sizeof(LineRef) * std::size_t(m_gapStart - row));
    } else if (row > m_gapStart) {
        // The rows after the gap up to row come to its near side.
        std::memmove(data + m_gapStart, data + m_gapStart + m_gapLength,
            sizeof(LineRef) * std::size_t(row - m_gapStart));
    }
    m_gapStart = row;
}
