#include "text/LineBlocks.h"

#include "text/TextLine.h"

#include <new>

namespace {
// Place bits left for the block: 2^22 blocks, 32 times as many as the line
// pool's 2^27 lines need when every block is full.
constexpr quint64 MaxBlocks = quint64(1) << (32 - CLineBlocks::PlaceBits);
} // namespace

CLineBlocks& CLineBlocks::Instance()
{
    // Never destroyed, like the line pool whose records point into it.
    static CLineBlocks& blocks = *new CLineBlocks;
    return blocks;
}

CLineBlocks::CLineBlocks()
    : m_memory(MaxBlocks * sizeof(CBlock))
{
    m_memory.CommitUpTo(sizeof(CBlock));
    m_blocks = reinterpret_cast<CBlock*>(m_memory.Base());
    m_blocks[0] = { -1, 0 };
    CTextLine::s_blocks = m_blocks;
}

quint32 CLineBlocks::Allocate(int first)
{
    quint32 block = 0;
    if (m_freeHead) {
        block = m_freeHead;
        m_freeHead = quint32(m_blocks[block].first);
    } else {
        if (m_end >= MaxBlocks)
            throw std::bad_alloc();
        m_memory.CommitUpTo((std::size_t(m_end) + 1) * sizeof(CBlock));
        block = m_end++;
    }
    m_blocks[block] = { first, 0 };
    return block;
}

void CLineBlocks::Release(quint32 block) noexcept
{
    Q_ASSERT(block != 0);
    m_blocks[block] = { qint32(m_freeHead), 0 };
    m_freeHead = block;
}
