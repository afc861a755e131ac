#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Slots of one size carved from big blocks, for the items of the workspace
// trees: a tab of 10^5 files makes its items without a heap call each, and
// whether a pointer still names a live item is a lookup of its block rather
// than a set of every item. A freed slot is reused; a block whose slots are
// all free goes back to the heap. A pointer to a freed and reused slot is
// live again (as the same address from the heap would be). One thread.
class CItemSlots {
public:
    explicit CItemSlots(std::size_t slotBytes, std::size_t slotsPerBlock = 4096);
    CItemSlots(const CItemSlots&) = delete;
    CItemSlots& operator=(const CItemSlots&) = delete;

    void* Allocate();
    // Takes back a slot of this pool's.
    void Free(void* slot) noexcept;
    // Whether the pointer is the start of a slot in use.
    bool IsLive(const void* pointer) const noexcept;
    std::size_t BlockCount() const noexcept { return m_blocks.size(); }
    // Whether the counts and free lists agree with the live flags, and only
    // the block new slots come from may be empty.
    bool Check() const;

private:
    struct Block {
        std::unique_ptr<std::byte[]> memory;
        std::vector<bool> live; // one flag a slot
        std::vector<std::uint32_t> freeSlots; // freed slots below `used`
        std::size_t used = 0; // slots handed out at least once
        std::size_t liveCount = 0;
        bool HasRoom(std::size_t capacity) const noexcept { return used < capacity || !freeSlots.empty(); }
    };
    using Blocks = std::map<std::uintptr_t, Block>; // by the address of the first slot
    // The block holding the pointer and the slot's index, if any.
    Blocks::const_iterator BlockOf(const void* pointer, std::size_t& index) const noexcept;
    Blocks::iterator NewBlock();

    std::size_t m_slotBytes;
    std::size_t m_slotsPerBlock;
    Blocks m_blocks;
    Blocks::iterator m_current; // the block new slots come from; end() when none
};
