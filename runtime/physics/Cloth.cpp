// Cloth and InteractiveCloth: parameter checks, the build of the simulation
// and render buffers from the source mesh, cooking into a MemoryStream, the
// kit description, the fixed step's accelerations, the pause reasons and the
// read-back of what the kit wrote (torn vertices included).
#include "runtime/physics/Cloth.h"

#include "platform/physics/ClothKit.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/MeshCooking.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns a source mesh into a simulated cloth and keeps what is drawn in line with what the kit
// computes. A build welds the mesh, sizes the buffers, lends them to the kit with their counts,
// and cooks the kit's mesh. The kit writes into those vectors directly, so they must keep their
// size while a kit cloth lives. Each fixed step hands over the accelerations and wakes a changed
// cloth. The read-back finds tears by comparing the kit's counts with the stored ones, then
// extends the render data. InteractiveCloth adds attachments, pressure and tearing to this base.
const char* const kClothValueAboveZero = "value must be greater than 0";
const char* const kClothValueAtLeastZero = "value must be greater than or equal to 0";
const char* const kClothValueAtMostOne = "value must be smaller than or equal to 1";
const char* const kClothNeedsNormals = "Cloth simulation requires normals!";
const char* const kClothFailedCooking = "Failed cooking cloth";
const char* const kClothCannotPinToWheel =
    "Cloth cannot be attached to a WheelCollider: a wheel is a suspension ray with no surface to hold the cloth.";

namespace
{
const float kWakeCounter = 0.4f;

// One state for all cloths: how many of them step, and in which order, decides which numbers each
// one gets.
uint32_t gRandom[4];

// x <= 0 (or not a number) becomes 0, with the message.
float AboveZero(float x)
{
    if (!(x > 0))
    {
        LogString(kLogModeError, kClothValueAboveZero);
        return 0;
    }
    return x;
}
// The test is written as a negated comparison so that NaN fails it too; 0 passes without a
// message.
float AtLeastZero(float x)
{
    if (!(x >= 0))
    {
        LogString(kLogModeError, kClothValueAtLeastZero);
        return 0;
    }
    return x;
}
// NaN would pass here, as it is not greater than 1. The combined checks therefore run the lower
// bound first, which has already made NaN a 0.
float AtMostOne(float x)
{
    if (x > 1)
    {
        LogString(kLogModeError, kClothValueAtMostOne);
        return 1;
    }
    return x;
}
float ZeroToOne(float x) { return AtMostOne(AtLeastZero(x)); }
float AboveZeroToOne(float x) { return AtMostOne(AboveZero(x)); }

bool Differs(const Vector3f& a, const Vector3f& b)
{
    // A NaN component always counts as a change.
    return !(a.x == b.x && a.y == b.y && a.z == b.z);
}

bool HasChannel(const Mesh& mesh, int channel) { return (mesh.GetAvailableChannels() & (1u << channel)) != 0; }

// Ignores translation; scale stays out only because the caller passes a matrix without it.
Vector3f RotateNoScale(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }
} // namespace

// Gives the same start each time, so the random accelerations repeat from one level load to the
// next. The first word must not be 0: four zero words would make Next return 0 for good.
void ClothRandom::Reset()
{
    gRandom[0] = 1;
    for (int i = 1; i < 4; ++i)
        gRandom[i] = 1812433253u * gRandom[i - 1] + 1;
}

// A xorshift step over four words. The oldest word is mixed into t before the others move down one
// place, so the shift must not come first.
uint32_t ClothRandom::Next()
{
    const uint32_t t = gRandom[0] ^ (gRandom[0] << 11);
    gRandom[0] = gRandom[1];
    gRandom[1] = gRandom[2];
    gRandom[2] = gRandom[3];
    gRandom[3] = gRandom[3] ^ (gRandom[3] >> 19) ^ t ^ (t >> 8);
    return gRandom[3];
}

float ClothRandom::NextUnit()
{
    // These bits are the float just above 2^-23. The low 23 bits of a draw times this scale span 0
    // to 1, and the largest, 8388607, rounds to exactly 1: both ends can occur.
    uint32_t bits = 0x34000001u;
    float scale;
    memcpy(&scale, &bits, 4);
    return (float)(Next() & 0x7FFFFF) * scale;
}

// --- Cloth

Cloth::Cloth(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    // The update list holds this node and reaches the cloth through it, so the node must leave the
    // list before the object dies.
    m_FixedUpdateNode.behaviour = this;
    SetEnabledStored(true);
}

// The qualified call names the version that still exists during destruction. The kit cloth has to
// go before the member buffers it writes into are freed.
Cloth::~Cloth()
{
    Cloth::ReleaseCloth();
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void Cloth::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_BendingStiffness = 0;
    m_StretchingStiffness = 1;
    m_Damping = 0;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0, 0, 0);
}

// Changes just the given bits and leaves the others; the mask may hold more than one. Does nothing
// without a kit cloth.
void Cloth::SetKitFlag(uint32_t flag, bool value)
{
    if (m_KitCloth == nullptr)
        return;
    const uint32_t flags = m_KitCloth->getFlags();
    m_KitCloth->setFlags(value ? flags | flag : flags & ~flag);
}

// Every setter stores the value in range (a value outside is replaced, with
// the message), marks the change, and hands it to a live kit cloth.
bool Cloth::StoreChecked(float& into, float value)
{
    // A loaded NaN is unequal to everything, itself included, so the checked value always replaces
    // it.
    if (value == into)
        return false;
    into = value;
    MarkChanged();
    return true;
}

