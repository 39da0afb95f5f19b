// The fixed-block pool: block sizes, large-block carving, refusals and reuse order.
#include "runtime/core/memory/MemoryPool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

// Sizes round up to a multiple of 8, so every block is 8-aligned and a large
// block holds large-block size / rounded size of them.
TEST(MemoryPool, BlocksAreRoundedToEightBytesAndAligned)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build gives every block a system block of its own";
    struct Case { int blockSize; int largeBlockSize; int served; int perLargeBlock; } cases[] = {
        {2, 4096, 8, 512}, {12, 4096, 16, 256}, {24, 16384, 24, 682}, {28, 16384, 32, 512}, {228, 32768, 232, 141},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        MemoryPool pool(false, "test", c.blockSize, c.largeBlockSize, kMemPoolAlloc);
        EXPECT_EQ(c.served, pool.BlockSize());
        char* previous = nullptr;
        for (int i = 0; i < c.perLargeBlock; ++i)
        {
            char* block = static_cast<char*>(pool.Allocate());
            ASSERT_NE(nullptr, block);
            ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 8) << "block " << i;
            if (previous)
            {
                ASSERT_EQ(ptrdiff_t(c.served), block - previous) << "carved in address order";
            }
            memset(block, 0xA5, size_t(c.served));
            previous = block;
        }
        EXPECT_EQ(1, pool.LargeBlockCount());
        EXPECT_NE(nullptr, pool.Allocate());
        EXPECT_EQ(2, pool.LargeBlockCount()) << "the next block takes a second large block";
        pool.DeallocateAll();
        EXPECT_EQ(0, pool.LargeBlockCount());
        EXPECT_NE(nullptr, pool.Allocate()) << "usable again after clearing";
    }
}

TEST(MemoryPool, RefusesRequestsLargerThanABlock)
{
    MemoryPool pool(false, "test", 12, 4096, kMemPoolAlloc);
    EXPECT_NE(nullptr, pool.Allocate(16)) << "the rounded block size is served";
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, pool.Allocate(17));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("requested larger amount than block size! requested: 17, blocksize: 16")) << printed;
}

// Near the largest int the rounding must not wrap to a negative size; a large
// block then holds one block, which is 16-aligned without rounding.
TEST(MemoryPool, BlockSizesNearTheLargestIntStayPositive)
{
    for (int blockSize : {INT_MAX - 7, INT_MAX - 3, INT_MAX})
    {
        SCOPED_TRACE(blockSize);
        MemoryPool pool(false, "test", blockSize, INT_MAX, kMemPoolAlloc);
        EXPECT_GE(pool.BlockSize(), blockSize);
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, pool.Allocate(size_t(INT_MAX) + 1));
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, printed.find("requested larger amount than block size!")) << printed;
        EXPECT_EQ(0, pool.LargeBlockCount());
    }
}

TEST(MemoryPool, LastFreedIsFirstReused)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build gives every block a system block of its own";
    MemoryPool pool(false, "test", 24, 16384, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
}

// The inline pop and push share the free list with the calls: a block freed
// either way comes back from either, and an empty list still grows the pool.
TEST(MemoryPool, InlinePopAndPushShareTheFreeList)
{
    MemoryPool pool(false, "test", 24, 64, kMemPoolAlloc);
    void* a = pool.AllocateFast(); // grows: the list was empty
    void* b = pool.Allocate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    pool.DeallocateFast(a);
    pool.DeallocateFast(nullptr);
    pool.Deallocate(b);
    void* first = pool.AllocateFast();
    void* second = pool.Allocate();
    if (!QORTA_SYSTEM_ALLOCATOR)
    {
        EXPECT_EQ(b, first);
        EXPECT_EQ(a, second);
    }
    pool.DeallocateFast(first);
    pool.DeallocateFast(second);
}

TEST(MemoryPool, PoolThatMayNotGrowReportsOutOfMemory)
{
    MemoryPool pool(false, "test", 16, 64, kMemPoolAlloc);
    pool.SetAllowGrowing(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, pool.Allocate());
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("out of memory!"));
}

TEST(MemoryPool, RegisteredPoolsLiveInTheGlobalList)
{
    MemoryPool* pool = QORTA_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", 32, 32768, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    EXPECT_NE(nullptr, pool->Allocate());
}
