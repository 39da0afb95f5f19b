// Log listeners changed while other threads log: no walk reads a freed node,
// a removed listener is not called once its removal returned, and a listener
// that logs or changes the list from inside its callback does not deadlock.
#include "runtime/core/log/Log.h"
#include "runtime/core/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int kListeners = 4;

// Per listener: whether it is registered (set before the add, cleared after
// the removal returns), its calls, and calls that came while unregistered.
struct ListenerState
{
    std::atomic<bool> registered{false};
    std::atomic<long> calls{0};
    std::atomic<long> callsWhileRemoved{0};
};
ListenerState gStates[kListeners];

template<int N>
void CountingListener(int, const char*, va_list)
{
    ListenerState& state = gStates[N];
    state.calls.fetch_add(1, std::memory_order_relaxed);
    if (!state.registered.load())
        state.callsWhileRemoved.fetch_add(1, std::memory_order_relaxed);
}

const LogListener kCountingListeners[kListeners] = {
    &CountingListener<0>, &CountingListener<1>, &CountingListener<2>, &CountingListener<3>};

class LogListenersConcurrency : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearLogListeners();
        for (ListenerState& state : gStates)
        {
            state.registered = false;
            state.calls = 0;
            state.callsWhileRemoved = 0;
        }
    }
    void TearDown() override { ClearLogListeners(); }
};

// Starts `count` threads that broadcast until told to stop.
class LoggingThreads
{
public:
    explicit LoggingThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Threads.emplace_back([this] {
                while (!m_Stop.load())
                {
                    BroadcastLogToListeners(kLogTypeLog, "%s %d\n\n", "worker", 1);
                    m_Broadcasts.fetch_add(1, std::memory_order_relaxed);
                }
            });
    }
    ~LoggingThreads() { Stop(); }
    void Stop()
    {
        m_Stop = true;
        for (std::thread& thread : m_Threads)
            if (thread.joinable())
                thread.join();
    }
    long Broadcasts() const { return m_Broadcasts.load(); }

private:
    std::atomic<bool> m_Stop{false};
    std::atomic<long> m_Broadcasts{0};
    std::vector<std::thread> m_Threads;
};
} // namespace

TEST_F(LogListenersConcurrency, ListenersAddedAndRemovedWhileThreadsLog)
{
    const int kRounds = 20000;
    const long kBroadcasts = 20000;
    LoggingThreads loggers(3);
    // The list keeps changing until the loggers have walked it many times.
    // Loggers that ran before the first listener existed count broadcasts
    // that reached nobody, so the walk also goes on until one was heard.
    auto heard = [] {
        long calls = 0;
        for (const ListenerState& state : gStates)
            calls += state.calls.load();
        return calls;
    };
    for (int round = 0; round < kRounds || loggers.Broadcasts() < kBroadcasts || heard() == 0; ++round)
    {
        // Listeners come and go in a rolling pattern, so that walks run over
        // nodes being unlinked and freed, and freed nodes are made again.
        const int which = round % kListeners;
        if (gStates[which].registered.load())
        {
            RemoveLogListener(kCountingListeners[which]);
            gStates[which].registered = false;
        }
        else
        {
            gStates[which].registered = true;
            AddLogListener(kCountingListeners[which]);
        }
    }
    loggers.Stop();
    EXPECT_GT(loggers.Broadcasts(), 0);

    long calls = 0;
    for (int i = 0; i < kListeners; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(gStates[i].callsWhileRemoved.load(), 0) << "called after its removal returned";
        calls += gStates[i].calls.load();
    }
    EXPECT_GT(calls, 0);

    // Every listener left is heard once per message; none after the clear.
    for (ListenerState& state : gStates)
        state.calls = 0;
    BroadcastLogToListeners(kLogTypeLog, "%s", "last");
    for (int i = 0; i < kListeners; ++i)
        EXPECT_EQ(gStates[i].calls.load(), gStates[i].registered.load() ? 1 : 0) << i;
    ClearLogListeners();
    for (ListenerState& state : gStates)
        state.registered = false;
    BroadcastLogToListeners(kLogTypeLog, "%s", "after");
    for (int i = 0; i < kListeners; ++i)
        EXPECT_EQ(gStates[i].callsWhileRemoved.load(), 0) << i;
}

namespace
{
thread_local int tNestedBroadcasts = 0;
std::atomic<long> gReentrantCalls{0};

// Logs through both doors from inside its own callback: the log entry (which
// the dispatch's re-entry guard may drop) and a direct broadcast, which comes
// back to this listener once on the same thread.
void ListenerThatLogs(int, const char*, va_list)
{
    gReentrantCalls.fetch_add(1, std::memory_order_relaxed);
    if (tNestedBroadcasts > 0)
        return;
    ++tNestedBroadcasts;
    EmitLogMessage("from inside a listener", 0, "", 0, kLogModeMessage, 0, 0);
    BroadcastLogToListeners(kLogTypeLog, "%s", "nested");
    --tNestedBroadcasts;
}

// Takes itself off the list on its first call.
std::atomic<int> gSelfRemovingCalls{0};
void ListenerThatRemovesItself(int, const char*, va_list)
{
    gSelfRemovingCalls++;
    RemoveLogListener(&ListenerThatRemovesItself);
}

std::atomic<int> gClearingCalls{0};
void ListenerThatClearsTheList(int, const char*, va_list)
{
    gClearingCalls++;
    ClearLogListeners();
}
} // namespace

TEST_F(LogListenersConcurrency, ListenerThatLogsFromItsCallbackWhileOthersLog)
{
    LogCapture capture; // keeps the inner messages off standard output
    gReentrantCalls = 0;
    AddLogListener(&ListenerThatLogs);
    gStates[0].registered = true;
    AddLogListener(kCountingListeners[0]);

    std::vector<std::thread> threads;
    const int kMessages = 300;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kMessages; ++i)
                EmitLogMessage("outer", 0, "", 0, kLogModeMessage, 0, 0);
        });
    for (int i = 0; i < 200; ++i)
    {
        RemoveLogListener(kCountingListeners[1]);
        AddLogListener(kCountingListeners[1]);
    }
    for (std::thread& thread : threads)
        thread.join();

    // Each outer message reaches the listener, whose nested broadcast reaches
    // it (and the counting listener) once more; the nested log entry is dropped.
    EXPECT_EQ(gReentrantCalls.load(), 2L * 3 * kMessages);
    EXPECT_EQ(gStates[0].calls.load(), 2L * 3 * kMessages);
}

TEST_F(LogListenersConcurrency, ListenerMayRemoveItselfOrClearTheListFromItsCallback)
{
    gSelfRemovingCalls = 0;
    gStates[0].registered = true;
    AddLogListener(&ListenerThatRemovesItself);
    AddLogListener(kCountingListeners[0]);
    BroadcastLogToListeners(kLogTypeLog, "%s", "first");
    BroadcastLogToListeners(kLogTypeLog, "%s", "second");
    EXPECT_EQ(gSelfRemovingCalls.load(), 1);
    EXPECT_EQ(gStates[0].calls.load(), 2) << "the listener after the removed one still hears both";

    ClearLogListeners();
    gClearingCalls = 0;
    AddLogListener(&ListenerThatClearsTheList);
    AddLogListener(kCountingListeners[1]); // unregistered: any call of it counts as one too many
    BroadcastLogToListeners(kLogTypeLog, "%s", "third");
    BroadcastLogToListeners(kLogTypeLog, "%s", "fourth");
    EXPECT_EQ(gClearingCalls.load(), 1);
    EXPECT_EQ(gStates[1].calls.load(), 0) << "cleared during the third message, before its turn";
}
