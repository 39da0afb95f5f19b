// The scripts' mouse-event dispatcher (SendMouseEvents.DoSendMouseEvents, as
// the player loop calls it) over four orthographic cameras and a grid of 2D
// box colliders, against the four 2D ray intersections it makes called
// directly from C# (each camera's ray through the pointer, with the same
// reach and mask, found before the timing): the difference is the
// dispatcher's own work (camera queries, rays, hit bookkeeping, the over
// message). A counter reports the managed bytes 1,000 frames allocate.
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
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

#include <cstdio>
#include <string>

namespace
{
const int kGridSide = 10;
const int kCameras = 4;
const int kFramesPerPass = 1000;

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
    return BenchWorldOnce([]() -> MonoClass* {
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_TimeManager();
        RegisterClass_InputManager();
        RegisterClass_Camera();
        RegisterClass_RenderTexture();
        RegisterPhysics2DModuleClasses(nullptr);
        FinishBenchClassRegistration();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        InstallGlobalManager<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        InstallGlobalManager<InputManager>(kClassInputManager, kInputManagerSlot);
        Physics2DSettings* settings =
            InstallGlobalManager<Physics2DSettings>(kClassPhysics2DSettings, kPhysics2DSettingsSlot);
        settings->AwakeAfterLoad(0);
        CreateCameraRenderDriver();

        // A grid of unit boxes two units apart, one of them under the pointer at the origin.
        for (int y = 0; y < kGridSide; ++y)
            for (int x = 0; x < kGridSide; ++x)
            {
                Qorta::GameObject* box =
                    NewObjectAt(Vector3f((x - kGridSide / 2) * 2.0f, (y - kGridSide / 2) * 2.0f, 0.0f));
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

        if (!StartBenchScriptingRuntimeOver(BenchDataFolderBeside("mousebench")))
            return nullptr;
        MonoManager* manager = LoadBenchFixtureAssembly("MouseEventsBenchFixture.dll");
        MonoClass* fixture = manager->FindClass("MouseEventsBenchFixture.dll", "MouseEventsBench", "Fixture");
        if (fixture != nullptr && CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), 0) != kCameras)
        {
            fprintf(stderr, "the benchmark's cameras are not listed\n");
            fixture = nullptr;
        }
        if (fixture != nullptr && CallBenchInt(BenchFixtureMethod(fixture, "DirectCasts"), 1) != kCameras)
        {
            fprintf(stderr, "the direct casts do not find the box\n");
            fixture = nullptr;
        }
        return fixture;
    });
}

// Passes of 1,000 frames alternate between the dispatcher and the direct
// casts; the counter is the ratio of the medians.
void BM_SendMouseEventsOverDirectCasts(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* frames = BenchFixtureMethod(fixture, "Frames");
    MonoMethod* direct = BenchFixtureMethod(fixture, "DirectCasts");
    BenchTurnTimes times = TimeInTurn<false>(
        state, [&] { benchmark::DoNotOptimize(CallBenchInt(frames, kFramesPerPass)); },
        [&] { benchmark::DoNotOptimize(CallBenchInt(direct, kFramesPerPass)); });
    const double d = BenchMedian(times.first), c = BenchMedian(times.second);
    state.counters["dispatch_us_per_frame"] = d / kFramesPerPass * 1e6;
    state.counters["direct_us_per_frame"] = c / kFramesPerPass * 1e6;
    state.counters["ratio"] = c > 0 ? d / c : 0;
    state.counters["managed_bytes_per_1000_frames"] = CallBenchInt(BenchFixtureMethod(fixture, "BytesPerThousand"), 0);
    state.SetLabel("target ratio <= 1.3, 0 managed bytes");
}
BENCHMARK(BM_SendMouseEventsOverDirectCasts)->Unit(benchmark::kMillisecond)->Iterations(21);
} // namespace
