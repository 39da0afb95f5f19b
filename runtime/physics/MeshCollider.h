// MeshCollider: a collider made from a mesh, its triangles (static or
// kinematic only) or its convex hull. Unscaled colliders share the kit meshes
// the mesh's collision data keeps; a scaled one cooks a kit mesh of its own
// with the scale baked in. While it has a shape it is one of the mesh's
// users, so that the mesh's release takes the shape away.
#pragma once

#include "runtime/mesh/MeshTypes.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/physics/Collider.h"

class Mesh;

enum : ClassID
{
    kClassMeshCollider = 64,
};

class MeshCollider : public Collider
{
public:
    MeshCollider(MemoryLabel label, int creationMode);
    ~MeshCollider() override;
    int DynamicClassID() const override { return kClassMeshCollider; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override;
    void ReleaseShape() override;
    void RecreateShape() override;
    void OnTransformFlags(int mask) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(MeshCollider)
    static const char* GetClassStringStatic() { return "MeshCollider"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    PPtr<Mesh> GetSharedMeshPPtr() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);
    // Whether the shape's kit mesh is the mesh's shared one.
    bool IsKitMeshShared() const { return m_KitMeshShared; }
    void CreateShapeFromKitMesh(void* kitMesh, Object* ignore);

private:
    void RebuildIfActive();

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    bool m_KitMeshShared = false;
    PPtr<Mesh> m_Mesh;
    int m_BuiltFromMesh = 0;
    ObjectUserNode m_MeshNode;
};

void RegisterClass_MeshCollider();

// The mesh branch of a hit's texture coordinate: (1 - u - v) uv(i0) + u uv(i1)
// + v uv(i2) from the second channel for set 1 when the mesh has one, else
// the first; (0, 0) without a mesh, triangle or coordinates. False for other
// colliders.
bool MeshColliderTexCoord(Collider& collider, const Vector2f& uv, uint32_t face, int texcoord, Vector2f& out);

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Collider::Transfer(transfer);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.AlignTo4();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
