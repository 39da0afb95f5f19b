// Engine threads over POSIX threads: start, priority, join and sleep. Every
// thread is attached to the allocator router while its entry function runs.
#include "runtime/core/threads/Thread.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"

#include <cmath>
#include <sched.h>

// Longer sleeps than this (about 31 years) are taken as bad input.
static const double kMaxSleepSeconds = 1.0e9;

Thread::Thread() {}

// The owner joins before destroying a thread.
Thread::~Thread() {}

void* Thread::StartRoutine(void* data)
{
    Thread* thread = static_cast<Thread*>(data);
    AllocatorRouterInstance()->AttachThread(0);
    const int result = thread->m_EntryFunction(thread->m_UserData);
    thread->m_Running.store(false, std::memory_order_seq_cst);
    AllocatorRouterInstance()->DetachThread();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

void Thread::Start(EntryFunction entry, void* userData, int stackSize, int processor)
{
    m_QuitRequested.store(false, std::memory_order_release);
    m_UserData = userData;
    m_EntryFunction = entry;
    m_Processor = processor;
    m_Running.store(true, std::memory_order_release);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    const int result = pthread_create(&m_Thread, &attributes, StartRoutine, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        // Left running, the thread would look busy forever to whoever polls it.
        LogStringFormat(kLogModeError, 0, "Failed to create a thread (error:%d)", result);
        m_Thread = 0;
        m_Running.store(false, std::memory_order_release);
        return;
    }

    int policy = SCHED_OTHER;
    sched_param parameters = {};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void Thread::Join(int signalQuit)
{
    if (m_Running.load(std::memory_order_acquire) && signalQuit == 1)
        m_QuitRequested.store(true, std::memory_order_release);
    JoinPlatformThread();
    m_Running.store(false, std::memory_order_release);
}

void Thread::JoinPlatformThread()
{
    if (m_Thread != 0 && pthread_equal(m_Thread, pthread_self()))
        LogStringFormat(kLogModeError, 0, "***Thread '%s' tried to join itself!***", m_Name != nullptr ? m_Name : "");
    if (m_Thread == 0)
        return;
    const int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
        LogStringFormat(kLogModeError, 0, "Error joining threads: %d", result);
    m_Thread = 0;
}

void Thread::ChangePriority(int priority)
{
    if (!m_Running.load(std::memory_order_acquire) || priority == m_Priority)
        return;
    m_Priority = priority;
    ApplyPriority();
}

int Thread::PriorityTarget(int priority, int defaultPriority, int minPriority, int maxPriority)
{
    switch (priority)
    {
        case kHighPriority: return maxPriority;
        case kNormalPriority: return defaultPriority;
        case kBelowNormalPriority: return minPriority + (defaultPriority - minPriority) / 2;
        default: return minPriority;
    }
}

void Thread::ApplyPriority()
{
    if (m_Thread == 0)
        return;
    int policy = SCHED_OTHER;
    sched_param parameters = {};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        LogString(kLogModeError, "pthread_getschedparam(m_Thread, &policy, &param)");

    const int target = PriorityTarget(m_Priority, m_DefaultPriority, sched_get_priority_min(policy),
                                      sched_get_priority_max(policy));
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &parameters) != 0)
        LogString(kLogModeError, "pthread_setschedparam(m_Thread, policy, &param)");
}

timespec Thread::SleepDuration(double seconds)
{
    timespec request = {};
    // Durations beyond what the whole-second count holds (or not numbers) are
    // no sleep at all rather than an undefined conversion.
    if (!(std::fabs(seconds) < kMaxSleepSeconds))
        return request;
    float whole = (float)seconds;
    if (whole < 0.0f)
        whole -= 0.99999994f;
    long wholeSeconds = (long)whole;
    long nanoseconds = (long)((seconds - (double)wholeSeconds) * 1000000.0) * 1000L;
    // Single precision rounds long durations up to the next second; the
    // remainder is then negative and nanosleep would refuse to sleep at all.
    if (nanoseconds < 0)
    {
        wholeSeconds -= 1;
        nanoseconds += 1000000000L;
    }
    request.tv_sec = (time_t)wholeSeconds;
    request.tv_nsec = nanoseconds;
    return request;
}

void Thread::SleepSeconds(double seconds)
{
    const timespec request = SleepDuration(seconds);
    nanosleep(&request, nullptr);
}
