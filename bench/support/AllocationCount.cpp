// The wrapped allocation entry points: count, then call the real one.
#include "bench/support/AllocationCount.h"

#include "runtime/core/memory/AddressSanitizerMode.h"
#include "runtime/core/memory/MemoryPool.h"

#include <execinfo.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

// Present in a sanitizer build only.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* text, size_t size)
    __attribute__((weak));

namespace
{
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gPoolAllocations{0};
// Constant-initialised, so reaching it from inside an allocation allocates nothing.
thread_local uint64_t tAllocations = 0;
// Inside a pool's allocation: what the pool allocates for it is the same request.
thread_local int tInPool = 0;

// Where the first steady allocations made while traces are kept were made, so
// that a check that fails names its allocations' callers. Not kept, the cost
// is one relaxed load an allocation.
constexpr int kTracedAllocations = 16;
constexpr int kTraceDepth = 28;
struct AllocationTrace
{
    void* frames[kTraceDepth];
    int depth;
    int frame;
    bool keepingThread;
};
AllocationTrace gTraces[kTracedAllocations];
std::atomic<bool> gKeepTraces{false};
std::atomic<int> gTraceSlot{0};
std::atomic<int> gTraceFrame{0};
pthread_t gKeepingThread;
// The unwinder allocates the first time it runs, and may on other threads.
thread_local bool tTracing = false;

void TraceAllocation()
{
    if (!gKeepTraces.load(std::memory_order_relaxed) || tTracing)
        return;
    const int slot = gTraceSlot.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kTracedAllocations)
        return;
    tTracing = true;
    gTraces[slot].depth = backtrace(gTraces[slot].frames, kTraceDepth);
    gTraces[slot].keepingThread = pthread_equal(pthread_self(), gKeepingThread) != 0;
    gTraces[slot].frame = gTraceFrame.load(std::memory_order_relaxed);
    tTracing = false;
}

// A pool's own request is counted by its wrap, which knows whether it is one
// a steady frame may make.
inline void CountAllocation(bool steady = true)
{
    if (tInPool != 0)
        return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
    if (steady)
        TraceAllocation();
}

// Each pool's blocks out and the most it ever had out, in a sanitizer build,
// whose pools give every block back to the system: a block that takes a pool
// past that most is where the pool would have had to grow. (Elsewhere the
// pools' inline pops and pushes are not seen, and their timed callers pay
// nothing for this.) Pools are few; a pool the table cannot hold counts
// every block as growth, which can only fail a check, never pass one.
struct PoolBlocksOut
{
    const MemoryPool* pool;
    uint64_t out;
    uint64_t most;
};
constexpr size_t kTrackedPools = 256;
PoolBlocksOut gPoolBlocksOut[kTrackedPools];
size_t gTrackedPools = 0;
std::atomic_flag gPoolBlocksOutLock = ATOMIC_FLAG_INIT;
std::atomic<uint64_t> gPoolGrowths{0};

