// The older particle components of one game object: an emitter (ellipsoid
// or mesh) that owns the particles, the animator that ages them and the
// world collider that bounces them. The emitters step on the main thread
// in the order they joined the emitter list.
#pragma once

#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/particles/legacy/LegacyParticles.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/transfer/MathTransfer.h"

enum : ClassID
{
    kClassParticleAnimator = 12,
    kClassEllipsoidParticleEmitter = 15,
    kClassWorldParticleCollider = 76,
    kClassParticleEmitter = 88,
};

// A component shell over a LegacyEmitter: the settings and the live particles both sit in m_Core,
// and most accessors just forward to it. Transfer names the settings and none of the particles, so
// the particles are not stored with the object.
class ParticleEmitter : public Qorta::Component
{
public:
    // Each class declares its own kClassID, which hides the one of its base, and overrides
    // DynamicClassID to return it. Without that override an EllipsoidParticleEmitter would answer
    // 88 instead of 15.
    enum : ClassID
    {
        kClassID = kClassParticleEmitter
    };
    ParticleEmitter(MemoryLabel label, int creationMode);
    ~ParticleEmitter() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ParticleEmitter"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(ParticleEmitter)

    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int deactivationMode) override;

    // Steps every listed emitter by the frame's delta time (none below 1e-4).
    static void UpdateAll();
    static void UpdateAllWithDeltaTime(float dt);
    // The number of emitters in the list.
    static int ListedCount();

    void Simulate(float dt);
    // Script emission: count particles from the emitter at rest.
    void EmitFromScript(int count);
    // The angles are in degrees, as in LegacyEmitter::EmitOne, while a stored particle holds
    // radians: 180 becomes about 3.14.
    void EmitOne(const Vector3f& position, const Vector3f& velocity, float size, float energy, ColorRGBA32 color,
                 float rotationDegrees, float angularVelocityDegrees);
    void ClearParticles();
    void SetEmit(bool emit);
    bool GetEmit() const { return m_Core.emit; }
    // Writes the flag alone. List membership is kept apart in m_Listed, so an emitter can be
    // disabled and still be listed.
    void SetEnabled(bool enabled) { m_Core.enabled = enabled; }
    bool GetEnabled() const { return m_Core.enabled; }
    void SetInEmitterList(bool listed);
    bool IsInEmitterList() const { return m_Listed; }
    void ResetEmitterPosition();
    // out needs room for count entries. A range that does not fit in the particle list returns
    // false and writes nothing.
    bool GetParticles(ScriptLegacyParticle* out, int first, int count) const { return m_Core.GetParticles(out, first, count); }
    void SetParticles(const ScriptLegacyParticle* in, int count);
    int GetParticleCount() const { return int(m_Core.particles.size()); }

    LegacyEmitter& Core() { return m_Core; }
    const LegacyEmitter& Core() const { return m_Core; }
    // Hands out the array itself. Whoever moves particles through it must keep Info().aabb around
    // them, and because adding a particle can reallocate the array, a pointer into it must not be
    // kept across an emission.
    LegacyParticleArray& Particles() { return m_Core.particles; }
    LegacyParticleInfo& Info() { return m_Core.info; }

protected:
    // Readies the concrete emitter's data for a call that emits.
    virtual void PrepareEmission() {}
    // The counterpart of PrepareEmission, run once the births are done. Both are empty here
    // because an ellipsoid birth reads no mesh surface; the mesh emitter overrides both.
    virtual void FinishEmission() {}
    // The core takes the pose as an argument of its emitting calls and never looks up a transform
    // itself.
    LegacyEmitterPose Pose();
    bool GameObjectActive();

    // Protected rather than private so that the Transfer of a subclass can reach the settings of
    // its own shape, such as ellipsoid or systematic.
    LegacyEmitter m_Core;

private:
    // Whether the emitter is in the emitter list. LegacyEmitterList is a friend so that it can
    // keep the flag in step with the list.
    bool m_Listed = false;
    friend struct LegacyEmitterList;
};

// Adds no fields: the ellipsoid and its inner range are members of the core, and this class's
// Transfer is what stores them.
class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    enum : ClassID
    {
        kClassID = kClassEllipsoidParticleEmitter
    };
    EllipsoidParticleEmitter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "EllipsoidParticleEmitter"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);
    QORTA_DECLARE_OBJECT_SERIALIZE(EllipsoidParticleEmitter)
};