// One thickness serves both the contact with shapes and the cloth's contact with itself.
void Cloth::SetThickness(float value)
{
    StoreChecked(m_Thickness, AboveZero(value));
    if (m_KitCloth == nullptr)
        return;
    m_KitCloth->setThickness(m_Thickness);
    m_KitCloth->setSelfCollisionThickness(m_Thickness);
}

void Cloth::SetBendingStiffness(float value)
{
    StoreChecked(m_BendingStiffness, ZeroToOne(value));
    if (m_KitCloth == nullptr)
        return;
    // A stiffness of 0 is expressed by switching bending off, not by handing over 0. Damping is
    // treated the same way.
    if (m_BendingStiffness > 0)
        m_KitCloth->setBendingStiffness(m_BendingStiffness);
    SetKitFlag(qphys::kClothBending, m_BendingStiffness > 0);
}

void Cloth::SetStretchingStiffness(float value)
{
    StoreChecked(m_StretchingStiffness, AboveZeroToOne(value));
    if (m_KitCloth != nullptr)
        m_KitCloth->setStretchingStiffness(m_StretchingStiffness);
}

void Cloth::SetDamping(float value)
{
    StoreChecked(m_Damping, ZeroToOne(value));
    if (m_KitCloth == nullptr)
        return;
    if (m_Damping > 0)
        m_KitCloth->setDampingCoefficient(m_Damping);
    SetKitFlag(qphys::kClothDamping, m_Damping > 0);
}

void Cloth::SetUseGravity(bool value)
{
    if (value != m_UseGravity)
    {
        m_UseGravity = value;
        MarkChanged();
    }
    // Sent even when the value did not change, because AwakeAfterLoad calls the setter with the
    // stored value to bring a live cloth in line.
    SetKitFlag(qphys::kClothGravity, m_UseGravity);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
    {
        m_SelfCollision = value;
        MarkChanged();
    }
    SetKitFlag(qphys::kClothSelfCollision, m_SelfCollision);
}

// Stores only: FixedStepUpdate reads the value on each step, so the kit gets it there.
void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    if (Differs(value, m_ExternalAcceleration))
    {
        m_ExternalAcceleration = value;
        MarkChanged();
    }
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (Differs(value, m_RandomAcceleration))
    {
        m_RandomAcceleration = value;
        MarkChanged();
    }
}

