// The particle frame update: 100 systems of 1,000 live particles each
// (steady emission, one sub-step a frame, gravity) through UpdateAll and
// WaitForUpdateJobs with the calling thread alone and with 1 and 3 workers,
// against a plain scalar loop doing the same integration (age, kill,
// gravity, position += v·dt) over the same 100,000 particles. The module
// rows enable velocity, force, velocity limit, colour, size and rotation
// over lifetime and take the drawn colours and sizes each frame, against a
// scalar loop doing the same per-particle work over the same arrays (a
// cubic per curve, the 257-factor colour blend, the clamp, integration); the
// module rows with workers beside the same loop shared out over as many raw
// threads, each pinned to a processor.
#include "bench/support/BenchLoops.h"
#include "bench/support/BenchScene.h"
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "testing/GravityOnlyPhysics.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kSystems = 100;
constexpr int kParticlesPerSystem = 1000;
constexpr float kFrame = 0.02f; // one sub-step
constexpr float kLifetime = 1.0f;

// A curve from a to b over the particle's life (two keys: one cubic).
void SetRamp(MinMaxCurve& curve, float a, float b)
{
    AnimationCurve& keys = curve.GetMaxCurve();
    keys.GetKeys().clear();
    keys.AddKey(Keyframe(0.0f, a, b - a, b - a));
    keys.AddKey(Keyframe(1.0f, b, b - a, b - a));
    curve.SetScalar(1.0f);
    curve.SetState(kMinMaxCurve);
}

void SetModules(ParticleSimulation& sim, bool on)
{
    sim.velocity.SetEnabled(on);
    SetRamp(sim.velocity.x, 0.0f, 1.0f), SetRamp(sim.velocity.y, 0.5f, 0.0f), SetRamp(sim.velocity.z, 0.0f, -1.0f);
    sim.force.SetEnabled(on);
    SetRamp(sim.force.x, 1.0f, 0.0f), SetRamp(sim.force.y, 0.0f, 2.0f), SetRamp(sim.force.z, 0.5f, 0.5f);
    sim.clampVelocity.SetEnabled(on);
    sim.clampVelocity.dampen = 0.5f;
    SetRamp(sim.clampVelocity.magnitude, 4.0f, 2.0f);
    sim.rotation.SetEnabled(on);
    SetRamp(sim.rotation.curve, 1.0f, 3.0f);
    sim.size.SetEnabled(on);
    SetRamp(sim.size.curve, 1.0f, 0.3f);
    sim.color.SetEnabled(on);
    sim.color.gradient.minMaxState = 1;
    const GradientColorKey colours[2] = { { ColorRGBAf(1, 1, 0, 1), 0.0f }, { ColorRGBAf(1, 0, 0, 1), 1.0f } };
    const GradientAlphaKey alphas[2] = { { 1.0f, 0.0f }, { 0.0f, 1.0f } };
    sim.color.gradient.maxGradient.SetKeys(colours, 2, alphas, 2);
}

