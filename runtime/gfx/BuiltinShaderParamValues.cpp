// Initial built-in values.
#include "runtime/gfx/BuiltinShaderParamValues.h"

#include <cstring>

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    // A light with nothing assigned sits at x = 1 rather than at the eye.
    for (int i = 0; i < 8; ++i)
        m_Vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    for (Matrix4x4f& matrix : m_Matrices)
        std::memset(matrix.m_Data, 0, sizeof(matrix.m_Data));
}

void BuiltinShaderParamValues::ReleaseTextures()
{
    for (TexturePropertyEntry& entry : m_Textures)
        entry.Release();
}
