// The loading thread's queue: which operation runs next, operations that wait
// for their main-thread finish, must-finish frames, stopping, priorities and
// a failed semaphore.
#include "runtime/player/PreloadManager.h"
#include "runtime/player/tests/PreloadTestSupport.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace
{
// Fixture for the queue tests. Operations go to m_Manager, the loading thread and the main-thread
// steps write into m_Log, and the tests compare the order of its entries. m_Operations keeps the
// creator's references, so an operation can still be queried after the manager has let go of it.
class PreloadManagerConcurrency : public SceneTest
{
protected:
    void TearDown() override
    {
        // Stop must come first: until the loading thread has ended it may still be inside one of
        // these operations, writing to m_Log. Only then are the creator's references given up.
        m_Manager.Stop();
        for (RecordingOperation* operation : m_Operations)
            operation->DropReference();
        SceneTest::TearDown();
    }

    // The returned pointer is borrowed; the reference from new is dropped in TearDown. The
    // priority is assigned before Enqueue, so the operation is never queued with a default one.
    RecordingOperation* Queue(const char* name, int priority = 0)
    {
        RecordingOperation* operation = new RecordingOperation(m_Log, name);
        operation->AssignPriority(priority);
        m_Operations.push_back(operation);
        m_Manager.Enqueue(operation);
        return operation;
    }

    // Steps frames until the condition holds, however many a loaded machine
    // needs (a condition that never holds hangs the test until the suite's
    // limit); true then.
    template<class Condition>
    bool StepUntil(Condition condition)
    {
        // The condition is tested before the first step, so one that already holds steps no frame.
        // The step starts the loading thread if needed and gives waiting operations their finish;
        // the short sleep lets the thread get on.
        while (!condition())
        {
            m_Manager.PlayerLoopStep();
            Thread::SleepSeconds(0.001);
        }
        return true;
    }

    // True for an empty list as well.
    bool AllDone()
    {
        for (RecordingOperation* operation : m_Operations)
            if (!operation->QueryIsDone())
                return false;
        return true;
    }

    // Starts the thread on a held first operation and returns once it runs.
    RecordingOperation* HoldThreadInFirstOperation(const char* name)
    {
        RecordingOperation* first = Queue(name);
        // Hold comes after the enqueue, so the loading thread must not be running when this helper
        // is called: the first step inside StepUntil starts it, and by then the operation is held.
        first->Hold();
        // IsRunning turns true before the hold loop, so from here the thread has taken this
        // operation and whatever is queued later lies behind it. The check is an EXPECT because a
        // fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(StepUntil([&] { return first->IsRunning(); }));
        return first;
    }

    // Members are destroyed in reverse order, so the log goes before the manager. TearDown has
    // ended the loading thread by then, and nothing writes to the log any more.
    PreloadManager m_Manager;
    OperationLog m_Log;
    std::vector<RecordingOperation*> m_Operations;
};

// User data of a completion. The functions are static so that they can be passed as plain function
// pointers, and they get the record back from the untyped pointer; the record must therefore stay
// at its address until the cleanup has run.
struct CompletionRecord
{
    static void Complete(Object*, void* userData) { Log(userData).Add("complete " + Name(userData)); }
    static void Cleanup(void* userData) { Log(userData).Add("cleanup " + Name(userData)); }
    static OperationLog& Log(void* userData) { return *static_cast<CompletionRecord*>(userData)->log; }
    static std::string Name(void* userData) { return static_cast<CompletionRecord*>(userData)->name; }

    OperationLog* log;
    std::string name;
};

// Writes a plain field on the loading thread with no lock of its own, so that
// only the manager's publication (of "done", or of the waiting operation)
// orders the write before the main thread reads it; the thread-sanitizer
// pass reports a race when that publication is too weak.
class PayloadOperation : public PreloadManagerOperation
{
public:
    explicit PayloadOperation(bool needsFinish) : m_NeedsFinish(needsFinish) {}

    void RunOnLoadingThread() override
    {
        // Past the main thread's first step, whose queue lock would order
        // the write on its own.
        Thread::SleepSeconds(0.02);
        payload = 42;
        // With a finish the operation stays at 0.9 and is not done until FinishOnMainThread;
        // without one, MarkDone here is what publishes the payload.
        if (m_NeedsFinish)
            SetProgress(0.9f);
        else
            MarkDone(1.0f);
    }
    void FinishOnMainThread() override
    {
        // Copied during the finish, so the test checks what the main thread saw at that moment and
        // not what it could see later, once the operation is done.
        seenByFinish = payload;
        MarkDone(1.0f);
    }
    bool NeedsMainThreadFinish() override { return m_NeedsFinish; }

    int payload = 0;
    int seenByFinish = 0;

private:
    // Private, so that the operation can neither live on the stack nor be deleted directly; it
    // ends through DropReference.
    ~PayloadOperation() override = default;
    bool m_NeedsFinish;
};
} // namespace

