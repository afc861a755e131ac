#include "text/ColorRun.h"

#include <cstring>

namespace {
// 2^28 runs of 12 bytes: 3 GiB of address space, committed block by block.
constexpr std::size_t MaxRuns = std::size_t(1) << 28;
} // namespace

CColorRunPool& CColorRunPool::Create()
{
    // Never destroyed: a document released during program exit, after this
    // function's statics would go, must still find its records. The system
    // takes the address range back at exit.
    static CColorRunPool& pool = *new CColorRunPool;
    s_instance = &pool;
    return pool;
}

CColorRunPool::CColorRunPool()
    : m_memory(MaxRuns * sizeof(CColorRun), CReservedMemory::Pages::Large, CReservedMemory::Backing::Ahead)
{
}

void CColorRunPool::AddBlock()
{
    m_memory.CommitUpTo(std::size_t(m_end + BlockRecords) * sizeof(CColorRun));
}

void CColorRunPool::Release(CColorRun* run) noexcept
{
    std::memset(static_cast<void*>(run), 0, sizeof(CColorRun));
    run->m_next = m_freeHead;
    m_freeHead = RefOf(run);
}

void CColorRunPool::ReleaseChain(CColorRun* first) noexcept
{
    while (first) {
        CColorRun* next = first->Next();
        Release(first);
        first = next;
    }
}
