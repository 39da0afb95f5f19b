// Shadow caster drawing: sort entries, then batched draws with the caster pass
// set up once per run of equal material state, mesh and property block.
#include "runtime/render/shadows/ShadowCasterDrawing.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/BatchRenderer.h"
#include "platform/ios/KeptScratch.h"
#include "runtime/render/shadows/ShadowCasterCulling.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <algorithm>

namespace
{
// Turns the culled caster items of one shadow map region into sorted, batched draw calls.
// DrawShadowCasters expands each item whose split mask holds the region's bit into one
// ShadowSortEntry per draw, sorts the entries by their two key words, then walks them and feeds a
// BatchRenderer. The pass is set up again only when the material hash, the mesh and transform bits
// or the property block hash change. Entries refer to items and draws by index, so both arrays
// must stay unchanged during the call. The device's view and world matrices are read at the start
// and put back after drawing.
int gSortHeapBlocks = 0;

const TransformInfo& FreshTransformInfo(BaseRenderer& renderer)
{
    AABB unused;
    return renderer.GetWorldAABB(unused);
}

// The high word, the material hash, decides first, so draws sharing a caster state end up
// adjacent. Entries equal in both words may come out in either order.
bool SortEntryLess(const ShadowSortEntry& a, const ShadowSortEntry& b)
{
    if (a.keyHigh != b.keyHigh)
        return a.keyHigh < b.keyHigh;
    return a.keyLow < b.keyLow;
}
} // namespace

// Maps a depth of 0..1 to 14 bits: 0.5 gives 8191 and 1 gives 16383. The result never spills into
// the transform bits above it.
uint32_t ShadowSortDepthBits(float depth)
{
    // Behind the camera (and NaN, from a caster with broken bounds) sorts
    // first rather than converting an out-of-range float.
    if (!(depth > 0.0f))
        return 0;
    if (depth > 1.0f)
        return kShadowSortDepthMask;
    return uint32_t(depth * 16383.0f) & kShadowSortDepthMask;
}

int ShadowSortHeapBlockCount() { return gSortHeapBlocks; }

void DrawShadowCasters(int region, const ShadowCasterItem* items, int itemCount, const ShadowCasterDraw* draws,
                       int drawCount, const ShadowCullData& data)
{
    GfxDevice& device = CurrentGfxDevice();
    Matrix4x4f view, world;
    device.ReadViewMatrix(view.m_Data);
    device.ReadWorldMatrix(world.m_Data);
    device.AssignScaleParam(1.0f);

    alignas(16) ShadowSortEntry stackEntries[kShadowSortEntriesOnStack];
    ShadowSortEntry* entries = stackEntries;
    // The heap block is taken once for the worst case, in which every draw belongs to this region.
    if (drawCount > kShadowSortEntriesOnStack)
    {
        entries = static_cast<ShadowSortEntry*>(
            QORTA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ShadowSortEntry) * size_t(drawCount), 16));
        ++gSortHeapBlocks;
    }

    const Matrix4x4f& cull = data.cullingViewProjection;
    const uint32_t regionBit = 1u << region;
    int count = 0;
    for (int i = 0; i < itemCount; ++i)
    {
        const ShadowCasterItem& item = items[i];
        // An item outside this region, or one with an empty draw range, adds no entry.
        if ((item.splitMask & regionBit) == 0 || item.firstDraw >= item.endDraw)
            continue;
        BaseRenderer& renderer = *item.node->renderer;
        const TransformInfo& info = FreshTransformInfo(renderer);
        const Vector3f& c = item.worldAABB->m_Center;
        // Only the z and w rows of the culling matrix are needed, applied to the centre of the
        // caster's box.
        const float z = cull.Get(2, 0) * c.x + cull.Get(2, 1) * c.y + cull.Get(2, 2) * c.z + cull.Get(2, 3);
        const float w = cull.Get(3, 0) * c.x + cull.Get(3, 1) * c.y + cull.Get(3, 2) * c.z + cull.Get(3, 3);
        // A centre with w of zero gets depth 0, which avoids the division and sorts it first.
        const uint32_t depthBits = ShadowSortDepthBits(w != 0.0f ? z / w : 0.0f);
        // Low word layout: depth in bits 0-13, transform type in 14-15, mesh value from 16 up.
        // Mesh value 5, type 1 and depth 0.5 give 327680 + 16384 + 8191 = 352255.
        const uint32_t low = depthBits | (uint32_t(info.transformType) & 3u) << 14 |
                             uint32_t(renderer.ReadMeshValue()) << 16;
        // The test against drawCount keeps the writes inside the entry block even if item ranges
        // overlap.
        for (int j = item.firstDraw; j < item.endDraw && count < drawCount; ++j)
        {
            Qorta::Material& material = *draws[j].material;
            material.GetOrBuildPropertySheet();
            entries[count++] = ShadowSortEntry{low, material.GetShadowCasterHash(), i, j};
        }
    }

    if (count > 0)
    {
        std::sort(entries, entries + count, SortEntryLess);
        device.GetFrameStats().m_Counters.external[kStatShadowCasterDraws] += count;

        // Kept between shadow maps, so that a shadowed frame like the last
        // allocates none; it starts with no run of an earlier map's channels.
        KeptScratchLease<BatchRenderer> lease;
        BatchRenderer& batch = *lease;
        batch.Discard();
        const ShadowCasterDraw& first = draws[entries[0].draw];
        const ShaderChannelBinding* channels =
            first.material->SetShadowCasterPassWithShader(first.shader, first.subShaderIndex);
        // Depth is masked out of the comparison, since casters that differ only in distance can
        // share one batch.
        uint32_t previousLow = entries[0].keyLow & ~kShadowSortDepthMask;
        uint32_t previousHigh = entries[0].keyHigh;
        uint32_t previousHash = 0;
        for (int e = 0; e < count; ++e)
        {
            const ShadowSortEntry& entry = entries[e];
            const ShadowCasterDraw& draw = draws[entry.draw];
            BaseRenderer& renderer = *items[entry.item].node->renderer;
            const TransformInfo& info = FreshTransformInfo(renderer);
            renderer.ApplyBlockToStateProperties(*draw.material, *draw.shader, draw.subShaderIndex);
            const uint32_t low = entry.keyLow & ~kShadowSortDepthMask;
            const uint32_t hash = renderer.GetPropertyBlockHash();
            if (low != previousLow || entry.keyHigh != previousHigh || hash != previousHash)
            {
                // What is already batched must be drawn before the pass changes, or it would be
                // drawn with the next run's state.
                batch.Flush();
                channels = draw.material->SetShadowCasterPassWithShader(draw.shader, draw.subShaderIndex);
                previousLow = low;
                previousHigh = entry.keyHigh;
                previousHash = hash;
            }
            // A null channel binding skips the draw, but the run tracking above has already moved
            // on, so later entries of the run are skipped without another setup.
            if (channels != nullptr)
                batch.Add(&renderer, draw.subsetIndex, static_cast<const ChannelAssigns*>(channels),
                          info.worldMatrix, info.transformType);
        }
        batch.Flush();
        device.AssignViewMatrix(view.m_Data);
        device.AssignWorldMatrix(world.m_Data);
    }
    // Only a heap block is freed; the stack array is recognised by its address.
    if (entries != stackEntries)
        QORTA_FREE(kMemTempAlloc, entries);
}
