// Texture binding records from texture property entries.
#include "runtime/gfx/TexturePropertyEntry.h"

#include "runtime/gfx/PropertySheet.h"

#include <cstring>

bool TexturePropertyEntry::FillMatrix(FastPropertyName matrixName, const Tintwork::PropertySheet* sheet,
                                      float out[16]) const
{
    const float* source = m_Matrix.m_Data;
    if (matrixName.IsSet() && sheet != nullptr)
    {
        Tintwork::PropertySource where = Tintwork::kPropertySourceNotSet;
        const float* named = sheet->LookupFloatArray(matrixName, 16, where);
        if (named != nullptr && where != Tintwork::kPropertySourceNotSet)
            source = named;
    }
    std::memcpy(out, source, sizeof(float) * 16);
    // Column-major: row r of column c is out[c * 4 + r].
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            out[column * 4 + row] *= m_Scale[row];

    const Matrix4x4f identity;
    return std::memcmp(out, identity.m_Data, sizeof(identity.m_Data)) == 0;
}

void TexturePropertyEntry::PrepareBinding(FastPropertyName, FastPropertyName matrixName,
                                          const Tintwork::PropertySheet* sheet, TextureBindingRecord& out) const
{
    out.textureID = m_TextureID;
    out.mipBias = m_MipBias;
    out.reserved = 0;
    const bool identity = FillMatrix(matrixName, sheet, out.matrix);
    out.flags = (uint32_t(m_Dimension) & TextureBindingRecord::kDimensionMask) |
                ((uint32_t(m_TexGen) << TextureBindingRecord::kTexGenShift) & TextureBindingRecord::kTexGenMask) |
                (identity ? TextureBindingRecord::kIdentityMatrix : 0u);
}
