// Allocation and free of 16 to 256-byte blocks through the router's labels
// against the system malloc/free, on one thread and on eight.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/StackAllocator.h"
#include "runtime/core/memory/TLSAllocator.h"
#include "runtime/core/threads/ThreadID.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
const int kBatch = 64;

inline size_t BlockSize(int i) { return 16 + size_t(i * 37) % 241; }

// Attaches benchmark threads that the router does not know yet, so that each
// has its own temporary stack, as engine threads do.
class ThreadAttachment
{
public:
    ThreadAttachment()
    {
        auto* temp = static_cast<TLSAllocator<StackAllocator>*>(AllocatorRouterInstance()->TemporaryAllocator());
        m_Attached = temp->CurrentThreadStack() == nullptr;
        if (m_Attached)
            AllocatorRouterInstance()->AttachThread(0);
    }
    ~ThreadAttachment()
    {
        if (m_Attached)
            AllocatorRouterInstance()->DetachThread();
    }
private:
    bool m_Attached;
};

// Each iteration allocates a batch and frees it in reverse order. The label is
// a constant, as at the engine's call sites (the temporary label's bump and
// pop are inline there).
template<MemoryLabel Label>
void BM_LabelAllocFree(benchmark::State& state)
{
    ThreadAttachment attachment;
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = LabelAlloc(BlockSize(i), Label, 16, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            LabelFree(blocks[i], Label);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_SystemMallocFree(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = malloc(BlockSize(i));
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
} // namespace

BENCHMARK(BM_SystemMallocFree)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LabelAllocFree, kMemDefault)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LabelAllocFree, kMemNewDelete)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LabelAllocFree, kMemBaseObject)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LabelAllocFree, kMemTempAlloc)->Threads(1)->Threads(8)->UseRealTime();
