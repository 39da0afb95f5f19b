// BaseRenderer: bounds refresh, lightmap index, property-block hash and the
// block's render-state values.
#include "runtime/render/BaseRenderer.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/MurmurHash.h"
#include "runtime/gfx/VBO.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/RuntimeShader.h"

#include <algorithm>

void BaseRenderer::RenderSubsetWithChannels(int subsetIndex, const ChannelAssigns& channels)
{
    RenderSubset(subsetIndex, channels.GetSourceMask());
}

const TransformInfo& BaseRenderer::GetWorldAABB(AABB& out)
{
    if (m_TransformInfoDirty || m_LocalBoundsDirty)
    {
        RefreshTransformInfo();
        m_TransformInfoDirty = m_LocalBoundsDirty = false;
    }
    out = m_TransformInfo.worldAABB;
    return m_TransformInfo;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
        m_LightmapIndex = kNoLightmap;
    else if (index >= 0 && index <= 255)
        m_LightmapIndex = uint8_t(index);
    else
    {
        m_LightmapIndex = kNoLightmap;
        LogString(kLogModeError, "Lightmap index must be less than 256");
    }
}

uint32_t BaseRenderer::UpdatePropertyBlockHash()
{
    m_PropertyBlockHash = 0;
    if (m_CustomProperties != nullptr)
    {
        const DynamicArray<uint32_t>& values = m_CustomProperties->GetValues();
        m_PropertyBlockHash = MurmurHash2A(values.data(), values.size() * 4, 0x9747B28C);
    }
    return m_PropertyBlockHash;
}

void BaseRenderer::ApplyBlockToStateProperties(Qorta::Material& material, Shader& shader, int subShaderIndex) const
{
    const Tintwork::RuntimeShader* form = shader.GetRuntimeShader();
    if (m_CustomProperties == nullptr || form == nullptr || subShaderIndex < 0 ||
        size_t(subShaderIndex) >= form->subShaders.size())
        return;
    // The subshader's property names and the render-state names of the
    // form (the pass states that read material properties).
    const Tintwork::PropertyNameList& names = form->subShaders[size_t(subShaderIndex)]->statePropertyNames;
    const Tintwork::PropertyNameList& stateNames = form->statePropertyNames;
    if (names.empty() && stateNames.empty())
        return;
    const DynamicArray<uint32_t>& values = m_CustomProperties->GetValues();
    for (const MaterialPropertyBlock::Entry& entry : m_CustomProperties->GetEntries())
    {
        const FastPropertyName name(entry.name);
        if (entry.arraySize < 1)
            continue;
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            std::find(stateNames.begin(), stateNames.end(), name) == stateNames.end())
            continue;
        const float* words = reinterpret_cast<const float*>(values.data() + entry.offset);
        if (entry.rowCount == 1 && entry.colCount == 1)
            material.SetFloat(name, words[0]);
        else if (entry.rowCount == 1 && entry.colCount == 4)
            material.SetColor(name, ColorRGBAf(words[0], words[1], words[2], words[3]));
        else if (entry.rowCount == 4 && entry.colCount == 4)
        {
            Matrix4x4f matrix;
            std::copy(words, words + 16, matrix.GetPtr());
            material.SetMatrix(name, matrix);
        }
    }
}
