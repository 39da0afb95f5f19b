// Job groups and the worker loop. Taking a job is a compare-and-swap on the
// group's next-job index; the scheduler lock only serializes opening groups
// and the count of workers standing on each group.
#include "runtime/core/jobs/JobScheduler.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/ios/DeviceInfo.h"

#include <new>

namespace
{
const char* const kTooManyJobGroups = "JobScheduler: too many job groups";
const char* const kInvalidJobGroupID = "Invalid job group ID";
const char* const kJobGroupFull = "JobScheduler: more jobs queued than the job group was opened for";
const char* const kWorkerThreadName = "QortaWorker";

const int kJobArrayStep = 256;
const int kMaxWorkers = 128;
const int kGlobalGroupCount = 16;
const int kFreeGroup = -1;

JobScheduler* gJobScheduler = nullptr;
}

struct JobScheduler::JobInfo
{
    JobFunction function;
    void* userData;
    int* result;
};

struct JobScheduler::JobGroup
{
    // -1 while free; 1 from the open until the finish, plus one per unfinished job.
    std::atomic<int32_t> pendingCount{kFreeGroup};
    int32_t activeWorkers = 0;
    std::atomic<int32_t> nextJob{0};
    std::atomic<int32_t> queuedJobs{0};
    // The job array is reserved at the open and never grown by QueueJob, so the
    // open's count is the most that may be queued.
    int32_t jobCount = 0;
    int32_t jobCapacity = 0;
    JobInfo* jobs = nullptr;
    Semaphore doneSemaphore;

    ~JobGroup() { LabelFree(jobs, kMemDynamicArray); }

    void Reserve(int count)
    {
        int capacity = (count + kJobArrayStep - 1) / kJobArrayStep * kJobArrayStep;
        if (capacity <= jobCapacity)
            return;
        // Old jobs are all finished: nothing needs to move.
        LabelFree(jobs, kMemDynamicArray);
        jobs = static_cast<JobInfo*>(QORTA_MALLOC(kMemDynamicArray, sizeof(JobInfo) * capacity));
        jobCapacity = capacity;
    }
};

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
{
    m_GroupCount = groupCount > 0 ? groupCount : 0;
    m_WorkerCount = workerCount > 0 ? workerCount : 0;

    if (m_GroupCount > 0)
    {
        m_Groups = static_cast<JobGroup*>(QORTA_MALLOC(kMemThread, sizeof(JobGroup) * m_GroupCount));
        for (int i = 0; i < m_GroupCount; ++i)
            new (&m_Groups[i]) JobGroup();
    }

    if (m_WorkerCount > 0)
    {
        m_Workers = static_cast<Thread*>(QORTA_MALLOC(kMemThread, sizeof(Thread) * m_WorkerCount));
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            Thread* worker = new (&m_Workers[i]) Thread();
            worker->SetName(kWorkerThreadName);
            worker->Start(WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        m_Quit.store(1, std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_IdleSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].Join(1);
        for (int i = m_WorkerCount - 1; i >= 0; --i)
            m_Workers[i].~Thread();
        LabelFree(m_Workers, kMemThread);
        m_Workers = nullptr;
    }
    for (int i = m_GroupCount - 1; i >= 0; --i)
        m_Groups[i].~JobGroup();
    LabelFree(m_Groups, kMemThread);
    m_Groups = nullptr;
}

JobGroupID JobScheduler::OpenJobGroup(int jobCount)
{
    if (jobCount < 0)
        jobCount = 0;
    m_Lock.Lock();
    // Prefer a group no worker still stands on, so that the open does not wait.
    int chosen = -1;
    for (int pass = 0; pass < 2 && chosen < 0; ++pass)
    {
        for (int i = 0; i < m_GroupCount; ++i)
        {
            if (m_Groups[i].pendingCount.load() == kFreeGroup && (pass == 1 || m_Groups[i].activeWorkers == 0))
            {
                chosen = i;
                break;
            }
        }
    }
    if (chosen < 0)
    {
        m_Lock.Unlock();
        LogString(kLogModeError, kTooManyJobGroups);
        return -1;
    }

    JobGroup& group = m_Groups[chosen];
    group.pendingCount.store(1);
    // Workers left over from the group's previous use step off it under the lock.
    while (group.activeWorkers != 0)
    {
        m_Lock.Unlock();
        m_Lock.Lock();
    }
    group.nextJob.store(0);
    group.queuedJobs.store(0);
    group.Reserve(jobCount);
    group.jobCount = jobCount;
    m_Lock.Unlock();
    return chosen;
}

int JobScheduler::QueueJob(JobGroupID groupID, JobFunction function, void* userData, int* result)
{
    if (m_WorkerCount == 0)
    {
        int value = function(userData);
        if (result != nullptr)
            *result = value;
        return 1;
    }
    if (!IsValidGroup(groupID) || m_Groups[groupID].pendingCount.load() < 1)
    {
        LogString(kLogModeError, kInvalidJobGroupID);
        return 0;
    }

    JobGroup& group = m_Groups[groupID];
    // Only the group's owner queues, so the queued count cannot move under us.
    int index = group.queuedJobs.load(std::memory_order_relaxed);
    if (index >= group.jobCount)
    {
        LogString(kLogModeError, kJobGroupFull);
        return 0;
    }
    group.pendingCount.fetch_add(1);
    group.jobs[index] = JobInfo{function, userData, result};
    int queued = group.queuedJobs.fetch_add(1) + 1;
    WakeWorkers(queued - group.nextJob.load());
    return 1;
}

void JobScheduler::FinishJobGroup(JobGroupID groupID)
{
    // A free group has no owner: finishing it (twice, or never opened) would wait forever.
    if (!IsValidGroup(groupID) || m_Groups[groupID].pendingCount.load() == kFreeGroup)
    {
        LogString(kLogModeError, kInvalidJobGroupID);
        return;
    }

    JobGroup& group = m_Groups[groupID];
    if (group.pendingCount.fetch_sub(1) - 1 != 0)
    {
        m_LastGroup.store(groupID);
        int index;
        while (TakeJob(group, index))
            RunJob(group, index);
        group.doneSemaphore.WaitForSignal();
    }
    group.jobCount = 0;
    group.pendingCount.fetch_sub(1);
}

bool JobScheduler::TakeJob(JobGroup& group, int& index)
{
    int next = group.nextJob.load();
    while (next < group.queuedJobs.load())
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1))
        {
            index = next;
            return true;
        }
    }
    return false;
}

