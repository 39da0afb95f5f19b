// Mesh colliders: building the shape on a shared or privately cooked kit
// mesh, keeping the private one exactly as long as the shape, and following
// the mesh's release and the transform's scale.
#include "runtime/physics/MeshCollider.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/physics/MeshCollisionData.h"
#include "runtime/physics/MeshCooking.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <vector>

namespace
{
// The receiver is the owner set in m_MeshNode. A shape on a shared kit mesh has to go before the
// mesh's collision data frees that kit mesh.
void HandleMeshDeleted(Object* receiver, int, MessageData&) { static_cast<MeshCollider*>(receiver)->ReleaseShape(); }

// The pointer carries no type, so convex must say how the kit mesh was cooked, which may differ
// from the collider's present m_Convex.
void ReleasePrivateKitMesh(void* kitMesh, bool convex)
{
    if (convex)
        ReleaseKitConvexMesh(kitMesh);
    else
        ReleaseKitTriangleMesh(kitMesh);
}
} // namespace

MeshCollider::MeshCollider(MemoryLabel label, int creationMode) : Collider(label, creationMode)
{
    m_MeshNode.owner = this;
}

// The node is a member of this object. A mesh that still listed it would be left pointing into
// freed memory.
MeshCollider::~MeshCollider() { m_MeshNode.Unlink(); }

void MeshCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_SmoothSphereCollisions = false;
    m_Convex = false;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // A mesh already assigned survives the reset. Only an empty reference is filled, from the mesh
    // filter on the same game object.
    if (gameObject == nullptr || m_Mesh.GetInstanceID() != 0)
        return;
    if (auto* filter = static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter)))
    {
        m_Mesh = filter->GetSharedMeshPPtr();
        if (m_Mesh.GetInstanceID() != 0 && IsActiveAndEnabled())
            CreateShape(nullptr);
    }
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Compared with the mesh the last build resolved, not with m_Mesh: loading writes m_Mesh
    // directly and AwakeAfterLoad passes it back in here, so a comparison with m_Mesh would match
    // every time.
    if (mesh.GetInstanceID() == m_BuiltFromMesh && m_BuiltFromMesh != 0)
        return;
    m_Mesh = mesh;
    if (IsActiveAndEnabled())
        CreateShape(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    // The flag may change while the old shape still stands, because ReleaseShape asks the shape
    // for its kind. Without a shape, the new value waits for the next CreateShape.
    m_Convex = convex;
    if (m_Shape != nullptr)
        CreateShape(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        CreateShape(nullptr);
}

void MeshCollider::CreateShape(Object* ignore)
{
    // Must come before m_KitMeshShared is set below: the release reads the old value to decide
    // whether the old kit mesh is this collider's to free.
    ReleaseShape();
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh == nullptr)
    {
        m_BuiltFromMesh = 0;
        return;
    }
    // Records which mesh was resolved, not that a shape exists: an empty mesh, or a failed cook,
    // leaves the id set and m_Shape null.
    m_BuiltFromMesh = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Transform* transform = GetTransformPtr();
    Matrix4x4f scale;
    scale.SetIdentity();
    const int scaleKind = transform != nullptr ? transform->WorldScaleMatrix(scale) : 0;
    const int kind = m_Convex ? kCollisionConvexMesh : kCollisionTriangleMesh;
    void* kitMesh = nullptr;
    const MeshCollisionData* data = FindCollisionData(*mesh);
    // Shared kit meshes are cooked at identity scale, so they serve only scale kind 0. Once the
    // record is stale, its kit mesh may no longer match the geometry. The collider then cooks its
    // own and leaves the shared one, which other shapes may still use, untouched.
    if (scaleKind != 0 || (data != nullptr && data->stale))
    {
        m_KitMeshShared = false;
        kitMesh = CookPhysicsMesh(*mesh, kind, scale, scaleKind);
    }
    else
    {
        m_KitMeshShared = true;
        kitMesh = CollisionDataOf(*mesh).GetKitMesh(*mesh, kind);
    }
    if (kitMesh == nullptr)
        return;
    // Linked only once there is a kit mesh to build on. The early returns above need no unlinking,
    // since ReleaseShape has already done it.
    mesh->AddObjectUser(m_MeshNode);
    CreateShapeFromKitMesh(kitMesh, ignore);
    // A private kit mesh no shape took would be held by nothing.
    if (m_Shape == nullptr)
    {
        m_MeshNode.Unlink();
        if (!m_KitMeshShared)
            ReleasePrivateKitMesh(kitMesh, m_Convex);
    }
}

// m_Convex picks the type the pointer is cast to, so it must match the way kitMesh was cooked.
// Ownership stays with the caller, who checks m_Shape afterwards and frees a private kit mesh that
// no shape took.
void MeshCollider::CreateShapeFromKitMesh(void* kitMesh, Object* ignore)
{
    if (kitMesh == nullptr)
        return;
    const uint32_t flags = m_SmoothSphereCollisions ? qphys::kMeshSmoothSphereCollisions : 0u;
    if (m_Convex)
    {
        qphys::ConvexShapeDesc desc;
        desc.meshData = static_cast<qphys::ConvexMesh*>(kitMesh);
        desc.meshFlags = flags;
        CreateShapeAndActor(desc, true, ignore);
    }
    else
    {
        qphys::TriangleMeshShapeDesc desc;
        desc.meshData = static_cast<qphys::TriangleMesh*>(kitMesh);
        desc.meshFlags = flags;
        CreateShapeAndActor(desc, true, ignore);
    }
}

