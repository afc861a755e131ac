/*
 * Hands out fixed-size slots and tells whether an address names one in use, with the blocks kept
 * in a map ordered by start address. Allocate draws from the current block, then from the first
 * other block with room, and only then makes a new one. Free and IsLive go the other way, from an
 * address to its block and slot index through BlockOf. Both sides share m_current, which Free must
 * never leave pointing at an erased block.
 */
#include "workspace/tree/ItemSlots.h"

#include <QtGlobal>
#include <algorithm>
#include <new>

namespace {

constexpr std::size_t SlotAlignment = alignof(std::max_align_t);

} // namespace

// The slot size is rounded up to a multiple of the alignment so that each slot in a block is
// aligned: with an alignment of 16, 40 bytes become (40 + 15) / 16 * 16 = 48. Sizes of zero count
// as 1, which keeps BlockOf from dividing by zero.
CItemSlots::CItemSlots(std::size_t slotBytes, std::size_t slotsPerBlock)
    : m_slotBytes((std::max<std::size_t>(slotBytes, 1) + SlotAlignment - 1) / SlotAlignment * SlotAlignment)
    , m_slotsPerBlock(std::max<std::size_t>(slotsPerBlock, 1))
    , m_current(m_blocks.end())
{
}

CItemSlots::Blocks::iterator CItemSlots::NewBlock()
{
    Block block;
    block.memory.reset(new std::byte[m_slotBytes * m_slotsPerBlock]);
    block.live.resize(m_slotsPerBlock);
    // Moving the block into the map moves only the owning pointer, so the address taken here stays
    // the right key.
    const auto start = reinterpret_cast<std::uintptr_t>(block.memory.get());
    return m_blocks.emplace(start, std::move(block)).first;
}

void* CItemSlots::Allocate()
{
    if (m_current == m_blocks.end() || !m_current->second.HasRoom(m_slotsPerBlock)) {
        m_current = std::find_if(m_blocks.begin(), m_blocks.end(),
            [this](const auto& entry) { return entry.second.HasRoom(m_slotsPerBlock); });
        if (m_current == m_blocks.end())
            m_current = NewBlock();
    }
    Block& block = m_current->second;
    std::size_t index = block.used;
    // The slot freed last is reused first, before any slot never handed out.
    if (!block.freeSlots.empty()) {
        index = block.freeSlots.back();
        block.freeSlots.pop_back();
    } else {
        ++block.used;
    }
    block.live[index] = true;
    ++block.liveCount;
    return block.memory.get() + index * m_slotBytes;
}

void CItemSlots::Free(void* slot) noexcept
{
    std::size_t index = 0;
    const auto found = BlockOf(slot, index);
    Q_ASSERT(found != m_blocks.end() && found->second.live[index]);
    if (found == m_blocks.end())
        return;
    const auto it = m_blocks.erase(found, found); // erases nothing: the block, writable
    Block& block = it->second;
    block.live[index] = false;
    --block.liveCount;
    // The current block stays even when empty: erasing it would leave m_current dangling.
    if (block.liveCount == 0 && it != m_current) {
        m_blocks.erase(it);
        return;
    }
    block.freeSlots.push_back(std::uint32_t(index));
}

bool CItemSlots::IsLive(const void* pointer) const noexcept
{
    std::size_t index = 0;
    const auto found = BlockOf(pointer, index);
    return found != m_blocks.end() && found->second.live[index];
}

CItemSlots::Blocks::const_iterator CItemSlots::BlockOf(const void* pointer, std::size_t& index) const noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    // The only block that can hold the address is the last one starting at or before it. With a
    // block at 1600 and slots of 48 bytes, 1696 is offset 96, slot 2; 1700 is offset 100, inside a
    // slot, and finds nothing.
    auto after = m_blocks.upper_bound(address);
    if (after == m_blocks.begin())
        return m_blocks.end();
    const auto found = std::prev(after);
    const std::uintptr_t offset = address - found->first;
    if (offset >= m_slotBytes * m_slotsPerBlock || offset % m_slotBytes != 0)
        return m_blocks.end();
    index = offset / m_slotBytes;
    return found;
}

bool CItemSlots::Check() const
{
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        const Block& block = it->second;
        const auto live = std::size_t(std::count(block.live.begin(), block.live.end(), true));
        // Each slot handed out at least once is either live or in the free list: with 5 used and 3
        // live, 2 must be free.
        if (live != block.liveCount || block.used > m_slotsPerBlock
            || block.used != live + block.freeSlots.size() || (live == 0 && it != m_current))
            return false;
        for (const std::uint32_t slot : block.freeSlots)
            if (slot >= block.used || block.live[slot])
                return false;
    }
    return true;
}
