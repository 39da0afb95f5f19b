// The managed-heap walk over fixture graphs: what a walk reports, root by
// root, for references in fields, arrays, structs and statics; that it is
// made again until complete when its tables are too small or a class is new;
// and that it runs while every managed thread stands still.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scripting/ManagedHeapLiveness.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/mono-gc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <thread>

// Builds object graphs through a fixture assembly, walks them from chosen roots and compares the
// instance IDs handed to a callback with the expected ones. Each test gets its own manager in
// SetUp. Walk takes its roots through Begin, the adding of roots, Run and End, in that order,
// while Collect copies each batch into a Reports object. The minimum table capacity and the window
// probe are kept outside the test objects, so TearDown puts both back. The last test adds a
// managed thread that changes its graph while walks are made, and a probe that watches it from
// inside each window.
extern "C" void* mono_vtable_get_static_field_data(MonoVTable* vtable);

namespace
{
struct Reports
{
    // One entry for each callback, in order of arrival, so a test can check batch sizes and tell
    // the reports of one root from those of the next.
    std::vector<std::vector<int>> batches;

    std::vector<int> All() const
    {
        std::vector<int> all;
        for (const auto& batch : batches)
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }
    // For comparisons that leave the order of the walk open. Duplicates stay in, so an object
    // reported twice still fails a comparison with the expected IDs.
    std::vector<int> Sorted() const
    {
        std::vector<int> all = All();
        std::sort(all.begin(), all.end());
        return all;
    }
};

// The user pointer is the Reports object given to Begin. The IDs are copied here, so nothing
// depends on the buffer once the callback returns. A count of zero would leave an empty batch,
// which the batch test rejects.
void Collect(const int* ids, int count, void* user)
{
    static_cast<Reports*>(user)->batches.emplace_back(ids, ids + count);
}

class ManagedHeapLivenessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptingForTests());
        // The capture ends before the result is asserted: a failing ASSERT returns from SetUp at
        // once and would leave stdout captured.
        testing::internal::CaptureStdout();
        int result = -1;
        m_Manager = CreateTestManager({"QortaEngine.dll", "", "LivenessFixture.dll"}, &result);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(kReloadSucceeded, result);
        m_Filter = m_Manager->FindClass("QortaEngine.dll", "QortaEngine", "Object");
        m_Graphs = FixtureClass("Graphs");
        ASSERT_NE(m_Filter, nullptr);
        ASSERT_NE(m_Graphs, nullptr);
    }

    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, so the class and the manager may
        // still be null here. The managed calls come first because they need the manager's
        // assemblies.
        if (m_Graphs != nullptr)
        {
            Call(m_Graphs, "RestoreConsole", {});
            Call(m_Graphs, "Clear", {});
        }
        SetLivenessMinimumCapacity(0);
        SetLivenessWindowProbe(nullptr, nullptr);
        if (m_Manager != nullptr)
            DestroyTestManager(m_Manager);
    }

    MonoClass* FixtureClass(const char* name) { return m_Manager->FindClass("LivenessFixture.dll", "LivenessFixture", name); }

    // Invokes a static method, hence the null instance. The lookup goes by name and argument
    // count, so overloads with equal counts are not told apart. Arguments are object references
    // passed as they are; a value type would need a pointer to its value. The result is null when
    // the method is missing or returns nothing, and a managed exception fails the test without
    // ending it.
    MonoObject* Call(MonoClass* klass, const char* name, std::vector<void*> arguments)
    {
        MonoMethod* method = mono_class_get_method_from_name(klass, name, (int)arguments.size());
        EXPECT_NE(method, nullptr) << name;
        if (method == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.data(), &exception);
        EXPECT_EQ(exception, nullptr) << name;
        return result;
    }

    MonoObject* Wrapper(int instanceID, const char* className = "Probe")
    {
        // mono_object_new runs no constructor, so the instance ID, by which the walk reports the
        // object, has to be written by hand.
        MonoObject* wrapper = mono_object_new(mono_domain_get(), FixtureClass(className));
        ScriptObjectSetInstanceIDField(wrapper, instanceID);
        return wrapper;
    }

    // An object[] whose wrappers carry consecutive IDs: Wrappers(100, 200) holds 100 to 299.
    MonoArray* Wrappers(int first, int count)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_object_class(), count);
        for (int i = 0; i < count; ++i)
            mono_array_setref(array, i, Wrapper(first + i));
        return array;
    }

    // One run over the roots (null: the statics) with the given expected count.
    Reports Walk(const std::vector<MonoObject*>& roots, int expected = 0, LivenessRunStatistics* statistics = nullptr)
    {
        Reports reports;
        LivenessState* state = LivenessCalculationBegin(m_Filter, expected, Collect, &reports);
        for (MonoObject* root : roots)
        {
            // A null entry stands for the statics, so a missing object must not be passed as a
            // root by mistake.
            if (root == nullptr)
                LivenessCalculationFromStatics(state);
            else
                LivenessCalculationFromRoot(root, state);
        }
        EXPECT_TRUE(LivenessCalculationRun(state));
        // The statistics are reached through the state and have to be copied before End takes it.
        if (statistics != nullptr)
            *statistics = LivenessLastRunStatistics(state);
        LivenessCalculationEnd(state);
        return reports;
    }

    MonoManager* m_Manager = nullptr;
    MonoClass* m_Filter = nullptr;
    MonoClass* m_Graphs = nullptr;
};

