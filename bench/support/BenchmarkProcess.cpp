/*
 * Brackets a benchmark run with engine start-up and shutdown, and offers helpers for finding
 * fixture data and timing work.
 */
#include "bench/support/BenchmarkProcess.h"

#include "runtime/core/utility/RuntimeStartup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <unistd.h>

int RunBenchmarkProcess(int argc, char** argv, void (*afterRun)())
{
    RuntimeStartupOnce();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs before the engine shuts down, so the callback can still use it.
    if (afterRun != nullptr)
        afterRun();

    RuntimeShutdownAtExit();
    return 0;
}

std::string BenchFixtureDataFolder()
{
    char path[PATH_MAX] = {0};
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe = length > 0 ? std::string(path, (size_t)length) : std::string();
    // Drops the program's name, then its folder: /b/bench/run leads to /b/managed/fixtures/Data.
    std::string bench = exe.substr(0, exe.rfind('/'));
    return bench.substr(0, bench.rfind('/')) + "/managed/fixtures/Data";
}

double SecondsFor(const std::function<void()>& work)
{
    // A steady clock isn't moved by changes to the system time.
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
