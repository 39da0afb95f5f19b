// Batched drawing of mesh renderers. Runs are formed greedily in the order
// the render loop supplies, and every limit is tested before a node joins a
// run, so that a batch never has to be split once it is open.
#include "runtime/mesh/MeshRendererBatching.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/BatchVertexTransform.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <algorithm>
#include <bit>

namespace
{
// Splits a list of batch entries into runs and draws each run as a static batch, as a dynamic
// batch or node by node. RenderMultiple opens a run at node n, moves end forward while the next
// node is compatible and fits, draws the range and goes on from end, which keeps the order. A
// nonzero static batch key picks the static path, where the nodes share one vertex buffer;
// otherwise small meshes have their vertices transformed into a common batch. The property block
// comes from the first node alone, so the caller must pass nodes that agree on it.
constexpr uint32_t kStaticBatchMaxIndices = 0xC000;

// Strips merged into one index list need extra indices to link them; counting these here keeps the
// limits true for what the batch holds.
uint32_t BatchIndexCount(const SubMesh& subMesh)
{
    return subMesh.indexCount + (subMesh.topology == kPrimitiveTriangleStrip ? (uint32_t)kStripJoinIndices : 0u);
}

// Without build settings, dynamic batching counts as off. The static path does not ask.
bool DynamicBatchingEnabled()
{
    const BuildSettings* settings = BuildSettingsInstance();
    return settings != nullptr && settings->m_EnableDynamicBatching;
}

// The channels a batch of this mesh carries: those the pass reads, the mesh
// uploaded and its vertices hold (a channel the pass reads but the mesh
// lacks is uploaded as nothing, and the batch writes nothing for it).
uint32_t BatchChannels(const Mesh& mesh, uint32_t mask)
{
    return BatchChannelsOf(mesh.GetAvailableChannels(), mesh.GetUploadedChannels() & mask);
}

// The cast is unchecked, so each node's renderer must be a MeshRenderer.
MeshRenderer& RendererOf(const BatchEntry& node) { return static_cast<MeshRenderer&>(*node.renderer); }

void AssignBlock(GfxDevice& device, const MaterialPropertyBlock* block)
{
    // A null block leaves whatever block the device already holds.
    if (block == nullptr)
        return;
    GfxPropertyBlockView view;
    view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
    view.entryCount = (int)block->GetEntries().size();
    view.values = reinterpret_cast<const float*>(block->GetValues().data());
    view.valueCount = (int)block->GetValues().size();
    device.AssignPropertyBlock(view);
}

// The scale parameter's write clears the LOD fade beside it; the draws of a
// run keep the fade the render loop set for it.
void AssignScaleKeepingFade(GfxDevice& device, float scale, float fade)
{
    device.AssignScaleParam(scale);
    device.GetBuiltinParamValues().SetInstanceLODFade(fade);
}

// Nodes [first, end) one at a time, each with the scale and LOD fade the
// device held before the run.
void DrawSingly(GfxDevice& device, const BatchEntry* nodes, size_t first, size_t end, const ChannelAssigns& channels,
                const MaterialPropertyBlock* block, float scale, float fade)
{
    for (size_t k = first; k < end; ++k)
    {
        Mesh* mesh = RendererOf(nodes[k]).GetMeshForRendering();
        VBO* vbo = mesh != nullptr ? mesh->PrepareVertexBuffer(channels.GetSourceMask()) : nullptr;
        // A node without a mesh or vertex buffer is passed over, and the rest of the range still
        // draws.
        if (vbo == nullptr)
            continue;
        AssignBlock(device, block);
        AssignScaleKeepingFade(device, scale, fade);
        AssignDeviceWorldMatrix(nodes[k].worldMatrix, nodes[k].transformType);
        DrawVBOSubMesh(*vbo, *mesh, channels, nodes[k].subsetIndex);
    }
}
} // namespace

int GetSubMeshClampedIndex(const Mesh& mesh, int subMeshIndex)
{
    const int count = mesh.GetSubMeshCount();
    if (count == 0)
        return -1;
    // The unsigned cast sends negative indices to the last sub-mesh as well: with 3 sub-meshes, 1
    // stays 1, while 7 and -1 both give 2.
    const uint32_t last = (uint32_t)count - 1;
    return (int)std::min((uint32_t)subMeshIndex, last);
}

