/*
 * Starts the managed runtime over the save benchmarks' data and turns static methods of one
 * fixture class into native function pointers. StartSaveBench has to succeed before CallSaveBody
 * can use the thunks it fills in. Each thunk reports a managed exception through its out
 * parameter, which both functions turn into false.
 */
#include "bench/support/BenchSaveBodies.h"

#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
SaveBodyThunk ThunkOf(MonoClass* klass, const char* name)
{
    // The 0 asks for a method without parameters; a missing one gives nullptr, which makes
    // StartSaveBench fail.
    ScriptingMethod method = ScriptClassFindMethodByName(klass, name, 0);
    return method.IsNull() ? nullptr : reinterpret_cast<SaveBodyThunk>(mono_method_get_unmanaged_thunk(method.method));
}
} // namespace

bool StartSaveBench(const char* className, const char* const* names, int count, SaveBodyThunk* bodies)
{
    RegisterScriptManagerClassOnly();
    // The save assemblies have a Data folder of their own beside the fixtures'.
    std::string fixtures = BenchFixtureDataFolder();
    // For example, build/managed/fixtures/Data becomes build/managed/savebench/Data.
    std::string data = fixtures.substr(0, fixtures.rfind("/fixtures/Data")) + "/savebench/Data";
    if (!StartBenchScriptingRuntimeOver(data))
        return false;
    MonoManager* manager = LoadBenchFixtureAssembly("SaveBenchFixture.dll");
    MonoClass* klass = manager->FindClass("SaveBenchFixture.dll", "Fixtures", className);
    if (klass == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
    {
        bodies[i] = ThunkOf(klass, names[i]);
        if (bodies[i] == nullptr)
            return false;
    }
    SaveBodyThunk prepare = ThunkOf(klass, "Prepare");
    if (prepare == nullptr)
        return false;
    // An exception fails the set-up whatever value came back with it.
    MonoException* exception = nullptr;
    int32_t prepared = prepare(&exception);
    return exception == nullptr && prepared == 1;
}

bool CallSaveBody(SaveBodyThunk body)
{
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(body(&exception));
    return exception == nullptr;
}
