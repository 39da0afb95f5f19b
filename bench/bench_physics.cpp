// 3D physics queries among 300 box colliders (the widgets of a UI screen):
// one touch ray through PhysicsManager::Raycast with its hit record, against
// the kit layer's own closest-shape raycast on the same scene; and 1,000
// batched segments of the raycast service from 4 threads at once against 1;
// and 10,000 rays a frame onto a static mesh collider of a 20,000-triangle
// terrain through the native path of Physics.Raycast, in turn with Bullet's
// own rayTest on a tree of the same triangles (closest hit, every group).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchScene.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/physics/MeshCollider.h"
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
#include <btBulletDynamicsCommon.h>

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
    std::vector<Qorta::GameObject*> widgets;

    PhysicsScene()
    {
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterPhysicsClassCallbacks(nullptr);
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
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
            widgets.push_back(object);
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

namespace
{
// 101 x 101 points 1 apart, rolling heights: 20,000 triangles.
const int kTerrainSide = 101;
const int kTerrainRays = 10000;

float TerrainHeight(int x, int z) { return 2.0f * std::sin(0.21f * x) * std::cos(0.17f * z) + 0.5f * std::sin(0.9f * x + 0.4f * z); }

struct TerrainScene
{
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles;
    std::vector<Ray> rays;
    // The baseline: Bullet alone over the same triangles.
    std::vector<int> indices;
    btTriangleIndexVertexArray* arrays = nullptr;
    btBvhTriangleMeshShape* tree = nullptr;
    btDefaultCollisionConfiguration* config = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btCollisionWorld* world = nullptr;
    btCollisionObject* object = nullptr;

    TerrainScene()
    {
        // The terrain stands alone, as in the baseline's world: the widgets
        // (whose benchmarks ran before) are switched off.
        for (Qorta::GameObject* widget : Scene().widgets)
            widget->Deactivate(0);
        for (int z = 0; z < kTerrainSide; ++z)
            for (int x = 0; x < kTerrainSide; ++x)
                points.push_back(Vector3f(x - 50.0f, TerrainHeight(x, z), z - 50.0f));
        for (int z = 0; z + 1 < kTerrainSide; ++z)
            for (int x = 0; x + 1 < kTerrainSide; ++x)
            {
                const uint32_t a = (uint32_t)(z * kTerrainSide + x), b = a + 1, c = a + kTerrainSide, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(points.data(), (int)points.size());
        mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
        Qorta::GameObject* ground = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        ground->ResetToDefaults();
        AddComponentByClassID(*ground, kClassTransform, nullptr, nullptr);
        ground->Activate();
        // Away from the widgets: the rays meet the terrain alone.
        ground->FindTransformComponent()->SetWorldPosition(Vector3f(0.0f, -100.0f, 0.0f));
        auto* collider = static_cast<MeshCollider*>(AddComponentByClassID(*ground, kClassMeshCollider, nullptr, nullptr));
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
        for (int i = 0; i < kTerrainRays; ++i)
        {
            const float x = -49.0f + 98.0f * (float)((i * 7919) % 10007) / 10007.0f;
            const float z = -49.0f + 98.0f * (float)((i * 104729) % 10009) / 10009.0f;
            rays.push_back(Ray(Vector3f(x, -80.0f, z), Vector3f(0.0f, -1.0f, 0.0f)));
        }

        indices.assign(triangles.begin(), triangles.end());
        arrays = new btTriangleIndexVertexArray((int)indices.size() / 3, indices.data(), 12, (int)points.size(),
                                                &points[0].x, (int)sizeof(Vector3f));
        tree = new btBvhTriangleMeshShape(arrays, true);
        config = new btDefaultCollisionConfiguration();
        dispatcher = new btCollisionDispatcher(config);
        broadphase = new btDbvtBroadphase();
        world = new btCollisionWorld(dispatcher, broadphase, config);
        object = new btCollisionObject();
        object->setCollisionShape(tree);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -100.0f, 0.0f)));
        world->addCollisionObject(object);
    }
};

TerrainScene& Terrain()
{
    static TerrainScene scene;
    return scene;
}

// The engine's rays against Bullet's: "engine / bullet" is the ratio to hold.
void BM_TerrainRays_PhysicsRaycastAgainstBulletRayTest(benchmark::State& state)
{
    TerrainScene& terrain = Terrain();
    PhysicsManager& manager = *Scene().manager;
    int engineHits = 0, bulletHits = 0;
    float engineSum = 0, bulletSum = 0;
    BenchTurnTimes times = TimeInTurn<false>(
        state,
        [&] {
            engineHits = 0;
            engineSum = 0;
            RaycastHit hit;
            for (const Ray& ray : terrain.rays)
                if (manager.Raycast(ray, 100.0f, hit, 0xFFFFFFFFu))
                    (++engineHits, engineSum += hit.distance);
        },
        [&] {
            bulletHits = 0;
            bulletSum = 0;
            for (const Ray& ray : terrain.rays)
            {
                const btVector3 from(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
                const btVector3 to = from + btVector3(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z) * 100.0f;
                btCollisionWorld::ClosestRayResultCallback result(from, to);
                terrain.world->rayTest(from, to, result);
                if (result.hasHit())
                    (++bulletHits, bulletSum += result.m_closestHitFraction * 100.0f);
            }
        });
    if (engineHits != kTerrainRays || bulletHits != kTerrainRays || std::fabs(engineSum - bulletSum) > 1e-2f * kTerrainRays)
        state.SkipWithError("the two ray walks disagree");
    const double engine = BenchMedian(times.first), bullet = BenchMedian(times.second);
    state.counters["engine ms"] = engine * 1e3;
    state.counters["bullet ms"] = bullet * 1e3;
    state.counters["engine / bullet"] = engine / bullet;
}
BENCHMARK(BM_TerrainRays_PhysicsRaycastAgainstBulletRayTest)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
