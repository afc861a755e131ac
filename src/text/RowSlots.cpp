#include "text/RowSlots.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Rows are counted in ints.
constexpr std::size_t MaxSlots = std::size_t(INT_MAX);

} // namespace

CRowSlots::CRowSlots(std::size_t capacity)
{
    Reserve(capacity);
}

CRowSlots::~CRowSlots() = default;

CRowSlots::CRowSlots(CRowSlots&& other) noexcept
    : m_slots(std::exchange(other.m_slots, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_heap(std::move(other.m_heap))
    , m_reserved(std::move(other.m_reserved))
    , m_gapStart(std::exchange(other.m_gapStart, 0))
    , m_gapLength(std::exchange(other.m_gapLength, 0))
    , m_inRecordOrder(std::exchange(other.m_inRecordOrder, true))
    , m_headRecord(std::exchange(other.m_headRecord, 0))
    , m_firstRecord(std::exchange(other.m_firstRecord, 0))
    , m_orderedRows(std::exchange(other.m_orderedRows, 0))
{
}

CRowSlots& CRowSlots::operator=(CRowSlots&& other) noexcept
{
    if (this != &other) {
        m_slots = std::exchange(other.m_slots, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_heap = std::move(other.m_heap);
        m_reserved = std::move(other.m_reserved);
        m_gapStart = std::exchange(other.m_gapStart, 0);
        m_gapLength = std::exchange(other.m_gapLength, 0);
        m_inRecordOrder = std::exchange(other.m_inRecordOrder, true);
        m_headRecord = std::exchange(other.m_headRecord, 0);
        m_firstRecord = std::exchange(other.m_firstRecord, 0);
        m_orderedRows = std::exchange(other.m_orderedRows, 0);
    }
    return *this;
}

void CRowSlots::Append(LineRef ref)
{
    const int row = Length();
    Insert(row, 1);
    Set(row, ref);
}

void CRowSlots::SetRecords(int row, LineRef first, int count) noexcept
{
    Q_ASSERT(row >= 0 && count >= 0 && row + count <= Length());
    int i = 0;
    // Rows 0 and 1 start the order; the rows after them go on with it or leave it.
    for (; i < count && row + i < 2; ++i)
        Set(row + i, first + LineRef(i));
    if (i < count && m_inRecordOrder && row + i == m_orderedRows
        && first + LineRef(i) == m_firstRecord + LineRef(row + i)) {
        m_orderedRows = row + count;
        return;
    }
    for (; i < count; ++i)
        Set(row + i, first + LineRef(i));
}

void CRowSlots::Reserve(std::size_t capacity)
{
    const std::size_t size = m_capacity;
    if (capacity <= size)
        return;
    if (capacity > MaxSlots)
        throw std::bad_alloc();
    const std::size_t after = size - std::size_t(m_gapStart) - std::size_t(m_gapLength);
    Grow(capacity, m_inRecordOrder ? 0 : size);
    // The rows after the gap go to the new end; the gap takes the room between.
    if (after > 0)
        std::memmove(m_slots + capacity - after, m_slots + size - after, sizeof(LineRef) * after);
    m_capacity = capacity;
    m_gapLength = int(capacity - std::size_t(m_gapStart) - after);
}

void CRowSlots::Grow(std::size_t capacity, std::size_t used)
{
    if (m_reserved) {
        m_reserved->CommitUpTo(sizeof(LineRef) * capacity);
        return;
    }
    LineRef* storage = nullptr;
    std::unique_ptr<LineRef[]> heap;
    std::unique_ptr<CReservedMemory> reserved;
    if (capacity < ReservedFrom) {
        heap.reset(new LineRef[capacity]);
        storage = heap.get();
    } else {
        reserved
            = std::make_unique<CReservedMemory>(sizeof(LineRef) * MaxSlots, CReservedMemory::Pages::Large);
        reserved->CommitUpTo(sizeof(LineRef) * capacity);
        storage = reinterpret_cast<LineRef*>(reserved->Base());
    }
    if (used > 0)
        std::memcpy(storage, m_slots, sizeof(LineRef) * used);
    m_slots = storage;
    m_heap = std::move(heap);
    m_reserved = std::move(reserved);
}

void CRowSlots::Insert(int row, int count)
{
    Q_ASSERT(row >= 0 && row <= Length() && count >= 0);
    if (count <= 0)
        return;
    if (m_gapLength < count)
        Reserve(std::max(m_capacity + std::size_t(count - m_gapLength), m_capacity + m_capacity / 8));
    // Open rows among the open rows at the end keep record order.
    if (m_inRecordOrder && row < m_orderedRows)
        WriteSlots();
    if (!m_inRecordOrder) {
        MoveGapTo(row);
        LineRef* const opened = m_slots + m_gapStart;
        std::fill(opened, opened + count, LineRef(0));
    }
    m_gapStart += count;
    m_gapLength -= count;
}

void CRowSlots::Remove(int row, int count) noexcept
{
    Q_ASSERT(row >= 0 && count >= 0 && row + count <= Length());
    if (count <= 0)
        return;
    if (m_inRecordOrder) {
        // Rows closed at the end, or open rows only, leave the order as it is.
        if (row + count == Length() || row >= m_orderedRows) {
            m_orderedRows = std::min(m_orderedRows, row);
            m_gapStart -= count;
            m_gapLength += count;
            return;
        }
        WriteSlots();
    }
    MoveGapTo(row);
    m_gapLength += count;
}

void CRowSlots::Clear() noexcept
{
    m_gapStart = 0;
    m_gapLength = int(m_capacity);
    m_inRecordOrder = true;
    m_headRecord = 0;
    m_firstRecord = 0;
    m_orderedRows = 0;
}

bool CRowSlots::SetKeepingRecordOrder(int row, LineRef ref) noexcept
{
    if (row < m_orderedRows) {
        if (ref == (*this)[row])
            return true;
    } else if (ref == 0) {
        return true; // an open row is empty already
    } else if (row == m_orderedRows && (row <= 1 || ref == m_firstRecord + LineRef(row))) {
        if (row == 0)
            m_headRecord = ref;
        else if (row == 1)
            m_firstRecord = ref - 1;
        ++m_orderedRows;
        return true;
    }
    WriteSlots();
    return false;
}

void CRowSlots::WriteSlots() noexcept
{
    // The gap is at the end in record order: rows are slots.
    for (int row = 0; row < m_orderedRows; ++row)
        m_slots[row] = (*this)[row];
    std::fill(m_slots + m_orderedRows, m_slots + m_gapStart, LineRef(0));
    m_inRecordOrder = false;
}

void CRowSlots::MoveGapTo(int row) noexcept
{
    LineRef* const data = m_slots;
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
