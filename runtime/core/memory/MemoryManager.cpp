// The engine's allocation entry points, thin forwards to the router, and the
// replacements of the global operator new and delete. Those live here, in the
// file every engine program links, because a sanitizer runtime's own operator
// new would otherwise satisfy the linker before a separate file got pulled in.
#include "runtime/core/memory/MemoryManager.h"

#include "runtime/core/memory/AllocatorRouter.h"

#include <cstdarg>
#include <cstdio>
#include <new>

void* LabelAlloc(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    return AllocatorRouterInstance()->Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* LabelAllocAligned(size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    return AllocatorRouterInstance()->Allocate(size, alignment, label, options, file, line);
}

void* LabelRealloc(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    return AllocatorRouterInstance()->Reallocate(pointer, size, alignment, label, options, file, line);
}

void LabelFree(void* pointer, MemoryLabel label)
{
    if (pointer)
        AllocatorRouterInstance()->Deallocate(pointer, label);
}

void StartupAttachAllocatorRouter()
{
    AllocatorRouterInstance()->AttachThread(0);
}

void ShutdownDetachAllocatorRouter()
{
    AllocatorRouterInstance()->DetachThread();
}

TempString FormatTempString(const char* format, ...)
{
    char buffer[10240];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return TempString(buffer);
}

// Every form of the global operator new and delete goes through the router
// under label 2 ("NewDelete"). None throws: a failed allocation writes the
// out-of-memory report and returns null.
namespace
{
const char kOverloadedNew[] = "Overloaded New";
const char kOverloadedNewArray[] = "Overloaded New[]";

inline void* NewBlock(size_t size, int alignment, const char* file)
{
    return LabelAllocAligned(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}
inline void DeleteBlock(void* pointer)
{
    LabelFree(pointer, kMemNewDelete);
}
} // namespace

void* operator new(size_t size) { return NewBlock(size ? size : 4, 16, kOverloadedNew); }
void* operator new[](size_t size) { return NewBlock(size ? size : 4, 16, kOverloadedNewArray); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, kOverloadedNew); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, kOverloadedNewArray); }
void* operator new(size_t size, std::align_val_t alignment) { return NewBlock(size ? size : 4, int(alignment), kOverloadedNew); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewBlock(size ? size : 4, int(alignment), kOverloadedNewArray); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewBlock(size, int(alignment), kOverloadedNew); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NewBlock(size, int(alignment), kOverloadedNewArray); }

void operator delete(void* pointer) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, size_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, size_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { DeleteBlock(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(pointer); }
