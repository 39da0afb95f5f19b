// The system-heap allocator behind operator new ("IOS new_delete", label 2).
// It keeps no statistics; an address bitmap answers whether a pointer is one of
// its blocks, since the system heap cannot be asked about foreign pointers.
#pragma once

#include "runtime/core/memory/AddressBitmap.h"
#include "runtime/core/memory/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) override { return m_Owned.Test(pointer); }
    size_t BlockSize(const void* block) const override { return MallocSize(block); }
    // Usable bytes of one of its blocks; 0 for any other pointer.
    size_t MallocSize(const void* pointer) const;

private:
    AddressBitmap m_Owned;
};
