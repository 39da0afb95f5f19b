// TerrainCollider: the 3D collider of a terrain. Its shape is the kit height
// field of the terrain data's height map, placed at the game object's world
// position (the transform's rotation and scale do not apply); with tree
// colliders on, each tree whose prefab carries a capsule collider gets a
// static capsule actor of its own, built and released with the shape.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics/Collider.h"
#include "runtime/terrain/Heightmap.h"

#include <vector>

class TerrainData;

enum : ClassID
{
    kClassTerrainCollider = 154,
};

extern const char* const kTerrainCouldNotCreateTreeColliders;

class TerrainCollider : public Collider
{
public:
    TerrainCollider(MemoryLabel label, int creationMode);
    ~TerrainCollider() override;

    int DynamicClassID() const override { return kClassTerrainCollider; }
    void ResetToDefaults() override;
    void SetIsTrigger(bool trigger) override;
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override {}
    void ReleaseShape() override;
    void OnTransformFlags(int mask) override;
    void UpdateGlobalPose() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(TerrainCollider)
    static const char* GetClassStringStatic() { return "TerrainCollider"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    PPtr<TerrainData> GetTerrainDataPPtr() const { return m_TerrainData; }
    TerrainData* GetTerrainData() const;
    void SetTerrainData(PPtr<TerrainData> terrainData);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    const std::vector<qphys::Shape*>& GetTreeShapes() const { return m_TreeShapes; }
    // The reciprocal of the terrain's size when the shape was last made.
    const Vector3f& GetReciprocalSize() const { return m_ReciprocalSize; }
    bool IsLinkedToHeightmap() const { return m_Link.GetLinkedHeightmap() != nullptr; }

    // The texture coordinate of a point on the terrain: its offset from the
    // game object over the terrain's x and z size. False for other colliders.
    static bool TexCoordOf(Collider& collider, const Vector3f& point, Vector2f& out);

private:
    // The height map's request to make the shape anew.
    class Link : public HeightmapColliderLink
    {
    public:
        explicit Link(TerrainCollider& owner) : m_Owner(owner) {}
        void RecreateShape() override { m_Owner.CreateShapeIgnoring(nullptr); }

    private:
        TerrainCollider& m_Owner;
    };

    void CreateTreeColliders(TerrainData& terrain, const Vector3f& size);
    void ReleaseTreeColliders();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
    Link m_Link;
    std::vector<qphys::Shape*> m_TreeShapes;
    Vector3f m_ReciprocalSize = Vector3f(1.0f, 1.0f, 1.0f);
};

void RegisterClass_TerrainCollider();

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.AlignTo4();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
