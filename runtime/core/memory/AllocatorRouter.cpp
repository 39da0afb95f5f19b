// Provisional allocation entry points over the system heap; replaced by the
// label router.
#include "runtime/core/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

static size_t RoundAlignment(int alignment)
{
    return alignment <= 0 ? 16 : (size_t)(((alignment - 1) | 15) + 1);
}

void* LabelAlloc(size_t size, MemoryLabel label, int alignment, const char* file, int line)
{
    return LabelAllocAligned(size, alignment, label, 0, file, line);
}

void* LabelAllocAligned(size_t size, int alignment, MemoryLabel, int, const char*, int)
{
    size_t a = RoundAlignment(alignment);
    return aligned_alloc(a, (size + a - 1) / a * a);
}

void* LabelRealloc(void* pointer, size_t size, int alignment, MemoryLabel label, int options, const char* file, int line)
{
    if (RoundAlignment(alignment) <= 16)
        return realloc(pointer, size);
    void* p = LabelAllocAligned(size, alignment, label, options, file, line);
    if (p && pointer)
    {
        size_t old = malloc_usable_size(pointer);
        memcpy(p, pointer, old < size ? old : size);
        free(pointer);
    }
    return p;
}

void LabelFree(void* pointer, MemoryLabel)
{
    free(pointer);
}

void StartupAttachAllocatorRouter() {}
void ShutdownDetachAllocatorRouter() {}

#include "runtime/core/memory/AllocatorRouter.h"

void AllocatorRouter::AttachThread(int) {}
void AllocatorRouter::DetachThread() {}

AllocatorRouter* AllocatorRouterInstance()
{
    static AllocatorRouter router;
    return &router;
}
