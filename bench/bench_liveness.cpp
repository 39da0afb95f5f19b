// The managed-heap walk over 100,000 objects (2 to 4 references each, arrays
// of 64, structs holding references, one in ten an engine wrapper) held by one
// static: the walk inside its collection window against the same traversal
// made by the runtime's public reflection with the world running (the
// fields of each object's class and their values, a hash set of visited
// objects). Also reported: the whole pause (the collection with the walk in
// it) against a collection alone, and the allocations made inside the window.
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/scripting/ManagedHeapLiveness.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/mono-gc.h>

#include <chrono>
#include <unordered_set>
#include <vector>

namespace
{
// Builds the managed objects once, then measures three things per iteration: the engine's liveness
// walk, a bare collection and the reflection walk. StartWorld supplies the filter class and the
// root object. The engine walk starts from the statics and reports through CountReports, while
// ReflectionWalk starts from the root and counts for itself. A probe installed around the timed
// loop counts native allocations inside the window, and it points at a local of the benchmark, so
// it is removed before that function returns.
const int kObjects = 100000;
const int kFirstID = 1;

// The root is a plain native copy of a managed static field. That static is what holds the
// objects, and wrappers is the number the fixture says it built.
struct World
{
    MonoClass* filter = nullptr;
    MonoObject* root = nullptr;
    int wrappers = 0;
};

// The work is tried once per process. After a failure root stays null, so later calls return null
// without trying again.
const World* StartWorld()
{
    static World world;
    static bool started = false;
    if (started)
        return world.root != nullptr ? &world : nullptr;
    started = true;
    RegisterScriptManagerClassOnly();
    if (!StartBenchScriptingRuntime())
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("LivenessFixture.dll");
    MonoClass* heap = manager != nullptr ? manager->FindClass("LivenessFixture.dll", "LivenessFixture", "BenchHeap") : nullptr;
    world.filter = manager != nullptr ? manager->FindClass("QortaEngine.dll", "QortaEngine", "Object") : nullptr;
    if (heap == nullptr || world.filter == nullptr)
        return nullptr;
    int count = kObjects, first = kFirstID;
    // mono_runtime_invoke takes value-type arguments by address, so both integers must outlive the
    // call. The integer result comes back boxed and is unboxed below.
    void* arguments[] = {&count, &first};
    MonoObject* exception = nullptr;
    MonoObject* built = mono_runtime_invoke(mono_class_get_method_from_name(heap, "Build", 2), nullptr, arguments, &exception);
    if (built == nullptr || exception != nullptr)
        return nullptr;
    world.wrappers = *static_cast<int*>(mono_object_unbox(built));
    MonoClassField* rootField = mono_class_get_field_from_name(heap, "root");
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), heap), rootField, &world.root);
    return world.root != nullptr ? &world : nullptr;
}

// --- the baseline: reflection with the world running

struct ReflectionWalk
{
    // Depth-first search with its own stack, so a long chain of objects does not deepen the native
    // call stack. Recursion happens only between FollowValue and FollowSlot, for structs nested in
    // structs.
    MonoClass* filter;
    std::unordered_set<void*> visited;
    std::vector<MonoObject*> stack;
    int reported = 0;

    // An object enters the visited set before it is pushed, so it is counted and followed once
    // even when it is shared or part of a cycle.
    void Add(MonoObject* object)
    {
        if (object == nullptr || !visited.insert(object).second)
            return;
        if (mono_class_is_subclass_of(mono_object_get_class(object), filter, 0))
            ++reported;
        stack.push_back(object);
    }

