#include "runtime/jobs/JobScheduler.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/QortaDefaultAllocator.h"
#include "runtime/device/DeviceInfo.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string CapturedLog(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// A job that counts its runs and answers a value derived from its slot.
struct CountedJob
{
    std::atomic<int> runs{0};
    int index = 0;
    int result = -1;

    static int Run(void* userData)
    {
        CountedJob& job = *static_cast<CountedJob*>(userData);
        job.runs.fetch_add(1);
        return job.index * 3 + 1;
    }
};

void ExpectEachRanOnceWithResult(std::vector<CountedJob>& jobs)
{
    for (CountedJob& job : jobs)
    {
        SCOPED_TRACE("job " + std::to_string(job.index));
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_EQ(job.result, job.index * 3 + 1);
    }
}

// Opens a group, queues every job and finishes it.
void RunGroup(JobScheduler& scheduler, std::vector<CountedJob>& jobs)
{
    JobGroupID group = scheduler.OpenJobGroup((int)jobs.size());
    ASSERT_GE(group, 0);
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        jobs[i].index = (int)i;
        ASSERT_EQ(scheduler.QueueJob(group, CountedJob::Run, &jobs[i], &jobs[i].result), 1);
    }
    scheduler.FinishJobGroup(group);
}
}

TEST(JobScheduler, WithoutWorkersJobsRunInsideQueueJob)
{
    JobScheduler scheduler(0, 16, -1);
    CountedJob job;
    job.index = 7;
    JobGroupID group = scheduler.OpenJobGroup(1);
    ASSERT_EQ(scheduler.QueueJob(group, CountedJob::Run, &job, &job.result), 1);
    EXPECT_EQ(job.runs.load(), 1) << "ran before the finish";
    EXPECT_EQ(job.result, 22);
    scheduler.FinishJobGroup(group);

    // The group is not looked at: even an invalid ID runs the job.
    EXPECT_EQ(scheduler.QueueJob(-1, CountedJob::Run, &job, nullptr), 1);
    EXPECT_EQ(job.runs.load(), 2);
}

TEST(JobScheduler, SeventeenthOpenGroupIsRefused)
{
    JobScheduler scheduler(1, 16, -1);
    std::vector<JobGroupID> groups;
    for (int i = 0; i < 16; ++i)
        groups.push_back(scheduler.OpenJobGroup(1));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(groups[i], i);

    JobGroupID refused = 0;
    std::string log = CapturedLog([&] { refused = scheduler.OpenJobGroup(1); });
    EXPECT_EQ(refused, -1);
    EXPECT_NE(log.find("JobScheduler: too many job groups"), std::string::npos) << log;

    for (JobGroupID group : groups)
        scheduler.FinishJobGroup(group);
    EXPECT_EQ(scheduler.OpenJobGroup(1), 0) << "finished groups are free again";
}

TEST(JobScheduler, EmptyGroupIsFreedByItsFinish)
{
    JobScheduler scheduler(2, 16, -1);
    JobGroupID group = scheduler.OpenJobGroup(0);
    ASSERT_EQ(group, 0);
    scheduler.FinishJobGroup(group);
    EXPECT_EQ(scheduler.OpenJobGroup(0), group);
    scheduler.FinishJobGroup(group);
}

namespace
{
int CountJob(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
    return 0;
}
} // namespace

