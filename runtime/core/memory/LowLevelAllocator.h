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
        char* raw = static_cast<char*>(malloc(n + kPrefix));
        if (!raw)
            return nullptr;
        memcpy(raw, &n, sizeof(n));
        return raw + kPrefix;
    }
    static void* Calloc(size_t count, size_t size)
    {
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
        char* raw = static_cast<char*>(realloc(static_cast<char*>(block) - kPrefix, n + kPrefix));
        if (!raw)
            return nullptr;
        memcpy(raw, &n, sizeof(n));
        return raw + kPrefix;
    }
    static void Free(void* block)
    {
        if (block)
            free(static_cast<char*>(block) - kPrefix);
    }
};
