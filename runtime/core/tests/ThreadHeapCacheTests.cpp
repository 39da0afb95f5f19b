// The thread caches in front of the system heap: a freed block is no longer
// the heap's (Contains false) yet comes back out of the cache, a full cache
// overflows to the system heap, and blocks freed on other threads, attached or
// not, keep the heap's answers and statistics right.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/IphoneNewLabelAllocator.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/QortaDefaultAllocator.h"
#include "runtime/core/memory/ThreadHeapCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
typedef QortaDefaultAllocator<LowLevelAllocator> DefaultHeap;

// One heap for the whole file: heaps take thread-cache slots for life.
DefaultHeap& TestHeap()
{
    // Every test shares this instance, and earlier tests may have left blocks in the thread's
    // cache. Tests therefore compare statistics with a baseline taken at their start, not with
    // zero.
    static DefaultHeap heap("ALLOC_CACHE_TEST");
    return heap;
}

// Spreads sizes over 16 to 256 bytes: i = 0 gives 16, i = 6 gives 16 + 222 = 238, and i = 7 wraps
// to 16 + 259 - 241 = 34. The same index gives the same size again, so callers need not store
// sizes.
size_t SizeOf(int i) { return 16 + size_t(i * 37) % 241; }

void Fill(void* block, size_t size, int seed) { memset(block, seed & 0xFF, size); }
// Masks the seed as Fill does, so a seed above 255 still matches its own pattern. Call it before
// freeing the block, as the contents belong to the heap afterwards.
bool Holds(const void* block, size_t size, int seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != (seed & 0xFF))
            return false;
    }
    return true;
}

// Runs on a thread of its own, attached to the router like an engine thread
// (with a cache) or not (without one).
template<class Function>
void OnThread(bool attached, Function function)
{
    // Attaching and detaching happen on the new thread itself, around the function, so the cache
    // exists for exactly that long. Capturing by reference works because the join below comes
    // before the locals go away.
    std::thread thread([&] {
        if (attached)
            AllocatorRouterInstance()->AttachThread(0);
        function();
        if (attached)
            AllocatorRouterInstance()->DetachThread();
    });
    // After the join the thread's writes are visible to the caller and, if it was attached, its
    // cache has been given up.
    thread.join();
}
} // namespace

TEST(ThreadHeapCache, AFreedBlockIsNotOwnedButComesBackForItsClass)
{
    // GTEST_SKIP returns from the test body, so the expectations about caching below are never
    // reached in that build.
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no thread caches";
    ASSERT_NE(nullptr, ThreadHeapCache::Current()) << "the main thread is attached";
    DefaultHeap& heap = TestHeap();
    size_t baseline = heap.UsedBytes();
    char* block = static_cast<char*>(heap.Allocate(40, 16));
    ASSERT_NE(nullptr, block);
    heap.Deallocate(block);
    // A live block answers to its start and to the address 8 bytes in, as checked further down, so
    // both must stop being owned.
    for (const char* pointer : {block, block + 8})
        EXPECT_FALSE(heap.Contains(pointer)) << "freed into the cache: " << pointer - block;
    EXPECT_FALSE(heap.TryDeallocate(block)) << "a second free is refused";

    // The block was first made for 40 bytes. Serving 48 from it works only if it was given the
    // room of its whole class, not just the size requested.
    char* again = static_cast<char*>(heap.Allocate(48, 16));
    EXPECT_EQ(block, again) << "same class (33 to 48 bytes): the cached block";
    EXPECT_TRUE(heap.Contains(again));
    EXPECT_TRUE(heap.Contains(again + 8));
    EXPECT_FALSE(heap.Contains(again + 16));
    // The size is that of the present request: 48, not the 40 the block was first allocated with.
    EXPECT_EQ(48u, heap.BlockSize(again));
    EXPECT_EQ(baseline + 48, heap.UsedBytes());
    heap.Deallocate(again);
    EXPECT_EQ(baseline, heap.UsedBytes());
}

TEST(ThreadHeapCache, AFullCacheSendsTheRestToTheSystemHeap)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no thread caches";
    DefaultHeap& heap = TestHeap();
    size_t baseline = heap.UsedBytes();
    size_t reserved = heap.ReservedBytes();
    // Twice the limit, so the frees below cannot all stay in the cache, whatever it held before.
    const int count = int(ThreadHeapCache::kSlotLimit) * 2;
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(heap.Allocate(16, 16));
    EXPECT_EQ(baseline + 16 * size_t(count), heap.UsedBytes());
    // The caller can't tell the two routes apart: the free succeeds whether the block is cached or
    // passed on.
    for (void* block : blocks)
        EXPECT_TRUE(heap.TryDeallocate(block));
    for (void* block : blocks)
        EXPECT_FALSE(heap.Contains(block));
    EXPECT_EQ(baseline, heap.UsedBytes());
    EXPECT_EQ(reserved, heap.ReservedBytes()) << "blocks and their overhead are counted out either way";
}

