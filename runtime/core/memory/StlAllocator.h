// Standard-library allocator that takes its memory from one memory label,
// and the engine's string types built on it.
#pragma once

#include "runtime/core/memory/MemoryManager.h"

#include <string>

template<class T, MemoryLabel Label>
struct StlAllocator
{
    typedef T value_type;

    StlAllocator() noexcept = default;
    template<class U> StlAllocator(const StlAllocator<U, Label>&) noexcept {}
    template<class U> struct rebind { typedef StlAllocator<U, Label> other; };

    T* allocate(size_t count)
    {
        // Containers use the result unchecked: a failure aborts after the report.
        if (count > ~size_t(0) / sizeof(T))
            count = ~size_t(0) / sizeof(T);
        return static_cast<T*>(LabelAllocOrAbort(count * sizeof(T), Label, alignof(T) > 16 ? (int)alignof(T) : 16, __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) noexcept { LabelFree(pointer, Label); }

    template<class U> bool operator==(const StlAllocator<U, Label>&) const noexcept { return true; }
    template<class U> bool operator!=(const StlAllocator<U, Label>&) const noexcept { return false; }
};

// Object names, paths and version strings (label 55 "String").
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemString>> EngineString;
// Short-lived text in the calling thread's temporary memory (label 78).
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemTempAlloc>> TempString;

// printf-style formatting into a TempString; output past 10240 bytes is cut.
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
