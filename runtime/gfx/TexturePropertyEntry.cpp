// Texture property entries: binding, scale and offset, links to textures,
// and the binding records drawn from them.
#include "runtime/gfx/TexturePropertyEntry.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/Texture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Maintains one texture property from assignment to the record a back end binds. SetTexture
// resolves the id to bind and links the entry to its texture, and the link must be undone before
// the entry dies or moves to another texture, because the texture's list refers to it. Scale and
// offset are stored twice, as four floats and inside the texture matrix, so the setters for them
// write both. PrepareBinding changes nothing in the entry: it picks a matrix, applies the UV scale
// to the copy in the record and packs the flags.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= 1e-6f; }
} // namespace

const char* TextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "?";
}

// A named matrix is looked up only when the binding is prepared, so the identity flag starts out
// true only when no name is given.
TexturePropertyEntry::TexturePropertyEntry(int declaredDimension, int texGenMode, FastPropertyName defaultTextureName,
                                           FastPropertyName matrixName)
    : m_DeclaredDimension(declaredDimension), m_MatrixName(matrixName),
      m_MatrixIsIdentity(!matrixName.IsSet()), m_TexGenMode(texGenMode), m_DefaultTextureName(defaultTextureName)
{
}

TexturePropertyEntry::TexturePropertyEntry(const TexturePropertyEntry& source)
    : m_Dimension(source.m_Dimension), m_DeclaredDimension(source.m_DeclaredDimension),
      m_TextureID(source.m_TextureID), m_BoundTextureID(source.m_BoundTextureID), m_Texture(nullptr),
      m_LinkIndex(0), m_Sheet(nullptr), m_ScaleOffsetVector(nullptr), m_UVScale{source.m_UVScale[0], source.m_UVScale[1]},
      m_MipBias(source.m_MipBias), m_Matrix(source.m_Matrix), m_MatrixName(source.m_MatrixName),
      m_ScaleOffset{source.m_ScaleOffset[0], source.m_ScaleOffset[1], source.m_ScaleOffset[2], source.m_ScaleOffset[3]},
      m_MatrixIsIdentity(source.m_MatrixIsIdentity), m_TexGenMode(source.m_TexGenMode),
      m_DefaultTextureName(source.m_DefaultTextureName)
{
    // m_Texture was initialised to null, so LinkTo sees a change and registers this copy under its
    // own index. Copying the pointer and index instead would leave two entries claiming one place
    // in the texture's list.
    LinkTo(source.m_Texture);
}

TexturePropertyEntry::~TexturePropertyEntry() { Unlink(); }

// The texture needs both the entry and its index, so the fields are cleared only after the call. A
// second call then finds null and does nothing.
void TexturePropertyEntry::Unlink()
{
    if (m_Texture != nullptr)
        m_Texture->UnlinkPropertyEntry(this, m_LinkIndex);
    m_Texture = nullptr;
    m_LinkIndex = 0;
}

void TexturePropertyEntry::LinkTo(Texture* texture)
{
    // Linking again to the same texture must not add a second list item for this entry.
    if (texture == m_Texture)
        return;
    Unlink();
    if (texture == nullptr)
        return;
    texture->AddPropertyEntry(this);
    // Without the texture slots filled (before the shader system starts) the
    // texture cannot set the back link itself.
    m_Texture = texture;
    // Relies on AddPropertyEntry appending: if the texture had three entries, the count is now 4
    // and this one sits at index 3.
    m_LinkIndex = texture->PropertyEntryCount() - 1;
}

void TexturePropertyEntry::Release()
{
    // Has to come first, while the texture pointer and link index are still intact.
    Unlink();
    m_Dimension = 0;
    m_DeclaredDimension = kAnyDimension;
    m_TextureID = m_BoundTextureID = 0;
    m_Sheet = nullptr;
    m_ScaleOffsetVector = nullptr;
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    m_Matrix.SetIdentity();
    m_MatrixName = FastPropertyName();
    m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
    m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
    m_MatrixIsIdentity = true;
    m_TexGenMode = 0;
    m_DefaultTextureName = FastPropertyName();
}

void TexturePropertyEntry::SetTexture(int textureID, int dimension, Texture* texture, float* scaleOffsetVector)
{
    m_ScaleOffsetVector = scaleOffsetVector;
    m_TextureID = textureID;
    // m_TextureID keeps the id that was asked for, while m_BoundTextureID may fall back to the
    // default texture: a built-in one is read from the built-in values, another from the global
    // sheet. Without a default name, a global sheet or a matching entry it becomes 0. The
    // default's id is copied at this moment, not followed later.
    if (textureID != 0)
        m_BoundTextureID = textureID;
    else if (!m_DefaultTextureName.IsSet())
        m_BoundTextureID = 0;
    else if (m_DefaultTextureName.IsBuiltinTexture())
        m_BoundTextureID =
            Tintwork::BuiltinValuesForLookups().GetTextureParam(m_DefaultTextureName.BuiltinIndex()).m_BoundTextureID;
    else
    {
        const Tintwork::PropertySheet* global = Tintwork::GlobalPropertySheet();
        const TexturePropertyEntry* entry = global != nullptr ? global->FindTextureEntry(m_DefaultTextureName) : nullptr;
        m_BoundTextureID = entry != nullptr ? entry->m_BoundTextureID : 0;
    }
    m_Dimension = dimension;
    // Neutral values go in before the null check, so a bare id does not inherit the UV scale and
    // bias of the texture assigned before it.
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
        return;
    m_UVScale[0] = texture->GetUVScale()[0];
    m_UVScale[1] = texture->GetUVScale()[1];
    m_MipBias = texture->GetSettings().m_MipBias;
    LinkTo(texture);
    const int textureDimension = texture->ReadDimension();
    // A mismatch is only reported; the binding made above stays in place.
    if (m_DeclaredDimension != kAnyDimension && m_DeclaredDimension != textureDimension)
    {
        char message[160];
        std::snprintf(message, sizeof(message), "Error assigning %s texture to %s texture property: Dimensions must match",
                      TextureDimensionName(textureDimension), TextureDimensionName(m_DeclaredDimension));
        EmitLogMessage(message, 0, __FILE__, __LINE__, kLogModeError, texture->GetInstanceID(), 0);
    }
}

// m_ScaleOffset itself is never multiplied, so repeated UV scale changes do not add up: scale 2
// with UV scale 0.5 writes 1, and a later UV scale of 1 writes 2 again.
void TexturePropertyEntry::WriteScaleOffsetVector() const
{
    if (m_ScaleOffsetVector == nullptr)
        return;
    m_ScaleOffsetVector[0] = m_ScaleOffset[0] * m_UVScale[0];
    m_ScaleOffsetVector[1] = m_ScaleOffset[1] * m_UVScale[1];
    m_ScaleOffsetVector[2] = m_ScaleOffset[2];
    m_ScaleOffsetVector[3] = m_ScaleOffset[3];
}

void TexturePropertyEntry::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    // The vector is rewritten before the owner is notified, so an owner that reads it in response
    // finds the new values.
    WriteScaleOffsetVector();
    if (m_Sheet != nullptr)
        m_Sheet->NotifyOwnerOfTextureSampling();
}

void TexturePropertyEntry::SetMipBias(float bias)
{
    m_MipBias = bias;
    if (m_Sheet != nullptr)
        m_Sheet->NotifyOwnerOfTextureSampling();
}

void TexturePropertyEntry::SetMatrix(const float matrix[16])
{
    std::memcpy(m_Matrix.m_Data, matrix, sizeof(m_Matrix.m_Data));
    // PrepareBinding prefers a named matrix to m_Matrix, so a name left here would hide the matrix
    // just stored.
    m_MatrixName = FastPropertyName();
    m_MatrixIsIdentity = false;
}

void TexturePropertyEntry::SetScale(float x, float y)
{
    // Values within 1e-6 of 1 are snapped to exactly 1 and leave the identity flag as it was;
    // other values clear it. The flag is not raised again here, since the rest of the matrix may
    // differ from the identity.
    if (NearlyEqual(x, 1.0f) && NearlyEqual(y, 1.0f))
        x = y = 1.0f;
    else
        m_MatrixIsIdentity = false;
    m_ScaleOffset[0] = m_Matrix.m_Data[0] = x;
    m_ScaleOffset[1] = m_Matrix.m_Data[5] = y;
}

void TexturePropertyEntry::SetOffset(float x, float y)
{
    if (NearlyEqual(x, 0.0f) && NearlyEqual(y, 0.0f))
        x = y = 0.0f;
    else
        m_MatrixIsIdentity = false;
    // The matrix is column-major, so elements 12 and 13 are the x and y translation.
    m_ScaleOffset[2] = m_Matrix.m_Data[12] = x;
    m_ScaleOffset[3] = m_Matrix.m_Data[13] = y;
}

