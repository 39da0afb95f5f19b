// Particle world collision: 10,000 particles falling onto a static floor of
// 100 box colliders, one update of their step with the collision module at
// quality 0 (a ray for every particle through the batched raycast service),
// in turn with Bullet's own rayTest over the same 10,000 segments on a
// world of the same boxes (closest hit, every group) and the same plane
// resolution in a plain loop. Quality 1 with a budget of 1,000 rays an
// update is reported beside them. Both sides first put the particles back
// where they started.
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchScene.h"
#include "runtime/particles/ParticleSimulation.h"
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
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kBoxesPerSide = 10;
constexpr int kParticlesPerSide = 100;
constexpr size_t kParticles = size_t(kParticlesPerSide) * kParticlesPerSide;
constexpr float kStep = 0.01f;
// Boxes 1 x 0.2 x 1 whose tops make the floor y = 0 over [-5, 5] in x and z.
const Vector3f kBoxSize(1.0f, 0.2f, 1.0f);
Vector3f BoxAt(int i) { return Vector3f(float(i % kBoxesPerSide) - 4.5f, -0.1f, float(i / kBoxesPerSide) - 4.5f); }

struct FloorScene
{
    std::vector<Vector3f> startPositions, startVelocities;
    // Bullet's own world of the same boxes, made after the physics module
    // is up (it installs Bullet's allocator) and never freed.
    btCollisionWorld* world = nullptr;

    FloorScene()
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
        PhysicsManager* manager = InstallGlobalManager<PhysicsManager>(kClassPhysicsManager, kPhysicsManagerSlot);
        manager->AwakeAfterLoad(0);
        auto* configuration = new btDefaultCollisionConfiguration();
        world = new btCollisionWorld(new btCollisionDispatcher(configuration), new btDbvtBroadphase(), configuration);
        auto* boxShape = new btBoxShape(btVector3(0.5f, 0.1f, 0.5f));
        for (int i = 0; i < kBoxesPerSide * kBoxesPerSide; ++i)
        {
            Qorta::GameObject* object =
                Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
            object->ResetToDefaults();
            AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
            object->Activate();
            object->FindTransformComponent()->SetWorldPosition(BoxAt(i));
            auto* box = static_cast<BoxCollider*>(AddComponentByClassID(*object, kClassBoxCollider, nullptr, nullptr));
            box->SetSize(kBoxSize);
            auto* body = new btCollisionObject();
            body->setCollisionShape(boxShape);
            btTransform pose;
            pose.setIdentity();
            pose.setOrigin(btVector3(BoxAt(i).x, BoxAt(i).y, BoxAt(i).z));
            body->setWorldTransform(pose);
            world->addCollisionObject(body);
        }
        world->updateAabbs();
        // A grid of particles 5 cm above the floor, falling at 10 m/s with a
        // little sideways drift: each step crosses the floor.
        for (size_t i = 0; i < kParticles; ++i)
        {
            // Ten by ten on each box, kept off the boxes' shared edges (where
            // which box's face is hit first is anybody's guess).
            const size_t column = i % kParticlesPerSide, row = i / kParticlesPerSide;
            const float x = float(column / 10) - 4.5f + (float(column % 10) - 4.5f) * 0.08f;
            const float z = float(row / 10) - 4.5f + (float(row % 10) - 4.5f) * 0.08f;
            startPositions.push_back(Vector3f(x, 0.05f, z));
            startVelocities.push_back(Vector3f(0.3f, -10.0f, -0.2f));
        }
    }
};

FloorScene& Scene()
{
    static FloorScene scene;
    return scene;
}

