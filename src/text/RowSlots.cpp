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
    , m_writtenFrom(std::exchange(other.m_writtenFrom, 0))
    , m_writtenTo(std::exchange(other.m_writtenTo, 0))
    , m_afterBase(std::exchange(other.m_afterBase, 0))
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
        m_writtenFrom = std::exchange(other.m_writtenFrom, 0);
        m_writtenTo = std::exchange(other.m_writtenTo, 0);
        m_afterBase = std::exchange(other.m_afterBase, 0);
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
    // The written rows after the gap move on with its end; the gap takes the room between.
    const std::size_t after = m_inRecordOrder ? 0 : std::size_t(m_writtenTo - m_gapStart);
    const std::size_t gapLength = capacity - std::size_t(Length());
    Grow(capacity, m_inRecordOrder ? 0 : size);
    if (after > 0)
        std::memmove(m_slots + std::size_t(m_gapStart) + gapLength,
            m_slots + std::size_t(m_gapStart + m_gapLength), sizeof(LineRef) * after);
    m_capacity = capacity;
    m_gapLength = int(gapLength);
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
        reserved = std::make_unique<CReservedMemory>(sizeof(LineRef) * MaxSlots);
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
        LeaveRecordOrder(row);
    if (!m_inRecordOrder) {
        Widen(row, row);
        MoveGapTo(row);
        LineRef* const opened = m_slots + m_gapStart;
        std::fill(opened, opened + count, LineRef(0));
        m_writtenTo += count;
        m_afterBase -= LineRef(count);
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
        LeaveRecordOrder(row);
    }
    Widen(row, row + count);
    MoveGapTo(row);
    m_gapLength += count;
    m_writtenTo -= count;
    m_afterBase += LineRef(count);
}

void CRowSlots::Clear() noexcept
{
    m_gapStart = 0;
    m_gapLength = int(m_capacity);
    m_inRecordOrder = true;
    m_headRecord = 0;
    m_firstRecord = 0;
    m_orderedRows = 0;
    m_writtenFrom = 0;
    m_writtenTo = 0;
    m_afterBase = 0;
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
    LeaveRecordOrder(row);
    return false;
}

void CRowSlots::LeaveRecordOrder(int row) noexcept
{
    Q_ASSERT(m_inRecordOrder && m_gapStart == Length());
    const int length = Length();
    m_inRecordOrder = false;
    if (m_orderedRows < length) {
        // Open rows read as empty, which no formula gives: the window takes
        // them. The gap stays at the end, so every row's slot is its own.
        m_writtenFrom = std::min(row, m_orderedRows);
        m_writtenTo = length;
        for (int written = m_writtenFrom; written < m_orderedRows; ++written)
            m_slots[written] = OrderedRecord(written);
        std::fill(m_slots + m_orderedRows, m_slots + length, LineRef(0));
        return;
    }
    // No slot is written yet, so the gap goes to the row without moving any.
    m_gapStart = m_writtenFrom = m_writtenTo = row;
    m_afterBase = m_firstRecord;
    // Row 0 is the one row that the run after the window cannot show.
    if (row == 0 && length > 0) {
        m_slots[m_gapLength] = m_headRecord;
        m_writtenTo = 1;
    }
}

void CRowSlots::Widen(int from, int to) noexcept
{
    Q_ASSERT(!m_inRecordOrder && 0 <= from && from <= to && to <= Length());
    // Rows before the window lie before the gap, rows after it after the gap.
    for (int row = from; row < m_writtenFrom; ++row)
        m_slots[row] = OrderedRecord(row);
    m_writtenFrom = std::min(m_writtenFrom, from);
    for (int row = m_writtenTo; row < to; ++row)
        m_slots[std::size_t(row + m_gapLength)] = m_afterBase + LineRef(row);
    m_writtenTo = std::max(m_writtenTo, to);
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
