// The pool lives between the start-up and shut-down hooks.
#include "runtime/serialize/DownloadBlockPool.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Semaphore.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

namespace
{
// Hands out download blocks, capping how many one stream holds and keeping a limited number of
// returned blocks for reuse. Acquire claims a place in the caller's counter first, then takes a
// pooled block or allocates one; Release gives the place back, signals the semaphore and pools or
// frees the block. Before CreatePool and after DestroyPool both go straight to the allocator.
struct PoolState
{
    Mutex mutex;
    int count = 0;
    uint8_t* blocks[kMaxPooledDownloadBlocks] = {};
};

PoolState* gPool = nullptr;

void CreatePool()
{
    if (gPool == nullptr)
        gPool = QORTA_NEW(PoolState, kMemFile)();
}

void DestroyPool()
{
    if (gPool == nullptr)
        return;
    for (int i = 0; i < gPool->count; ++i)
        QORTA_FREE(kMemFile, gPool->blocks[i]);
    QORTA_DELETE(gPool, kMemFile);
    gPool = nullptr;
}

void* gDownloadBlockPoolHook = AddStartupShutdownHook(&gDownloadBlockPoolHook, CreatePool, DestroyPool, 0);
} // namespace

uint8_t* DownloadBlockPool::Acquire(std::atomic<int>& blocksInFlight, const std::atomic<bool>& giveUp,
                                    Semaphore& roomFreed)
{
    // Claimed with compare-and-swap, so the count never shows more blocks
    // than a stream may hold, not even for a moment.
    int held = blocksInFlight.load();
    for (;;)
    {
        if (held < kMaxDownloadBlocksInFlight)
        {
            // A failed exchange reloads held, so the limit is tested again before the next try.
            if (blocksInFlight.compare_exchange_weak(held, held + 1))
                break;
            continue;
        }
        // Looked at only when the stream is at its limit; the wait below has a timeout, so a
        // change is noticed even if no block comes back.
        if (giveUp.load(std::memory_order_acquire))
            return nullptr;
        roomFreed.WaitForSignal(0.1);
        held = blocksInFlight.load();
    }
    if (gPool != nullptr)
    {
        Mutex::AutoLock lock(gPool->mutex);
        if (gPool->count > 0)
            return gPool->blocks[--gPool->count];
    }
    uint8_t* block = static_cast<uint8_t*>(LabelAllocAligned(kDownloadBlockSize, 16, kMemFile,
                                                             kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // The claim is undone, or the failed allocation would use up one of the stream's places for
    // good.
    if (block == nullptr)
        blocksInFlight.fetch_sub(1);
    return block;
}

void DownloadBlockPool::Release(std::atomic<int>& blocksInFlight, uint8_t* block, Semaphore& roomFreed)
{
    blocksInFlight.fetch_sub(1);
    roomFreed.Signal();
    if (gPool != nullptr)
    {
        Mutex::AutoLock lock(gPool->mutex);
        if (gPool->count < kMaxPooledDownloadBlocks)
        {
            gPool->blocks[gPool->count++] = block;
            return;
        }
    }
    QORTA_FREE(kMemFile, block);
}

int DownloadBlockPool::PooledCount()
{
    if (gPool == nullptr)
        return 0;
    Mutex::AutoLock lock(gPool->mutex);
    return gPool->count;
}
