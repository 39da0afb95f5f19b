// The kit's allocation entry: the callbacks given to Memory_Initialize, or
// the C heap. Debug_SetLevel is kept here with the other global calls.
#include "platform/audio/AudioKitMemory.h"

#include "platform/audio/AudioKitSystem.h"

#include <atomic>
#include <cstdlib>

namespace qaudio
{

namespace detail
{
std::atomic<int> g_LiveSystems{0};

namespace
{
MemoryAllocCallback g_Alloc = nullptr;
MemoryReallocCallback g_Realloc = nullptr;
MemoryFreeCallback g_Free = nullptr;
MemoryType g_Types = MEMORY_ALL;
unsigned int g_DebugLevel = 0;

bool Routed(MemoryType type)
{
    // MEMORY_NORMAL (0) is routed whenever the callbacks take any type.
    return g_Alloc != nullptr && (type == MEMORY_NORMAL ? g_Types != 0 : (g_Types & type) != 0);
}
} // namespace

void* KitAlloc(size_t size, MemoryType type, const char* where)
{
    if (Routed(type))
        return g_Alloc(static_cast<unsigned int>(size), type, where);
    return std::malloc(size);
}

void* KitRealloc(void* ptr, size_t size, MemoryType type, const char* where)
{
    if (Routed(type))
        return g_Realloc(ptr, static_cast<unsigned int>(size), type, where);
    return std::realloc(ptr, size);
}

void KitFree(void* ptr, MemoryType type, const char* where)
{
    if (ptr == nullptr)
        return;
    if (Routed(type))
        g_Free(ptr, type, where);
    else
        std::free(ptr);
}

} // namespace detail

Result Memory_Initialize(void* poolmem, int poollen, MemoryAllocCallback useralloc, MemoryReallocCallback userrealloc,
                         MemoryFreeCallback userfree, MemoryType memtypeflags)
{
    if (detail::g_LiveSystems.load() != 0)
        return ERR_INITIALIZED;
    if (poolmem != nullptr || poollen != 0)
        return ERR_UNSUPPORTED;
    bool any = useralloc || userrealloc || userfree;
    if (any && !(useralloc && userrealloc && userfree))
        return ERR_INVALID_PARAM;
    detail::g_Alloc = useralloc;
    detail::g_Realloc = userrealloc;
    detail::g_Free = userfree;
    detail::g_Types = memtypeflags;
    return OK;
}

Result Debug_SetLevel(unsigned int level)
{
    // The kit has no debug build; the level is kept and otherwise unused.
    detail::g_DebugLevel = level;
    return OK;
}

} // namespace qaudio
