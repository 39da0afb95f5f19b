// The loading thread's loop, the main thread's step and the waits built on
// it. Lock order: the loading thread takes the operation lock before the
// queue lock; the main thread takes the queue lock alone, and the operation
// lock only through AcquireOperationLock, never while holding the queue lock.
#include "runtime/player/PreloadManager.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/PreloadManagerOperation.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/PersistentManager.h"

#include <cstdlib>

namespace
{
const char kLoadingThreadName[] = "QortaPreload";
const int kLoadingThreadStackSize = 0x80000;
const int kLoadingThreadTempAllocatorSize = 0x40000;

// Pauses between the tries of the main thread's waiting loops: 4 ms while the operation lock is
// taken, 10 ms while the loading thread ends.
const double kOperationLockPollSeconds = 0.004;
const double kStopPollSeconds = 0.01;
const double kSingleCoreYieldSeconds = 0.001;

// The single-core generations give the loading thread time in every step.
const int kDeviceGenerationIPhone3GS = 3;
const int kDeviceGenerationIPhone4 = 8;

// Null until the first use and again after DestroyInstance; a later PreloadManagerInstance call
// then makes a new manager.
PreloadManager* gPreloadManager = nullptr;

bool IsSingleCoreDevice()
{
    // 0 (no generation) until the shell gives its identity answers.
    const int code = DeviceGenerationQuery();
    return code == kDeviceGenerationIPhone3GS || code == kDeviceGenerationIPhone4;
}
} // namespace

void WaitForSemaphoreOrStop(Semaphore& semaphore)
{
    if (!semaphore.WaitForSignal())
        abort();
}

void SignalSemaphoreOrStop(Semaphore& semaphore)
{
    if (!semaphore.Signal())
        abort();
}

void ResetSemaphoreOrStop(Semaphore& semaphore)
{
    if (!semaphore.Destroy())
        abort();
    // The outcome of Create is read from IsCreated.
    semaphore.Create();
    if (!semaphore.IsCreated())
        abort();
}

PreloadManager::PreloadManager()
{
    // Only the name is set here. The thread starts in StepMainThread once an operation is queued,
    // so an unused manager has none.
    m_Thread.SetName(kLoadingThreadName);
    // Made by their constructors; the failure is already logged.
    if (!m_FinishSemaphore.IsCreated() || !m_WorkSemaphore.IsCreated())
        abort();
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::DestroyInstance()
{
    if (gPreloadManager == nullptr)
        return;
    // The pointer is cleared last: callbacks that Stop runs and that ask for the manager get this
    // one instead of making a second.
    gPreloadManager->Stop();
    delete gPreloadManager;
    gPreloadManager = nullptr;
}

PreloadManager& PreloadManagerInstance()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = new PreloadManager();
    return *gPreloadManager;
}

void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}

double PreloadManager::IntegrationBudgetSeconds(int priority)
{
    // Seconds per step, not per operation: at 60 frames a second (16.7 ms each) the high
    // priority's 50 ms can take up three frames. A value outside the list gets the below-normal
    // budget.
    switch (priority)
    {
        case Thread::kLowPriority: return 0.002;
        case Thread::kBelowNormalPriority: return 0.004;
        case Thread::kNormalPriority: return 0.010;
        case Thread::kHighPriority: return 0.050;
        default: return 0.004;
    }
}

void PreloadManager::Enqueue(PreloadManagerOperation* operation)
{
    // Taken before the operation is visible in the queue: from then on it can be run, reported and
    // dropped before this call returns.
    operation->AddReference();
    Mutex::AutoLock lock(m_QueueMutex);
    m_HeldOperations.fetch_add(1, std::memory_order_release);
    m_Queue.push_back(operation);
    // Under the queue lock: the loading thread re-creates the semaphore
    // under it, and a signal must not meet a semaphore being re-made.
    SignalSemaphoreOrStop(m_WorkSemaphore);
}

int PreloadManager::ThreadEntry(void* userData)
{
    static_cast<PreloadManager*>(userData)->ThreadLoop();
    return 0;
}

