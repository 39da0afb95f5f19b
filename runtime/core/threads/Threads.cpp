// Provisional thread primitives over POSIX; replaced by the full versions.
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/Semaphore.h"
#include "runtime/core/threads/Thread.h"

#include <cerrno>
#include <ctime>

// Wraps POSIX threads, mutexes and semaphores, and keeps one thread's handle for identity checks.
// SemaphoreMutex combines an atomic counter with a semaphore, so an uncontended lock makes no
// semaphore call. Thread::Start stores the entry function and its data in the object, StartRoutine
// runs them on the new thread, and Join waits for it and resets the object.
static ThreadID gMainThreadID;

ThreadID CurrentThreadID() { return pthread_self(); }
void SetCurrentThreadAsMain() { gMainThreadID = pthread_self(); }
ThreadID MainThreadID() { return gMainThreadID; }
bool CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), gMainThreadID) != 0; }

Mutex::Mutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so the owning thread may lock again; each successful lock needs its own Unlock.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}
Mutex::~Mutex() { pthread_mutex_destroy(&m_Mutex); }
void Mutex::Lock() { pthread_mutex_lock(&m_Mutex); }
void Mutex::Unlock() { pthread_mutex_unlock(&m_Mutex); }
bool Mutex::TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }
bool Mutex::IsLocked()
{
    // Probes by taking the mutex, so a hold by the calling thread itself reads as false.
    if (!TryLock())
        return true;
    Unlock();
    return false;
}

void Semaphore::Create()
{
    if (!m_Created)
        m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}
void Semaphore::Destroy()
{
    if (m_Created)
        sem_destroy(&m_Semaphore);
    m_Created = false;
}
void Semaphore::Signal() { sem_post(&m_Semaphore); }
void Semaphore::WaitForSignal()
{
    // A signal handler can interrupt the wait with EINTR; only then is it retried.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void SemaphoreMutex::Lock()
{
    // Raising the counter from 0 to 1 takes the lock at once; from 1 to 2 waits for the holder's
    // signal.
    if (m_Counter.fetch_add(1, std::memory_order_seq_cst) + 1 != 1)
        m_Semaphore.WaitForSignal();
}
void SemaphoreMutex::Unlock()
{
    // A count still above 0 means another thread has announced itself, so one signal lets one
    // waiter through.
    if (m_Counter.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        m_Semaphore.Signal();
}

Thread::Thread() {}
Thread::~Thread() {}

void* Thread::StartRoutine(void* data)
{
    Thread* thread = static_cast<Thread*>(data);
    int result = thread->m_EntryFunction(thread->m_UserData);
    thread->m_Running.store(false, std::memory_order_release);
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

void Thread::Start(EntryFunction entry, void* userData, int stackSize, int processor)
{
    // The new thread reads these fields, so they are set before pthread_create.
    m_QuitRequested = false;
    m_UserData = userData;
    m_EntryFunction = entry;
    m_Processor = processor;
    m_Running = true;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    pthread_create(&m_Thread, &attributes, StartRoutine, this);
    pthread_attr_destroy(&attributes);
}

void Thread::Join(int signalQuit)
{
    if (m_Running && signalQuit == 1)
        m_QuitRequested = true;
    if (m_Thread)
        pthread_join(m_Thread, nullptr);
    // Zeroed so that a second Join skips pthread_join, which may run only once per thread.
    m_Thread = 0;
    m_Running = false;
}

void Thread::ChangePriority(int priority) { m_Priority = priority; }

void Thread::SleepSeconds(double seconds)
{
    timespec request;
    request.tv_sec = (time_t)seconds;
    // The fraction becomes nanoseconds: 1.25 gives 1 second and 250000000 ns.
    request.tv_nsec = (long)((seconds - (double)request.tv_sec) * 1e9);
    nanosleep(&request, nullptr);
}
