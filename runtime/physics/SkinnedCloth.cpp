// SkinnedCloth: the build from the renderer's mesh in mesh space (no render
// copies), the hand-over of the skinned vertices as the kit's constrain
// positions, the write-back into the renderer's buffer, root motion as
// acceleration, and the fade of every vertex's freedom.
#include "runtime/physics/SkinnedCloth.h"

#include "platform/physics/ClothKit.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Splits a frame's cloth work into three parts that share m_Positions, m_Normals and the output
// pointers. SetUpSkinnedCloth copies the skinned vertices in, builds the cloth again if the mesh
// has changed and remembers the buffer; WriteBackSimulation turns the simulated vertices into the
// root's axes, copies them over the skinned ones and drops the buffer. Advance turns root motion
// into an acceleration and moves the fade, which ApplyCoefficients multiplies into the distances
// sent to the kit. CreateCloth and ChangeEnabled tie the cloth to its renderer, and ForgetRenderer
// unties it.
const char* const kClothCoefficientCountMismatch = "Number of coefficients must match number of vertices!";

SkinnedCloth::SkinnedCloth(MemoryLabel label, int creationMode) : Cloth(label, creationMode)
{
    m_LateUpdateNode.behaviour = this;
}

SkinnedCloth::~SkinnedCloth()
{
    // The late-update node is removed as well, since it holds a raw pointer to this object that
    // the manager would otherwise still follow.
    SkinnedCloth::ReleaseCloth();
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

void SkinnedCloth::ResetToDefaults()
{
    Cloth::ResetToDefaults();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

SkinnedMeshRenderer* SkinnedCloth::Renderer() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<SkinnedMeshRenderer*>(gameObject->FindComponentDerivedFrom(kClassSkinnedMeshRenderer))
               : nullptr;
}

Vector3f SkinnedCloth::RootPosition() const
{
    SkinnedMeshRenderer* renderer = Renderer();
    // Without a renderer or root the position is the origin, so the motion computed from it is
    // zero while that lasts.
    Transform* root = renderer != nullptr ? renderer->RootBoneOrSelf() : nullptr;
    return root != nullptr ? root->WorldPosition() : Vector3f(0, 0, 0);
}

void SkinnedCloth::CreateCloth()
{
    // Releasing comes first because it also unties the renderer; done after PointRenderer, it
    // would undo the new tie.
    SkinnedCloth::ReleaseCloth();
    SkinnedMeshRenderer* renderer = Renderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return;
    // The motion history starts at the current place, so the first Advance after a build does not
    // read the distance from an old position as speed.
    m_LastRootPosition = RootPosition();
    m_RootVelocity = Vector3f(0, 0, 0);
    PointRenderer(renderer);
    // SetUpSkinnedCloth compares this mesh with the renderer's current one to notice a swap.
    m_SourceMesh = PPtr<Mesh>(mesh);
    m_OutputPositions = m_OutputNormals = m_OutputTangents = nullptr;
    m_OutputStride = 0;
    if (!BuildClothMesh(false, true, 1))
        return;
    qphys::Scene* scene = GetClothScene();
    qphys::ClothDesc desc;
    FillClothDescription(desc, false);
    // Added to the flags after the description is filled, so those already set there stay.
    desc.flags |= qphys::kClothDisableCollision;
    if (desc.clothMesh == nullptr || scene == nullptr)
    {
        // No cloth will be made from this mesh, so it is given back here while the SDK exists. The
        // same is done below when createCloth fails.
        if (desc.clothMesh != nullptr && PhysicsSDKInstance() != nullptr)
            qphys::releaseClothMesh(*PhysicsSDKInstance(), *desc.clothMesh);
        return;
    }
    m_KitCloth = qphys::createCloth(*scene, desc);
    if (m_KitCloth == nullptr)
    {
        if (qphys::Sdk* sdk = PhysicsSDKInstance())
            qphys::releaseClothMesh(*sdk, *desc.clothMesh);
    }
    else
        m_KitScene = scene;
    // Runs even if no kit cloth came out of the build: the coefficient list still gets one entry
    // per simulation vertex, which SetCoefficients relies on.
    ApplyCoefficients();
}

void SkinnedCloth::PointRenderer(SkinnedMeshRenderer* renderer)
{
    // Unties the previous renderer first, so that at most the one named by m_RendererID is left
    // pointing here through this method. Calling it twice with the same renderer is harmless.
    ForgetRenderer();
    if (renderer == nullptr)
        return;
    renderer->SetCloth(this);
    m_RendererID = renderer->GetInstanceID();
}

void SkinnedCloth::ForgetRenderer()
{
    // By instance ID: during a destruction the game object's component list
    // may already be gone, and a renderer destroyed first resolves to none.
    if (m_RendererID != 0)
    {
        Object* object = PPtrResolve(m_RendererID);
        if (object != nullptr && object->GetClassID() == kClassSkinnedMeshRenderer)
        {
            auto* renderer = static_cast<SkinnedMeshRenderer*>(object);
            // The renderer may have been given another cloth since; that reference must be left
            // alone.
            if (renderer->GetCloth() == this)
                renderer->SetCloth(nullptr);
        }
    }
    m_RendererID = 0;
}

void SkinnedCloth::ReleaseCloth()
{
    Cloth::ReleaseCloth();
    // Clearing the pointers makes a later WriteBackSimulation return at once instead of writing
    // for a cloth that is gone.
    m_OutputPositions = m_OutputNormals = m_OutputTangents = nullptr;
    ForgetRenderer();
}

void SkinnedCloth::ApplyCoefficients()
{
    // Entries added by the resize take the struct's defaults, such as a maximum distance of 0.05;
    // entries that fit the new count keep their values.
    m_Coefficients.resize(m_SimulationVertexCount);
    if (m_KitCloth == nullptr)
        return;
    // The fade is applied to a copy, so the stored distances do not shrink from frame to frame. A
    // stored 0.05 at a fade of 0.5 goes to the kit as 0.025, and at a fade of 0 the vertex is held
    // to its skinned place.
    m_KitCoefficients = m_Coefficients;
    if (m_Fade != 1.0f)
        for (ClothConstrainCoefficients& c : m_KitCoefficients)
            c.maxDistance *= m_Fade;
    m_KitCloth->setConstrainCoefficients(
        reinterpret_cast<const qphys::ClothConstrainCoefficients*>(m_KitCoefficients.data()), 16);
}

std::vector<float> SkinnedCloth::KitMaxDistances() const
{
    std::vector<float> out;
    for (const ClothConstrainCoefficients& c : m_KitCoefficients)
        out.push_back(c.maxDistance);
    return out;
}

void SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients)
{
    // The number of records read is the list's own size, so the source must hold at least that
    // many. A null source leaves the list as it is and just sends it again.
    if (coefficients != nullptr && !m_Coefficients.empty())
        std::copy(coefficients, coefficients + m_Coefficients.size(), m_Coefficients.begin());
    ApplyCoefficients();
}

