// Benchmark programs start and end the process the way the player does:
// main thread recorded, allocator router attached, start-up hooks run, and
// the reverse at the end.
#pragma once

#include <functional>
#include <string>

// Runs the benchmarks named on the command line; afterRun (may be null) runs
// once they are done, while the engine is still up.
int RunBenchmarkProcess(int argc, char** argv, void (*afterRun)() = nullptr);

// The managed fixtures' Data folder that the build makes beside the benchmark
// programs (build/managed/fixtures/Data).
std::string BenchFixtureDataFolder();

// Wall-clock seconds that the work takes, for benchmarks that time two paths
// in one iteration and report their ratio.
double SecondsFor(const std::function<void()>& work);
