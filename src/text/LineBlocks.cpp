#include "text/LineBlocks.h"

#include "text/TextLine.h"

#include <new>

namespace {
// Place bits left for the block: 2^22 blocks, 32 times as many as the line
// pool's 2^27 lines need when every block is full.
constexpr quint64 MaxBlocks = quint64(1) << (32 - CLineBlocks::PlaceBits);
// A page entry for every record a 32-bit reference can name: 32 MiB of
// address space, of which the pages of the records in use are written.
constexpr quint64 MaxPages = quint64(1) << (32 - CLineBlocks::PageBits);
} // namespace

CLineBlocks& CLineBlocks::Instance()
{
    // Never destroyed, like the line pool whose records point into it.
    static CLineBlocks& blocks = *new CLineBlocks;
    return blocks;
}

CLineBlocks::CLineBlocks()
    : m_memory(MaxBlocks * sizeof(CBlock))
    , m_pageMemory(MaxPages * sizeof(CPage))
{
    m_pageMemory.CommitUpTo(MaxPages * sizeof(CPage));
    m_pages = reinterpret_cast<CPage*>(m_pageMemory.Base());
    CTextLine::s_pages = m_pages;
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

void CLineBlocks::PlaceRun(CTextLine* first, int count, quint32 block, int position) noexcept
{
    const LineRef ref = first->Ref();
    Q_ASSERT(count > 0 && PageOffsetOf(ref) + count <= PageRecords && position + count <= Capacity);
    CPage& page = m_pages[ref >> PageBits];
    const qint32 delta = position - PageOffsetOf(ref);
    if (page.block == 0)
        page = { block, delta };
    if (page.block == block && page.delta == delta) {
        for (int i = 0; i < count; ++i)
            first[i].m_placeInPage = 1;
        return;
    }
    for (int i = 0; i < count; ++i)
        first[i].SetPlace(Place(block, position + i));
}

void CLineBlocks::ForgetPages(quint32 first, quint64 count) noexcept
{
    if (count == 0)
        return;
    const quint64 end = quint64(first) + count;
    for (quint64 page = first >> PageBits; page <= (end - 1) >> PageBits; ++page) {
        CPage& entry = m_pages[page];
        const bool whollyInside = (page << PageBits) >= first && ((page + 1) << PageBits) <= end;
        if (entry.block != 0 && (whollyInside || m_blocks[entry.block].count == 0))
            entry = { 0, 0 };
    }
}
