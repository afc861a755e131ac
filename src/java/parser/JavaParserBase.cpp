#include "java/parser/JavaParserBase.h"

CJavaParserBase::CJavaParserBase() = default;

CJavaParserBase::~CJavaParserBase() = default;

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

void CJavaParserBase::AppendToChain(CParseToken& chain, const CParseToken& slot, int keepFree) noexcept
{
    if (m_pool.FreeCount() <= keepFree)
        return;
    // A chain is never longer than the pool; the bound keeps a damaged one
    // from holding the parse in a loop.
    CParseToken* last = &chain;
    for (int steps = 0; last->next; ++steps) {
        if (steps > PoolSize)
            return;
        last = last->next;
    }
    CParseToken* copy = m_pool.Take();
    if (!copy)
        return;
    *copy = slot;
    last->next = copy;
}

void CJavaParserBase::ReleaseChain(CParseToken& chain) noexcept
{
    CParseToken* slot = chain.next;
    chain.next = nullptr;
    for (int steps = 0; slot && steps < PoolSize; ++steps) {
        CParseToken* next = slot->next;
        // A slot already back in the pool (a chain copied before it was
        // released) ends the walk: its link now belongs to the pool.
        if (!m_pool.Release(slot))
            return;
        slot = next;
    }
}

int CJavaParserBase::FreePoolSlots() const noexcept
{
    return m_pool.FreeCount();
}
