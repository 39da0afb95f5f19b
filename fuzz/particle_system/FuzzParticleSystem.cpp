// Stored particle systems and their renderers: a ParticleSystem or a
// ParticleSystemRenderer on an active game object (beside the other) reads
// its stored form from the input, wakes, plays and runs a few frames of
// simulation and bounds.
//
// Input: a selector byte (the class, by remainder), then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{
// The harness keeps the particle limit small: a stored limit may ask for any
// count, and the buffers would grow to it.
constexpr int kFuzzParticleLimit = 2000;
// And the playback speed: a stored speed may run an update through up to
// 100000 sub-steps (the simulation's own bound, tested beside it); here a few
// frames run a few sub-steps each.
constexpr float kFuzzPlaybackSpeedLimit = 4.0f;

std::string Stored(Object& object, uint8_t selector)
{
    return StoredObjectSeed(object, selector, kTransferInMemoryCopy);
}

struct FuzzSystem
{
    ParticleSystem* system;
    ParticleSystemRenderer* renderer;
};

FuzzSystem NewSystem()
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    auto* system = static_cast<ParticleSystem*>(AddComponentByClassID(*gameObject, kClassParticleSystem, nullptr, nullptr));
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        AddComponentByClassID(*gameObject, kClassParticleSystemRenderer, nullptr, nullptr));
    return FuzzSystem{ system, renderer };
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSystem fountain = NewSystem();
    ParticleSimulation& sim = fountain.system->GetSimulation();
    sim.emission.rate.SetScalar(50.0f);
    sim.emission.m_BurstCount = 1;
    sim.initial.startSpeed.SetScalar(2.0f);
    sim.initial.startLifetime.SetScalar(2.0f);
    sim.shape.SetEnabled(true);
    sim.size.SetEnabled(true);
    sim.uv.SetEnabled(true);
    sim.uv.tilesX = 4;
    FuzzSeeds::Add("particle-system", Stored(*fountain.system, 0));
    // Every step and render module on, with planes to bounce off.
    for (ParticleSystemModule* module :
         std::initializer_list<ParticleSystemModule*>{ &sim.velocity, &sim.force, &sim.clampVelocity, &sim.rotation,
                                                       &sim.rotationBySpeed, &sim.color, &sim.colorBySpeed,
                                                       &sim.sizeBySpeed, &sim.externalForces, &sim.collision })
        module->SetEnabled(true);
    sim.uv.animationType = 1;
    sim.shape.type = ShapeModule::kSphere;
    sim.collision.planes[0] = PPtr<Transform>(fountain.system->GetGameObject().FindTransformComponent());
    FuzzSeeds::Add("particle-system-modules", Stored(*fountain.system, 0));
    fountain.renderer->m_RenderMode = 1;
    fountain.renderer->m_SortMode = 2;
    FuzzSeeds::Add("particle-system-renderer", Stored(*fountain.renderer, 1));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const bool readsRenderer = (input.Take<uint8_t>() % 2) == 1;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    FuzzSystem target = NewSystem();
    Object& object = readsRenderer ? static_cast<Object&>(*target.renderer) : static_cast<Object&>(*target.system);
    ReadObjectFromMemory(object, bytes, kTransferInMemoryCopy);
    object.CheckConsistency();
    ParticleSimulation& sim = target.system->GetSimulation();
    sim.initial.maxNumParticles = std::min(sim.initial.maxNumParticles, kFuzzParticleLimit);
    if (sim.settings.speed > kFuzzPlaybackSpeedLimit)
        sim.settings.speed = kFuzzPlaybackSpeedLimit;
    target.system->AwakeAfterLoad(0);
    target.system->Play();
    for (int frame = 0; frame < 4; ++frame)
    {
        ParticleSystem::UpdateAllWithDeltaTime(0.05f);
        ParticleSystem::FinishUpdateAll();
    }
    // The render copies: the colour, size and sheet modules on the stored values.
    ParticleSystem::WaitForUpdateJobs();
    const size_t n = sim.buffer.Count();
    std::vector<ColorRGBA32> colors(n);
    std::vector<float> sizes(n), frames(n);
    sim.UpdateRenderData(sim.buffer, colors.data(), sizes.data(), frames.data(), 0, n);
    target.system->Simulate(0.3f, true);
    target.system->Stop();
    DestroyAllObjects();
    return 0;
}
