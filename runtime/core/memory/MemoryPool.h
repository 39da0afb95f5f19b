// Hands out blocks of one fixed size from large blocks that it carves up, and
// takes them back on a free list; memory goes back to the allocator only when
// the pool is cleared or destroyed. A pool has no lock: one user at a time.
// Under the address sanitizer every block is a block of its own, so that the
// sanitizer sees each one.
#pragma once

#include "runtime/core/memory/AddressSanitizerMode.h"
#include "runtime/core/memory/DynamicArray.h"

class MemoryPool
{
public:
    // The name and the thread-safety byte are accepted for the callers' sake
    // and not kept. The block size is rounded up to a multiple of 8, so that
    // every block is 8-aligned.
    MemoryPool(bool threadSafe, const char* name, int blockSize, int largeBlockSize, MemoryLabel label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate() { return Allocate(size_t(m_BlockSize)); }
    void* Allocate(size_t size);
    void Deallocate(void* block);
    void DeallocateAll();

    // Inline pop and push for owners that allocate thousands of blocks of
    // exactly the block size a frame; they fall back to the calls above when
    // the free list is empty, and under the address sanitizer.
    void* AllocateFast()
    {
        void* block = m_FreeList;
        if (block == nullptr)
            return Allocate();
        m_FreeList = *static_cast<void**>(block);
        return block;
    }
    void DeallocateFast(void* block)
    {
#if QORTA_SYSTEM_ALLOCATOR
        Deallocate(block);
#else
        if (block == nullptr)
            return;
        *static_cast<void**>(block) = m_FreeList;
        m_FreeList = block;
#endif
    }

    int BlockSize() const { return m_BlockSize; }
    int LargeBlockCount() const { return int(m_LargeBlocks.size()); }

    // Stops (or resumes) taking new large blocks.
    void SetAllowGrowing(bool allow) { m_MayGrow = allow; }

private:
    void AllocNewLargeBlock();

    int m_BlockSize;
    int m_LargeBlockSize;
    int m_BlocksPerLargeBlock;
    DynamicArray<void*> m_LargeBlocks;
    void* m_FreeList = nullptr;
    // The address-sanitizer build gives each block its own system block; the
    // live ones are listed so that clearing the pool still frees them all.
    struct LiveBlock
    {
        LiveBlock* previous;
        LiveBlock* next;
    };
    LiveBlock* m_LiveBlocks = nullptr;
    bool m_MayGrow = true;
    MemoryLabel m_Label;
};

// Keeps a pool alive until engine shut-down; the list then owns and destroys it.
void RegisterMemoryPool(MemoryPool* pool);