// Fills the simulation buffers and, where needed, separate render buffers. worldSpace bakes the
// transform into the vertices; keepSourceLayout draws from the simulation buffers and builds no
// attributes; growthFactor reserves room for torn vertices. False means no mesh or unusable
// indices. No kit cloth may be using the buffers during the call, since they are resized.
bool Cloth::BuildClothMesh(bool worldSpace, bool keepSourceLayout, int growthFactor)
{
    Mesh* mesh = m_SourceMesh.Resolve();
    if (mesh == nullptr)
        return false;
    const uint32_t g = (uint32_t)std::max(growthFactor, 1);
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices, remap;
    // The extraction refuses an index at or past the vertex count before
    // welding (and logs it): such a mesh builds nothing.
    if (!ExtractCollisionMeshData(*mesh, positions, indices, remap))
    {
        m_Positions.clear();
        m_Indices.clear();
        return false;
    }
    const uint32_t meshVertices = mesh->GetVertexCount();
    // A remap that does not cover the mesh is replaced by one that maps each vertex to itself,
    // held at the last simulated vertex.
    if (remap.size() != meshVertices)
    {
        remap.resize(meshVertices);
        for (uint32_t i = 0; i < meshVertices; ++i)
            remap[i] = (uint16_t)std::min<uint32_t>(i, (uint32_t)positions.size() - 1);
    }
    m_SimulationVertexCount = (uint32_t)positions.size();
    m_SimulationIndexCount = (uint32_t)indices.size();

    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorBytes> colors;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    // A channel the mesh lacks leaves its array empty, which all later copies take as nothing to
    // do.
    if (HasChannel(*mesh, kShaderChannelTexCoord0))
        mesh->GetUV(0, uv0);
    if (HasChannel(*mesh, kShaderChannelTexCoord1))
        mesh->GetUV(1, uv1);
    if (HasChannel(*mesh, kShaderChannelColor))
        mesh->GetColors32(colors);
    if (HasChannel(*mesh, kShaderChannelNormal))
        mesh->GetNormals(normals);
    if (HasChannel(*mesh, kShaderChannelTangent))
        mesh->GetTangents(tangents);

    m_VertexRemap = remap;
    if (!keepSourceLayout)
    {
        bool differs = false;
        // Decides whether welding joined vertices that look different. With 4 vertices welded to 3
        // and remap[3] = 0, vertex 3 is compared with vertex 0 in both UV sets and colour. If
        // nothing differs the remap is dropped, and the simulation buffers can be drawn as they
        // are.
        for (uint32_t i = m_SimulationVertexCount; i < meshVertices && !differs; ++i)
        {
            const uint32_t j = remap[i];
            if (!uv0.empty() && !(uv0[i].x == uv0[j].x && uv0[i].y == uv0[j].y))
                differs = true;
            if (!uv1.empty() && !(uv1[i].x == uv1[j].x && uv1[i].y == uv1[j].y))
                differs = true;
            if (!colors.empty() && !(colors[i] == colors[j]))
                differs = true;
        }
        if (!differs)
            m_VertexRemap.clear();
    }

    // Capacity, not the count in use: 100 vertices with growth 2 reserve 200 places, and 40000 end
    // at 65536 through the cap below.
    const uint32_t v = std::max({m_SimulationVertexCount, m_KitVertexCount, g * m_SimulationVertexCount});
    const uint32_t indexCapacity = std::max(m_SimulationIndexCount, g * m_SimulationIndexCount);
    // Indices are 16-bit: growth never passes what they can name.
    const uint32_t vertexCapacity = std::min<uint32_t>(v, 65536);
    m_Positions.assign(positions.begin(), positions.end());
    m_Positions.resize(vertexCapacity);
    m_Normals.assign(vertexCapacity, Vector3f(0, 0, 0));
    m_Indices.assign(indices.begin(), indices.end());
    m_Indices.resize(indexCapacity, 0);
    // Only a cloth that may grow needs parents: they tell the read-back which vertex a torn one
    // split from.
    if (g >= 2)
        m_ParentIndices.assign(vertexCapacity, 0);
    else
        m_ParentIndices.clear();

    const bool remapped = !m_VertexRemap.empty() && !keepSourceLayout;
    m_RenderCornersFollowSimulation = false;
    // Marks the border in the render data: vertices below it come from the mesh, those from it on
    // were made for tears. RenderVertexFor searches only the latter.
    m_MeshRenderVertexCount = meshVertices;
    m_TornRenderVertices.clear();
    if (remapped)
    {
        m_RenderIndices.clear();
        std::vector<uint32_t> own;
        mesh->GetTriangles(own);
        for (uint32_t index : own)
            m_RenderIndices.push_back((uint16_t)index);
        m_RenderIndexCount = (uint32_t)m_RenderIndices.size();
        // Room for the indices that growth may add. A cube of 36 indices with growth 2 gets 72
        // places, of which 36 are in use.
        m_RenderIndices.resize(m_RenderIndices.size() + (size_t)(g - 1) * m_SimulationIndexCount, 0);
        // Mesh vertices plus the growth of the simulated ones: 24 drawn vertices welded to 8 with
        // growth 2 give 24 + 8 = 32.
        const size_t renderCapacity = (size_t)meshVertices + (size_t)(g - 1) * m_SimulationVertexCount;
        m_RenderPositions.assign(renderCapacity, Vector3f(0, 0, 0));
        m_RenderNormals.assign(renderCapacity, Vector3f(0, 0, 0));
        m_RenderVertexCount = meshVertices;
        // True only if corner c of the drawn triangles stands for corner c of the simulated ones,
        // which the loop checks through the remap. Tears can be followed corner by corner only
        // then.
        m_RenderCornersFollowSimulation = m_RenderIndexCount == m_SimulationIndexCount;
        for (uint32_t c = 0; c < m_RenderIndexCount && m_RenderCornersFollowSimulation; ++c)
            m_RenderCornersFollowSimulation =
                m_RenderIndices[c] < m_VertexRemap.size() && m_VertexRemap[m_RenderIndices[c]] == m_Indices[c];
        m_CurrentRenderPositions = &m_RenderPositions;
        m_CurrentRenderNormals = &m_RenderNormals;
        m_CurrentRenderIndices = &m_RenderIndices;
    }
    else
    {
        m_RenderPositions.clear();
        m_RenderNormals.clear();
        m_RenderIndices.clear();
        // Nothing looks different across a weld, or the caller keeps the source layout, so the
        // drawn buffers are the simulated ones and need no copy per update.
        m_CurrentRenderPositions = &m_Positions;
        m_CurrentRenderNormals = &m_Normals;
        m_CurrentRenderIndices = &m_Indices;
        m_RenderVertexCount = m_SimulationVertexCount;
        m_RenderIndexCount = m_SimulationIndexCount;
    }

    if (!normals.empty())
    {
        // Several mesh vertices may share one simulated vertex; the last normal written stays.
        // This sets the starting value in the buffer that is later lent to the kit.
        if (!m_VertexRemap.empty())
            for (uint32_t i = 0; i < meshVertices; ++i)
                m_Normals[m_VertexRemap[i]] = normals[i];
        else
            std::copy(normals.begin(), normals.begin() + m_SimulationVertexCount, m_Normals.begin());
    }
    else
        LogString(kLogModeWarning, kClothNeedsNormals);

    if (!keepSourceLayout)
    {
        const uint32_t n = m_RenderVertexCount;
        auto fill = [&](auto& into, const auto& from) {
            into.clear();
            if (from.empty())
                return;
            // Sized to the capacity, not to the vertices in use, so that the attributes of a torn
            // vertex have a place to be copied into. Absent attributes stay empty.
            into.resize(std::max<size_t>(vertexCapacity, remapped ? m_RenderPositions.size() : 0));
            std::copy(from.begin(), from.begin() + std::min<size_t>(n, from.size()), into.begin());
        };
        fill(m_UV0, uv0);
        fill(m_UV1, uv1);
        fill(m_Colors, colors);
        fill(m_Tangents, tangents);
    }
    else
    {
        m_UV0.clear();
        m_UV1.clear();
        m_Colors.clear();
        m_Tangents.clear();
    }

    if (worldSpace)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransformComponent() : nullptr;
        if (transform != nullptr)
        {
            // Positions take the full matrix with its scale, directions the one without, so
            // normals are turned but not stretched.
            const Matrix4x4f world = transform->GetLocalToWorldMatrix();
            const Matrix4x4f turn = transform->LocalToWorldMatrixNoScale();
            for (uint32_t i = 0; i < m_SimulationVertexCount; ++i)
                m_Positions[i] = world.MultiplyPoint3(m_Positions[i]);
            for (Vector3f& nrm : m_Normals)
                nrm = RotateNoScale(turn, nrm);
            for (uint32_t i = 0; i < m_SimulationVertexCount && i < m_Tangents.size(); ++i)
            {
                Vector3f t = RotateNoScale(turn, Vector3f(m_Tangents[i].x, m_Tangents[i].y, m_Tangents[i].z));
                const float l = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
                // A tangent too short to give a direction becomes zero instead of being divided by
                // almost 0. Its w is kept.
                t = l > 0.00001f ? Vector3f(t.x / l, t.y / l, t.z / l) : Vector3f(0, 0, 0);
                m_Tangents[i] = Vector4f(t.x, t.y, t.z, m_Tangents[i].w);
            }
        }
        // Starting equal to the simulated count keeps the read-back from seeing a tear before the
        // kit has written a count.
        m_KitVertexCount = m_SimulationVertexCount;
    }
    return true;
}

