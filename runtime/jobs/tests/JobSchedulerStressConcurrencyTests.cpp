// Stress of the job scheduler's spreading: workers that change groups, sleep
// and wake, groups opened from jobs, many owners and groups at once.
#include "runtime/jobs/JobScheduler.h"

#include "runtime/device/DeviceInfo.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Polls until the condition holds or the time is up.
template<class Condition>
bool WaitUntil(const Condition& condition, double seconds)
{
    const double end = MonotonicSeconds() + seconds;
    while (!condition())
    {
        if (MonotonicSeconds() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void BusyMicroseconds(double microseconds)
{
    const double end = MonotonicSeconds() + microseconds * 1e-6;
    while (MonotonicSeconds() < end)
    {
    }
}

struct StressJob
{
    std::atomic<int> runs{0};
    int spinMicroseconds = 0;
    int result = -1;
    int index = 0;

    static int Run(void* userData)
    {
        StressJob& job = *static_cast<StressJob*>(userData);
        if (job.spinMicroseconds > 0)
            BusyMicroseconds(job.spinMicroseconds);
        job.runs.fetch_add(1);
        return job.index + 7;
    }
};

int CountWrong(const std::vector<StressJob>& jobs)
{
    int wrong = 0;
    for (const StressJob& job : jobs)
        wrong += job.runs.load() != 1 || job.result != job.index + 7;
    return wrong;
}

// Queues the jobs into a fresh group; the caller finishes it.
JobGroupID QueueAll(JobScheduler& scheduler, std::vector<StressJob>& jobs, int spinMicroseconds)
{
    JobGroupID group = scheduler.OpenJobGroup((int)jobs.size());
    if (group < 0)
        return group;
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        jobs[i].index = (int)i;
        jobs[i].spinMicroseconds = spinMicroseconds;
        scheduler.QueueJob(group, StressJob::Run, &jobs[i], &jobs[i].result);
    }
    return group;
}
} // namespace

// Jobs queued past the last batch mark stay visible to workers that went to
// another group meanwhile: they run before the owner finishes.
TEST(JobSchedulerStressConcurrency, JobsQueuedPastABatchRunOnWorkersAfterTheyLeftTheGroup)
{
    JobScheduler scheduler(1, 16, -1);
    const int kJobs = 70;
    const int kGatedJob = 63;
    std::atomic<bool> firstGate{false};
    std::atomic<bool> lastGate{false};
    std::atomic<bool> gatedStarted{false};
    std::atomic<int> ran{0};
    struct Gated
    {
        int index;
        std::atomic<bool>* firstGate;
        std::atomic<bool>* lastGate;
        std::atomic<bool>* gatedStarted;
        std::atomic<int>* ran;
        static int Run(void* userData)
        {
            Gated& job = *static_cast<Gated*>(userData);
            if (job.index == 0)
                WaitUntil([&] { return job.firstGate->load(); }, 5.0);
            if (job.index == kGatedJob)
            {
                job.gatedStarted->store(true);
                WaitUntil([&] { return job.lastGate->load(); }, 5.0);
            }
            BusyMicroseconds(20);
            job.ran->fetch_add(1);
            return 0;
        }
    };
    std::vector<Gated> jobs;
    for (int i = 0; i < kJobs; ++i)
        jobs.push_back(Gated{i, &firstGate, &lastGate, &gatedStarted, &ran});

    JobGroupID group = scheduler.OpenJobGroup(kJobs);
    ASSERT_GE(group, 0);
    for (Gated& job : jobs)
        ASSERT_EQ(scheduler.QueueJob(group, Gated::Run, &job, nullptr), 1);
    firstGate.store(true);
    ASSERT_TRUE(WaitUntil([&] { return gatedStarted.load(); }, 5.0));

    // Another owner's group takes the workers' attention away.
    std::vector<StressJob> other(1);
    JobGroupID otherGroup = QueueAll(scheduler, other, 0);
    ASSERT_GE(otherGroup, 0);
    scheduler.FinishJobGroup(otherGroup);
    lastGate.store(true);

    // The owner is busy elsewhere: only the worker can run the rest.
    EXPECT_TRUE(WaitUntil([&] { return ran.load() == kJobs; }, 3.0))
        << ran.load() << " of " << kJobs << " jobs ran before the finish";
    scheduler.FinishJobGroup(group);
    EXPECT_EQ(ran.load(), kJobs);
}

// A worker that went to sleep is woken by the next job: each of many single
// jobs, queued after the workers had time to sleep, runs without a finish.
TEST(JobSchedulerStressConcurrency, SleepingWorkersWakeForEachQueuedJob)
{
    JobScheduler scheduler(3, 16, -1);
    int late = 0;
    for (int round = 0; round < 60; ++round)
    {
        // Longer than the workers poll before they sleep.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 3 == 0 ? 2000 : 300));
        // Not tiny: tiny jobs are left to the owner's finish by design.
        std::vector<StressJob> jobs(1 + round % 4);
        JobGroupID group = QueueAll(scheduler, jobs, 2);
        ASSERT_GE(group, 0);
        if (!WaitUntil(
                [&] {
                    for (const StressJob& job : jobs)
                        if (job.runs.load() == 0)
                            return false;
                    return true;
                },
                2.0))
            ++late;
        scheduler.FinishJobGroup(group);
        EXPECT_EQ(CountWrong(jobs), 0) << "round " << round;
    }
    EXPECT_EQ(late, 0) << "rounds whose jobs waited for the finish";
}

// Groups of one job function whose jobs are long in some rounds and tiny in
// others, queued by an owner that works a little between jobs (as a frame
// prepares each job's data): the workers start on long jobs while the owner
// still queues, whatever the last group of the function measured, and every
// job runs once.
TEST(JobSchedulerStressConcurrency, LongAndTinyJobsOfOneFunctionQueuedAmidOwnerWork)
{
    JobScheduler scheduler(3, 16, -1);
    const int kSpins[] = {3, 3, 0, 3, 0, 0, 3};
    int late = 0;
    for (int round = 0; round < 70; ++round)
    {
        const int spin = kSpins[round % 7];
        std::vector<StressJob> jobs(100);
        JobGroupID group = scheduler.OpenJobGroup((int)jobs.size());
        ASSERT_GE(group, 0);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i].index = (int)i;
            jobs[i].spinMicroseconds = spin;
            ASSERT_EQ(scheduler.QueueJob(group, StressJob::Run, &jobs[i], &jobs[i].result), 1);
            BusyMicroseconds(0.3);
        }
        if (spin > 0 && !WaitUntil([&] { return jobs.back().runs.load() + jobs[jobs.size() / 2].runs.load() == 2; }, 2.0))
            ++late;
        scheduler.FinishJobGroup(group);
        EXPECT_EQ(CountWrong(jobs), 0) << "round " << round;
    }
    EXPECT_EQ(late, 0) << "rounds of long jobs that waited for the finish";
}

