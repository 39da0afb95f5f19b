// operator new's allocator: the system heap, with over-aligned requests served
// by posix_memalign since plain malloc only guarantees 16 bytes.
#include "runtime/core/memory/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

static const size_t kSystemAlignment = 16;

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    void* block = nullptr;
    if (size_t(alignment) <= kSystemAlignment)
        block = malloc(size);
    else if (posix_memalign(&block, size_t(alignment), size) != 0)
        block = nullptr;
    if (!block)
        return nullptr;
    size_t nodeBytes = 0;
    if (!m_Owned.Set(block, nodeBytes))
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
        size_t oldSize = malloc_usable_size(block);
        memcpy(moved, block, oldSize < size ? oldSize : size);
        Deallocate(block);
        return moved;
    }
    m_Owned.Clear(block);
    void* moved = realloc(block, size);
    size_t nodeBytes = 0;
    if (!moved)
    {
        m_Owned.Set(block, nodeBytes);
        return nullptr;
    }
    if (!m_Owned.Set(moved, nodeBytes))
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
    m_Owned.Clear(block);
    free(block);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* block)
{
    if (!m_Owned.TestAndClear(block))
        return false;
    free(block);
    return true;
}

size_t IphoneNewLabelAllocator::MallocSize(const void* pointer) const
{
    return m_Owned.Test(pointer) ? malloc_usable_size(const_cast<void*>(pointer)) : 0;
}
