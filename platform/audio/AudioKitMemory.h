// Kit-internal: every allocation of the kit goes through these, and so
// through the callbacks given to Memory_Initialize (the C heap otherwise).
#pragma once

#include "platform/audio/AudioKitTypes.h"

#include <cstddef>
#include <new>
#include <utility>

namespace qaudio::detail
{

void* KitAlloc(size_t size, MemoryType type, const char* where);
void* KitRealloc(void* ptr, size_t size, MemoryType type, const char* where);
void KitFree(void* ptr, MemoryType type, const char* where);

// Objects of the kit, constructed in kit memory (null when out of memory).
template <typename T, typename... Args>
T* KitNew(MemoryType type, Args&&... args)
{
    void* memory = KitAlloc(sizeof(T), type, __FILE__);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <typename T>
void KitDelete(T* object, MemoryType type)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, type, __FILE__);
}

// An allocator for standard containers inside the kit.
template <typename T>
struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    template <typename U>
    KitAllocator(const KitAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        void* memory = KitAlloc(n * sizeof(T), MEMORY_NORMAL, "container");
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, size_t) noexcept { KitFree(p, MEMORY_NORMAL, "container"); }
    template <typename U>
    bool operator==(const KitAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace qaudio::detail