// Jobs that open, fill and finish groups of their own, on workers and on the
// finishing owner, while other owners do the same from their threads.
TEST(JobSchedulerStressConcurrency, GroupsOpenedFromJobsAndSeveralOwners)
{
    JobScheduler scheduler(3, 16, -1);
    struct Nested
    {
        JobScheduler* scheduler;
        int innerJobs;
        std::atomic<int> wrong{0};
        std::atomic<int> refused{0};
        static int Run(void* userData)
        {
            Nested& self = *static_cast<Nested*>(userData);
            std::vector<StressJob> jobs(self.innerJobs);
            JobGroupID group = QueueAll(*self.scheduler, jobs, 1);
            if (group < 0)
            {
                // Every group taken: queueing into -1 runs nothing.
                self.refused.fetch_add(1);
                return 0;
            }
            self.scheduler->FinishJobGroup(group);
            self.wrong.fetch_add(CountWrong(jobs));
            return 0;
        }
    };
    const int kOwners = 3;
    std::atomic<int> wrong{0};
    std::vector<std::thread> owners;
    for (int owner = 0; owner < kOwners; ++owner)
    {
        owners.emplace_back([&, owner] {
            for (int round = 0; round < 20; ++round)
            {
                Nested nested{&scheduler, (owner + round) % 5 * 7};
                JobGroupID group = scheduler.OpenJobGroup(3);
                if (group < 0)
                    continue;
                for (int i = 0; i < 3; ++i)
                    scheduler.QueueJob(group, Nested::Run, &nested, nullptr);
                scheduler.FinishJobGroup(group);
                wrong.fetch_add(nested.wrong.load());
            }
        });
    }
    for (std::thread& owner : owners)
        owner.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Every group open at once, filled in an order and finished in another, with
// counts of 0, 1, a batch and more; repeated so groups are reused while
// workers still step off them.
TEST(JobSchedulerStressConcurrency, AllGroupsOpenAtOnceFinishedOutOfOrder)
{
    JobScheduler scheduler(3, 16, -1);
    const int kCounts[] = {0, 1, 2, 63, 64, 65, 300, 5};
    for (int round = 0; round < 30; ++round)
    {
        std::vector<std::vector<StressJob>> jobs(16);
        std::vector<JobGroupID> groups(16, -1);
        for (int g = 0; g < 16; ++g)
        {
            jobs[g] = std::vector<StressJob>(kCounts[(g + round) % 8]);
            groups[g] = QueueAll(scheduler, jobs[g], (g + round) % 3 == 0 ? 2 : 0);
            ASSERT_GE(groups[g], 0);
        }
        for (int k = 0; k < 16; ++k)
        {
            const int g = (k * 5 + round) % 16;
            scheduler.FinishJobGroup(groups[g]);
            EXPECT_EQ(CountWrong(jobs[g]), 0) << "round " << round << " group " << g;
        }
    }
}

// Destroying the scheduler returns whether the workers sleep, poll or have
// just started.
TEST(JobSchedulerStressConcurrency, DestroyWithSleepingOrPollingWorkers)
{
    const int kWaits[] = {0, 20, 100, 3000};
    for (int round = 0; round < 16; ++round)
    {
        auto scheduler = std::make_unique<JobScheduler>(3, 16, -1);
        std::vector<StressJob> jobs(10);
        JobGroupID group = QueueAll(*scheduler, jobs, 0);
        ASSERT_GE(group, 0);
        scheduler->FinishJobGroup(group);
        std::this_thread::sleep_for(std::chrono::microseconds(kWaits[round % 4]));
        const double start = MonotonicSeconds();
        scheduler.reset();
        EXPECT_LT(MonotonicSeconds() - start, 1.0) << "round " << round;
    }
}
