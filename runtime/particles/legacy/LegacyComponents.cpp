// The legacy emitters, animator and world collider as components: the
// emitter list, the step that runs the other components after emission,
// class registration and the mesh emitter's mesh.
#include "runtime/particles/legacy/LegacyComponents.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <vector>

// The emitters in the order they joined; a walk takes the next before
// stepping one, so an emitter may leave while it steps.
struct LegacyEmitterList
{
    // Pointers that are not owned: the emitter's destructor takes it out of the list, so no entry
    // outlives its object.
    std::vector<ParticleEmitter*> emitters;
    // The slot each running walk steps next (a level load inside a step may
    // start another); an emitter leaving from before one (a script answering
    // a message may destroy any emitters) moves it back by one, so no later
    // emitter is passed over.
    std::vector<size_t*> walks;
    static LegacyEmitterList& Get()
    {
        static LegacyEmitterList list;
        return list;
    }
};

namespace
{
// Without a time manager the frame time is 0, which UpdateAllWithDeltaTime treats as nothing to
// do.
float FrameDeltaTime()
{
    TimeManager* time = TimeManagerInstance();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

ParticleEmitter::ParticleEmitter(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

ParticleEmitter::~ParticleEmitter() { SetInEmitterList(false); }

void ParticleEmitter::RegisterClass()
{
    // The base emitter is registered with no producer, unlike the ellipsoid and mesh emitters,
    // which each pass their own.
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "ParticleEmitter",
                          sizeof(ParticleEmitter), nullptr, true);
}

void ParticleEmitter::InitializeClass()
{
    EventHookList::Register(EngineEventHooksInstance().lists[kHookLevelLoaded], ResetLegacyParticleRandom);
}

void ParticleEmitter::CleanupClass()
{
    // Must name the same hook list and function as InitializeClass, or the callback would stay
    // registered.
    EventHookList::Unregister(EngineEventHooksInstance().lists[kHookLevelLoaded], ResetLegacyParticleRandom);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

bool ParticleEmitter::GameObjectActive()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Without a game object or a transform the caller gets the default pose, or whatever part of it
// was not filled in.
LegacyEmitterPose ParticleEmitter::Pose()
{
    LegacyEmitterPose pose;
    if (GetGameObjectPtr() == nullptr)
        return pose;
    if (Transform* transform = GetGameObject().FindTransformComponent())
    {
        transform->WorldPositionAndRotation(pose.position, pose.rotation);
        transform->WorldScaleMatrix(pose.scale);
    }
    return pose;
}

void ParticleEmitter::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    if (GameObjectActive())
        ResetEmitterPosition();
    // A one-shot emitter drops the particles it was loaded with and starts empty. ClearParticles
    // already updates the list membership, so the call below then changes nothing.
    if (m_Core.oneShot)
        ClearParticles();
    SetInEmitterList(GameObjectActive());
}

void ParticleEmitter::OnDeactivate(int)
{
    // Forgetting past emission keeps an animator in autodestruct state 1 from treating a
    // reactivated emitter as finished before it has emitted again. The particles themselves are
    // kept.
    m_Core.info.hadEverEmitted = false;
    SetInEmitterList(false);
}

// Joining or leaving twice is harmless: m_Listed stops a second entry, and it also guarantees that
// the search below finds the emitter when it leaves.
void ParticleEmitter::SetInEmitterList(bool listed)
{
    if (listed == m_Listed)
        return;
    LegacyEmitterList& walk = LegacyEmitterList::Get();
    std::vector<ParticleEmitter*>& list = walk.emitters;
    if (listed)
        list.push_back(this);
    else
    {
        const auto at = std::find(list.begin(), list.end(), this);
        // With A, B, C listed and B being stepped, next is 2. If A or B leaves, next drops to 1,
        // which is now C's slot; if C leaves, next stays 2 and the walk ends. The slot must be
        // compared before the erase, which invalidates the iterator.
        for (size_t* next : walk.walks)
            if (size_t(at - list.begin()) < *next)
                --*next;
        list.erase(at);
    }
    m_Listed = listed;
}

int ParticleEmitter::ListedCount() { return int(LegacyEmitterList::Get().emitters.size()); }

void ParticleEmitter::UpdateAll() { UpdateAllWithDeltaTime(FrameDeltaTime()); }

void ParticleEmitter::UpdateAllWithDeltaTime(float dt)
{
    // The negated test also turns away a NaN step, besides those shorter than 1e-4.
    if (!(dt >= 1e-4f))
        return;
    LegacyEmitterList& walk = LegacyEmitterList::Get();
    // An index, not an iterator, because emitters may join during a step and reallocate the
    // vector. The size is read afresh each round, so one that joins is stepped in the same walk.
    size_t next = 0;
    walk.walks.push_back(&next);
    while (next < walk.emitters.size())
        walk.emitters[next++]->Simulate(dt);
    // Found by address, since the list may hold the slots of several nested walks. The slot is a
    // local variable and must be gone from the list before this function returns.
    walk.walks.erase(std::find(walk.walks.begin(), walk.walks.end(), &next));
}

void ParticleEmitter::ResetEmitterPosition() { m_Core.ResetEmitterPosition(Pose()); }

// Runs one emitter's step in a fixed order: emission, then the animator, then the renderer's
// listing, then collisions. The animator therefore also moves particles emitted in this step, and
// the collider sees positions after the animation.
void ParticleEmitter::Simulate(float dt)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !m_Core.enabled)
        return;
    // The info is filled first because the autodestruct test, the animator and the collider all
    // read it.
    m_Core.FillInfo();
    auto* animator = static_cast<ParticleAnimator*>(gameObject->FindComponentDerivedFrom(kClassParticleAnimator));
    // An empty one-shot emitter that is due for destruction must not emit again: new particles
    // would hide the empty array by which the animator's Update recognises the end.
    if (m_Core.emit &&
        !(animator != nullptr && m_Core.oneShot && m_Core.particles.empty() && animator->ShouldAutodestruct(m_Core.info)))
    {
        PrepareEmission();
        // The step's dt and the frame's delta time are passed separately, as
        // UpdateAllWithDeltaTime may be called with a step that differs from the frame.
        m_Core.TimedEmit(dt, Pose(), FrameDeltaTime());
        FinishEmission();
    }
    if (animator != nullptr)
        animator->Update(m_Core.particles, m_Core.info, dt);
    if (auto* renderer = static_cast<ParticleRenderer*>(gameObject->FindComponentDerivedFrom(kClassParticleRenderer)))
        renderer->SetInUpdateList(true);
    // Last: the collider's messages may destroy this emitter.
    if (auto* collider =
            static_cast<WorldParticleCollider*>(gameObject->FindComponentDerivedFrom(kClassWorldParticleCollider)))
        collider->UpdateParticleCollisions(m_Core.particles, m_Core.info, dt);
}