// Unlike SetScale and SetOffset, this does not snap, and it clears the identity flag even for a
// neutral value. All four matrix elements are rewritten from m_ScaleOffset, whichever component
// changed.
void TexturePropertyEntry::SetScaleOffsetComponent(int component, float value)
{
    if (component < 0 || component > 3)
        return;
    m_ScaleOffset[component] = value;
    m_MatrixIsIdentity = false;
    m_Matrix.m_Data[0] = m_ScaleOffset[0];
    m_Matrix.m_Data[5] = m_ScaleOffset[1];
    m_Matrix.m_Data[12] = m_ScaleOffset[2];
    m_Matrix.m_Data[13] = m_ScaleOffset[3];
}

void TexturePropertyEntry::SetTextureIDAndUVScale(int boundTextureID, float uvScaleX, float uvScaleY)
{
    m_BoundTextureID = boundTextureID;
    m_MipBias = 0.0f;
    // Once unlinked, the former texture can no longer push its own UV scale or mip bias over the
    // values set here.
    Unlink();
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    m_ScaleOffsetVector = nullptr;
}

void TexturePropertyEntry::SetFromTexture(Texture* texture, float* texelOut, int builtinVector)
{
    if (texture == nullptr)
    {
        SetTexture(0, 0, nullptr, m_ScaleOffsetVector);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->ReadDimension(), texture, m_ScaleOffsetVector);
    const float texel[4] = {texture->GetTexelSize()[0], texture->GetTexelSize()[1], float(texture->GetGLWidth()),
                            float(texture->GetGLHeight())};
    if (texelOut != nullptr)
        std::memcpy(texelOut, texel, sizeof(texel));
    // The range check makes -1, or any other index outside the built-in vectors, mean that no
    // vector is written.
    if (builtinVector >= 0 && builtinVector < kShaderVecCount)
        Tintwork::BuiltinValuesForLookups().SetVectorParam(builtinVector,
                                                           Vector4f(texel[0], texel[1], texel[2], texel[3]));
}

void TexturePropertyEntry::PrepareBinding(int unit, FastPropertyName matrixProperty,
                                          const Tintwork::PropertySheet* sheet, TextureBindingRecord* out) const
{
    // Clearing the record first matters for the matrix: a float array shorter than 16 leaves the
    // remaining elements at 0.
    std::memset(out, 0, sizeof(*out));
    int dimension = m_Dimension;
    // A texture id of 0 binds the device's default texture of the declared
    // dimension; the device has none yet, so 0 stays.
    if (m_BoundTextureID == 0 && (dimension == 0 || dimension == kAnyDimension))
        dimension = 2;
    out->textureID = m_BoundTextureID;
    out->unit = unit;
    out->mipBias = m_MipBias;

    // Stays false for a matrix that comes from a lookup, even if its values happen to form the
    // identity.
    bool identity = false;
    // The caller's name wins over the entry's own; m_Matrix is used only when neither is set.
    const FastPropertyName matrixName = matrixProperty.IsSet() ? matrixProperty : m_MatrixName;
    if (!matrixName.IsSet())
    {
        std::memcpy(out->matrix, m_Matrix.m_Data, sizeof(out->matrix));
        identity = m_MatrixIsIdentity;
    }
    else
    {
        int count = 0;
        Tintwork::PropertySource source = Tintwork::kPropertySourceNotSet;
        const float* values = Tintwork::LookupFloatArray(sheet, matrixName, 16, &count, &source);
        std::memcpy(out->matrix, values, sizeof(float) * (count < 16 ? count : 16));
    }
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        // Scales the first two rows of the column-major matrix: elements 0, 4, 8 and 12 by the x
        // scale, and 1, 5, 9 and 13 by the y scale.
        for (int column = 0; column < 4; ++column)
        {
            out->matrix[column * 4] *= m_UVScale[0];
            out->matrix[column * 4 + 1] *= m_UVScale[1];
        }
        identity = false;
    }
    // For example, dimension 2 with generation mode 1 and an identity matrix packs to 0x002 |
    // 0x010 | 0x100 = 0x112.
    out->flags = (uint32_t(dimension) & TextureBindingRecord::kDimensionMask) |
                 ((uint32_t(m_TexGenMode) << TextureBindingRecord::kTexGenShift) & TextureBindingRecord::kTexGenMask) |
                 (identity ? TextureBindingRecord::kIdentityMatrix : 0u);
}
