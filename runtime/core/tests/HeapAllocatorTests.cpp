// The two heaps: the default heap's ownership answers and block header, and the
// fallback heap's request rounding, pools and large allocations.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/DynamicHeapAllocator.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/QortaDefaultAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
typedef QortaDefaultAllocator<LowLevelAllocator> DefaultHeap;
typedef DynamicHeapAllocator<LowLevelAllocator> PoolHeap;

const size_t kPoolSize = 0x100000;

struct NullLowLevelAllocator : LowLevelAllocator
{
    static void* Malloc(size_t) { return nullptr; }
};
} // namespace

TEST(QortaDefaultAllocator, ContainsTheGranuleOfEachLiveBlockOnly)
{
    DefaultHeap heap("ALLOC_TEST");
    char* block = static_cast<char*>(heap.Allocate(40, 16));
    ASSERT_NE(nullptr, block);
    struct Case { const char* pointer; bool owned; } cases[] = {
        {block, true}, {block + 8, true}, {block + 15, true}, {block + 16, false}, {block - 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pointer - block);
        EXPECT_EQ(c.owned, heap.Contains(c.pointer));
    }
    int local = 0;
    EXPECT_FALSE(heap.Contains(&local));
    EXPECT_FALSE(heap.Contains(reinterpret_cast<void*>(~uintptr_t(0) - 64))) << "beyond the user address space";
    EXPECT_EQ(40u, heap.UsedBytes());
    heap.Deallocate(block);
    EXPECT_FALSE(heap.Contains(block));
    EXPECT_EQ(0u, heap.UsedBytes());
    EXPECT_EQ(40u, heap.PeakUsedBytes());
}

// Blocks that came and went between two reads of the statistics still leave
// their mark on the peak: a large block from the system, and a burst of small
// ones that pass through the thread's cache.
TEST(QortaDefaultAllocator, PeakRisesOnAllocationNotOnlyWhenRead)
{
    struct Case { const char* name; size_t size; int count; } cases[] = {
        {"one 8 MB block", size_t(8) << 20, 1}, {"a burst of small blocks", 200, 100}, {"a burst of cached sizes", 48, 40},
    };
    DefaultHeap heap("ALLOC_PEAK");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* blocks[100];
        for (int round = 0; round < 2; ++round)
        {
            size_t before = heap.UsedBytes();
            for (int i = 0; i < c.count; ++i)
                blocks[i] = heap.Allocate(c.size, 16);
            for (int i = 0; i < c.count; ++i)
                heap.Deallocate(blocks[i]);
            EXPECT_GE(heap.PeakUsedBytes(), before + c.size * size_t(c.count)) << "round " << round;
        }
    }
    // The router's heaps do the same.
    BaseAllocator* defaultHeap = AllocatorRouterInstance()->AllocatorForLabel(kMemDefault);
    LabelFree(LabelAlloc(size_t(12) << 20, kMemDefault, 16, __FILE__, __LINE__), kMemDefault);
    EXPECT_GE(defaultHeap->PeakUsedBytes(), size_t(12) << 20);
}

TEST(QortaDefaultAllocator, AlignedBlockCarriesSizeAndPadWords)
{
    DefaultHeap heap("ALLOC_TEST");
    for (int alignment : {16, 64, 256})
    {
        SCOPED_TRACE(alignment);
        char* block = static_cast<char*>(heap.Allocate(100, alignment));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignment);
        size_t header;
        memcpy(&header, block - sizeof(header), sizeof(header));
        EXPECT_EQ(100u, header >> 1);
        EXPECT_EQ(100u, heap.BlockSize(block));
        if (header & 1)
        {
            uint32_t pad;
            memcpy(&pad, block - sizeof(header) - sizeof(pad), sizeof(pad));
            EXPECT_GT(pad, 0u);
            EXPECT_LT(pad, uint32_t(alignment));
        }
        heap.Deallocate(block);
    }
}

TEST(QortaDefaultAllocator, ReallocKeepsContentsAndOwnership)
{
    DefaultHeap heap("ALLOC_TEST");
    char* block = static_cast<char*>(heap.Allocate(16, 64));
    strcpy(block, "contents");
    char* grown = static_cast<char*>(heap.Reallocate(block, 100000, 64));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(grown) % 64);
    EXPECT_STREQ("contents", grown);
    EXPECT_TRUE(heap.Contains(grown));
    EXPECT_EQ(100000u, heap.UsedBytes());
    heap.Deallocate(grown);
}