// Emits on request without testing the emit and enabled switches that Simulate looks at. The
// preparation and the finish must enclose the Emit call, since a mesh emitter's surface is only
// attached between them.
void ParticleEmitter::EmitFromScript(int count)
{
    ResetEmitterPosition();
    PrepareEmission();
    m_Core.Emit(count, 0.0f, Pose(), FrameDeltaTime());
    FinishEmission();
}

// Position and velocity are handed on as given, with no pose applied here.
void ParticleEmitter::EmitOne(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                              ColorRGBA32 color, float rotationDegrees, float angularVelocityDegrees)
{
    m_Core.EmitOne(position, velocity, size, energy, color, rotationDegrees, angularVelocityDegrees);
    SetInEmitterList(GameObjectActive());
}

void ParticleEmitter::ClearParticles()
{
    m_Core.particles.clear();
    // Membership follows the game object's activity, not the particle count, so an emptied emitter
    // that is active stays listed.
    SetInEmitterList(GameObjectActive());
}

void ParticleEmitter::SetEmit(bool emit)
{
    // Setting the same value again does nothing, so repeated calls with true do not keep resetting
    // the emitter position.
    if (emit == m_Core.emit)
        return;
    m_Core.emit = emit;
    SetInEmitterList(GameObjectActive());
    if (emit)
        ResetEmitterPosition();
}

void ParticleEmitter::SetParticles(const ScriptLegacyParticle* in, int count) { m_Core.SetParticles(in, count); }

void RegisterClass_ParticleEmitter()
{
    RegisterClassCallbacks(kClassParticleEmitter, ParticleEmitter::RegisterClass, ParticleEmitter::InitializeClass,
                           nullptr, ParticleEmitter::CleanupClass);
}

// --- ellipsoid emitter

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemoryLabel label, int creationMode)
    : ParticleEmitter(label, creationMode)
{
    // The shape tells the shared core how to emit; the stepping and listing code is the base
    // class's.
    m_Core.shape = kLegacyEllipsoid;
}

Object* EllipsoidParticleEmitter::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<EllipsoidParticleEmitter>(label, creationMode);
}

void EllipsoidParticleEmitter::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassParticleEmitter, ParticleEmitter::RegisterClass, "EllipsoidParticleEmitter",
                          sizeof(EllipsoidParticleEmitter), Produce, false);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

void RegisterClass_EllipsoidParticleEmitter()
{
    RegisterClassCallbacks(kClassEllipsoidParticleEmitter, EllipsoidParticleEmitter::RegisterClass, nullptr, nullptr,
                           nullptr);
}

// --- mesh emitter

