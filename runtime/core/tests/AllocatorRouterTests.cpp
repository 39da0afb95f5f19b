// The allocator router: alignment, the label table, blocks that outlive the
// router's start, the out-of-memory report and temporary memory across threads.
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/QortaDefaultAllocator.h"
#include "runtime/core/memory/StackAllocator.h"
#include "runtime/core/memory/TLSAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
// Made by a static constructor, before main attaches the router.
void* gBlockFromBeforeStartup = LabelAlloc(100, kMemNewDelete, 16, __FILE__, __LINE__);

// Plugged into QortaDefaultAllocator as its low-level source, this makes an allocator whose
// requests for memory fail at once, so the out-of-memory paths run without exhausting the machine.
struct FailingLowLevelAllocator : LowLevelAllocator
{
    static void* Malloc(size_t) { return nullptr; }
    static void* Realloc(void*, size_t) { return nullptr; }
};

// Dereferences without a check, so it may be called only once the router instance exists.
AllocatorRouter& Router() { return *AllocatorRouterInstance(); }

// The cast is unchecked: it relies on the router's temporary allocator being this very type and
// has to change along with it.
TLSAllocator<StackAllocator>* Temp() { return static_cast<TLSAllocator<StackAllocator>*>(Router().TemporaryAllocator()); }
} // namespace

TEST(AllocatorRouter, RoundsAlignmentToAPowerOfTwoOfAtLeast16)
{
    // Requests below 16, zero and negative ones included, are served with 16; others go up to the
    // next power of two, so 20 gives 32 and 48 gives 64, while 64 stays as it is.
    struct Case { int requested; int served; } cases[] = {
        {-8, 16}, {0, 16}, {1, 16}, {4, 16}, {8, 16}, {16, 16}, {20, 32}, {32, 32}, {48, 64}, {64, 64}, {4096, 4096},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(c.served, AllocatorRouter::RoundAlignment(c.requested));
        void* block = LabelAlloc(24, kMemDefault, c.requested, __FILE__, __LINE__);
        ASSERT_NE(nullptr, block);
        // Checks the address itself and not only the rounding function, against the rounded value,
        // which is stricter than the one requested.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % c.served);
        LabelFree(block, kMemDefault);
    }
}

TEST(AllocatorRouter, MapsLabelsToTheirAllocators)
{
    // Several labels may share one allocator, as kMemTexture and kMemBatchedGeometry do, so the
    // allocator found for a block does not tell which label it was made under.
    struct Case { MemoryLabel label; const char* allocator; } cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"}, {kMemNewDelete, "IOS new_delete"}, {kMemTexture, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"}, {kMemBaseObject, "ALLOC_GAMEOBJECT"}, {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"}, {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"}, {kMemWinRTTLS, "ALLOC_DEFAULT"},
    };
    // The table holds for an active router. A block made earlier under kMemNewDelete lies in the
    // fallback heap instead, as a later test shows, so going on with an inactive router would only
    // give misleading failures.
    ASSERT_TRUE(Router().IsActive());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        BaseAllocator* allocator = Router().AllocatorForLabel(c.label);
        ASSERT_NE(nullptr, allocator);
        EXPECT_STREQ(c.allocator, allocator->Name());
    }
}

