// Delayed calls: due times and their order, the pass bits, the next-frame
// bit, repeating entries, cancelling during the walk, targets that are gone
// and the clean-up rule.
#include "runtime/scene/tests/FrameManagerTestFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
// The callbacks are plain functions that can't reach the fixture, so the log is static and shared
// by the whole process. SetUp and UpdateAt both empty it, which keeps entries of an earlier test
// or step out of the next comparison.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

// User data is the entry's label.
void Record(Object*, void* userData)
{
    CallLog().push_back(static_cast<const char*>(userData));
}

// The prefix tells a clean-up from a run, so one joined string such as "a cleanup a" proves both
// that each happened and that the callback came first.
void RecordCleanup(void* userData)
{
    CallLog().push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

class DelayedCallTest : public FrameManagerTest
{
protected:
    // The base class must run first: it registers the classes and creates m_Calls, and the target
    // is created from a registered class.
    void SetUp() override
    {
        FrameManagerTest::SetUp();
        CallLog().clear();
        m_Target = NewTestObject<TestReceiver>(kClassTestReceiver);
    }

    // RecordCleanup is passed with each entry, so an entry that leaves the list shows up in the
    // log whether it ran, was cancelled or lost its target. The label's pointer itself is the user
    // data; the tests pass string literals, which outlive any entry. A null target stands for
    // m_Target.
    void Schedule(const char* label, float delay, int flags, float repeatRate = 0.0f,
                  DelayedCallback callback = Record, Object* target = nullptr)
    {
        m_Calls->ScheduleCall(callback, target != nullptr ? target : m_Target, delay, const_cast<char*>(label),
                              repeatRate, RecordCleanup, flags);
    }

    // Runs one update at a time and returns what it logged, joined by spaces.
    std::string UpdateAt(double time, int pass = kRunDynamicFrameRate)
    {
        // This moves the time but not the frame: a test that needs a new frame calls
        // m_Time->Update() itself. Clearing the log here also drops clean-ups logged between two
        // updates, so a test that checks those must read CallLog() before the next UpdateAt.
        m_Time->SetTime(time);
        CallLog().clear();
        m_Calls->Update(pass);
        std::string joined;
        for (const std::string& entry : CallLog())
            joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }

    TestReceiver* m_Target = nullptr;
};
} // namespace

// Scheduled at 5.0 with no delay, the entry is due at 5.0, so only its flags keep it out of the
// fixed-rate pass. A pass that doesn't match leaves the entry in the list for the next one that
// does.
TEST_F(DelayedCallTest, ADelayOfZeroIsDueAtOnceInTheNextMatchingPass)
{
    m_Time->SetTime(5.0);
    Schedule("a", 0.0f, kRunDynamicFrameRate);
    EXPECT_EQ(UpdateAt(5.0, kRunFixedFrameRate), "");
    EXPECT_EQ(UpdateAt(5.0), "a cleanup a");
    EXPECT_EQ(m_Calls->CallCount(), 0);
}

// Flags of 3 name passes 1 and 2. With the time at 0 the due times are 2.0, 1.0, 1.0, 0.5 and 1.0,
// so the update at 1.0 takes "early" first and then the three ties in the order they were
// scheduled. Each clean-up follows its own callback directly instead of waiting for the end of the
// walk.
TEST_F(DelayedCallTest, DueTimesDecideAndTiesKeepSchedulingOrder)
{
    Schedule("late", 2.0f, 3);
    Schedule("b1", 1.0f, 3);
    Schedule("b2", 1.0f, 3);
    Schedule("early", 0.5f, 3);
    Schedule("b3", 1.0f, 3);
    EXPECT_EQ(UpdateAt(0.4), "");
    EXPECT_EQ(UpdateAt(1.0), "early cleanup early b1 cleanup b1 b2 cleanup b2 b3 cleanup b3");
    EXPECT_EQ(UpdateAt(1.9), "");
    EXPECT_EQ(UpdateAt(2.0), "late cleanup late");
}

