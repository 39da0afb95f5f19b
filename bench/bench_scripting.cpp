// Calling a parameterless managed instance method through the engine's
// checked invocation (`CallIfValid`: method, target and instance checks, then
// the call with its exception kept), against the runtime's fastest direct call
// of the same method: its unmanaged thunk, fetched before the timing. The
// figure is the ratio of the two.
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
// Calls one managed method many times in two ways and reports the time per call and the ratio.
// StartWorld starts the runtime once, creates the target object and looks up the method, and both
// loops then use that same pair. The calls go in batches of this size, so that the cost of reading
// the clock around a batch is spread over 10,000 calls.
const int kCallsPerIteration = 10000;

struct BenchWorld
{
    MonoObject* target = nullptr;
    ScriptingMethod method = kNullScriptingMethod;
    // The handle pins the target. The raw pointer above is kept in native memory and used in every
    // call, so the collector must neither move nor free the object.
    uint32_t targetHandle = 0;
};

const BenchWorld* StartWorld()
{
    static BenchWorld world;
    static bool started = false;
    if (started)
        return world.target != nullptr ? &world : nullptr;
    started = true;

    RegisterScriptManagerClassOnly();

    if (!StartBenchScriptingRuntime())
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("BridgeFixture.dll");

    MonoClass* klass = manager->FindClass("BridgeFixture.dll", "Fixtures", "Methods");
    if (klass == nullptr)
        return nullptr;
    world.target = ScriptObjectNew(klass);
    world.targetHandle = ScriptGCHandleNewPinned(world.target);
    world.method = ScriptClassFindMethodByName(klass, "Nothing", 0);
    return world.method.IsNull() ? nullptr : &world;
}

// The instance comes first, then the address where the thunk leaves an exception. The cast from
// the runtime's untyped pointer is unchecked, so this type must fit a method without parameters or
// result.
typedef void (*NothingThunk)(MonoObject* target, MonoException** exception);

void BM_InvocationAgainstDirectCall(benchmark::State& state)
{
    const BenchWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime or the fixture assembly is not available");
        return;
    }
    NothingThunk thunk = reinterpret_cast<NothingThunk>(mono_method_get_unmanaged_thunk(world->method.method));
    double invocationSeconds = 0;
    double directSeconds = 0;
    for (auto _ : state)
    {
        invocationSeconds += SecondsFor([&] {
            for (int i = 0; i < kCallsPerIteration; ++i)
            {
                // The invocation object is built anew for each call, so its construction counts
                // towards the checked figure.
                ScriptingInvocationNoArgs call(world->method);
                call.target = world->target;
                benchmark::DoNotOptimize(call.CallIfValid());
            }
        });
        directSeconds += SecondsFor([&] {
            for (int i = 0; i < kCallsPerIteration; ++i)
            {
                // A fresh null for each call, so that what is read afterwards belongs to this call
                // alone.
                MonoException* exception = nullptr;
                thunk(world->target, &exception);
                benchmark::DoNotOptimize(exception);
            }
        });
    }
    // Turns the sums into time per call. With 100 iterations there are 1,000,000 calls, so 0.05
    // seconds come to 50 ns each.
    double calls = (double)state.iterations() * kCallsPerIteration;
    state.counters["invocation_ns"] = invocationSeconds * 1e9 / calls;
    state.counters["direct_ns"] = directSeconds * 1e9 / calls;
    state.counters["ratio"] = directSeconds > 0 ? invocationSeconds / directSeconds : 0;
}
BENCHMARK(BM_InvocationAgainstDirectCall)->Unit(benchmark::kMillisecond);
} // namespace