void MeshCollider::ReleaseShape()
{
    // Done even without a shape, so that afterwards the collider is no longer among the mesh's
    // users.
    m_MeshNode.Unlink();
    if (m_Shape == nullptr)
        return;
    // The kind comes from the shape because SetConvex and loading change m_Convex before the old
    // shape goes. The pointer is fetched now because the shape is gone after the base call, and
    // freed last because the shape uses it until then.
    const bool convex = m_Shape->getType() == qphys::ShapeType::ConvexMesh;
    void* kitMesh = convex ? (void*)m_Shape->getConvexMesh() : (void*)m_Shape->getTriangleMesh();
    Collider::ReleaseShape();
    if (!m_KitMeshShared)
        ReleasePrivateKitMesh(kitMesh, convex);
}

void MeshCollider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    const bool convex = m_Shape->getType() == qphys::ShapeType::ConvexMesh;
    void* kitMesh = convex ? (void*)m_Shape->getConvexMesh() : (void*)m_Shape->getTriangleMesh();
    const bool wasConvex = m_Convex;
    // The base version is called on purpose. This class's own ReleaseShape would unlink the node
    // and free a private kit mesh, and both are needed for the new shape, which is built without
    // cooking.
    Collider::ReleaseShape();
    // The kit mesh is built for the shape kind it had.
    m_Convex = convex;
    CreateShapeFromKitMesh(kitMesh, nullptr);
    // Puts back a flag that may be ahead of the shape. With a convex shape and m_Convex already
    // false, the flag is true only during the call above.
    m_Convex = wasConvex;
    // On failure nothing holds the kit mesh any more. It is freed by the local convex, since
    // m_Convex has its own value back.
    if (m_Shape == nullptr)
    {
        m_MeshNode.Unlink();
        if (!m_KitMeshShared)
            ReleasePrivateKitMesh(kitMesh, convex);
    }
}

// The scale is baked into the cooked mesh, so the shape cannot be rescaled in place. A return to
// scale kind 0 goes back to the shared kit mesh unless the record is stale.
void MeshCollider::ApplyScaleToShape() { CreateShape(nullptr); }

// A collider that had no shape (no mesh yet, an empty mesh) tries again on
// every transform change; a new scale is a full rebuild, cooking anew.
void MeshCollider::OnTransformFlags(int mask)
{
    Collider::OnTransformFlags(mask);
    if (m_Shape == nullptr && IsActiveAndEnabled())
        CreateShape(nullptr);
}

void MeshCollider::AwakeAfterLoad(int mode)
{
    // Loading writes the fields without going through the setters, so the existing shape is
    // compared with them here.
    if (m_Shape != nullptr)
    {
        const bool shapeConvex = m_Shape->getType() == qphys::ShapeType::ConvexMesh;
        const bool smooth = (m_Shape->getMeshFlags() & qphys::kMeshSmoothSphereCollisions) != 0;
        if (shapeConvex != m_Convex || smooth != m_SmoothSphereCollisions)
            CreateShape(nullptr);
        // Rebuilds when loading changed the mesh reference. If the rebuild above has just resolved
        // this same mesh, its id matches m_BuiltFromMesh and nothing is built twice.
        SetSharedMesh(m_Mesh);
    }
    Collider::AwakeAfterLoad(mode);
}

// The kit numbers a mesh's triangles as the mesh lists them (strips as
// triangles), so a hit's face indexes the mesh's own triangle list.
bool MeshColliderTexCoord(Collider& collider, const Vector2f& uv, uint32_t face, int texcoord, Vector2f& out)
{
    if (!collider.IsDerivedFrom(kClassMeshCollider))
        return false;
    out = Vector2f(0.0f, 0.0f);
    Mesh* mesh = static_cast<MeshCollider&>(collider).GetSharedMeshPPtr().Resolve();
    if (mesh == nullptr)
        return true;
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    // Twelve indices make four triangles, so faces 0 to 3 pass. Widening face first keeps the
    // later multiplication by 3 from wrapping in 32 bits.
    if ((size_t)face >= triangles.size() / 3)
        return true;
    const bool second = texcoord == 1 && (mesh->GetAvailableChannels() & kVertexMaskUV2) != 0;
    if (!second && (mesh->GetAvailableChannels() & kVertexMaskUV) == 0)
        return true;
    std::vector<Vector2f> coords;
    mesh->GetUV(second ? 1 : 0, coords);
    const uint32_t* corner = &triangles[(size_t)face * 3];
    // The coordinate list may be shorter than the indices require, so each corner is checked
    // before it is used.
    if (corner[0] >= coords.size() || corner[1] >= coords.size() || corner[2] >= coords.size())
        return true;
    // uv.x weighs the second corner and uv.y the third. A uv of (0.25, 0.5) gives weights 0.25,
    // 0.25 and 0.5.
    const float w = 1.0f - uv.x - uv.y;
    out = coords[corner[0]] * w + coords[corner[1]] * uv.x + coords[corner[2]] * uv.y;
    return true;
}

Object* MeshCollider::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<MeshCollider>(label, creationMode);
}

void MeshCollider::RegisterClass()
{
    RegisterClassWithBase(kClassMeshCollider, kClassCollider, Collider::RegisterClass, "MeshCollider",
                          sizeof(MeshCollider), Factory, false);
}

void MeshCollider::InitializeClass()
{
    // HandleMeshDeleted casts its receiver without a check, which holds because it is registered
    // for this class.
    RegisterMessageHandler(kClassMeshCollider, kDidDeleteMesh, HandleMeshDeleted, kMessageParameterNone);
}

void RegisterClass_MeshCollider()
{
    RegisterClassCallbacks(kClassMeshCollider, MeshCollider::RegisterClass, MeshCollider::InitializeClass, nullptr,
                           nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
