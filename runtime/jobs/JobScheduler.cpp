// Job groups and the worker loop. Jobs are claimed in runs with a
// compare-and-swap on the group's next-job cursor and counted off in runs,
// so that tiny jobs do not make every thread fight over one counter per job;
// the scheduler lock only serializes opening groups and the count of workers
// standing on each group.
#include "runtime/jobs/JobScheduler.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/device/DeviceInfo.h"

#include <new>

namespace
{
const char* const kTooManyJobGroups = "JobScheduler: too many job groups";
const char* const kInvalidJobGroupID = "Invalid job group ID";
const char* const kJobGroupFull = "JobScheduler: more jobs queued than the job group was opened for";
const char* const kNoJobArray =
    "JobScheduler: no memory for the jobs of a group opened for %d jobs; jobs beyond %d run on the queueing thread";
const char* const kWorkerThreadName = "QortaWorker";

const int kJobArrayStep = 256;
const int kMaxWorkers = 128;
const int kGlobalGroupCount = 16;

enum GroupState : int32_t
{
    kGroupFree = 0,
    kGroupOpen = 1,
};

// Until its finish says how many jobs the group got, its unfinished count
// carries this bias, so no run of finished jobs can bring it to 0 early.
const int64_t kOpenGroupBias = int64_t(1) << 40;

// A claim takes about an eighth of a thread's share of the untaken jobs:
// big enough that tiny jobs cost little more than their calls, small enough
// that the last runs spread over every thread.
const int kMaxJobsPerClaim = 64;
const int kClaimShareDivisor = 8;
// Once the group's runs tell how long its jobs take, a claim holds at least
// this much work (but never more than one thread's share of what is left):
// a thread that runs tiny jobs pulls their cache lines over from the
// queueing thread, which costs more than the jobs unless the run is long.
const double kMinSecondsPerClaim = 16e-6;
// Jobs shorter than this on average are tiny: moving one to another thread
// costs about as much as running it, and taking them while the owner still
// writes the job array slows its writes. Workers leave tiny jobs to the owner
// until its finish, and then help only when that much work is left. The
// owner, alone with them, claims small runs, so that a run that shows the
// average wrong lets the workers in again.
const double kTinyJobSeconds = 100e-9;
const double kMinTinyWorkToShare = 64e-6;
const int kMaxOwnerClaimWhileAlone = 256;
// A worker that stays on a group while its owner is still queueing waits for
// a batch of this many jobs (or for its patience to run out) before it
// claims: claiming each job the moment it is published would pull the
// owner's cache lines away once per job. A power of two.
const int kBatchWhileQueueing = 64;
const double kBatchPatienceSeconds = 10e-6;
// Jobs at least this long on average hold a claim's worth of work in fewer
// jobs than a batch: waiting for a batch would only idle the workers while
// the owner queues, and a look at the owner's count per job costs little
// beside such a job. The owner publishes every one of them, and workers
// claim them as soon as a claim's worth (often one job) is there.
const double kLongJobSeconds = kMinSecondsPerClaim / kBatchWhileQueueing;

// How long an idle worker polls before it sleeps, and when a sleeping worker
// looks once more for a job whose publication crossed its announcement (far
// longer than a store takes to become visible). A worker that has just been
// busy for longer polls about as long as it was busy, up to the longer
// limit: long jobs tend to come in groups issued one after another with a
// little main-thread work between them, and a wake from the semaphore costs
// the next group tens of microseconds (far more on a loaded machine), while
// the polling costs at most about as much as the work it follows.
const double kIdleSpinSeconds = 50e-6;
const double kMaxIdleSpinSeconds = 250e-6;
const double kSleepRecheckSeconds = 200e-6;
// How long a finishing thread polls for the workers' last runs before it
// sleeps: at least this, and up to two average jobs of the group (within the
// longer limit), so that a group of long jobs does not pay a wake for its
// last run.
const double kFinishSpinSeconds = 20e-6;
const double kMaxFinishSpinSeconds = 200e-6;
// About a microsecond between looks, so that waiting workers seldom take the
// lines the queueing thread writes. Idle workers, which look at every group,
// look every 8 µs: their looks pull the lines an owner writes, and at 4 µs a
// short group's round trip already costs a sixth more. An idle worker that
// was just busy for longer than the shortest idle poll looks as often as a
// waiting one: the next group of long jobs is likely close behind, each of
// its workers starts only at its next look, and beside such jobs the looks
// cost little.
const double kSpinRoundSeconds = 1e-6;
const double kIdleSpinRoundSeconds = 8e-6;
// How long, and how often, a thread that finds the scheduler lock held tries
// it again before it waits on it (see LockSpinningFirst).
const double kLockSpinSeconds = 5e-6;
const double kLockSpinRoundSeconds = 0.1e-6;
// The finishing thread looks four times as often: its group is done the
// moment the last run ticks off, and the line it reads moves only once a run.
const double kFinishSpinRoundSeconds = 0.25e-6;

inline void CpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls the condition once a round until it holds (true) or the time is up
// (false). The rounds are timed, not counted in pauses: a pause takes from a
// few to about thirty nanoseconds, depending on the processor.
template<class Condition>
bool SpinUntil(const Condition& condition, double seconds, double roundSeconds = kSpinRoundSeconds)
{
    double now = MonotonicSeconds();
    const double end = now + seconds;
    for (;;)
    {
        if (condition())
            return true;
        if (now > end)
            return false;
        const double nextLook = now + roundSeconds;
        do
        {
            CpuPause();
            now = MonotonicSeconds();
        } while (now < nextLook);
    }
}

// The scheduler lock is held for a fraction of a microsecond, and workers
// often want it at the same moment (a group's first jobs are published to
// all of them at once). Waiting on the lock's semaphore would put each late
// one to sleep in the kernel and wake it microseconds later, and make every
// unlock pay for a wake: a thread polls the lock for kLockSpinSeconds first.
void LockSpinningFirst(SemaphoreMutex& lock)
{
    // A free lock is taken without a look at the clock.
    if (lock.TryLock() || SpinUntil([&lock] { return lock.TryLock(); }, kLockSpinSeconds, kLockSpinRoundSeconds))
        return;
    lock.Lock();
}

JobScheduler* gJobScheduler = nullptr;

// The average job length last measured for a job function, in a small
// direct-mapped table shared by all schedulers: owners read it when a group
// gets its first job and write it when the group is finished. A lost or
// stale entry only costs the group its head start.
struct JobLengthHint
{
    std::atomic<JobFunction> function{nullptr};
    std::atomic<int64_t> picosecondsPerJob{0};
};
const int kJobLengthHintCount = 64;
const int kMinJobsForLengthHint = 1024;
JobLengthHint gJobLengthHints[kJobLengthHintCount];

JobLengthHint& HintSlotFor(JobFunction function)
{
    return gJobLengthHints[((uintptr_t)function >> 4) % kJobLengthHintCount];
}

// Only tiny jobs are told ahead: longer ones spread best from single-job
// claims until their own group has measured them.
int64_t JobLengthHintFor(JobFunction function)
{
    JobLengthHint& hint = HintSlotFor(function);
    const int64_t picoseconds = hint.picosecondsPerJob.load(std::memory_order_relaxed);
    if (hint.function.load(std::memory_order_relaxed) != function || picoseconds >= (int64_t)(kTinyJobSeconds * 1e12))
        return 0;
    return picoseconds;
}

bool JobsRanLong(JobFunction function)
{
    JobLengthHint& hint = HintSlotFor(function);
    return hint.function.load(std::memory_order_relaxed) == function &&
           hint.picosecondsPerJob.load(std::memory_order_relaxed) >= (int64_t)(kLongJobSeconds * 1e12);
}

void RecordJobLength(JobFunction function, int64_t nanoseconds, int32_t jobs)
{
    if (function == nullptr || jobs <= 0)
        return;
    JobLengthHint& hint = HintSlotFor(function);
    hint.function.store(function, std::memory_order_relaxed);
    hint.picosecondsPerJob.store(nanoseconds * 1000 / jobs, std::memory_order_relaxed);
}
} // namespace

