// The scripts' mouse-event dispatcher (SendMouseEvents.DoSendMouseEvents, as
// the player loop calls it) over four orthographic cameras and a grid of 2D
// box colliders, against the four 2D ray intersections it makes called
// directly from C# (each camera's ray through the pointer, with the same
// reach and mask): the difference is the dispatcher's own work (camera
// queries, hit bookkeeping, the over message). A counter reports the managed bytes 1,000 frames allocate.
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoManager.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const int kGridSide = 10;
const int kCameras = 4;
const int kFramesPerPass = 1000;

MonoMethod* Method(MonoClass* klass, const char* name) { return mono_class_get_method_from_name(klass, name, 1); }

int CallInt(MonoMethod* method, int argument)
{
    void* arguments[] = {&argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

Qorta::GameObject* NewObjectAt(const Vector3f& position)
{
    Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    object->ResetToDefaults();
    AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
    object->FindTransformComponent()->SetWorldPosition(position);
    return object;
}

MonoClass* StartWorld()
{
    static MonoClass* fixture = nullptr;
    static bool started = false;
    if (started)
        return fixture;
    started = true;
    RegisterSceneClasses();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_Camera();
    RegisterClass_RenderTexture();
    RegisterPhysics2DModuleClasses(nullptr);
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    CreateMessageHandlerTable();
    RegisterAllClasses();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();
    InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
    InstallGlobalManager<InputManager>(kClassInputManager, kInputManagerSlot);
    Physics2DSettings* settings = InstallGlobalManager<Physics2DSettings>(kClassPhysics2DSettings, kPhysics2DSettingsSlot);
    settings->AwakeAfterLoad(0);
    CreateCameraRenderDriver();

    // A grid of unit boxes two units apart, one of them under the pointer at the origin.
    for (int y = 0; y < kGridSide; ++y)
        for (int x = 0; x < kGridSide; ++x)
        {
            Qorta::GameObject* box = NewObjectAt(Vector3f((x - kGridSide / 2) * 2.0f, (y - kGridSide / 2) * 2.0f, 0.0f));
            AddComponentByClassID(*box, kClassBoxCollider2D, nullptr, nullptr);
            box->Activate();
        }
    // Four cameras over the same spot, so every one of them finds the box.
    for (int i = 0; i < kCameras; ++i)
    {
        Qorta::GameObject* holder = NewObjectAt(Vector3f(0.0f, 0.0f, -10.0f - i));
        Camera* camera = static_cast<Camera*>(AddComponentByClassID(*holder, kClassCamera, nullptr, nullptr));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5.0f);
        camera->SetEnabledStored(true);
        holder->Activate();
    }
    InputManagerInstance()->SetMousePosition(Vector2f(64.0f, 64.0f));

    std::string fixtures = BenchFixtureDataFolder();
    if (!StartBenchScriptingRuntimeOver(fixtures.substr(0, fixtures.rfind("/fixtures/")) + "/mousebench/Data"))
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("MouseEventsBenchFixture.dll");
    fixture = manager->FindClass("MouseEventsBenchFixture.dll", "MouseEventsBench", "Fixture");
    if (fixture != nullptr && CallInt(Method(fixture, "Prepare"), 0) != kCameras)
    {
        fprintf(stderr, "the benchmark's cameras are not listed\n");
        fixture = nullptr;
    }
    if (fixture != nullptr && CallInt(Method(fixture, "DirectCasts"), 1) != kCameras)
    {
        fprintf(stderr, "the direct casts do not find the box\n");
        fixture = nullptr;
    }
    return fixture;
}

// Passes of 1,000 frames alternate between the dispatcher and the direct
// casts; the counter is the ratio of the medians.
void BM_SendMouseEventsOverDirectCasts(benchmark::State& state)
{
    MonoClass* fixture = StartWorld();
    if (fixture == nullptr)
    {
        state.SkipWithError("the managed runtime or the benchmark's fixture are not available");
        return;
    }
    MonoMethod* frames = Method(fixture, "Frames");
    MonoMethod* direct = Method(fixture, "DirectCasts");
    std::vector<double> dispatched, casts;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CallInt(frames, kFramesPerPass));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(CallInt(direct, kFramesPerPass));
        const auto t2 = std::chrono::steady_clock::now();
        dispatched.push_back(std::chrono::duration<double>(t1 - t0).count());
        casts.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    std::sort(dispatched.begin(), dispatched.end());
    std::sort(casts.begin(), casts.end());
    const double d = dispatched[dispatched.size() / 2], c = casts[casts.size() / 2];
    state.counters["dispatch_us_per_frame"] = d / kFramesPerPass * 1e6;
    state.counters["direct_us_per_frame"] = c / kFramesPerPass * 1e6;
    state.counters["ratio"] = c > 0 ? d / c : 0;
    state.counters["managed_bytes_per_1000_frames"] = CallInt(Method(fixture, "BytesPerThousand"), 0);
    state.SetLabel("target ratio <= 1.3, 0 managed bytes");
}
BENCHMARK(BM_SendMouseEventsOverDirectCasts)->Unit(benchmark::kMillisecond)->Iterations(21);
} // namespace
