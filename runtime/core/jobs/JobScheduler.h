// A fixed pool of worker threads that runs short jobs submitted in job groups:
// open a group for N jobs, queue them, finish the group (which helps run them).
#pragma once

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
    JobScheduler(int workerCount, int groupCount, int firstProcessor);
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
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobInfo;
    struct JobGroup;

    static int WorkerLoop(void* userData);
    bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }
    static bool TakeJob(JobGroup& group, int& index);
    static void RunJob(JobGroup& group, int index);
    void WakeWorkers(int count);
    // A worker's search under the lock; returns the group it now works on, or -1.
    int FindGroupWithJob(int currentGroup, int& index);

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_WorkerCount = 0;
    Thread* m_Workers = nullptr;
    std::atomic<uint8_t> m_Quit{0};
    SemaphoreMutex m_Lock;
    Semaphore m_IdleSemaphore;
    std::atomic<int32_t> m_SleepingWorkers{0};
    std::atomic<int> m_LastGroup{0};
};

// The engine-wide scheduler: processor count - 1 workers (at most 128), 16 groups.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* JobSchedulerInstance();
