// The system-heap allocator that serves every label in the address-sanitizer
// build, and what that build must show: engine blocks the sanitizer can see.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryPool.h"
#include "runtime/core/memory/SystemLabelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(SystemLabelAllocator, KnowsItsOwnLiveBlocksAndKeepsStatistics)
{
    SystemLabelAllocator heap("ALLOC_SYSTEM");
    SystemLabelAllocator other("ALLOC_OTHER");
    char* block = static_cast<char*>(heap.Allocate(100, 64));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    // All 100 bytes get the pattern, so the check of index 99 after the move shows that the old
    // contents were copied to their last byte.
    memset(block, 7, 100);
    // The pointer taken from here lies 128 bytes in, with zeroed, readable memory on both sides
    // should the ownership check look around it.
    alignas(16) char foreign[256] = {};
    struct Case { const char* what; const void* pointer; bool owned; } cases[] = {
        {"its block", block, true}, {"inside its block", block + 16, false},
        {"a block-sized buffer of another kind", foreign + 128, false}, {"null", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.owned, heap.Contains(c.pointer));
    }
    EXPECT_FALSE(other.Contains(block)) << "another allocator's block";
    EXPECT_EQ(100u, heap.BlockSize(block));
    EXPECT_EQ(100u, heap.UsedBytes());

    char* moved = static_cast<char*>(heap.Reallocate(block, 4000, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(7, moved[99]);
    EXPECT_EQ(4000u, heap.UsedBytes());
    // The new block is counted before the old one is released, so the peak is 100 + 4000 = 4100,
    // although only 4000 bytes remain in use.
    EXPECT_EQ(4100u, heap.PeakUsedBytes()) << "both blocks lived during the move";
    heap.Deallocate(moved);
    EXPECT_EQ(0u, heap.UsedBytes());
    EXPECT_EQ(nullptr, heap.Allocate(SystemLabelAllocator::kLargest + 1, 16)) << "refused, not handed to the system";
}

#if QORTA_SYSTEM_ALLOCATOR
namespace
{
// Reads a byte the way engine code would after its block was freed.
int ReadAfterFree(MemoryLabel label, size_t size)
{
    // Volatile keeps the compiler from dropping the store or the late read, without which there
    // would be nothing to report.
    volatile char* block = static_cast<volatile char*>(LabelAlloc(size, label, 16, __FILE__, __LINE__));
    block[0] = 1;
    LabelFree(const_cast<char*>(block), label);
    return block[0];
}
} // namespace
#endif

// Every kind of engine memory reports a use after free and an overrun.
TEST(SystemLabelAllocatorDeathTest, SanitizerSeesEngineBlocks)
{
#if QORTA_SYSTEM_ALLOCATOR
    // This style runs the test binary afresh for every death test instead of continuing in a bare
    // fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (MemoryLabel label : {kMemDefault, kMemNewDelete, kMemBaseObject, kMemTexture, kMemTempAlloc, kMemStaticString})
    {
        SCOPED_TRACE(MemoryLabelName(label));
        EXPECT_DEATH(ReadAfterFree(label, 48), "heap-use-after-free");
    }
    // Indices 0 to 23 belong to the block, so index 24 is the first byte past it. The report
    // depends on that byte lying outside the heap allocation; if a neighbouring element lay there,
    // the write would go unnoticed.
    EXPECT_DEATH(
        {
            MemoryPool pool(false, "test", 24, 4096, kMemPoolAlloc);
            volatile char* block = static_cast<volatile char*>(pool.Allocate());
            block[24] = 1;
        },
        "heap-buffer-overflow");
    // Deallocate has to give the memory back to the system heap for this to be reported. A block
    // merely kept on a free list inside the pool would still be addressable.
    EXPECT_DEATH(
        {
            MemoryPool pool(false, "test", 24, 4096, kMemPoolAlloc);
            volatile char* block = static_cast<volatile char*>(pool.Allocate());
            pool.Deallocate(const_cast<char*>(block));
            block[0] = 1;
        },
        "heap-use-after-free");
#else
    GTEST_SKIP() << "only the address-sanitizer build hands engine blocks to the system heap";
#endif
}