    // The reference fields of a value stored at the address (embedded: no header).
    void FollowValue(MonoClass* klass, char* address)
    {
        // A null iterator starts the enumeration, which yields the fields declared by this class
        // alone.
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            if ((mono_field_get_flags(field) & 0x10) != 0)
                continue;
            // Mono gives field offsets from the start of a boxed object, whose header is two
            // pointers. An embedded value has no header, so it is subtracted: with 8-byte
            // pointers, offset 16 becomes byte 0 and offset 24 becomes byte 8.
            char* at = address + mono_field_get_offset(field) - 2 * sizeof(void*);
            FollowSlot(mono_field_get_type(field), at);
        }
    }

    void FollowSlot(MonoType* type, char* at)
    {
        int kind = mono_type_get_type(type);
        // A generic instance can be a class or a struct, so it needs the extra test. Strings and
        // primitives match neither branch: they hold no references to follow.
        if (kind == MONO_TYPE_CLASS || kind == MONO_TYPE_OBJECT || kind == MONO_TYPE_SZARRAY || kind == MONO_TYPE_ARRAY ||
            (kind == MONO_TYPE_GENERICINST && !mono_type_generic_inst_is_valuetype(type)))
            Add(*reinterpret_cast<MonoObject**>(at));
        else if (kind == MONO_TYPE_VALUETYPE || kind == MONO_TYPE_GENERICINST)
        {
            MonoClass* valueClass = mono_class_from_mono_type(type);
            // An enum holds just a number, so there is nothing inside it to follow.
            if (!mono_class_is_enum(valueClass))
                FollowValue(valueClass, at);
        }
    }

    void Follow(MonoObject* object)
    {
        MonoClass* klass = mono_object_get_class(object);
        if (mono_class_get_rank(klass) > 0)
        {
            MonoArray* array = reinterpret_cast<MonoArray*>(object);
            MonoClass* element = mono_class_get_element_class(klass);
            // For an array of several dimensions this is the total number of elements, so one flat
            // loop covers each rank.
            uintptr_t length = mono_array_length(array);
            if (!mono_class_is_valuetype(element))
            {
                for (uintptr_t i = 0; i < length; ++i)
                    Add(mono_array_get(array, MonoObject*, i));
                return;
            }
            // The elements lie inline in the array, and this size is the stride from one to the
            // next.
            int size = mono_class_array_element_size(element);
            for (uintptr_t i = 0; i < length; ++i)
                FollowValue(element, mono_array_addr_with_size(array, size, i));
            return;
        }
        // Field enumeration leaves out inherited fields, so the loop climbs through the parents
        // until there is none.
        for (MonoClass* c = klass; c != nullptr; c = mono_class_get_parent(c))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(c, &iterator))
            {
                if ((mono_field_get_flags(field) & 0x10) != 0)
                    continue;
                MonoType* type = mono_field_get_type(field);
                int kind = mono_type_get_type(type);
                if (kind == MONO_TYPE_CLASS || kind == MONO_TYPE_OBJECT || kind == MONO_TYPE_SZARRAY || kind == MONO_TYPE_ARRAY ||
                    (kind == MONO_TYPE_GENERICINST && !mono_type_generic_inst_is_valuetype(type)))
                {
                    MonoObject* value = nullptr;
                    mono_field_get_value(object, field, &value);
                    Add(value);
                }
                else if (kind == MONO_TYPE_VALUETYPE || kind == MONO_TYPE_GENERICINST)
                {
                    MonoClass* valueClass = mono_class_from_mono_type(type);
                    if (mono_class_is_enum(valueClass))
                        continue;
                    // The struct is copied out without a header, which is the layout FollowValue
                    // expects. The buffer's allocation is part of the reflection time.
                    std::vector<char> value((size_t)mono_class_value_size(valueClass, nullptr));
                    mono_field_get_value(object, field, value.data());
                    FollowValue(valueClass, value.data());
                }
            }
        }
    }

    int Run(MonoObject* root)
    {
        Add(root);
        while (!stack.empty())
        {
            // The pointer is taken and popped before Follow, which may push onto the stack and
            // move its storage.
            MonoObject* object = stack.back();
            stack.pop_back();
            Follow(object);
        }
        return reported;
    }
};

struct WindowAllocations
{
    uint64_t atOpen = 0;
    uint64_t made = 0;
};