namespace
{
// The cast is unchecked, so the component must be a mesh emitter. The mesh is passed as an
// instance ID, which spares the caller the Mesh type.
int EmitterMesh(Qorta::Component& emitter) { return static_cast<MeshParticleEmitter&>(emitter).GetMesh().GetInstanceID(); }
void SetEmitterMesh(Qorta::Component& emitter, int meshInstanceID)
{
    static_cast<MeshParticleEmitter&>(emitter).SetMesh(PPtr<Mesh>(meshInstanceID));
}
} // namespace

MeshParticleEmitter::MeshParticleEmitter(MemoryLabel label, int creationMode) : ParticleEmitter(label, creationMode)
{
    m_Core.shape = kLegacyMesh;
}

Object* MeshParticleEmitter::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<MeshParticleEmitter>(label, creationMode);
}

void MeshParticleEmitter::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassParticleEmitter, ParticleEmitter::RegisterClass, "MeshParticleEmitter",
                          sizeof(MeshParticleEmitter), Produce, false);
}

void MeshParticleEmitter::InitializeClass()
{
    // Publishes the two functions in a shared slot table, through which code that does not know
    // this class can reach the mesh. CleanupClass sets both back to null.
    MeshParticleEmitterSlots& slots = Registered<MeshParticleEmitterSlots>();
    slots.GetMesh = EmitterMesh;
    slots.SetMesh = SetEmitterMesh;
}

void MeshParticleEmitter::CleanupClass()
{
    MeshParticleEmitterSlots& slots = Registered<MeshParticleEmitterSlots>();
    slots.GetMesh = nullptr;
    slots.SetMesh = nullptr;
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

void MeshParticleEmitter::ResetToDefaults()
{
    // Only the mesh emitter's own options are reset; the assigned mesh is left alone.
    m_Core.interpolateTriangles = m_Core.systematic = false;
    m_Core.minNormalVelocity = m_Core.maxNormalVelocity = 0.0f;
}

void MeshParticleEmitter::PrepareEmission()
{
    // Starting from a blank surface keeps data of an earlier mesh from surviving when the mesh was
    // removed or changed.
    m_Surface = LegacyMeshSurface();
    if (Mesh* mesh = m_Mesh.Resolve())
    {
        m_Surface.subMeshCount = mesh->GetSubMeshCount();
        m_Surface.hasVertexData = mesh->HasVertexData();
        mesh->GetVertexPositions(m_Surface.positions);
        mesh->GetNormals(m_Surface.normals);
        // Only submesh 0 supplies indices and topology, and it is asked for only when it exists.
        if (m_Surface.subMeshCount > 0)
        {
            mesh->GetIndices(m_Surface.indices, 0);
            m_Surface.topology = mesh->GetTopology(0);
        }
    }
    // Set even when no mesh resolved, so the core then sees an empty surface and not a null
    // pointer.
    m_Core.mesh = &m_Surface;
}

// Detaches the surface so the core keeps no pointer to it between emissions; the copied data stays
// in m_Surface until the next preparation.
void MeshParticleEmitter::FinishEmission() { m_Core.mesh = nullptr; }

void RegisterClass_MeshParticleEmitter()
{
    RegisterClassCallbacks(kClassMeshParticleEmitter, MeshParticleEmitter::RegisterClass,
                           MeshParticleEmitter::InitializeClass, nullptr, MeshParticleEmitter::CleanupClass);
}

// --- animator

ParticleAnimator::ParticleAnimator(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

Object* ParticleAnimator::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<ParticleAnimator>(label, creationMode);
}

void ParticleAnimator::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "ParticleAnimator",
                          sizeof(ParticleAnimator), Produce, false);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

bool ParticleAnimator::ShouldAutodestruct(const LegacyParticleInfo& info) const
{
    // State 0 is off, and nothing is destroyed unless the player is running. State 1 waits until
    // the emitter has emitted and stopped; state 2 is due at once. Callers ask only while the
    // particle array is empty.
    if (m_Autodestruct == 0 || !PlayerRunningFlag())
        return false;
    return m_Autodestruct == 2 || (info.hadEverEmitted && !info.isEmitting);
}

void ParticleAnimator::Update(LegacyParticleArray& particles, LegacyParticleInfo& info, float dt)
{
    if (particles.empty())
    {
        // Takes the whole game object, not just this component. It goes through the delayed call
        // because Simulate still looks up the renderer and collider on that object afterwards.
        if (ShouldAutodestruct(info) && GetGameObjectPtr() != nullptr)
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // Particles have now been seen, so the next time the array is empty counts as the end. This
    // comes before the stopSimulation test, so a halted animator still moves on to state 2.
    if (m_Autodestruct == 1)
        m_Autodestruct = 2;
    if (settings.stopSimulation)
        return;
    // Both rotation axes are summed in the space the particles live in, so one of them has to be
    // converted. For local particles on an object turned 180 degrees about x, a world axis (0, 1,
    // 0) becomes (0, -1, 0) and cancels a local axis (0, 1, 0). Without a transform the two are
    // added unconverted.
    Vector3f axis = info.useWorldSpace ? settings.worldRotationAxis : settings.localRotationAxis;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransformComponent() : nullptr;
    if (transform != nullptr)
        axis += info.useWorldSpace ? transform->TransformDirection(settings.localRotationAxis)
                                   : transform->InverseTransformDirection(settings.worldRotationAxis);
    else
        axis += info.useWorldSpace ? settings.localRotationAxis : settings.worldRotationAxis;
    AnimateLegacyParticles(settings, axis, particles, info, dt, LegacyGenerators().animator);
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf out[5]) const
{
    for (int i = 0; i < 5; ++i)
        out[i] = UnpackColor32(settings.colorAnimation[i]);
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf in[5])
{
    // The five keys are stored with 8 bits per channel, so a value such as 0.5, which falls
    // between two steps of 255, reads back slightly changed.
    for (int i = 0; i < 5; ++i)
        settings.colorAnimation[i] = LegacyColor32(in[i]);
}

void RegisterClass_ParticleAnimator()
{
    RegisterClassCallbacks(kClassParticleAnimator, ParticleAnimator::RegisterClass, nullptr, nullptr, nullptr);
}

// --- world collider

WorldParticleCollider::WorldParticleCollider(MemoryLabel label, int creationMode)
    : Qorta::Component(label, creationMode)
{
}

Object* WorldParticleCollider::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<WorldParticleCollider>(label, creationMode);
}

void WorldParticleCollider::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "WorldParticleCollider",
                          sizeof(WorldParticleCollider), Produce, false);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

void WorldParticleCollider::ResetToDefaults() { settings = LegacyColliderSettings(); }

void WorldParticleCollider::UpdateParticleCollisions(LegacyParticleArray& particles, LegacyParticleInfo& info, float dt)
{
    Qorta::GameObject* own = GetGameObjectPtr();
    Transform* transform = own != nullptr ? own->FindTransformComponent() : nullptr;
    Matrix4x4f localToWorld;
    // Stays null for world-space particles and when there is no transform; otherwise it points at
    // the matrix above, which must live until the collision call returns.
    const Matrix4x4f* frame = nullptr;
    if (!info.useWorldSpace && transform != nullptr)
    {
        localToWorld = transform->LocalToWorldMatrixNoScale();
        frame = &localToWorld;
    }
    std::vector<int> hits;
    // The callback only records IDs, so no script runs while the particles are being walked.
    // Repeated hits on a collider are not merged: each recorded one sends its own pair of
    // messages.
    CollideLegacyParticles(settings, particles, info, dt, frame, IRaycastInstance(),
                           [&hits](int colliderInstanceID) { hits.push_back(colliderInstanceID); });
    // The messages go out once the step is done: a script answering one may
    // destroy this emitter, the other game object or both, so each pair is
    // looked up afresh and nothing of the step is touched afterwards.
    const int ownID = own != nullptr ? own->GetInstanceID() : 0;
    for (int colliderInstanceID : hits)
    {
        auto* self = dynamic_cast<Qorta::GameObject*>(Object::InstanceIDToObjectNoLock(ownID));
        auto* collider = dynamic_cast<Qorta::Component*>(Object::InstanceIDToObjectNoLock(colliderInstanceID));
        // Skips only this pair when either side has gone; later hits may concern colliders that
        // still exist.
        if (self == nullptr || collider == nullptr || collider->GetGameObjectPtr() == nullptr)
            continue;
        // Taken before the first message, because a handler may destroy the collider while its
        // game object lives on.
        const int otherID = collider->GetGameObjectPtr()->GetInstanceID();
        MessageData toOwn;
        toOwn.SetObject(collider->GetGameObjectPtr(), kClassGameObject);
        self->SendMessageToComponents(kOnParticleCollision, toOwn);
        // The first message may have destroyed either object, so the pointers from before it must
        // not be reused. The second message goes out only if both are still there.
        auto* other = dynamic_cast<Qorta::GameObject*>(Object::InstanceIDToObjectNoLock(otherID));
        self = dynamic_cast<Qorta::GameObject*>(Object::InstanceIDToObjectNoLock(ownID));
        if (other == nullptr || self == nullptr)
            continue;
        MessageData toOther;
        toOther.SetObject(self, kClassGameObject);
        other->SendMessageToComponents(kOnParticleCollision, toOther);
    }
}

void RegisterClass_WorldParticleCollider()
{
    // This class needs no set-up or clean-up of its own, so just the registration callback is
    // given.
    RegisterClassCallbacks(kClassWorldParticleCollider, WorldParticleCollider::RegisterClass, nullptr, nullptr,
                           nullptr);
}