void SkinnedCloth::SetEnabledFading(bool enabled, float fadeTime)
{
    // Enabling must come before the two assignments below, because ChangeEnabled sets its own
    // target and a fade time of 0.1. A fade-out does not disable here; Advance does that once the
    // fade reaches 0.
    if (enabled && !GetEnabled())
        ChangeEnabled(true);
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = fadeTime;
}

void SkinnedCloth::SetUpSkinnedCloth(const void* positions, const void* normals, const void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = Renderer();
    // A position is three floats, so a stride under 12 bytes would make neighbouring vertices
    // overlap.
    if (renderer == nullptr || positions == nullptr || stride < 12)
        return;
    Mesh* mesh = renderer->GetSharedMesh();
    if (mesh == nullptr)
        return;
    // m_VertexRemap has one entry per mesh vertex, so a changed vertex count calls for a new build
    // even when the mesh is the same object.
    if (m_SourceMesh.GetInstanceID() != mesh->GetInstanceID() || mesh->GetVertexCount() != m_VertexRemap.size())
        CreateCloth();
    if (m_KitCloth == nullptr)
        return;
    Transform* root = renderer->RootBoneOrSelf();
    const Quaternionf q = root != nullptr ? root->WorldRotation() : Quaternionf(0, 0, 0, 1);
    // For a unit quaternion the conjugate is the inverse. It is kept for WriteBackSimulation,
    // which has to use the rotation of the frame the vertices came from.
    m_InverseRootRotation = Conjugate(q).ToMatrix4x4f();
    const uint8_t* p = static_cast<const uint8_t*>(positions);
    const uint8_t* n = static_cast<const uint8_t*>(normals);
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        // Several mesh vertices may share one simulation vertex, and the last one copied wins. If
        // vertices 3 and 7 both map to 2, entry 2 ends up with vertex 7's position, and the
        // write-back gives both the same result.
        const uint16_t into = m_VertexRemap[i];
        if (into >= m_Positions.size())
            continue;
        memcpy(&m_Positions[into], p + i * (size_t)stride, 12);
        if (n != nullptr && into < m_Normals.size())
            memcpy(&m_Normals[into], n + i * (size_t)stride, 12);
    }
    if (m_ResetPositions)
    {
        // Done once after enabling: the particles are put right on the skin, so they do not start
        // from where an earlier simulation left them. On other frames the skinned positions just
        // limit them.
        m_ResetPositions = 0;
        m_KitCloth->setPositions(m_Positions.data(), 12);
    }
    m_KitCloth->setConstrainPositions(m_Positions.data(), 12);
    if (n != nullptr)
        m_KitCloth->setConstrainNormals(m_Normals.data(), 12);
    // Set last, after the early returns, so a hand-over that was refused leaves no new buffer to
    // write to. The input buffer is also the output, so it must be writable and stay alive until
    // the write-back.
    m_OutputStride = stride;
    m_OutputPositions = const_cast<uint8_t*>(p);
    m_OutputNormals = const_cast<uint8_t*>(n);
    m_OutputTangents = const_cast<uint8_t*>(static_cast<const uint8_t*>(tangents));
}

