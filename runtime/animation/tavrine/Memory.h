// The allocators of the animation runtime. Every runtime record is created
// and destroyed through an Allocator; the chained one hands out memory from a
// chain of blocks and frees only all at once (a clip or an avatar keeps its
// whole constant in one), the labelled one forwards to the engine's labelled
// allocation, and the in-place one carves a caller's buffer.
#pragma once

#include "runtime/core/memory/MemoryLabel.h"

#include <cstddef>
#include <cstdint>

namespace tavrine
{
namespace memory
{
class Allocator
{
public:
    virtual ~Allocator() = default;
    // alignment is a power of two; null when the memory cannot be had.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
};

class ChainedAllocator : public Allocator
{
public:
    explicit ChainedAllocator(size_t minimumBlockSize = 4096, MemoryLabel label = kMemAnimation)
        : m_MinimumBlockSize(minimumBlockSize), m_Label(label)
    {
    }
    ~ChainedAllocator() override { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Makes the next allocations of up to size bytes in all come from one
    // fresh block: the first block of an allocator is then exactly that
    // large, a later one at least the minimum. What the old tail had left is
    // never used again.
    void Reserve(size_t size);
    // Null for a zero size, a size that cannot fit in any block, or when
    // memory ran out; the position is then unchanged.
    void* Allocate(size_t size, size_t alignment = 16) override;
    // Single allocations are never freed: memory comes back through Reset.
    void Deallocate(void*) override {}
    // Frees every block; the minimum block size stays.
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

// One label over the engine's labelled allocator.
class TavrineAllocator : public Allocator
{
public:
    explicit TavrineAllocator(MemoryLabel label = kMemAnimation) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

// Carves allocations out of a buffer the caller owns and sized beforehand.
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Position(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    // Null when the rounded position plus size passes the buffer's end; the
    // position is then unchanged. An allocation ending exactly at the end fits.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    size_t Used() const { return (size_t)(m_Position - m_Start); }

private:
    uint8_t* m_Position;
    uint8_t* m_Start;
    size_t m_Size;
};
} // namespace memory
} // namespace tavrine
