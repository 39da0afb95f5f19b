// The counting semaphore over POSIX semaphores; every failure is reported
// through the log with one message and otherwise ignored.
#include "runtime/core/threads/Semaphore.h"

#include "runtime/core/log/Log.h"

#include <cerrno>
#include <cmath>
#include <ctime>

// Takes the error as an argument because the calls on a semaphore that was not created report
// EINVAL without any system call having set errno.
static void ReportSemaphoreFailure(const char* verb, int error)
{
    LogStringFormat(kLogModeError, 0, "Failed to %s a semaphore (errno:%d)\n", verb, error);
}

void Semaphore::Create()
{
    if (m_Created)
        return;
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        ReportSemaphoreFailure("open", errno);
        return;
    }
    m_Created = true;
}

bool Semaphore::Destroy()
{
    if (!m_Created)
        return true;
    // Cleared before the system call, so even a failed destroy is not tried again and later
    // signals and waits are refused.
    m_Created = false;
    if (sem_destroy(&m_Semaphore) != 0)
    {
        ReportSemaphoreFailure("close", errno);
        return false;
    }
    return true;
}

bool Semaphore::Signal()
{
    if (!m_Created)
    {
        ReportSemaphoreFailure("post to", EINVAL);
        return false;
    }
    if (sem_post(&m_Semaphore) != 0)
    {
        ReportSemaphoreFailure("post to", errno);
        return false;
    }
    return true;
}

bool Semaphore::WaitForSignal()
{
    if (!m_Created)
    {
        ReportSemaphoreFailure("wait on", EINVAL);
        return false;
    }
    // A signal handler interrupts sem_wait whatever its SA_RESTART flag says;
    // that is no signal of ours, so the wait goes on.
    while (sem_wait(&m_Semaphore) != 0)
    {
        if (errno != EINTR)
        {
            ReportSemaphoreFailure("wait on", errno);
            return false;
        }
    }
    return true;
}

bool Semaphore::WaitForSignal(double timeoutSeconds)
{
    if (!m_Created)
    {
        ReportSemaphoreFailure("wait on", EINVAL);
        return false;
    }
    timespec deadline;
    // An absolute deadline, taken once, so waits resumed after an interruption do not extend the
    // timeout; the monotonic clock ignores changes to the wall clock.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    double whole = 0.0;
    // Negative and NaN timeouts fail the comparison and become 0, which only polls.
    const double fraction = std::modf(timeoutSeconds > 0.0 ? timeoutSeconds : 0.0, &whole);
    deadline.tv_sec += (time_t)whole;
    deadline.tv_nsec += (long)(fraction * 1e9);
    // Both parts are below one second, so one carry is enough: 0.5 s plus 0.75 s becomes 1 s and
    // 250000000 ns.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline) != 0)
    {
        // Running out of time is an expected outcome and is not logged.
        if (errno == ETIMEDOUT)
            return false;
        if (errno != EINTR)
        {
            ReportSemaphoreFailure("wait on", errno);
            return false;
        }
    }
    return true;
}