TEST(AllocatorRouter, LabelsWithoutAllocatorGiveNull)
{
    // Both the explicit "no label" value and a number without an entry in the table have to give
    // null.
    for (MemoryLabel label : {MemoryLabel(kMemNoLabel), MemoryLabel(90)})
    {
        SCOPED_TRACE(label);
        EXPECT_EQ(nullptr, Router().AllocatorForLabel(label));
        // With this option a label without an allocator yields a null block, so the caller must
        // check the result.
        EXPECT_EQ(nullptr, LabelAllocAligned(16, 16, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    }
}

TEST(AllocatorRouter, BlockFromBeforeStartupIsFreedInTheFallbackHeap)
{
    BaseAllocator* fallback = Router().FallbackAllocator();
    ASSERT_NE(nullptr, gBlockFromBeforeStartup);
    // The owner is found from the address. Going by the label would name the allocator of
    // kMemNewDelete, which never handed out this block.
    EXPECT_EQ(fallback, Router().FindAllocatorOwningPointer(gBlockFromBeforeStartup));
    size_t used = fallback->UsedBytes();
    LabelFree(gBlockFromBeforeStartup, kMemNewDelete);
    // The used count falls by the 100 bytes requested at the allocation, without any overhead.
    EXPECT_EQ(used - 100, fallback->UsedBytes());
    // The block is gone; clearing the global keeps a stale pointer from being freed again.
    gBlockFromBeforeStartup = nullptr;
}

TEST(AllocatorRouter, OperatorNewOfSizeZeroGivesDistinctBlocksUnderLabel2)
{
    // The language demands a non-null pointer for a size of zero, different from that of any other
    // live block.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(Router().AllocatorForLabel(kMemNewDelete), Router().FindAllocatorOwningPointer(a));
    ::operator delete(a);
    ::operator delete(b);

    // The type asks for more than the default alignment of new, so the compiler calls the operator
    // new overload that takes an alignment, and the matching delete.
    struct alignas(128) Wide { char bytes[128]; };
    Wide* wide = new Wide;
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wide) % 128);
    delete wide;
}

TEST(AllocatorRouter, ReallocMovesBlocksBetweenAllocators)
{
    char* block = static_cast<char*>(LabelAlloc(32, kMemTexture, 16, __FILE__, __LINE__));
    strcpy(block, "moved with its bytes");
    // The new label belongs to another allocator, so the block cannot grow in place: it has to be
    // allocated there, copied and freed in the old one. Only the old 32 bytes can hold data; the
    // rest of the 4000 is not initialised.
    char* moved = static_cast<char*>(LabelRealloc(block, 4000, 16, kMemBaseObject, 0, __FILE__, __LINE__));
    ASSERT_NE(nullptr, moved);
    EXPECT_STREQ("moved with its bytes", moved);
    EXPECT_EQ(Router().AllocatorForLabel(kMemBaseObject), Router().FindAllocatorOwningPointer(moved));
    // The old address is used only as a number here; its memory must not be read any more.
    EXPECT_FALSE(Router().AllocatorForLabel(kMemTexture)->Contains(block));
    // Freed under a label other than its own: the block still has to go back to the allocator that
    // owns its address.
    LabelFree(moved, kMemDefault);
}

TEST(AllocatorRouter, OutOfMemoryReportNamesCustomLabels)
{
    // A local object that the router keeps a pointer to once registered, so the label must be
    // cleared before the test returns.
    QortaDefaultAllocator<FailingLowLevelAllocator> failing("ALLOC_FAILING");
    ASSERT_TRUE(Router().RegisterCustomLabel(200, &failing));

    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, LabelAllocAligned(16, 16, 200, kAllocateOptionReturnNullIfOutOfMemory, "CustomFile", 41));
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "\"may fail\" stays silent";

    testing::internal::CaptureStdout();
    // The same failure without the option: the report is printed, and the call still returns null
    // and does not end the process.
    EXPECT_EQ(nullptr, LabelAlloc(16, 200, 16, "CustomFile", 42));
    std::string report = testing::internal::GetCapturedStdout();
    // Registering null removes the label. It is done before the checks, so a failing check cannot
    // leave the label set.
    Router().RegisterCustomLabel(200, nullptr);

    // The lines are searched one by one, as the sizes between them vary from run to run. The
    // request, label, line and file come from the call above.
    for (const char* line : {"Could not allocate memory: System out of memory!\n",
                             "Trying to allocate: 16B with 16 alignment. MemoryLabel: Custom\n",
                             "Allocation happend at: Line:42 in CustomFile\n", "Memory overview\n\n",
                             "\n[ ALLOC_DEFAULT ] used: ", "\n[ IOS new_delete ] used: "})
        EXPECT_NE(std::string::npos, report.find(line)) << line << "\nin:\n" << report;
    EXPECT_EQ(nullptr, Router().AllocatorForLabel(200));
}