TEST(ThreadHeapCache, OverAlignedBlocksServeOrdinaryRequestsOnceCached)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no thread caches";
    DefaultHeap& heap = TestHeap();
    // Blocks placed for alignment 256 have large pads; once cached they serve
    // ordinary requests of the classes their room allows, and can shrink.
    std::vector<char*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(static_cast<char*>(heap.Allocate(100, 256)));
    for (char* block : blocks)
        heap.Deallocate(block);
    // Which classes an old block can serve depends on the room its placement left, so the test
    // asks only that some request got one back. The same block may count several times, since each
    // round frees what it took.
    int reused = 0;
    for (int c = 6; c <= 22; ++c)
    {
        SCOPED_TRACE(c);
        // Asks for the most bytes the class promises, and the Fill below writes them all, so a
        // cached block filed under too large a class would be overrun.
        size_t size = ThreadHeapCache::ClassBytes(c);
        char* block = static_cast<char*>(heap.Allocate(size, 16));
        ASSERT_NE(nullptr, block);
        for (char* old : blocks)
            reused += old == block;
        Fill(block, size, c);
        // Shrinking may or may not move the block; either way its first 16 bytes must survive and
        // the result must be owned.
        char* shrunk = static_cast<char*>(heap.Reallocate(block, 16, 16));
        ASSERT_NE(nullptr, shrunk);
        EXPECT_TRUE(Holds(shrunk, 16, c));
        EXPECT_TRUE(heap.Contains(shrunk));
        heap.Deallocate(shrunk);
    }
    EXPECT_GT(reused, 0);
}

TEST(ThreadHeapCacheConcurrency, BlocksFreedOnOtherThreadsKeepOwnershipAndStatistics)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no thread caches";
    DefaultHeap& heap = TestHeap();
    // The cast is unchecked and must stay below the skip: in the address-sanitizer build another
    // allocator type serves this label.
    IphoneNewLabelAllocator& newDelete = *static_cast<IphoneNewLabelAllocator*>(AllocatorRouterInstance()->AllocatorForLabel(kMemNewDelete));
    const int count = 64;
    for (bool attached : {true, false})
    {
        SCOPED_TRACE(attached ? "attached thread" : "plain thread");
        // Taken anew for each pass, before its allocations, so the second pass does not depend on
        // what the first left behind.
        size_t baseline = heap.UsedBytes();
        std::vector<void*> mine(count), theirs(count), labelled(count);
        for (int i = 0; i < count; ++i)
        {
            mine[i] = heap.Allocate(SizeOf(i), 16);
            Fill(mine[i], SizeOf(i), i);
            labelled[i] = newDelete.Allocate(SizeOf(i), 16);
        }

        // The other thread frees this thread's blocks and makes its own; an
        // attached one takes the freed blocks into its cache and may hand them
        // out again.
        OnThread(attached, [&] {
            for (int i = 0; i < count; ++i)
            {
                // The contents are checked before the free, because a freed block may be handed
                // out and overwritten.
                EXPECT_TRUE(Holds(mine[i], SizeOf(i), i)) << i;
                EXPECT_TRUE(heap.TryDeallocate(mine[i])) << i;
                EXPECT_TRUE(newDelete.TryDeallocate(labelled[i])) << i;
            }
            for (int i = 0; i < count; ++i)
            {
                theirs[i] = heap.Allocate(SizeOf(i), 16);
                // The seed is i + 1 where this thread's blocks used i, so a leftover pattern in a
                // reused block cannot pass for the new one.
                Fill(theirs[i], SizeOf(i), i + 1);
            }
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(heap.Contains(theirs[i])) << i;
        });

        for (int i = 0; i < count; ++i)
        {
            // An address freed by the other thread may be live again as one of its new blocks.
            // Contains must then say true, and false otherwise, so the expected answer is worked
            // out for each block.
            bool reused = false;
            for (void* block : theirs)
                reused = reused || block == mine[i];
            EXPECT_EQ(reused, heap.Contains(mine[i])) << i;
            EXPECT_FALSE(newDelete.Contains(labelled[i])) << i;
        }
        // Usage is counted in requested bytes, not class sizes: i = 7 adds 34, although its class
        // holds up to 48.
        size_t theirBytes = 0;
        for (int i = 0; i < count; ++i)
            theirBytes += SizeOf(i);
        EXPECT_EQ(baseline + theirBytes, heap.UsedBytes()) << "the other thread's counts outlive it";

        // Back on this thread, its blocks go into this thread's cache.
        for (int i = 0; i < count; ++i)
        {
            // The thread that made these blocks has ended, yet they must still be intact, be
            // accepted by a free here and lose their owner at once.
            EXPECT_TRUE(Holds(theirs[i], SizeOf(i), i + 1)) << i;
            EXPECT_TRUE(heap.TryDeallocate(theirs[i])) << i;
            EXPECT_FALSE(heap.Contains(theirs[i])) << i;
        }
        EXPECT_EQ(baseline, heap.UsedBytes());
    }
}

