// The light mutex: an atomic count of holders and waiters, and a semaphore
// that hands the lock from the unlocking thread to one waiter.
#include "runtime/core/threads/Semaphore.h"

#include <sched.h>

void SemaphoreMutex::Lock()
{
    if (m_Counter.fetch_add(1, std::memory_order_seq_cst) + 1 == 1)
        return;
    // The lock is ours only once the unlocking thread's signal is taken; a
    // failed wait (already reported) is waited again rather than letting a
    // second thread in beside the holder.
    while (!m_Semaphore.WaitForSignal())
        sched_yield();
}

void SemaphoreMutex::Unlock()
{
    if (m_Counter.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        m_Semaphore.Signal();
}