// Phase 0 stores the count at opening, and another phase adds what was allocated since. The sum
// runs on over repeated windows and over all iterations.
void CountWindowAllocations(void* user, int phase)
{
    WindowAllocations& counts = *static_cast<WindowAllocations*>(user);
    if (phase == 0)
        counts.atOpen = AllocationCount();
    else
        counts.made += AllocationCount() - counts.atOpen;
}

// Reports arrive in batches, so the counts are added up. The IDs themselves are not needed.
void CountReports(const int*, int count, void* user) { *static_cast<int*>(user) += count; }

void BM_WalkInWindowAgainstReflection(benchmark::State& state)
{
    const World* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime or the fixture assembly is not available");
        return;
    }
    // One walk first, so that the classes met in the heap are known and the
    // timed walks are single windows.
    int warmUpReports = 0;
    LivenessState* warmUp = LivenessCalculationBegin(world->filter, kObjects * 2, CountReports, &warmUpReports);
    LivenessCalculationFromStatics(warmUp);
    LivenessCalculationRun(warmUp);
    LivenessCalculationEnd(warmUp);

    WindowAllocations allocations;
    // Installed after the warm-up walk, so that its windows are not counted.
    SetLivenessWindowProbe(CountWindowAllocations, &allocations);
    double windowSeconds = 0, reflectionSeconds = 0, pauseSeconds = 0, collectSeconds = 0;
    int walkReports = 0, reflectionReports = 0, retries = 0;
    for (auto _ : state)
    {
        // Reset per iteration, so the reported number belongs to the last walk and not to the sum
        // of them.
        walkReports = 0;
        LivenessState* walk = LivenessCalculationBegin(world->filter, kObjects * 2, CountReports, &walkReports);
        LivenessCalculationFromStatics(walk);
        // Only the run is timed as the pause. Preparing the walk, seeding it from the statics and
        // ending it stay outside.
        auto start = std::chrono::steady_clock::now();
        bool complete = LivenessCalculationRun(walk);
        pauseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Read before LivenessCalculationEnd, which takes the walk's state.
        LivenessRunStatistics statistics = LivenessLastRunStatistics(walk);
        LivenessCalculationEnd(walk);
        if (!complete)
        {
            state.SkipWithError("the walk did not complete");
            // Leaving by break, not by return, still reaches the line that removes the probe.
            break;
        }
        windowSeconds += (double)statistics.windowNanoseconds * 1e-9;
        // A walk done in one window adds 0, and one that needed three adds 2.
        retries += statistics.windows - 1;

        collectSeconds += SecondsFor([] { mono_gc_collect(mono_gc_max_generation()); });

        reflectionSeconds += SecondsFor([&] {
            // A new walker per iteration, so the time includes filling the visited set from empty,
            // its reservation and its destruction.
            ReflectionWalk reflection{world->filter, {}, {}, 0};
            reflection.visited.reserve(kObjects * 2);
            reflectionReports = reflection.Run(world->root);
        });
    }
    SetLivenessWindowProbe(nullptr, nullptr);
    double n = (double)state.iterations();
    state.counters["window_ms"] = windowSeconds * 1e3 / n;
    state.counters["reflection_ms"] = reflectionSeconds * 1e3 / n;
    // Below 1 the window was faster: 5 ms against 50 ms gives 0.1. A zero reflection time gives 0
    // instead of a division by zero.
    state.counters["ratio"] = reflectionSeconds > 0 ? windowSeconds / reflectionSeconds : 0;
    state.counters["pause_ms"] = pauseSeconds * 1e3 / n;
    state.counters["collect_ms"] = collectSeconds * 1e3 / n;
    state.counters["window_allocations"] = (double)allocations.made;
    state.counters["repeated_walks"] = retries;
    // The three wrapper counts are there to be compared. The engine walk starts from the statics,
    // the reflection walk from the root alone.
    state.counters["wrappers_walk"] = walkReports;
    state.counters["wrappers_reflection"] = reflectionReports;
    state.counters["wrappers_built"] = world->wrappers;
}
// The benchmark's own time covers all parts of an iteration together, so the counters are what
// separates them. The iteration count is fixed because one iteration is long.
BENCHMARK(BM_WalkInWindowAgainstReflection)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
