// The allocator behind every label in the address-sanitizer build: each block
// is its own system-heap block, so the sanitizer sees it with its redzones and
// quarantine. A small header before the block keeps its allocator and size,
// for the statistics and for the owner search.
#pragma once

#include "runtime/core/memory/BaseAllocator.h"

class SystemLabelAllocator : public BaseAllocator
{
public:
    explicit SystemLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // Only block starts: the header must be readable and name this allocator.
    bool Contains(const void* pointer) override;
    size_t BlockSize(const void* block) const override;
    const void* BlockHeader(const void* block) const override { return block; }
    size_t ReservedBytes() const override { return UsedBytesWithOverhead(); }

    // The sanitizer refuses larger requests outright instead of failing them.
    static const size_t kLargest = size_t(1) << 39;
};