// Needs the buffers of BuildClothMesh. It passes the simulated counts, not the vector sizes, as
// the vectors hold spare places. The caller owns the returned mesh until a kit cloth takes it
// over.
qphys::ClothMesh* Cloth::CookClothMesh(bool tearable)
{
    qphys::ClothMeshDesc desc;
    desc.numVertices = m_SimulationVertexCount;
    desc.numTriangles = m_SimulationIndexCount / 3;
    // 12 bytes are the three floats of a point, 6 the three 16-bit indices of a triangle.
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = m_Positions.empty() ? nullptr : m_Positions.data();
    desc.triangles = m_Indices.empty() ? nullptr : m_Indices.data();
    desc.flags = qphys::kClothMesh16BitIndices | (tearable ? qphys::kClothMeshTearable : 0);
    qphys::Sdk* sdk = PhysicsSDKInstance();
    MemoryStream stream;
    if (sdk == nullptr || !qphys::cookClothMesh(desc, stream))
    {
        LogString(kLogModeError, kClothFailedCooking);
        return nullptr;
    }
    return qphys::createClothMesh(*sdk, stream);
}

// Lends the kit the addresses of the buffers and of the count members; that is how tears become
// visible here. Capacities come from the vector sizes. desc.clothMesh is null when cooking failed,
// so the caller has to test it before creating the cloth.
void Cloth::FillClothDescription(qphys::ClothDesc& desc, bool tearable)
{
    qphys::ClothMeshData& data = desc.meshData;
    data.positions = m_Positions.data();
    data.positionStride = 12;
    data.maxVertices = (uint32_t)m_Positions.size();
    data.numVertices = &m_KitVertexCount;
    data.normals = m_Normals.empty() ? nullptr : m_Normals.data();
    data.normalStride = 12;
    data.indices = m_Indices.data();
    data.indexStride = 2;
    data.maxIndices = (uint32_t)m_Indices.size();
    data.numIndices = &m_KitIndexCount;
    data.flags = qphys::kMeshData16BitIndices;
    if (!m_ParentIndices.empty())
    {
        data.parentIndices = m_ParentIndices.data();
        data.parentIndexStride = 2;
        data.maxParentIndices = (uint32_t)m_ParentIndices.size();
        data.numParentIndices = &m_KitParentIndexCount;
    }
    desc.collisionGroup = GetGameObjectPtr() != nullptr ? (uint16_t)GetGameObject().GetLayer() : 0;
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // Clears a bit as well as setting it, so a flag already in the description cannot outlast a
    // setting that is off.
    auto flag = [&desc](uint32_t bit, bool on) { desc.flags = on ? desc.flags | bit : desc.flags & ~bit; };
    flag(qphys::kClothBending, m_BendingStiffness > 0);
    flag(qphys::kClothDamping, m_Damping > 0);
    flag(qphys::kClothGravity, m_UseGravity);
    flag(qphys::kClothSelfCollision, m_SelfCollision);
}

void Cloth::FixedStepUpdate()
{
    if (m_KitCloth != nullptr)
    {
        // Three draws per step, one for each axis, also when the random acceleration is zero.
        const float u = ClothRandom::NextUnit(), v = ClothRandom::NextUnit(), w = ClothRandom::NextUnit();
        const Vector3f& e = m_ExternalAcceleration;
        const Vector3f& r = m_RandomAcceleration;
        // 1 - 2u spreads the draw over -1 to 1. With external x 1, random x 4 and u 0.25 the step
        // gets 1 + 4 * 0.5 = 3.
        m_KitCloth->setExternalAcceleration(
            {e.x + r.x * (1 - 2 * u), e.y + r.y * (1 - 2 * v), e.z + r.z * (1 - 2 * w)});
        // A resting cloth would not show a changed setting, so it is woken. One put to sleep by a
        // pause stays asleep, and the change is dropped all the same: resuming wakes the cloth
        // anyway.
        if (m_ParametersChanged && !m_PausedByEngine)
            m_KitCloth->wakeUp(kWakeCounter);
    }
    m_ParametersChanged = 0;
}

void Cloth::PauseSimulation()
{
    // A cloth already at rest is not marked as paused, so a later resume does not wake it for
    // nothing.
    if (m_KitCloth == nullptr || m_KitCloth->isSleeping())
        return;
    m_PausedByEngine = 1;
    m_KitCloth->putToSleep();
}

void Cloth::ResumeSimulation()
{
    if (!m_PausedByEngine)
        return;
    m_PausedByEngine = 0;
    if (m_KitCloth != nullptr)
        m_KitCloth->wakeUp(kWakeCounter);
}

