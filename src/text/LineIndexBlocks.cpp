#include "text/LineIndex.h"

#include <algorithm>

// Numbering lines by blocks (CLineBlocks): the index keeps its blocks in
// document order, each holding the lines that follow one another from its
// first number on.

namespace {

CLineBlocks& Table()
{
    return CLineBlocks::Instance();
}

// Blocks for a change, all taken before anything changes, and given back
// unless kept: running out of memory or block numbers leaves the index as it was.
class CNewBlocks {
public:
    explicit CNewBlocks(std::size_t count)
    {
        m_blocks.reserve(count);
        while (m_blocks.size() < count)
            m_blocks.push_back(Table().Allocate(0));
    }
    ~CNewBlocks()
    {
        for (quint32 block : m_blocks)
            Table().Release(block);
    }
    CNewBlocks(const CNewBlocks&) = delete;
    CNewBlocks& operator=(const CNewBlocks&) = delete;
    const std::vector<quint32>& Blocks() const noexcept { return m_blocks; }
    void Keep() noexcept { m_blocks.clear(); }

private:
    std::vector<quint32> m_blocks;
};

} // namespace

void CLineIndex::ReleaseBlocks() noexcept
{
    for (quint32 block : m_blocks)
        Table().Release(block);
    m_blocks.clear();
    // The pages of the index's loads may number the next lines afresh.
    for (const auto& [first, count] : m_recordStretches)
        Table().ForgetPages(first, count);
}

std::size_t CLineIndex::BlockIndexOf(quint32 block) const noexcept
{
    // The first numbers of the blocks rise in the index's order.
    CLineBlocks& table = Table();
    const int first = table[block].first;
    const auto found = std::lower_bound(m_blocks.begin(), m_blocks.end(), first,
        [&](quint32 candidate, int value) { return table[candidate].first < value; });
    Q_ASSERT(found != m_blocks.end() && *found == block);
    return std::size_t(found - m_blocks.begin());
}

void CLineIndex::ShiftBlocksFrom(std::size_t index, int delta) noexcept
{
    CLineBlocks& table = Table();
    for (std::size_t i = index; i < m_blocks.size(); ++i)
        table[m_blocks[i]].first += delta;
}

void CLineIndex::NumberAtEnd(CTextLine* line)
{
    NumberRecordsAtEnd(line, 1);
}

void CLineIndex::NumberRecordsAtEnd(CTextLine* first, int count)
{
    CLineBlocks& table = Table();
    for (int done = 0; done < count;) {
        CTextLine* const run = first + done;
        const int inPage = CLineBlocks::PageOffsetOf(run->Ref());
        // A record that starts a page starts a block too: lines numbered in
        // record order then take every place from their pages' entries.
        if (m_blocks.empty() || table[m_blocks.back()].count == CLineBlocks::Capacity
            || (inPage == 0 && table[m_blocks.back()].count > 0)) {
            const int number
                = m_blocks.empty() ? 0 : table[m_blocks.back()].first + table[m_blocks.back()].count;
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.push_back(table.Allocate(number));
        }
        const quint32 block = m_blocks.back();
        const int position = table[block].count;
        const int taken
            = std::min({ count - done, CLineBlocks::Capacity - position, CLineBlocks::PageRecords - inPage });
        table.PlaceRun(run, taken, block, position);
        table[block].count += taken;
        done += taken;
    }
}

void CLineIndex::NumberInsertedRun(CTextLine* previous, std::span<CTextLine* const> lines)
{
    if (m_blocks.empty()) {
        for (CTextLine* line : lines)
            NumberAtEnd(line);
        return;
    }
    CLineBlocks& table = Table();
    const quint32 block = previous ? CLineBlocks::BlockOf(previous->Place()) : m_blocks.front();
    const int position = previous ? CLineBlocks::PositionOf(previous->Place()) + 1 : 0;
    const std::size_t index = BlockIndexOf(block);
    const int count = int(lines.size());
    const int tail = table[block].count - position; // lines of the block after the new ones
    CTextLine* const following = lines.back()->NextInDocument();
    if (table[block].count + count <= CLineBlocks::Capacity) {
        CTextLine* line = following;
        for (int i = 0; i < tail; ++i, line = line->NextInDocument())
            line->SetPlace(line->Place() + quint32(count));
        for (int i = 0; i < count; ++i)
            lines[std::size_t(i)]->SetPlace(CLineBlocks::Place(block, position + i));
        table[block].count += count;
        ShiftBlocksFrom(index + 1, count);
        return;
    }
    // The block splits: the new lines fill it up and take blocks of their
    // own as needed, and the lines that followed them in it get a block
    // after theirs.
    const int room = CLineBlocks::Capacity - position;
    const int beyond = std::max(0, count - room);
    const std::size_t needed
        = std::size_t((beyond + CLineBlocks::Capacity - 1) / CLineBlocks::Capacity) + (tail > 0 ? 1 : 0);
    CNewBlocks taken(needed);
    const std::vector<quint32>& added = taken.Blocks();
    m_blocks.reserve(m_blocks.size() + added.size());
    const int number = table[block].first + position;
    if (tail > 0) {
        const quint32 tailBlock = added.back();
        table[tailBlock] = { number + count, tail };
        CTextLine* line = following;
        for (int i = 0; i < tail; ++i, line = line->NextInDocument())
            line->SetPlace(CLineBlocks::Place(tailBlock, i));
    }
    table[block].count = position;
    quint32 filling = block;
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
        if (table[filling].count == CLineBlocks::Capacity) {
            filling = added[next++];
            table[filling] = { number + i, 0 };
        }
        lines[std::size_t(i)]->SetPlace(CLineBlocks::Place(filling, table[filling].count++));
    }
    m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(index + 1), added.begin(), added.end());
    ShiftBlocksFrom(index + 1 + added.size(), count);
    taken.Keep();
}

