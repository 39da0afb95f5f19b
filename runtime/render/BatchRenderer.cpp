// Collecting runs of draws and handing them to the renderers' multi-draw routines.
#include "runtime/render/BatchRenderer.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "runtime/render/Renderer.h"

namespace
{
constexpr size_t kReservedBatchEntries = 128;

bool CanMergeDraw(BaseRenderer& renderer, const ChannelAssigns& channels)
{
    // Merged vertices are moved into world space: a pass that reads no
    // positions, or texture coordinates generated from object space, would
    // see the wrong space.
    if ((channels.GetSourceMask() & (1u << kShaderChannelVertex)) == 0)
        return false;
    GfxDevice& device = CurrentGfxDevice();
    if (device.AnyTexSlotUsesGenGroupA() || device.AnyTexSlotUsesGenGroupB())
        return false;
    switch (renderer.GetRendererType())
    {
    case kRendererMesh:
    case kRendererSprite: return true;
    case kRendererParticleSystem:
    {
        int (*renderMode)(const BaseRenderer&) = Registered<BatchRendererSlots>().ParticleSystemRenderMode;
        return renderMode != nullptr && renderMode(renderer) != kParticleRenderModeMesh;
    }
    default: return false;
    }
}

RenderMultipleFunction RenderMultipleForKind(int kind)
{
    const BatchRendererSlots& slots = Registered<BatchRendererSlots>();
    switch (kind)
    {
    case kRendererMesh: return slots.MeshRenderMultiple;
    case kRendererSprite: return slots.SpriteRenderMultiple;
    case kRendererParticleSystem: return slots.ParticleSystemRenderMultiple;
    default: return nullptr;
    }
}
} // namespace

BatchRenderer::BatchRenderer() : m_Entries(kMemRenderer) { m_Entries.reserve(kReservedBatchEntries); }

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels,
                        const Matrix4x4f& matrix, int transformType)
{
    if (renderer == nullptr || channels == nullptr)
        return;
    const int kind = renderer->GetRendererType();
    if (channels != m_CurrentChannels || kind != m_CurrentKind)
        Flush();
    m_CurrentChannels = channels;
    m_CurrentKind = kind;

    if (CanMergeDraw(*renderer, *channels))
    {
        // Only Renderer components merge (mesh, sprite and particle system
        // renderers), so the downcast holds.
        BatchEntry& entry = m_Entries.emplace_back();
        entry.worldMatrix = matrix;
        entry.renderer = static_cast<Renderer*>(renderer);
        entry.subsetIndex = subsetIndex;
        entry.transformType = transformType;
        return;
    }
    // Drawn at once; the run stays pending and is drawn after this draw.
    AssignDeviceWorldMatrix(matrix, transformType);
    renderer->RenderSubsetWithChannels(subsetIndex, *channels);
}

void BatchRenderer::Discard()
{
    m_Entries.clear();
    m_CurrentChannels = nullptr;
    m_CurrentKind = 0;
}

void BatchRenderer::Flush()
{
    const size_t count = m_Entries.size();
    RenderMultipleFunction renderMultiple = count > 1 ? RenderMultipleForKind(m_CurrentKind) : nullptr;
    if (renderMultiple != nullptr)
        renderMultiple(m_Entries.data(), count, *m_CurrentChannels);
    else
    {
        // A run of one, or a kind whose module has not filled its entry yet:
        // each draw as an unbatched one.
        for (const BatchEntry& entry : m_Entries)
        {
            AssignDeviceWorldMatrix(entry.worldMatrix, entry.transformType);
            entry.renderer->RenderSubsetWithChannels(entry.subsetIndex, *m_CurrentChannels);
        }
    }
    m_Entries.clear();
    m_CurrentChannels = nullptr;
    m_CurrentKind = 0;
}
