// The general heap over the system allocator ("ALLOC_DEFAULT", "ALLOC_GFX",
// ...). It marks every block it holds in an ownership map, so the owner search
// can ask it about any pointer without touching memory that is not its own.
// Small blocks of attached threads go back to the thread's cache in their full
// layout, still marked, with a header that says they are free; they come out
// again with one header write. Their statistics go to the thread's counters.
#pragma once

#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/HeapBlockHeader.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/OwnershipMap.h"
#include "runtime/core/memory/ThreadHeapCache.h"

#include <cstring>
#include <type_traits>

template<class LowLevel>
class QortaDefaultAllocator : public BaseAllocator
{
public:
    // Header slack plus the layer below's size prefix, counted per live block.
    static const size_t kBlockOverhead = HeapBlockHeader::kSlack + LowLevelAllocator::kPrefix;

    explicit QortaDefaultAllocator(const char* name)
        : BaseAllocator(name), m_Slot(kUsesThreadCache ? ThreadHeapCache::AcquireSlot(ThreadHeapCache::kHeaderedBlocks, &m_Owned) : -1)
    {
        if (m_Slot >= 0)
            m_FastPath = kDefaultHeapFastPath;
    }
    ~QortaDefaultAllocator() override { ThreadHeapCache::ReleaseSlot(m_Slot); }

    void* Allocate(size_t size, int alignment) override
    {
        if (alignment == 16)
        {
            if (void* block = TryAllocateFast(size))
                return block;
        }
        return AllocateFull(size, alignment);
    }

    // The fast paths, inline for the entry points: a cached block of the
    // calling thread, and a block's return to the cache (its map leaf found
    // through the thread's hint). They call nothing, so that the entry points
    // need no stack frame; null or kFastFreeUnknown sends the request down the
    // full path.
    __attribute__((always_inline)) void* TryAllocateFast(size_t size)
    {
        ThreadHeapCache* cache = CurrentCache();
        if (!cache || size > ThreadHeapCache::LargestCachedBytes())
            return nullptr;
        int slot = m_Slot;
        // A block that takes the thread's bytes past the level of its last
        // peak check goes down the full path, which raises the peak.
        if (cache->WouldPassCheckedBytes(slot, size))
            return nullptr;
        void* user = cache->Pop(slot, ThreadHeapCache::ClassFor(size));
        if (!user)
            return nullptr;
        HeapBlockHeader::SetSize(user, size);
        cache->CountBytes(slot, size);
        return user;
    }
    __attribute__((always_inline)) FastFree TryDeallocateFast(void* block)
    {
        ThreadHeapCache* cache = CurrentCache();
        if (!cache)
            return kFastFreeUnknown;
        int slot = m_Slot;
        std::atomic<uint8_t>* cell = OwnershipMap::HintedCell(block, cache->MapHint(slot));
        if (!cell)
            return kFastFreeUnknown;
        uint8_t tag = cell->load(std::memory_order_relaxed);
        if (!tag)
            return kFastFreeNotOwned;
        if (!cache->HasRoom(slot, tag))
            return kFastFreeUnknown;
        HeapBlockHeader::Word header = HeapBlockHeader::HeaderOf(block);
        if ((header >> 1) == HeapBlockHeader::kCachedSize)
            return kFastFreeNotOwned; // already free
        cache->CountBytes(slot, 0 - (header >> 1));
        HeapBlockHeader::MarkCached(block);
        cache->PushChecked(slot, block, tag);
        return kFastFreeDone;
    }