// The second update uses the same time, 1.0, so the two new entries were due already and had only
// been held back. "later" was in the list before the walk began and still runs in it. The new
// entries have no clean-up function, so they log only their labels.
TEST_F(DelayedCallTest, ACallScheduledFromACallbackWaitsForTheNextUpdate)
{
    // "behind" lands after the walk's resume position and is due: only its
    // pass stamp holds it back.
    DelayedCallback scheduleMore = [](Object* target, void*) {
        CallLog().push_back("outer");
        DelayedCallManagerInstance()->ScheduleCall(Record, target, 0.0f, const_cast<char*>("zero"), 0.0f, nullptr, 3);
        DelayedCallManagerInstance()->ScheduleCall(Record, target, -0.25f, const_cast<char*>("behind"), 0.0f, nullptr, 3);
    };
    Schedule("x", 0.0f, 3, 0.0f, scheduleMore);
    Schedule("later", 0.5f, 3);
    EXPECT_EQ(UpdateAt(1.0), "outer cleanup x later cleanup later");
    EXPECT_EQ(UpdateAt(1.0), "zero behind");
}

// In these rows an entry runs exactly when its flags and the pass share a bit: 10 is 8 + 2, so
// pass 2 runs it while passes 1 and 16 don't.
TEST_F(DelayedCallTest, EachPassRunsOnlyTheEntriesThatNameIt)
{
    struct Case { int flags; int pass; bool runs; } cases[] = {
        {3, 1, true},   {3, 2, true},   {3, 4, false},  {3, 16, false},  {3, 32, false},
        {7, 4, true},   {7, 1, true},   {7, 16, false}, {10, 2, true},   {10, 1, false},
        {10, 16, false}, {1, 1, true},  {1, 2, false},  {1, 16, false},  {32, 32, true},
        {32, 2, false}, {32, 16, false}, {16, 16, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " pass " << c.pass);
        // An entry whose pass didn't match is still in the list after its case. Without this call
        // the one left by flags 7, pass 16 would run as well in the next case, flags 10, pass 2.
        // The clean-ups logged here vanish when UpdateAt clears the log.
        m_Calls->ClearAll();
        m_Time->Update(); // a later frame, for the next-frame bit
        Schedule("a", 0.0f, c.flags);
        m_Time->Update();
        EXPECT_EQ(UpdateAt(1.0, c.pass), c.runs ? "a cleanup a" : "");
    }
}

TEST_F(DelayedCallTest, TheNextFrameBitHoldsADueEntryUntilTheNextFrame)
{
    m_Time->Update();
    Schedule("a", 0.0f, kRunDynamicFrameRate | kWaitForNextFrame);
    EXPECT_EQ(UpdateAt(1.0), "");
    EXPECT_EQ(UpdateAt(2.0), "") << "due, but still the same frame";
    m_Time->Update();
    EXPECT_EQ(UpdateAt(2.0), "a cleanup a");
}

// The entry keeps its user data from one run to the next, so the clean-up has to wait until the
// entry leaves the list; here CancelCalls triggers it at once, outside any update. A null match
// function accepts each entry with the given target and callback.
TEST_F(DelayedCallTest, RepeatingEntriesRunAgainWithoutCleanUpUntilCancelled)
{
    Schedule("r", 1.0f, 3, 1.0f);
    EXPECT_EQ(UpdateAt(0.5), "");
    EXPECT_EQ(UpdateAt(1.0), "r");
    EXPECT_EQ(UpdateAt(1.5), "");
    EXPECT_EQ(UpdateAt(2.0), "r");
    EXPECT_TRUE(m_Calls->HasCall(m_Target, Record, nullptr, nullptr));
    CallLog().clear();
    m_Calls->CancelCalls(m_Target, Record, nullptr, nullptr);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"cleanup r"});
    EXPECT_EQ(UpdateAt(10.0), "");
}

TEST_F(DelayedCallTest, ARepeatedEntryIsVisitedAgainOnlyBehindTheResumePosition)
{
    Schedule("r", 1.0f, 3, 1.0f);
    Schedule("b", 1.5f, 3);
    EXPECT_EQ(UpdateAt(5.0), "r b cleanup b r") << "r's copy at 2 lies behind b, its copy at 3 behind the walk's end";
    EXPECT_EQ(UpdateAt(5.0), "r");
}

// A negative repeat rate still repeats. The time stands at 3.0 throughout, so the due time holds
// nothing back and only the next-frame bit limits the entry to one run per frame. The first
// m_Time->Update() in the loop also ends the wait of the newly scheduled entry.
TEST_F(DelayedCallTest, APollingEntryRunsOncePerFrame)
{
    m_Time->SetTime(3.0);
    Schedule("poll", 0.0f, kRunDynamicFrameRate | kWaitForNextFrame, -1.0f);
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE(frame);
        m_Time->Update();
        EXPECT_EQ(UpdateAt(3.0), "poll");
        EXPECT_EQ(UpdateAt(3.0), "") << "twice in one frame";
    }
}