// The count holds how many reasons there are to pause; the cloth runs only when none is left. Both
// calls may be repeated without harm to the count, as neither changes it.
void Cloth::BringPauseInLine()
{
    if (m_KitCloth == nullptr)
        return;
    if (m_PauseCount > 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::ChangeEnabled(bool enabled)
{
    // A repeated call must not count twice. Disabled and out of sight make 2; enabling leaves 1,
    // and the cloth still rests.
    if (enabled == GetEnabled())
        return;
    Behaviour::ChangeEnabled(enabled);
    m_PauseCount += enabled ? -1 : 1;
    BringPauseInLine();
}

// Nothing here filters repeats, so the caller has to pair each true with one false.
void Cloth::SetPausedByVisibility(bool invisible)
{
    m_PauseCount += invisible ? 1 : -1;
    BringPauseInLine();
}

// Takes over what the kit wrote since the last call. New vertices come first, then the corners
// that moved to them, then positions and normals, then new indices, because each step uses the
// counts or the remap left by the one before.
void Cloth::UpdateFromSimulation()
{
    if (m_KitVertexCount > m_SimulationVertexCount)
    {
        const uint32_t n = m_KitVertexCount - m_SimulationVertexCount;
        uint32_t firstRender = m_SimulationVertexCount;
        if (!m_VertexRemap.empty())
        {
            firstRender = (uint32_t)m_VertexRemap.size();
            // Each torn vertex gets a render vertex of its own. With 24 drawn and 8 simulated
            // vertices, a ninth from the kit adds remap entry 24, which points to simulated vertex
            // 8.
            for (uint32_t k = 0; k < n; ++k)
                m_VertexRemap.push_back((uint16_t)(m_SimulationVertexCount + k));
        }
        for (uint32_t k = 0; k < n; ++k)
        {
            const uint32_t kitVertex = m_SimulationVertexCount + k;
            // The kit names the vertex this one split from; without a parent entry vertex 0 is
            // used.
            const uint32_t parent = kitVertex < m_ParentIndices.size() ? m_ParentIndices[kitVertex] : 0;
            const uint32_t into = firstRender + k;
            // The parent is a simulation vertex: its render copy is the
            // first render vertex standing for it.
            uint32_t from = parent;
            if (!m_VertexRemap.empty())
                for (uint32_t i = 0; i < firstRender; ++i)
                    if (m_VertexRemap[i] == parent)
                    {
                        from = i;
                        break;
                    }
            // Attributes do not change in the simulation, so the new vertex takes those of its
            // parent. The bounds checks skip empty arrays and vertices past the capacity.
            auto copy = [&](auto& array) {
                if (!array.empty() && into < array.size() && from < array.size())
                    array[into] = array[from];
            };
            copy(m_UV0);
            copy(m_UV1);
            copy(m_Colors);
            copy(m_Tangents);
        }
        // Raised only after the loop, which counts from the old value, and before
        // FollowTornCorners, which passes over vertices at or beyond it.
        m_SimulationVertexCount = m_KitVertexCount;
        m_RenderVertexCount += n;
    }
    if (!m_VertexRemap.empty() && m_CurrentRenderPositions == &m_RenderPositions)
    {
        // Has to run before the copy below: it may add render vertices, and they need positions
        // and normals in this same update.
        if (m_RenderCornersFollowSimulation)
            FollowTornCorners();
        const size_t count = std::min(m_VertexRemap.size(), m_RenderPositions.size());
        for (size_t i = 0; i < count; ++i)
        {
            // The seam copies of one simulated vertex all get its position, so the drawn cloth
            // stays closed along them.
            m_RenderPositions[i] = m_Positions[m_VertexRemap[i]];
            m_RenderNormals[i] = m_Normals[m_VertexRemap[i]];
        }
        if (m_KitIndexCount > m_SimulationIndexCount)
        {
            for (uint32_t i = m_SimulationIndexCount; i < m_KitIndexCount && m_RenderIndexCount < m_RenderIndices.size();
                 ++i)
            {
                const uint16_t index = m_Indices[i];
                m_RenderIndices[m_RenderIndexCount++] =
                    index < m_SimulationVertexCount || index >= m_VertexRemap.size() ? index : m_VertexRemap[index];
            }
            m_SimulationIndexCount = m_KitIndexCount;
        }
    }
    else if (m_KitIndexCount > m_SimulationIndexCount)
        m_SimulationIndexCount = m_RenderIndexCount = m_KitIndexCount;
}

bool Cloth::SameAttributes(uint32_t a, uint32_t b) const
{
    // An absent array, or an index past its end, counts as equal: there is nothing that could look
    // different. Tangents are not compared.
    auto same = [&](const auto& array, auto equal) {
        return array.empty() || a >= array.size() || b >= array.size() || equal(array[a], array[b]);
    };
    return same(m_UV0, [](const Vector2f& x, const Vector2f& y) { return x.x == y.x && x.y == y.y; }) &&
           same(m_UV1, [](const Vector2f& x, const Vector2f& y) { return x.x == y.x && x.y == y.y; }) &&
           same(m_Colors, [](const ColorBytes& x, const ColorBytes& y) { return x == y; });
}

// Finds the render vertex that stands for a torn-off vertex but keeps the look of the corner's old
// one. This matters at a UV seam, where one simulated vertex has several looks. It tries the
// remembered answers, then existing tear vertices, then makes a new one.
uint16_t Cloth::RenderVertexFor(uint16_t simulationVertex, uint16_t renderVertex)
{
    // Both numbers have 16 bits and fit one key: simulated 8 with drawn 5 gives 8 * 65536 + 5 =
    // 524293. Corners that shared a render vertex before the tear thus share one after it.
    const uint32_t key = (uint32_t)simulationVertex << 16 | renderVertex;
    const auto known = m_TornRenderVertices.find(key);
    if (known != m_TornRenderVertices.end())
        return known->second;
    // A render vertex of the torn-off vertex that looks like the corner's
    // (the one made for it when it appeared, or one made for another corner).
    uint32_t found = (uint32_t)m_VertexRemap.size(), any = found;
    for (uint32_t v = m_MeshRenderVertexCount; v < m_VertexRemap.size() && found == m_VertexRemap.size(); ++v)
        if (m_VertexRemap[v] == simulationVertex)
        {
            // Remembers the lowest tear vertex of the right place even if its look differs, for
            // the case that no room is left.
            any = std::min(any, v);
            if (SameAttributes(v, renderVertex))
                found = v;
        }
    if (found == m_VertexRemap.size())
    {
        // A new one with the corner's attributes while there is room; else
        // the tear is drawn in the attributes of the vertex it came from.
        const uint32_t v = (uint32_t)m_VertexRemap.size();
        // The render buffers are not enlarged here, and an index must fit 16 bits; past either
        // limit no vertex is added.
        if (v < m_RenderPositions.size() && v < 65536)
        {
            m_VertexRemap.push_back(simulationVertex);
            auto copy = [&](auto& array) {
                if (!array.empty() && v < array.size() && renderVertex < array.size())
                    array[v] = array[renderVertex];
            };
            copy(m_UV0);
            copy(m_UV1);
            copy(m_Colors);
            copy(m_Tangents);
            ++m_RenderVertexCount;
            found = v;
        }
        else if (any != m_VertexRemap.size())
            found = any;
        else
            return renderVertex;
    }
    // The return just above skips this line, so a corner that kept its old vertex is not
    // remembered and is looked up again next time.
    m_TornRenderVertices[key] = (uint16_t)found;
    return (uint16_t)found;
}

// When the cloth tears, the kit changes m_Indices in place. A corner whose render vertex no longer
// stands for its simulated vertex is given one that does; the others cost only a comparison.
void Cloth::FollowTornCorners()
{
    const uint32_t corners = std::min({m_SimulationIndexCount, (uint32_t)m_Indices.size(), (uint32_t)m_RenderIndices.size()});
    for (uint32_t c = 0; c < corners; ++c)
    {
        const uint16_t simulationVertex = m_Indices[c];
        uint16_t& renderVertex = m_RenderIndices[c];
        if (renderVertex < m_VertexRemap.size() && m_VertexRemap[renderVertex] == simulationVertex)
            continue;
        // A vertex the counts do not include yet has no place in the render data; its corner waits
        // for a later update.
        if (simulationVertex >= m_SimulationVertexCount)
            continue;
        renderVertex = RenderVertexFor(simulationVertex, renderVertex);
    }
}

// May be called at any time, also twice. The pause count is kept, as its reasons outlive the kit
// cloth; AwakeAfterLoad uses it to put a new cloth to sleep.
void Cloth::ReleaseCloth()
{
    if (m_KitCloth != nullptr)
    {
        // The mesh is read from the cloth before the cloth goes, and released after it, since the
        // cloth uses it until then.
        qphys::ClothMesh* mesh = m_KitCloth->getClothMesh();
        qphys::releaseCloth(*m_KitScene, *m_KitCloth);
        if (qphys::Sdk* sdk = PhysicsSDKInstance())
            qphys::releaseClothMesh(*sdk, *mesh);
        m_KitCloth = nullptr;
        m_KitScene = nullptr;
    }
    m_PausedByEngine = 0;
    // The kit no longer writes these counts. Zeros also keep a read-back from taking old numbers
    // for a tear.
    m_SimulationVertexCount = m_KitVertexCount = m_RenderVertexCount = 0;
    m_SimulationIndexCount = m_KitIndexCount = m_RenderIndexCount = 0;
}

void Cloth::AwakeAfterLoad(int mode)
{
    // Stored values are checked at every awake, not only with a kit cloth:
    // the first build would otherwise take a stored value out of range.
    SetThickness(m_Thickness);
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetDamping(m_Damping);
    // Compared with itself a value differs only if a component is NaN.
    if (Differs(m_ExternalAcceleration, m_ExternalAcceleration) || Differs(m_RandomAcceleration, m_RandomAcceleration))
        MarkChanged();
    SetUseGravity(m_UseGravity);
    SetSelfCollision(m_SelfCollision);
    Behaviour::AwakeAfterLoad(mode);
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        // A live cloth is kept: its settings were handed over above, and the mark has the next
        // fixed step wake it. Otherwise the cloth is built now, from values already in range.
        if (m_KitCloth != nullptr)
            MarkChanged();
        else
            CreateCloth();
    }
    else
        ReleaseCloth();
    // A disabled component is one reason, however often it awakes.
    if (!GetEnabled() && m_PauseCount < 1)
        m_PauseCount = 1;
    if (m_PauseCount > 0)
        PauseSimulation();
}

void Cloth::OnDeactivate(int deactivationMode)
{
    Behaviour::OnDeactivate(deactivationMode);
    ReleaseCloth();
}

void Cloth::JoinUpdateLists()
{
    if (gFixedBehaviourManager != nullptr)
        gFixedBehaviourManager->AddBehaviour(m_FixedUpdateNode, -1);
}

void Cloth::LeaveUpdateLists() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

void Cloth::InitializeClass()
{
    // The first reset is done at once, the later ones on each level load. CleanupClass takes the
    // hook out again.
    ClothRandom::Reset();
    EventHookList::Register(EngineEventHooksInstance().lists[kHookLevelLoaded], ClothRandom::Reset);
}

void Cloth::CleanupClass()
{
    EventHookList::Unregister(EngineEventHooksInstance().lists[kHookLevelLoaded], ClothRandom::Reset);
}

void Cloth::RegisterClass()
{
    // Cloth has no factory: instances come from derived classes.
    RegisterClassWithBase(kClassCloth, kClassBehaviour, Behaviour::RegisterClass, "Cloth", sizeof(Cloth), nullptr, true);
}

void RegisterClass_Cloth()
{
    RegisterClassCallbacks(kClassCloth, Cloth::RegisterClass, Cloth::InitializeClass, Cloth::CleanupClass, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Cloth)

// --- InteractiveCloth

InteractiveCloth::InteractiveCloth(MemoryLabel label, int creationMode) : Cloth(label, creationMode)
{
    // InteractiveCloth joins the update list with this node in place of the base's, so it is
    // stepped once per fixed step and not twice.
    m_OwnFixedUpdateNode.behaviour = this;
}

// The base destructor then releases the kit cloth and takes out its own node.
InteractiveCloth::~InteractiveCloth() { BaseBehaviourManager::RemoveBehaviour(m_OwnFixedUpdateNode); }

void InteractiveCloth::ResetToDefaults()
{
    Cloth::ResetToDefaults();
    m_Friction = 0.5f;
    m_Density = 1;
    m_Pressure = 0;
    m_CollisionResponse = 0;
    m_TearFactor = 0;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
}

// Builds from scratch: old cloth out, buffers, description, kit cloth, attachments. Each early
// return leaves the component without a kit cloth, which the setters allow for by only storing
// their values.
void InteractiveCloth::CreateCloth()
{
    // Must come first: BuildClothMesh resizes the buffers that the old kit cloth still writes
    // into.
    ReleaseCloth();
    m_MeshInUse = m_SourceMesh;
    if (m_SourceMesh.Resolve() == nullptr)
        return;
    m_Torn = 0;
    qphys::Scene* scene = PhysicsSceneInstance();
    // World space is asked for, so the kit gets the vertices with the transform applied. Only a
    // cloth that can tear reserves double the vertices and indices.
    if (scene == nullptr || !BuildClothMesh(true, false, m_TearFactor > 0 ? 2 : 1))
        return;
    qphys::ClothDesc desc;
    FillClothDescription(desc, true);
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // Stored factors count from 0, the kit's from 1: a stored 0.5 becomes 1.5. SetTearFactor and
    // SetAttachmentTearFactor shift by the same 1.
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1;
    if (m_TearFactor > 0)
        desc.tearFactor = m_TearFactor + 1;
    if (m_Pressure > 0)
        desc.flags |= qphys::kClothPressure;
    if (m_CollisionResponse > 0)
        desc.flags |= qphys::kClothCollisionTwoWay;
    if (m_TearFactor > 0)
        desc.flags |= qphys::kClothTearable;
    if (desc.clothMesh == nullptr)
        return;
    m_KitCloth = qphys::createCloth(*scene, desc);
    if (m_KitCloth == nullptr)
    {
        // No cloth took over the cooked mesh, so it is released here; ReleaseCloth could not find
        // it.
        if (qphys::Sdk* sdk = PhysicsSDKInstance())
            qphys::releaseClothMesh(*sdk, *desc.clothMesh);
        return;
    }
    m_KitScene = scene;
    // Attachments belong to the kit cloth and went with the old one, so each build makes them
    // again.
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.m_Collider.Resolve(), attachment.m_Tearable, attachment.m_TwoWayInteraction);
}

void InteractiveCloth::SetMesh(PPtr<Mesh> mesh)
{
    // Compared with the mesh of the last build, not with m_SourceMesh, so setting the same mesh
    // again costs no rebuild.
    if (mesh.GetInstanceID() == m_MeshInUse.GetInstanceID())
        return;
    m_SourceMesh = mesh;
    CreateCloth();
}

void InteractiveCloth::SetFriction(float value)
{
    StoreChecked(m_Friction, ZeroToOne(value));
    if (m_KitCloth != nullptr)
        m_KitCloth->setFriction(m_Friction);
}

void InteractiveCloth::SetDensity(float value)
{
    StoreChecked(m_Density, AboveZero(value));
    // A new density takes a new cloth. The comparison with the kit's own value keeps the call at
    // awake from rebuilding when nothing changed.
    if (m_KitCloth != nullptr && m_KitCloth->getDensity() != m_Density)
        CreateCloth();
}

void InteractiveCloth::SetPressure(float value)
{
    StoreChecked(m_Pressure, AtLeastZero(value));
    if (m_KitCloth == nullptr)
        return;
    // A torn cloth no longer holds pressure. The value is still stored, and counts again after a
    // rebuild, which clears m_Torn.
    if (m_Pressure > 0 && !m_Torn)
    {
        m_KitCloth->setPressure(m_Pressure);
        SetKitFlag(qphys::kClothPressure, true);
    }
    else
        SetKitFlag(qphys::kClothPressure, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    StoreChecked(m_CollisionResponse, AtLeastZero(value));
    if (m_KitCloth == nullptr)
        return;
    if (m_CollisionResponse > 0)
        m_KitCloth->setCollisionResponseCoefficient(m_CollisionResponse);
    SetKitFlag(qphys::kClothCollisionTwoWay, m_CollisionResponse > 0);
}

void InteractiveCloth::SetTearFactor(float value)
{
    StoreChecked(m_TearFactor, AtLeastZero(value));
    if (m_KitCloth == nullptr)
        return;
    const bool tearable = (m_KitCloth->getFlags() & qphys::kClothTearable) != 0;
    // Going from 0 to above, or back, changes the kit flag and the room reserved for growth, so
    // the cloth is rebuilt. From 0.5 to 1 the kit just gets 2.
    if (tearable != (m_TearFactor > 0))
        CreateCloth();
    else if (m_TearFactor > 0)
        m_KitCloth->setTearFactor(m_TearFactor + 1);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    StoreChecked(m_AttachmentTearFactor, AtLeastZero(value));
    if (m_KitCloth != nullptr && m_AttachmentTearFactor > 0)
        m_KitCloth->setAttachmentTearFactor(m_AttachmentTearFactor + 1);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    StoreChecked(m_AttachmentResponse, ZeroToOne(value));
    if (m_KitCloth != nullptr)
        m_KitCloth->setAttachmentResponseCoefficient(m_AttachmentResponse);
}

// False means that nothing was attached: no collider, no kit cloth, no shape, a wheel, or a
// refusal by the kit. On success the mark wakes the cloth at the next fixed step, so that it
// follows the collider.
bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || m_KitCloth == nullptr)
        return false;
    qphys::Shape* shape = collider->CreateShapeIfActive();
    if (shape == nullptr)
        return false;
    if (shape->getType() == qphys::ShapeType::Wheel)
    {
        LogString(kLogModeError, kClothCannotPinToWheel, collider->GetInstanceID());
        return false;
    }
    const uint32_t flags = (twoWay ? qphys::kClothAttachmentTwoWay : 0u) | (tearable ? qphys::kClothAttachmentTearable : 0u);
    if (!m_KitCloth->attachToShape(shape, flags))
        return false;
    MarkChanged();
    return true;
}