void SkinnedCloth::WriteBackSimulation()
{
    if (m_OutputPositions == nullptr)
        return;
    const uint32_t count = std::min<uint32_t>(m_SimulationVertexCount, (uint32_t)m_Positions.size());
    for (uint32_t i = 0; i < count; ++i)
    {
        // Rotates the shared arrays in place, so a second run on the same data would rotate twice;
        // the pointers cleared at the end prevent that.
        m_Positions[i] = m_InverseRootRotation.MultiplyVector3(m_Positions[i]);
        if (i < m_Normals.size())
            m_Normals[i] = m_InverseRootRotation.MultiplyVector3(m_Normals[i]);
    }
    const size_t s = (size_t)m_OutputStride;
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t from = m_VertexRemap[i];
        if (from >= m_Positions.size())
            continue;
        memcpy(m_OutputPositions + i * s, &m_Positions[from], 12);
        if (m_OutputNormals != nullptr && from < m_Normals.size())
            memcpy(m_OutputNormals + i * s, &m_Normals[from], 12);
        if (m_OutputTangents != nullptr)
        {
            Vector3f t;
            // Tangents are not simulated, just turned by the same rotation as the positions. Only
            // their first three floats are touched, so anything stored after them in the vertex
            // keeps its value.
            memcpy(&t, m_OutputTangents + i * s, 12);
            t = m_InverseRootRotation.MultiplyVector3(t);
            memcpy(m_OutputTangents + i * s, &t, 12);
        }
    }
    // The buffer is the skinning pass's of this frame only: the renderer may
    // be destroyed or go unskinned before the next hand-over.
    m_OutputPositions = m_OutputNormals = m_OutputTangents = nullptr;
}

