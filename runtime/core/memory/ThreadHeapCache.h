// Each attached thread's cache of small blocks that the default heaps and
// operator new's allocator gave back, handed out again before the system heap
// is asked, with the thread's share of those heaps' statistics. Every heap has
// its own slot of lists, so a cached block keeps its layout (a default heap's
// header and pad words stay in place) and goes back out with one header write.
// Only the owning thread touches its lists and writes its counters; a block
// freed on another thread joins that thread's lists, since a cached block is
// plain system-heap memory in the heap's own layout.
#pragma once

#include "runtime/core/memory/AddressSanitizerMode.h"
#include "runtime/core/memory/OwnershipMap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class ThreadHeapCache
{
public:
    // Class c holds blocks with at least c * 16 usable bytes.
    static const size_t kGranule = 16;
    static const int kLargestClass = 32;
    static const uint8_t kUncachedTag = 0xFF;
    static const int kMaxHeapSlots = 16;

    // How a slot's blocks are laid out, so that they can be given back to the
    // system heap.
    enum Layout : uint8_t
    {
        kSystemBlocks,    // the block is the system-heap block
        kHeaderedBlocks,  // a default heap's block: header word, pad and size prefix before it, still marked
    };

    // The class a request of this many bytes takes from (sizes up to
    // LargestCachedBytes()).
    static int ClassFor(size_t bytes) { return bytes ? int((bytes + kGranule - 1) / kGranule) : 1; }
    static size_t ClassBytes(int c) { return size_t(c) * kGranule; }
    static size_t LargestCachedBytes() { return ClassBytes(kLargestClass); }
    // The ownership tag of a block with this many usable bytes: the class it
    // can serve, or kUncachedTag when too small or too large to keep.
    static uint8_t TagForUsable(size_t bytes)
    {
        size_t c = bytes / kGranule;
        return c >= 1 && c <= size_t(kLargestClass) ? uint8_t(c) : kUncachedTag;
    }

    // The calling thread's cache: made when it attaches to the allocator
    // router, emptied back into the system heap when it detaches.
    static ThreadHeapCache* Current() { return t_Current; }
    static void AttachCurrentThread();
    static void DetachCurrentThread();

    // A heap's slot, taken once for its lifetime; -1 when all are taken, and
    // the heap then keeps shared counters and no cache. A heap whose cached
    // blocks stay marked in its ownership map names the map, so that blocks
    // leaving a cache for the system heap are unmarked while the heap lives;
    // it gives the slot up when it goes.
    static int AcquireSlot(Layout layout, OwnershipMap* markedMap = nullptr);
    static void ReleaseSlot(int slot);

    // A block of the slot with at least ClassBytes(c) usable bytes, or null.
    // A block taken out is a block handed out: the slot's block count follows
    // from its free room (see SlotTotals), so the caller counts only its bytes.
    void* Pop(int slot, int c)
    {
        Slot& s = m_Slots[slot];
        void* block = s.heads[c];
        if (!block)
            return nullptr;
        Unpoison(block, ClassBytes(c));
        s.heads[c] = *static_cast<void**>(block);
        OwnerAdd(s.room, 1);
        return block;
    }
    // Whether Push would keep a block of this tag. The room is the slot's,
    // not the class's, so that the test does not wait on the tag.
    bool HasRoom(int slot, uint8_t tag) const
    {
        return tag <= kLargestClass && m_Slots[slot].room.load(std::memory_order_relaxed) != 0;
    }
    // Keeps a block of the slot whose ownership tag was tag, which counts as a
    // block given back; false when its class is full or the tag says not to
    // keep it (the caller frees it and counts it).
    bool Push(int slot, void* block, uint8_t tag)
    {
        if (!HasRoom(slot, tag))
            return false;
        PushChecked(slot, block, tag);
        return true;
    }
    // Push after HasRoom said yes.
    void PushChecked(int slot, void* block, uint8_t tag)
    {
        Slot& s = m_Slots[slot];
        *static_cast<void**>(block) = s.heads[tag];
        s.heads[tag] = block;
        OwnerAdd(s.room, uint32_t(-1));
        Poison(block, ClassBytes(tag));
    }

    // Makes room in a full slot: half its blocks, the largest first, go back
    // to the system heap (unmarked in markedMap when it is given), so that a
    // burst of one class does not keep the others out for good.
    void Trim(int slot, OwnershipMap* markedMap);

    // Bytes of the slot's heap come or go, with their block when it did not
    // pass through Pop or Push.
    void CountBytes(int slot, size_t bytes) { OwnerAdd(m_Slots[slot].bytes, bytes); }
    void Count(int slot, size_t bytes)
    {
        OwnerAdd(m_Slots[slot].bytes, bytes);
        OwnerAdd(m_Slots[slot].blocks, 1);
    }
    void Uncount(int slot, size_t bytes)
    {
        OwnerAdd(m_Slots[slot].bytes, 0 - bytes);
        OwnerAdd(m_Slots[slot].blocks, size_t(0) - 1);
    }
    // Whether the slot's bytes on this thread went above the level at which
    // the thread last raised its heap's peak, and that level's update. One
    // thread's bytes may wrap below zero (it freed other threads' blocks), so
    // the levels compare as a signed distance.
    bool AboveCheckedBytes(int slot) const
    {
        const Slot& s = m_Slots[slot];
        return ptrdiff_t(s.bytes.load(std::memory_order_relaxed) - s.checkedBytes) > 0;
    }
    bool WouldPassCheckedBytes(int slot, size_t bytes) const
    {
        const Slot& s = m_Slots[slot];
        return ptrdiff_t(s.bytes.load(std::memory_order_relaxed) + bytes - s.checkedBytes) > 0;
    }
    void SetCheckedBytes(int slot) { m_Slots[slot].checkedBytes = m_Slots[slot].bytes.load(std::memory_order_relaxed); }
    // The thread's last leaves of the slot's ownership map.
    OwnershipMap::Hint& MapHint(int slot) { return m_Slots[slot].hint; }
    // The slot's bytes and blocks over every thread, live or gone.
    static void SlotTotals(int slot, size_t& bytes, size_t& blocks);

    // The most blocks a slot keeps, over all its classes (at most 64 KB).
    static const uint32_t kSlotLimit = 128;

private:
    ThreadHeapCache();
    // Gives every cached block back to the system heap, unmarking it in its
    // heap's map where that heap still lives.
    void Flush(OwnershipMap* const* markedMaps);
    // Gives up to count of the slot's blocks back to the system heap; returns how many.
    uint32_t GiveBack(int slot, uint32_t count, OwnershipMap* markedMap);

    // Counters written by their thread only; others read them. A thread that
    // frees another thread's block lowers its own counter, so one thread's
    // counters may wrap; the sum over all threads is right.
    template<class T>
    static void OwnerAdd(std::atomic<T>& counter, std::type_identity_t<T> delta)
    {
        counter.store(T(counter.load(std::memory_order_relaxed) + delta), std::memory_order_relaxed);
    }
    // Blocks the slot's heap handed out from this cache beyond those it took back.
    size_t PoppedBlocks(int slot) const;

    // Under the address sanitizer a cached block stays unaddressable, so that
    // use after free is still reported.
    static void Poison(void* block, size_t bytes);
    static void Unpoison(void* block, size_t bytes);

    struct Slot
    {
        void* heads[kLargestClass + 1] = {};
        // Blocks the slot may still take: its limit less the blocks it holds.
        std::atomic<uint32_t> room{kSlotLimit};
        std::atomic<size_t> bytes{0};
        std::atomic<size_t> blocks{0};
        OwnershipMap::Hint hint;
        size_t checkedBytes = 0;
    };

    Slot m_Slots[kMaxHeapSlots];
    ThreadHeapCache* m_Next = nullptr;
    ThreadHeapCache* m_Previous = nullptr;

    static inline thread_local ThreadHeapCache* t_Current = nullptr;
};

#if QORTA_SYSTEM_ALLOCATOR
#include <sanitizer/asan_interface.h>
inline void ThreadHeapCache::Poison(void* block, size_t bytes) { ASAN_POISON_MEMORY_REGION(block, bytes); }
inline void ThreadHeapCache::Unpoison(void* block, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(block, bytes); }
#else
inline void ThreadHeapCache::Poison(void*, size_t) {}
inline void ThreadHeapCache::Unpoison(void*, size_t) {}
#endif