TEST_F(DelayedCallTest, ARepeatTooSmallToMoveTheDueTimeWaitsForTheNextUpdate)
{
    // Without the wait, two such entries would overtake each other behind
    // the walk's resume position for ever.
    m_Time->SetTime(1.0e8);
    // Near 1.0e8 neighbouring floats are 8 apart, so adding 0.001 to a float of that size gives
    // the same value back. The delay of 1 is lost in the same way, and the update 16 later is past
    // the due time.
    Schedule("t1", 1.0f, 3, 0.001f);
    Schedule("t2", 1.0f, 3, 0.001f);
    Schedule("same", 1.0f, 3);
    EXPECT_EQ(UpdateAt(1.0e8 + 16.0), "t1 t2 same cleanup same");
    EXPECT_EQ(UpdateAt(1.0e8 + 16.0), "t1 t2");
}

// The cancel matches "b" and "d", which have the same target and the callback Record. "a" has
// another callback and "c" another target, so both stay. "b" is where the walk would go on, so
// removing it must move the walk to "c". The cancelled entries are cleaned up inside the callback,
// before "a" gets its own clean-up.
TEST_F(DelayedCallTest, CancellingTheWalksNextEntryKeepsTheWalkGoing)
{
    DelayedCallback cancelNext = [](Object* target, void*) {
        CallLog().push_back("a");
        DelayedCallManagerInstance()->CancelCalls(target, Record, nullptr, nullptr);
    };
    TestReceiver* other = NewTestObject<TestReceiver>(kClassTestReceiver);
    Schedule("a", 1.0f, 3, 0.0f, cancelNext);
    Schedule("b", 1.0f, 3);
    Schedule("c", 1.0f, 3, 0.0f, Record, other);
    Schedule("d", 2.0f, 3);
    EXPECT_EQ(UpdateAt(2.0), "a cleanup b cleanup d cleanup a c cleanup c");
    EXPECT_EQ(m_Calls->CallCount(), 0);
}

// The user data still has to be released when there is no object left to call. The repeating entry
// is dropped as well instead of being scheduled again, which the empty list at the end confirms.
TEST_F(DelayedCallTest, ATargetThatIsGoneRunsOnlyTheCleanUp)
{
    TestReceiver* doomed = NewTestObject<TestReceiver>(kClassTestReceiver);
    Schedule("once", 1.0f, 3, 0.0f, Record, doomed);
    Schedule("again", 1.0f, 3, 1.0f, Record, doomed);
    DestroyObjectNoChecks(doomed);
    EXPECT_EQ(UpdateAt(1.0), "cleanup once cleanup again");
    EXPECT_EQ(m_Calls->CallCount(), 0);
}

TEST_F(DelayedCallTest, CancelAndQueryMatchOnObjectCallbackAndMatchFunction)
{
    // It answers 1 for an equal label and 2 otherwise, to tell the two users of the answer apart:
    // HasCall takes 2 as a match, CancelCalls doesn't.
    DelayedCallMatch matchLabel = [](void* userData, void* matchData) {
        return std::string(static_cast<const char*>(userData)) == static_cast<const char*>(matchData) ? 1 : 2;
    };
    DelayedCallback other = [](Object*, void*) {};
    TestReceiver* second = NewTestObject<TestReceiver>(kClassTestReceiver);
    Schedule("a", 1.0f, 3);
    Schedule("b", 1.0f, 3);
    Schedule("c", 1.0f, 3, 0.0f, other);
    Schedule("a", 1.0f, 3, 0.0f, Record, second);

    EXPECT_TRUE(m_Calls->HasCall(m_Target, Record, matchLabel, const_cast<char*>("b")));
    EXPECT_TRUE(m_Calls->HasCall(m_Target, Record, matchLabel, const_cast<char*>("z"))) << "any non-zero answer counts";
    EXPECT_FALSE(m_Calls->HasCall(m_Target, Record, [](void*, void*) { return 0; }, nullptr));

    m_Calls->CancelCalls(m_Target, Record, matchLabel, const_cast<char*>("z"));
    EXPECT_EQ(m_Calls->CallCount(), 4) << "only an answer of exactly 1 cancels";
    m_Calls->CancelCalls(m_Target, Record, matchLabel, const_cast<char*>("b"));
    EXPECT_EQ(CallLog(), std::vector<std::string>{"cleanup b"});
    CallLog().clear();
    // One call removes the entries of either callback in list order. "a" on the second object
    // survives because the target must match too.
    m_Calls->CancelCallsEither(m_Target, Record, other);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"cleanup a", "cleanup c"}));
    EXPECT_FALSE(m_Calls->HasCall(m_Target, Record, nullptr, nullptr));
    EXPECT_TRUE(m_Calls->HasCall(second, Record, nullptr, nullptr));
}