TEST(ThreadHeapCacheConcurrency, ThreadsSwappingBlocksThroughTheRouter)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no thread caches";
    const int threads = 4;
    const int rounds = 200;
    const int batch = 32;
    BaseAllocator* heap = AllocatorRouterInstance()->AllocatorForLabel(kMemDefault);
    size_t baseline = heap->UsedBytes();
    // Each thread frees the previous thread's batch of the last round, so
    // blocks keep moving between the threads' caches.
    std::vector<std::vector<void*>> handed(threads, std::vector<void*>(batch, nullptr));
    // Slot t of the batches is written by worker t alone and read by the next worker only after
    // flag t is set, so the vectors need no lock.
    std::vector<std::thread> workers;
    std::vector<std::atomic<int>> progress(threads);
    for (int t = 0; t < threads; ++t)
    {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the workers, which are joined below.
        workers.emplace_back([&, t] {
            AllocatorRouterInstance()->AttachThread(0);
            for (int round = 0; round < rounds; ++round)
            {
                std::vector<void*> made(batch);
                for (int i = 0; i < batch; ++i)
                {
                    // Adding the round shifts the sizes by one step each time, so the same
                    // position keeps asking for different classes.
                    made[i] = LabelAlloc(SizeOf(i + round), kMemDefault, 16, __FILE__, __LINE__);
                    Fill(made[i], SizeOf(i + round), t);
                }
                for (int i = batch - 1; i >= 0; --i)
                {
                    // The pattern is the worker's number, so a block handed to two workers at once
                    // would show up as the other's bytes.
                    EXPECT_TRUE(Holds(made[i], SizeOf(i + round), t));
                    LabelFree(made[i], i % 2 ? kMemDefault : kMemTexture); // a foreign label takes the owner search
                }
            }
            // One batch crosses over to the next thread.
            for (int i = 0; i < batch; ++i)
                handed[t][i] = LabelAlloc(SizeOf(i), kMemDefault, 16, __FILE__, __LINE__);
            // Set only after the whole batch is in place. Raised earlier, it would let the next
            // worker read slots that are still null.
            progress[t].store(1);
            // Worker 0 waits for worker 3, worker 1 for worker 0, and so on round the ring. This
            // cannot deadlock, as each worker raises its own flag before it waits.
            while (progress[(t + threads - 1) % threads].load() == 0)
                std::this_thread::yield();
            for (void* block : handed[(t + threads - 1) % threads])
                LabelFree(block, kMemDefault);
            AllocatorRouterInstance()->DetachThread();
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // Read only after all joins. The crossing batches were allocated on one thread and freed on
    // another, so the total balances only if the counts of ended threads are kept and added up.
    EXPECT_EQ(baseline, heap->UsedBytes());
}

namespace
{
// The cast relies on the build that keeps thread caches, so callers skip the address-sanitizer
// build before calling this.
IphoneNewLabelAllocator& NewDeleteHeap()
{
    return *static_cast<IphoneNewLabelAllocator*>(AllocatorRouterInstance()->AllocatorForLabel(kMemNewDelete));
}
} // namespace

TEST(ThreadHeapCache, CachedNewDeleteBlocksAreNotOwnedAndComeBackOwned)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no thread caches";
    IphoneNewLabelAllocator& heap = NewDeleteHeap();
    // The entry points' fast path and the allocator's own path both hand a
    // cached block out again; either way it is exactly owned once live.
    struct Case
    {
        const char* name;
        bool entryPoints;
    } cases[] = {{"entry points", true}, {"allocator", false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto allocate = [&](size_t size) {
            return static_cast<char*>(test.entryPoints ? LabelAlloc(size, kMemNewDelete, 16, __FILE__, __LINE__) : heap.Allocate(size, 16));
        };
        auto release = [&](void* block) {
            if (test.entryPoints)
                LabelFree(block, kMemNewDelete);
            else
                heap.Deallocate(block);
        };
        // Covers the smallest request, a 16-byte one, one inside a class (40 in 33 to 48) and the
        // largest size the caches take.
        for (size_t size : {size_t(1), size_t(16), size_t(40), ThreadHeapCache::LargestCachedBytes()})
        {
            SCOPED_TRACE(size);
            char* block = allocate(size);
            ASSERT_NE(nullptr, block);
            Fill(block, size, 7);
            release(block);
            for (const char* pointer : {block, block + 8})
                EXPECT_FALSE(heap.Contains(pointer)) << "cached: " << pointer - block;
            // A cached block reports no size at all, just like a pointer the heap does not own.
            EXPECT_EQ(0u, heap.MallocSize(block));
            EXPECT_FALSE(heap.TryDeallocate(block)) << "a second free is refused";

            // Requests the full size of the class, so a block made for 40 bytes must come back for
            // 48.
            char* again = allocate(ThreadHeapCache::ClassBytes(ThreadHeapCache::ClassFor(size)));
            EXPECT_EQ(block, again) << "same class: the cached block";
            EXPECT_TRUE(heap.Contains(again));
            EXPECT_TRUE(heap.Contains(again + 8));
            EXPECT_FALSE(heap.Contains(again + 16));
            // At least the class size is promised here, not equality, unlike BlockSize on the
            // default heap, which gives the requested size.
            EXPECT_GE(heap.MallocSize(again), ThreadHeapCache::ClassBytes(ThreadHeapCache::ClassFor(size)));
            Fill(again, ThreadHeapCache::ClassBytes(ThreadHeapCache::ClassFor(size)), 9);
            release(again);
            EXPECT_FALSE(heap.Contains(again));
        }
    }
}

TEST(ThreadHeapCacheConcurrency, NewDeleteBlocksCachedOnAnotherThreadServeThatThread)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no thread caches";
    IphoneNewLabelAllocator& heap = NewDeleteHeap();
    const int count = 48;
    std::vector<void*> mine(count);
    for (int i = 0; i < count; ++i)
    {
        mine[i] = LabelAlloc(SizeOf(i), kMemNewDelete, 16, __FILE__, __LINE__);
        Fill(mine[i], SizeOf(i), i);
    }
    // An attached thread frees them into its cache, takes them out again for
    // requests of the same sizes, and frees them once more; a plain thread
    // frees them to the system heap.
    for (bool attached : {true, false})
    {
        SCOPED_TRACE(attached ? "attached thread" : "plain thread");
        std::vector<void*> theirs(count);
        OnThread(attached, [&] {
            for (int i = count - 1; i >= 0; --i)
            {
                EXPECT_TRUE(Holds(mine[i], SizeOf(i), i)) << i;
                LabelFree(mine[i], kMemNewDelete);
                EXPECT_FALSE(heap.Contains(mine[i])) << i;
            }
            // The new blocks are all live together and so have different addresses, and each
            // matches at most one old block. The count can therefore reach 48 only if every
            // request was served from the cache.
            int reused = 0;
            for (int i = 0; i < count; ++i)
            {
                theirs[i] = LabelAlloc(SizeOf(i), kMemNewDelete, 16, __FILE__, __LINE__);
                EXPECT_TRUE(heap.Contains(theirs[i])) << i;
                for (void* old : mine)
                    reused += old == theirs[i];
                Fill(theirs[i], SizeOf(i), i + 1);
            }
            // A plain thread gets no such check: its blocks went to the system heap, which may or
            // may not return the same addresses.
            if (attached)
            {
                EXPECT_EQ(count, reused) << "an attached thread reuses every block it cached";
            }
            for (int i = 0; i < count; ++i)
                LabelFree(theirs[i], kMemNewDelete);
        });
        // Runs after the join, so for the attached pass the cache that held these blocks is
        // already gone.
        for (int i = 0; i < count; ++i)
            EXPECT_FALSE(heap.Contains(theirs[i])) << "gone with the thread's cache: " << i;
        for (int i = 0; i < count; ++i)
        {
            // The thread freed the whole batch, so a new one is made for the next pass; the one
            // made after the last pass is freed below the loop.
            mine[i] = LabelAlloc(SizeOf(i), kMemNewDelete, 16, __FILE__, __LINE__);
            Fill(mine[i], SizeOf(i), i);
        }
    }
    for (void* block : mine)
        LabelFree(block, kMemNewDelete);
}
