// Building the opaque and transparent record lists from a camera's visible
// nodes, and the loops' sort orders over pass entries.
#include "runtime/render/loops/RenderObjectLists.h"

#include "runtime/render/BaseRenderer.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"

#include <algorithm>
#include <cmath>

namespace
{
// A material without a shader is queued with the error shader instead of being dropped. The result
// can still be null, so users of it test before reading its runtime form.
Shader* ShaderOrErrorShader(Qorta::Material& material)
{
    Shader* shader = material.GetShader();
    return shader != nullptr ? shader : ErrorShaderInstance();
}

// A negative subShader asks for the queue of the shader as a whole. Without a runtime form the
// answer is 2000, which is under the 2500 split and so lands in the opaque list.
int ShaderQueue(Shader* shader, int subShader)
{
    const Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (form == nullptr)
        return 2000;
    if (subShader < 0)
        return form->renderQueue;
    return form->GetSubShaderQueue(subShader);
}

// Null maps to 0, so two missing objects compare as equal and nothing is dereferenced.
int ObjectId(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }

// The keys the forward and vertex-lit orders share after the sorting layer,
// order and queue; forward adds the shader id and sorts static batches
// descending.
template<bool Forward>
int CompareMaterialKeys(const QueuedRenderObject& a, const QueuedRenderObject& b, uint32_t infoA, uint32_t infoB)
{
    // The two loops keep their first-pass mark in different bits, 24 and 16, so the info words
    // must come from the loop that this instantiation belongs to.
    constexpr uint32_t firstBit = Forward ? kForwardPassFirst : kVertexLitPassFirst;
    // In the opaque orders this puts the first passes of all objects in one layer, order and queue
    // ahead of any further pass there.
    if ((infoA & firstBit) != (infoB & firstBit))
        return (infoA & firstBit) != 0 ? -1 : 1;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex ? -1 : 1;
    if (a.staticBatchKey != b.staticBatchKey)
    {
        if (Forward)
            return a.staticBatchKey > b.staticBatchKey ? -1 : 1;
        return a.staticBatchKey < b.staticBatchKey ? -1 : 1;
    }
    // The batch keys are equal by now. Slot order counts only for unbatched records; members of
    // one static batch skip it, so equal materials end up adjacent whatever slot they sit in.
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex ? -1 : 1;
    if (Forward)
    {
        const int shaderA = ObjectId(a.shader), shaderB = ObjectId(b.shader);
        if (shaderA != shaderB)
            return shaderA < shaderB ? -1 : 1;
    }
    const int materialA = ObjectId(a.material), materialB = ObjectId(b.material);
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    // The mask strips the flag bits and leaves the pass index: a vertex-lit info of 0x30001
    // (first, multi) compares as pass 1.
    const uint32_t passA = infoA & kPassEntryPassMask, passB = infoB & kPassEntryPassMask;
    if (passA != passB)
        return passA < passB ? -1 : 1;
    return 0;
}

// Returns -1, 0 or 1; lower values draw first. These keys outrank distance and material in all
// four orders, so a layer is finished before the next one starts.
int CompareLayerOrderQueue(const QueuedRenderObject& a, const QueuedRenderObject& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer ? -1 : 1;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder ? -1 : 1;
    if (a.queue != b.queue)
        return a.queue < b.queue ? -1 : 1;
    return 0;
}

// Opaque entries put state ahead of distance: only entries whose material keys all match are
// ordered nearest first, so draws that can share a setup stay together.
template<bool Forward>
bool OpaqueLess(const QueuedRenderObject* records, const RenderPassEntry& ea, const RenderPassEntry& eb)
{
    const QueuedRenderObject& a = records[ea.objectIndex];
    const QueuedRenderObject& b = records[eb.objectIndex];
    int c = CompareLayerOrderQueue(a, b);
    if (c == 0)
        c = CompareMaterialKeys<Forward>(a, b, ea.info, eb.info);
    if (c != 0)
        return c < 0;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    if (a.rendererSortValue != b.rendererSortValue)
        return a.rendererSortValue > b.rendererSortValue;
    return ea.objectIndex < eb.objectIndex;
}

// Here distance outranks material, because blending needs the farther object drawn first. With
// squared distances, an object 10 units away (-100) goes before one 2 units away (-4), even if
// that separates equal materials.
template<bool Forward>
bool TransparentLess(const QueuedRenderObject* records, const RenderPassEntry& ea, const RenderPassEntry& eb)
{
    const QueuedRenderObject& a = records[ea.objectIndex];
    const QueuedRenderObject& b = records[eb.objectIndex];
    int c = CompareLayerOrderQueue(a, b);
    if (c != 0)
        return c < 0;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance < b.sortDistance;
    if (a.rendererSortValue != b.rendererSortValue)
        return a.rendererSortValue < b.rendererSortValue;
    // The passes of one object tie on everything above, so it is this step that puts its first
    // pass ahead and the rest in index order.
    c = CompareMaterialKeys<Forward>(a, b, ea.info, eb.info);
    if (c != 0)
        return c < 0;
    return ea.objectIndex < eb.objectIndex;
}
} // namespace

