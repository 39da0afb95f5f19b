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
    void Destroy();
    void Signal();
    // Waits until signalled; a signal handler running meanwhile does not end
    // the wait. Returns false (after logging) only when the wait failed.
    bool WaitForSignal();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};

// Not recursive. An uncontended lock costs one atomic add; a waiter is handed
// the lock by exactly one signal from the unlocking thread.
class SemaphoreMutex
{
public:
    void Lock();
    void Unlock();

private:
    std::atomic<int> m_Counter{0};
    Semaphore m_Semaphore;
};
