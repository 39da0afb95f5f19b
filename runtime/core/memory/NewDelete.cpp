// The engine's replacements of the global operator new and delete: every form
// goes through the router under label 2 ("NewDelete"). They never throw: a
// failed allocation writes the out-of-memory report and returns null.
#include "runtime/core/memory/MemoryManager.h"

#include <new>

namespace
{
const char kOverloadedNew[] = "Overloaded New";
const char kOverloadedNewArray[] = "Overloaded New[]";

// An alignment up to 16 tries the label's heap fast path first, then the labelled path, which
// reports a failure before null comes back here.
inline void* NewBlock(size_t size, int alignment, const char* file)
{
    return LabelAllocAligned(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}
// Must name the same label as NewBlock, since the free asks that label's heap first and searches
// for another owner only afterwards. Null is dropped in LabelFreeRouted.
inline void DeleteBlock(void* pointer)
{
    LabelFree(pointer, kMemNewDelete);
}
} // namespace

// A request for zero bytes asks for 4, because even an empty new must yield a distinct, non-null
// address.
void* operator new(size_t size) { return NewBlock(size ? size : 4, 16, kOverloadedNew); }
void* operator new[](size_t size) { return NewBlock(size ? size : 4, 16, kOverloadedNewArray); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, kOverloadedNew); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, kOverloadedNewArray); }
// Used for over-aligned types: an alignment of 64 fails the fast paths' test against 16 and
// reaches the router's full Allocate with 64 intact.
void* operator new(size_t size, std::align_val_t alignment) { return NewBlock(size ? size : 4, int(alignment), kOverloadedNew); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewBlock(size ? size : 4, int(alignment), kOverloadedNewArray); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewBlock(size, int(alignment), kOverloadedNew); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewBlock(size, int(alignment), kOverloadedNewArray); }

void operator delete(void* pointer) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer) noexcept { DeleteBlock(pointer); }
// A new-expression calls the nothrow deletes only when the constructor throws after a nothrow new.
void operator delete(void* pointer, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
// The size is ignored: the block is found by its address, and a zero-size new asked for 4 bytes
// anyway.
void operator delete(void* pointer, size_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, size_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
