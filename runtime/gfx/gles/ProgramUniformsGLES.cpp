// Uniform values reach GL through the program's value cache (vectors) or
// directly (matrices, which the cache does not hold).
#include "runtime/gfx/gles/ProgramUniformsGLES.h"

#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/UniformValueCache.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
const int kMatrixFloats = 16;

void SetVectorThroughCache(UniformValueCache& cache, bool isInteger, int location, const float* value, int components)
{
    switch (components)
    {
    case 1: cache.Set1(isInteger, location, value); break;
    case 2: cache.Set2(isInteger, location, value); break;
    case 3: cache.Set3(isInteger, location, value); break;
    default: cache.Set4(isInteger, location, value); break;
    }
}

void SetMatrix(const GpuProgramParamLayout::ValueParam& param, const float* matrix)
{
    if (param.m_RowCount == 3 && param.m_ColCount == 3)
    {
        const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                    matrix[6], matrix[8], matrix[9], matrix[10]};
        GL().glUniformMatrix3fv(param.m_Index, 1, GL_FALSE, upperLeft);
        return;
    }
    GL().glUniformMatrix4fv(param.m_Index, 1, GL_FALSE, matrix);
}
} // namespace

const uint8_t* ApplyProgramUniforms(UniformValueCache& cache, const GpuProgramParamLayout& layout,
                                    const BuiltinShaderParamValues* builtins, const uint8_t* cursor)
{
    for (const GpuProgramParamLayout::ValueParam& param : layout.GetValueParams())
    {
        const bool isInteger = param.m_Type != kShaderParamFloat;
        if (param.m_RowCount == 1 && param.m_ArraySize == 1)
        {
            float value[4];
            if (cursor != nullptr)
            {
                std::memcpy(value, cursor, sizeof(value));
                cursor += GpuProgramParamLayout::kVectorValueBytes;
            }
            else if (builtins != nullptr && param.m_Name.IsBuiltinVector())
                std::memcpy(value, &builtins->GetVectorParam(param.m_Name.BuiltinIndex()), sizeof(value));
            else
                continue;
            SetVectorThroughCache(cache, isInteger, param.m_Index, value, param.m_ColCount);
            continue;
        }

        float matrix[kMatrixFloats] = {};
        if (cursor != nullptr)
        {
            int32_t wordCount = 0;
            std::memcpy(&wordCount, cursor, sizeof(wordCount));
            cursor += sizeof(wordCount);
            const int copied = std::clamp(int(wordCount), 0, kMatrixFloats);
            std::memcpy(matrix, cursor, size_t(copied) * sizeof(float));
            cursor += size_t(std::max(0, int(wordCount))) * sizeof(float);
        }
        else if (builtins != nullptr && param.m_Name.IsBuiltinMatrix())
            std::memcpy(matrix, builtins->GetMatrixParam(param.m_Name.BuiltinIndex()).GetPtr(), sizeof(matrix));
        else
            continue;
        SetMatrix(param, matrix);
    }
    return cursor;
}

void UniformSink::SetVector(int componentType, int location, const float* values, int componentCount)
{
    SetVectorThroughCache(m_Cache, componentType != kShaderParamFloat, location, values,
                          std::clamp(componentCount, 1, 4));
}

void UniformSink::SetMatrix(int location, const float* values)
{
    GL().glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

void UniformSink::SetTexture(int stage, int unit, int samplerUnit, int textureID, int dimension)
{
    m_Device.BindTexture(stage, unit, samplerUnit, textureID, dimension, std::numeric_limits<float>::infinity());
}