void CLineIndex::NumberAfterRemoval(quint32 firstPlace, int count, CTextLine* after)
{
    CLineBlocks& table = Table();
    const quint32 firstBlock = CLineBlocks::BlockOf(firstPlace);
    const int firstPosition = CLineBlocks::PositionOf(firstPlace);
    const std::size_t firstIndex = BlockIndexOf(firstBlock);
    const int firstNumber = table[firstBlock].first + firstPosition;
    if (after && CLineBlocks::BlockOf(after->Place()) == firstBlock) {
        // Within one block: the lines after the removed ones move back in it.
        const int tail = table[firstBlock].count - CLineBlocks::PositionOf(after->Place());
        CTextLine* line = after;
        for (int i = 0; i < tail; ++i, line = line->NextInDocument())
            line->SetPlace(line->Place() - quint32(count));
        table[firstBlock].count -= count;
        ShiftBlocksFrom(firstIndex + 1, -count);
        return;
    }
    // The removed lines end in a later block (or at the end): that block keeps
    // the lines from `after` on, numbered from the first removed line's
    // number, and the blocks between go.
    std::size_t lastIndex = m_blocks.size();
    if (after) {
        const quint32 lastBlock = CLineBlocks::BlockOf(after->Place());
        lastIndex = BlockIndexOf(lastBlock);
        const int tail = table[lastBlock].count - CLineBlocks::PositionOf(after->Place());
        CTextLine* line = after;
        for (int i = 0; i < tail; ++i, line = line->NextInDocument())
            line->SetPlace(CLineBlocks::Place(lastBlock, i));
        table[lastBlock] = { firstNumber, tail };
        ShiftBlocksFrom(lastIndex + 1, -count);
    }
    table[firstBlock].count = firstPosition;
    const std::size_t keepFirst = firstPosition > 0 ? 1 : 0;
    for (std::size_t i = firstIndex + keepFirst; i < lastIndex; ++i)
        table.Release(m_blocks[i]);
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(firstIndex + keepFirst),
        m_blocks.begin() + std::ptrdiff_t(lastIndex));
}

void CLineIndex::JoinBlocksAround(int lineNumber)
{
    // Removals leave blocks part full; a block takes in the next one when
    // both fit in one, which keeps the blocks near the fewest the lines need.
    if (m_blocks.size() < 2 || m_lastLine < 0)
        return;
    const CTextLine* line = GetLine(std::clamp(lineNumber, 0, m_lastLine));
    const std::size_t index = BlockIndexOf(CLineBlocks::BlockOf(line->Place()));
    // The block with the one before it, then with the one after it.
    std::size_t from = index > 0 ? index - 1 : 0;
    for (int pair = 0; pair < 2 && from + 1 < m_blocks.size(); ++pair) {
        if (!JoinNextBlock(from))
            ++from;
    }
}

bool CLineIndex::JoinNextBlock(std::size_t index)
{
    CLineBlocks& table = Table();
    const quint32 block = m_blocks[index];
    const quint32 next = m_blocks[index + 1];
    if (table[block].count + table[next].count > CLineBlocks::Capacity)
        return false;
    CTextLine* line = GetLine(table[next].first);
    for (int i = 0; i < table[next].count; ++i, line = line->NextInDocument())
        line->SetPlace(CLineBlocks::Place(block, table[block].count + i));
    table[block].count += table[next].count;
    table.Release(next);
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(index + 1));
    return true;
}
