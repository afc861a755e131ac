#include "platform/grammar/ParseTokenPool.h"

namespace platform::grammar {

namespace {

// The records the last pool that ended on this thread left.
thread_local std::unique_ptr<CParseToken[]> t_spareRecords;

} // namespace

ParseTokenPool::ParseTokenPool()
    : m_records(t_spareRecords ? std::move(t_spareRecords) : std::make_unique<CParseToken[]>(Size))
{
}

ParseTokenPool::~ParseTokenPool()
{
    if (!t_spareRecords)
        t_spareRecords = std::move(m_records);
}

// Records given back first, newest first, then the untouched ones in order:
// the order a free list linked front to back at the reset would give.
CParseToken* ParseTokenPool::Take() noexcept
{
    CParseToken* record = m_released;
    if (record)
        m_released = record->next;
    else if (m_untouched < Size)
        record = &m_records[m_untouched++];
    else
        return nullptr;
    m_taken.set(std::size_t(record - m_records.get()));
    return record;
}

bool ParseTokenPool::Release(CParseToken* record) noexcept
{
    const int index = IndexOf(record);
    if (index < 0 || !m_taken.test(std::size_t(index)))
        return false;
    m_taken.reset(std::size_t(index));
    record->next = m_released;
    m_released = record;
    return true;
}

void ParseTokenPool::Reset() noexcept
{
    m_released = nullptr;
    m_untouched = 0;
    m_taken.reset();
}

int ParseTokenPool::IndexOf(const CParseToken* record) const noexcept
{
    const std::ptrdiff_t index = record - m_records.get();
    return record && index >= 0 && index < Size ? int(index) : -1;
}

} // namespace platform::grammar
