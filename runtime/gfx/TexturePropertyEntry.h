// A texture property as property sheets and the device hold it, and the
// 80-byte binding record that program parameter gathering writes for it.
// Only what binding a texture needs lives here; the property sheets bring
// the rest of the entry.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/FastPropertyName.h"

#include <cstdint>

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
    int32_t reserved;
    float matrix[16]; // column-major
};
static_assert(sizeof(TextureBindingRecord) == 80, "one texture binding in the packed parameter buffer");

struct TexturePropertyEntry
{
    static constexpr int kAnyDimension = 5;

    int32_t m_TextureID = 0;          // 0: no texture
    int32_t m_Dimension = kAnyDimension;
    float m_MipBias = 0.0f;
    int32_t m_TexGen = 0;             // texture-coordinate generation mode
    Matrix4x4f m_Matrix;              // identity
    float m_Scale[3] = {1.0f, 1.0f, 1.0f}; // applied to the rows of the matrix

    // The entry's texture matrix, or the named matrix property when the name
    // is set and the sheet has it, with the entry's scale applied; whether
    // the result is the identity.
    bool FillMatrix(FastPropertyName matrixName, const Tintwork::PropertySheet* sheet, float out[16]) const;
    // Writes the binding record of this entry (name is the texture property
    // the entry was found under).
    void PrepareBinding(FastPropertyName name, FastPropertyName matrixName, const Tintwork::PropertySheet* sheet,
                        TextureBindingRecord& out) const;
    // Lets go of the texture; the entry reads as freshly made afterwards.
    void Release() { *this = TexturePropertyEntry(); }
};
