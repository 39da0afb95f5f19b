// The light mutex: an atomic count of holders and waiters, and a semaphore
// that hands the lock from the unlocking thread to one waiter.
#include "runtime/core/threads/Semaphore.h"

#include "runtime/core/log/Log.h"

#include <cstdlib>

namespace
{
const char* const kNoSemaphore =
    "SemaphoreMutex: a thread must wait for the lock, but the lock's semaphore could not be created; stopping";
const char* const kSemaphoreFailed =
    "SemaphoreMutex: a thread must wait for the lock, but waiting on the lock's semaphore failed; stopping";

// Waiting again would repeat the failure (and its report) forever, and going
// on without the signal would put a second thread beside the holder.
[[noreturn]] void StopWithoutSemaphore(const char* message)
{
    LogString(kLogModeFatal, message);
    abort();
}
} // namespace

void SemaphoreMutex::Lock()
{
    if (m_Counter.fetch_add(1, std::memory_order_seq_cst) + 1 == 1)
        return;
    // The lock is ours only once the unlocking thread's signal is taken.
    if (!m_Semaphore.IsCreated())
        StopWithoutSemaphore(kNoSemaphore);
    if (!m_Semaphore.WaitForSignal())
        StopWithoutSemaphore(kSemaphoreFailed);
}

bool SemaphoreMutex::TryLock()
{
    // A look first, so that threads polling a held lock leave its line shared.
    int expected = 0;
    return m_Counter.load(std::memory_order_relaxed) == 0 &&
           m_Counter.compare_exchange_strong(expected, 1, std::memory_order_seq_cst);
}

void SemaphoreMutex::Unlock()
{
    if (m_Counter.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        m_Semaphore.Signal();
}