// The queue must not be empty, as entry 0 is read at once. Only a strictly greater priority
// replaces the best, so priorities 0, 2, 2 give index 1.
size_t PreloadManager::FindTopPriorityOperation()
{
    size_t best = 0;
    int bestPriority = m_Queue[0]->QueryPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->QueryPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    return best;
}

void PreloadManager::ThreadLoop()
{
    AllocatorRouterInstance()->SetThreadTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    // The domain was stored by the step that started this thread. Without one the thread stays
    // unattached, and nothing is detached at the end.
    MonoThread* attached = nullptr;
    if (m_DomainToAttach != nullptr)
        attached = ScriptAttachCurrentThread(static_cast<MonoDomain*>(m_DomainToAttach));
    m_DomainToAttach = nullptr;

    // Quit is tested only between operations: one already taken runs to its end, and those still
    // queued are left for Stop to cancel.
    while (!m_Thread.IsQuitSignaled())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            // Signals counted for operations already taken are dropped; one
            // from an enqueue after the reset comes under the same lock and
            // is kept.
            ResetSemaphoreOrStop(m_WorkSemaphore);
            m_QueueMutex.Unlock();
            WaitForSemaphoreOrStop(m_WorkSemaphore);
            continue;
        }
        const size_t index = FindTopPriorityOperation();
        PreloadManagerOperation* operation = m_Queue[index];
        m_Queue.erase(m_Queue.begin() + (std::ptrdiff_t)index);
        // Set under the same lock as the removal; otherwise IsBusy could find the operation
        // neither queued nor current and report idle.
        m_Current = operation;
        m_QueueMutex.Unlock();

        m_OperationMutex.Lock();
        operation->RunOnLoadingThread();
        if (operation->NeedsMainThreadFinish())
        {
            // Stored only after the reading half has returned, so the main thread never finishes a
            // half-read operation. The operation lock is given up for the wait, which lets
            // AcquireOperationLock succeed even while the operation refuses activation. m_Current
            // stays set, so IsBusy still answers true.
            m_Waiting.store(operation, std::memory_order_seq_cst);
            m_OperationMutex.Unlock();
            WaitForSemaphoreOrStop(m_FinishSemaphore);
            m_OperationMutex.Lock();
        }
        // Both changes share one lock, so the operation passes from current to completed without
        // being seen as both or as neither.
        m_QueueMutex.Lock();
        m_Completed.push_back(operation);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_OperationMutex.Unlock();
    }

    if (attached != nullptr)
        ScriptDetachThread(attached);
}

void PreloadManager::StepMainThread(bool force)
{
    if (IsSingleCoreDevice())
        Thread::SleepSeconds(kSingleCoreYieldSeconds);

    if (HoldsOperations())
    {
        // The thread starts here on demand, also after an earlier Stop. The domain must be stored
        // before Start, because the new thread reads it first.
        Mutex::AutoLock lock(m_QueueMutex);
        if (!m_Stopping && !m_Thread.IsRunning() && !m_Queue.empty())
        {
            m_DomainToAttach = ScriptCurrentDomain();
            m_Thread.Start(ThreadEntry, this, kLoadingThreadStackSize);
        }
    }

    if (void (*upload)() = Registered<TextureUploadSlots>().UploadTexturesReadOnLoadingThread)
        upload();
    const SubstanceSystemSlots& substances = Registered<SubstanceSystemSlots>();
    if (substances.IsIdleForCurrentLoad != nullptr && substances.Update != nullptr && !substances.IsIdleForCurrentLoad())
        substances.Update(force);

    // The budget follows the thread's priority, so raising it speeds up both reading and
    // integration, at the cost of longer frames.
    if (PersistentManager* persistent = PersistentManagerPointer())
        persistent->IntegrateThreadedObjects(IntegrationBudgetSeconds(m_Thread.GetPriority()));

    PreloadManagerOperation* waiting = m_Waiting.load(std::memory_order_seq_cst);
    if (waiting != nullptr && (force || waiting->QueryAllowSceneActivation()))
    {
        // Cleared before the finish, so a step made from within it does not run it twice, and
        // before the signal, since the woken thread may store its next waiting operation, which a
        // late null would erase.
        m_Waiting.store(nullptr, std::memory_order_seq_cst);
        waiting->FinishOnMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        SignalSemaphoreOrStop(m_FinishSemaphore);
    }

    // An operation finished just above is reported here only if the loading thread has already
    // moved it to the completed list; otherwise a later step reports it.
    FinishCompletedOperations();
}

