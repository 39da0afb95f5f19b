// The navigation core's three memory hooks: every block of the core comes
// from the engine allocator with the navigation label and alignment 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

void* dtAlloc(size_t size);
// Null on exhaustion; the old block then stays valid.
void* dtRealloc(void* pointer, size_t size);
void dtFree(void* pointer);

// Bytes the hooks hold right now (requested sizes), for leak checks.
size_t dtAllocatedBytes();
// Test switch: after n more successful dtAlloc/dtRealloc calls every further
// one fails; a negative n turns the switch off.
void dtFailAllocAfter(int n);

// The core's objects (mesh, query) live in blocks of the hooks.
template<class T>
T* dtNewObject()
{
    void* block = dtAlloc(sizeof(T));
    return block ? new (block) T : nullptr;
}
template<class T>
void dtDeleteObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    dtFree(object);
}
