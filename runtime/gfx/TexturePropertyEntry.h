// A texture property as property sheets and the device hold it, and the
// 80-byte binding record that program parameter gathering writes for it.
// An entry remembers its texture, scale and offset, texture matrix,
// coordinate generation and default texture; the texture it is linked to
// pushes its mip bias and UV scale into it.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/FastPropertyName.h"

#include <cstdint>

class Texture;
namespace Tintwork { class PropertySheet; }

// What a back end binds for one texture parameter or combiner slot.
struct TextureBindingRecord
{
    // Flags word: dimension in bits 0-3, texture-coordinate generation mode
    // in bits 4-7, bit 8 set when the texture matrix is the identity.
    static constexpr uint32_t kDimensionMask = 0x0F;
    static constexpr int kTexGenShift = 4;
    static constexpr uint32_t kTexGenMask = 0xF0;
    static constexpr uint32_t kIdentityMatrix = 0x100;

    int32_t textureID;
    uint32_t flags;
    float mipBias;
    int32_t unit;
    float matrix[16]; // column-major
};
static_assert(sizeof(TextureBindingRecord) == 80, "one texture binding in the packed parameter buffer");

// The texture dimension's name in messages: "NONE", "1D", "2D", "3D",
// "cubemap", "any"; "?" outside 0-5.
const char* TextureDimensionName(int dimension);

struct TexturePropertyEntry
{
    static constexpr int kAnyDimension = 5;

    // No texture, dimension 0, declared dimension any, scale 1, 1, offset 0, 0,
    // identity matrix, no matrix or default texture name.
    TexturePropertyEntry() = default;
    // The fields of a declared texture property (a shader's property block).
    TexturePropertyEntry(int declaredDimension, int texGenMode, FastPropertyName defaultTextureName,
                         FastPropertyName matrixName);
    // Everything but the owning sheet and the _ST storage, which the copying
    // sheet sets; the copy links itself to the same texture.
    TexturePropertyEntry(const TexturePropertyEntry& source);
    TexturePropertyEntry& operator=(const TexturePropertyEntry&) = delete;
    // Unlinks the entry from its texture.
    ~TexturePropertyEntry();

    // Binds a texture id (0 none) of a dimension; the texture, when given,
    // supplies UV scale and mip bias and gets this entry in its list. Logs
    // the dimension mismatch error against a declared dimension other than any.
    void SetTexture(int textureID, int dimension, Texture* texture, float* scaleOffsetVector);
    void SetUVScale(float x, float y);
    void SetMipBias(float bias);
    void SetTexGenMode(int mode) { m_TexGenMode = mode; }
    void SetMatrix(const float matrix[16]);
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    // Component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetScaleOffsetComponent(int component, float value);
    // A bare texture id drawn as is (GUI clipping): no texture link, no _ST.
    void SetTextureIDAndUVScale(int boundTextureID, float uvScaleX, float uvScaleY);
    // Binds the texture (or none) and writes (texel width, texel height,
    // width, height) to texelOut when given and to the device's built-in
    // vector builtinVector when it is not -1.
    void SetFromTexture(Texture* texture, float* texelOut, int builtinVector);
    // Rewrites the _ST vector (when the entry has one) from scale, offset and
    // UV scale.
    void WriteScaleOffsetVector() const;

    // The binding record for a texture unit: the entry's matrix, or with
    // matrixProperty set (or the entry's matrixName) that float array as the
    // sheets give it, with the UV scale applied.
    void PrepareBinding(int unit, FastPropertyName matrixProperty, const Tintwork::PropertySheet* sheet,
                        TextureBindingRecord* out) const;
    // Unlinks the texture and reads as freshly made afterwards.
    void Release();

    // The texture's back link (the texture's list keeps the entry at index).
    void SetLink(Texture* texture, int index) { m_Texture = texture, m_LinkIndex = index; }

    int32_t m_Dimension = 0;
    int32_t m_DeclaredDimension = kAnyDimension;
    int32_t m_TextureID = 0;
    int32_t m_BoundTextureID = 0;
    Texture* m_Texture = nullptr;
    int32_t m_LinkIndex = 0;
    Tintwork::PropertySheet* m_Sheet = nullptr;
    float* m_ScaleOffsetVector = nullptr;
    float m_UVScale[2] = {1.0f, 1.0f};
    float m_MipBias = 0.0f;
    Matrix4x4f m_Matrix;
    FastPropertyName m_MatrixName;
    float m_ScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    bool m_MatrixIsIdentity = true;
    int32_t m_TexGenMode = 0;
    FastPropertyName m_DefaultTextureName;

private:
    void Unlink();
    void LinkTo(Texture* texture);
};