// A simulation of the scene's particles with world collision at a quality.
void FillSimulation(ParticleSimulation& sim, int quality)
{
    Scene();
    sim.shape.SetEnabled(false);
    sim.collision.SetEnabled(true);
    sim.collision.type = CollisionModule::kWorld;
    sim.collision.quality = quality;
    sim.collision.bounce = 0.5f;
    sim.buffer.Resize(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
        sim.buffer.lifetime[i] = sim.buffer.startLifetime[i] = 100.0f;
}

void Restart(ParticleSimulation& sim)
{
    const FloorScene& scene = Scene();
    std::copy(scene.startPositions.begin(), scene.startPositions.end(), sim.buffer.position.begin());
    std::copy(scene.startVelocities.begin(), scene.startVelocities.end(), sim.buffer.velocity.begin());
}

// The raw side's arrays: integration, Bullet's closest hit of each step and
// the bounce (bounce 0.5, no dampen) as the collision module resolves it.
struct RawParticles
{
    std::vector<Vector3f> position, velocity;
    int hits = 0;
    void Step()
    {
        const FloorScene& scene = Scene();
        position = scene.startPositions;
        velocity = scene.startVelocities;
        hits = 0;
        const float b = 0.5f, q = 1.0f;
        for (size_t i = 0; i < kParticles; ++i)
        {
            const Vector3f prev = position[i];
            const Vector3f x = prev + velocity[i] * kStep;
            position[i] = x;
            const btVector3 from(prev.x, prev.y, prev.z), to(x.x, x.y, x.z);
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            scene.world->rayTest(from, to, result);
            if (!result.hasHit())
                continue;
            ++hits;
            const Vector3f n(result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z());
            const Vector3f point(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z());
            const float d = -Dot(n, point);
            const Vector3f v = velocity[i], s = v * kStep;
            const float f = -(d + Dot(n, prev)) / Dot(n, s);
            const Vector3f c = prev + s * f + n * 1e-5f;
            Vector3f r = x - c;
            r = r - n * (2.0f * Dot(r, n));
            r = r * q;
            r = r - n * (b * Dot(r, n));
            position[i] = c + r;
            Vector3f w = v - n * (2.0f * Dot(v, n));
            w = w * q;
            velocity[i] = w - n * (b * Dot(w, n));
        }
    }
};

void BM_WorldCollision_QualityZeroAgainstBulletRayTest(benchmark::State& state)
{
    ParticleSimulation sim;
    FillSimulation(sim, 0);
    RawParticles raw;
    BenchTurnTimes times = TimeInTurn<false>(
        state,
        [&] {
            Restart(sim);
            sim.UpdateParticles(0, kStep);
        },
        [&] { raw.Step(); });
    // Every particle bounced on both sides, to the same place.
    int bounced = 0;
    float largest = 0.0f;
    for (size_t i = 0; i < kParticles; ++i)
    {
        bounced += sim.buffer.velocity[i].y > 0.0f;
        largest = std::max(largest, Magnitude(sim.buffer.position[i] - raw.position[i]));
    }
    if (bounced != int(kParticles) || raw.hits != int(kParticles) || largest > 1e-4f)
        state.SkipWithError("the two collision walks disagree");
    const double engine = BenchMedian(times.first), bullet = BenchMedian(times.second);
    state.counters["engine ms"] = engine * 1e3;
    state.counters["bullet ms"] = bullet * 1e3;
    state.counters["engine / bullet"] = engine / bullet;
}
BENCHMARK(BM_WorldCollision_QualityZeroAgainstBulletRayTest)->Unit(benchmark::kMillisecond)->UseRealTime();

// Quality 1: 1,000 rays an update, the cache answering the other particles.
void BM_WorldCollision_QualityOneBudget1000(benchmark::State& state)
{
    ParticleSimulation sim;
    FillSimulation(sim, 1);
    for (auto _ : state)
    {
        Restart(sim);
        sim.state.raycastBudget = 1000;
        sim.UpdateParticles(0, kStep);
        benchmark::DoNotOptimize(sim.buffer.position.data());
    }
    state.counters["cache entries"] = double(sim.collision.GetCache().Size());
}
BENCHMARK(BM_WorldCollision_QualityOneBudget1000)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
