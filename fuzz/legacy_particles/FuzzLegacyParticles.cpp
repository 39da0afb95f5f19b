// Stored legacy particle components: an ellipsoid or mesh emitter, its
// animator, world collider or renderer on an active game object (beside the
// others) reads its stored form from the input, wakes and runs a few steps;
// the renderer's bounds and quads are built from what the steps left.
//
// The bytes after the selector also make a small odd mesh (indices that
// repeat or run past the vertices) that a mesh emitter emits on.
//
// Input: a selector byte (the class, by remainder), then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/LegacyParticles.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <initializer_list>
#include <vector>

namespace
{
// The harness keeps the emission small: a stored rate may fill the array to
// its limit of 16250, and the depth sort the renderer asks for swaps
// neighbours, so its work grows with the square of the count.
constexpr float kFuzzEmissionLimit = 400.0f;

constexpr ClassID kEmitterClasses[2] = { kClassEllipsoidParticleEmitter, kClassMeshParticleEmitter };

struct FuzzPuff
{
    ParticleEmitter* emitter;
    ParticleAnimator* animator;
    WorldParticleCollider* collider;
    ParticleRenderer* renderer;
};

FuzzPuff NewPuff(ClassID emitterClass)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    FuzzPuff puff;
    puff.emitter = static_cast<ParticleEmitter*>(AddComponentByClassID(*gameObject, emitterClass, nullptr, nullptr));
    puff.animator =
        static_cast<ParticleAnimator*>(AddComponentByClassID(*gameObject, kClassParticleAnimator, nullptr, nullptr));
    puff.collider = static_cast<WorldParticleCollider*>(
        AddComponentByClassID(*gameObject, kClassWorldParticleCollider, nullptr, nullptr));
    puff.renderer =
        static_cast<ParticleRenderer*>(AddComponentByClassID(*gameObject, kClassParticleRenderer, nullptr, nullptr));
    return puff;
}

Object& Selected(FuzzPuff& puff, int selector)
{
    switch (selector)
    {
    case 0:
    case 1: return *puff.emitter;
    case 2: return *puff.animator;
    case 3: return *puff.collider;
    default: return *puff.renderer;
    }
}

std::string Stored(Object& object, uint8_t selector) { return StoredObjectSeed(object, selector, kTransferInMemoryCopy); }
} // namespace

void WriteFuzzSeeds()
{
    FuzzPuff puff = NewPuff(kClassEllipsoidParticleEmitter);
    LegacyEmitter& e = puff.emitter->Core();
    e.oneShot = true;
    e.maxEmission = 40.0f;
    e.rndVelocity = Vector3f(1, 2, 3);
    e.tangentVelocity = Vector3f(1, 1, 1);
    FuzzSeeds::Add("ellipsoid-emitter", Stored(*puff.emitter, 0));
    FuzzPuff mesh = NewPuff(kClassMeshParticleEmitter);
    mesh.emitter->Core().interpolateTriangles = true;
    FuzzSeeds::Add("mesh-emitter", Stored(*mesh.emitter, 1));
    puff.animator->settings.sizeGrow = 0.5f;
    puff.animator->settings.rndForce = Vector3f(1, 1, 1);
    puff.animator->SetAutodestruct(true);
    FuzzSeeds::Add("animator", Stored(*puff.animator, 2));
    puff.collider->settings.sendCollisionMessage = true;
    FuzzSeeds::Add("world-collider", Stored(*puff.collider, 3));
    puff.renderer->settings.renderMode = 2;
    puff.renderer->SetUVAnimationXTile(4);
    FuzzSeeds::Add("renderer", Stored(*puff.renderer, 4));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const int selector = input.Take<uint8_t>() % 5;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    FuzzPuff puff = NewPuff(kEmitterClasses[selector == 1 ? 1 : 0]);
    Object& object = Selected(puff, selector);
    ReadObjectFromMemory(object, bytes, kTransferInMemoryCopy);
    object.CheckConsistency();
    LegacyEmitter& emitter = puff.emitter->Core();
    for (float* rate : { &emitter.minEmission, &emitter.maxEmission })
        if (*rate > kFuzzEmissionLimit)
            *rate = kFuzzEmissionLimit;
    object.AwakeAfterLoad(0);
    for (int step = 0; step < 4; ++step)
        puff.emitter->Simulate(0.05f);
    puff.renderer->RefreshLocalBounds();
    LegacyParticleArray& particles = puff.emitter->Particles();
    std::vector<LegacyQuadVertex> quads(4 * particles.size());
    std::vector<float> keys;
    SortLegacyParticles(particles, Matrix4x4f::Identity(), keys);
    for (int mode = 0; mode < 6; ++mode)
    {
        LegacyQuadSettings settings = puff.renderer->settings;
        settings.renderMode = mode;
        BuildLegacyQuads(particles.data(), particles.size(), settings, LegacyQuadCamera(), puff.renderer->GetUvTiles(),
                         quads.data());
    }
    DestroyAllObjects();

    // The same bytes as a small odd mesh for a mesh emitter: indices that may
    // repeat or run past the vertices, a list or a strip, and each of the
    // vertex, systematic and triangle modes.
    LegacyMeshSurface surface;
    surface.positions = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) };
    surface.normals.assign(3, Vector3f(0, 1, 0));
    for (size_t i = 0; i < body.size() && i < 64; ++i)
        surface.indices.push_back(uint8_t(body[i]) % 6u);
    surface.subMeshCount = 1;
    surface.hasVertexData = true;
    surface.topology = body.size() % 2 == 0 ? kPrimitiveTriangles : kPrimitiveTriangleStrip;
    LegacyEmitter meshEmitter;
    meshEmitter.shape = kLegacyMesh;
    meshEmitter.mesh = &surface;
    for (int mode = 0; mode < 3; ++mode)
    {
        meshEmitter.systematic = mode == 1;
        meshEmitter.interpolateTriangles = mode == 2;
        meshEmitter.Emit(20, 1.0f, LegacyEmitterPose(), 0.02f);
    }
    return 0;
}
