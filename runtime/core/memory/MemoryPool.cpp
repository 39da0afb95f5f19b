// Fixed-block pool: a pointer pop to allocate, a push to free, no per-block
// header; and the global list of pools destroyed at engine shut-down.
#include "runtime/core/memory/MemoryPool.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

#include <climits>
#include <cstring>

namespace
{
// Blocks hold pointers and 8-byte fields, and large blocks are 16-aligned: a
// stride that is a multiple of 8 keeps every block 8-aligned.
const int kBlockAlignment = 8;
int PoolBlockSize(int blockSize)
{
    if (blockSize < int(sizeof(void*)))
        return int(sizeof(void*));
    // Rounding these would pass the largest int; a large block (an int too)
    // then holds one of them, at its 16-aligned start.
    if (blockSize > INT_MAX - (kBlockAlignment - 1))
        return blockSize;
    return (blockSize + (kBlockAlignment - 1)) & ~(kBlockAlignment - 1);
}

void* NextFree(const void* block) { return *static_cast<void* const*>(block); }
void SetNextFree(void* block, void* next) { *static_cast<void**>(block) = next; }
} // namespace

MemoryPool::MemoryPool(bool, const char*, int blockSize, int largeBlockSize, MemoryLabel label)
    : m_BlockSize(PoolBlockSize(blockSize))
    , m_LargeBlockSize(largeBlockSize)
    , m_BlocksPerLargeBlock(largeBlockSize / m_BlockSize)
    , m_LargeBlocks(label)
    , m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > size_t(m_BlockSize))
    {
        LogStringFormat(kLogModeError, 0, "requested larger amount than block size! requested: %d, blocksize: %d", int(size), m_BlockSize);
        return nullptr;
    }
#if QORTA_SYSTEM_ALLOCATOR
    LiveBlock* live = m_MayGrow ? static_cast<LiveBlock*>(LabelAlloc(sizeof(LiveBlock) + size_t(m_BlockSize), m_Label, 16, __FILE__, __LINE__)) : nullptr;
    if (!live)
    {
        LogString(kLogModeError, "out of memory!");
        return nullptr;
    }
    live->previous = nullptr;
    live->next = m_LiveBlocks;
    if (m_LiveBlocks)
        m_LiveBlocks->previous = live;
    m_LiveBlocks = live;
    return live + 1;
#endif
    if (!m_FreeList)
        AllocNewLargeBlock();
    if (!m_FreeList)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = NextFree(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (!block)
        return;
#if QORTA_SYSTEM_ALLOCATOR
    LiveBlock* live = static_cast<LiveBlock*>(block) - 1;
    (live->previous ? live->previous->next : m_LiveBlocks) = live->next;
    if (live->next)
        live->next->previous = live->previous;
    LabelFree(live, m_Label);
    return;
#endif
    SetNextFree(block, m_FreeList);
    m_FreeList = block;
}

// The new blocks are chained in address order in front of the old free list.
void MemoryPool::AllocNewLargeBlock()
{
    if (m_MayGrow && m_BlocksPerLargeBlock > 0)
    {
        char* large = static_cast<char*>(LabelAlloc(size_t(m_LargeBlockSize), m_Label, 16, __FILE__, __LINE__));
        if (large)
        {
            m_LargeBlocks.push_back(large);
            size_t stride = size_t(m_BlockSize);
            for (int i = 0; i < m_BlocksPerLargeBlock - 1; ++i)
                SetNextFree(large + size_t(i) * stride, large + size_t(i + 1) * stride);
            SetNextFree(large + size_t(m_BlocksPerLargeBlock - 1) * stride, m_FreeList);
            m_FreeList = large;
        }
    }
    if (!m_FreeList)
        LogString(kLogModeError, "out of memory!");
}

void MemoryPool::DeallocateAll()
{
    while (LiveBlock* live = m_LiveBlocks)
    {
        m_LiveBlocks = live->next;
        LabelFree(live, m_Label);
    }
    for (void* large : m_LargeBlocks)
        LabelFree(large, m_Label);
    m_LargeBlocks.clear_dealloc();
    m_FreeList = nullptr;
}

namespace
{
typedef DynamicArray<MemoryPool*> MemoryPoolList;
MemoryPoolList* gMemoryPools = nullptr;

void CreateMemoryPoolList()
{
    if (!gMemoryPools)
        gMemoryPools = QORTA_NEW(MemoryPoolList, kMemPoolAlloc)(kMemPoolAlloc);
}

void DestroyMemoryPoolList()
{
    if (!gMemoryPools)
        return;
    for (MemoryPool* pool : *gMemoryPools)
        QORTA_DELETE(pool, kMemPoolAlloc);
    QORTA_DELETE(gMemoryPools, kMemPoolAlloc);
    gMemoryPools = nullptr;
}

void* gMemoryPoolListHook = AddStartupShutdownHook(&gMemoryPoolListHook, CreateMemoryPoolList, DestroyMemoryPoolList, 0);
} // namespace

void RegisterMemoryPool(MemoryPool* pool)
{
    // Pools registered before the start-up hooks ran still get a list.
    CreateMemoryPoolList();
    gMemoryPools->push_back(pool);
}