// The layer below keeps only the head of a shrunk raw block, which a large old
// pad would leave the kept bytes beyond.
TEST(QortaDefaultAllocator, ShrinkingAnOverAlignedBlockKeepsItsBytes)
{
    DefaultHeap heap("ALLOC_TEST");
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        char* block = static_cast<char*>(heap.Allocate(100, 256));
        ASSERT_NE(nullptr, block);
        for (int b = 0; b < 100; ++b)
            block[b] = char(b + i);
        char* shrunk = static_cast<char*>(heap.Reallocate(block, 24, 16));
        ASSERT_NE(nullptr, shrunk);
        for (int b = 0; b < 24; ++b)
            EXPECT_EQ(char(b + i), shrunk[b]) << b;
        EXPECT_EQ(24u, heap.UsedBytes());
        heap.Deallocate(shrunk);
    }
}

TEST(QortaDefaultAllocator, FailingSystemGivesNullWithoutAccounting)
{
    QortaDefaultAllocator<NullLowLevelAllocator> heap("ALLOC_FAILING");
    EXPECT_EQ(nullptr, heap.Allocate(64, 16));
    EXPECT_EQ(0u, heap.UsedBytes());
}

TEST(DynamicHeapAllocator, RoundsRequestsToTheSizeClasses)
{
    struct Case { size_t request; size_t rounded; } cases[] = {
        {1, 1}, {32, 32}, {33, 33}, {100, 100}, {101, 102}, {1000, 1008}, {2049, 2112}, {1 << 20, 1 << 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(c.rounded, PoolHeap::RoundRequestSize(c.request));
    }
}

TEST(DynamicHeapAllocator, QuarterPoolRequestsBecomeLargeAllocations)
{
    PoolHeap heap(kPoolSize, 0, true, "ALLOC_TEST");
    struct Case { size_t size; int pools; int larges; } cases[] = {
        {300 * 1024, 0, 1}, // at least a quarter of the pool: straight to a large allocation
        {200 * 1024, 1, 0}, // no pool can serve it: a new pool is made
        {2 * kPoolSize, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        char* block = static_cast<char*>(heap.Allocate(c.size, 16));
        ASSERT_NE(nullptr, block);
        memset(block, 1, c.size);
        EXPECT_EQ(c.pools, heap.PoolCount());
        EXPECT_EQ(c.larges, heap.LargeAllocationCount());
        EXPECT_TRUE(heap.Contains(block));
        EXPECT_EQ(c.size, heap.UsedBytes());
        heap.Deallocate(block);
        EXPECT_EQ(0, heap.PoolCount()) << "empty pools go back at once";
        EXPECT_EQ(0, heap.LargeAllocationCount());
        EXPECT_EQ(0u, heap.ReservedBytes());
    }
}

TEST(DynamicHeapAllocator, SmallBlocksShareAPoolThatGoesWithTheLastBlock)
{
    PoolHeap heap(kPoolSize, 0, true, "ALLOC_TEST");
    void* blocks[64];
    for (void*& block : blocks)
        block = heap.Allocate(1000, 16);
    EXPECT_EQ(1, heap.PoolCount());
    EXPECT_EQ(kPoolSize, heap.ReservedBytes());
    EXPECT_TRUE(heap.VerifyHeap());

    uint32_t usedHistogram[16] = {};
    heap.UsedBlockHistogram(usedHistogram, 16);
    EXPECT_EQ(64u, usedHistogram[10]) << "1000 bytes plus header, rounded: the 1024-2047 bucket";

    char* grown = static_cast<char*>(heap.Reallocate(blocks[63], 5000, 32));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(grown) % 32);
    blocks[63] = grown;
    for (void* block : blocks)
        heap.Deallocate(block);
    EXPECT_EQ(0, heap.PoolCount());
    EXPECT_EQ(0u, heap.ReservedBytes());
    EXPECT_EQ(0u, heap.UsedBytes());
}

TEST(DynamicHeapAllocator, FreeingAForeignBlockLogsAndChangesNothing)
{
    PoolHeap heap(kPoolSize, 0, true, "ALLOC_TEST");
    void* kept = heap.Allocate(64, 16);
    alignas(16) char foreign[64] = {};
    size_t header = 32 << 1;
    memcpy(foreign + 16, &header, sizeof(header));

    testing::internal::CaptureStdout();
    heap.Deallocate(foreign + 16 + sizeof(header));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("Could not find reallocpointer in LargeAllocationlist")) << printed;
    EXPECT_EQ(64u, heap.UsedBytes());
    heap.Deallocate(kept);
}
