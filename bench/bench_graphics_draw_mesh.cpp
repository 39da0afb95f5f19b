// A frame of 1,000 Graphics.DrawMesh(mesh, matrix, material, layer) calls
// from a script's loop, against the same loop making 1,000 calls of the
// internal call behind it with a record prepared once (the fixture's own
// extern, bound to the engine's function). Turns alternate; only the draws
// are timed (the frame's list is emptied after each turn, untimed). The
// counter "ratio" is the ratio of the medians (target <= 1.15);
// "managed_bytes_per_frame" is what a thousand script draws add to the
// managed heap (target 0). For scale: "native_calls_us" is the internal call
// made 1,000 times from C++, "empty_internal_calls_us" 1,000 calls of an
// empty internal call from a script's loop (the transition's own cost).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
const int kDrawsPerFrame = 1000;

// The internal call's record, as the managed side lays it out.
struct DrawMeshMatrixRecord
{
    int layer;
    int subMeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};
using DrawMeshMatrixCall = void (*)(const DrawMeshMatrixRecord*, MonoObject*, MonoObject*, MonoObject*, MonoObject*);

struct DrawWorld
{
    MonoClass* fixture = nullptr;
    MonoObject* mesh = nullptr;
    MonoObject* material = nullptr;
    DrawMeshMatrixCall call = nullptr;
};

DrawWorld* StartWorld()
{
    static DrawWorld world;
    static bool started = false;
    if (started)
        return world.fixture != nullptr ? &world : nullptr;
    started = true;
    RegisterClass_NamedObject();
    RegisterClass_Mesh();
    RegisterClassCallbacks(kClassTextAsset, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClass_Shader();
    RegisterClass_Material();
    FinishBenchClassRegistration();
    CreateRendererScene();
    SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
    if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("drawmeshbench")))
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("DrawMeshBenchFixture.dll");
    MonoClass* fixture = manager->FindClass("DrawMeshBenchFixture.dll", "DrawMeshBench", "Fixture");
    if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), 0) != 1)
        return nullptr;
    Object* material = Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    world.material = GetOrCreateManagedWrapper(material);
    void* useArguments[] = {world.material};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(BenchFixtureMethod(fixture, "Use"), nullptr, useArguments, &exception);
    world.mesh = mono_runtime_invoke(BenchFixtureMethod(fixture, "PreparedMesh", 0), nullptr, nullptr, &exception);
    for (const InternalCallRow& row : GeneratedInternalCallRows())
        if (std::strcmp(row.name, "QortaEngine.Graphics::Internal_DrawMeshMatrix") == 0)
            world.call = reinterpret_cast<DrawMeshMatrixCall>(const_cast<void*>(row.function));
    if (exception != nullptr || world.mesh == nullptr || world.call == nullptr)
        return nullptr;
    mono_add_internal_call("DrawMeshBench.Fixture::Internal_DrawMeshMatrix", (const void*)world.call);
    world.fixture = fixture;
    return &world;
}

void BM_ScriptDrawMeshFrameOverInternalCall(benchmark::State& state)
{
    DrawWorld* world = StartWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime or the benchmark's fixture are not available");
        return;
    }
    IntermediateRenderers& list = RendererSceneInstance()->GetIntermediateRenderers();
    MonoMethod* draw = BenchFixtureMethod(world->fixture, "Draw");
    DrawMeshMatrixRecord record = {};
    record.matrix = Matrix4x4f::FromTranslation(Vector3f(2, 0, 0));
    record.castShadows = record.receiveShadows = 1;
    auto timed = [&](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        list.Clear(0);
        return seconds;
    };
    MonoMethod* drawInternal = BenchFixtureMethod(world->fixture, "DrawThroughInternalCall");
    auto script = [&] { benchmark::DoNotOptimize(CallBenchInt(draw, kDrawsPerFrame)); };
    auto internalCall = [&] { benchmark::DoNotOptimize(CallBenchInt(drawInternal, kDrawsPerFrame)); };
    auto native = [&] {
        for (int i = 0; i < kDrawsPerFrame; ++i)
            world->call(&record, nullptr, world->material, world->mesh, nullptr);
    };
    timed(script); // the first frames grow the renderer pool and the list
    timed(internalCall);
    timed(native);
    std::vector<double> scriptTimes, internalTimes, nativeTimes;
    for (auto _ : state)
    {
        scriptTimes.push_back(timed(script));
        internalTimes.push_back(timed(internalCall));
        nativeTimes.push_back(timed(native));
    }
    const double scriptMedian = BenchMedian(scriptTimes), internalMedian = BenchMedian(internalTimes);
    state.counters["script_us"] = scriptMedian * 1e6;
    state.counters["internal_call_us"] = internalMedian * 1e6;
    state.counters["native_calls_us"] = BenchMedian(nativeTimes) * 1e6;
    state.counters["ratio"] = internalMedian > 0 ? scriptMedian / internalMedian : 0;
    MonoMethod* transitions = BenchFixtureMethod(world->fixture, "Transitions");
    std::vector<double> transitionTimes;
    for (int i = 0; i < 201; ++i)
        transitionTimes.push_back(timed([&] { benchmark::DoNotOptimize(CallBenchInt(transitions, kDrawsPerFrame)); }));
    state.counters["empty_internal_calls_us"] = BenchMedian(transitionTimes) * 1e6;
    state.counters["managed_bytes_per_frame"] = CallBenchInt(BenchFixtureMethod(world->fixture, "BytesPerThousand"), 0);
    list.Clear(0);
    state.SetLabel("target ratio <= 1.15, 0 managed bytes");
}
BENCHMARK(BM_ScriptDrawMeshFrameOverInternalCall)->Unit(benchmark::kMicrosecond)->Iterations(501);
} // namespace