void JobScheduler::RunJob(JobGroup& group, int index)
{
    JobInfo job = group.jobs[index];
    int value = job.function(job.userData);
    if (job.result != nullptr)
        *job.result = value;
    // The full-barrier decrement publishes the result: the finishing thread
    // reads the count (or the done semaphore) before it returns.
    if (group.pendingCount.fetch_sub(1) - 1 == 0)
        group.doneSemaphore.Signal();
}

void JobScheduler::WakeWorkers(int count)
{
    for (int i = 0; i < count && m_SleepingWorkers.load() > 0; ++i)
    {
        if (m_SleepingWorkers.fetch_sub(1) - 1 < 0)
        {
            m_SleepingWorkers.fetch_add(1);
            return;
        }
        m_IdleSemaphore.Signal();
    }
}

int JobScheduler::FindGroupWithJob(int currentGroup, int& index)
{
    m_Lock.Lock();
    if (currentGroup >= 0)
        --m_Groups[currentGroup].activeWorkers;
    int found = -1;
    int start = m_LastGroup.load();
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int candidate = (start + i) % m_GroupCount;
        if (TakeJob(m_Groups[candidate], index))
        {
            ++m_Groups[candidate].activeWorkers;
            m_LastGroup.store(candidate);
            found = candidate;
            break;
        }
    }
    m_Lock.Unlock();
    return found;
}

int JobScheduler::WorkerLoop(void* userData)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(userData);
    int currentGroup = -1;
    while (scheduler.m_Quit.load() == 0)
    {
        int index = -1;
        bool found = currentGroup >= 0 && currentGroup == scheduler.m_LastGroup.load() &&
                     TakeJob(scheduler.m_Groups[currentGroup], index);
        if (!found)
        {
            currentGroup = scheduler.FindGroupWithJob(currentGroup, index);
            found = currentGroup >= 0;
        }
        if (found)
        {
            RunJob(scheduler.m_Groups[currentGroup], index);
            continue;
        }
        // Announce the sleep before it, so that a job queued meanwhile still wakes us.
        scheduler.m_SleepingWorkers.fetch_add(1);
        scheduler.m_IdleSemaphore.WaitForSignal();
    }
    return 0;
}

void CreateJobScheduler()
{
    if (gJobScheduler != nullptr)
        return;
    int workers = ProcessorCount() - 1;
    if (workers > kMaxWorkers)
        workers = kMaxWorkers;
    if (workers < 0)
        workers = 0;
    gJobScheduler = QORTA_NEW(JobScheduler, kMemThread)(workers, kGlobalGroupCount, -1);
}

void DestroyJobScheduler()
{
    QORTA_DELETE(gJobScheduler, kMemThread);
    gJobScheduler = nullptr;
}

JobScheduler* JobSchedulerInstance()
{
    return gJobScheduler;
}
