// The engine's open-addressing map from 32-bit int keys to pointer-sized
// values: sparsehash's dense hash map with Robert Jenkins' integer hash and
// bucket storage under one memory label.
#pragma once

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <sparsehash/dense_hash_map>

// Robert Jenkins' 32-bit integer hash: keys that differ in a few low bits
// (instance IDs step by 2) still spread over the whole table.
struct IntKeyHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t a = (uint32_t)key;
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

// The classic allocator interface the dense hash table expects, taking its
// memory from one label.
template<class T, MemoryLabel Label>
struct IntKeyHashMapAllocator
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<class U> struct rebind { typedef IntKeyHashMapAllocator<U, Label> other; };

    IntKeyHashMapAllocator() noexcept = default;
    template<class U> IntKeyHashMapAllocator(const IntKeyHashMapAllocator<U, Label>&) noexcept {}

    // The hash map uses the block at once: a failed allocation aborts with the
    // out-of-memory report instead of returning null.
    // A count whose bytes do not fit a size_t would wrap to a small block.
    pointer allocate(size_type count, const void* = nullptr)
    {
        const int alignment = alignof(T) > 16 ? int(alignof(T)) : 16;
        if (count > max_size())
            AbortOutOfMemory(~size_t(0), alignment, Label, __LINE__, __FILE__);
        return static_cast<pointer>(LabelAllocOrAbort(count * sizeof(T), Label, alignment, __FILE__, __LINE__));
    }
    void deallocate(pointer block, size_type) noexcept { LabelFree(block, Label); }
    size_type max_size() const noexcept { return size_type(-1) / sizeof(T); }
    template<class U, class... A> void construct(U* where, A&&... arguments) { new (where) U(static_cast<A&&>(arguments)...); }
    template<class U> void destroy(U* where) { where->~U(); }
    pointer address(reference value) const { return &value; }
    const_pointer address(const_reference value) const { return &value; }

    template<class U> bool operator==(const IntKeyHashMapAllocator<U, Label>&) const noexcept { return true; }
    template<class U> bool operator!=(const IntKeyHashMapAllocator<U, Label>&) const noexcept { return false; }
};

template<class Value, MemoryLabel Label = kMemSTL>
using IntKeyHashMap = google::dense_hash_map<int32_t, Value, IntKeyHash, std::equal_to<int32_t>,
                                             IntKeyHashMapAllocator<std::pair<const int32_t, Value>, Label>>;
