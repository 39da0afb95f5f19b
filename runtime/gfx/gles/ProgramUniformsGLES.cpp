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
const int kMatrixRows = 4;

// Component counts other than 1, 2 and 3 all end in the four-component setter, so a count of 4
// needs no case of its own.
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

// The matrix argument holds 16 floats even for a 3x3 uniform. Row and column counts of 3 pick the
// smaller upload; any other shape is sent as 4x4.
void SetMatrix(const GpuProgramParamLayout::ValueParam& param, const float* matrix)
{
    if (param.m_RowCount == 3 && param.m_ColCount == 3)
    {
        // glUniformMatrix3fv reads nine packed floats, so elements 3, 7, 11 and 12 to 15 are left
        // out. Passing the 16 floats directly would make element 3 the start of the second column.
        const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                    matrix[6], matrix[8], matrix[9], matrix[10]};
        GL().glUniformMatrix3fv(param.m_Index, 1, GL_FALSE, upperLeft);
        return;
    }
    GL().glUniformMatrix4fv(param.m_Index, 1, GL_FALSE, matrix);
}

// The texture goes to the unit of the first texture parameter of its name,
// whatever dimension the program samples it with.
void ApplyPendingTexture(const GpuProgramParamLayout& layout, const GfxPropertyBlockEntry& entry, const float* word,
                         UniformSink& sink)
{
    // The float slot carries the bits of an integer ID. Copying the bytes keeps them, where a
    // float-to-int conversion would change the value.
    int32_t textureID = 0;
    std::memcpy(&textureID, word, sizeof(textureID));
    for (const GpuProgramParamLayout::TextureParam& param : layout.GetTextureParams())
    {
        if (param.m_Name.index != entry.name)
            continue;
        sink.SetTexture(kShaderStageFragment, param.m_Index, param.m_SamplerIndex, textureID, entry.texDim);
        return;
    }
}
} // namespace

// Writer and reader of the packed values share no per-parameter tag, so the cursor must move by
// exactly what was written for each parameter, in the same order. One wrong step shifts every
// value after it.
const uint8_t* ApplyProgramUniforms(UniformValueCache& cache, const GpuProgramParamLayout& layout,
                                    const BuiltinShaderParamValues* builtins, const uint8_t* cursor)
{
    for (const GpuProgramParamLayout::ValueParam& param : layout.GetValueParams())
    {
        const bool isInteger = param.m_Type != kShaderParamFloat;
        // An array parameter with one row also takes the matrix path below, since its value is
        // stored with a word count.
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

        // Zeroed because the packed value may hold fewer than 16 words; the remaining elements are
        // then sent as zero.
        float matrix[kMatrixFloats] = {};
        if (cursor != nullptr)
        {
            int32_t wordCount = 0;
            std::memcpy(&wordCount, cursor, sizeof(wordCount));
            cursor += sizeof(wordCount);
            // The copy is limited to the local array while the cursor still passes the full count.
            // A count of 20 copies 16 floats and moves 80 bytes; a negative count copies nothing
            // and moves nothing past the count itself.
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

void ApplyPendingProgramParameters(GfxPropertyBlockQueue& queue, bool programBound, GpuProgramParamLayout& layout,
                                   UniformSink& sink)
{
    if (programBound)
    {
        const size_t valueCount = queue.values.size();
        for (const GfxPropertyBlockEntry& entry : queue.entries)
        {
            const size_t words = size_t(entry.rowCount) * entry.colCount * size_t(std::max(entry.arraySize, 0));
            // The offset is tested before the subtraction, which would otherwise wrap around in
            // size_t. With 20 values, offset 16 and 4 words fit exactly (4 > 4 is false), while
            // offset 17 leaves 3 and the entry is skipped.
            if (entry.offset < 0 || words == 0 || size_t(entry.offset) > valueCount ||
                words > valueCount - size_t(entry.offset))
                continue;
            const float* value = queue.values.data() + entry.offset;
            // A nonzero texDim marks a texture entry, whose first word is a texture ID and must
            // not reach the uniform path.
            if (entry.texDim != 0)
            {
                ApplyPendingTexture(layout, entry, value, sink);
                continue;
            }
            int constantBuffer = -1;
            const GpuProgramParamLayout::ValueParam* param =
                layout.FindValueParam(FastPropertyName(entry.name), &constantBuffer);
            // Values in uniform blocks are the constant buffers' to send.
            if (param == nullptr || constantBuffer != -1 || param->m_RowCount != entry.rowCount)
                continue;
            // An entry with 4 rows but fewer than 16 words is dropped, because the upload reads 16
            // floats from value.
            if (entry.rowCount == kMatrixRows && words >= size_t(kMatrixFloats))
                sink.SetMatrix(param->m_Index, value);
            else if (entry.rowCount == 1)
            {
                // Missing components become zero: an entry of 2 words a, b gives a, b, 0, 0. Of a
                // longer entry, the first 4 words are used. The number of components sent comes
                // from the layout, not from the entry.
                float vector[4] = {};
                std::copy_n(value, std::min<size_t>(words, 4), vector);
                sink.SetVector(param->m_Type, param->m_Index, vector, param->m_ColCount);
            }
        }
    }
    // Reached without a bound program too, so values queued for one draw do not carry over to a
    // later one.
    queue.Clear();
}

// Goes through the same cache as ApplyProgramUniforms, so both writers of vector uniforms keep one
// record of what the program holds.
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
