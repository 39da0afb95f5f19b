// operator new's allocator: the system heap, with over-aligned requests served
// by posix_memalign since plain malloc only guarantees 16 bytes.
#include "runtime/core/memory/IphoneNewLabelAllocator.h"

#include <cstring>
#include <malloc.h>

// Serves requests of up to 16-byte alignment from the calling thread's cache where it can,
// otherwise from the system heap, and marks each block handed out with a non-zero tag in the
// ownership map. On a free the tag is cleared first, then decides whether Release keeps the block
// in the cache or returns it to the system. A block must be marked while a caller holds it and
// unmarked before it is given up.
static const size_t kSystemAlignment = 16;

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name), m_Slot(ThreadHeapCache::AcquireSlot(ThreadHeapCache::kSystemBlocks))
{
    // Enabled only with a slot; without one CurrentCache stays null and requests go to the system
    // heap.
    if (m_Slot >= 0)
        m_FastPath = kNewDeleteFastPath;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    if (size_t(alignment) <= kSystemAlignment)
    {
        if (void* block = TryAllocateFast(size))
            return block;
    }
    ThreadHeapCache* cache = CurrentCache();
    void* block = nullptr;
    uint8_t tag = ThreadHeapCache::TagForUsable(size);
    if (cache && size_t(alignment) <= kSystemAlignment && size <= ThreadHeapCache::LargestCachedBytes())
    {
        // Room for the whole class, so that any request of the class fits the
        // block when it comes back through the cache.
        int c = ThreadHeapCache::ClassFor(size);
        tag = uint8_t(c);
        block = cache->Pop(m_Slot, c);
        if (block)
        {
            CachedCell(block)->store(tag, std::memory_order_relaxed);
            return block;
        }
        block = malloc(ThreadHeapCache::ClassBytes(c));
    }
    else if (size_t(alignment) <= kSystemAlignment)
        block = malloc(size);
    else if (posix_memalign(&block, size_t(alignment), size) != 0)
        block = nullptr;
    if (!block)
        return nullptr;
    // TryDeallocate would refuse an unmarked block, so failure to mark fails the allocation.
    if (!Mark(cache, block, tag))
    {
        free(block);
        return nullptr;
    }
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (!block)
        return Allocate(size, alignment);
    if (size_t(alignment) > kSystemAlignment)
    {
        // realloc would drop the alignment: move by hand.
        void* moved = Allocate(size, alignment);
        if (!moved)
            return nullptr;
        // No requested size is stored; the usable size may exceed it but stays within the old
        // block.
        size_t oldSize = malloc_usable_size(block);
        memcpy(moved, block, oldSize < size ? oldSize : size);
        Deallocate(block);
        return moved;
    }
    ThreadHeapCache* cache = CurrentCache();
    // The mark goes before realloc: once the old address is released, another thread may receive
    // and mark it, and clearing it later would erase that mark.
    uint8_t oldTag = m_Owned.TestAndClear(block, Hint(cache));
    void* moved = realloc(block, size);
    if (!moved)
    {
        // A failed realloc leaves the block with the caller, so its mark is restored.
        Mark(cache, block, oldTag ? oldTag : ThreadHeapCache::kUncachedTag);
        return nullptr;
    }
    if (!Mark(cache, moved, ThreadHeapCache::TagForUsable(size)))
    {
        free(moved);
        return nullptr;
    }
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    if (!block)
        return;
    ThreadHeapCache* cache = CurrentCache();
    std::atomic<uint8_t>* cell = nullptr;
    // Unlike TryDeallocate, this does not stop at tag 0: such a block goes on to free, so the
    // caller must know that it came from this heap.
    uint8_t tag = Unmark(cache, block, cell);
    Release(cache, block, tag, cell);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* block)
{
    FastFree fast = TryDeallocateFast(block);
    if (fast != kFastFreeUnknown)
        return fast == kFastFreeDone;
    ThreadHeapCache* cache = CurrentCache();
    std::atomic<uint8_t>* cell = nullptr;
    uint8_t tag = Unmark(cache, block, cell);
    if (!tag)
        return false;
    Release(cache, block, tag, cell);
    return true;
}

size_t IphoneNewLabelAllocator::MallocSize(const void* pointer) const
{
    return m_Owned.Test(pointer) ? malloc_usable_size(const_cast<void*>(pointer)) : 0;
}

bool IphoneNewLabelAllocator::Mark(ThreadHeapCache* cache, void* block, uint8_t tag)
{
    size_t nodeBytes = 0;
    return m_Owned.Set(block, tag, nodeBytes, Hint(cache));
}

uint8_t IphoneNewLabelAllocator::Unmark(ThreadHeapCache* cache, void* block, std::atomic<uint8_t>*& cell)
{
    cell = m_Owned.CellOf(block, Hint(cache));
    uint8_t tag = cell ? cell->load(std::memory_order_relaxed) : 0;
    if (tag)
        cell->store(0, std::memory_order_relaxed);
    return tag;
}

void IphoneNewLabelAllocator::Release(ThreadHeapCache* cache, void* block, uint8_t tag, std::atomic<uint8_t>* cell)
{
    // Tag 0, tags above the largest class and threads without a cache fall through to free.
    if (cache && tag != 0 && tag <= ThreadHeapCache::kLargestClass)
    {
        if (!cache->HasRoom(m_Slot, tag))
            cache->Trim(m_Slot, nullptr);
        Keep(cache, block, tag, cell);
        return;
    }
    free(block);
}
