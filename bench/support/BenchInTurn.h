// Two pieces of work timed in turn, once each per iteration, so that both see
// the same load on a shared machine; the ratio to hold is of the two medians.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// Processor time of every thread of the process (Mesa's rasterizer threads too).
inline double BenchProcessCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The middle value (the upper one of an even count), 0 for none; reorders `values`.
inline double BenchMedian(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Seconds each turn took, wall clock, and with kProcessTime processor time too.
struct BenchTurnTimes
{
    std::vector<double> first, second, firstCPU, secondCPU;
};

// Runs first() then second() once per iteration of the state, timing each.
template<bool kProcessTime, class First, class Second>
BenchTurnTimes TimeInTurn(benchmark::State& state, First&& first, Second&& second)
{
    BenchTurnTimes times;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        double startCPU = 0.0, middleCPU = 0.0, endCPU = 0.0;
        if constexpr (kProcessTime)
            startCPU = BenchProcessCPUSeconds();
        first();
        const auto middle = std::chrono::steady_clock::now();
        if constexpr (kProcessTime)
            middleCPU = BenchProcessCPUSeconds();
        second();
        const auto end = std::chrono::steady_clock::now();
        if constexpr (kProcessTime)
            endCPU = BenchProcessCPUSeconds();
        times.first.push_back(std::chrono::duration<double>(middle - start).count());
        times.second.push_back(std::chrono::duration<double>(end - middle).count());
        if constexpr (kProcessTime)
        {
            times.firstCPU.push_back(middleCPU - startCPU);
            times.secondCPU.push_back(endCPU - middleCPU);
        }
    }
    return times;
}

// More sides than two, in turn: turn(side, times) runs side 0, 1, ...,
// `sides` - 1 in that order once per iteration, each adding the seconds it
// timed to its own `times` (a side may time several runs a turn).
template<class Turn>
std::vector<std::vector<double>> TimeSidesInTurn(benchmark::State& state, int sides, Turn&& turn)
{
    std::vector<std::vector<double>> times(static_cast<size_t>(sides));
    for (auto _ : state)
        for (int side = 0; side < sides; ++side)
            turn(side, times[static_cast<size_t>(side)]);
    return times;
}

// The engine's frame against its plain-GL counterpart: reports "<name> ms",
// "plain GL ms" and "<name> / plain GL". With kProcessTime also
// "<name> / plain GL, CPU": the steadier measure when the machine's other
// work delays the frames.
template<bool kProcessTime, class EngineFrame, class RawFrame>
void RunPairedFrames(benchmark::State& state, const char* name, EngineFrame&& engineFrame, RawFrame&& rawFrame)
{
    BenchTurnTimes times = TimeInTurn<kProcessTime>(state, engineFrame, rawFrame);
    if (times.first.empty())
        return;
    const double engineMedian = BenchMedian(times.first);
    const double rawMedian = BenchMedian(times.second);
    const std::string label(name);
    state.counters[label + " ms"] = engineMedian * 1e3;
    state.counters["plain GL ms"] = rawMedian * 1e3;
    state.counters[label + " / plain GL"] = engineMedian / rawMedian;
    if constexpr (kProcessTime)
        state.counters[label + " / plain GL, CPU"] = BenchMedian(times.firstCPU) / BenchMedian(times.secondCPU);
}
