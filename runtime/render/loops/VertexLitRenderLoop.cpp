// The vertex-lit loop: per object its vertex-lit subshader and vertex-light
// list, the sorted pass entries, and fixed-function draws batched where state allows.
#include "runtime/render/loops/VertexLitRenderLoop.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/LightmapSetup.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/lights/ForwardLights.h"
#include "runtime/render/lights/LightSetup.h"
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/loops/RenderLoopShared.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ShaderPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Only sizes the first reservation; longer light lists make the buffer grow.
constexpr size_t kVertexLightBytesPerObject = 16;

// What the collecting pass works out for a record and the drawing pass reads back. Entries share
// the record's index; those of skipped records stay zeroed, and no pass entry refers to them.
struct VertexLitObject
{
    float scale;
    float lodFade;
    // An offset and not a pointer, because the byte buffer may reallocate while later objects
    // append their lists.
    size_t lightsOffset;
    int subShaderIndex;
};

// A negative index, one past the end and an entry whose texture does not resolve all count as not
// lightmapped, which steers both the subshader choice and the pass filter.
bool IsLightmappedWithTexture(const BaseRenderer& renderer, const LightmapSettings* settings)
{
    const int index = renderer.GetLightmapIndex();
    if (settings == nullptr || index < 0 || size_t(index) >= settings->GetLightmaps().size())
        return false;
    return settings->GetLightmaps()[size_t(index)].m_Lightmap.Resolve() != nullptr;
}
} // namespace

// Each option bit the pass requires must be on in the quality settings: required 1 with quality 0
// leaves bit 1 and rejects the pass, while required 0 gets through.
bool VertexLitPassFilter(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmLightmaps)
{
    if ((requiredOptions & ~qualityOptions) != 0)
        return false;
    return VertexLitModeDrawn(lightMode, lightmapped, rgbmLightmaps);
}

// Tells whether a draw can join the batch set up for the other state. A state without lights
// matches nothing but itself, so it forces a new setup.
bool VertexLitDrawStateEquals(const VertexLitDrawState& a, const VertexLitDrawState& b)
{
    if (&a == &b)
        return true;
    if (!BatchDrawObjectEquals(a, b))
        return false;
    if (a.lights == nullptr || b.lights == nullptr || a.lights->count != b.lights->count)
        return false;
    // Compares position by position: the same lights in another order count as different.
    for (int i = 0; i < a.lights->count; ++i)
        if (a.lights->Lights()[i] != b.lights->Lights()[i])
            return false;
    return BatchDrawPassEquals(a, b);
}

