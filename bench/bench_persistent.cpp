// Loading through the persistent manager: objects per second of a whole-file
// load of 100,000 small objects against only reading the file's bytes, and
// the longest single time-sliced integration call against its budget.
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/serialize/PathNamePersistentManager.h"

#include "tools/writers/SerializedFileWriter.h"

#include "bench/support/BenchmarkProcess.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
// Measures loading on one shared fixture, a temporary file of small linked objects that the first
// caller of FixturePath writes and later callers reuse. The two loading benchmarks rebuild the
// class registry and the global persistent manager first, then load in two stages:
// LoadObjectsForIntegration reads the objects and fills a list of ids, and an integration call
// finishes them. Those ids are then used to destroy the objects, so that each pass begins without
// the previous one's. The process runner receives the function that deletes the fixture.
const ClassID kBenchStoredClass = 176;
const int kObjectCount = 100000;

class BenchStored : public EditorExtension
{
public:
    BenchStored(MemoryLabel label, int mode) : EditorExtension(label, mode) {}
    int DynamicClassID() const override { return kBenchStoredClass; }
    QORTA_DECLARE_OBJECT_SERIALIZE(BenchStored)
    int32_t m_Value = 0;
    PPtr<Object> m_Reference;
};

// The order and width of these fields must match the bytes FixturePath writes by hand: a 32-bit
// value, then the two 32-bit halves of the reference.
template<class TransferFunction>
void BenchStored::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Reference, "m_Reference");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(BenchStored)

void RegisterBenchStored()
{
    RegisterClassWithBase(kBenchStoredClass, kClassEditorExtension, EditorExtension::RegisterClass, "BenchStored",
                          sizeof(BenchStored), ProduceObject<BenchStored>, false);
}

// The fixture file: objects 1..count, each referring to the next.
const std::string& FixturePath(int count)
{
    // Kept for the whole process, so count matters only in the call that creates the file. If
    // creation fails the path stays empty and the next call tries again.
    static std::string path;
    if (path.empty())
    {
        SerializedFileWriter writer;
        for (int local = 1; local <= count; ++local)
        {
            // The value, then the reference as file index 0 and a local id. Object 1 gets {1, 0,
            // 2}; object 100000 gets 100000 % 100000 + 1 = 1, which closes the chain into a ring,
            // so no reference points past the last object.
            int32_t body[3] = {local, 0, local % count + 1};
            writer.AddObjectBytes(local, kBenchStoredClass, std::string(reinterpret_cast<const char*>(body), sizeof(body)));
        }
        std::string bytes = writer.Build();
        // A writable array, because mkstemp replaces the X characters in place; afterwards it
        // holds the real file name.
        char pattern[] = "/tmp/qorta-bench-persistent-XXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor >= 0)
        {
            if (write(descriptor, bytes.data(), bytes.size()) != (ssize_t)bytes.size())
                fprintf(stderr, "could not write the fixture file\n");
            close(descriptor);
            path = pattern;
        }
    }
    return path;
}

void SetUpManager()
{
    CleanupAllClasses();
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    // Handed over before RegisterAllClasses, so that the bench class is registered along with the
    // engine's own.
    RegisterClassCallbacks(kBenchStoredClass, RegisterBenchStored, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    PersistentManager::DestroyGlobal();
    PathNamePersistentManager::Create();
}

void DestroyLoaded(const DynamicArray<int>& ids)
{
    for (int id : ids)
        Object::DestroyByInstanceID(id);
}

void BM_ReadFileBytesOnly(benchmark::State& state)
{
    // Fetched ahead of the loop, which keeps the writing of the fixture out of the measured time.
    const std::string& path = FixturePath(kObjectCount);
    EngineString contents;
    for (auto _ : state)
    {
        ReadWholeFileToString(path, contents);
        benchmark::DoNotOptimize(contents.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * (int64_t)contents.size());
}
BENCHMARK(BM_ReadFileBytesOnly)->Unit(benchmark::kMillisecond);

// Read on this thread as the loading thread reads, then integrated at once.
void BM_LoadWholeFileThroughManager(benchmark::State& state)
{
    const std::string& path = FixturePath(kObjectCount);
    SetUpManager();
    PersistentManager& manager = PersistentManagerInstance();
    DynamicArray<int> ids(kMemDefault);
    for (auto _ : state)
    {
        manager.LoadObjectsForIntegration(path, nullptr, ids, -1, true, nullptr);
        manager.IntegrateAllThreadedObjects();
        // Destroying the objects and closing the stream are kept off the clock; only reading and
        // integration count.
        state.PauseTiming();
        DestroyLoaded(ids);
        manager.CloseStream(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    PersistentManager::DestroyGlobal();
}
BENCHMARK(BM_LoadWholeFileThroughManager)->Unit(benchmark::kMillisecond);

// Integration with the budget of loading priority n; reports the longest call.
void BM_LongestIntegrationCall(benchmark::State& state)
{
    // The argument is in microseconds: 2000 becomes 0.002 s here and is reported as 2 ms.
    const double budget = state.range(0) / 1000000.0;
    const std::string& path = FixturePath(kObjectCount);
    SetUpManager();
    PersistentManager& manager = PersistentManagerInstance();
    DynamicArray<int> ids(kMemDefault);
    double longest = 0;
    int calls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        manager.LoadObjectsForIntegration(path, nullptr, ids, -1, false, nullptr);
        manager.SetIntegrationAllowed(true);
        state.ResumeTiming();
        // Each call is timed on its own and the maximum is kept over all iterations, so one slow
        // slice shows even when the average is low.
        while (manager.HasPendingIntegration())
        {
            double start = MonotonicSeconds();
            manager.IntegrateThreadedObjects(budget);
            longest = std::max(longest, MonotonicSeconds() - start);
            ++calls;
        }
        state.PauseTiming();
        // Turned off again so that the next iteration's load runs with integration disallowed
        // until the timed part is about to start.
        manager.SetIntegrationAllowed(false);
        DestroyLoaded(ids);
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = budget * 1000.0;
    state.counters["longest_call_ms"] = longest * 1000.0;
    // A total over all iterations, not a count per load.
    state.counters["calls"] = calls;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    PersistentManager::DestroyGlobal();
}
// The player's budgets: 2, 4, 10 and 50 ms.
BENCHMARK(BM_LongestIntegrationCall)->Arg(2000)->Arg(4000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

// The fixture file goes once the benchmarks are done.
static void RemoveFixtureFile()
{
    // An empty path means no temporary file could be created, so there is nothing to unlink.
    if (!FixturePath(kObjectCount).empty())
        unlink(FixturePath(kObjectCount).c_str());
}

int main(int argc, char** argv)
{
    return RunBenchmarkProcess(argc, argv, RemoveFixtureFile);
}
