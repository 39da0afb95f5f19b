// The hooks keep the requested size in a 16-byte prefix, so that the live byte
// count follows reallocations without asking the allocator.
#include "runtime/navigation/core/NavMeshAlloc.h"

#include "runtime/core/memory/MemoryManager.h"

#include <atomic>

namespace
{
// Keeps the returned pointer aligned: the block starts on a 16-byte boundary, so block + 16 does
// too, while the front still has room for a size_t.
const size_t kPrefix = 16;
std::atomic<size_t> s_LiveBytes{0};
std::atomic<int> s_FailAfter{-1};

// True when the test switch refuses this allocation.
bool SwitchRefuses()
{
    int left = s_FailAfter.load(std::memory_order_relaxed);
    // With the switch set to 2, two calls lower the counter to 1 and then 0. Zero is not lowered
    // further, so each later call is refused until the switch is set again.
    while (left >= 0)
    {
        if (left == 0)
            return true;
        // A failed exchange reloads left, so the loop decides again on the value another thread
        // has just stored.
        if (s_FailAfter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return false;
    }
    return false;
}
} // namespace

void* dtAlloc(size_t size)
{
    if (SwitchRefuses())
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(LabelAllocAligned(size + kPrefix, 16, kMemNavigation,
                                                             kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    s_LiveBytes.fetch_add(size, std::memory_order_relaxed);
    return block + kPrefix;
}

void* dtRealloc(void* pointer, size_t size)
{
    // Handled before the switch is asked, because dtAlloc asks it itself and one call must use up
    // only one step.
    if (pointer == nullptr)
        return dtAlloc(size);
    if (SwitchRefuses())
        return nullptr;
    uint8_t* old = static_cast<uint8_t*>(pointer) - kPrefix;
    // Read before the reallocation, since the old prefix may no longer be readable once the block
    // has moved.
    const size_t oldSize = *reinterpret_cast<size_t*>(old);
    uint8_t* block = static_cast<uint8_t*>(LabelRealloc(old, size + kPrefix, 16, kMemNavigation,
                                                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    s_LiveBytes.fetch_add(size, std::memory_order_relaxed);
    s_LiveBytes.fetch_sub(oldSize, std::memory_order_relaxed);
    return block + kPrefix;
}

void dtFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    uint8_t* block = static_cast<uint8_t*>(pointer) - kPrefix;
    // The size sits inside the block, so it has to be read before the block is released.
    s_LiveBytes.fetch_sub(*reinterpret_cast<size_t*>(block), std::memory_order_relaxed);
    LabelFree(block, kMemNavigation);
}

size_t dtAllocatedBytes() { return s_LiveBytes.load(std::memory_order_relaxed); }

void dtFailAllocAfter(int n) { s_FailAfter.store(n < 0 ? -1 : n, std::memory_order_relaxed); }