void PreloadManager::FinishCompletedOperations()
{
    if (!HoldsOperations())
        return;
    std::vector<PreloadManagerOperation*> completed;
    {
        // Only the swap and the count need the lock: with 3 held and 2 completed, 1 remains.
        // Callbacks run after it is released, so they can enqueue further operations.
        Mutex::AutoLock lock(m_QueueMutex);
        completed.swap(m_Completed);
        m_HeldOperations.fetch_sub(completed.size(), std::memory_order_release);
    }
    for (PreloadManagerOperation* operation : completed)
    {
        operation->Completion().Invoke();
        operation->DropReference();
    }
}

bool PreloadManager::AnyMustFinishThisFrame()
{
    if (!HoldsOperations())
        return false;
    Mutex::AutoLock lock(m_QueueMutex);
    // m_Current stays valid under this lock: its reference is dropped only after it has moved to
    // the completed list and been reported.
    bool any = m_Current != nullptr && m_Current->MustFinishThisFrame();
    for (PreloadManagerOperation* operation : m_Queue)
        any = any || operation->MustFinishThisFrame();
    return any;
}

void PreloadManager::PlayerLoopStep()
{
    if (AnyMustFinishThisFrame())
        WaitUntilIdle();
    else
        StepMainThread(false);
}

void PreloadManager::WaitUntilIdle()
{
    while (IsBusy())
    {
        // Asked anew in each pass, since the must-finish operation may have ended or another been
        // queued. The sleep is skipped while objects await integration, so the budgets run back to
        // back.
        StepMainThread(AnyMustFinishThisFrame());
        PersistentManager* persistent = PersistentManagerPointer();
        if (persistent == nullptr || !persistent->HasPendingIntegration())
            SleepBetweenLoadingPolls();
    }
}

bool PreloadManager::IsBusy()
{
    // A taken lock means an operation is running or the lock is held through AcquireOperationLock.
    // It is released before the queue lock is taken, which keeps the lock order. Operations
    // completed but not yet reported do not count as busy.
    if (!m_OperationMutex.TryLock())
        return true;
    m_OperationMutex.Unlock();
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::AcquireOperationLock()
{
    // Steps instead of blocking, so integration continues and completion callbacks may run inside
    // this call.
    while (!m_OperationMutex.TryLock())
    {
        StepMainThread(false);
        Thread::SleepSeconds(kOperationLockPollSeconds);
    }
}

void PreloadManager::ReleaseOperationLock()
{
    m_OperationMutex.Unlock();
}

void PreloadManager::Stop()
{
    {
        // Under the lock that StepMainThread holds when it tests the flag: the thread may end
        // during a forced step while operations are still queued, and that step must not restart
        // it.
        Mutex::AutoLock lock(m_QueueMutex);
        m_Stopping = true;
    }
    m_Thread.SignalQuit();
    while (m_Thread.IsRunning())
    {
        // The loading thread can be asleep on either semaphore: the forced step releases it from
        // the finish wait, the signal below from the work wait. Both repeat, because a signal sent
        // just before the thread resets the work semaphore is lost.
        StepMainThread(true);
        {
            Mutex::AutoLock lock(m_QueueMutex);
            SignalSemaphoreOrStop(m_WorkSemaphore);
        }
        Thread::SleepSeconds(kStopPollSeconds);
    }
    m_Thread.Join(0);
    FinishCompletedOperations();

    std::vector<PreloadManagerOperation*> cancelled;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        cancelled.swap(m_Queue);
        // Reported by the call above: nothing completes after the join.
        m_Completed.clear();
        m_HeldOperations.fetch_sub(cancelled.size(), std::memory_order_release);
        m_DomainToAttach = nullptr;
        m_Stopping = false;
    }
    // Cancelled outside the lock, each before its reference is dropped, so the operation still
    // exists during its clean-up.
    for (PreloadManagerOperation* operation : cancelled)
    {
        operation->Completion().Cancel();
        operation->DropReference();
    }
}