// A group whose job array already holds the jobs is taken before a lower one
// that would have to grow: a frame's groups settle on their arrays instead of
// growing a new one whenever the first free group changes.
TEST(JobScheduler, OpeningPrefersAGroupWhoseArrayHoldsTheJobs)
{
    JobScheduler scheduler(1, 4, -1);
    std::atomic<int> ran{0};
    const int kMany = 1000;
    JobGroupID small = scheduler.OpenJobGroup(1);
    JobGroupID large = scheduler.OpenJobGroup(kMany);
    ASSERT_EQ(small, 0);
    ASSERT_EQ(large, 1);
    for (int i = 0; i < kMany; ++i)
        scheduler.QueueJob(large, CountJob, &ran, nullptr);
    scheduler.QueueJob(small, CountJob, &ran, nullptr);
    scheduler.FinishJobGroup(large);
    scheduler.FinishJobGroup(small);
    EXPECT_EQ(ran.load(), kMany + 1);

    JobGroupID again = scheduler.OpenJobGroup(kMany);
    EXPECT_EQ(again, large) << "the group that already holds as many jobs";
    JobGroupID next = scheduler.OpenJobGroup(1);
    EXPECT_EQ(next, small) << "a small group still takes the first free one";
    scheduler.FinishJobGroup(next);
    for (int i = 0; i < kMany; ++i)
        scheduler.QueueJob(again, CountJob, &ran, nullptr);
    scheduler.FinishJobGroup(again);
    EXPECT_EQ(ran.load(), 2 * (kMany + 1) - 1);
}

