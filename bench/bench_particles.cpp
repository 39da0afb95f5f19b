// The particle frame update: 100 systems of 1,000 live particles each
// (steady emission, one sub-step a frame, gravity) through UpdateAll and
// WaitForUpdateJobs with the calling thread alone and with 1 and 3 workers,
// against a plain scalar loop doing the same integration (age, kill,
// gravity, position += v·dt) over the same 100,000 particles.
#include "bench/support/BenchScene.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "testing/GravityOnlyPhysics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kSystems = 100;
constexpr int kParticlesPerSystem = 1000;
constexpr float kFrame = 0.02f; // one sub-step
constexpr float kLifetime = 1.0f;

struct ParticleScene
{
    GravityOnlyPhysics physics;
    std::vector<ParticleSystem*> systems;

    ParticleScene()
    {
        RegisterSceneClasses();
        RegisterClass_ParticleSystem();
        CreateMessageHandlerTable();
        RegisterAllClasses();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        BuildComponentRequirementTable();
        SetIPhysicsInstance(&physics);
        for (int i = 0; i < kSystems; ++i)
        {
            Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
            object->ResetToDefaults();
            AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
            object->Activate();
            auto* system = static_cast<ParticleSystem*>(AddComponentByClassID(*object, kClassParticleSystem, nullptr, nullptr));
            ParticleSimulation& sim = system->GetSimulation();
            sim.settings.randomSeed = uint32_t(i + 1);
            sim.initial.ResetSeed(sim.settings);
            sim.initial.startLifetime.SetScalar(kLifetime);
            sim.initial.startSpeed.SetScalar(3.0f);
            sim.initial.gravityModifier = 1.0f;
            sim.initial.maxNumParticles = 2 * kParticlesPerSystem;
            sim.emission.rate.SetScalar(float(kParticlesPerSystem) / kLifetime);
            system->Play();
            systems.push_back(system);
        }
        // Run into the steady state: 1,000 live particles each.
        for (int frame = 0; frame < 80; ++frame)
            Frame();
    }
    static void Frame()
    {
        ParticleSystem::UpdateAllWithDeltaTime(kFrame);
        ParticleSystem::WaitForUpdateJobs();
    }
};

ParticleScene& Scene()
{
    static ParticleScene scene;
    return scene;
}

void BM_ParticleUpdateAll(benchmark::State& state)
{
    ParticleScene& scene = Scene();
    const int workers = int(state.range(0));
    std::unique_ptr<JobScheduler> scheduler = std::make_unique<JobScheduler>(workers, 4, -1);
    ParticleSystem::SetUpdateScheduler(scheduler.get());
    for (auto _ : state)
        ParticleScene::Frame();
    ParticleSystem::SetUpdateScheduler(nullptr);
    size_t live = 0;
    for (ParticleSystem* system : scene.systems)
        live += system->GetParticleCount();
    state.counters["particles"] = double(live);
}
BENCHMARK(BM_ParticleUpdateAll)->Arg(0)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The raw baseline: the same per-particle work as one flat scalar loop.
void BM_ScalarParticleLoop(benchmark::State& state)
{
    const size_t n = size_t(kSystems) * kParticlesPerSystem;
    std::vector<float> px(n), py(n), pz(n), vx(n, 0.0f), vy(n, 3.0f), vz(n, 0.0f), life(n);
    for (size_t i = 0; i < n; ++i)
        life[i] = kLifetime * float(i % kParticlesPerSystem) / kParticlesPerSystem;
    const float gy = -9.81f * kFrame;
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
        {
            vy[i] += gy;
            life[i] -= kFrame;
            if (life[i] < 0.0f)
            {
                // The dead particle is replaced by a new one at the emitter.
                life[i] += kLifetime;
                px[i] = py[i] = pz[i] = 0.0f;
                vx[i] = 0.0f, vy[i] = 3.0f, vz[i] = 0.0f;
            }
            px[i] += vx[i] * kFrame;
            py[i] += vy[i] * kFrame;
            pz[i] += vz[i] * kFrame;
        }
        benchmark::DoNotOptimize(px.data());
        benchmark::DoNotOptimize(py.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScalarParticleLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace
