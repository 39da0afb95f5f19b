// The values that built-in shader parameters read, kept by every device and
// indexed by the built-in indices. Back ends write them directly; property
// sheets answer a built-in name with the address of its value here.
#pragma once

#include <cstdint>

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/TexturePropertyEntry.h"

struct BuiltinShaderParamValues
{
    // All zero except the light positions' x, which is 1; matrices zero;
    // textures freshly made entries; the scale (0, 0, 0, 0).
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int index) const { return m_Vectors[index]; }
    const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
    const TexturePropertyEntry& GetTextureParam(int index) const { return m_Textures[index]; }
    const Vector4f& GetInstanceScale() const { return m_Scale; }

    // Counted as a write whether or not the caller writes through it.
    Vector4f& GetWritableVectorParam(int index)
    {
        ++m_VectorWrites;
        return m_Vectors[index];
    }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_Matrices[index]; }
    TexturePropertyEntry& GetWritableTextureParam(int index) { return m_Textures[index]; }

    void SetVectorParam(int index, const Vector4f& value)
    {
        ++m_VectorWrites;
        m_Vectors[index] = value;
    }
    // Moves with every vector write, so a device that copied the vectors can
    // tell whether its copy is still current. Wraps; only equality counts.
    uint32_t VectorWriteCount() const { return m_VectorWrites; }
    void SetMatrixParam(int index, const Matrix4x4f& value) { m_Matrices[index] = value; }
    // The "qorta_Scale" vector: (0, 0, 0, s).
    void SetInstanceScale(float scale) { m_Scale = Vector4f(0.0f, 0.0f, 0.0f, scale); }
    // The render loops keep the object's LOD fade in its z.
    void SetInstanceLODFade(float fade) { m_Scale.z = fade; }

    // The device's destructor lets go of the built-in textures through this.
    void ReleaseTextures();

private:
    Vector4f m_Vectors[kShaderVecCount];
    Matrix4x4f m_Matrices[kShaderMatCount];
    TexturePropertyEntry m_Textures[kShaderTexCount];
    Vector4f m_Scale;
    uint32_t m_VectorWrites = 0;
};
