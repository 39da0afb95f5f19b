#include "bench/support/BenchmarkProcess.h"

#include "runtime/core/utility/RuntimeStartup.h"

#include <benchmark/benchmark.h>

int RunBenchmarkProcess(int argc, char** argv, void (*afterRun)())
{
    RuntimeStartupOnce();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterRun != nullptr)
        afterRun();

    RuntimeShutdownAtExit();
    return 0;
}
