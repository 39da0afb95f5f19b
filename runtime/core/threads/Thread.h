// Every engine thread is started through Thread, which attaches it to the
// allocator router for its lifetime.
#pragma once

#include "runtime/core/threads/ThreadID.h"

#include <atomic>
#include <ctime>

class Thread
{
public:
    typedef int (*EntryFunction)(void* userData);

    enum Priority { kLowPriority = 0, kBelowNormalPriority = 1, kNormalPriority = 2, kHighPriority = 4 };

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start(EntryFunction entry, void* userData, int stackSize = 0, int processor = -1);
    void Join(int signalQuit = 1);
    void ChangePriority(int priority);
    // Asks the running entry function to return; it polls IsQuitSignaled.
    void SignalQuit() { m_QuitRequested.store(true, std::memory_order_release); }

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    void SetPriority(int priority) { m_Priority = priority; }
    int GetPriority() const { return m_Priority; }
    void* GetUserData() const { return m_UserData; }

    static void SleepSeconds(double seconds);
    // The nanosleep request for a duration: whole seconds, then the rest in
    // whole microseconds.
    static timespec SleepDuration(double seconds);
    // The scheduling priority that a wanted priority maps to under a policy
    // with the given range, relative to the priority the thread started with.
    static int PriorityTarget(int priority, int defaultPriority, int minPriority, int maxPriority);

private:
    static void* StartRoutine(void* thread);
    void ApplyPriority();
    void JoinPlatformThread();

    pthread_t m_Thread = 0;
    int m_DefaultPriority = 0;
    int m_Processor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_EntryFunction = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    int m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};