// First in this file: the very first walk of the process starts from empty tables.
TEST_F(ManagedHeapLivenessTest, WalkWithoutFilterClassReportsNothing)
{
    // With a wrapper within reach of the statics, an empty report can only come from the missing
    // filter class.
    Call(m_Graphs, "HoldInStatic", {Wrapper(61)});
    Reports reports;
    LivenessState* state = LivenessCalculationBegin(nullptr, 0, Collect, &reports);
    LivenessCalculationFromStatics(state);
    EXPECT_TRUE(LivenessCalculationRun(state));
    LivenessCalculationEnd(state);
    EXPECT_TRUE(reports.batches.empty());
}

TEST_F(ManagedHeapLivenessTest, RootsAreReportedOnlyWhenReachedAgain)
{
    MonoObject* selfHolding = Wrapper(11, "HoldingProbe");
    // For a field of reference type Mono takes the object itself as the value, not the address of
    // a variable holding it.
    mono_field_set_value(selfHolding, mono_class_get_field_from_name(FixtureClass("HoldingProbe"), "held"), selfHolding);
    MonoObject* plain = Wrapper(12);
    MonoObject* node = Call(m_Graphs, "SelfReferencing", {Wrapper(13)});

    // Being a root is not enough to be reported: 11 appears because its own field leads back to
    // it, while 12 has no such reference and stays out.
    struct Case
    {
        const char* name;
        MonoObject* root;
        std::vector<int> reported;
    } cases[] = {
        {"a wrapper holding itself", selfHolding, {11}},
        {"a wrapper nothing reaches", plain, {}},
        {"a node holding itself and a wrapper", node, {13}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk({c.root}).All(), c.reported) << c.name;
}

TEST_F(ManagedHeapLivenessTest, SharedObjectIsReportedByTheFirstRootOnly)
{
    MonoObject* shared = Wrapper(1);
    MonoArray* first = mono_array_new(mono_domain_get(), mono_get_object_class(), 2);
    mono_array_setref(first, 0, shared);
    mono_array_setref(first, 1, Wrapper(2));
    MonoArray* second = mono_array_new(mono_domain_get(), mono_get_object_class(), 2);
    mono_array_setref(second, 0, Wrapper(3));
    mono_array_setref(second, 1, shared);

    // What one root has reached stays marked for the later roots of the same run. The first array
    // reports 1 and 2, so the second, which also holds 1, has only 3 left. Swapping the roots
    // would move 1 to the other batch.
    Reports reports = Walk({(MonoObject*)first, (MonoObject*)second});
    ASSERT_EQ(reports.batches.size(), 2u);
    std::sort(reports.batches[0].begin(), reports.batches[0].end());
    EXPECT_EQ(reports.batches[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(reports.batches[1], (std::vector<int>{3}));
}

TEST_F(ManagedHeapLivenessTest, ArraysAndStructsAreFollowedAndReportedInBatches)
{
    std::vector<int> expected200;
    for (int i = 0; i < 200; ++i)
        expected200.push_back(100 + i);
    // Unsafe code's pointer arrays hold addresses, not objects: one points at
    // native memory whose first word is no class record.
    static const uint64_t notAnObject[2] = {0xDEAD0000u, 0};
    // The elements of this array are int pointers. A walk that took them for references would read
    // a false class record from the first and touch an invalid address through the second.
    MonoClass* pointerClass = mono_ptr_class_get(mono_class_get_type(mono_get_int32_class()));
    MonoArray* pointers = mono_array_new(mono_domain_get(), pointerClass, 2);
    mono_array_set(pointers, const void*, 0, notAnObject);
    mono_array_set(pointers, const void*, 1, reinterpret_cast<const void*>(0x10));

    struct Case
    {
        const char* name;
        MonoObject* root;
        std::vector<int> reported;
    } cases[] = {
        {"an array of 200 references", Call(m_Graphs, "ArrayOf", {Wrappers(100, 200)}), expected200},
        {"a struct field and a struct array", Call(m_Graphs, "Structs", {Wrappers(1, 6)}), {1, 2, 3, 4, 5, 6}},
        {"plain objects beside a wrapper", Call(m_Graphs, "Mixed", {Wrapper(7)}), {7}},
        {"an array of pointers", (MonoObject*)pointers, {}},
    };
    for (const Case& c : cases)
    {
        Reports reports = Walk({c.root});
        EXPECT_EQ(reports.Sorted(), c.reported) << c.name;
        // With at most 64 IDs in a batch, the 200 references need at least four callbacks.
        for (const auto& batch : reports.batches)
            EXPECT_TRUE(!batch.empty() && batch.size() <= 64) << c.name << ": a batch of " << batch.size();
    }
}

TEST_F(ManagedHeapLivenessTest, StaticsOfScriptClassesAndTheirNamedInstantiationsAreRootsButNotThoseOfTheCoreLibrary)
{
    Call(m_Graphs, "HoldInStatic", {Call(m_Graphs, "Holding", {Wrapper(21)})});
    Call(m_Graphs, "HoldInStaticPair", {Wrapper(22)});
    Call(m_Graphs, "HoldInConsole", {Wrapper(23)});
    Call(m_Graphs, "HoldInGenericStatic", {Wrapper(24)});
    // The known limit: an instantiation that no code names is not enumerated.
    Call(m_Graphs, "HoldInReflectedGenericStatic", {Wrapper(25)});

    // Other statics may hold wrappers too, so the test looks for single IDs rather than comparing
    // the whole list; binary_search needs it sorted.
    std::vector<int> reported = Walk({nullptr}).Sorted();
    EXPECT_TRUE(std::binary_search(reported.begin(), reported.end(), 21));
    EXPECT_TRUE(std::binary_search(reported.begin(), reported.end(), 22));
    EXPECT_FALSE(std::binary_search(reported.begin(), reported.end(), 23)) << "held by the console writer only";
    EXPECT_TRUE(std::binary_search(reported.begin(), reported.end(), 24)) << "held by a named instantiation's static";
    EXPECT_FALSE(std::binary_search(reported.begin(), reported.end(), 25)) << "held by an unnamed instantiation's static only";
}

TEST_F(ManagedHeapLivenessTest, TablesTooSmallGiveTheSameReportsThroughRepeatedWalks)
{
    MonoObject* root = Call(m_Graphs, "ArrayOf", {Wrappers(300, 150)});
    Call(m_Graphs, "HoldInStatic", {Call(m_Graphs, "Structs", {Wrappers(500, 8)})});
    // The reference result has to be taken before the minimum capacity is lowered.
    Reports roomy = Walk({nullptr, root});

    // A minimum and an expected count of 1 leave far too little room for the 158 wrappers. The
    // statistics below prove that tables really grew and the walk was repeated, since equal
    // reports alone would not show it.
    SetLivenessMinimumCapacity(1);
    LivenessRunStatistics statistics;
    Reports cramped = Walk({nullptr, root}, 1, &statistics);
    EXPECT_EQ(cramped.Sorted(), roomy.Sorted());
    EXPECT_GT(statistics.grownTables, 0);
    EXPECT_GT(statistics.windows, 1);
    // A count far beyond what the heap can hold sizes nothing beyond it.
    SetLivenessMinimumCapacity(0);
    EXPECT_EQ(Walk({nullptr, root}, INT_MAX).Sorted(), roomy.Sorted());
}

TEST_F(ManagedHeapLivenessTest, ClassMadeAfterTheTablesIsLearnedAndWalkedAgain)
{
    // This walk has to come before FreshClass is called, so that the new class is missing from
    // what the earlier walk knew.
    Walk({nullptr});
    MonoObject* fresh = Call(m_Graphs, "FreshClass", {Wrapper(41)});
    LivenessRunStatistics statistics;
    EXPECT_EQ(Walk({fresh}, 0, &statistics).All(), std::vector<int>{41});
    EXPECT_GT(statistics.learnedClasses, 0);
    // One window meets the unknown class and at least one more completes the walk.
    EXPECT_GE(statistics.windows, 2);
}

TEST_F(ManagedHeapLivenessTest, CollectionsWithoutARunWalkNothing)
{
    Call(m_Graphs, "HoldInStatic", {Wrapper(51)});
    Reports reports;
    LivenessState* state = LivenessCalculationBegin(m_Filter, 0, Collect, &reports);
    LivenessCalculationFromStatics(state);
    // A full collection between adding the roots and End must not set off the walk; only Run does
    // that.
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_TRUE(reports.batches.empty());
    LivenessCalculationEnd(state);

    LivenessState* empty = LivenessCalculationBegin(m_Filter, 0, Collect, &reports);
    EXPECT_TRUE(LivenessCalculationRun(empty));
    // Without roots Run still succeeds, but opens no window.
    EXPECT_EQ(LivenessLastRunStatistics(empty).windows, 0);
    LivenessCalculationEnd(empty);
    EXPECT_TRUE(reports.batches.empty());
}

// The ring's rewiring thread counts its passes; inside a window the count
// must not move however long the walk takes.
struct StillnessProbe
{
    // Points straight at a managed static field. It is volatile because another thread writes it
    // and the compiler must read it afresh each time.
    const volatile int64_t* counter = nullptr;
    int windows = 0;
    int moved = 0;
};

void ProbeStillness(void* user, int phase)
{
    if (phase != 0)
        return;
    StillnessProbe& probe = *static_cast<StillnessProbe*>(user);
    int64_t before = *probe.counter;
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Spins for two milliseconds, time enough for a running thread to move the counter. The sum
    // holds across a change of second: from 1 s 999,000,000 ns to 2 s 1,000,000 ns it is
    // 1,000,000,000 - 998,000,000 = 2,000,000, and the loop ends.
    do
        clock_gettime(CLOCK_MONOTONIC, &now);
    while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 2000000L);
    ++probe.windows;
    if (*probe.counter != before)
        ++probe.moved;
}

TEST_F(ManagedHeapLivenessTest, RingRewiredByAnotherThreadIsReportedWholeByEveryWalk)
{
    MonoClass* ring = FixtureClass("Ring");
    const int kRingSize = 40;
    Call(ring, "Build", {Wrappers(1000, kRingSize)});
    std::vector<int> all;
    for (int i = 0; i < kRingSize; ++i)
        all.push_back(1000 + i);

    StillnessProbe probe;
    MonoClassField* moves = mono_class_get_field_from_name(ring, "moves");
    // The field's address is the start of the class's static data plus the field's offset. Reading
    // it this way needs no managed call, which matters inside a window.
    char* statics = static_cast<char*>(mono_vtable_get_static_field_data(mono_class_vtable(mono_domain_get(), ring)));
    probe.counter = reinterpret_cast<const volatile int64_t*>(statics + mono_field_get_offset(moves));
    SetLivenessWindowProbe(ProbeStillness, &probe);

    Call(ring, "StartRewiring", {});
    // However long a loaded machine takes the thread to start.
    while (*probe.counter < 10)
        std::this_thread::yield();
    const int64_t before = *probe.counter;
    ASSERT_GE(before, 10) << "the rewiring thread did not start";
    int complete = 0;
    // A walk counts only if it reports all 40 IDs, 1000 to 1039, once each and nothing else. A
    // ring caught halfway through a rewiring could lose some.
    for (int walk = 0; walk < 100; ++walk)
        complete += Walk({nullptr}).Sorted() == all ? 1 : 0;
    // The thread is stopped before the ring it works on is cleared.
    Call(ring, "StopRewiring", {});
    Call(ring, "Clear", {});

    EXPECT_EQ(complete, 100);
    EXPECT_GE(probe.windows, 100);
    EXPECT_EQ(probe.moved, 0) << "the rewiring thread ran inside a window";
    // Without this check a thread that had stalled for good would also pass the test for
    // stillness.
    EXPECT_GT(*probe.counter, before) << "the rewiring thread never ran between walks";
}
} // namespace