class MeshParticleEmitter : public ParticleEmitter
{
public:
    enum : ClassID
    {
        kClassID = kClassMeshParticleEmitter
    };
    MeshParticleEmitter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshParticleEmitter"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Produce(MemoryLabel label, int creationMode);
    QORTA_DECLARE_OBJECT_SERIALIZE(MeshParticleEmitter)
    void ResetToDefaults() override;

    // Swaps the reference only. The systematic cursor keeps its place, and if it lies past the
    // vertices of the new mesh, the next birth starts again at vertex 0.
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

protected:
    void PrepareEmission() override;
    void FinishEmission() override;

private:
    PPtr<Mesh> m_Mesh;
    // Working data that Transfer leaves out. The core reads a surface through a pointer, so the
    // surface it points at has to stay alive and unchanged until the emitting call returns.
    LegacyMeshSurface m_Surface;
};

// Owns no particles: Update works on the array and info it is given, so the one state kept here
// besides the settings is the autodestruct value.
class ParticleAnimator : public Qorta::Component
{
public:
    enum : ClassID
    {
        kClassID = kClassParticleAnimator
    };
    ParticleAnimator(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ParticleAnimator"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);
    QORTA_DECLARE_OBJECT_SERIALIZE(ParticleAnimator)

    void Update(LegacyParticleArray& particles, LegacyParticleInfo& info, float dt);
    bool ShouldAutodestruct(const LegacyParticleInfo& info) const;
    // The keys are held with 8 bits a channel, so a colour that was set can read back slightly
    // different.
    void GetColorAnimation(ColorRGBAf out[5]) const;
    void SetColorAnimation(const ColorRGBAf in[5]);
    bool GetAutodestruct() const { return m_Autodestruct != 0; }
    // Turning it on always gives state 1, even from state 2. GetAutodestruct cannot tell the two
    // apart; AutodestructState can.
    void SetAutodestruct(bool on) { m_Autodestruct = on ? 1 : 0; }
    int AutodestructState() const { return m_Autodestruct; }

    // Transfer is where damping is held to 0..1. A value written here directly stays as it is
    // until the next transfer.
    LegacyAnimatorSettings settings;

private:
    int32_t m_Autodestruct = 0;
};

class WorldParticleCollider : public Qorta::Component
{
public:
    enum : ClassID
    {
        kClassID = kClassWorldParticleCollider
    };
    WorldParticleCollider(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "WorldParticleCollider"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);
    QORTA_DECLARE_OBJECT_SERIALIZE(WorldParticleCollider)
    void ResetToDefaults() override;

    void UpdateParticleCollisions(LegacyParticleArray& particles, LegacyParticleInfo& info, float dt);