// Comparisons with NaN are false, so no time, however large, reaches this due time. "a" is
// scheduled after it and still runs, so the entry doesn't block the list. It stays until it is
// cleared, and then gets its clean-up.
TEST_F(DelayedCallTest, ADelayThatIsNotANumberNeverBecomesDue)
{
    Schedule("nan", std::numeric_limits<float>::quiet_NaN(), 3);
    Schedule("a", 1.0f, 3);
    EXPECT_EQ(UpdateAt(1.0e30), "a cleanup a");
    EXPECT_EQ(m_Calls->CallCount(), 1);
    CallLog().clear();
    m_Calls->ClearAll();
    EXPECT_EQ(CallLog(), std::vector<std::string>{"cleanup nan"});
}

TEST_F(DelayedCallTest, DestroyingTheManagerRunsEveryCleanUpOnce)
{
    Schedule("a", 1.0f, 3);
    Schedule("r", 2.0f, 3, 1.0f);
    m_Calls->ScheduleCall(Record, m_Target, 3.0f, nullptr, 0.0f, RecordCleanup, 3); // no user data: no clean-up
    CallLog().clear();
    // The pending entries are cleaned up without running. From here on m_Calls points to a
    // destroyed object and mustn't be used; the instance getter answers null instead.
    DestroyObjectNoChecks(m_Calls);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"cleanup a", "cleanup r"}));
    EXPECT_EQ(DelayedCallManagerInstance(), nullptr);
}

// The id is taken first because m_Target can't be used once the object is destroyed. At 0.5 the
// destruction is due, but the end-of-frame pass leaves the object alone and the fixed-rate pass
// destroys it.
TEST_F(DelayedCallTest, DestroyObjectDelayedDestroysInTheFramePasses)
{
    int id = m_Target->GetInstanceID();
    DestroyObjectDelayed(m_Target, 0.5f);
    UpdateAt(0.4);
    EXPECT_NE(Object::InstanceIDToObjectNoLock(id), nullptr);
    UpdateAt(0.5, kEndOfFrame);
    EXPECT_NE(Object::InstanceIDToObjectNoLock(id), nullptr);
    UpdateAt(0.5, kRunFixedFrameRate);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(id), nullptr);
}

// If the inner update walked the list, "b" and "c" would be logged between "outer" and "cleanup
// n". The expected order shows that they wait for the outer walk.
TEST_F(DelayedCallTest, AnUpdateFromInsideACallbackDoesNothing)
{
    DelayedCallback nested = [](Object*, void*) {
        CallLog().push_back("outer");
        DelayedCallManagerInstance()->Update(kRunDynamicFrameRate);
    };
    Schedule("n", 1.0f, 3, 0.0f, nested);
    Schedule("b", 1.0f, 3);
    Schedule("c", 1.0f, 3);
    EXPECT_EQ(UpdateAt(1.0), "outer cleanup n b cleanup b c cleanup c");
}

// Node arrays come from the heap: one that cannot be had ends the process
// with the out-of-memory report instead of handing the container a null.
TEST(DelayedCallNodeAllocatorDeathTest, AnArrayTheHeapCannotGiveAbortsWithTheReport)
{
    // This style starts the test program anew for the dying statement instead of going on in a
    // plain fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The count times the element size is just above half the address range: with a 64-bit size_t
    // it is 2^60 elements of 8 bytes, 2^63 bytes. The product doesn't wrap to a small size, and no
    // heap can supply it. Being volatile, the count isn't a constant the compiler can reason
    // about.
    static volatile size_t impossibleCount = ~size_t(0) / 2 / sizeof(uint64_t) + 1;
    EXPECT_DEATH(
        {
            DelayedCallNodeAllocator<uint64_t> allocator;
            uint64_t* block = allocator.allocate(impossibleCount);
            fprintf(stderr, "got %p\n", static_cast<void*>(block));
        },
        "Could not allocate memory: System out of memory!\n.*MemoryLabel: PoolAlloc");
}