struct ParticleScene
{
    GravityOnlyPhysics physics;
    std::vector<ParticleSystem*> systems;
    bool modules = false;
    // The drawn copies the module rows fill each frame.
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;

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
        colors.resize(2 * kParticlesPerSystem);
        sizes.resize(2 * kParticlesPerSystem);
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
    // The module rows switch the modules on; the plain rows off.
    void UseModules(bool on)
    {
        if (on == modules)
            return;
        modules = on;
        for (ParticleSystem* system : systems)
            SetModules(system->GetSimulation(), on);
        for (int frame = 0; frame < 10; ++frame)
            Frame();
    }
    void Frame()
    {
        ParticleSystem::UpdateAllWithDeltaTime(kFrame);
        ParticleSystem::WaitForUpdateJobs();
        if (!modules)
            return;
        for (ParticleSystem* system : systems)
        {
            ParticleSimulation& sim = system->GetSimulation();
            sim.UpdateRenderData(sim.buffer, colors.data(), sizes.data(), nullptr, 0,
                                 std::min(sim.buffer.Count(), colors.size()));
        }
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
    scene.UseModules(state.range(1) != 0);
    const int workers = int(state.range(0));
    std::unique_ptr<JobScheduler> scheduler = std::make_unique<JobScheduler>(workers, 4, -1);
    ParticleSystem::SetUpdateScheduler(scheduler.get());
    BenchWarmUp([&] { scene.Frame(); });
    BenchTimedRunsCountingAllocations(state, 1, "allocations/frame", 1, [&] { scene.Frame(); });
    ParticleSystem::SetUpdateScheduler(nullptr);
    size_t live = 0;
    for (ParticleSystem* system : scene.systems)
        live += system->GetParticleCount();
    state.counters["particles"] = double(live);
}
// Arguments: workers, modules.
BENCHMARK(BM_ParticleUpdateAll)
    ->Args({ 0, 0 })->Args({ 1, 0 })->Args({ 3, 0 })
    ->Args({ 0, 1 })->Args({ 1, 1 })->Args({ 3, 1 })
    ->UseRealTime()->Unit(benchmark::kMicrosecond);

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
// The module rows' raw baseline: per particle the age, a cubic per curve
// (three velocity axes, three force axes, the limit, rotation, size and the
// gradient's two channels), the limit's clamp with dampen, integration and
// the drawn colour's 257-factor blend, over the same 100,000 particles.
struct Cubic
{
    float a, b, c, d;
    float operator()(float t) const { return ((a * t + b) * t + c) * t + d; }
};

// The module loop's arrays over the 100,000 particles; Step runs the loop
// over the particles [begin, end).
struct ScalarModuleArrays
{
    static constexpr size_t kCount = size_t(kSystems) * kParticlesPerSystem;
    std::vector<float> px, py, pz, vx, vy, vz, ax, ay, az, life, rotation, spin, size, drawnSize;
    std::vector<ColorRGBA32> color, drawn;

    ScalarModuleArrays()
        : px(kCount), py(kCount), pz(kCount), vx(kCount, 0.0f), vy(kCount, 3.0f), vz(kCount, 0.0f), ax(kCount),
          ay(kCount), az(kCount), life(kCount), rotation(kCount), spin(kCount), size(kCount, 1.0f),
          drawnSize(kCount), color(kCount, ColorRGBA32(255, 255, 255, 255)), drawn(kCount)
    {
        for (size_t i = 0; i < kCount; ++i)
            life[i] = kLifetime * float(i % kParticlesPerSystem) / kParticlesPerSystem;
    }