struct JobScheduler::JobInfo
{
    JobFunction function;
    void* userData;
    int* result;
};

// What the owner reads for every job, the count it publishes, the cursor
// every thread claims from, the count the runs are ticked off from and the
// workers' bookkeeping each sit on their own cache line.
struct alignas(64) JobScheduler::JobGroup
{
    std::atomic<int32_t> state{kGroupFree};
    std::atomic<bool> finishing{false}; // the owner is in the finish
    std::atomic<bool> knownTiny{false};  // the first job's function ran tiny last time
    // The first job's function ran long last time, or a run of this use did:
    // the owner publishes every job, and workers claim without batches.
    std::atomic<bool> knownLong{false};
    // The owner may queue up to jobCount jobs; the first jobCapacity of them
    // fit in the job array (fewer only when the array could not grow).
    int32_t jobCount = 0;
    int32_t jobCapacity = 0;
    int32_t jobsRunByOwner = 0; // queued past the capacity, so run at once
    JobInfo* jobs = nullptr;
    Semaphore doneSemaphore;

    // Written by the owner for every job; every read by another thread costs
    // the owner's next write a trip to that thread's cache.
    alignas(64) std::atomic<int32_t> queuedJobs{0};
    // The queued count again, written once per batch (and while the workers
    // are short of jobs): what waiting and idle workers poll.
    alignas(64) std::atomic<int32_t> queuedBatches{0};
    alignas(64) std::atomic<int32_t> nextJob{0};
    // Bias (until the finish) + queued - finished.
    alignas(64) std::atomic<int64_t> unfinished{0};
    // What the runs of this use of the group measured, for the average job length.
    std::atomic<int64_t> measuredNanoseconds{0};
    std::atomic<int32_t> measuredJobs{0};
    // Until a run of this use ends: what the last group of the same first job
    // function measured per job (0: nothing known), so that a group of tiny
    // jobs is known as one from its first job on.
    std::atomic<int64_t> priorPicosecondsPerJob{0};
    JobFunction firstFunction = nullptr;
    // Raised only under the scheduler lock; a worker steps off without it.
    alignas(64) std::atomic<int32_t> activeWorkers{0};

    // Average seconds per job so far; before the first run ends, what the
    // last group of the same job function measured (0 when nothing is known).
    double SecondsPerJob() const
    {
        const int32_t jobs = measuredJobs.load(std::memory_order_relaxed);
        if (jobs > 0)
            return measuredNanoseconds.load(std::memory_order_relaxed) * 1e-9 / jobs;
        return priorPicosecondsPerJob.load(std::memory_order_relaxed) * 1e-12;
    }

    // The smallest claim worth making out of `available` untaken jobs.
    int MinimumClaim(bool batched, int available, int threads) const
    {
        int minimum = 1;
        const double perJob = SecondsPerJob();
        if (perJob > 0.0 && perJob < kMinSecondsPerClaim)
        {
            const double byTime = kMinSecondsPerClaim / perJob;
            const int share = available / threads;
            minimum = byTime < share ? (int)byTime : (share > 1 ? share : 1);
        }
        if (!batched || minimum >= kBatchWhileQueueing)
            return minimum;
        // Long jobs need no batch; a measured average overrules the hint.
        const bool longJobs = perJob > 0.0 ? perJob >= kLongJobSeconds : knownLong.load(std::memory_order_relaxed);
        return longJobs ? minimum : kBatchWhileQueueing;
    }

    // Jobs known to be tiny from the start stay with the owner while it
    // queues: a worker need not even look at the counts the owner writes.
    bool KeptByQueueingOwner() const
    {
        return knownTiny.load(std::memory_order_relaxed) && !finishing.load(std::memory_order_relaxed);
    }

    // Whether a worker may help with this group's untaken jobs now.
    bool WorkersMayClaim(bool queueing, int untaken) const
    {
        const double perJob = SecondsPerJob();
        if (perJob == 0.0 || perJob >= kTinyJobSeconds)
            return true;
        return !queueing && untaken * perJob >= kMinTinyWorkToShare;
    }

    // Old jobs are all finished: nothing needs to move. Keeps the old array
    // when a bigger one cannot be had.
    bool Reserve(int count, MemoryLabel label)
    {
        if (count <= jobCapacity)
            return true;
        size_t capacity = ((size_t)count + kJobArrayStep - 1) / kJobArrayStep * kJobArrayStep;
        void* block = LabelAllocAligned(sizeof(JobInfo) * capacity, alignof(JobInfo), label,
                                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (block == nullptr)
            return false;
        LabelFree(jobs, label);
        jobs = static_cast<JobInfo*>(block);
        jobCapacity = (int32_t)capacity;
        return true;
    }
};

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor, MemoryLabel jobArrayLabel)
    : m_JobArrayLabel(jobArrayLabel)
{
    m_GroupCount = groupCount > 0 ? groupCount : 0;
    m_WorkerCount = workerCount > 0 ? workerCount : 0;

    if (m_GroupCount > 0)
    {
        // A constructor cannot report a failure: without its groups and
        // workers the scheduler could not run a job, so the process ends.
        m_Groups = static_cast<JobGroup*>(LabelAllocOrAbort(sizeof(JobGroup) * (size_t)m_GroupCount, kMemThread,
                                                            alignof(JobGroup), __FILE__, __LINE__));
        for (int i = 0; i < m_GroupCount; ++i)
            new (&m_Groups[i]) JobGroup();
    }

    if (m_WorkerCount > 0)
    {
        m_Workers = static_cast<Thread*>(
            LabelAllocOrAbort(sizeof(Thread) * (size_t)m_WorkerCount, kMemThread, 16, __FILE__, __LINE__));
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
    {
        LabelFree(m_Groups[i].jobs, m_JobArrayLabel);
        m_Groups[i].~JobGroup();
    }
    LabelFree(m_Groups, kMemThread);
    m_Groups = nullptr;
}

bool JobScheduler::IsOpenGroup(JobGroupID group) const
{
    return IsValidGroup(group) && m_Groups[group].state.load() == kGroupOpen;
}

JobGroupID JobScheduler::OpenJobGroup(int jobCount)
{
    if (jobCount < 0)
        jobCount = 0;
    LockSpinningFirst(m_Lock);
    // Prefer a group whose job array already holds the jobs, then one no
    // worker still stands on, so that the open does not wait. A worker only
    // lingers on a finished group until its next search: waiting for it to
    // step off beats growing the array of a group never used that much, which
    // a worker lingering on the last group would otherwise make every so
    // often, whenever the race went the other way.
    int chosen = -1;
    for (int pass = 0; pass < 4 && chosen < 0; ++pass)
    {
        const bool mustHoldJobs = pass < 2, mustBeLeft = pass == 0 || pass == 2;
        for (int i = 0; i < m_GroupCount; ++i)
        {
            const JobGroup& group = m_Groups[i];
            if (group.state.load() != kGroupFree || (mustBeLeft && group.activeWorkers != 0) ||
                (mustHoldJobs && group.jobCapacity < jobCount))
                continue;
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
    {
        m_Lock.Unlock();
        LogString(kLogModeError, kTooManyJobGroups);
        return -1;
    }

    JobGroup& group = m_Groups[chosen];
    group.state.store(kGroupOpen);
    // Workers left over from the group's previous use step off it under the lock.
    while (group.activeWorkers != 0)
    {
        m_Lock.Unlock();
        m_Lock.Lock();
    }
    group.nextJob.store(0);
    group.queuedJobs.store(0);
    group.queuedBatches.store(0);
    group.finishing.store(false);
    group.measuredNanoseconds.store(0);
    group.measuredJobs.store(0);
    group.priorPicosecondsPerJob.store(0);
    group.knownTiny.store(false);
    group.knownLong.store(false);
    group.firstFunction = nullptr;
    group.unfinished.store(kOpenGroupBias);
    const bool reserved = group.Reserve(jobCount, m_JobArrayLabel);
    group.jobCount = jobCount;
    group.jobsRunByOwner = 0;
    m_Lock.Unlock();
    if (!reserved)
        LogStringFormat(kLogModeError, 0, kNoJobArray, jobCount, group.jobCapacity);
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
    if (!IsOpenGroup(groupID))
    {
        LogString(kLogModeError, kInvalidJobGroupID);
        return 0;
    }

    JobGroup& group = m_Groups[groupID];
    // Only the group's owner queues, so the queued count cannot move under us.
    int index = group.queuedJobs.load(std::memory_order_relaxed);
    if (index + group.jobsRunByOwner >= group.jobCount)
    {
        LogString(kLogModeError, kJobGroupFull);
        return 0;
    }
    if (index >= group.jobCapacity)
    {
        // The array could not grow at the open (reported there): the job
        // still runs, here and now, as it would without workers.
        ++group.jobsRunByOwner;
        int value = function(userData);
        if (result != nullptr)
            *result = value;
        return 1;
    }
    if (index == 0)
    {
        group.firstFunction = function;
        // Only a big group is told ahead: there the owner's queueing suffers
        // from workers looking on, and a function that ran tiny last time but
        // not now loses little, since its first run at the finish measures it.
        const int64_t prior = group.jobCount >= kMinJobsForLengthHint ? JobLengthHintFor(function) : 0;
        group.priorPicosecondsPerJob.store(prior, std::memory_order_relaxed);
        group.knownTiny.store(prior > 0, std::memory_order_relaxed);
        group.knownLong.store(JobsRanLong(function), std::memory_order_relaxed);
    }
    group.jobs[index] = JobInfo{function, userData, result};
    // Publishes the job. Not a full barrier: that would stall the queueing
    // thread on every job line the workers read last time. A worker that
    // announces its sleep just as this store is on its way may miss the job
    // and we its announcement; it looks again after a short timed sleep.
    group.queuedJobs.store(index + 1, std::memory_order_release);
    // Waiting and idle workers poll the batch count: it moves once per batch,
    // and on every job while the workers have (nearly) run out, so that a
    // group of a few long jobs spreads at once; on every long job.
    if (group.knownLong.load(std::memory_order_relaxed) || ((index + 1) & (kBatchWhileQueueing - 1)) == 0 ||
        index + 1 - group.nextJob.load(std::memory_order_relaxed) <= m_WorkerCount)
        group.queuedBatches.store(index + 1, std::memory_order_release);
    if (m_SleepingWorkers.load() > 0)
    {
        const int untaken = index + 1 - group.nextJob.load();
        if (group.WorkersMayClaim(true, untaken))
            WakeWorkers(untaken);
    }
    return 1;
}

void JobScheduler::FinishJobGroup(JobGroupID groupID)
{
    // A free group has no owner: finishing it (twice, or never opened) would wait forever.
    if (!IsOpenGroup(groupID))
    {
        LogString(kLogModeError, kInvalidJobGroupID);
        return;
    }

    JobGroup& group = m_Groups[groupID];
    // The bias goes and the number of queued jobs takes its place: what is
    // left is exactly the jobs still to finish, and whoever finishes the last
    // of them signals.
    const int64_t settle = (int64_t)group.queuedJobs.load(std::memory_order_relaxed) - kOpenGroupBias;
    if (group.unfinished.fetch_add(settle) + settle != 0)
    {
        group.finishing.store(true);
        // Jobs kept back while we queued may now go to sleeping workers.
        const int untaken = group.queuedJobs.load() - group.nextJob.load();
        if (m_SleepingWorkers.load() > 0 && group.WorkersMayClaim(false, untaken))
            WakeWorkers(untaken / group.MinimumClaim(false, untaken, m_WorkerCount + 1));
        m_LastGroup.store(groupID);
        int first, count;
        while (TakeJobs(group, kOwnerClaim, first, count))
            RunJobs(group, first, count);
        // The last runs are usually short: polling a little spares the sleep
        // and wake of the semaphore, whose signal (given or on its way) is
        // then taken without blocking.
        const double lastRunSeconds = 2.0 * group.SecondsPerJob();
        const double finishSpin = lastRunSeconds < kFinishSpinSeconds      ? kFinishSpinSeconds
                                  : lastRunSeconds > kMaxFinishSpinSeconds ? kMaxFinishSpinSeconds
                                                                           : lastRunSeconds;
        SpinUntil([&] { return group.unfinished.load() == 0; }, finishSpin, kFinishSpinRoundSeconds);
        group.doneSemaphore.WaitForSignal();
    }
    RecordJobLength(group.firstFunction, group.measuredNanoseconds.load(std::memory_order_relaxed),
                    group.measuredJobs.load(std::memory_order_relaxed));
    group.jobCount = 0;
    group.state.store(kGroupFree);
}

bool JobScheduler::TakeJobs(JobGroup& group, ClaimKind kind, int& first, int& count) const
{
    const int threads = m_WorkerCount + 1;
    int next = group.nextJob.load();
    for (;;)
    {
        const bool queueing = !group.finishing.load();
        const bool batched = kind == kWorkerBatchClaim && queueing;
        if (kind != kOwnerClaim && group.KeptByQueueingOwner())
            return false;
        if (batched)
        {
            const int hinted = group.queuedBatches.load() - next;
            if (hinted < group.MinimumClaim(true, hinted, threads) || !group.WorkersMayClaim(true, hinted))
                return false;
        }
        const int available = group.queuedJobs.load() - next;
        if (available <= 0)
            return false;
        const bool workersMayClaim = group.WorkersMayClaim(queueing, available);
        if (kind != kOwnerClaim && !workersMayClaim)
            return false;
        int claim = available / (threads * kClaimShareDivisor);
        claim = claim > kMaxJobsPerClaim ? kMaxJobsPerClaim : claim;
        const int minimum = group.MinimumClaim(batched, available, threads);
        claim = claim < minimum ? minimum : claim;
        if (!workersMayClaim && claim > kMaxOwnerClaimWhileAlone)
            claim = kMaxOwnerClaimWhileAlone;
        claim = claim > available ? available : claim;
        if (group.nextJob.compare_exchange_weak(next, next + claim))
        {
            first = next;
            count = claim;
            return true;
        }
    }
}

void JobScheduler::MeasureJobsAs(double secondsPerJob)
{
    m_PicosecondsPerJobMeasured.store(secondsPerJob > 0.0 ? (int64_t)(secondsPerJob * 1e12) : 0);
}

void JobScheduler::RunJobs(JobGroup& group, int first, int count) const
{
    const double begin = MonotonicSeconds();
    for (int index = first; index < first + count; ++index)
    {
        const JobInfo& job = group.jobs[index];
        int value = job.function(job.userData);
        if (job.result != nullptr)
            *job.result = value;
    }
    const int64_t fixedPicoseconds = m_PicosecondsPerJobMeasured.load(std::memory_order_relaxed);
    const int64_t nanoseconds = fixedPicoseconds > 0 ? fixedPicoseconds * count / 1000
                                                     : (int64_t)((MonotonicSeconds() - begin) * 1e9);
    const int64_t measured = group.measuredNanoseconds.fetch_add(nanoseconds, std::memory_order_relaxed) + nanoseconds;
    const int32_t jobs = group.measuredJobs.fetch_add(count, std::memory_order_relaxed) + count;
    // The average so far, so that one slow run of short jobs does not count;
    // written once per use, so the owner's line moves once.
    if (measured >= (int64_t)(kLongJobSeconds * 1e9) * jobs && !group.knownLong.load(std::memory_order_relaxed))
        group.knownLong.store(true, std::memory_order_relaxed);
    // The full-barrier decrement publishes the results: the finishing thread
    // reads the count (or the done semaphore) before it returns.
    if (group.unfinished.fetch_sub(count) - count == 0)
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

int JobScheduler::FindGroupWithJobs(int currentGroup, bool exact, int& first, int& count)
{
    if (currentGroup >= 0)
        m_Groups[currentGroup].activeWorkers.fetch_sub(1);
    // Most searches find nothing: only a likely one takes the lock, which the
    // owners need to open their groups.
    if (!AnyUntakenJob(exact))
        return -1;
    LockSpinningFirst(m_Lock);
    int found = -1;
    int start = m_LastGroup.load();
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int candidate = (start + i) % m_GroupCount;
        if (TakeJobs(m_Groups[candidate], kWorkerClaim, first, count))
        {
            m_Groups[candidate].activeWorkers.fetch_add(1);
            m_LastGroup.store(candidate);
            found = candidate;
            break;
        }
    }
    m_Lock.Unlock();
    return found;
}

bool JobScheduler::AnyUntakenJob(bool exact) const
{
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const JobGroup& group = m_Groups[i];
        if (group.KeptByQueueingOwner())
            continue;
        const bool finishing = group.finishing.load();
        const int queued = exact || finishing ? group.queuedJobs.load() : group.queuedBatches.load();
        const int untaken = queued - group.nextJob.load();
        if (untaken > 0 && group.WorkersMayClaim(!finishing, untaken))
            return true;
    }
    return false;
}

bool JobScheduler::SpinUntilUntakenJob(double busySeconds) const
{
    const double seconds = busySeconds < kIdleSpinSeconds      ? kIdleSpinSeconds
                           : busySeconds > kMaxIdleSpinSeconds ? kMaxIdleSpinSeconds
                                                               : busySeconds;
    return SpinUntil([this] { return m_Quit.load() != 0 || AnyUntakenJob(false); }, seconds,
                     busySeconds > kIdleSpinSeconds ? kSpinRoundSeconds : kIdleSpinRoundSeconds);
}

bool JobScheduler::BatchReady(const JobGroup& group) const
{
    if (group.KeptByQueueingOwner())
        return false;
    const int hinted = group.queuedBatches.load() - group.nextJob.load();
    return hinted >= group.MinimumClaim(true, hinted, m_WorkerCount + 1) && group.WorkersMayClaim(true, hinted);
}

void JobScheduler::WaitForBatch(int groupID) const
{
    const JobGroup& group = m_Groups[groupID];
    SpinUntil(
        [&] {
            // Another group's work, a finish or a free group end the wait.
            return m_Quit.load() != 0 || m_LastGroup.load() != groupID || group.state.load() != kGroupOpen ||
                   group.finishing.load() ||
                   BatchReady(group);
        },
        kBatchPatienceSeconds);
}
void JobScheduler::WithdrawSleep()
{
    // When a waker already took the announcement, its signal stays pending
    // and only lets one later wait return at once.
    int32_t sleeping = m_SleepingWorkers.load();
    while (sleeping > 0 && !m_SleepingWorkers.compare_exchange_weak(sleeping, sleeping - 1))
    {
    }
}

int JobScheduler::WorkerLoop(void* userData)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(userData);
    int currentGroup = -1;
    // Set when the exact look before a sleep found jobs: the batch count of
    // an owner that stopped queueing between two batches never shows them.
    bool searchExactly = false;
    // When the worker's current stretch of running jobs began (< 0: idle).
    double busySince = -1.0;
    while (scheduler.m_Quit.load() == 0)
    {
        int first = 0, count = 0;
        bool found = false;
        if (currentGroup >= 0 && currentGroup == scheduler.m_LastGroup.load())
        {
            // While the owner is still queueing, the worker stays on the
            // group and takes its jobs in batches, without the lock.
            JobGroup& group = scheduler.m_Groups[currentGroup];
            found = scheduler.TakeJobs(group, kWorkerBatchClaim, first, count);
            if (!found)
            {
                scheduler.WaitForBatch(currentGroup);
                found = scheduler.TakeJobs(group, kWorkerClaim, first, count);
            }
        }
        if (!found)
        {
            currentGroup = scheduler.FindGroupWithJobs(currentGroup, searchExactly, first, count);
            found = currentGroup >= 0;
            searchExactly = false;
        }
        if (found)
        {
            if (busySince < 0.0)
                busySince = MonotonicSeconds();
            scheduler.RunJobs(scheduler.m_Groups[currentGroup], first, count);
            continue;
        }
        const double busySeconds = busySince < 0.0 ? 0.0 : MonotonicSeconds() - busySince;
        busySince = -1.0;
        if (scheduler.SpinUntilUntakenJob(busySeconds))
            continue;
        // Announce the sleep before the last look, so that a job queued
        // meanwhile is seen here, wakes us, or is seen at the timed look.
        scheduler.m_SleepingWorkers.fetch_add(1);
        if (scheduler.AnyUntakenJob(true))
        {
            scheduler.WithdrawSleep();
            searchExactly = true;
            continue;
        }
        if (scheduler.m_IdleSemaphore.WaitForSignal(kSleepRecheckSeconds))
            continue;
        if (scheduler.AnyUntakenJob(true))
        {
            scheduler.WithdrawSleep();
            searchExactly = true;
            continue;
        }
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

void CreateJobSchedulerWithWorkers(int workers)
{
    if (gJobScheduler != nullptr)
        return;
    workers = workers < 0 ? 0 : workers > kMaxWorkers ? kMaxWorkers : workers;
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
