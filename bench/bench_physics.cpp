// 3D physics queries among 300 box colliders (the widgets of a UI screen):
// one touch ray through PhysicsManager::Raycast with its hit record, against
// the kit layer's own closest-shape raycast on the same scene; and 1,000
// batched segments of the raycast service from 4 threads at once against 1.
#include "bench/support/BenchScene.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
const int kColumns = 20;
const int kRows = 15;
const int kSegments = 1000;

// Widgets 1.6 x 0.8 x 0.1 on a grid 2 apart in the plane z = 10; the touch
// looks along +z at the widget in the middle.
Vector3f WidgetAt(int i) { return Vector3f((i % kColumns) * 2.0f - 19.0f, (i / kColumns) * 1.0f - 7.0f, 10.0f); }
const Ray kTouch(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));

struct PhysicsScene
{
    PhysicsManager* manager = nullptr;
    std::vector<RaycastSegment> segments;

    PhysicsScene()
    {
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterPhysicsClassCallbacks(nullptr);
        CreateMessageHandlerTable();
        RegisterAllClasses();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        manager = InstallGlobalManager<PhysicsManager>(kClassPhysicsManager, kPhysicsManagerSlot);
        manager->AwakeAfterLoad(0);
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
            object->ResetToDefaults();
            AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
            object->Activate();
            object->FindTransformComponent()->SetWorldPosition(WidgetAt(i));
            auto* box = static_cast<BoxCollider*>(AddComponentByClassID(*object, kClassBoxCollider, nullptr, nullptr));
            box->SetSize(Vector3f(1.6f, 0.8f, 0.1f));
        }
        // Particles falling through the grid: short segments along -z and -y.
        for (int i = 0; i < kSegments; ++i)
        {
            const Vector3f start = WidgetAt(i % (kColumns * kRows)) + Vector3f(0.1f * (i % 7), 0.05f * (i % 5), -0.5f);
            segments.push_back({0u, start, start + Vector3f(0.0f, -0.1f, 1.0f)});
        }
    }
};

PhysicsScene& Scene()
{
    static PhysicsScene scene;
    return scene;
}

void BM_TouchRay_PhysicsManager(benchmark::State& state)
{
    PhysicsManager& manager = *Scene().manager;
    RaycastHit hit;
    for (auto _ : state)
    {
        const bool found = manager.Raycast(kTouch, INFINITY, hit, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(hit);
    }
    if (hit.collider == nullptr || std::fabs(hit.distance - 9.95f) > 1e-3f)
        state.SkipWithError("the touch ray missed its widget");
}
BENCHMARK(BM_TouchRay_PhysicsManager);

void BM_TouchRay_KitClosestShape(benchmark::State& state)
{
    Scene();
    const qphys::Scene& scene = *PhysicsSceneInstance();
    const qphys::Ray ray{{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    qphys::RaycastHit hit;
    for (auto _ : state)
    {
        qphys::Shape* shape = scene.raycastClosestShape(ray, qphys::kAllShapes, hit, 0xFFFFFFFFu, 3.4028235e38f);
        benchmark::DoNotOptimize(shape);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_TouchRay_KitClosestShape);

// Each of the threads casts all 1,000 segments.
void BM_BatchedSegments(benchmark::State& state)
{
    PhysicsScene& scene = Scene();
    const int threads = (int)state.range(0);
    int hits = 0;
    for (auto _ : state)
    {
        std::vector<std::thread> workers;
        std::vector<int> counts((size_t)threads);
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                std::vector<RaycastSegmentHit> out(scene.segments.size());
                counts[(size_t)t] = IRaycastInstance()->BatchRaycast(scene.segments.data(), kSegments, out.data(),
                                                                     0xFFFFFFFFu, false);
            });
        for (std::thread& worker : workers)
            worker.join();
        hits = counts[0];
    }
    state.counters["hits"] = hits;
    state.counters["segments_per_call"] = kSegments;
}
BENCHMARK(BM_BatchedSegments)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
