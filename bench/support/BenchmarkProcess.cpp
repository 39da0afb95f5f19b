#include "bench/support/BenchmarkProcess.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

#include <benchmark/benchmark.h>

int RunBenchmarkProcess(int argc, char** argv, void (*afterRun)())
{
    SetCurrentThreadAsMain();
    StartupAttachAllocatorRouter();
    RunStartupHooks();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterRun != nullptr)
        afterRun();

    RunShutdownHooks();
    ShutdownDetachAllocatorRouter();
    return 0;
}
