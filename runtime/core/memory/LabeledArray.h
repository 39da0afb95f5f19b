// Capacity operations on the engine's growable arrays that keep the array's
// own memory label: growing storage the array may not own, and trimming owned
// storage to the bytes in use.
#pragma once

#include "runtime/core/memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

typedef uint8_t UInt8;

template<class T>
struct LabeledArray
{
    // Capacity becomes at least n. Storage the array does not own is copied
    // into a block of the array's label (DynamicArray never grows it in place).
    static void Reserve(DynamicArray<T>& array, size_t n) { array.reserve(n); }

    // Owned storage is reallocated to exactly the size; storage the array does
    // not own is left alone.
    static void ShrinkToFit(DynamicArray<T>& array)
    {
        if (!array.owns_data() || array.capacity() == array.size())
            return;
        DynamicArray<T> trimmed(array.label());
        trimmed.reserve(array.size());
        // Without memory for the trimmed copy the array keeps its larger block.
        if (trimmed.capacity() < array.size())
            return;
        trimmed.assign(array.begin(), array.end());
        array = std::move(trimmed);
    }
};
