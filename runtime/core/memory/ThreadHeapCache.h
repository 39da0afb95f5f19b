// Each attached thread's cache of small system-heap blocks that the default
// heaps and operator new's allocator gave back, handed out again before the
// system heap is asked, and the thread's share of those heaps' statistics.
// Only the owning thread touches its lists and writes its counters; a block
// freed on another thread simply joins that thread's cache, since every cached
// block is plain system-heap memory that belongs to no allocator.
#pragma once

#include "runtime/core/memory/OwnershipMap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class ThreadHeapCache
{
public:
    // Class c holds system blocks of at least c * 16 bytes.
    static const size_t kGranule = 16;
    static const int kLargestClass = 32;
    static const uint8_t kUncachedTag = 0xFF;
    static const int kMaxHeapSlots = 32;

    // The class whose blocks hold the given number of bytes.
    static int ClassFor(size_t bytes) { return int((bytes + kGranule - 1) / kGranule); }
    static size_t ClassBytes(int c) { return size_t(c) * kGranule; }
    static size_t LargestCachedBytes() { return ClassBytes(kLargestClass); }
    // The ownership tag of a system block known to hold this many bytes: the
    // class it can serve, or kUncachedTag when too small or too large to keep.
    static uint8_t TagForCapacity(size_t bytes)
    {
        size_t c = bytes / kGranule;
        return c >= 1 && c <= size_t(kLargestClass) ? uint8_t(c) : kUncachedTag;
    }

    // The calling thread's cache: made when it attaches to the allocator
    // router, emptied back into the system heap when it detaches.
    static ThreadHeapCache* Current() { return t_Current; }
    static void AttachCurrentThread();
    static void DetachCurrentThread();

    // A system block of at least ClassBytes(c) bytes, or null.
    void* Pop(int c)
    {
        void* block = m_Heads[c];
        if (!block)
            return nullptr;
        Unpoison(block, ClassBytes(c));
        m_Heads[c] = *static_cast<void**>(block);
        ++m_Room[c];
        return block;
    }
    // Keeps a system block whose ownership tag was tag; false when the class is
    // full or the tag says not to keep it (the caller frees it).
    bool Push(void* block, uint8_t tag)
    {
        if (tag > kLargestClass || m_Room[tag] == 0)
            return false;
        *static_cast<void**>(block) = m_Heads[tag];
        m_Heads[tag] = block;
        --m_Room[tag];
        Poison(block, ClassBytes(tag));
        return true;
    }

    // Per-thread counters and map hint of a heap: its slot, taken once for its
    // lifetime (-1 when all are taken, and the heap counts in shared counters
    // instead).
    static int AcquireSlot();
    void Count(int slot, size_t bytes)
    {
        OwnerAdd(m_Counters[slot].bytes, bytes);
        OwnerAdd(m_Counters[slot].blocks, 1);
    }
    void Uncount(int slot, size_t bytes)
    {
        OwnerAdd(m_Counters[slot].bytes, 0 - bytes);
        OwnerAdd(m_Counters[slot].blocks, size_t(0) - 1);
    }
    // The thread's last leaf of the slot's ownership map.
    OwnershipMap::Hint* MapHint(int slot) { return &m_Hints[slot]; }
    // The slot's bytes and blocks over every thread, live or gone.
    static void SlotTotals(int slot, size_t& bytes, size_t& blocks);

    // The most blocks a class keeps: at most 4 KB of each, and never more than 64.
    static int ClassLimit(int c) { return 256 / c < 64 ? 256 / c : 64; }

private:
    ThreadHeapCache();
    void Flush();
    void AddCounts(int slot, size_t& bytes, size_t& blocks) const;

    // Counters written by their thread only; others read them. A thread that
    // frees another thread's block lowers its own counter, so one thread's
    // counters may wrap; the sum over all threads is right.
    static void OwnerAdd(std::atomic<size_t>& counter, size_t delta)
    {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    // Under the address sanitizer a cached block stays unaddressable, so that
    // use after free is still reported.
    static void Poison(void* block, size_t bytes);
    static void Unpoison(void* block, size_t bytes);

    struct Counter
    {
        std::atomic<size_t> bytes{0};
        std::atomic<size_t> blocks{0};
    };

    void* m_Heads[kLargestClass + 1] = {};
    uint8_t m_Room[kLargestClass + 1] = {};
    Counter m_Counters[kMaxHeapSlots];
    OwnershipMap::Hint m_Hints[kMaxHeapSlots];
    ThreadHeapCache* m_Next = nullptr;
    ThreadHeapCache* m_Previous = nullptr;

    static inline thread_local ThreadHeapCache* t_Current = nullptr;
};

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
inline void ThreadHeapCache::Poison(void* block, size_t bytes) { ASAN_POISON_MEMORY_REGION(block, bytes); }
inline void ThreadHeapCache::Unpoison(void* block, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(block, bytes); }
#else
inline void ThreadHeapCache::Poison(void*, size_t) {}
inline void ThreadHeapCache::Unpoison(void*, size_t) {}
#endif