bool InteractiveCloth::DetachFromCollider(Collider* collider)
{
    if (collider == nullptr || m_KitCloth == nullptr)
        return false;
    Qorta::GameObject* gameObject = collider->GetGameObjectPtr();
    // Only a collider on an active object with a shape in place can have something to detach.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || collider->GetShape() == nullptr)
        return false;
    m_KitCloth->detachFromShape(collider->GetShape());
    MarkChanged();
    return true;
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode)
{
    if (m_KitCloth == nullptr)
        return;
    // A resting cloth is woken so that the force shows; a paused one stays asleep.
    if (!m_PausedByEngine)
        m_KitCloth->wakeUp(kWakeCounter);
    m_KitCloth->addDirectedForceAtPos(ToKit(position), ToKit(force), radius, mode);
}

// A kit count above the known one is the sign of a tear. It can be read only until
// Cloth::UpdateFromSimulation raises the known count, so the check comes before that call.
void InteractiveCloth::NoticeTearing()
{
    if (m_KitCloth != nullptr && m_KitVertexCount > m_SimulationVertexCount)
    {
        m_Torn = 1;
        SetKitFlag(qphys::kClothPressure, false);
    }
}

void InteractiveCloth::FixedStepUpdate()
{
    Cloth::FixedStepUpdate();
    NoticeTearing();
}