TEST(JobScheduler, MisuseIsLoggedAndRefused)
{
    struct Case
    {
        const char* name;
        JobGroupID queueInto;    // where QueueJob goes (after the scheduler opened group 0 for 2 jobs)
        int queuedBefore;        // jobs queued into group 0 first
        bool finishFirst;        // group 0 is finished before the misuse
        const char* message;
    };
    const Case cases[] = {
        {"group 16", 16, 0, false, "Invalid job group ID"},
        {"group -1", -1, 0, false, "Invalid job group ID"},
        {"a finished group", 0, 0, true, "Invalid job group ID"},
        {"more jobs than the group was opened for", 0, 2, false,
         "JobScheduler: more jobs queued than the job group was opened for"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        JobScheduler scheduler(2, 16, -1);
        std::vector<CountedJob> jobs(3);
        JobGroupID group = scheduler.OpenJobGroup(2);
        ASSERT_EQ(group, 0);
        for (int i = 0; i < c.queuedBefore; ++i)
            scheduler.QueueJob(group, CountedJob::Run, &jobs[i], &jobs[i].result);
        if (c.finishFirst)
            scheduler.FinishJobGroup(group);

        int queued = 1;
        std::string log = CapturedLog([&] { queued = scheduler.QueueJob(c.queueInto, CountedJob::Run, &jobs[2], nullptr); });
        EXPECT_EQ(queued, 0);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;

        if (!c.finishFirst)
            scheduler.FinishJobGroup(group);
        EXPECT_EQ(jobs[2].runs.load(), 0) << "a refused job never runs";
        for (int i = 0; i < c.queuedBefore; ++i)
            EXPECT_EQ(jobs[i].runs.load(), 1);
    }
}

TEST(JobScheduler, FinishingAnInvalidOrFreeGroupReturnsAtOnce)
{
    JobScheduler scheduler(2, 16, -1);
    JobGroupID finished = scheduler.OpenJobGroup(1);
    scheduler.FinishJobGroup(finished);
    const JobGroupID ids[] = {16, -1, finished};
    for (JobGroupID id : ids)
    {
        SCOPED_TRACE("group " + std::to_string(id));
        std::string log = CapturedLog([&] { scheduler.FinishJobGroup(id); });
        EXPECT_NE(log.find("Invalid job group ID"), std::string::npos) << log;
    }
}

namespace
{
struct FailingLowLevelAllocator : LowLevelAllocator
{
    static void* Malloc(size_t) { return nullptr; }
    static void* Realloc(void*, size_t) { return nullptr; }
};
const MemoryLabel kFailingJobArrayLabel = 201;
} // namespace

// Without memory for its job array a group still opens: the error says so
// once, and its jobs run on the queueing thread instead of being written
// past an array that does not exist.
TEST(JobScheduler, GroupWithoutMemoryForItsJobsRunsThemOnTheQueueingThread)
{
    QortaDefaultAllocator<FailingLowLevelAllocator> failing("ALLOC_FAILING_JOBS");
    ASSERT_TRUE(AllocatorRouterInstance()->RegisterCustomLabel(kFailingJobArrayLabel, &failing));
    {
        JobScheduler scheduler(2, 16, -1, kFailingJobArrayLabel);
        std::vector<CountedJob> jobs(300);
        JobGroupID group = -1;
        std::string log = CapturedLog([&] { group = scheduler.OpenJobGroup((int)jobs.size()); });
        ASSERT_GE(group, 0);
        EXPECT_NE(log.find("JobScheduler: no memory for the jobs of a group opened for 300 jobs"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("JobScheduler:"), log.rfind("JobScheduler:")) << "one report\n" << log;
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            jobs[i].index = (int)i;
            ASSERT_EQ(scheduler.QueueJob(group, CountedJob::Run, &jobs[i], &jobs[i].result), 1);
            EXPECT_EQ(jobs[i].runs.load(), 1) << "ran at once, job " << i;
        }
        log = CapturedLog([&] { scheduler.FinishJobGroup(group); });
        EXPECT_EQ(log, "");
        ExpectEachRanOnceWithResult(jobs);
        // The count the group was opened for still bounds the queue.
        CapturedLog([&] { group = scheduler.OpenJobGroup(1); });
        CountedJob extra;
        CapturedLog([&] {
            EXPECT_EQ(scheduler.QueueJob(group, CountedJob::Run, &extra, nullptr), 1);
            EXPECT_EQ(scheduler.QueueJob(group, CountedJob::Run, &extra, nullptr), 0);
        });
        scheduler.FinishJobGroup(group);
        EXPECT_EQ(extra.runs.load(), 1);
    }
    AllocatorRouterInstance()->RegisterCustomLabel(kFailingJobArrayLabel, nullptr);
}

TEST(JobScheduler, GlobalSchedulerLivesFromCreateToDestroy)
{
    ASSERT_EQ(JobSchedulerInstance(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(JobSchedulerInstance(), nullptr);
    int expected = ProcessorCount() - 1 > 128 ? 128 : ProcessorCount() - 1;
    EXPECT_EQ(JobSchedulerInstance()->GetWorkerCount(), expected);
    EXPECT_EQ(JobSchedulerInstance()->GetGroupCount(), 16);
    DestroyJobScheduler();
    EXPECT_EQ(JobSchedulerInstance(), nullptr);
}

TEST(JobSchedulerConcurrency, HundredJobsOnThreeWorkersRunOnceWithVisibleResults)
{
    JobScheduler scheduler(3, 16, -1);
    std::vector<CountedJob> jobs(100);
    RunGroup(scheduler, jobs);
    ExpectEachRanOnceWithResult(jobs);
}

TEST(JobSchedulerConcurrency, OwnersOnSeveralThreadsReuseGroups)
{
    JobScheduler scheduler(3, 16, -1);
    const int kOwners = 4;
    const int kRounds = 50;
    std::atomic<int> wrongJobs{0};
    std::vector<std::thread> owners;
    for (int owner = 0; owner < kOwners; ++owner)
    {
        owners.emplace_back([&, owner] {
            for (int round = 0; round < kRounds; ++round)
            {
                std::vector<CountedJob> jobs(1 + (owner * 7 + round) % 40);
                RunGroup(scheduler, jobs);
                for (CountedJob& job : jobs)
                    if (job.runs.load() != 1 || job.result != job.index * 3 + 1)
                        wrongJobs.fetch_add(1);
            }
        });
    }
    for (std::thread& owner : owners)
        owner.join();
    EXPECT_EQ(wrongJobs.load(), 0) << "jobs that did not run exactly once with their result";
}

// Tiny jobs stay with the owner while it queues and long ones spread in runs:
// both kinds, in groups far larger than a claim, run exactly once each.
TEST(JobSchedulerConcurrency, TinyAndLongJobsInLargeGroupsRunOnce)
{
    JobScheduler scheduler(3, 16, -1);
    struct Case { const char* name; int jobs; int spin; };
    const Case cases[] = {{"tiny", 20000, 0}, {"a few microseconds", 3000, 2000}, {"tiny again", 20000, 0}};
    struct SpinningJob
    {
        CountedJob counted;
        int spin = 0;
        static int Run(void* userData)
        {
            SpinningJob& job = *static_cast<SpinningJob*>(userData);
            volatile int sink = 0;
            for (int i = 0; i < job.spin; ++i)
                sink = sink + i;
            return CountedJob::Run(&job.counted);
        }
    };
    for (int round = 0; round < 3; ++round)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<SpinningJob> jobs(c.jobs);
            JobGroupID group = scheduler.OpenJobGroup(c.jobs);
            ASSERT_GE(group, 0);
            for (int i = 0; i < c.jobs; ++i)
            {
                jobs[i].counted.index = i;
                jobs[i].spin = c.spin;
                ASSERT_EQ(scheduler.QueueJob(group, SpinningJob::Run, &jobs[i], &jobs[i].counted.result), 1);
            }
            scheduler.FinishJobGroup(group);
            int wrong = 0;
            for (const SpinningJob& job : jobs)
                wrong += job.counted.runs.load() != 1 || job.counted.result != job.counted.index * 3 + 1;
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A few long jobs queued by an owner that does other work before its finish
// start on the workers at once, all three side by side.
TEST(JobSchedulerConcurrency, FewLongJobsStartOnWorkersBeforeTheFinish)
{
    JobScheduler scheduler(3, 16, -1);
    struct Rendezvous
    {
        std::atomic<int> started{0};
        std::atomic<int> metAll{0};
        static int Run(void* userData)
        {
            Rendezvous& meeting = *static_cast<Rendezvous*>(userData);
            meeting.started.fetch_add(1);
            // Until all three run at once: with fewer workers this never ends.
            while (meeting.started.load() < 3)
                std::this_thread::yield();
            meeting.metAll.fetch_add(1);
            return 0;
        }
    };
    for (int round = 0; round < 5; ++round)
    {
        Rendezvous meeting;
        JobGroupID group = scheduler.OpenJobGroup(3);
        for (int i = 0; i < 3; ++i)
            scheduler.QueueJob(group, Rendezvous::Run, &meeting, nullptr);
        // The owner is busy elsewhere: only workers can run the jobs now.
        while (meeting.started.load() < 3)
            std::this_thread::yield();
        EXPECT_EQ(meeting.started.load(), 3) << "round " << round;
        scheduler.FinishJobGroup(group);
        EXPECT_EQ(meeting.metAll.load(), 3) << "round " << round;
    }
}

namespace
{
// Records the thread that ran it.
std::atomic<std::thread::id> gRunOn[2048];

int RecordThread(void* userData)
{
    gRunOn[(intptr_t)userData].store(std::this_thread::get_id(), std::memory_order_relaxed);
    return 0;
}
} // namespace

// A job function that ran tiny in its last group is kept by the owner from
// the next group's first job on: no worker takes one while the owner is still
// queueing, however slowly it queues, nor at the finish, where so little work
// is not worth sharing. The runs are counted as tiny whatever the clock says,
// so a preempted run or a slow build does not change the choice.
TEST(JobScheduler, TinyJobsOfAKnownFunctionStayWithTheQueueingOwner)
{
    JobScheduler scheduler(3, 4, -1);
    scheduler.MeasureJobsAs(5e-9);
    const int kJobs = 2048;
    auto runGroup = [&](bool slowly) {
        JobGroupID group = scheduler.OpenJobGroup(kJobs);
        ASSERT_GE(group, 0);
        for (int i = 0; i < kJobs; ++i)
        {
            gRunOn[i].store(std::thread::id());
            scheduler.QueueJob(group, RecordThread, (void*)(intptr_t)i, nullptr);
            if (slowly && i % 128 == 127)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        scheduler.FinishJobGroup(group);
    };
    runGroup(false); // measures the function
    runGroup(true);
    int byOthers = 0;
    for (int i = 0; i < kJobs; ++i)
        byOthers += gRunOn[i].load() != std::this_thread::get_id() ? 1 : 0;
    EXPECT_EQ(0, byOthers);
}
