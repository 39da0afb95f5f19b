// A block allocator that never frees single allocations: memory comes from a
// chain of blocks (at least the minimum block size each) and goes back all
// at once. A clip keeps its compiled constant and every array in it in one.
#pragma once

#include "runtime/core/memory/MemoryLabel.h"

#include <cstddef>

namespace tavrine
{
namespace memory
{
class ChainedAllocator
{
public:
    explicit ChainedAllocator(size_t minimumBlockSize = 4096, MemoryLabel label = kMemAnimation)
        : m_MinimumBlockSize(minimumBlockSize), m_Label(label)
    {
    }
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Makes sure the next allocations of up to size bytes in all come from
    // one block; the first block of an allocator is then exactly that large.
    void Reserve(size_t size);
    // Null for a zero size, a size that cannot fit in any block, or when
    // memory ran out.
    void* Allocate(size_t size, size_t alignment = 16);
    // Frees every block.
    void Reset();

    int BlockCount() const;
    // Usable bytes of all blocks together.
    size_t TotalCapacity() const;
    size_t GetMinimumBlockSize() const { return m_MinimumBlockSize; }

private:
    struct Block
    {
        Block* previous;
        size_t size; // usable bytes after the header
        size_t used;
    };
    Block* AddBlock(size_t size, bool exact);

    Block* m_Last = nullptr;
    size_t m_MinimumBlockSize;
    MemoryLabel m_Label;
};
} // namespace memory
} // namespace tavrine
