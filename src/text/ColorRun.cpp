#include "text/ColorRun.h"

#include <cstring>

namespace {
// 2^28 runs of 12 bytes: 3 GiB of address space, committed block by block.
constexpr std::size_t MaxRuns = std::size_t(1) << 28;
} // namespace

CColorRun* CColorRun::Alloc(CColorRun* previous, int length, ColorClassId colorClass)
{
    CColorRun* run = CColorRunPool::Instance().Alloc();
    run->m_class = colorClass;
    run->m_length = length;
    run->m_indentLimit = 0;
    run->m_next = 0;
    if (previous)
        previous->m_next = run->Ref();
    return run;
}

CColorRunPool& CColorRunPool::Instance()
{
    // Never destroyed: a document released during program exit, after this
    // function's statics would go, must still find its records. The system
    // takes the address range back at exit.
    static CColorRunPool& pool = *new CColorRunPool;
    return pool;
}

CColorRunPool::CColorRunPool()
    : m_memory(MaxRuns * sizeof(CColorRun), CReservedMemory::Pages::Large)
{
}

void CColorRunPool::AddBlock()
{
    m_memory.CommitUpTo(std::size_t(m_end + BlockRecords) * sizeof(CColorRun));
}

CColorRun* CColorRunPool::Alloc()
{
    if (m_freeHead) {
        CColorRun* run = At(m_freeHead);
        m_freeHead = run->m_next;
        return run;
    }
    // Records never handed out are taken in order, so that colouring a large
    // document writes each of them once, when it is used, and not first to
    // thread it onto the free list.
    if (std::size_t(m_end + 1) * sizeof(CColorRun) > m_memory.Committed())
        AddBlock();
    return At(m_end++);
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
