// System-heap blocks with a header naming their allocator. The header is bound
// to its block (a check word made from the block's address), so that a stale
// or foreign pointer is never taken for one of ours.
#include "runtime/core/memory/SystemLabelAllocator.h"

#include "runtime/core/memory/AddressSanitizerMode.h"

#include <cstdlib>
#include <cstring>

#if QORTA_SYSTEM_ALLOCATOR
#include <sanitizer/asan_interface.h>
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" int __sanitizer_get_ownership(const volatile void* pointer);
#endif

namespace
{
// The last word has the heaps' layout, (size << 1), so that the temporary
// stacks read an overflow block's size the same way from any allocator.
struct Header
{
    const SystemLabelAllocator* owner;
    size_t offset; // from the system block's start to the user block
    uintptr_t check;
    size_t sizeWord;
};
const uintptr_t kCheckKey = 0x5157A11C0C8EADEDull;

Header* HeaderOf(const void* block) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(Header)); }
uintptr_t CheckFor(const void* block) { return reinterpret_cast<uintptr_t>(block) ^ kCheckKey; }

// Whether the header before a pointer may be read at all: outside the
// sanitizer build every block is ours to read.
bool HeaderReadable(const void* pointer)
{
    if (reinterpret_cast<uintptr_t>(pointer) < 4096 + sizeof(Header))
        return false;
#if QORTA_SYSTEM_ALLOCATOR
    return __asan_region_is_poisoned(HeaderOf(pointer), sizeof(Header)) == nullptr;
#else
    return true;
#endif
}
} // namespace

void* SystemLabelAllocator::Allocate(size_t size, int alignment)
{
    if (size > kLargest)
        return nullptr;
    size_t align = alignment < 16 ? 16 : size_t(alignment);
    size_t headerSpace = (sizeof(Header) + align - 1) & ~(align - 1);
    void* raw = nullptr;
    if (posix_memalign(&raw, align, headerSpace + size) != 0)
        return nullptr;
    char* user = static_cast<char*>(raw) + headerSpace;
    Header* header = HeaderOf(user);
    header->owner = this;
    header->sizeWord = size << 1;
    header->offset = headerSpace;
    header->check = CheckFor(user);
    AddBlockShared(size, headerSpace);
    return user;
}

void* SystemLabelAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (!block)
        return Allocate(size, alignment);
    void* moved = Allocate(size, alignment);
    if (!moved)
        return nullptr;
    size_t oldSize = HeaderOf(block)->sizeWord >> 1;
    memcpy(moved, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return moved;
}

void SystemLabelAllocator::Deallocate(void* block)
{
    if (!block)
        return;
    Header* header = HeaderOf(block);
    if (header->owner != this || header->check != CheckFor(block))
        return;
    size_t offset = header->offset;
    RemoveBlockShared(header->sizeWord >> 1, offset);
    header->check = 0;
    free(static_cast<char*>(block) - offset);
}

bool SystemLabelAllocator::Contains(const void* pointer)
{
    if (!pointer || (reinterpret_cast<uintptr_t>(pointer) & 15) != 0 || !HeaderReadable(pointer))
        return false;
    const Header* header = HeaderOf(pointer);
    if (header->owner != this || header->check != CheckFor(pointer))
        return false;
#if QORTA_SYSTEM_ALLOCATOR
    // The block must still be a live system block at that start.
    return __sanitizer_get_ownership(static_cast<const char*>(pointer) - header->offset) != 0;
#else
    return true;
#endif
}

size_t SystemLabelAllocator::BlockSize(const void* block) const
{
    return HeaderOf(block)->sizeWord >> 1;
}