    void* Reallocate(void* block, size_t size, int alignment) override
    {
        if (!block)
            return Allocate(size, alignment);
        if (size > LowLevelAllocator::kLargest / 2)
            return nullptr;
        size_t oldSize = HeapBlockHeader::SizeOf(block);
        size_t oldPad = HeapBlockHeader::PadOf(block);
        size_t kept = oldSize < size ? oldSize : size;
        size_t request = size + size_t(alignment) + HeapBlockHeader::kSlack;
        // The layer below keeps only the first request bytes of the raw block:
        // when the kept bytes lie beyond them (a large old pad), move by hand.
        if (oldPad + sizeof(HeapBlockHeader::Word) + kept > request)
        {
            void* moved = Allocate(size, alignment);
            if (!moved)
                return nullptr;
            memcpy(moved, block, kept);
            Deallocate(block);
            return moved;
        }
        ThreadHeapCache* cache = CurrentCache();
        uint8_t oldTag = m_Owned.TestAndClear(block, Hint(cache));
        Uncount(cache, oldSize);
        void* raw = LowLevel::Realloc(HeapBlockHeader::RawOf(block), request);
        if (!raw)
        {
            Register(cache, block, oldSize, oldTag ? oldTag : ThreadHeapCache::kUncachedTag);
            return nullptr;
        }
        void* user = HeapBlockHeader::Reseat(raw, oldPad, oldSize, size, size_t(alignment));
        if (!Register(cache, user, size, TagFor(raw, user, request)))
        {
            LowLevel::Free(raw);
            return nullptr;
        }
        return user;
    }

    void Deallocate(void* block) override
    {
        if (!block)
            return;
        ThreadHeapCache* cache = CurrentCache();
        Release(cache, block, m_Owned.Tag(block, Hint(cache)));
    }

    bool TryDeallocate(void* block) override
    {
        FastFree fast = TryDeallocateFast(block);
        if (fast != kFastFreeUnknown)
            return fast == kFastFreeDone;
        ThreadHeapCache* cache = CurrentCache();
        uint8_t tag = m_Owned.Tag(block, Hint(cache));
        if (!tag || (IsCacheable(tag) && HeapBlockHeader::IsCached(block)))
            return false;
        Release(cache, block, tag);
        return true;
    }

    // Used bytes and block count are summed from per-thread counters. The
    // peak is raised from that sum whenever a thread's own bytes pass the level
    // at which it last did so (and when statistics are read): exact while one
    // thread allocates, and no cost while a thread reuses what it freed.
    size_t UsedBytes() const override
    {
        size_t used = Totals().bytes;
        RaisePeak(used);
        return used;
    }
    size_t PeakUsedBytes() const override
    {
        UsedBytes();
        return BaseAllocator::PeakUsedBytes();
    }
    size_t UsedBytesWithOverhead() const override
    {
        Total total = Totals();
        RaisePeak(total.bytes);
        return total.bytes + total.blocks * kBlockOverhead + m_OverheadBytes.load(std::memory_order_relaxed);
    }
    size_t ReservedBytes() const override
    {
        Total total = Totals();
        return total.bytes + total.blocks * kBlockOverhead;
    }

    // A marked granule is the start of a block this heap holds: a live one,
    // or for the classes a thread cache keeps, one whose header says cached.
    // Either way the header is this heap's memory, so reading it is safe.
    bool Contains(const void* pointer) override
    {
        uint8_t tag = m_Owned.Tag(pointer);
        if (!IsCacheable(tag))
            return tag != 0;
        const void* start = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(pointer) & ~uintptr_t(15));
        return !HeapBlockHeader::IsCached(start);
    }
    size_t BlockSize(const void* block) const override { return HeapBlockHeader::SizeOf(block); }
    const void* BlockHeader(const void* block) const override { return block; }