class PoolBlocksOutLock
{
public:
    PoolBlocksOutLock()
    {
        while (gPoolBlocksOutLock.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~PoolBlocksOutLock() { gPoolBlocksOutLock.clear(std::memory_order_release); }
};

// Under the lock; null when the table is full.
PoolBlocksOut* FindPoolBlocksOut(const MemoryPool* pool)
{
    for (size_t i = 0; i < gTrackedPools; ++i)
        if (gPoolBlocksOut[i].pool == pool)
            return &gPoolBlocksOut[i];
    if (gTrackedPools == kTrackedPools)
        return nullptr;
    gPoolBlocksOut[gTrackedPools] = PoolBlocksOut{ pool, 0, 0 };
    return &gPoolBlocksOut[gTrackedPools++];
}

// True where the block counts as a steady allocation: everywhere outside a
// sanitizer build, and there where it is a growth.
bool CountPoolBlockOut(const MemoryPool* pool)
{
    if (!QORTA_SYSTEM_ALLOCATOR)
        return true;
    PoolBlocksOutLock lock;
    PoolBlocksOut* blocks = FindPoolBlocksOut(pool);
    if (blocks == nullptr || ++blocks->out > blocks->most)
    {
        if (blocks != nullptr)
            blocks->most = blocks->out;
        gPoolGrowths.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void CountPoolBlockBack(const MemoryPool* pool)
{
    if (!QORTA_SYSTEM_ALLOCATOR)
        return;
    PoolBlocksOutLock lock;
    PoolBlocksOut* blocks = FindPoolBlocksOut(pool);
    if (blocks != nullptr && blocks->out > 0)
        --blocks->out;
}

// A new pool, or a cleared one, starts from none: filling it again is growth,
// as it is where its large blocks went back to the system.
void ForgetPoolBlocksOut(const MemoryPool* pool)
{
    if (!QORTA_SYSTEM_ALLOCATOR)
        return;
    PoolBlocksOutLock lock;
    if (PoolBlocksOut* blocks = FindPoolBlocksOut(pool))
        blocks->out = blocks->most = 0;
}
} // namespace

uint64_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
uint64_t ThreadAllocationCount() { return tAllocations; }
uint64_t PoolAllocationCount() { return gPoolAllocations.load(std::memory_order_relaxed); }
uint64_t PoolGrowthCount() { return gPoolGrowths.load(std::memory_order_relaxed); }
uint64_t SteadyAllocationCount()
{
    return AllocationCount() - (QORTA_SYSTEM_ALLOCATOR ? PoolAllocationCount() - PoolGrowthCount() : 0);
}

void KeepAllocationTraces(bool keep)
{
    if (keep)
    {
        void* prime[2];
        backtrace(prime, 2);
        gKeepingThread = pthread_self();
    }
    gKeepTraces.store(keep, std::memory_order_relaxed);
}

void SetAllocationTraceFrame(int frame) { gTraceFrame.store(frame, std::memory_order_relaxed); }

std::string TracedAllocations()
{
    KeepAllocationTraces(false);
    const int traced = std::min(gTraceSlot.exchange(0, std::memory_order_relaxed), kTracedAllocations);
    std::string text;
    for (int i = 0; i < traced; ++i)
    {
        const AllocationTrace& trace = gTraces[i];
        const auto sameCaller = [&trace](const AllocationTrace& other) {
            return other.keepingThread == trace.keepingThread && other.depth == trace.depth &&
                   std::equal(trace.frames, trace.frames + trace.depth, other.frames);
        };
        // One caller that allocated again and again is given once, with the
        // frames it allocated in.
        if (std::any_of(gTraces, gTraces + i, sameCaller))
            continue;
        std::string frames;
        int times = 0;
        for (int j = i; j < traced; ++j)
            if (sameCaller(gTraces[j]))
            {
                ++times;
                frames += (frames.empty() ? "" : ", ") + std::to_string(gTraces[j].frame);
            }
        text += "allocation " + std::to_string(i + 1) + (trace.keepingThread ? " (on the measuring thread" : " (on another thread") +
                ", " + std::to_string(times) + (times == 1 ? " time, frame " : " times, frames ") + frames + "):\n";
        // The first two frames are the trace and the counting wrap. A
        // sanitizer build names functions and lines; elsewhere the modules
        // and offsets are given, for addr2line.
        char** names = __sanitizer_symbolize_pc != nullptr ? nullptr : backtrace_symbols(trace.frames, trace.depth);
        for (int frame = 2; frame < trace.depth; ++frame)
        {
            char line[512] = "";
            if (__sanitizer_symbolize_pc != nullptr)
                __sanitizer_symbolize_pc(static_cast<char*>(trace.frames[frame]) - 1, "%F %L", line, sizeof(line));
            text += std::string("  ") + (names != nullptr ? names[frame] : line) + "\n";
        }
        std::free(names);
    }
    return text;
}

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
void __real__ZN10MemoryPool10DeallocateEPv(MemoryPool*, void*);
void __real__ZN10MemoryPool13DeallocateAllEv(MemoryPool*);
void __real__ZN10MemoryPoolC1EbPKciii(MemoryPool*, bool, const char*, int, int, int);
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
    CountAllocation(false);
    gPoolAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tInPool;
    void* block = __real__ZN10MemoryPool8AllocateEm(pool, size);
    --tInPool;
    if (block != nullptr && CountPoolBlockOut(pool))
        TraceAllocation();
    return block;
}
void __wrap__ZN10MemoryPool10DeallocateEPv(MemoryPool* pool, void* block)
{
    if (block != nullptr)
        CountPoolBlockBack(pool);
    __real__ZN10MemoryPool10DeallocateEPv(pool, block);
}
void __wrap__ZN10MemoryPool13DeallocateAllEv(MemoryPool* pool)
{
    ForgetPoolBlocksOut(pool);
    __real__ZN10MemoryPool13DeallocateAllEv(pool);
}
void __wrap__ZN10MemoryPoolC1EbPKciii(MemoryPool* pool, bool threadSafe, const char* name, int blockSize,
                                      int largeBlockSize, int label)
{
    ForgetPoolBlocksOut(pool);
    __real__ZN10MemoryPoolC1EbPKciii(pool, threadSafe, name, blockSize, largeBlockSize, label);
}
}
