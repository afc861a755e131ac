// The slots of the workspace trees' items against a plain set of the
// pointers handed out: which are live, reuse of freed slots, and blocks
// going back once empty.

#include "workspace/tree/ItemSlots.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace {

TEST(CItemSlots, TellsLiveSlotsFromFreedAndForeignPointersAndGivesBackEmptyBlocks)
{
    constexpr std::size_t SlotBytes = 40;
    constexpr std::size_t PerBlock = 8;
    CItemSlots pool(SlotBytes, PerBlock);
    std::set<void*> live;
    std::vector<void*> freed;
    std::mt19937 random(11);
    for (int step = 0; step < 4000; ++step) {
        // Grow for a while, then shrink to nothing, then grow again.
        const bool growing = step < 1200 || step > 2600;
        if (live.empty() || random() % 10 < (growing ? 7u : 2u)) {
            void* slot = pool.Allocate();
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % alignof(std::max_align_t), 0u);
            ASSERT_TRUE(live.insert(slot).second) << "a live slot was handed out twice";
        } else {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            pool.Free(*it);
            freed.push_back(*it);
            live.erase(it);
        }
        ASSERT_TRUE(pool.Check());
        if (step % 97 == 0) {
            for (void* slot : live) {
                ASSERT_TRUE(pool.IsLive(slot));
                // Inside a slot is not a slot.
                ASSERT_FALSE(pool.IsLive(static_cast<char*>(slot) + 8));
            }
            for (void* slot : freed)
                ASSERT_EQ(pool.IsLive(slot), live.count(slot) == 1);
            // No block but the one new pool come from is empty.
            ASSERT_LE(pool.BlockCount(), live.size() + 1);
        }
        if (step == 2000) {
            // Emptied: at most the block new pool come from is kept.
            while (!live.empty()) {
                pool.Free(*live.begin());
                live.erase(live.begin());
            }
            ASSERT_TRUE(pool.Check());
            EXPECT_LE(pool.BlockCount(), 1u);
        }
    }
    int onTheHeap = 0;
    EXPECT_FALSE(pool.IsLive(&onTheHeap));
    EXPECT_FALSE(pool.IsLive(nullptr));
}

} // namespace
