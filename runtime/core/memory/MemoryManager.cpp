// The engine's allocation entry points: thin forwards to the router.
#include "runtime/core/memory/MemoryManager.h"

#include "runtime/core/memory/AllocatorRouter.h"

#include <cstdarg>
#include <cstdio>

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