private:
    // Only blocks of the real system heap can be cached.
    static constexpr bool kUsesThreadCache = std::is_same_v<LowLevel, LowLevelAllocator>;

    static bool IsCacheable(uint8_t tag) { return tag != 0 && tag <= ThreadHeapCache::kLargestClass; }
    ThreadHeapCache* CurrentCache() const { return kUsesThreadCache && m_Slot >= 0 ? ThreadHeapCache::Current() : nullptr; }
    OwnershipMap::Hint* Hint(ThreadHeapCache* cache) const { return cache ? &cache->MapHint(m_Slot) : nullptr; }
    // The tag of a block placed at user in a raw block of request bytes: the
    // class its usable bytes can serve. Only blocks that start a granule can be
    // cached, since Contains finds a cached block's header from the granule.
    static uint8_t TagFor(const void* raw, const void* user, size_t request)
    {
        size_t offset = size_t(static_cast<const char*>(user) - static_cast<const char*>(raw));
        if (!kUsesThreadCache || (reinterpret_cast<uintptr_t>(user) & 15) != 0)
            return ThreadHeapCache::kUncachedTag;
        return ThreadHeapCache::TagForUsable(request - offset);
    }

    __attribute__((noinline)) void* AllocateFull(size_t size, int alignment)
    {
        if (size > LowLevelAllocator::kLargest / 2)
            return nullptr;
        ThreadHeapCache* cache = CurrentCache();
        // A block that may come back through the cache gets room for its whole
        // class, so that any request of the class fits it later.
        size_t room = size;
        if (cache && alignment == 16 && size <= ThreadHeapCache::LargestCachedBytes())
        {
            int c = ThreadHeapCache::ClassFor(size);
            if (void* user = cache->Pop(m_Slot, c))
            {
                HeapBlockHeader::SetSize(user, size);
                cache->CountBytes(m_Slot, size);
                if (cache->AboveCheckedBytes(m_Slot))
                    RaisePeakFromThread(cache);
                return user;
            }
            room = ThreadHeapCache::ClassBytes(c);
        }
        size_t request = room + size_t(alignment) + HeapBlockHeader::kSlack;
        void* raw = LowLevel::Malloc(request);
        if (!raw)
            return nullptr;
        void* user = HeapBlockHeader::Place(raw, size, size_t(alignment));
        if (!Register(cache, user, size, TagFor(raw, user, request)))
        {
            LowLevel::Free(raw);
            return nullptr;
        }
        return user;
    }

    // Frees a block that is this heap's (tag 0: one it does not know, which is
    // freed all the same): into the calling thread's cache, still marked, when
    // its class is one the cache keeps, else back to the system.
    void Release(ThreadHeapCache* cache, void* block, uint8_t tag)
    {
        size_t size = HeapBlockHeader::SizeOf(block);
        if (cache && IsCacheable(tag))
        {
            if (!cache->HasRoom(m_Slot, tag))
                cache->Trim(m_Slot, &m_Owned);
            cache->CountBytes(m_Slot, 0 - size);
            HeapBlockHeader::MarkCached(block);
            cache->PushChecked(m_Slot, block, tag);
            return;
        }
        if (tag)
            m_Owned.Clear(block, Hint(cache));
        Uncount(cache, size);
        LowLevel::Free(HeapBlockHeader::RawOf(block));
    }

    bool Register(ThreadHeapCache* cache, const void* user, size_t size, uint8_t tag)
    {
        size_t nodeBytes = 0;
        bool marked = m_Owned.Set(user, tag, nodeBytes, Hint(cache));
        if (nodeBytes)
            m_OverheadBytes.fetch_add(nodeBytes, std::memory_order_relaxed);
        if (!marked)
            return false;
        if (cache)
        {
            cache->Count(m_Slot, size);
            if (cache->AboveCheckedBytes(m_Slot))
                RaisePeakFromThread(cache);
        }
        else
        {
            m_Counters.Add(size, 1);
            RaisePeak(Totals().bytes);
        }
        return true;
    }
    __attribute__((noinline)) void RaisePeakFromThread(ThreadHeapCache* cache) const
    {
        cache->SetCheckedBytes(m_Slot);
        RaisePeak(Totals().bytes);
    }
    void Uncount(ThreadHeapCache* cache, size_t size)
    {
        if (cache)
            cache->Uncount(m_Slot, size);
        else
            m_Counters.Sub(size, 1);
    }

    struct Total
    {
        size_t bytes;
        size_t blocks;
    };
    Total Totals() const
    {
        Total total{0, 0};
        if (m_Slot >= 0)
            ThreadHeapCache::SlotTotals(m_Slot, total.bytes, total.blocks);
        total.bytes += m_Counters.Bytes();
        total.blocks += m_Counters.Blocks();
        // The per-thread counters are summed without a snapshot: a block
        // freed on another thread while the sum runs can take it below zero
        // for a moment. Read that as empty, never as a peak near 2^64.
        if ((ptrdiff_t)total.bytes < 0)
            total.bytes = 0;
        if ((ptrdiff_t)total.blocks < 0)
            total.blocks = 0;
        return total;
    }

    OwnershipMap m_Owned;
    // Threads without a cache (and heaps without a slot) count here.
    ShardedCounters m_Counters;
    const int m_Slot;
};