void SkinnedCloth::LateFrameUpdate()
{
    const TimeManager* time = TimeManagerInstance();
    Advance(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void SkinnedCloth::Advance(float deltaTime)
{
    if (Renderer() == nullptr)
        return;
    if (m_KitCloth != nullptr)
    {
        const float u = ClothRandom::NextUnit(), v = ClothRandom::NextUnit(), w = ClothRandom::NextUnit();
        const Vector3f& e = m_ExternalAcceleration;
        const Vector3f& r = m_RandomAcceleration;
        // Each axis gets the constant part plus a random share of r: u = 0.25 gives a factor of 1
        // - 0.5 = 0.5, and u = 0.75 gives -0.5.
        const Vector3f random(e.x + r.x * (1 - 2 * u), e.y + r.y * (1 - 2 * v), e.z + r.z * (1 - 2 * w));
        const Vector3f p = RootPosition();
        // A zero or negative frame time makes velocity and acceleration zero instead of dividing
        // by it.
        const float d = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
        // Old minus new, so this points against the root's motion. A move of 0.1 along x in 0.02
        // seconds gives -5.
        const Vector3f velocity = (m_LastRootPosition - p) * d;
        const Vector3f acceleration = (m_RootVelocity - velocity) * d;
        m_LastRootPosition = p;
        m_RootVelocity = velocity;
        // Drag grows with the square of the speed: a velocity of -5 and a scale of 0.5 give -5 *
        // (5 * 0.5) = -12.5. Starting from rest, the acceleration above is (0 + 5) * 50 = 250 and
        // is subtracted, so both terms push the cloth back against the root's movement.
        const float speed = Magnitude(velocity);
        m_KitCloth->setExternalAcceleration(
            ToKit(random + velocity * (speed * m_WorldVelocityScale) - acceleration * m_WorldAccelerationScale));
    }
    if (m_Fade != m_FadeTarget)
    {
        // Written as a negation so that a NaN fade time, like zero or a negative one, jumps
        // straight to the target.
        if (!(m_FadeTime > 0.0f))
            m_Fade = m_FadeTarget;
        else
        {
            // With a frame time of 0.02 and a fade time of 0.1, each step is 0.2 and a full fade
            // takes about five frames. The min and max stop it from passing the target, so the
            // exact comparisons here can succeed.
            const float stepSize = deltaTime / m_FadeTime;
            m_Fade = m_Fade < m_FadeTarget ? std::min(m_Fade + stepSize, m_FadeTarget)
                                           : std::max(m_Fade - stepSize, m_FadeTarget);
        }
        ApplyCoefficients();
    }
    // A fade-out asked for before the fade-in began (the fade still 0) ends
    // the same way: disabled, not held still forever.
    if (m_Fade == 0.0f && m_FadeTarget == 0.0f)
        ChangeEnabled(false);
}

void SkinnedCloth::ChangeEnabled(bool enabled)
{
    // Nothing is restarted when the state does not change, so Advance may ask for disabling again
    // without effect.
    if (enabled == GetEnabled())
        return;
    Cloth::ChangeEnabled(enabled);
    SkinnedMeshRenderer* renderer = Renderer();
    if (enabled)
    {
        // The fade starts from 0, so the cloth leaves the skin gradually rather than at once.
        m_Fade = 0;
        m_FadeTarget = 1;
        m_FadeTime = 0.1f;
        m_ResetPositions = 1;
        PointRenderer(renderer);
        // The root may have moved far while the cloth was off; without this, that distance would
        // count as one frame's motion.
        m_LastRootPosition = RootPosition();
        m_RootVelocity = Vector3f(0, 0, 0);
    }
    else
        ForgetRenderer();
}

void SkinnedCloth::JoinUpdateLists()
{
    if (gLateBehaviourManager != nullptr)
        gLateBehaviourManager->AddBehaviour(m_LateUpdateNode, -1);
}

void SkinnedCloth::LeaveUpdateLists() { BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode); }

Object* SkinnedCloth::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<SkinnedCloth>(label, creationMode);
}

void SkinnedCloth::RegisterClass()
{
    RegisterClassWithBase(kClassSkinnedCloth, kClassCloth, Cloth::RegisterClass, "SkinnedCloth", sizeof(SkinnedCloth),
                          Factory, false);
}

void RegisterClass_SkinnedCloth()
{
    RegisterClassCallbacks(kClassSkinnedCloth, SkinnedCloth::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)
