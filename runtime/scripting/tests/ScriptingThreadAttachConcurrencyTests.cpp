// The table of foreign threads attached to the scripting runtime: four at a
// time, a fifth refused, nested attaches counted. The runtime's own attach
// and detach are replaced by counters so the table is seen alone.
#include "runtime/scripting/ScriptingThreadAttach.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace
{
// Watches the thread table from outside by counting how often it calls the runtime's attach and
// detach, both replaced here. Setting up each test zeroes the counters and installs the
// replacements, and tearing down passes nulls in their place. The counters are atomic because
// several threads raise them at once. Worker threads take and give back slots, with latches fixing
// the moment at which all four are held.
std::atomic<int> gAttaches{0};
std::atomic<int> gDetaches{0};

MonoThread* CountingAttach(MonoDomain*)
{
    ++gAttaches;
    // The address is only a marker: it is compared in CountingDetach and never dereferenced, but
    // it has to be non-null to stand for a successful attach.
    return reinterpret_cast<MonoThread*>(0x10);
}
void CountingDetach(MonoThread* thread)
{
    EXPECT_EQ(thread, reinterpret_cast<MonoThread*>(0x10));
    ++gDetaches;
}

class ScriptingThreadAttachConcurrency : public testing::Test
{
protected:
    void SetUp() override
    {
        gAttaches = 0;
        gDetaches = 0;
        SetScriptingThreadAttachFunctions(CountingAttach, CountingDetach);
    }
    void TearDown() override { SetScriptingThreadAttachFunctions(nullptr, nullptr); }
};
} // namespace

TEST_F(ScriptingThreadAttachConcurrency, AFifthThreadIsRefusedUntilASlotFrees)
{
    std::latch attached(4);
    std::latch release(1);
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        holders.emplace_back([&] {
            EXPECT_NE(ScriptingThreadAttach(nullptr), (ThreadID)0);
            attached.count_down();
            // Each holder keeps its slot until the fifth thread has finished; without this wait a
            // slot could free early and the refusal would depend on timing.
            release.wait();
            EXPECT_TRUE(ScriptingThreadDetach());
        });
    attached.wait();
    std::thread fifth([] {
        EXPECT_EQ(ScriptingThreadAttach(nullptr), (ThreadID)0) << "all four slots belong to other threads";
        EXPECT_FALSE(ScriptingThreadDetach()) << "it holds no slot";
        // A scope that got no slot must also give none back when it ends, which the detach count
        // of 4 below confirms.
        ScriptingThreadAttachScope scope(nullptr);
        EXPECT_FALSE(scope.CanCallScripts());
    });
    fifth.join();
    release.count_down();
    for (std::thread& t : holders)
        t.join();
    EXPECT_EQ(gAttaches.load(), 4);
    EXPECT_EQ(gDetaches.load(), 4);

    std::thread later([] {
        ScriptingThreadAttachScope scope(nullptr);
        EXPECT_TRUE(scope.CanCallScripts()) << "the slots are free again";
    });
    later.join();
    EXPECT_EQ(gAttaches.load(), 5);
    // The fifth detach comes from the scope's end, as the thread makes no detach call of its own.
    EXPECT_EQ(gDetaches.load(), 5);
}

TEST_F(ScriptingThreadAttachConcurrency, NestedAttachesNeedAsManyDetaches)
{
    // The work runs on a thread of its own because the main thread does not enter the table.
    std::thread worker([] {
        ThreadID first = ScriptingThreadAttach(nullptr);
        EXPECT_EQ(ScriptingThreadAttach(nullptr), first);
        EXPECT_EQ(gAttaches.load(), 1) << "the runtime attaches once";
        EXPECT_TRUE(ScriptingThreadDetach());
        // Two attaches and one detach leave a count of one, so the runtime's detach must wait for
        // the second.
        EXPECT_EQ(gDetaches.load(), 0) << "still attached once";
        EXPECT_TRUE(ScriptingThreadDetach());
        EXPECT_EQ(gDetaches.load(), 1);
        EXPECT_FALSE(ScriptingThreadDetach());
    });
    worker.join();
}

TEST_F(ScriptingThreadAttachConcurrency, TheMainThreadIsNeverTakenIntoTheTable)
{
    // This runs on the test program's main thread, which may call scripts without an attach, so
    // the counter stays at 0.
    ScriptingThreadAttachScope scope(nullptr);
    EXPECT_TRUE(scope.CanCallScripts());
    EXPECT_EQ(gAttaches.load(), 0);
}
