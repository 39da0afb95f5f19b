// Stack allocator: a pointer bump and a header write per block, constant-time
// frees in reverse order, and a spill into label 44 when the buffer is full.
#include "runtime/core/memory/StackAllocator.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstring>

namespace
{
// Alignments are powers of two here (the router rounds every request to one).
inline char* AlignPointer(char* pointer, size_t alignment)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    return pointer + ((0 - address) & (alignment - 1));
}
inline size_t AlignSize(size_t size, size_t alignment) { return (size + alignment - 1) & ~(alignment - 1); }
// Headers hold a pointer, so blocks are at least pointer-aligned; other odd
// alignments round up to the next power of two.
inline size_t StackAlignment(int alignment)
{
    size_t align = sizeof(void*);
    while (align < size_t(alignment))
        align <<= 1;
    return align;
}
inline int OverflowAlignment(int alignment) { return int(AlignSize(StackAlignment(alignment), 16)); }
} // namespace

StackAllocator::StackAllocator(size_t capacity, const char* name)
    : BaseAllocator(name), m_Buffer(static_cast<char*>(LowLevelAllocator::Malloc(capacity))), m_Capacity(m_Buffer ? capacity : 0),
      m_Limit(m_Buffer + (m_Capacity & ~size_t(15))), m_FreeStart16(AlignUp16(m_Buffer))
{
    m_HasPerFrameUpdate = true;
    m_ReservedBytes.store(m_Capacity, std::memory_order_relaxed);
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Buffer);
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    if (void* user = TryAllocateInBuffer(size, StackAlignment(alignment)))
        return user;

    BaseAllocator* overflow = AllocatorRouterInstance()->AllocatorForLabel(kMemTempOverflow);
    void* block = overflow ? overflow->Allocate(size, OverflowAlignment(alignment)) : nullptr;
    if (!block)
        return nullptr;
    m_OverflowBytes += overflow->BlockSize(block);
    if (m_OverflowBytes > m_PeakOverflowBytes)
        m_PeakOverflowBytes = m_OverflowBytes;
    return block;
}

void StackAllocator::PopMarkedFrom(char* top)
{
    while (top)
    {
        Header* below = HeaderOf(top);
        size_t word = below->sizeAndFlags.load(std::memory_order_acquire);
        if ((word & kFreedBit) == 0)
        {
            SetTop(top, top + ((word & ~kFreedElsewhereBit) >> 1));
            return;
        }
        // A block freed by another thread is still counted: its owner settles it here.
        if (word & kFreedElsewhereBit)
        {
            CountPopped(SizeOfBlock(below));
        }
        top = below->previousTop;
    }
    SetTop(nullptr, m_Buffer);
}

BaseAllocator* StackAllocator::OverflowAllocator(const void* block) const
{
    AllocatorRouter* router = AllocatorRouterInstance();
    BaseAllocator* overflow = router->AllocatorForLabel(kMemTempOverflow);
    if (overflow && overflow->Contains(block))
        return overflow;
    // The label may have moved to another allocator since the block was made.
    return router->FindAllocatorOwningPointer(block);
}

void StackAllocator::Deallocate(void* block)
{
    if (!block)
        return;
    if (block == m_Top)
    {
        PopTop();
        return;
    }
    if (!InBuffer(block))
    {
        if (BaseAllocator* overflow = OverflowAllocator(block))
        {
            // Another thread's overflow block looks like ours (both live in
            // label 44), so the counter must not wrap below zero.
            size_t size = overflow->BlockSize(block);
            m_OverflowBytes -= size < m_OverflowBytes ? size : m_OverflowBytes;
            overflow->Deallocate(block);
        }
        return;
    }
    Header* header = HeaderOf(block);
    CountPopped(SizeOfBlock(header));
    header->sizeAndFlags.fetch_or(kFreedBit, std::memory_order_relaxed);
}

void StackAllocator::DeallocateFromOtherThread(void* block)
{
    HeaderOf(block)->sizeAndFlags.fetch_or(kFreedBit | kFreedElsewhereBit, std::memory_order_release);
}

void* StackAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (!block)
        return Allocate(size, alignment);

    if (!InBuffer(block))
    {
        BaseAllocator* overflow = OverflowAllocator(block);
        if (!overflow)
            return nullptr;
        size_t oldSize = overflow->BlockSize(block);
        void* moved = overflow->Reallocate(block, size, OverflowAlignment(alignment));
        if (moved)
        {
            m_OverflowBytes -= oldSize < m_OverflowBytes ? oldSize : m_OverflowBytes;
            m_OverflowBytes += overflow->BlockSize(moved);
            if (m_OverflowBytes > m_PeakOverflowBytes)
                m_PeakOverflowBytes = m_OverflowBytes;
        }
        return moved;
    }

    size_t align = StackAlignment(alignment);
    Header* header = HeaderOf(block);
    size_t oldSize = SizeOfBlock(header);
    ptrdiff_t tail = m_Limit - AlignPointer(EndOfTop(), align);
    bool fits = tail >= 0 ? size < oldSize + size_t(tail) : size < oldSize;
    if ((block == m_Top || size <= oldSize) && (reinterpret_cast<uintptr_t>(block) & (align - 1)) == 0 && fits)
    {
        size_t word = header->sizeAndFlags.load(std::memory_order_relaxed);
        header->sizeAndFlags.store((size << 1) | (word & kFreedBit), std::memory_order_relaxed);
        if (block == m_Top)
            SetTop(m_Top, m_Top + size);
        // The block is counted again at its new size.
        CountPopped(oldSize);
        CountPushed(size);
        return block;
    }

    void* moved = Allocate(size, alignment);
    if (!moved)
        return nullptr;
    memcpy(moved, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return moved;
}

bool StackAllocator::Contains(const void* pointer)
{
    if (pointer == m_Top || (m_Top && InBuffer(pointer)))
        return true;
    BaseAllocator* overflow = AllocatorRouterInstance()->AllocatorForLabel(kMemTempOverflow);
    return overflow && overflow->Contains(pointer);
}

size_t StackAllocator::BlockSize(const void* block) const
{
    return BlockSizeOf(block);
}

bool StackAllocator::SetCapacity(size_t capacity)
{
    if (m_Top)
        return false;
    char* buffer = static_cast<char*>(LowLevelAllocator::Malloc(capacity));
    if (!buffer)
        return false;
    LowLevelAllocator::Free(m_Buffer);
    m_Buffer = buffer;
    m_Capacity = capacity;
    m_Limit = buffer + (capacity & ~size_t(15));
    SetTop(nullptr, buffer);
    m_ReservedBytes.store(capacity, std::memory_order_relaxed);
    return true;
}

// Grows the buffer to take what overflowed last time; keeps the old one when
// the system refuses a new buffer.
void StackAllocator::PerFrameUpdate(int)
{
    if (m_Top || m_OverflowBytes != 0 || m_PeakOverflowBytes == 0)
        return;
    const size_t megabyte = 1024 * 1024;
    size_t wanted = m_Capacity + m_PeakOverflowBytes;
    size_t capacity = 1;
    while (capacity < wanted)
        capacity = capacity < megabyte ? capacity * 2 : capacity + megabyte;
    if (SetCapacity(capacity))
        m_OverflowBytes = m_PeakOverflowBytes = 0;
}