// Runs in three steps: collect subshader, lights and passes per record, sort the pass entries,
// then draw them in order. Each record needs a node with a renderer, as FillRenderObjectLists
// provides, and the records must not change meanwhile, since entries refer to them by index.
void RenderVertexLitObjects(RenderLoopState& loop, const RenderObjectList& records, bool opaque,
                            const ActiveLights& activeLights, bool linear, bool clearFirst)
{
    const QualitySettings* quality = QualitySettingsPointer();
    const uint32_t qualityOptions =
        quality != nullptr && quality->GetCurrent().softVegetation ? kPassOptionSoftVegetation : 0;
    const bool rgbmLightmaps = DeviceUsesRGBMLightmaps();
    const LightmapSettings* lightmapSettings = LightmapSettingsInstance();

    // Sized up front instead of appended to, so that objects[i] belongs to records[i] even when
    // some records are skipped.
    std::vector<VertexLitObject> objects(records.size());
    std::vector<uint8_t> lightLists;
    lightLists.reserve(records.size() * kVertexLightBytesPerObject);
    std::vector<RenderPassEntry> passes;
    passes.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const QueuedRenderObject& record = records[i];
        const CulledNode& node = *record.node;
        BaseRenderer& renderer = *node.renderer;
        Tintwork::RuntimeShader* form = RuntimeShaderOrError(record.shader);
        if (form == nullptr)
            continue;
        const bool lightmapped = IsLightmappedWithTexture(renderer, lightmapSettings);
        int subShader = record.subShaderIndex;
        // Only records without a preset subshader get the shader's vertex-lit one; a replacement
        // shader's choice is kept.
        if (subShader == -1)
            subShader = form->renderPathSubShader[lightmapped ? kShaderPathVertexLitLightmapped : kShaderPathVertexLit];
        if (subShader < 0 || size_t(subShader) >= form->subShaders.size())
            continue;
        const Tintwork::SubShader& sub = *form->subShaders[size_t(subShader)];

        int candidateCount = 0;
        const int* candidates =
            loop.cullOutput != nullptr ? NodeLightCandidates(*loop.cullOutput, node, candidateCount) : nullptr;
        const ForwardLightsRenderer lightsRenderer = NodeLightsRenderer(node, renderer);
        const size_t offset = BuildVertexLitLightList(lightLists, candidates, candidateCount,
                                                      activeLights, lightsRenderer);
        objects[i] = VertexLitObject{node.info.scale, node.lodFade, offset, subShader};

        int accepted = 0;
        // Counted ahead because the first entry must already know whether a second follows; two
        // are enough to answer that.
        for (size_t p = 0; p < sub.passes.size() && accepted < 2; ++p)
            if (VertexLitPassFilter(qualityOptions, uint32_t(sub.passes[p]->lightModeFlags & 0xFFFF),
                                    sub.passes[p]->GetLightMode(), lightmapped, rgbmLightmaps))
                ++accepted;
        bool first = true;
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            if (!VertexLitPassFilter(qualityOptions, uint32_t(sub.passes[p]->lightModeFlags & 0xFFFF),
                                     sub.passes[p]->GetLightMode(), lightmapped, rgbmLightmaps))
                continue;
            // If passes 0 and 2 are accepted, the entries carry 0x30000 (first, multi, pass 0) and
            // 0x20002 (multi, pass 2).
            uint32_t info = uint32_t(p);
            if (first)
                info |= kVertexLitPassFirst;
            if (accepted >= 2)
                info |= kVertexLitPassMulti;
            first = false;
            passes.push_back(RenderPassEntry{uint32_t(i), info});
        }
    }
    SortPassEntries(passes.data(), passes.size(), records.data(),
                    opaque ? kPassOrderVertexLitOpaque : kPassOrderVertexLitTransparent);

    RenderTexture* target = loop.camera != nullptr ? loop.camera->GetTargetTexture() : nullptr;
    // On only in linear mode, and then only when drawing without a target texture or into an sRGB
    // one.
    const bool sRGBWrite = linear && (target == nullptr || target->GetSRGB());
    GfxDevice& device = CurrentGfxDevice();
    device.AssignViewMatrix(loop.worldToCamera.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    // Comes after the view matrix and sRGB switch, so the clear runs under the same settings as
    // the draws.
    if (clearFirst && loop.camera != nullptr)
        loop.camera->Clear();

    const RenderSettings* renderSettings = RenderSettingsInstance();
    static const Matrix4x4f kIdentity;
    BatchRenderer batch;
    VertexLitDrawState previous;
    const ShaderChannelBinding* channels = nullptr;
    int lastQueue = loop.queueRangeBegin;
    int callbackQueue = loop.queueRangeBegin - 1;
    for (const RenderPassEntry& entry : passes)
    {
        const QueuedRenderObject& record = records[entry.objectIndex];
        const VertexLitObject& object = objects[entry.objectIndex];
        const CulledNode& node = *record.node;
        BaseRenderer& renderer = *node.renderer;
        // Queues rise only within one layer and order, so a later layer can drop back to a lower
        // one. Only a new maximum gets here, which keeps callbacks from being run again for queues
        // already passed.
        if (record.queue > lastQueue)
        {
            // Pending draws belong to earlier queues and must be issued before the callbacks run.
            batch.Flush();
            InvokeQueueCallbacksUpTo(loop, record.queue, callbackQueue);
            lastQueue = record.queue;
        }
        const bool staticBatched = record.staticBatchKey != 0;
        // The buffer no longer grows at this point, so references into it, including the one kept
        // in previous, remain valid.
        const VertexLightsBlock& lights = VertexLightsBlockAt(lightLists, object.lightsOffset);
        VertexLitDrawState current;
        FillBatchDrawState(current, record, renderer, object.scale, object.lodFade, object.subShaderIndex,
                           int(entry.info & kPassEntryPassMask));
        current.lights = &lights;
        // An entry of an unbatched object with several passes starts a new batch even if its state
        // matches; a statically batched one may still join.
        const bool newSetUp = (!staticBatched && (entry.info & kVertexLitPassMulti) != 0) ||
                              !VertexLitDrawStateEquals(current, previous);
        if (newSetUp)
        {
            // Collected draws rely on the old setup, so they go out before it changes. previous is
            // updated only here and thus describes the open batch.
            batch.Flush();
            previous = current;
        }
        // The object's own matrix is handed to the batch below instead.
        device.AssignWorldMatrix(kIdentity.GetPtr());
        if (renderSettings != nullptr)
            renderSettings->SetupAmbient(device);
        SetObjectScaleAndLODFade(device, object.lodFade, object.scale);
        if (record.material != nullptr && record.shader != nullptr)
            renderer.ApplyBlockToStateProperties(*record.material, *record.shader, object.subShaderIndex);
        if (newSetUp)
        {
            if (lightmapSettings != nullptr)
                SetupLightmaps(*lightmapSettings, record.lightmapIndex, current.lightmapScaleOffset, true);
            SetupFixedFunctionVertexLights(device, lights.count, lights.Lights());
            // Kept across iterations, so entries that join the batch reuse the bindings. A null
            // result leaves out the whole run up to the next setup.
            channels = record.material->SetPassWithShader(current.passIndex, record.shader, object.subShaderIndex);
        }
        if (channels != nullptr)
            batch.Add(&renderer, record.subsetIndex, static_cast<const ChannelAssigns*>(channels),
                      node.info.worldMatrix, node.info.transformType);
    }
    // No later entry flushes the last batch, and it has to be drawn before sRGB writing is
    // switched off.
    batch.Flush();
    device.SetSRGBWrite(false);
    device.AssignViewMatrix(loop.worldToCamera.GetPtr());
    // Covers the callbacks not reached while drawing, such as when there were no entries at all.
    InvokeRemainingQueueCallbacks(loop, callbackQueue);
}
