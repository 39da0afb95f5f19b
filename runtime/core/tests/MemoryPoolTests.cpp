// The fixed-block pool: block sizes, large-block carving, refusals and reuse order.
#include "runtime/core/memory/MemoryPool.h"

#include <gtest/gtest.h>

#include <string>

TEST(MemoryPool, SmallestBlockHoldsAFreeListLink)
{
    MemoryPool pool(false, "test", 2, 4096, kMemPoolAlloc);
    EXPECT_EQ(int(sizeof(void*)), pool.BlockSize());
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(ptrdiff_t(sizeof(void*)), b - a) << "carved in address order";
}

TEST(MemoryPool, TakesAnotherLargeBlockWhenTheFirstIsUsedUp)
{
    MemoryPool pool(false, "EventManager", 12, 4096, kMemPoolAlloc);
    for (int i = 0; i < 341; ++i)
        ASSERT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(1, pool.LargeBlockCount());
    EXPECT_NE(nullptr, pool.Allocate());
    EXPECT_EQ(2, pool.LargeBlockCount());
    pool.DeallocateAll();
    EXPECT_EQ(0, pool.LargeBlockCount());
    EXPECT_NE(nullptr, pool.Allocate()) << "usable again after clearing";
}

TEST(MemoryPool, RefusesRequestsLargerThanABlock)
{
    MemoryPool pool(false, "test", 12, 4096, kMemPoolAlloc);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, pool.Allocate(13));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("requested larger amount than block size! requested: 13, blocksize: 12")) << printed;
    EXPECT_EQ(0, pool.LargeBlockCount());
}

TEST(MemoryPool, LastFreedIsFirstReused)
{
    MemoryPool pool(false, "test", 24, 16384, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);
    EXPECT_EQ(b, pool.Allocate());
    EXPECT_EQ(a, pool.Allocate());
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