    LegacyColliderSettings settings;
};

void RegisterClass_ParticleEmitter();
void RegisterClass_EllipsoidParticleEmitter();
void RegisterClass_MeshParticleEmitter();
void RegisterClass_ParticleAnimator();
void RegisterClass_WorldParticleCollider();

// A layer mask as stored: "BitField" holding "m_Bits".
struct LegacyLayerMask
{
    // A reference, so a read through this wrapper lands straight in the settings field it was
    // built on. The wrapper must not outlive that field.
    uint32_t& m_Bits;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kMetaFlag400000 | kMetaFlag1);
    }
};

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    // A remapping pass is about references to other objects. The fields below are plain values, so
    // it has nothing to do here.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    transfer.SetVersion(2);
    LegacyEmitter& c = m_Core;
    transfer.Transfer(c.enabled, "m_Enabled", kMetaFlag1);
    transfer.Transfer(c.emit, "m_Emit", kMetaFlag800);
    // The flags before this are narrower than the floats after it, so the stream is padded to a
    // multiple of 4 first. The calls in this method set the stored layout, so their order matters.
    transfer.AlignTo4();
    transfer.Transfer(c.minSize, "minSize", kMetaFlag800);
    transfer.Transfer(c.maxSize, "maxSize", kMetaFlag800);
    transfer.Transfer(c.minEnergy, "minEnergy", kMetaFlag800);
    transfer.Transfer(c.maxEnergy, "maxEnergy", kMetaFlag800);
    transfer.Transfer(c.minEmission, "minEmission", kMetaFlag800);
    transfer.Transfer(c.maxEmission, "maxEmission", kMetaFlag800);
    transfer.Transfer(c.worldVelocity, "worldVelocity", kMetaFlag800);
    transfer.Transfer(c.localVelocity, "localVelocity", kMetaFlag800);
    transfer.Transfer(c.rndVelocity, "rndVelocity", kMetaFlag800);
    transfer.Transfer(c.emitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(c.tangentVelocity, "tangentVelocity");
    transfer.Transfer(c.angularVelocity, "angularVelocity", kMetaFlag800);
    transfer.Transfer(c.rndAngularVelocity, "rndAngularVelocity", kMetaFlag800);
    transfer.Transfer(c.rndRotation, "rndRotation", kMetaFlag800);
    // The string is the stored field's name, spaces and question mark included. Changing it would
    // break the match with data that is already saved.
    transfer.Transfer(c.useWorldSpace, "Simulate in Worldspace?");
    // The trailing flags are left unpadded on purpose: a subclass may add flags of its own first,
    // as the mesh emitter does, and then aligns.
    transfer.Transfer(c.oneShot, "m_OneShot");
}

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    transfer.AlignTo4();
    transfer.Transfer(m_Core.ellipsoid, "m_Ellipsoid", kMetaFlag800);
    transfer.Transfer(m_Core.minEmitterRange, "m_MinEmitterRange");
}

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Core.interpolateTriangles, "m_InterpolateTriangles");
        transfer.Transfer(m_Core.systematic, "m_Systematic");
        transfer.AlignTo4();
        transfer.Transfer(m_Core.minNormalVelocity, "m_MinNormalVelocity");
        transfer.Transfer(m_Core.maxNormalVelocity, "m_MaxNormalVelocity");
    }
    // Outside the guard above because m_Mesh is a reference to another object, which a remapping
    // pass has to visit.
    transfer.Transfer(m_Mesh, "m_Mesh");
    // Freshly read data starts systematic emission at the first vertex again.
    if constexpr (TransferFunction::kIsReading)
        m_Core.systematicCursor = 0;
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    LegacyAnimatorSettings& s = settings;
    transfer.Transfer(s.doesAnimateColor, "Does Animate Color?");
    transfer.AlignTo4();
    // The keys are stored as five separately named fields, not as one array, so each needs its
    // exact name.
    static const char* const kKeyNames[5] = { "colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                              "colorAnimation[3]", "colorAnimation[4]" };
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(s.colorAnimation[i], kKeyNames[i], kMetaFlag800);
    transfer.Transfer(s.worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(s.localRotationAxis, "localRotationAxis");
    transfer.Transfer(s.sizeGrow, "sizeGrow", kMetaFlag800);
    transfer.Transfer(s.rndForce, "rndForce", kMetaFlag800);
    transfer.Transfer(s.force, "force", kMetaFlag800);
    transfer.Transfer(s.damping, "damping", kMetaFlag800);
    // Runs on writes as well as reads. The animator raises damping to the power dt, and a negative
    // base would give NaN there: -0.5 is held to 0, and 1.7 to 1.
    s.damping = s.damping < 0.0f ? 0.0f : (s.damping <= 1.0f ? s.damping : 1.0f); // NaN is 1
    transfer.Transfer(s.stopSimulation, "stopSimulation", kMetaFlag1);
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    // The stored form is a bool, so states 1 and 2 both write true. Reading true keeps a present 1
    // or 2 and turns anything else into 1; reading false gives 0. An object in state 2 therefore
    // stays in it when its data is read again.
    if constexpr (TransferFunction::kIsReading)
        m_Autodestruct = autodestruct ? (m_Autodestruct == 1 || m_Autodestruct == 2 ? m_Autodestruct : 1) : 0;
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    transfer.Transfer(settings.bounceFactor, "m_BounceFactor");
    transfer.Transfer(settings.collisionEnergyLoss, "m_CollisionEnergyLoss");
    // A local wrapper is enough: it refers to collidesWith, so the bits that are read end up in
    // the settings.
    LegacyLayerMask mask{ settings.collidesWith };
    transfer.Transfer(mask, "m_CollidesWith");
    transfer.Transfer(settings.sendCollisionMessage, "m_SendCollisionMessage");
    transfer.AlignTo4();
    transfer.Transfer(settings.minKillVelocity, "m_MinKillVelocity");
}