namespace
{
// A console that itself runs out of memory while the report prints: each line
// it is given allocates under the failing label. A report that recursed would
// print again from inside; the depth guard stops it before the stack runs out.
struct NestedFailureConsole
{
    // Number of console calls currently nested inside one another through a failing allocation.
    int depth = 0;
    // Highest depth reached; 1 means the nested failure printed nothing.
    int deepest = 0;
    int prints = 0;
    bool nestedReportPrinted = false;
    // Temporary memory in use on this thread when the report's first line arrives. If it equals
    // the amount before the failure, the report took none.
    size_t tempUsedAtFirstPrint = 0;
};
// Global because the print hook is a plain function and carries no pointer to its state.
NestedFailureConsole gConsole;

// Installed as the print hook. Each line it receives triggers another failing allocation, which
// tries to make the report call itself.
int AllocatingConsole(int, const char* format, va_list arguments)
{
    // Static, to keep 40000 bytes off a stack that may be nested several deep. Nested calls share
    // it, so the text is searched before the allocation below can overwrite it.
    static char line[40000];
    vsnprintf(line, sizeof(line), format, arguments);
    if (strstr(line, "Line:7 in NestedFile"))
        gConsole.nestedReportPrinted = true;
    // The increment comes after the comparison, so only the first line takes the sample.
    if (gConsole.prints++ == 0)
        gConsole.tempUsedAtFirstPrint = Temp()->CurrentThreadStack()->UsedBytes();
    // Stops at four levels, so a report that did recurse shows up as a failed expectation and not
    // as a stack overflow.
    if (gConsole.depth < 4)
    {
        ++gConsole.depth;
        gConsole.deepest = gConsole.depth > gConsole.deepest ? gConsole.depth : gConsole.deepest;
        EXPECT_EQ(nullptr, LabelAlloc(16, 200, 16, "NestedFile", 7));
        --gConsole.depth;
    }
    return 0;
}
} // namespace

TEST(AllocatorRouter, FailureInsideTheReportWritesNoSecondReport)
{
    QortaDefaultAllocator<FailingLowLevelAllocator> failing("ALLOC_FAILING");
    ASSERT_TRUE(Router().RegisterCustomLabel(200, &failing));
    size_t tempUsed = Temp()->CurrentThreadStack()->UsedBytes();
    // Clears the counts left by an earlier run of this test in the same process.
    gConsole = NestedFailureConsole();
    // From here to the reset below, console output goes to the hook, so there must be no early
    // return in between.
    SetConsolePrintHook(AllocatingConsole);
    EXPECT_EQ(nullptr, LabelAlloc(16, 200, 16, "OuterFile", 6));
    SetConsolePrintHook(nullptr);
    Router().RegisterCustomLabel(200, nullptr);

    EXPECT_FALSE(gConsole.nestedReportPrinted);
    // The first line raises the depth to 1 and the nested failure prints nothing, so 2 is never
    // reached. A value of 0 would mean that the hook did not run.
    EXPECT_EQ(1, gConsole.deepest) << "the nested failure did not come back to the console";
    EXPECT_GE(gConsole.prints, 1);
    EXPECT_EQ(tempUsed, gConsole.tempUsedAtFirstPrint) << "the report is formatted without temporary memory";

    // The next report is whole again.
    ASSERT_TRUE(Router().RegisterCustomLabel(200, &failing));
    // A guard against nested reports that stayed set after the first one would leave this output
    // empty.
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, LabelAlloc(16, 200, 16, "LaterFile", 8));
    std::string report = testing::internal::GetCapturedStdout();
    Router().RegisterCustomLabel(200, nullptr);
    EXPECT_NE(std::string::npos, report.find("Allocation happend at: Line:8 in LaterFile\n")) << report;
}

// Sizes beyond what the heaps take (half the address space), so that no
// system allocator is asked; volatile, so that the compiler does not see it.
volatile size_t kImpossibleSize = ~size_t(0) / 2 + 1;

TEST(AllocatorRouterDeathTest, ThrowingAllocationsAbortWithTheReport)
{
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(static_cast<void>(::operator new(kImpossibleSize)), "Could not allocate memory: System out of memory!\n.*MemoryLabel: NewDelete\n.*Overloaded New");
    // The alignment given to operator new has to reach the report, as does the array form of the
    // operator's name.
    EXPECT_DEATH(static_cast<void>(::operator new[](kImpossibleSize, std::align_val_t(64))), "Trying to allocate: [0-9]+B with 64 alignment.*Overloaded New\\[\\]");
    StlAllocator<char, kMemString> strings;
    // A standard container does not check for null, so allocate has to end the process. The
    // element is a char, so the count equals the size in bytes.
    EXPECT_DEATH(static_cast<void>(strings.allocate(kImpossibleSize)), "MemoryLabel: String\n");
}