SubMesh GetSubMeshClamped(const Mesh& mesh, int subMeshIndex)
{
    const int index = GetSubMeshClampedIndex(mesh, subMeshIndex);
    return index < 0 ? SubMesh() : mesh.GetSubMesh(index);
}

bool CanDynamicBatchSubMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    // The vertices are read from main memory: a mesh that dropped them after
    // its upload has nothing to transform.
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() || !mesh.HasVertexData() ||
        vertexCount > kDynamicBatchMaxMeshVertices)
        return false;
    // The cost is vertices times channels: 100 vertices under a mask of 3 bits count as 300.
    // RenderMultiple passes the mask of the pass, so channels the mesh lacks count too.
    return vertexCount * (uint32_t)std::popcount(channelMask) <= kDynamicBatchMaxMeshAttributes;
}

void MeshRenderer::RenderMultiple(const BatchEntry* nodes, size_t count, const ChannelAssigns& channels)
{
    GfxDevice& device = CurrentGfxDevice();
    // Scale and fade are read before any draw, because the draws below overwrite them and
    // DrawSingly has to put them back for each node.
    const float scale = device.GetBuiltinParamValues().GetInstanceScale().w;
    const float fade = device.GetBuiltinParamValues().GetInstanceScale().z;
    if (count == 0)
        return;
    const MaterialPropertyBlock* block = RendererOf(nodes[0]).BaseRenderer::GetPropertyBlock();
    AssignBlock(device, block);
    const uint32_t mask = channels.GetSourceMask();
    const bool dynamicBatching = DynamicBatchingEnabled();

    size_t n = 0;
    while (n < count)
    {
        MeshRenderer& renderer = RendererOf(nodes[n]);
        Mesh* mesh = renderer.GetMeshForRendering();
        VBO* vbo = mesh != nullptr ? mesh->PrepareVertexBuffer(mask) : nullptr;
        // Undrawable nodes are stepped over here, so a run opens with a valid mesh and buffer.
        if (vbo == nullptr)
        {
            ++n;
            continue;
        }
        const int key = renderer.ReadStaticBatchInfo();
        const uint32_t masked = BatchChannels(*mesh, mask);
        const int kind = nodes[n].transformType;
        const SubMesh first = GetSubMeshClamped(*mesh, nodes[n].subsetIndex);
        const int topology = first.topology;
        uint32_t indices = first.indexCount + (topology == kPrimitiveTriangleStrip ? 1 : 0);
        size_t end = n + 1;

        if (key != 0)
        {
            for (; end < count; ++end)
            {
                MeshRenderer& next = RendererOf(nodes[end]);
                if (nodes[end].transformType != kind || next.ReadStaticBatchInfo() != key)
                    break;
                Mesh* nextMesh = next.GetMeshForRendering();
                if (nextMesh == nullptr)
                    break;
                const SubMesh sub = GetSubMeshClamped(*nextMesh, nodes[end].subsetIndex);
                // The buffer must be the same object, since the batch closes with a single one.
                // The limit is 49152 indices: a run at 49000 cannot take a triangle list of 200,
                // which then opens the next run. A first sub-mesh already past the limit stays
                // alone and is drawn singly.
                if (sub.topology != topology || nextMesh->PrepareVertexBuffer(mask) != vbo ||
                    BatchChannels(*nextMesh, mask) != masked ||
                    indices + BatchIndexCount(sub) > kStaticBatchMaxIndices)
                    break;
                indices += BatchIndexCount(sub);
            }
            const std::vector<uint8_t>& indexBuffer = mesh->GetIndexBuffer();
            // A lone node has nothing to merge with, and without index data there is nothing to
            // merge from.
            if (end - n < 2 || indexBuffer.empty())
            {
                DrawSingly(device, nodes, n, end, channels, block, scale, fade);
                n = end;
                continue;
            }
            const uint16_t* indexData = reinterpret_cast<const uint16_t*>(indexBuffer.data());
            device.OpenStaticBatch(channels, topology);
            for (size_t k = n; k < end; ++k)
            {
                // The first node's mesh serves for all, as the run required the same key and the
                // same vertex buffer.
                const SubMesh sub = GetSubMeshClamped(*mesh, nodes[k].subsetIndex);
                device.AddStaticBatchSubmesh(sub.firstVertex, sub.vertexCount, sub.firstByte, indexData, sub.indexCount);
            }
            // One matrix, that of the first node, places the whole run, so members of a static
            // batch must share their transform.
            device.CloseStaticBatch(*vbo, nodes[n].worldMatrix.GetPtr(), (uint32_t)kind);
            mesh->RecordRenderFence(device.PlaceCommandFence());
            n = end;
            continue;
        }

        // The first node has to qualify on its own. An index count already at the limit leaves no
        // room for a second node, and BatchIndexCount provides join indices for triangle strips
        // but not for line strips.
        if (!dynamicBatching || !CanDynamicBatchSubMesh(*mesh, mask, first.vertexCount) ||
            indices >= kDynamicBatchMaxIndices || topology == kPrimitiveLineStrip ||
            !mesh->SubMeshIndicesInRange(GetSubMeshClampedIndex(*mesh, nodes[n].subsetIndex)))
        {
            DrawSingly(device, nodes, n, n + 1, channels, block, scale, fade);
            ++n;
            continue;
        }
        uint32_t vertices = first.vertexCount;
        for (; end < count; ++end)
        {
            MeshRenderer& next = RendererOf(nodes[end]);
            // A node with subset indices ends the run and is left to the static path.
            if (nodes[end].transformType != kind || !next.GetSubsetIndices().empty())
                break;
            Mesh* nextMesh = next.GetMeshForRendering();
            if (nextMesh == nullptr)
                break;
            const SubMesh sub = GetSubMeshClamped(*nextMesh, nodes[end].subsetIndex);
            // Totals are tested with the candidate included, so the sizes given to
            // OpenDynamicBatch stay within the limits. The channels must match because one vertex
            // layout serves the whole batch.
            if (sub.topology != topology || !CanDynamicBatchSubMesh(*nextMesh, mask, sub.vertexCount) ||
                vertices + sub.vertexCount > kDynamicBatchMaxVertices ||
                indices + BatchIndexCount(sub) > kDynamicBatchMaxIndices ||
                !nextMesh->SubMeshIndicesInRange(GetSubMeshClampedIndex(*nextMesh, nodes[end].subsetIndex)) ||
                nextMesh->PrepareVertexBuffer(mask) == nullptr ||
                BatchChannels(*nextMesh, mask) != masked)
                break;
            vertices += sub.vertexCount;
            indices += BatchIndexCount(sub);
        }
        // A run of empty sub-meshes is consumed without opening a batch of size zero.
        if (vertices == 0 || indices == 0)
        {
            n = end;
            continue;
        }
        if (end - n < 2)
        {
            DrawSingly(device, nodes, n, end, channels, block, scale, fade);
            n = end;
            continue;
        }
        // The number of the fence placed after the batch is read ahead, so that each mesh can
        // record it while being added. No other fence may be placed in between.
        const uint32_t fence = device.PeekNextCommandFence();
        device.OpenDynamicBatch(channels, masked, (int)vertices, (int)indices, topology);
        int lastKind = kind;
        for (size_t k = n; k < end; ++k)
        {
            // This gives the mesh that was counted above, because the earlier call cleared the
            // scale flag. The vertex and index totals depend on that.
            Mesh* m = RendererOf(nodes[k]).GetMeshForRendering();
            if (m == nullptr)
                continue;
            const SubMesh sub = GetSubMeshClamped(*m, nodes[k].subsetIndex);
            lastKind = nodes[k].transformType;
            m->RecordRenderFence(fence);
            device.AddDynamicBatchSubmesh(nodes[k].worldMatrix.GetPtr(), m->GetVertexData(), sub.firstVertex,
                                          sub.vertexCount, reinterpret_cast<const uint16_t*>(m->GetIndexBuffer().data()),
                                          sub.firstByte, sub.indexCount);
        }
        // The vertices are in world space now: a uniform scale no longer
        // holds for them, so normals are renormalised.
        if ((lastKind & 1) != 0)
            lastKind = (lastKind & ~3) | 2;
        // The vertices already carry their scale, so the parameter becomes 1 while the fade is
        // kept. By now kind 1 has become 2 and kind 5 has become 6; even kinds are unchanged.
        AssignScaleKeepingFade(device, 1.0f, fade);
        device.CloseDynamicBatch((uint32_t)lastKind);
        device.PlaceCommandFence();
        n = end;
    }
}
