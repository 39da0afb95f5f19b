// Process start and end. The started flag is only touched on the main thread.
#include "runtime/core/utility/RuntimeStartup.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

#include <cstdlib>

namespace
{
bool gRuntimeStarted = false;
bool gExitHandlerRegistered = false;
// The final maintenance pass lets every allocator release what it cached.
const int kFinalFrameMaintenance = 1;
} // namespace

void RuntimeStartupOnce()
{
    if (gRuntimeStarted)
        return;
    gRuntimeStarted = true;
    SetCurrentThreadAsMain();
    StartupAttachAllocatorRouter();
    RunStartupHooks();
    if (!gExitHandlerRegistered)
    {
        gExitHandlerRegistered = true;
        atexit(RuntimeShutdownAtExit);
    }
}

void RuntimeShutdownAtExit()
{
    if (!gRuntimeStarted)
        return;
    gRuntimeStarted = false;
    RunShutdownHooks();
    ClearBaseDirectory();
    if (AllocatorRouter* router = AllocatorRouterInstance())
        router->FrameMaintenance(kFinalFrameMaintenance);
    ShutdownDetachAllocatorRouter();
}

bool IsRuntimeStarted() { return gRuntimeStarted; }