namespace
{
// Its initialisers write to the object, so constructing it at null would crash without the
// expected report.
struct ConstructedInPlace
{
    int values[4] = {1, 2, 3, 4};
};
} // namespace

// QORTA_NEW constructs into the block it gets: a failing allocator ends the
// process with the report naming the call site, never a construction at null.
TEST(AllocatorRouterDeathTest, QortaNewAbortsWithTheReportWhenItsAllocatorFails)
{
    // If the allocation does not abort, the child goes on to print "constructed at" and survives
    // the statement, which fails the test. The file name in the pattern shows that the macro
    // passes on its call site.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            static QortaDefaultAllocator<FailingLowLevelAllocator> failing("ALLOC_FAILING");
            Router().RegisterCustomLabel(200, &failing);
            ConstructedInPlace* object = QORTA_NEW(ConstructedInPlace, 200)();
            fprintf(stderr, "constructed at %p\n", static_cast<void*>(object));
        },
        "Could not allocate memory: System out of memory!\n.*MemoryLabel: Custom\n.*AllocatorRouterTests.cpp");
}

namespace
{
// Two threads run out of memory at once, one of them inside a log listener:
// it holds the listener lock while the other thread's report, holding the
// report's buffer, wants to log.
std::atomic<bool> gListenerHoldsLock{false};
// Set when the main thread's report has reached the console, which is the moment the listener
// waits for.
std::atomic<bool> gOtherThreadReporting{false};
// Tells the two threads apart inside callbacks that either may enter.
thread_local bool t_ListenerThread = false;

// Keeps its thread inside the listener until the other thread is reporting, then runs out of
// memory itself, so that the two failures overlap.
void FailingListener(int, const char*, va_list)
{
    // The thread is tested first, so the main thread never sets the flag. The exchange lets only
    // the first message through; a later one on this thread returns at once instead of failing
    // again.
    if (!t_ListenerThread || gListenerHoldsLock.exchange(true))
        return;
    while (!gOtherThreadReporting.load())
        std::this_thread::yield();
    // The allocation is expected to fail. Exit code 3 marks an unexpected success here, as 2 does
    // on the main thread.
    if (LabelAlloc(16, 200, 16, "ListenerFile", 9) != nullptr)
        _exit(3);
}

int ReportingConsole(int, const char*, va_list)
{
    // Only the main thread's output counts; the listener thread's own lines must not release its
    // wait.
    if (!t_ListenerThread)
        gOtherThreadReporting.store(true);
    return 0;
}
} // namespace

