// The wrapped allocation entry points: count, then call the real one.
#include "bench/support/AllocationCount.h"

#include "runtime/core/memory/AddressSanitizerMode.h"
#include "runtime/core/memory/MemoryPool.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace
{
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gPoolAllocations{0};
// Constant-initialised, so reaching it from inside an allocation allocates nothing.
thread_local uint64_t tAllocations = 0;
// Inside a pool's allocation: what the pool allocates for it is the same request.
thread_local int tInPool = 0;
inline void CountAllocation()
{
    if (tInPool != 0)
        return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
}
} // namespace

uint64_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
uint64_t ThreadAllocationCount() { return tAllocations; }
uint64_t PoolAllocationCount() { return gPoolAllocations.load(std::memory_order_relaxed); }
uint64_t SteadyAllocationCount() { return AllocationCount() - (QORTA_SYSTEM_ALLOCATOR ? PoolAllocationCount() : 0); }

extern "C"
{
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);
void* __wrap_malloc(size_t size)
{
    CountAllocation();
    return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size)
{
    CountAllocation();
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* pointer, size_t size)
{
    CountAllocation();
    return __real_realloc(pointer, size);
}

void* __real__Znwm(size_t size);
void* __real__Znam(size_t size);
void* __real__ZnwmSt11align_val_t(size_t size, std::align_val_t alignment);
void* __real__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag);
void* __wrap__Znwm(size_t size)
{
    CountAllocation();
    return __real__Znwm(size);
}
void* __wrap__Znam(size_t size)
{
    CountAllocation();
    return __real__Znam(size);
}
void* __wrap__ZnwmSt11align_val_t(size_t size, std::align_val_t alignment)
{
    CountAllocation();
    return __real__ZnwmSt11align_val_t(size, alignment);
}
void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag)
{
    CountAllocation();
    return __real__ZnwmRKSt9nothrow_t(size, tag);
}

void* __real__Z16LabelAllocRoutedmiiPKci(size_t, int, int, const char*, int);
void* __real__Z17LabelAllocAlignedmiiiPKci(size_t, int, int, int, const char*, int);
void* __real__Z23LabelAllocOrAbortRoutedmiiPKci(size_t, int, int, const char*, int);
void* __real__Z12LabelReallocPvmiiiPKci(void*, size_t, int, int, int, const char*, int);
void* __real__ZN10MemoryPool8AllocateEm(MemoryPool*, size_t);
void* __wrap__Z16LabelAllocRoutedmiiPKci(size_t size, int label, int alignment, const char* file, int line)
{
    CountAllocation();
    return __real__Z16LabelAllocRoutedmiiPKci(size, label, alignment, file, line);
}
void* __wrap__Z17LabelAllocAlignedmiiiPKci(size_t size, int alignment, int label, int options, const char* file,
                                           int line)
{
    CountAllocation();
    return __real__Z17LabelAllocAlignedmiiiPKci(size, alignment, label, options, file, line);
}
void* __wrap__Z23LabelAllocOrAbortRoutedmiiPKci(size_t size, int label, int alignment, const char* file, int line)
{
    CountAllocation();
    return __real__Z23LabelAllocOrAbortRoutedmiiPKci(size, label, alignment, file, line);
}
void* __wrap__Z12LabelReallocPvmiiiPKci(void* pointer, size_t size, int alignment, int label, int options,
                                        const char* file, int line)
{
    CountAllocation();
    return __real__Z12LabelReallocPvmiiiPKci(pointer, size, alignment, label, options, file, line);
}
void* __wrap__ZN10MemoryPool8AllocateEm(MemoryPool* pool, size_t size)
{
    CountAllocation();
    gPoolAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tInPool;
    void* block = __real__ZN10MemoryPool8AllocateEm(pool, size);
    --tInPool;
    return block;
}
}
