#include "java/parser/JavaParserBase.h"

namespace {

// The pool the last listener on this thread left: the class view parses
// thousands of files one after another, and clearing a fresh pool cost more
// than parsing a small file.
thread_local std::unique_ptr<CParseToken[]> t_sparePool;

} // namespace

CJavaParserBase::CJavaParserBase()
    : m_pool(t_sparePool ? std::move(t_sparePool) : std::make_unique<CParseToken[]>(PoolSize))
{
    ResetPool();
}

CJavaParserBase::~CJavaParserBase()
{
    if (!t_sparePool)
        t_sparePool = std::move(m_pool);
}

bool CJavaParserBase::GetResultText(QString&)
{
    return false;
}

void CJavaParserBase::OnNameReference(CParseToken*)
{
}

void CJavaParserBase::OnMethodCall(CParseToken*, CParseToken*)
{
}

bool CJavaParserBase::WantsReferences()
{
    return false;
}

int CJavaParserBase::GetEndOfInputToken()
{
    return 0;
}

bool CJavaParserBase::KeepsErrorPosition()
{
    return true;
}

void CJavaParserBase::ResetPool() noexcept
{
    // The last slot first, so the pool hands out slots from the front. A
    // slot's other fields are written whole when it is taken.
    m_freeChain = nullptr;
    for (int i = PoolSize - 1; i >= 0; --i) {
        m_pool[i].next = m_freeChain;
        m_freeChain = &m_pool[i];
        m_slotFree[std::size_t(i)] = true;
    }
    m_freeCount = PoolSize;
}

int CJavaParserBase::PoolIndex(const CParseToken* slot) const noexcept
{
    const std::ptrdiff_t index = slot - m_pool.get();
    return index >= 0 && index < PoolSize ? int(index) : -1;
}

void CJavaParserBase::AppendToChain(CParseToken& chain, const CParseToken& slot, int keepFree) noexcept
{
    if (!m_freeChain || m_freeCount <= keepFree)
        return;
    // A chain is never longer than the pool; the bound keeps a damaged one
    // from holding the parse in a loop.
    CParseToken* last = &chain;
    for (int steps = 0; last->next; ++steps) {
        if (steps > PoolSize)
            return;
        last = last->next;
    }
    CParseToken* copy = m_freeChain;
    m_freeChain = copy->next;
    m_slotFree[std::size_t(PoolIndex(copy))] = false;
    --m_freeCount;
    *copy = slot;
    last->next = copy;
}

void CJavaParserBase::ReleaseChain(CParseToken& chain) noexcept
{
    CParseToken* slot = chain.next;
    chain.next = nullptr;
    for (int steps = 0; slot && steps < PoolSize; ++steps) {
        const int index = PoolIndex(slot);
        // A slot already back in the pool (a chain copied before it was
        // released) ends the walk: its link now belongs to the free chain.
        if (index < 0 || m_slotFree[std::size_t(index)])
            return;
        CParseToken* next = slot->next;
        slot->next = m_freeChain;
        m_freeChain = slot;
        m_slotFree[std::size_t(index)] = true;
        ++m_freeCount;
        slot = next;
    }
}

int CJavaParserBase::FreePoolSlots() const noexcept
{
    return m_freeCount;
}
