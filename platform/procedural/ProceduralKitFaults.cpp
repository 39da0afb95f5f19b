// The process-wide fault hook of the kit layer.
#include "platform/procedural/ProceduralKitFaults.h"

#include <atomic>

namespace
{
// Keeps one process-wide hook and its data in two atomics, storing the data before the hook so
// that a reader who loads the new hook finds its data ready.
std::atomic<ProceduralKitFaultHookFn> g_FaultHook {nullptr};
std::atomic<void*> g_FaultHookData {nullptr};
} // namespace

void ProceduralKitSetFaultHook(ProceduralKitFaultHookFn hook, void* hookData)
{
    g_FaultHookData.store(hookData);
    g_FaultHook.store(hook);
}

int32_t ProceduralKitInjectedFault(int32_t operation)
{
    const ProceduralKitFaultHookFn hook = g_FaultHook.load();
    return hook ? hook(g_FaultHookData.load(), operation) : 0;
}