TEST(AllocatorRouterDeathTest, ReportsOnTwoThreadsDoNotWaitForEachOther)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The listener thread logs and enters the listener, the main thread waits for that and then
    // fails its allocation, its report releases the listener, and the listener's allocation fails
    // in turn. Both have to finish for join to return and the child to exit with 0.
    EXPECT_EXIT(
        {
            alarm(10); // a deadlock ends the child with SIGALRM
            QortaDefaultAllocator<FailingLowLevelAllocator> failing("ALLOC_FAILING");
            Router().RegisterCustomLabel(200, &failing);
            SetConsolePrintHook(ReportingConsole);
            AddLogListener(FailingListener);
            std::thread listening([] {
                // Must be set before logging: otherwise the listener returns at once and the main
                // thread waits for a flag that nobody sets, until the alarm.
                t_ListenerThread = true;
                LogString(kLogModeMessage, "a message the listener runs out of memory on");
            });
            while (!gListenerHoldsLock.load())
                std::this_thread::yield();
            if (LabelAlloc(16, 200, 16, "MainFile", 8) != nullptr)
                _exit(2);
            listening.join();
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(AllocatorRouter, NonThrowingNewReportsAndReturnsNull)
{
    testing::internal::CaptureStdout();
    // The std::nothrow forms report as well but hand the null back, where the plain forms end the
    // process.
    EXPECT_EQ(nullptr, ::operator new(kImpossibleSize, std::nothrow));
    EXPECT_EQ(nullptr, ::operator new[](kImpossibleSize, std::align_val_t(32), std::nothrow));
    std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, report.find("MemoryLabel: NewDelete\n")) << report;
}

TEST(AllocatorRouter, TrackedAllocationRegisteredTwiceWarnsAndKeepsTheFirst)
{
    // Made-up numbers, never read as memory, that serve only as keys in the table of tracked
    // allocations. The shift needs a uintptr_t of 64 bits.
    const void* key = reinterpret_cast<const void*>(uintptr_t(0xB0000000) << 32 | 7);
    RegisterTrackedAllocation(key, 64, nullptr, "first.cpp", 1);
    testing::internal::CaptureStdout();
    // The same key again with another size: the warning has to quote the first record next to the
    // new call.
    RegisterTrackedAllocation(key, 128, nullptr, "second.cpp", 2);
    std::string warning = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, warning.find("already registered @ first.cpp:l1 size 64; now calling from second.cpp:l2 size 128?")) << warning;
    UnregisterTrackedAllocation(key);
    // Unregistering a key that is already gone, or null, has to pass without effect.
    UnregisterTrackedAllocation(key);
    UnregisterTrackedAllocation(nullptr);
    testing::internal::CaptureStdout();
    RegisterTrackedAllocation(key, 64, nullptr, "third.cpp", 3);
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "unregistered keys can be registered again";
    // The entry registered again holds the new record, under another key too.
    testing::internal::CaptureStdout();
    // The warning must now name third.cpp; first.cpp would mean that the old record had survived
    // its removal.
    RegisterTrackedAllocation(key, 32, nullptr, "fourth.cpp", 4);
    warning = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, warning.find("already registered @ third.cpp:l3 size 64;")) << warning;
    UnregisterTrackedAllocation(key);
    const void* other = reinterpret_cast<const void*>(uintptr_t(0xB0000000) << 32 | 9);
    RegisterTrackedAllocation(other, 16, nullptr, "fifth.cpp", 5);
    testing::internal::CaptureStdout();
    // The key was released above while the other key is still held, so only the second of these
    // two calls may warn.
    RegisterTrackedAllocation(key, 8, nullptr, "sixth.cpp", 6);
    RegisterTrackedAllocation(other, 16, nullptr, "seventh.cpp", 7);
    warning = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, warning.find("already registered @ fifth.cpp:l5 size 16;")) << warning;
    EXPECT_EQ(std::string::npos, warning.find("sixth.cpp:l6")) << "the freed key is free " << warning;
    // The table outlives this test, so both keys are removed for those that follow.
    UnregisterTrackedAllocation(key);
    UnregisterTrackedAllocation(other);
}

TEST(AllocatorRouterConcurrency, TemporaryMemoryOnADetachedThreadComesFromLabel0)
{
    std::thread worker([] {
        AllocatorRouter& router = Router();
        // The argument 0 still gives the thread a stack that can serve the 64 bytes below.
        router.AttachThread(0);
        void* block = LabelAlloc(64, kMemTempAlloc, 16, __FILE__, __LINE__);
        EXPECT_TRUE(Temp()->CurrentThreadStack()->Contains(block));
        LabelFree(block, kMemTempAlloc);
        router.DetachThread();

        // Detaching takes the stack away, so the same label has to be served from the default
        // allocator.
        EXPECT_EQ(nullptr, Temp()->CurrentThreadStack());
        block = LabelAlloc(64, kMemTempAlloc, 16, __FILE__, __LINE__);
        EXPECT_EQ(router.AllocatorForLabel(kMemDefault), router.FindAllocatorOwningPointer(block));
        // Freed under the temporary label although the default allocator owns it; the address
        // decides.
        LabelFree(block, kMemTempAlloc);
    });
    worker.join();
}

