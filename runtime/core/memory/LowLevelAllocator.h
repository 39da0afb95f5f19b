// The thin layer over the system heap that every allocator sits on: each block
// keeps its requested size in a 16-byte prefix.
#pragma once

#include <cstdlib>
#include <cstring>

struct LowLevelAllocator
{
    static const size_t kPrefix = 16;

    static void* Malloc(size_t n)
    {
        if (n > kLargest)
            return nullptr;
        return Adopt(malloc(n + kPrefix), n);
    }
    static void* Calloc(size_t count, size_t size)
    {
        if (size != 0 && count > kLargest / size)
            return nullptr;
        size_t n = count * size;
        char* raw = static_cast<char*>(calloc(1, n + kPrefix));
        if (!raw)
            return nullptr;
        memcpy(raw, &n, sizeof(n));
        return raw + kPrefix;
    }
    static void* Realloc(void* block, size_t n)
    {
        if (!block)
            return Malloc(n);
        if (n > kLargest)
            return nullptr;
        char* raw = static_cast<char*>(realloc(static_cast<char*>(block) - kPrefix, n + kPrefix));
        if (!raw)
            return nullptr;
        memcpy(raw, &n, sizeof(n));
        return raw + kPrefix;
    }
    static void Free(void* block)
    {
        if (block)
            free(SystemBlockOf(block));
    }

    // A system-heap block of n + kPrefix bytes made into a block of n bytes
    // (null stays null), and back: the heaps' per-thread caches keep system
    // blocks and hand them out again without the system heap.
    static void* Adopt(void* system, size_t n)
    {
        if (!system)
            return nullptr;
        memcpy(system, &n, sizeof(n));
        return static_cast<char*>(system) + kPrefix;
    }
    static void* SystemBlockOf(void* block) { return static_cast<char*>(block) - kPrefix; }

    // Larger requests would wrap around when the prefix is added.
    static const size_t kLargest = ~size_t(0) / 2;
};