    void Step(size_t begin, size_t end)
    {
        static constexpr Cubic velocity[3] = { { 0, 0, 1, 0 }, { 0, 0, -0.5f, 0.5f }, { 0, 0, -1, 0 } };
        static constexpr Cubic force[3] = { { 0, 0, -1, 1 }, { 0, 0, 2, 0 }, { 0, 0, 0, 0.5f } };
        static constexpr Cubic limit{ 0, 0, -2, 4 }, spinCurve{ 0, 0, 2, 1 }, sizeCurve{ 0, 0, -0.7f, 1 };
        const float gy = -9.81f * kFrame, dampen = 0.5f;
        for (size_t i = begin; i < end; ++i)
        {
            life[i] -= kFrame;
            if (life[i] < 0.0f)
            {
                life[i] += kLifetime;
                px[i] = py[i] = pz[i] = 0.0f;
                vx[i] = 0.0f, vy[i] = 3.0f, vz[i] = 0.0f;
                rotation[i] = 0.0f;
            }
            const float t = (kLifetime - life[i]) / kLifetime;
            vy[i] += gy;
            ax[i] = velocity[0](t), ay[i] = velocity[1](t), az[i] = velocity[2](t);
            vx[i] += force[0](t) * kFrame, vy[i] += force[1](t) * kFrame, vz[i] += force[2](t) * kFrame;
            spin[i] = spinCurve(t);
            const float tx = vx[i] + ax[i], ty = vy[i] + ay[i], tz = vz[i] + az[i];
            const float speed = std::sqrt(tx * tx + ty * ty + tz * tz), l = limit(t);
            if (speed > l && speed > 0.00001f)
            {
                const float k = (speed - (speed - l) * dampen) / speed;
                vx[i] = tx * k - ax[i], vy[i] = ty * k - ay[i], vz[i] = tz * k - az[i];
            }
            px[i] += (vx[i] + ax[i]) * kFrame;
            py[i] += (vy[i] + ay[i]) * kFrame;
            pz[i] += (vz[i] + az[i]) * kFrame;
            rotation[i] += spin[i] * kFrame;
            drawnSize[i] = size[i] * sizeCurve(t);
            const uint32_t w = uint32_t(std::min(t, 1.0f) * 256.0f);
            const uint32_t g = (255u * (256u - w)) >> 8, a = (255u * (256u - w)) >> 8;
            const ColorRGBA32 c = color[i];
            drawn[i] = ColorRGBA32(uint8_t((c.r * 256u) >> 8), uint8_t((c.g * (g + 1u)) >> 8), 0,
                                   uint8_t((c.a * (a + 1u)) >> 8));
        }
    }
    void Publish()
    {
        benchmark::DoNotOptimize(px.data());
        benchmark::DoNotOptimize(drawn.data());
        benchmark::DoNotOptimize(drawnSize.data());
        benchmark::DoNotOptimize(rotation.data());
        benchmark::ClobberMemory();
    }
};

void BM_ScalarModuleLoop(benchmark::State& state)
{
    ScalarModuleArrays arrays;
    for (auto _ : state)
    {
        arrays.Step(0, ScalarModuleArrays::kCount);
        arrays.Publish();
    }
}
BENCHMARK(BM_ScalarModuleLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The worker rows' raw baseline: the same module loop over the same arrays on
// plain threads, each pinned to a processor of its own and given a whole
// share of the systems; the calling thread starts a frame and waits until
// every thread has finished its share.
class PinnedThreads
{
public:
    PinnedThreads(int count, ScalarModuleArrays& arrays) : m_Arrays(arrays)
    {
        const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
        for (int t = 0; t < count; ++t)
        {
            const size_t begin = size_t(kSystems * t / count) * kParticlesPerSystem;
            const size_t end = size_t(kSystems * (t + 1) / count) * kParticlesPerSystem;
            m_Threads.emplace_back([this, begin, end] { Run(begin, end); });
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET((unsigned(t) + 1u) % processors, &set);
            pthread_setaffinity_np(m_Threads.back().native_handle(), sizeof(set), &set);
        }
    }
    ~PinnedThreads()
    {
        m_Stop.store(true);
        m_Generation.fetch_add(1);
        m_Generation.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    // One frame: every thread steps its share once.
    void Frame()
    {
        m_Remaining.store(int(m_Threads.size()));
        m_Generation.fetch_add(1);
        m_Generation.notify_all();
        for (int left = m_Remaining.load(); left != 0; left = m_Remaining.load())
            m_Remaining.wait(left);
    }

private:
    void Run(size_t begin, size_t end)
    {
        for (uint32_t seen = 0;;)
        {
            m_Generation.wait(seen);
            seen = m_Generation.load();
            if (m_Stop.load())
                return;
            m_Arrays.Step(begin, end);
            if (m_Remaining.fetch_sub(1) == 1)
                m_Remaining.notify_one();
        }
    }

    ScalarModuleArrays& m_Arrays;
    std::vector<std::thread> m_Threads;
    std::atomic<uint32_t> m_Generation{ 0 };
    std::atomic<int> m_Remaining{ 0 };
    std::atomic<bool> m_Stop{ false };
};

void BM_ScalarModuleLoopPinnedThreads(benchmark::State& state)
{
    ScalarModuleArrays arrays;
    PinnedThreads threads(int(state.range(0)), arrays);
    for (auto _ : state)
    {
        threads.Frame();
        arrays.Publish();
    }
}
// Argument: threads (the module rows' worker counts).
BENCHMARK(BM_ScalarModuleLoopPinnedThreads)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace
