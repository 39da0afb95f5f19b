// The stack allocator: frees out of order, overflow into label 44, and
// reallocation in place or by moving.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/StackAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class StackAllocatorTest : public testing::Test
{
protected:
    // 65536 bytes, made anew for each test. The overflow test depends on this size: its 70000-byte
    // block cannot fit.
    StackAllocator m_Stack{64 * 1024, "ALLOC_TEST_STACK"};
};
} // namespace

TEST_F(StackAllocatorTest, OutOfOrderFreesAreReclaimedWithTheBlocksAbove)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build spills every block into label 44";
    void* a = m_Stack.Allocate(100, 16);
    void* b = m_Stack.Allocate(200, 16);
    void* c = m_Stack.Allocate(300, 16);
    // The sum of the requested sizes, without headers or padding.
    EXPECT_EQ(600u, m_Stack.UsedBytes());

    // b lies below c, so it can only be marked. Its 200 bytes leave the count at once, but its
    // space cannot be reused until c goes.
    m_Stack.Deallocate(b);
    EXPECT_EQ(400u, m_Stack.UsedBytes());
    EXPECT_TRUE(m_Stack.Contains(b)) << "marked, still inside the live stack";
    m_Stack.Deallocate(c);
    // The equal address is the proof: had b merely stayed marked, the new block would lie above
    // it.
    EXPECT_EQ(b, m_Stack.Allocate(200, 16)) << "c and the marked b were popped";
    m_Stack.Deallocate(b);
    m_Stack.Deallocate(a);
    EXPECT_TRUE(m_Stack.IsEmpty());
    EXPECT_EQ(0u, m_Stack.UsedBytes());
    // The second round reached just 100 + 200 = 300 bytes, so the peak is still that of the first
    // three blocks.
    EXPECT_EQ(600u, m_Stack.PeakUsedBytes());
    EXPECT_FALSE(m_Stack.Contains(a));
}

TEST_F(StackAllocatorTest, BlocksHonourTheirAlignment)
{
    for (int alignment : {16, 32, 128})
    {
        SCOPED_TRACE(alignment);
        void* block = m_Stack.Allocate(10, alignment);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignment);
        // The size as requested, not rounded up to the alignment.
        EXPECT_EQ(10u, m_Stack.BlockSize(block));
        m_Stack.Deallocate(block);
    }
}

TEST_F(StackAllocatorTest, FullStackOverflowsIntoLabel44)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build spills every block into label 44";
    BaseAllocator* overflow = AllocatorRouterInstance()->AllocatorForLabel(kMemTempOverflow);
    void* small = m_Stack.Allocate(1000, 16);
    void* big = m_Stack.Allocate(70000, 16);
    ASSERT_NE(nullptr, big);
    // InBuffer covers the stack's own memory alone, while Contains also accepts blocks that it
    // placed in the overflow allocator.
    EXPECT_FALSE(m_Stack.InBuffer(big));
    EXPECT_TRUE(overflow->Contains(big));
    EXPECT_TRUE(m_Stack.Contains(big));
    EXPECT_EQ(70000u, m_Stack.OverflowBytes());
    EXPECT_EQ(70000u, m_Stack.PeakOverflowBytes());

    void* bigger = m_Stack.Reallocate(big, 90000, 16);
    ASSERT_NE(nullptr, bigger);
    // The new size replaces the old one. Counting both blocks during the move would have left a
    // peak of 160000 instead of 90000.
    EXPECT_EQ(90000u, m_Stack.OverflowBytes());
    m_Stack.Deallocate(bigger);
    EXPECT_EQ(0u, m_Stack.OverflowBytes());
    EXPECT_EQ(90000u, m_Stack.PeakOverflowBytes()) << "the peak stays";
    EXPECT_FALSE(overflow->Contains(bigger));
    m_Stack.Deallocate(small);

    // 65536 + 90000 = 155536, which is above 131072, so the capacity becomes 262144. The stack is
    // empty by now, and the update also starts a new overflow peak.
    m_Stack.PerFrameUpdate(0);
    EXPECT_EQ(256u * 1024, m_Stack.Capacity()) << "the first power of two above capacity + overflow peak";
    EXPECT_EQ(0u, m_Stack.PeakOverflowBytes());
}

TEST_F(StackAllocatorTest, ReallocGrowsTheTopInPlaceAndMovesLowerBlocks)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build spills every block into label 44";
    char* lower = static_cast<char*>(m_Stack.Allocate(64, 16));
    strcpy(lower, "lower");
    char* top = static_cast<char*>(m_Stack.Allocate(64, 16));
    strcpy(top, "top");

    EXPECT_EQ(top, m_Stack.Reallocate(top, 4096, 16)) << "the top block grows into the free tail";
    EXPECT_EQ(lower, m_Stack.Reallocate(lower, 32, 16)) << "any block shrinks in place";
    // The block was just cut to 32 bytes and top lies directly above it, so 128 bytes need a new
    // place, which is now the top of the stack.
    char* moved = static_cast<char*>(m_Stack.Reallocate(lower, 128, 16));
    EXPECT_NE(lower, moved) << "a lower block cannot grow in place";
    EXPECT_STREQ("lower", moved);
    EXPECT_STREQ("top", top);
    // The space left behind by the move no longer counts as used.
    EXPECT_EQ(4096u + 128u, m_Stack.UsedBytes());
    m_Stack.Deallocate(moved);
    m_Stack.Deallocate(top);
    EXPECT_TRUE(m_Stack.IsEmpty());
}

// The statistics count blocks as well as bytes: a buffer enlarged past 1 MB
// holds more small blocks than a 16-bit count.
TEST(StackAllocatorStatistics, CountEveryLiveBlockOfALargeBuffer)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build spills every block into label 44";
    // Above 65535, the largest value of a 16-bit count.
    const size_t kBlocks = 70000;
    StackAllocator stack(4 * 1024 * 1024, "ALLOC_TEST_STACK");
    void* first = stack.Allocate(1, 16);
    // The overhead of one block, measured and not assumed; blocks of the same size and alignment
    // must all cost the same for the total below to hold.
    size_t perBlock = stack.UsedBytesWithOverhead() - stack.UsedBytes();
    for (size_t i = 1; i < kBlocks; ++i)
        ASSERT_TRUE(stack.InBuffer(stack.Allocate(1, 16))) << i;
    EXPECT_EQ(kBlocks, stack.UsedBytes());
    EXPECT_EQ(kBlocks * (1 + perBlock), stack.UsedBytesWithOverhead());
    // The lowest block can only be marked with all the others above it, yet the statistics must
    // drop by its one byte at once.
    stack.Deallocate(first);
    EXPECT_EQ(kBlocks - 1, stack.UsedBytes());
}