TEST_F(PreloadManagerConcurrency, PicksTheHighestPriorityThenTheEarliestButNeverOvertakesTheCurrentOne)
{
    struct Case
    {
        const char* name;
        int priorities[4];        // of B, C, D, E when queued behind the running A
        int changedPriorities[4]; // while they wait
        std::vector<std::string> order;
    };
    // In the last case B is queued with 5 and lowered to 0 while E is raised from 0 to 1, so E
    // runs first and B, C, D follow by arrival. Had the priority been fixed when queued, B would
    // have come first.
    const Case cases[] = {
        {"equal priorities: arrival order", {0, 0, 0, 0}, {0, 0, 0, 0}, {"A", "B", "C", "D", "E"}},
        {"a higher one overtakes the queue", {0, 0, 3, 0}, {0, 0, 3, 0}, {"A", "D", "B", "C", "E"}},
        {"equals among the highest keep their order", {0, 2, 0, 2}, {0, 2, 0, 2}, {"A", "C", "E", "B", "D"}},
        {"priorities are read when picked", {5, 0, 0, 0}, {0, 0, 0, 1}, {"A", "E", "B", "C", "D"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RecordingOperation* first = HoldThreadInFirstOperation("A");
        const char* names[] = {"B", "C", "D", "E"};
        RecordingOperation* queued[4];
        for (int i = 0; i < 4; ++i)
            queued[i] = Queue(names[i], test.priorities[i]);
        // A still holds the thread here, so none of the four can be picked between two of these
        // changes.
        for (int i = 0; i < 4; ++i)
            queued[i]->AssignPriority(test.changedPriorities[i]);
        first->Release();
        ASSERT_TRUE(StepUntil([&] { return AllDone(); }));
        // A comes first even when D waits with priority 3, because A had been taken before D was
        // queued.
        EXPECT_EQ(m_Log.With("run "), test.order);

        // The next case needs a stopped thread, since HoldThreadInFirstOperation marks its
        // operation as held only after queueing it. The list is emptied along with the references,
        // so that AllDone and TearDown do not touch released operations.
        m_Manager.Stop();
        m_Log.Clear();
        for (RecordingOperation* operation : m_Operations)
            operation->DropReference();
        m_Operations.clear();
    }
}

TEST_F(PreloadManagerConcurrency, RefusedActivationHoldsTheQueueUntilAllowedThenFinishesInOneStep)
{
    RecordingOperation* level = Queue("level");
    // A plain bool set after queueing: no step has run yet, so there is no loading thread that
    // could read it at the same time.
    level->needsFinish = true;
    level->allowActivation = false;
    RecordingOperation* next = Queue("next");

    ASSERT_TRUE(StepUntil([&] { return m_Manager.WaitingOperation() == level; }));
    // Something that must not happen can only be given time to happen: twenty frames of about a
    // millisecond each would let the thread take the second operation if the waiting one did not
    // block it.
    for (int frame = 0; frame < 20; ++frame)
    {
        m_Manager.PlayerLoopStep();
        Thread::SleepSeconds(0.001);
    }
    EXPECT_EQ(level->QueryProgress(), 0.9f);
    EXPECT_FALSE(level->QueryIsDone());
    EXPECT_EQ(m_Log.With("run "), std::vector<std::string>{"level"}) << "nothing more is taken";
    EXPECT_TRUE(m_Manager.IsBusy());

    level->AssignAllowSceneActivation(true);
    // A single main-thread step, not a loop: once activation is allowed, the finish may not need a
    // further frame.
    m_Manager.StepMainThread(false);
    EXPECT_EQ(level->QueryProgress(), 1.0f);
    EXPECT_TRUE(level->QueryIsDone());

    ASSERT_TRUE(StepUntil([&] { return next->QueryIsDone(); }));
    EXPECT_EQ(m_Log.Entries(), (std::vector<std::string>{"run level", "finish level", "run next"}));
}

TEST_F(PreloadManagerConcurrency, AMustFinishOperationFinishesWhatIsAheadOfItInTheSameFrame)
{
    struct Case
    {
        const char* name;
        bool allowActivation;
    };
    const Case cases[] = {{"behind an asynchronous load", true}, {"behind a refused activation", false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A manager for each case, so that the one step below also has to start the loading
        // thread.
        PreloadManager manager;
        OperationLog log;
        RecordingOperation* load = new RecordingOperation(log, "load");
        load->needsFinish = true;
        load->allowActivation = test.allowActivation;
        RecordingOperation* now = new RecordingOperation(log, "now");
        now->needsFinish = true;
        now->mustFinish = true;
        manager.Enqueue(load);
        manager.Enqueue(now);

        // One frame has to run and finish both operations. In the second case this overrules the
        // refused activation, which without a must-finish operation behind it would hold the
        // queue.
        manager.PlayerLoopStep();
        EXPECT_TRUE(load->QueryIsDone());
        EXPECT_TRUE(now->QueryIsDone());
        // "finish load" stands before "run now": the thread does not begin the second operation
        // while the first still waits for the main thread.
        EXPECT_EQ(log.Entries(), (std::vector<std::string>{"run load", "finish load", "run now", "finish now"}));
        EXPECT_FALSE(manager.IsBusy());
        manager.Stop();
        load->DropReference();
        now->DropReference();
    }
}

TEST_F(PreloadManagerConcurrency, StopRunsOnlyTheCleanUpsOfQueuedOperationsAndEmptiesTheQueue)
{
    Qorta::GameObject* receiver = NewObject("receiver");
    RecordingOperation* first = HoldThreadInFirstOperation("running");
    // Built complete before addresses are taken from it, because a vector that grows later could
    // move its records.
    std::vector<CompletionRecord> records = {{&m_Log, "running"}, {&m_Log, "B"}, {&m_Log, "C"}};
    // Queued while the first operation holds the thread, so both are certain to be still in the
    // queue when Stop is called.
    RecordingOperation* b = Queue("B");
    RecordingOperation* c = Queue("C");
    RecordingOperation* operations[] = {first, b, c};
    for (int i = 0; i < 3; ++i)
        operations[i]->Completion().Set(CompletionRecord::Complete, CompletionRecord::Cleanup, &records[i],
                                        receiver->GetInstanceID());

    // The running operation is let go only once Stop is waiting for the thread.
    Thread releaser;
    // Stop blocks the main thread until the running operation returns, so the release has to come
    // from another thread. The lambda captures nothing and gets the operation as its argument,
    // which lets it serve as a plain function.
    releaser.Start(
        [](void* operation) {
            Thread::SleepSeconds(0.05);
            static_cast<RecordingOperation*>(operation)->Release();
            return 0;
        },
        first);
    m_Manager.Stop();
    releaser.Join(0);

    // The operation that was running gets its completion and its cleanup; B and C, which never
    // ran, get the cleanup alone.
    EXPECT_EQ(m_Log.Entries(),
              (std::vector<std::string>{"run running", "complete running", "cleanup running", "cleanup B", "cleanup C"}));
    EXPECT_FALSE(m_Manager.IsBusy());
    EXPECT_FALSE(m_Manager.IsThreadRunning());
    for (RecordingOperation* operation : operations)
        EXPECT_EQ(operation->ReferenceCount(), 1) << "only the creator's reference is left";
    // A cancelled operation does not count as done, which lets a caller tell it from one that ran.
    EXPECT_FALSE(b->QueryIsDone());

    // A later step starts the thread again for what is queued then.
    RecordingOperation* again = Queue("again");
    ASSERT_TRUE(StepUntil([&] { return again->QueryIsDone(); }));
}

TEST_F(PreloadManagerConcurrency, OperationsQueuedFromAnotherThreadAcrossStopsEachRunOnceOrAreCancelled)
{
    const int kCount = 200;
    Qorta::GameObject* receiver = NewObject("receiver");
    std::vector<CompletionRecord> records;
    // Reserved for all 200 records, because the address of each is handed out while the loop still
    // adds more; a reallocation would leave the earlier completions with dangling pointers.
    records.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        records.push_back({&m_Log, std::to_string(i)});
        RecordingOperation* operation = new RecordingOperation(m_Log, records.back().name.c_str());
        operation->Completion().Set(CompletionRecord::Complete, CompletionRecord::Cleanup, &records.back(),
                                    receiver->GetInstanceID());
        // Kept here without being queued: the enqueue is left to the producer thread.
        m_Operations.push_back(operation);
    }

    // The producer's enqueues meet the loading thread's semaphore reset on an
    // empty queue, and stops that end and restart the thread.
    struct Producer
    {
        PreloadManager* manager;
        std::vector<RecordingOperation*>* operations;
        // Atomic, since the producer sets it while the main thread polls it.
        std::atomic<bool> finished{false};
    } producer{&m_Manager, &m_Operations};
    Thread thread;
    thread.Start(
        [](void* data) {
            Producer& producer = *static_cast<Producer*>(data);
            // The producer walks the fixture's vector without a lock. That holds because the main
            // thread does not change the vector before the join.
            for (RecordingOperation* operation : *producer.operations)
            {
                producer.manager->Enqueue(operation);
                Thread::SleepSeconds(0.0002);
            }
            producer.finished = true;
            return 0;
        },
        &producer);
    // Frames 9, 19, 29 and so on end with a Stop, and the next step starts the thread again. The
    // producer pauses for less time than a frame does, so enqueues can fall before, during and
    // after a stop.
    for (int frame = 0; !producer.finished; ++frame)
    {
        m_Manager.PlayerLoopStep();
        if (frame % 10 == 9)
            m_Manager.Stop();
        Thread::SleepSeconds(0.0005);
    }
    // Joined before the last Stop: an operation queued after it would get neither a run nor a
    // cleanup, and the count of 200 would fall short.
    thread.Join(0);
    m_Manager.Stop();

    const std::vector<std::string> runs = m_Log.With("run ");
    const std::vector<std::string> completions = m_Log.With("complete ");
    const std::vector<std::string> cleanups = m_Log.With("cleanup ");
    EXPECT_EQ(runs, completions) << "every run operation is reported, in the order it ran";
    EXPECT_EQ((int)cleanups.size(), kCount) << "every operation is reported or cancelled once";
    // 200 cleanups with 200 different names mean exactly one for each operation; the count alone
    // would also accept one doubled and one lost.
    EXPECT_EQ(std::set<std::string>(cleanups.begin(), cleanups.end()).size(), (size_t)kCount);
    for (int i = 0; i < kCount; ++i)
    {
        // Which operations were cancelled depends on timing, so the log decides what is expected:
        // done if it ran, not done if a stop removed it.
        const bool ran = std::find(runs.begin(), runs.end(), std::to_string(i)) != runs.end();
        EXPECT_EQ(m_Operations[i]->QueryIsDone(), ran) << i;
        EXPECT_EQ(m_Operations[i]->ReferenceCount(), 1) << i;
    }
    EXPECT_FALSE(m_Manager.IsBusy());
}

TEST_F(PreloadManagerConcurrency, PriorityIsIgnoredBeforeTheThreadRunsAndTheBudgetFollowsItAtOnce)
{
    // No step has started the thread, so the request is dropped, not remembered: the getter still
    // answers normal.
    m_Manager.SetBackgroundLoadingPriority(Thread::kHighPriority);
    EXPECT_EQ(m_Manager.BackgroundLoadingPriority(), Thread::kNormalPriority);

    // Only there to get the loading thread started; the operation is released at once and TearDown
    // drops it.
    HoldThreadInFirstOperation("A")->Release();
    struct Case
    {
        int priority;
        double budgetSeconds;
    };
    // 7 and -1 are not among the values with a budget of their own: they are stored as given, and
    // get the same 4 ms as priority 1.
    const Case cases[] = {{0, 0.002}, {1, 0.004}, {2, 0.010}, {4, 0.050}, {7, 0.004}, {-1, 0.004}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.priority);
        m_Manager.SetBackgroundLoadingPriority(test.priority);
        EXPECT_EQ(m_Manager.BackgroundLoadingPriority(), test.priority);
        EXPECT_EQ(PreloadManager::IntegrationBudgetSeconds(m_Manager.BackgroundLoadingPriority()), test.budgetSeconds);
    }
}

TEST_F(PreloadManagerConcurrency, WhatTheLoadingThreadWroteIsVisibleOnceDoneOrOnceWaiting)
{
    // Without a finish the test itself reads the payload after done; with one, it is read inside
    // the finish and checked through seenByFinish.
    for (bool needsFinish : {false, true})
    {
        SCOPED_TRACE(needsFinish ? "finished on the main thread" : "done on the loading thread");
        PreloadManager manager;
        PayloadOperation* operation = new PayloadOperation(needsFinish);
        manager.Enqueue(operation);
        // The first step starts the thread; later ones only look for the
        // waiting operation, so that no lock of the queue orders the write.
        manager.StepMainThread(false);
        while (!operation->QueryIsDone())
        {
            // An operation that ends on the loading thread needs no further steps, so in that case
            // the done flag is the only thing that orders the write before the read.
            if (needsFinish)
                manager.StepMainThread(false);
            Thread::SleepSeconds(0.0005);
        }
        ASSERT_TRUE(operation->QueryIsDone());
        EXPECT_EQ(operation->QueryProgress(), 1.0f);
        EXPECT_EQ(needsFinish ? operation->seenByFinish : operation->payload, 42);
        manager.Stop();
        operation->DropReference();
    }
}

TEST(PreloadSemaphoreConcurrency, AFailedSemaphoreCallStopsTheProgramAfterItsMessage)
{
    // In this style the death test starts the test program anew for the child instead of only
    // forking, which matters in a program whose other tests start threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case
    {
        const char* name;
        void (*call)(Semaphore&);
        const char* message;
    };
    // The messages are regular expressions, hence the escaped parentheses. Errno 22 is EINVAL on
    // Linux, here the answer to using a semaphore that was destroyed.
    const Case cases[] = {
        {"wait", WaitForSemaphoreOrStop, "Failed to wait on a semaphore \\(errno:22\\)"},
        {"signal", SignalSemaphoreOrStop, "Failed to post to a semaphore \\(errno:22\\)"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The log writes to stdout; the death test reads stderr.
        EXPECT_DEATH(
            {
                dup2(2, 1);
                Semaphore semaphore;
                semaphore.Destroy();
                test.call(semaphore);
            },
            test.message);
    }
}
