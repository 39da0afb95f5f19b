// The system-heap allocator behind operator new ("IOS new_delete", label 2).
// It keeps no statistics; an ownership map answers whether a pointer is one of
// its blocks, since the system heap cannot be asked about foreign pointers.
// Small blocks of attached threads go through the thread's cache of system
// blocks.
#pragma once

#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/OwnershipMap.h"
#include "runtime/core/memory/ThreadHeapCache.h"

#include <cstdlib>

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) override { return m_Owned.Test(pointer); }
    size_t BlockSize(const void* block) const override { return MallocSize(block); }
    // Usable bytes of one of its blocks; 0 for any other pointer.
    size_t MallocSize(const void* pointer) const;

    // The fast paths, inline for the entry points (alignment 16 or less): a
    // cached block of the calling thread, marked through the map cell that it
    // carries, and its return to the cache (its map leaf found through the
    // thread's hint). They call nothing, so that the entry points need no stack
    // frame; null or kFastFreeUnknown sends the request down the full path,
    // which walks the map and renews the hint.
    __attribute__((always_inline)) void* TryAllocateFast(size_t size)
    {
        ThreadHeapCache* cache = CurrentCache();
        if (!cache || size > ThreadHeapCache::LargestCachedBytes())
            return nullptr;
        int c = ThreadHeapCache::ClassFor(size);
        void* block = cache->Pop(m_Slot, c);
        if (!block)
            return nullptr;
        CachedCell(block)->store(uint8_t(c), std::memory_order_relaxed);
        return block;
    }
    __attribute__((always_inline)) FastFree TryDeallocateFast(void* block)
    {
        ThreadHeapCache* cache = CurrentCache();
        if (!cache)
            return kFastFreeUnknown;
        OwnershipMap::Hint& hint = cache->MapHint(m_Slot);
        std::atomic<uint8_t>* cell = OwnershipMap::HintedCell(block, hint);
        if (!cell)
            return kFastFreeUnknown;
        uint8_t tag = cell->load(std::memory_order_relaxed);
        if (!tag)
            return kFastFreeNotOwned;
        if (!cache->HasRoom(m_Slot, tag))
            return kFastFreeUnknown;
        cell->store(0, std::memory_order_relaxed);
        Keep(cache, block, tag, cell);
        return kFastFreeDone;
    }

private:
    ThreadHeapCache* CurrentCache() const { return m_Slot >= 0 ? ThreadHeapCache::Current() : nullptr; }
    OwnershipMap::Hint* Hint(ThreadHeapCache* cache) const { return cache ? &cache->MapHint(m_Slot) : nullptr; }
    bool Mark(ThreadHeapCache* cache, void* block, uint8_t tag);
    // Clears the block's mark and returns its tag (0 when not ours) and its cell.
    uint8_t Unmark(ThreadHeapCache* cache, void* block, std::atomic<uint8_t>*& cell);
    void Release(ThreadHeapCache* cache, void* block, uint8_t tag, std::atomic<uint8_t>* cell);

    // A cached block is unmarked, so that Contains stays exact with no header,
    // and carries its map cell in its second word: taking it out again is a
    // list pop and one byte store, with no map walk. Map nodes live as long as
    // the map, and a slot's blocks are handed out only while its heap lives.
    static std::atomic<uint8_t>*& CachedCell(void* block) { return static_cast<std::atomic<uint8_t>**>(block)[1]; }
    void Keep(ThreadHeapCache* cache, void* block, uint8_t tag, std::atomic<uint8_t>* cell)
    {
        CachedCell(block) = cell;
        cache->PushChecked(m_Slot, block, tag);
    }

    OwnershipMap m_Owned;
    // Its slot in the thread caches, for the map hint only (it keeps no statistics).
    const int m_Slot;
};