// A temporary block freed by another thread is only marked; the owning thread
// reclaims it when the blocks above it are gone, and nothing reaches free().
TEST(AllocatorRouterConcurrency, TemporaryBlocksFreedOnAnotherThreadAreReclaimedByTheirOwner)
{
    if (QORTA_SYSTEM_ALLOCATOR)
        GTEST_SKIP() << "the address-sanitizer build keeps no temporary blocks in the stack's buffer";
    // The freeing thread is tried without a stack and with one of its own; in neither case may it
    // take the blocks for its own.
    for (bool attachWorker : {false, true})
    {
        SCOPED_TRACE(attachWorker ? "attached worker" : "plain thread");
        StackAllocator* stack = Temp()->CurrentThreadStack();
        ASSERT_NE(nullptr, stack);
        // The main thread's stack need not be empty, so the checks below are relative to this
        // value.
        size_t baseline = stack->UsedBytes();

        // The blocks are stacked in this order: a lies lowest and c is on top.
        void* a = LabelAlloc(100, kMemTempAlloc, 16, __FILE__, __LINE__);
        void* b = LabelAlloc(200, kMemTempAlloc, 16, __FILE__, __LINE__);
        void* c = LabelAlloc(300, kMemTempAlloc, 16, __FILE__, __LINE__);
        std::thread other([&] {
            if (attachWorker)
                Router().AttachThread(0);
            // A thread without a stack must also recognise the block as temporary memory, or it
            // would pass it to the wrong allocator.
            EXPECT_EQ(Router().TemporaryAllocator(), Router().FindAllocatorOwningPointer(b));
            LabelFree(b, kMemTempAlloc);
            // A different label on purpose: the free has to be routed by the address.
            LabelFree(c, kMemDefault);
            if (attachWorker)
                Router().DetachThread();
        });
        other.join();
        // 100 + 200 + 300 = 600 bytes still count as used, though b and c are already marked.
        EXPECT_EQ(baseline + 600, stack->UsedBytes()) << "the owner settles remote frees itself";

        void* d = LabelAlloc(50, kMemTempAlloc, 16, __FILE__, __LINE__);
        LabelFree(d, kMemTempAlloc);
        // Freeing d on the owning thread removes it and then the marked c and b beneath it, and
        // stops at a, which is live: 100 bytes remain.
        EXPECT_EQ(baseline + 100, stack->UsedBytes()) << "popping d reclaimed c and b";
        void* again = LabelAlloc(200, kMemTempAlloc, 16, __FILE__, __LINE__);
        EXPECT_EQ(b, again) << "b's space is free again";
        LabelFree(again, kMemTempAlloc);
        LabelFree(a, kMemTempAlloc);
        EXPECT_EQ(baseline, stack->UsedBytes());
    }
}

// A zero-sized block in the last bytes of a stack is still the stack's: freed
// on another thread it must be found there, not handed to the system's free().
TEST(AllocatorRouterConcurrency, ZeroSizedTemporaryBlockAtTheStacksEndFreedOnAnotherThread)
{
    std::thread owner([] {
        Router().AttachThread(4096);
        StackAllocator* stack = Temp()->CurrentThreadStack();
        ASSERT_NE(nullptr, stack);
        // Takes 4064 of the 4096 bytes, leaving 32 for everything else, so the next block lands at
        // the very end. Changing either size moves it away from the edge this test is about.
        void* most = LabelAlloc(4064, kMemTempAlloc, 16, __FILE__, __LINE__);
        void* zero = LabelAlloc(0, kMemTempAlloc, 16, __FILE__, __LINE__);
        ASSERT_NE(nullptr, zero);
        EXPECT_NE(nullptr, Router().FindAllocatorOwningPointer(zero));
        std::thread other([zero] {
            // Looked up again from the other thread, which has no stack of its own and has to find
            // the owner among the other threads' stacks.
            EXPECT_NE(nullptr, Router().FindAllocatorOwningPointer(zero));
            LabelFree(zero, kMemTempAlloc);
        });
        other.join();
        LabelFree(most, kMemTempAlloc);
        // One more allocation and free on the owning thread gives it the chance to reclaim what
        // the other thread marked.
        void* next = LabelAlloc(16, kMemTempAlloc, 16, __FILE__, __LINE__);
        LabelFree(next, kMemTempAlloc);
        // Zero and not a baseline, because this thread's stack was created empty above.
        EXPECT_EQ(0u, stack->UsedBytes());
        Router().DetachThread();
    });
    owner.join();
}
