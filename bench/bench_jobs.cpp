// Job scheduler throughput with tiny jobs and with jobs of about a
// microsecond, the latency of finishing a group, and the spread of both loads
// over 1 and 3 workers measured side by side.
#include "runtime/jobs/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace
{
const int kJobsPerGroup = 10000;

int TinyJob(void* userData)
{
    int value = *static_cast<int*>(userData);
    return value * 2 + 1;
}

// A fixed amount of arithmetic per job, calibrated once to take about a
// microsecond on this machine, so the job does not read the clock. Not
// inlined, so that the calibration times the code the jobs run.
__attribute__((noinline)) int SpinSteps(int steps, int seed)
{
    uint32_t x = (uint32_t)seed | 1u;
    for (int i = 0; i < steps; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
    }
    return (int)x;
}

int MicrosecondSteps()
{
    static const int steps = [] {
        int trial = 1000;
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < 2000; ++i)
            {
                int value = SpinSteps(trial, i);
                benchmark::DoNotOptimize(value);
            }
            double perJob = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / 2000;
            trial = std::max(1, (int)(trial * 1e-6 / perJob));
        }
        return trial;
    }();
    return steps;
}

int MicrosecondJob(void* userData)
{
    return SpinSteps(MicrosecondSteps(), *static_cast<int*>(userData));
}

struct GroupLoad
{
    JobFunction function;
    std::vector<int> inputs, results;

    explicit GroupLoad(JobFunction job) : function(job), inputs(kJobsPerGroup), results(kJobsPerGroup)
    {
        for (int i = 0; i < kJobsPerGroup; ++i)
            inputs[i] = i;
    }
    void Run(JobScheduler& scheduler)
    {
        JobGroupID group = scheduler.OpenJobGroup(kJobsPerGroup);
        for (int i = 0; i < kJobsPerGroup; ++i)
            scheduler.QueueJob(group, function, &inputs[i], &results[i]);
        scheduler.FinishJobGroup(group);
        benchmark::DoNotOptimize(results.data());
    }
};

// 10,000 jobs in one group per iteration; items per second is the job throughput.
void BM_TenThousandTinyJobs(benchmark::State& state)
{
    JobScheduler scheduler((int)state.range(0), 16, -1);
    GroupLoad load(TinyJob);
    for (auto _ : state)
        load.Run(scheduler);
    state.SetItemsProcessed(state.iterations() * kJobsPerGroup);
}
BENCHMARK(BM_TenThousandTinyJobs)->Arg(0)->Arg(1)->Arg(3)->UseRealTime();

void BM_TenThousandMicrosecondJobs(benchmark::State& state)
{
    MicrosecondSteps();
    JobScheduler scheduler((int)state.range(0), 16, -1);
    GroupLoad load(MicrosecondJob);
    for (auto _ : state)
        load.Run(scheduler);
    state.SetItemsProcessed(state.iterations() * kJobsPerGroup);
}
BENCHMARK(BM_TenThousandMicrosecondJobs)->Arg(0)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

double MedianSeconds(std::vector<double>& samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Both loads on 1 and on 3 workers, interleaved round by round so that the
// machine's other work falls on both alike; the counters are ratios of the
// medians: "micro_1w_over_3w" is how many times faster 3 workers run the
// microsecond jobs, "tiny_1w_over_3w" the same for tiny jobs (1 or more:
// 3 workers no slower). The finishing thread helps, so 1 worker means two
// threads running jobs and 3 workers four: 2.0 is perfect spreading.
void BM_JobSpreadOneAgainstThreeWorkers(benchmark::State& state)
{
    MicrosecondSteps();
    const int kRounds = 41;
    JobScheduler one(1, 16, -1), three(3, 16, -1);
    GroupLoad tiny(TinyJob), micro(MicrosecondJob);
    struct Series { GroupLoad* load; JobScheduler* scheduler; std::vector<double> seconds; };
    Series series[] = {{&micro, &one, {}}, {&micro, &three, {}}, {&tiny, &one, {}}, {&tiny, &three, {}}};
    for (auto _ : state)
    {
        for (Series& s : series)
            s.seconds.clear();
        for (int round = 0; round < kRounds; ++round)
        {
            for (Series& s : series)
            {
                s.load->Run(*s.scheduler); // warm the workers as a steady caller would
                auto begin = std::chrono::steady_clock::now();
                s.load->Run(*s.scheduler);
                s.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            }
        }
    }
    const double micro1 = MedianSeconds(series[0].seconds), micro3 = MedianSeconds(series[1].seconds);
    const double tiny1 = MedianSeconds(series[2].seconds), tiny3 = MedianSeconds(series[3].seconds);
    state.counters["micro_1w_ms"] = micro1 * 1e3;
    state.counters["micro_3w_ms"] = micro3 * 1e3;
    state.counters["micro_1w_over_3w"] = micro1 / micro3;
    state.counters["tiny_1w_ms"] = tiny1 * 1e3;
    state.counters["tiny_3w_ms"] = tiny3 * 1e3;
    state.counters["tiny_1w_over_3w"] = tiny1 / tiny3;
}
BENCHMARK(BM_JobSpreadOneAgainstThreeWorkers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Only the finish is timed: the time from "all queued" until every job has run.
void BM_FinishGroupOfTinyJobs(benchmark::State& state)
{
    JobScheduler scheduler((int)state.range(0), 16, -1);
    std::vector<int> inputs(kJobsPerGroup), results(kJobsPerGroup);
    for (auto _ : state)
    {
        state.PauseTiming();
        JobGroupID group = scheduler.OpenJobGroup(kJobsPerGroup);
        for (int i = 0; i < kJobsPerGroup; ++i)
            scheduler.QueueJob(group, TinyJob, &inputs[i], &results[i]);
        state.ResumeTiming();
        scheduler.FinishJobGroup(group);
    }
}
// Only the finish is timed, so the untimed queueing would otherwise dominate the run.
BENCHMARK(BM_FinishGroupOfTinyJobs)->Arg(1)->Arg(3)->Iterations(300)->UseRealTime();

// Open, one job, finish: the fixed cost of a group round trip.
void BM_SingleJobGroupRoundTrip(benchmark::State& state)
{
    JobScheduler scheduler(3, 16, -1);
    int input = 1, result = 0;
    for (auto _ : state)
    {
        JobGroupID group = scheduler.OpenJobGroup(1);
        scheduler.QueueJob(group, TinyJob, &input, &result);
        scheduler.FinishJobGroup(group);
    }
}
BENCHMARK(BM_SingleJobGroupRoundTrip)->UseRealTime();
}
