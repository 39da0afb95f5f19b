// The clip's block allocator: aligned bump allocation, a new block when the
// last is full (at least the minimum size, more for a large request), one
// block after a reserve, and everything freed at once.
#include "runtime/animation/tavrine/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(ChainedAllocator, BlocksGrowAndResetFreesAll)
{
    struct Case
    {
        size_t size;
        size_t alignment;
        int blocksAfter;
    };
    const Case cases[] = {
        {10, 16, 1}, {100, 64, 1}, {3000, 4, 1}, {2000, 16, 2}, {10000, 16, 3}, {0, 16, 3},
    };
    tavrine::memory::ChainedAllocator allocator(4096);
    EXPECT_EQ(allocator.BlockCount(), 0);
    for (const Case& c : cases)
    {
        void* block = allocator.Allocate(c.size, c.alignment);
        if (c.size == 0)
            EXPECT_EQ(block, nullptr);
        else
        {
            ASSERT_NE(block, nullptr) << c.size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u) << c.size;
            std::memset(block, 0xab, c.size); // the whole request is usable
        }
        EXPECT_EQ(allocator.BlockCount(), c.blocksAfter) << c.size;
    }
    allocator.Reset();
    EXPECT_EQ(allocator.BlockCount(), 0);

    // A reserve makes the following allocations share one block.
    allocator.Reserve(20000);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(allocator.Allocate(4000), nullptr);
    EXPECT_EQ(allocator.BlockCount(), 1);
}

TEST(ChainedAllocator, SizesPastTheAddressSpaceFail)
{
    // After a one-byte allocation the next aligned one needs padding: size
    // plus padding (or plus the block header) must not wrap to a small number.
    const size_t cases[] = {SIZE_MAX, SIZE_MAX - 8, SIZE_MAX - 31};
    for (size_t size : cases)
    {
        tavrine::memory::ChainedAllocator allocator(4096);
        ASSERT_NE(allocator.Allocate(1, 1), nullptr);
        EXPECT_EQ(allocator.Allocate(size, 16), nullptr) << size;
        allocator.Reserve(size);
        EXPECT_EQ(allocator.BlockCount(), 1) << size;
    }
}