bool ForwardOpaqueEntryLess(const QueuedRenderObject* r, const RenderPassEntry& a, const RenderPassEntry& b)
{
    return OpaqueLess<true>(r, a, b);
}
bool ForwardTransparentEntryLess(const QueuedRenderObject* r, const RenderPassEntry& a, const RenderPassEntry& b)
{
    return TransparentLess<true>(r, a, b);
}
bool VertexLitOpaqueEntryLess(const QueuedRenderObject* r, const RenderPassEntry& a, const RenderPassEntry& b)
{
    return OpaqueLess<false>(r, a, b);
}
bool VertexLitTransparentEntryLess(const QueuedRenderObject* r, const RenderPassEntry& a, const RenderPassEntry& b)
{
    return TransparentLess<false>(r, a, b);
}

void SortPassEntries(RenderPassEntry* entries, size_t count, const QueuedRenderObject* records, PassEntryOrder order)
{
    if (count < 2)
        return;
    typedef bool (*Less)(const QueuedRenderObject*, const RenderPassEntry&, const RenderPassEntry&);
    // Indexed by the enum's value, so the rows must keep the sequence of PassEntryOrder.
    static const Less kOrders[] = {ForwardOpaqueEntryLess, ForwardTransparentEntryLess, VertexLitOpaqueEntryLess,
                                   VertexLitTransparentEntryLess};
    const Less less = kOrders[order];
    // Every order ends with the object index, so an unstable sort gives one result.
    std::sort(entries, entries + count,
              [records, less](const RenderPassEntry& a, const RenderPassEntry& b) { return less(records, a, b); });
}

// Appends without clearing the lists, and reads the state's matrix, camera position and sort mode,
// which must be set before the call. Records point at the cull output's nodes, so that array must
// neither move nor go away while the lists are in use.
void FillRenderObjectLists(RenderLoopState& state, const CameraCullOutput& cullOutput)
{
    Shader* replacement = cullOutput.replacementShader;
    const Matrix4x4f& m = state.worldToCamera;
    for (const CulledNode& node : cullOutput.nodes)
    {
        if (!std::isfinite(node.info.scale) || node.renderer == nullptr)
            continue;
        BaseRenderer& renderer = *node.renderer;
        const Vector3f& c = node.info.worldAABB.m_Center;
        // Third row of the column-major view matrix applied to the bounds centre. The camera looks
        // down negative z, so a point 5 units ahead gives -5 and a larger value is nearer.
        const float viewZ = m.m_Data[2] * c.x + m.m_Data[6] * c.y + m.m_Data[10] * c.z + m.m_Data[14];
        const Vector3f toCamera = c - state.cameraPosition;
        // Both forms grow towards the camera. The negated squared distance needs no square root:
        // an offset of (3, 0, 4) gives -25.
        const float closeness =
            state.sortByViewDepth ? viewZ
                                  : -(toCamera.x * toCamera.x + toCamera.y * toCamera.y + toCamera.z * toCamera.z);
        const float depthOffset = renderer.ReadCustomSortFlag();
        const int materialCount = renderer.ReadMaterialCount();
        const int staticBatchKey = renderer.ReadStaticBatchInfo();
        const int32_t sortingKey = renderer.GetSortingKey();
        for (int i = 0; i < materialCount; ++i)
        {
            Qorta::Material* material = renderer.ReadMaterial(i);
            // An empty slot is drawn with the shared internal material; it is left out only if
            // that is missing too.
            if (material == nullptr)
                material = Qorta::SharedInternalMaterial();
            if (material == nullptr)
                continue;
            Shader* shader = ShaderOrErrorShader(*material);
            int subShader = -1;
            if (replacement != nullptr)
            {
                // Without a tag the replacement's first subshader serves every slot. With one, the
                // value is read from the object's own shader and then looked up in the
                // replacement.
                subShader = 0;
                if (cullOutput.replacementHasTag)
                {
                    const Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
                    const int value = form != nullptr ? form->GetTag(cullOutput.replacementTag, false) : -1;
                    if (value == -1)
                        continue;
                    subShader = replacement->FindSubShaderIndexByTag(cullOutput.replacementTag, value);
                    if (subShader == -1)
                        continue;
                }
            }
            // A custom queue of 0 or more on the material wins even over a replacement shader; a
            // negative one defers to the shader that will draw.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
                queue = replacement != nullptr ? ShaderQueue(replacement, subShader) : ShaderQueue(shader, -1);
            QueuedRenderObject record;
            record.material = material;
            // Queues past the stored 16 bits (a far "Overlay+n") keep their side of the split and their order.
            record.queue = int16_t(std::clamp(queue, -32768, 32767));
            record.subsetIndex = uint16_t(renderer.ReadSubsetIndex(i));
            record.subShaderIndex = int16_t(subShader);
            record.materialIndex = uint16_t(i);
            // Keeps the low byte, so an index of -1 is stored as 255, the record's default.
            record.lightmapIndex = uint16_t(renderer.GetLightmapIndex() & 0xFF);
            record.rendererSortValue = uint16_t(renderer.ReadSortValue());
            record.staticBatchKey = staticBatchKey;
            // A positive offset makes the object sort as farther away: view z -5 with offset 2
            // gives -7. The depth stored next ignores the offset.
            record.sortDistance = closeness - depthOffset;
            record.depth = -viewZ;
            record.node = &node;
            record.shader = replacement != nullptr ? replacement : shader;
            // The key packs the layer in its low half and the order in its high half, both signed:
            // 0xFFFF0002 means layer 2, order -1.
            record.sortingLayer = int16_t(sortingKey & 0xFFFF);
            record.sortingOrder = int16_t(uint32_t(sortingKey) >> 16);
            // Tests the queue before clamping: 2500 goes to list 0, 2501 to list 1.
            state.lists[queue > kQueueSplitOpaque ? 1 : 0].push_back(record);
        }
    }
}
