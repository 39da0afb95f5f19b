// The registry of thread caches, which the heaps' statistics sum over, and the
// caches' set-up and tear-down. The registry's lock is taken only when a thread
// attaches or detaches and when statistics are read.
#include "runtime/core/memory/ThreadHeapCache.h"

#include "runtime/core/memory/AddressSanitizerMode.h"
#include "runtime/core/memory/HeapBlockHeader.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/threads/Mutex.h"

#include <cstdlib>
#include <new>

namespace
{
std::atomic<int> gNextSlot{0};
std::atomic<ThreadHeapCache::Layout> gSlotLayouts[ThreadHeapCache::kMaxHeapSlots];

struct Registry
{
    Mutex mutex;
    // The ownership maps in which cached blocks stay marked; null once their heap is gone.
    OwnershipMap* markedMaps[ThreadHeapCache::kMaxHeapSlots] = {};
    ThreadHeapCache* first = nullptr;
    // What detached threads counted, per slot.
    size_t retiredBytes[ThreadHeapCache::kMaxHeapSlots] = {};
    size_t retiredBlocks[ThreadHeapCache::kMaxHeapSlots] = {};
};

// Never destroyed: threads may detach while static destructors run.
Registry& TheRegistry()
{
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* registry = new (storage) Registry();
    return *registry;
}
} // namespace

ThreadHeapCache::ThreadHeapCache() = default;

int ThreadHeapCache::AcquireSlot(Layout layout, OwnershipMap* markedMap)
{
    // Under the address sanitizer freed blocks go straight back to the system
    // heap, into its quarantine, rather than into a cache.
    if (QORTA_SYSTEM_ALLOCATOR)
        return -1;
    int slot = gNextSlot.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kMaxHeapSlots)
        return -1;
    gSlotLayouts[slot].store(layout, std::memory_order_relaxed);
    Registry& registry = TheRegistry();
    Mutex::AutoLock lock(registry.mutex);
    registry.markedMaps[slot] = markedMap;
    return slot;
}

void ThreadHeapCache::ReleaseSlot(int slot)
{
    if (slot < 0)
        return;
    Registry& registry = TheRegistry();
    Mutex::AutoLock lock(registry.mutex);
    registry.markedMaps[slot] = nullptr;
}

void ThreadHeapCache::AttachCurrentThread()
{
    if (t_Current)
        return;
    // The cache is part of the allocators, so it comes from the system heap.
    void* memory = malloc(sizeof(ThreadHeapCache));
    if (!memory)
        return; // the thread simply runs without a cache
    ThreadHeapCache* cache = new (memory) ThreadHeapCache();
    Registry& registry = TheRegistry();
    {
        Mutex::AutoLock lock(registry.mutex);
        cache->m_Next = registry.first;
        if (registry.first)
            registry.first->m_Previous = cache;
        registry.first = cache;
    }
    t_Current = cache;
}

void ThreadHeapCache::DetachCurrentThread()
{
    ThreadHeapCache* cache = t_Current;
    if (!cache)
        return;
    t_Current = nullptr;
    Registry& registry = TheRegistry();
    {
        Mutex::AutoLock lock(registry.mutex);
        for (int slot = 0; slot < kMaxHeapSlots; ++slot)
        {
            registry.retiredBytes[slot] += cache->m_Slots[slot].bytes.load(std::memory_order_relaxed);
            registry.retiredBlocks[slot] += cache->m_Slots[slot].blocks.load(std::memory_order_relaxed) + cache->PoppedBlocks(slot);
        }
        if (cache->m_Previous)
            cache->m_Previous->m_Next = cache->m_Next;
        else
            registry.first = cache->m_Next;
        if (cache->m_Next)
            cache->m_Next->m_Previous = cache->m_Previous;
    }
    // Emptying the lists is not handing blocks out: it comes after the counts
    // were settled. Under the lock, so that no heap goes while its map is used.
    {
        Mutex::AutoLock lock(registry.mutex);
        cache->Flush(registry.markedMaps);
    }
    cache->~ThreadHeapCache();
    free(cache);
}

void ThreadHeapCache::Flush(OwnershipMap* const* markedMaps)
{
    for (int slot = 0; slot < kMaxHeapSlots; ++slot)
        GiveBack(slot, kSlotLimit, markedMaps[slot]);
}

void ThreadHeapCache::Trim(int slot, OwnershipMap* markedMap)
{
    // Taking blocks out counts them as handed out; these go to the system.
    uint32_t given = GiveBack(slot, kSlotLimit / 2, markedMap);
    OwnerAdd(m_Slots[slot].blocks, size_t(0) - given);
}

uint32_t ThreadHeapCache::GiveBack(int slot, uint32_t count, OwnershipMap* markedMap)
{
    bool headered = gSlotLayouts[slot].load(std::memory_order_relaxed) == kHeaderedBlocks;
    uint32_t given = 0;
    for (int c = kLargestClass; c >= 1 && given < count; --c)
    {
        while (given < count)
        {
            void* block = Pop(slot, c);
            if (!block)
                break;
            if (markedMap)
                markedMap->Clear(block);
            if (headered)
                LowLevelAllocator::Free(HeapBlockHeader::RawOf(block));
            else
                free(block);
            ++given;
        }
    }
    return given;
}

void ThreadHeapCache::SlotTotals(int slot, size_t& bytes, size_t& blocks)
{
    Registry& registry = TheRegistry();
    Mutex::AutoLock lock(registry.mutex);
    bytes = registry.retiredBytes[slot];
    blocks = registry.retiredBlocks[slot];
    for (ThreadHeapCache* cache = registry.first; cache; cache = cache->m_Next)
    {
        bytes += cache->m_Slots[slot].bytes.load(std::memory_order_relaxed);
        blocks += cache->m_Slots[slot].blocks.load(std::memory_order_relaxed) + cache->PoppedBlocks(slot);
    }
}

size_t ThreadHeapCache::PoppedBlocks(int slot) const
{
    return size_t(m_Slots[slot].room.load(std::memory_order_relaxed)) - size_t(kSlotLimit);
}
