// The render data of a sprite: its mesh (vertices relative to the pivot in
// world units, a triangle list), the rectangle of the texture the mesh
// covers, and the mapping from positions to texture pixels. Texture
// coordinates are not stored: they are computed after loading.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/Texture2DReference.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr size_t kMinStoredSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", kVectorNodeMeta);
        if constexpr (TransferFunction::kIsReading)
            uv = Vector2f(0.0f, 0.0f);
    }
};

// settingsRaw bits.
enum : uint32_t
{
    kSpritePacked = 1u << 0,
    kSpritePackingMode = 1u << 1,
    kSpritePackingRotationShift = 2,
    kSpritePackingRotationMask = 0xFu << kSpritePackingRotationShift,
    kSpriteTracedMesh = 1u << 6,
    kSpriteUVsFromTransform = 1u << 7,
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    // Texture pixel = scale x position + origin: (x scale, x origin, y scale, y origin).
    Vector4f uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f);

    // Four vertices and two triangles over the rectangle, around the pivot.
    void MakeQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    // Whole triangles whose indices all name vertices of this mesh.
    bool IsTriangleListWithinVertices() const
    {
        if (indices.size() % 3 != 0)
            return false;
        for (uint16_t index : indices)
            if (index >= vertices.size())
                return false;
        return true;
    }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.AlignTo4();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", kVectorNodeMeta);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", kVectorNodeMeta);
    }
};
