// Arrays of the engine's data set and read back from C#, against the raw work
// the two calls cannot avoid: copying the values into a block, allocating the
// managed array the getter returns and copying them out again. Two kinds:
// mesh.vertices of 65,535 positions, and SetPixels32/GetPixels32 of a
// 1024 x 1024 RGBA32 texture. Turns alternate between the two sides; the
// counter is the ratio of the medians.
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
const int kVertices = 65535;
const int kTextureSide = 1024;

MonoClass* g_Vector3 = nullptr;
MonoClass* g_Color32 = nullptr;

MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        FinishBenchClassRegistration();
        RegisterImageBlitter();
        SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("meshbench")))
            return nullptr;
        MonoManager* manager = LoadBenchFixtureAssembly("MeshBenchFixture.dll");
        MonoClass* candidate = manager->FindClass("MeshBenchFixture.dll", "MeshBench", "Fixture");
        g_Vector3 = manager->FindClass("QortaEngine.dll", "QortaEngine", "Vector3");
        g_Color32 = manager->FindClass("QortaEngine.dll", "QortaEngine", "Color32");
        if (candidate == nullptr || g_Vector3 == nullptr || g_Color32 == nullptr ||
            CallBenchInt(BenchFixtureMethod(candidate, "Prepare"), kVertices) != 1 ||
            CallBenchInt(BenchFixtureMethod(candidate, "PrepareTexture"), kTextureSide) != 1)
            return nullptr;
        return candidate;
    });
}

// Each side allocates an array of several hundred KiB or more, which soon
// starts a collection inside whichever allocation comes next: a collection
// runs before every timed turn, untimed, so that neither side pays the
// other's. Seconds of the work.
template<class Work>
double TimedAfterCollection(Work&& work)
{
    mono_gc_collect(mono_gc_max_generation());
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScriptMeshVerticesSetGetOverMemcpy(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* setGet = BenchFixtureMethod(fixture, "SetGet");
    std::vector<Vector3f> positions(kVertices), block(kVertices);
    for (int i = 0; i < kVertices; ++i)
        positions[(size_t)i] = Vector3f((float)i, i * 0.5f, (float)-i);
    const size_t bytes = sizeof(Vector3f) * kVertices;
    auto raw = [&] {
        memcpy(block.data(), positions.data(), bytes);
        benchmark::ClobberMemory();
        MonoArray* array = mono_array_new(mono_domain_get(), g_Vector3, kVertices);
        memcpy(mono_array_addr_with_size(array, sizeof(Vector3f), 0), block.data(), bytes);
        benchmark::DoNotOptimize(array);
    };
    MonoMethod* set = BenchFixtureMethod(fixture, "Set");
    MonoMethod* get = BenchFixtureMethod(fixture, "Get");
    std::vector<double> script, baseline, setTimes, getTimes;
    for (auto _ : state)
    {
        script.push_back(TimedAfterCollection([&] { benchmark::DoNotOptimize(CallBenchInt(setGet, 1)); }));
        baseline.push_back(TimedAfterCollection(raw));
        setTimes.push_back(TimedAfterCollection([&] { CallBenchInt(set, 1); }));
        getTimes.push_back(TimedAfterCollection([&] { CallBenchInt(get, 1); }));
    }
    const double scriptMedian = BenchMedian(script), rawMedian = BenchMedian(baseline);
    state.counters["script_us"] = scriptMedian * 1e6;
    state.counters["memcpy_and_array_us"] = rawMedian * 1e6;
    state.counters["ratio"] = rawMedian > 0 ? scriptMedian / rawMedian : 0;
    state.counters["set_us"] = BenchMedian(setTimes) * 1e6;
    state.counters["get_us"] = BenchMedian(getTimes) * 1e6;
    state.SetLabel("target ratio <= 1.5");
}
BENCHMARK(BM_ScriptMeshVerticesSetGetOverMemcpy)->Unit(benchmark::kMicrosecond)->Iterations(301);

void BM_ScriptTexturePixels32SetGetOverMemcpy(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* setGet = BenchFixtureMethod(fixture, "SetGetPixels32");
    MonoMethod* set = BenchFixtureMethod(fixture, "SetPixels32");
    MonoMethod* get = BenchFixtureMethod(fixture, "GetPixels32");
    const size_t count = (size_t)kTextureSide * kTextureSide;
    std::vector<ColorRGBA32> pixels(count), block(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = ColorRGBA32((uint8_t)i, (uint8_t)(i >> 8), (uint8_t)(i >> 16), 255);
    const size_t bytes = sizeof(ColorRGBA32) * count;
    auto raw = [&] {
        memcpy(block.data(), pixels.data(), bytes);
        benchmark::ClobberMemory();
        MonoArray* array = mono_array_new(mono_domain_get(), g_Color32, count);
        memcpy(mono_array_addr_with_size(array, sizeof(ColorRGBA32), 0), block.data(), bytes);
        benchmark::DoNotOptimize(array);
    };
    // Only the two compared sides take turns: 4 MiB buffers leave the cache
    // between turns, and set and get turns in between would keep the
    // texture's buffers warm for the script side alone. They are timed apart.
    std::vector<double> script, baseline, setTimes, getTimes;
    for (auto _ : state)
    {
        script.push_back(TimedAfterCollection([&] { benchmark::DoNotOptimize(CallBenchInt(setGet, 1)); }));
        baseline.push_back(TimedAfterCollection(raw));
    }
    for (size_t turn = 0; turn < script.size(); ++turn)
    {
        setTimes.push_back(TimedAfterCollection([&] { CallBenchInt(set, 1); }));
        getTimes.push_back(TimedAfterCollection([&] { CallBenchInt(get, 1); }));
    }
    const double scriptMedian = BenchMedian(script), rawMedian = BenchMedian(baseline);
    state.counters["script_us"] = scriptMedian * 1e6;
    state.counters["memcpy_and_array_us"] = rawMedian * 1e6;
    state.counters["ratio"] = rawMedian > 0 ? scriptMedian / rawMedian : 0;
    state.counters["set_us"] = BenchMedian(setTimes) * 1e6;
    state.counters["get_us"] = BenchMedian(getTimes) * 1e6;
    state.SetLabel("target ratio <= 1.5");
}
BENCHMARK(BM_ScriptTexturePixels32SetGetOverMemcpy)->Unit(benchmark::kMicrosecond)->Iterations(101);
} // namespace
