// A standard-library allocator whose single-element allocations (the nodes of
// maps, sets and lists) come from a fixed-block MemoryPool, so that maps that
// grow by one node per loaded object do not reach the general allocator.
#pragma once

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/MemoryPool.h"

#include <cstddef>

template<class T>
struct MemoryPoolAllocator
{
    typedef T value_type;

    explicit MemoryPoolAllocator(MemoryPool* pool) noexcept : m_Pool(pool) {}
    template<class U> MemoryPoolAllocator(const MemoryPoolAllocator<U>& other) noexcept : m_Pool(other.m_Pool) {}

    T* allocate(size_t count)
    {
        // Only a lone node fits a pool block; arrays and oversized nodes take
        // the heap. Like the engine's other allocators it does not throw: a
        // heap that cannot give the block ends the process with the
        // out-of-memory report rather than hand a container a null.
        void* block = (count == 1 && sizeof(T) <= (size_t)m_Pool->BlockSize())
            ? m_Pool->Allocate(sizeof(T))
            : LabelAllocOrAbort(count * sizeof(T), kMemSerialization, 16, __FILE__, __LINE__);
        // A pool that can give no block (it may not grow, or its large block
        // could not be had) is out of memory as well.
        if (block == nullptr)
            AbortOutOfMemory(size_t(m_Pool->BlockSize()), 16, kMemSerialization, __LINE__, __FILE__);
        return static_cast<T*>(block);
    }
    void deallocate(T* pointer, size_t count) noexcept
    {
        if (count == 1 && sizeof(T) <= (size_t)m_Pool->BlockSize())
            m_Pool->Deallocate(pointer);
        else
            LabelFree(pointer, kMemSerialization);
    }

    template<class U> bool operator==(const MemoryPoolAllocator<U>& other) const noexcept { return m_Pool == other.m_Pool; }
    template<class U> bool operator!=(const MemoryPoolAllocator<U>& other) const noexcept { return m_Pool != other.m_Pool; }

    MemoryPool* m_Pool;
};

// Node size of the engine's pools: room for a balanced-tree node holding a
// 16-byte entry.
const int kMemoryPoolNodeSize = 64;
// Large blocks the node pools carve up.
const int kMemoryPoolLargeBlockSize = 16384;