void InteractiveCloth::UpdateFromSimulation()
{
    NoticeTearing();
    Cloth::UpdateFromSimulation();
}

void InteractiveCloth::PauseSimulation()
{
    // The flags are set even if the base returned early for a cloth already at rest. A paused
    // cloth thus neither moves nor takes part in collisions.
    Cloth::PauseSimulation();
    SetKitFlag(qphys::kClothStatic | qphys::kClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    // The base does nothing unless it put the cloth to sleep itself. The flags are cleared in any
    // case, since PauseSimulation sets them also for a cloth that was already resting.
    Cloth::ResumeSimulation();
    SetKitFlag(qphys::kClothStatic | qphys::kClothDisableCollision, false);
}

void InteractiveCloth::AwakeAfterLoad(int mode)
{
    // Loaded data may name another mesh; the cloth is rebuilt before the setters hand their values
    // to it.
    if (m_KitCloth != nullptr && m_SourceMesh.GetInstanceID() != m_MeshInUse.GetInstanceID())
        CreateCloth();
    {
        // The setters put loaded values in range and pass them on. The two that may rebuild the
        // cloth come last, and the base awake, which may build the first one, follows them all.
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Cloth::AwakeAfterLoad(mode);
}

void InteractiveCloth::JoinUpdateLists()
{
    if (gFixedBehaviourManager != nullptr)
        gFixedBehaviourManager->AddBehaviour(m_OwnFixedUpdateNode, -1);
}

void InteractiveCloth::LeaveUpdateLists() { BaseBehaviourManager::RemoveBehaviour(m_OwnFixedUpdateNode); }

Object* InteractiveCloth::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<InteractiveCloth>(label, creationMode);
}

void InteractiveCloth::RegisterClass()
{
    RegisterClassWithBase(kClassInteractiveCloth, kClassCloth, Cloth::RegisterClass, "InteractiveCloth",
                          sizeof(InteractiveCloth), Factory, false);
}

void RegisterClass_InteractiveCloth()
{
    // No class callbacks of its own: the reset of the shared random state is registered with
    // Cloth.
    RegisterClassCallbacks(kClassInteractiveCloth, InteractiveCloth::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)
