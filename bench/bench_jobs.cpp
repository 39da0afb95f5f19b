// Job scheduler throughput with tiny jobs, and the latency of finishing a group.
#include "runtime/core/jobs/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kTinyJobs = 10000;

int TinyJob(void* userData)
{
    int value = *static_cast<int*>(userData);
    return value * 2 + 1;
}

// 10,000 tiny jobs in one group per iteration; items per second is the job throughput.
void BM_TenThousandTinyJobs(benchmark::State& state)
{
    JobScheduler scheduler((int)state.range(0), 16, -1);
    std::vector<int> inputs(kTinyJobs), results(kTinyJobs);
    for (int i = 0; i < kTinyJobs; ++i)
        inputs[i] = i;
    for (auto _ : state)
    {
        JobGroupID group = scheduler.OpenJobGroup(kTinyJobs);
        for (int i = 0; i < kTinyJobs; ++i)
            scheduler.QueueJob(group, TinyJob, &inputs[i], &results[i]);
        scheduler.FinishJobGroup(group);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * kTinyJobs);
}
BENCHMARK(BM_TenThousandTinyJobs)->Arg(0)->Arg(1)->Arg(3)->UseRealTime();

// Only the finish is timed: the time from "all queued" until every job has run.
void BM_FinishGroupOfTinyJobs(benchmark::State& state)
{
    JobScheduler scheduler((int)state.range(0), 16, -1);
    std::vector<int> inputs(kTinyJobs), results(kTinyJobs);
    for (auto _ : state)
    {
        state.PauseTiming();
        JobGroupID group = scheduler.OpenJobGroup(kTinyJobs);
        for (int i = 0; i < kTinyJobs; ++i)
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
