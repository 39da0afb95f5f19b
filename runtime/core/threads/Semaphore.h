// A counting semaphore (initial count 0) and the light SemaphoreMutex built
// from an atomic counter and a semaphore.
#pragma once

#include <atomic>
#include <semaphore.h>

class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Create();
    // False (after logging) when the system refused; callers that cannot go
    // on without the semaphore check it.
    bool Destroy();
    bool Signal();
    // Waits until signalled; a signal handler running meanwhile does not end
    // the wait. Returns false (after logging) only when the wait failed.
    bool WaitForSignal();
    // As WaitForSignal, but gives up after the given time: false then, and
    // (after logging) when the wait failed.
    bool WaitForSignal(double timeoutSeconds);
    // False when the system refused to make it (already reported) or after Destroy.
    bool IsCreated() const { return m_Created; }

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};

// Not recursive. An uncontended lock costs one atomic add; a waiter is handed
// the lock by exactly one signal from the unlocking thread. A contended lock
// whose semaphore could not be made (or stops working) cannot wait: it stops
// the program with one error rather than spin or let two threads in.
class SemaphoreMutex
{
public:
    void Lock();
    // Takes the lock only when it is free (no holder, no waiter); never waits.
    bool TryLock();
    void Unlock();

protected:
    std::atomic<int> m_Counter{0};
    Semaphore m_Semaphore;
};
