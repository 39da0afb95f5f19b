// The loading thread "QortaPreload" and its queue: operations run their
// reading half there in priority order, while the main thread integrates what
// was read within a per-frame budget, finishes operations that need it and
// reports completions.
#pragma once

#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Semaphore.h"
#include "runtime/core/threads/Thread.h"

#include <atomic>
#include <vector>

class PreloadManagerOperation;

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    static void DestroyInstance();

    // Any thread: the manager takes a reference of its own until it reports
    // the operation or cancels it.
    void Enqueue(PreloadManagerOperation* operation);
    // Once per frame: one main-thread step, or, while a queued or running
    // operation must finish this frame, steps until the queue is idle.
    void PlayerLoopStep();
    // Force finishes a waiting operation even when it refuses scene activation.
    void StepMainThread(bool force);
    // Steps until nothing is queued or worked on. A waiting operation that
    // refuses activation is forced while a must-finish operation is queued
    // or running: it would otherwise keep the queue busy for ever.
    void WaitUntilIdle();
    bool IsBusy();
    // Keeps the loading thread out of operations (it finishes the current one
    // first); the main thread goes on integrating while it waits.
    void AcquireOperationLock();
    void ReleaseOperationLock();
    // Ends the loading thread; queued operations are cancelled (their
    // clean-up runs, their completion never). A later step starts it again.
    void Stop();

    int BackgroundLoadingPriority() const { return m_Thread.GetPriority(); }
    // Changes nothing while the loading thread is not running.
    void SetBackgroundLoadingPriority(int priority) { m_Thread.ChangePriority(priority); }
    // The main thread's integration budget for a loading-thread priority.
    static double IntegrationBudgetSeconds(int priority);

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // The operation whose main-thread finish is due, or null.
    PreloadManagerOperation* WaitingOperation() const { return m_Waiting.load(std::memory_order_seq_cst); }

private:
    static int ThreadEntry(void* userData);
    void ThreadLoop();
    // The earliest queued among those of the greatest priority (queue lock held).
    size_t FindTopPriorityOperation();
    void FinishCompletedOperations();
    bool AnyMustFinishThisFrame();
    // Whether any operation is queued, running or waiting to be reported;
    // read without the queue lock, so that an idle frame takes no lock.
    bool HoldsOperations() const { return m_HeldOperations.load(std::memory_order_acquire) != 0; }

    Thread m_Thread;
    Semaphore m_FinishSemaphore;
    Semaphore m_WorkSemaphore;
    Mutex m_QueueMutex;
    Mutex m_OperationMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Completed;
    PreloadManagerOperation* m_Current = nullptr;
    std::atomic<PreloadManagerOperation*> m_Waiting{nullptr};
    // The operations the manager holds a reference to (queued, current or
    // completed and not yet reported). Raised under the queue lock before an
    // operation joins the queue, lowered only on the main thread once the
    // operations have left it: never 0 while one is held.
    std::atomic<size_t> m_HeldOperations{0};
    void* m_DomainToAttach = nullptr;
    // Set while Stop runs: a step then never starts the thread again.
    bool m_Stopping = false;
};

// Creates the manager on first use.
PreloadManager& PreloadManagerInstance();
// Stops the manager when it exists (quit, and before the scripts reload).
void StopPreloadManager();

// The loading thread cannot go on after a failed semaphore call: a wait that
// returned without a signal, or a signal that was never posted, would let it
// run an operation twice or never. The semaphore has logged the failure
// ("Failed to %s a semaphore (errno:%d)"); these stop the program after it.
void WaitForSemaphoreOrStop(Semaphore& semaphore);
void SignalSemaphoreOrStop(Semaphore& semaphore);
// Destroys and makes the semaphore again: its count returns to 0.
void ResetSemaphoreOrStop(Semaphore& semaphore);
