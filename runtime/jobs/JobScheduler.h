// A fixed pool of worker threads that runs short jobs submitted in job groups:
// open a group for N jobs, queue them, finish the group (which helps run them).
#pragma once

#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class Thread;

typedef int (*JobFunction)(void* userData);
typedef int JobGroupID;

class JobScheduler
{
public:
    // processor -1 for any; otherwise worker i asks for firstProcessor + i.
    // The groups' job arrays are allocated under jobArrayLabel.
    JobScheduler(int workerCount, int groupCount, int firstProcessor, MemoryLabel jobArrayLabel = kMemDynamicArray);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // -1 when every group is in use.
    JobGroupID OpenJobGroup(int jobCount);
    // 1 when the job was queued (or, without workers, run at once); 0 when refused.
    int QueueJob(JobGroupID group, JobFunction function, void* userData, int* result);
    // Waits until every queued job of the group ran, running some itself; frees the group.
    void FinishJobGroup(JobGroupID group);

    int GetWorkerCount() const { return m_WorkerCount; }
    // Makes every run count this many seconds per job instead of what the
    // clock shows (0: the clock again), so that a test sees the choices that
    // rest on job lengths made the same way however loaded the machine is.
    void MeasureJobsAs(double secondsPerJob);
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobInfo;
    struct JobGroup;

    static int WorkerLoop(void* userData);
    bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }
    bool IsOpenGroup(JobGroupID group) const;
    enum ClaimKind
    {
        kOwnerClaim,       // the finishing owner: whatever is left
        kWorkerClaim,      // a worker: not tiny jobs the owner does better itself
        kWorkerBatchClaim, // a worker staying on the group: a whole batch while the owner queues
    };
    // Claims the next run of untaken jobs of the group: [first, first + count).
    bool TakeJobs(JobGroup& group, ClaimKind kind, int& first, int& count) const;
    void RunJobs(JobGroup& group, int first, int count) const;
    void WakeWorkers(int count);
    // A worker's search under the lock; returns the group it now works on, or -1.
    // Exact looks at the counts the owners write for every job first, not
    // only at the batch counts.
    int FindGroupWithJobs(int currentGroup, bool exact, int& first, int& count);
    // Exact reads the counts the owners write for every job; otherwise the
    // batch counts, which spare the owners' cache lines.
    bool AnyUntakenJob(bool exact) const;
    // An idle worker polls a while before it sleeps: waking it costs the
    // queueing thread a system call, and the next job is often close behind.
    // The longer it was busy, the longer it polls (within a limit).
    bool SpinUntilUntakenJob(double busySeconds) const;
    bool BatchReady(const JobGroup& group) const;
    // A worker that ran out of jobs of its group while the owner still queues
    // waits a little for the next batch.
    void WaitForBatch(int group) const;
    // A worker that announced its sleep takes the announcement back.
    void WithdrawSleep();

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_WorkerCount = 0;
    MemoryLabel m_JobArrayLabel;
    Thread* m_Workers = nullptr;
    std::atomic<uint8_t> m_Quit{0};
    std::atomic<int64_t> m_PicosecondsPerJobMeasured{0}; // 0: the clock
    Semaphore m_IdleSemaphore;
    // Apart from what the queueing thread reads for every job.
    alignas(64) SemaphoreMutex m_Lock;
    alignas(64) std::atomic<int32_t> m_SleepingWorkers{0};
    alignas(64) std::atomic<int> m_LastGroup{0};
};

// The engine-wide scheduler: processor count - 1 workers (at most 128), 16 groups.
void CreateJobScheduler();
// The same with a chosen number of workers (tests and benchmarks that
// measure or exercise a given thread count); nothing when one exists.
void CreateJobSchedulerWithWorkers(int workers);
void DestroyJobScheduler();
JobScheduler* JobSchedulerInstance();
