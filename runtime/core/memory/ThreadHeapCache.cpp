// The registry of thread caches, which the heaps' statistics sum over, and the
// caches' set-up and tear-down. The registry's lock is taken only when a thread
// attaches or detaches and when statistics are read.
#include "runtime/core/memory/ThreadHeapCache.h"

#include "runtime/core/threads/Mutex.h"

#include <cstdlib>
#include <new>

namespace
{
std::atomic<int> gNextSlot{0};

struct Registry
{
    Mutex mutex;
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

ThreadHeapCache::ThreadHeapCache()
{
    for (int c = 1; c <= kLargestClass; ++c)
        m_Room[c] = uint8_t(ClassLimit(c));
}

int ThreadHeapCache::AcquireSlot()
{
    int slot = gNextSlot.fetch_add(1, std::memory_order_relaxed);
    return slot < kMaxHeapSlots ? slot : -1;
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
    cache->Flush();
    Registry& registry = TheRegistry();
    {
        Mutex::AutoLock lock(registry.mutex);
        for (int slot = 0; slot < kMaxHeapSlots; ++slot)
            cache->AddCounts(slot, registry.retiredBytes[slot], registry.retiredBlocks[slot]);
        if (cache->m_Previous)
            cache->m_Previous->m_Next = cache->m_Next;
        else
            registry.first = cache->m_Next;
        if (cache->m_Next)
            cache->m_Next->m_Previous = cache->m_Previous;
    }
    cache->~ThreadHeapCache();
    free(cache);
}

void ThreadHeapCache::Flush()
{
    for (int c = 1; c <= kLargestClass; ++c)
    {
        while (void* block = Pop(c))
            free(block);
    }
}

void ThreadHeapCache::SlotTotals(int slot, size_t& bytes, size_t& blocks)
{
    Registry& registry = TheRegistry();
    Mutex::AutoLock lock(registry.mutex);
    bytes = registry.retiredBytes[slot];
    blocks = registry.retiredBlocks[slot];
    for (ThreadHeapCache* cache = registry.first; cache; cache = cache->m_Next)
        cache->AddCounts(slot, bytes, blocks);
}

void ThreadHeapCache::AddCounts(int slot, size_t& bytes, size_t& blocks) const
{
    bytes += m_Counters[slot].bytes.load(std::memory_order_relaxed);
    blocks += m_Counters[slot].blocks.load(std::memory_order_relaxed);
}
