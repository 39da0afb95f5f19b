// Sprite: the 2D image asset. A rectangle of a Texture2D, a pivot, a scale
// from pixels to world units, a nine-slice border, and the render data the
// sprite renderer draws: a quad, or a mesh traced around the opaque pixels.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/gfx/sprite/SpriteMeshGeneration.h"
#include "runtime/gfx/sprite/SpriteRenderData.h"
#include "runtime/scene/object/NamedObject.h"

#include <cstdint>
#include <vector>

enum : ClassID
{
    kClassSprite = 213,
};

class Texture2D;

// An object (a sprite renderer) told when the sprite goes away.
struct SpriteUser
{
    void (*notify)(SpriteUser* user, int kind) = nullptr; // kind 0: deleted
};

class Sprite : public NamedObject
{
public:
    enum MeshType { kSpriteMeshFullRect = 0, kSpriteMeshTight = 1 };

    Sprite(MemoryLabel label, int creationMode);
    ~Sprite() override;

    void AwakeAfterLoad(int mode) override;
    int DynamicClassID() const override { return kClassSprite; }

    // Fills the sprite from a rectangle of the texture (null for none).
    void Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, uint32_t extrude,
                int meshType, const Vector4f& border);
    // Recomputes the vertices' texture coordinates when they are dirty.
    void UpdateUVs();
    void MarkUVsDirty() { m_UVsDirty = true; }
    bool AreUVsDirty() const { return m_UVsDirty; }

    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderDataForPacking() { return m_RD; }
    bool IsPacked() const { return (m_RD.settingsRaw & kSpritePacked) != 0; }
    // Both log "Sprite is not packed." first on an unpacked sprite.
    int GetPackingMode() const;
    int GetPackingRotation() const;

    AABB ComputeLocalBounds(float dx, float dy) const;
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector4f GetPadding() const;
    Vector2f GetMinimumSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

    // Outline paths for a 2D polygon collider; a negative extrude takes the
    // sprite's own. Unreadable textures log and leave the paths alone.
    void GenerateOutlinePaths(float detail, int alphaTolerance, bool holeDetection,
                              std::vector<std::vector<Vector2f>>& paths, int extrude) const;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }

    // The renderer sets the fence each time it submits the sprite's geometry;
    // destruction waits for it.
    void SetRenderFence(uint32_t fence) { m_RenderFence = fence, m_RenderFencePending = true; }
    void AddUser(SpriteUser* user) { m_Users.push_back(user); }
    void RemoveUser(SpriteUser* user);

    static const char* GetClassStringStatic() { return "Sprite"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(Sprite)

private:
    // Stored render data comes from downloads: a triangle list that names
    // vertices the mesh does not have would be read past by the renderer, so
    // such a sprite keeps no mesh (an error names it).
    void DropStoredMeshPastItsVertices();

    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    SpriteRenderData m_RD;
    bool m_UVsDirty;
    float m_PixelsToUnits;
    uint32_t m_Extrude;
    uint32_t m_RenderFence;
    bool m_RenderFencePending;
    std::vector<SpriteUser*> m_Users;
};

// Sets every live sprite's texture coordinates dirty (after texture reloads).
void MarkAllSpritesDirty();

// Which vertex channels sprite geometry supplies for a pass asking for
// channels: position, colour and the first texture coordinate always, normal
// and tangent when asked.
uint32_t SpriteVertexChannelMask(uint32_t channels);

void RegisterClass_Sprite();

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kVectorNodeMeta);
    transfer.Transfer(m_Border, "m_Border", kVectorNodeMeta);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
        DropStoredMeshPastItsVertices();
}
