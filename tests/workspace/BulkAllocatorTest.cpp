// The arrays of a Files tab's builder keep their entries while they grow
// from ordinary memory into mappings of their own and back, and a mapping
// is given back with the size it was made with.

#include "workspace/tree/BulkAllocator.h"

#include <gtest/gtest.h>
#include <numeric>

TEST(BulkAllocator, EntriesSurviveGrowthAcrossTheMappedSize)
{
    constexpr std::size_t Mapped = CBulkAllocator<int>::LargeBytes / sizeof(int);
    const std::size_t sizes[] = { 10, Mapped - 1, Mapped, 3 * Mapped + 7 };
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        BulkVector<int> grown;
        for (std::size_t i = 0; i < size; ++i)
            grown.push_back(int(i));
        BulkVector<int> expected(size);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(grown, expected);
        // A copy and a shrink take new storage of other sizes and free the old.
        BulkVector<int> copy = grown;
        grown.resize(size / 2);
        grown.shrink_to_fit();
        ASSERT_EQ(grown.size(), size / 2);
        EXPECT_TRUE(std::equal(grown.begin(), grown.end(), copy.begin()));
        EXPECT_EQ(copy.back(), int(size - 1));
    }
}
