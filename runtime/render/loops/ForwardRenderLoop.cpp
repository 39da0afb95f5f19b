// The forward loop: light sets, pass entries, shadow maps through their slots,
// then the sorted draws with set-ups shared and batched where state allows.
#include "runtime/render/loops/ForwardRenderLoop.h"

#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/CachedShaderNames.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "platform/ios/KeptScratch.h"
#include "runtime/render/LightmapSetup.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/ForwardLights.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightSetup.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/loops/RenderLoopShared.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPass.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

// Turns a camera's queued render objects into sorted pass entries and issues their draws, lighting
// each object from its own light set. RenderForwardObjects works out the frame-wide options, has
// AddForwardObject fill the arrays of a ForwardState for each record, sorts the entries and hands
// over to DrawForwardPasses. That renders the shadow maps first, because they change the render
// target and may run scripts, then walks the entries and sets up the device only where
// ForwardDrawStateEquals finds a difference. Light sets live in one byte array and are addressed
// by offset, so they must all be built before drawing takes pointers to them. SetShadowMapParams
// counts its calls in a shared counter, which tells the loop whether the main light's shadow
// values are still in place.
ShadowMapSlots& GetShadowMapSlots()
{
    static ShadowMapSlots slots{};
    return slots;
}

namespace
{
// Only sizes the up-front reservation of the light set array: 100 records reserve 14000 bytes. It
// is an estimate and not a limit, since the array is a vector that the light sets are appended to.
constexpr size_t kLightSetBytesPerObject = 140;
constexpr float kReceiverBoundsMargin = 0.01f;
// Counts SetShadowMapParams calls, so that a loop knows whether the values it
// set are still the ones in place.
uint64_t gShadowMapParamsWrites = 0;

// World-space bounds of the objects that receive one light's shadow. They start inverted, with min
// at plus infinity and max at minus infinity, so the first box grown into them replaces both
// corners. Until then they describe no volume, so Grow has to come before WithMargin.
struct ReceiverBounds
{
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};

    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate in a box leaves
    // that side of the bounds as it was.
    void Grow(const AABB& box)
    {
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        min = Vector3f(std::fmin(min.x, lo.x), std::fmin(min.y, lo.y), std::fmin(min.z, lo.z));
        max = Vector3f(std::fmax(max.x, hi.x), std::fmax(max.y, hi.y), std::fmax(max.z, hi.z));
    }
    // Widens each side by the margin and converts to the centre and half-size that AABB takes.
    // Corners (0,0,0) and (2,4,6) become -0.01 and (2.01, 4.01, 6.01), giving centre (1,2,3) and
    // half-size (1.01, 2.01, 3.01). A flat receiver therefore still gets a box with some
    // thickness.
    AABB WithMargin() const
    {
        const Vector3f margin(kReceiverBoundsMargin, kReceiverBoundsMargin, kReceiverBoundsMargin);
        const Vector3f lo = min - margin, hi = max + margin;
        return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
};

// One light that is to get a shadow map, with the receivers gathered for it. The texture comes
// from the temporary pool and is not released by a destructor, so each way out of
// DrawForwardPasses has to give it back through ReturnShadowTexture.
struct ShadowedLight
{
    const ActiveLight* light = nullptr;
    RenderTexture* shadowTexture = nullptr;
    Matrix4x4f shadowMatrices[4];
    ReceiverBounds receivers;
};

// Everything one forward pass works on. The pointers are borrowed from the caller; the vectors are
// swapped in from kept scratch by ForwardScratchLease, while mainShadow starts fresh with each
// state.
struct ForwardState
{
    RenderLoopState* loop = nullptr;
    const RenderObjectList* records = nullptr;
    ActiveLights* activeLights = nullptr;
    std::vector<int> liveCandidates;
    // Indexed by record index, not by draw order, so a pass entry can find both its record and its
    // object with the same number.
    std::vector<ForwardObjectEntry> objects;
    // Light blocks packed back to back, variable in length. Appending may move the storage, so
    // objects keep byte offsets and turn them into references only when needed.
    std::vector<uint8_t> lightSets;
    std::vector<RenderPassEntry> passes;
    std::vector<ShadowedLight> additionalShadows;
    std::vector<int> survivorIDs;
    ShadowedLight mainShadow;
    bool opaque = false;
    BatchRenderer* batch = nullptr;
};

// The working arrays and batch renderer of forward passes, kept between them
// (one set a nesting depth: a script a pass calls may render another camera)
// and given back emptied when a pass returns.
struct ForwardScratch
{
    std::vector<int> liveCandidates;
    std::vector<ForwardObjectEntry> objects;
    std::vector<uint8_t> lightSets;
    std::vector<RenderPassEntry> passes;
    std::vector<ShadowedLight> additionalShadows;
    std::vector<int> survivorIDs;
    BatchRenderer batch;
};

// Lends the kept arrays to a ForwardState for the length of one pass. Swapping moves only the
// vectors' storage, so capacity grown in earlier passes is reused without copying. The state must
// outlive the lease, because the destructor swaps the arrays back out of it.
class ForwardScratchLease
{
public:
    explicit ForwardScratchLease(ForwardState& state) : m_State(state)
    {
        m_Scratch->batch.Discard();
        Swap();
        m_State.batch = &m_Scratch->batch;
    }
    // The arrays are swapped back first and then cleared, which empties them but keeps their
    // capacity. This body runs before m_Scratch is destroyed, so the scratch set is already empty
    // when its own lease ends. Clearing additionalShadows drops raw texture pointers, so the
    // textures must have been returned by then.
    ~ForwardScratchLease()
    {
        Swap();
        m_Scratch->liveCandidates.clear();
        m_Scratch->objects.clear();
        m_Scratch->lightSets.clear();
        m_Scratch->passes.clear();
        m_Scratch->additionalShadows.clear();
        m_Scratch->survivorIDs.clear();
        m_Scratch->batch.Discard();
    }
    ForwardScratchLease(const ForwardScratchLease&) = delete;
    ForwardScratchLease& operator=(const ForwardScratchLease&) = delete;

private:
    // Exchanges each vector with its kept twin, so the same call both lends and takes back. A
    // vector added to the state and the scratch has to be added here and to the clears in the
    // destructor.
    void Swap()
    {
        m_State.liveCandidates.swap(m_Scratch->liveCandidates);
        m_State.objects.swap(m_Scratch->objects);
        m_State.lightSets.swap(m_Scratch->lightSets);
        m_State.passes.swap(m_Scratch->passes);
        m_State.additionalShadows.swap(m_Scratch->additionalShadows);
        m_State.survivorIDs.swap(m_Scratch->survivorIDs);
    }

    ForwardState& m_State;
    KeptScratchLease<ForwardScratch> m_Scratch;
};

// Takes the pointer by reference and nulls it, so a second call for the same light does nothing.
// That lets the early exits and the normal end of the pass both sweep over all shadowed lights.
void ReturnShadowTexture(RenderTexture*& texture)
{
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (texture != nullptr && pool != nullptr)
        pool->Release(texture);
    texture = nullptr;
}

// Separates a light that merely goes unshadowed from a camera that no longer exists: the first
// lets the pass go on, the second ends it at once.
enum class ShadowMapStep
{
    kNoMap,
    kMap,
    kCameraGone,
};

// Renders one light's shadow map through the registered slot and stores its texture and matrices
// in the entry. With no slot, no shadow cull data or a destroyed light it reports kNoMap before
// touching any keyword. The slot can run scripts, so camera and light are checked again
// afterwards, and a texture nobody will use goes straight back to the pool.
ShadowMapStep RenderLightShadowMap(ForwardState& state, ShadowedLight& shadowed, bool dualLightmapsInForward,
                                   const ShadowMapSurvivors& survivors)
{
    const ShadowMapSlots& slots = GetShadowMapSlots();
    if (slots.RenderShadowMap == nullptr || state.loop->shadowCullInfo == nullptr || shadowed.light->light == nullptr)
        return ShadowMapStep::kNoMap;
    // Only the ShadowCullData base part is copied from the loop; the fields that ShadowCascadeInfo
    // adds keep their initial values. Each light gets its own copy.
    ShadowCascadeInfo cullInfo;
    static_cast<ShadowCullData&>(cullInfo) = *state.loop->shadowCullInfo;
    // The casters' passes pick their variant by the light's keywords (a
    // point light's caster writes distances into its cube map).
    SetShadowKeywords(shadowed.light->type, shadowed.light->light->GetShadowType(), false, SoftShadowsEnabled());
    shadowed.shadowTexture = slots.RenderShadowMap(cullInfo, *shadowed.light, shadowed.receivers.WithMargin(),
                                                   !dualLightmapsInForward, shadowed.shadowMatrices);
    ResetShadowKeywords();
    // Recheck has to come before the light pointer is read again, since the scripts that ran while
    // the map was drawn may have destroyed lights or the camera.
    const bool cameraThere = survivors.Recheck(*state.activeLights);
    // A light that its casters' scripts destroyed has no use for its map.
    if (!cameraThere || shadowed.light->light == nullptr)
        ReturnShadowTexture(shadowed.shadowTexture);
    if (!cameraThere)
        return ShadowMapStep::kCameraGone;
    return shadowed.shadowTexture != nullptr ? ShadowMapStep::kMap : ShadowMapStep::kNoMap;
}

// An index outside the array counts as not gone, so such a candidate is passed on unchanged by
// LiveLightCandidates.
bool LightGone(const ActiveLights& lights, int index)
{
    return index >= 0 && size_t(index) < lights.lights.size() && lights.lights[size_t(index)].light == nullptr;
}

// The candidates without the lights destroyed earlier in the frame (by a
// caster's script while a shadow map was made): they light nothing more.
const int* LiveLightCandidates(const int* candidates, int& count, const ActiveLights& lights,
                               std::vector<int>& scratch)
{
    // The common case, with nothing destroyed, returns the caller's own array without copying.
    // Otherwise the live prefix is copied and the rest filtered: for candidates 4, 7, 9 with 7
    // destroyed, kept stops at 1, scratch starts as 4, and 9 is appended, so count becomes 2. The
    // order is kept. The result then points into scratch and holds only until the next call that
    // fills it.
    int kept = 0;
    while (kept < count && !LightGone(lights, candidates[kept]))
        ++kept;
    if (kept == count)
        return candidates;
    scratch.assign(candidates, candidates + kept);
    for (int i = kept + 1; i < count; ++i)
        if (!LightGone(lights, candidates[i]))
            scratch.push_back(candidates[i]);
    count = int(scratch.size());
    return scratch.data();
}

// The shadow map of an additional light, when one was rendered.
const ShadowedLight* FindShadowedLight(const std::vector<ShadowedLight>& shadowed, const ActiveLight* light)
{
    for (const ShadowedLight& s : shadowed)
        if (s.light == light && s.shadowTexture != nullptr)
            return &s;
    return nullptr;
}

// Collects the object's light set, passes and shadow receivers.
void AddForwardObject(ForwardState& state, uint32_t objectIndex, const ActiveLights& activeLights,
                      const ForwardLightsOptions& baseOptions, bool shadowsEnabled, bool additionalShadows,
                      bool rgbmLightmaps, uint32_t qualityOptions)
{
    const QueuedRenderObject& record = (*state.records)[objectIndex];
    const CulledNode& node = *record.node;
    BaseRenderer& renderer = *node.renderer;
    // Each early return from here to the sub-shader range check leaves the object without pass
    // entries. Its slot in state.objects keeps the default value, which is never read because no
    // entry refers to it.
    Tintwork::RuntimeShader* form = RuntimeShaderOrError(record.shader);
    if (form == nullptr)
        return;
    const bool lightmapped = renderer.IsLightmapped();
    int subShader = record.subShaderIndex;
    bool vertexLitFallback = false;
    // -1 means the record has not fixed a sub-shader. The forward one is preferred; failing that,
    // the vertex-lit one that matches the object's lightmapping is used, and vertexLitFallback
    // changes both the light set and the pass filter to suit. A record with its own sub-shader
    // index never enters the fallback.
    if (subShader == -1)
    {
        subShader = form->renderPathSubShader[kShaderPathForward];
        if (subShader == -1)
        {
            subShader = form->renderPathSubShader[lightmapped ? kShaderPathVertexLitLightmapped : kShaderPathVertexLit];
            vertexLitFallback = true;
        }
        if (subShader == -1)
            return;
    }
    if (subShader < 0 || size_t(subShader) >= form->subShaders.size())
        return;
    const Tintwork::SubShader& sub = *form->subShaders[size_t(subShader)];

    int candidateCount = 0;
    const int* candidates =
        state.loop->cullOutput != nullptr ? NodeLightCandidates(*state.loop->cullOutput, node, candidateCount) : nullptr;
    if (candidates != nullptr && activeLights.lightDestroyed)
        candidates = LiveLightCandidates(candidates, candidateCount, activeLights, state.liveCandidates);
    const ForwardLightsRenderer lightsRenderer = NodeLightsRenderer(node, renderer);
    // A copy for each object, because the three fields below depend on its lightmapping and
    // sub-shader while the rest is shared by the whole pass.
    ForwardLightsOptions options = baseOptions;
    options.lightmapped = lightmapped;
    options.vertexLit = vertexLitFallback;
    options.noAdditionalPass = !sub.hasForwardAddPass;
    const size_t lightSetOffset =
        BuildForwardLightsBlock(state.lightSets, candidates, candidateCount, activeLights, lightsRenderer, options);
    // The offset is stored and not an address, since the next object's block may move the array.
    // The reference taken below is good only within this call, which appends nothing more to it.
    state.objects[objectIndex] = ForwardObjectEntry{node.info.scale, node.lodFade, uint32_t(lightSetOffset), subShader};
    const ForwardLightsBlock& lights = ForwardLightsBlockAt(state.lightSets, lightSetOffset);

    // Only objects that receive shadows and lie in shadow range enlarge a light's receiver bounds.
    // The tests here match the ones DrawForwardPasses uses for inShadowRange.
    if (shadowsEnabled && state.loop->shadowCullInfo != nullptr &&
        IsShadowReceiverInRange(*state.loop->shadowCullInfo, node.info.worldAABB) && renderer.GetReceiveShadows())
    {
        if (lights.mainLight != nullptr && ActiveLightRendersShadows(*lights.mainLight))
        {
            // A pass has one main shadow map. The first receiver in record order whose main light
            // renders shadows picks the light; a later receiver with another main light neither
            // replaces it nor grows its bounds, and its base pass is drawn without that map.
            if (state.mainShadow.light == nullptr)
                state.mainShadow.light = lights.mainLight;
            if (state.mainShadow.light == lights.mainLight)
                state.mainShadow.receivers.Grow(node.info.worldAABB);
        }
        if (additionalShadows && sub.forwardAddShadows)
        {
            const ActiveLight* const* pixelLights = lights.Lights();
            for (int i = 0; i < lights.pixelLightCount; ++i)
            {
                const ActiveLight* light = pixelLights[i];
                if (light == nullptr || !ActiveLightRendersShadows(*light))
                    continue;
                // Each light has at most one entry, found by a linear search; more receivers only
                // grow its bounds. The pointers compare by identity because they point at the
                // frame's active lights.
                ShadowedLight* found = nullptr;
                for (ShadowedLight& shadowed : state.additionalShadows)
                    if (shadowed.light == light)
                        found = &shadowed;
                if (found != nullptr)
                {
                    found->receivers.Grow(node.info.worldAABB);
                    continue;
                }
                // Leaves out lights whose whole range lies beyond the shadow distance. The camera
                // looks along negative view z, so -viewZ is the depth in front of it. With a
                // shadow distance of 40, a light 55 ahead with range 10 starts at 45 and gets no
                // map; with range 20 it starts at 35 and does. Directional lights have no position
                // to test.
                if (light->type != kLightDirectional && light->light != nullptr)
                {
                    const Vector3f& p = light->light->GetWorldPosition();
                    const Matrix4x4f& m = state.loop->worldToCamera;
                    const float viewZ = m.m_Data[2] * p.x + m.m_Data[6] * p.y + m.m_Data[10] * p.z + m.m_Data[14];
                    if (state.loop->shadowCullInfo->shadowDistance < -viewZ - light->light->GetRange())
                        continue;
                }
                ShadowedLight shadowed;
                shadowed.light = light;
                shadowed.receivers.Grow(node.info.worldAABB);
                state.additionalShadows.push_back(shadowed);
            }
        }
    }

    // Counts the passes that will be drawn, stopping at two because only "more than one" matters.
    // It must run before the entries are made, as the first entry already carries the multi-pass
    // flag.
    int accepted = 0;
    const size_t passCount = sub.passes.size();
    for (size_t p = 0; p < passCount && accepted < 2; ++p)
    {
        const Tintwork::ShaderPass& pass = *sub.passes[p];
        if (ForwardPassFilter(qualityOptions, uint32_t(pass.lightModeFlags & 0xFFFF), pass.GetLightMode(), lightmapped,
                              rgbmLightmaps, vertexLitFallback, lights.pixelLightCount > 0))
            ++accepted;
    }
    bool first = true;
    // The filter takes the same arguments as in the count above; if the two differed, the
    // multi-pass flag would no longer match the entries that are made.
    for (size_t p = 0; p < passCount; ++p)
    {
        const Tintwork::ShaderPass& pass = *sub.passes[p];
        const int lightMode = pass.GetLightMode();
        if (!ForwardPassFilter(qualityOptions, uint32_t(pass.lightModeFlags & 0xFFFF), lightMode, lightmapped,
                               rgbmLightmaps, vertexLitFallback, lights.pixelLightCount > 0))
            continue;
        // Packs the pass index into the low bits and the light mode above it, with the flags added
        // below. DrawForwardPasses takes them apart with the same shift and mask.
        uint32_t info = uint32_t(p) | uint32_t(lightMode) << kPassEntryLightModeShift;
        if (first)
            info |= kForwardPassFirst;
        if (accepted >= 2)
            info |= kForwardPassMulti;
        first = false;
        state.passes.push_back(RenderPassEntry{objectIndex, info});
    }
}

// False when a caster's script destroyed the camera during a shadow map.
bool DrawForwardPasses(ForwardState& state, bool leftoverMode, bool sRGBWrite, bool clearFirst)
{
    GfxDevice& device = CurrentGfxDevice();
    RenderLoopState& loop = *state.loop;
    ResetShadowKeywords();
    // The additional lights narrow the scissor to their screen rectangle, so the caller's
    // rectangle and on/off state are kept here to be put back after each such light and at the
    // end.
    int savedScissor[4];
    const bool scissorWasOn = device.QueryScissorEnabled();
    device.ReadScissorRect(savedScissor);

    const bool softShadows = SoftShadowsEnabled();
    const LightmapSettings* shadowLightmaps = LightmapSettingsInstance();
    const bool dualInForward = shadowLightmaps != nullptr && shadowLightmaps->UsesDualLightmapsInForward();
    // anyShadowMap says that a shadow map was attempted and the camera's target may have been
    // replaced; anyShadowInUse says that a map really came out of it. They can differ, and only
    // the second makes receivers check their shadow range.
    bool anyShadowMap = false;
    // Built only when a shadow map is wanted, and before the first one is rendered, so that it
    // knows the lights and camera as they were before any caster's script ran.
    std::optional<ShadowMapSurvivors> survivors;
    if (state.mainShadow.light != nullptr || !state.additionalShadows.empty())
        survivors.emplace(*state.activeLights, loop.camera, state.survivorIDs);
    // The way out once the camera is gone: it gives back every texture made so far, resets the
    // keywords and returns false without touching the camera. Entries without a texture are
    // skipped by ReturnShadowTexture.
    const auto cameraGone = [&state] {
        ReturnShadowTexture(state.mainShadow.shadowTexture);
        for (ShadowedLight& shadowed : state.additionalShadows)
            ReturnShadowTexture(shadowed.shadowTexture);
        ResetShadowKeywords();
        return false;
    };
    if (state.mainShadow.light != nullptr)
    {
        // Set from the slot's presence and not from the result, because a render that yields no
        // map may still have changed the target, which then has to be set up again.
        anyShadowMap = GetShadowMapSlots().RenderShadowMap != nullptr;
        const ShadowMapStep step = RenderLightShadowMap(state, state.mainShadow, dualInForward, *survivors);
        if (step == ShadowMapStep::kCameraGone)
            return cameraGone();
        // A null light here makes the base passes draw unshadowed. Additional lights keep their
        // entry instead, and FindShadowedLight passes over those without a texture.
        if (step == ShadowMapStep::kNoMap)
            state.mainShadow.light = nullptr;
    }
    bool anyShadowInUse = state.mainShadow.light != nullptr;
    for (ShadowedLight& shadowed : state.additionalShadows)
    {
        anyShadowMap = anyShadowMap || GetShadowMapSlots().RenderShadowMap != nullptr;
        const ShadowMapStep step = RenderLightShadowMap(state, shadowed, false, *survivors);
        if (step == ShadowMapStep::kCameraGone)
            return cameraGone();
        anyShadowInUse = step == ShadowMapStep::kMap || anyShadowInUse;
    }
    // A later light's casters may have destroyed the main light.
    if (state.mainShadow.light != nullptr && state.mainShadow.light->light == nullptr)
    {
        ReturnShadowTexture(state.mainShadow.shadowTexture);
        state.mainShadow.light = nullptr;
    }
    // Shadow maps were drawn into their own targets with the light's views:
    // back to the camera's target, viewport and projection.
    if (anyShadowMap && loop.camera != nullptr)
    {
        // Has to come before the view matrix, the sRGB state and the clear below, which would
        // otherwise apply to the last shadow map's target.
        loop.camera->SetupRender(kRenderFlagSetRenderTarget);
        ResetShadowKeywords();
    }

    device.AssignViewMatrix(loop.worldToCamera.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    if (clearFirst && loop.camera != nullptr)
        loop.camera->Clear();
    else
        device.MarkActiveTargetsRestoreExpected();

    const RenderObjectList& records = *state.records;
    const LightmapSettings* lightmapSettings = LightmapSettingsInstance();
    // The ambient every draw assigns, worked out once (the colour-space
    // question behind it is a settings lookup) and again after the queue
    // callbacks, whose scripts may change it.
    std::optional<ColorRGBAf> ambient;
    const auto refreshAmbient = [&ambient] {
        const RenderSettings* renderSettings = RenderSettingsInstance();
        ambient.reset();
        if (renderSettings != nullptr)
            ambient = renderSettings->GetDeviceAmbient();
    };
    refreshAmbient();
    BatchRenderer& batch = *state.batch;
    // Starts with a null material and shader, so the first entry that has them compares unequal
    // and is set up in full.
    ForwardDrawState previous;
    // Kept from one entry to the next: an entry that shares the previous set-up reuses the
    // channels of that SetPassWithShader call. Null means the pass could not be set, and the
    // entries sharing it are not added to the batch either.
    const ShaderChannelBinding* channels = nullptr;
    int lastQueue = loop.queueRangeBegin;
    int callbackQueue = loop.queueRangeBegin - 1;
    static const Matrix4x4f kIdentity;
    const float zeroSH[27] = {};
    // The main light's shadow values are the same for every receiver's base
    // pass: set at the first and again only after something else wrote over
    // them (an additional light's shadowed pass or a nested camera's, counted
    // by SetShadowMapParams; the queue callbacks' scripts). 0: not set.
    uint64_t mainShadowParamsWrite = 0;

    for (const RenderPassEntry& entry : state.passes)
    {
        const QueuedRenderObject& record = records[entry.objectIndex];
        const ForwardObjectEntry& object = state.objects[entry.objectIndex];
        const CulledNode& node = *record.node;
        BaseRenderer& renderer = *node.renderer;
        // The batch is sent before the callbacks run, so that earlier queues are drawn ahead of
        // whatever the scripts draw or change. Values cached before the callbacks, the ambient and
        // the main shadow parameters, are then renewed.
        if (record.queue > lastQueue)
        {
            batch.Flush();
            InvokeQueueCallbacksUpTo(loop, record.queue, callbackQueue);
            refreshAmbient();
            mainShadowParamsWrite = 0;
            lastQueue = record.queue;
        }
        const ForwardLightsBlock& lights = ForwardLightsBlockAt(state.lightSets, object.lightSetOffset);
        const int lightMode = int(entry.info >> kPassEntryLightModeShift & 0xFF);
        const int passIndex = int(entry.info & kPassEntryPassMask);
        const bool staticBatched = record.staticBatchKey != 0;

        ForwardDrawState current;
        FillBatchDrawState(current, record, renderer, object.scale, object.lodFade, object.subShaderIndex, passIndex);
        current.lightMode = lightMode;
        current.lightSet = &lights;
        // Stays 0 when no shadow map is in use, so that objects inside and outside the shadow
        // range can still share a batch. With a map in use the two need different keywords and
        // must not merge.
        current.inShadowRange = 0;
        if (anyShadowInUse && renderer.GetReceiveShadows() && loop.shadowCullInfo != nullptr)
            current.inShadowRange = IsShadowReceiverInRange(*loop.shadowCullInfo, node.info.worldAABB) ? 1 : 0;

        // Equal state saves the set-up but does not by itself allow merging. A pending batch is
        // still sent for objects that are not static batched when this is the leftover mode, when
        // the object has several passes, or when it casts shadows while the main light has a map.
        // Additive passes skip the comparison, since each of their lights needs its own set-up.
        bool setUp = true;
        if (lightMode != kPassLightModeForwardAdd && ForwardDrawStateEquals(current, previous))
        {
            setUp = false;
            const bool multiPass = (entry.info & kForwardPassMulti) != 0;
            if (!staticBatched &&
                (leftoverMode || multiPass || (state.mainShadow.light != nullptr && renderer.GetCastShadows())))
                batch.Flush();
        }
        else
        {
            // What is pending was recorded under the old state and has to be drawn before any of
            // the calls below change the device.
            batch.Flush();
            previous = current;
        }

        if (ambient)
            device.AssignAmbient(*ambient);
        // These values are assigned for each entry, even when the pass set-up is shared.
        SetObjectScaleAndLODFade(device, object.lodFade, object.scale);
        if (record.material != nullptr && record.shader != nullptr)
            renderer.ApplyBlockToStateProperties(*record.material, *record.shader, object.subShaderIndex);

        if (lightMode == kPassLightModeForwardAdd)
        {
            // Draws the object once for each pixel light, straight to the device and not through
            // the batch, which was flushed above. Lights destroyed since the light set was built
            // are skipped.
            const ActiveLight* const* pixelLights = lights.Lights();
            for (int i = 0; i < lights.pixelLightCount; ++i)
            {
                const ActiveLight* light = pixelLights[i];
                if (light == nullptr || light->light == nullptr)
                    continue;
                // Only the last pixel light fades; the others count in full. With three lights the
                // fades are 1, 1 and lastPixelLightFade, so a light near the end of the list can
                // change without a jump.
                const float fade = i == lights.pixelLightCount - 1 ? lights.lastPixelLightFade : 1.0f;
                SetupAdditionalLightPass(device, *light->light, fade);
                const bool directional = light->type == kLightDirectional;
                if (!directional)
                    SetLightScissorRect(light->screenRect, loop.viewportRect, false, device);
                // A light without a rendered shadow map draws unshadowed.
                const ShadowedLight* shadowed =
                    current.inShadowRange == 1 && light->castsShadows && loop.camera != nullptr
                        ? FindShadowedLight(state.additionalShadows, light)
                        : nullptr;
                if (shadowed != nullptr)
                {
                    // Writes over the main light's shadow values and raises the counter, which
                    // makes the next shadowed base pass set its own again. The keywords must be in
                    // place before SetPassWithShader, which picks the shader variant by them.
                    SetShadowMapParams(*loop.camera, *light->light, *shadowed->shadowTexture,
                                       shadowed->shadowMatrices[0], false);
                    SetShadowKeywords(light->type, light->light->GetShadowType(), false, softShadows);
                }
                const ShaderChannelBinding* bound =
                    record.material->SetPassWithShader(passIndex, record.shader, object.subShaderIndex);
                if (bound != nullptr)
                {
                    AssignDeviceWorldMatrix(node.info.worldMatrix, node.info.transformType);
                    renderer.RenderSubsetWithChannels(record.subsetIndex, static_cast<const ChannelAssigns&>(*bound));
                }
                // Reset for each light, so that a following light without a map does not draw with
                // this one's shadow variant.
                if (shadowed != nullptr)
                    ResetShadowKeywords();
                if (!directional)
                    RestoreScissorRect(scissorWasOn ? 1 : 0,
                                       RectInt{savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]},
                                       device);
            }
            // The next pass sets itself up again.
            previous = ForwardDrawState();
            continue;
        }

        // Lights, lightmaps and shadow values go in before SetPassWithShader at the end of this
        // block. The world matrix is set to identity here; the object's own matrix reaches the
        // device through batch.Add.
        if (setUp)
        {
            switch (lightMode)
            {
            case kPassLightModeVertex:
            case kPassLightModeVertexLM:
            case kPassLightModeVertexLMRGBM:
                device.AssignWorldMatrix(kIdentity.GetPtr());
                if (lightmapSettings != nullptr)
                    SetupLightmaps(*lightmapSettings, record.lightmapIndex, current.lightmapScaleOffset, true);
                SetupFixedFunctionVertexLights(device, lights.vertexLightCount, lights.VertexLights());
                break;
            case kPassLightModeForwardBase:
                device.AssignWorldMatrix(kIdentity.GetPtr());
                SetupForwardBaseLights(device, lights);
                if (lightmapSettings != nullptr)
                    SetupLightmaps(*lightmapSettings, record.lightmapIndex, current.lightmapScaleOffset, false);
                // The object's main light must be the one the map was made for. Objects with
                // another main light keep the keywords off and draw unshadowed, even within range.
                if (current.inShadowRange == 1 && state.mainShadow.light != nullptr &&
                    lights.mainLight == state.mainShadow.light && state.mainShadow.shadowTexture != nullptr &&
                    loop.camera != nullptr && lights.mainLight->light != nullptr)
                {
                    const Light& light = *lights.mainLight->light;
                    // The first shadowed base pass stores, say, write 1. If an additional light
                    // then sets its own values, the counter is 2, the comparison fails and the
                    // main values are set again as write 3. While nobody else writes, all later
                    // receivers skip the call.
                    if (mainShadowParamsWrite == 0 || mainShadowParamsWrite != gShadowMapParamsWrites)
                    {
                        SetShadowMapParams(*loop.camera, light, *state.mainShadow.shadowTexture,
                                           state.mainShadow.shadowMatrices[0], dualInForward);
                        mainShadowParamsWrite = gShadowMapParamsWrites;
                    }
                    // Set for each set-up even when the parameters are kept, because the keywords
                    // are reset after every base pass entry.
                    SetShadowKeywords(lights.mainLight->type, light.GetShadowType(), true, softShadows);
                }
                break;
            // Modes without lighting of their own, such as the always-drawn pass: lights are
            // switched off and the SH constants zeroed so that nothing stays over from the
            // previous object.
            default:
                device.SwitchOffLightsFrom(0);
                SetSHConstants(device, zeroSH);
                if (lightmapSettings != nullptr)
                    SetupLightmaps(*lightmapSettings, record.lightmapIndex, current.lightmapScaleOffset, false);
                break;
            }
            channels = record.material->SetPassWithShader(passIndex, record.shader, object.subShaderIndex);
        }
        if (channels != nullptr)
            batch.Add(&renderer, record.subsetIndex, static_cast<const ChannelAssigns*>(channels),
                      node.info.worldMatrix, node.info.transformType);
        if (lightMode == kPassLightModeForwardBase)
            ResetShadowKeywords();
    }

    // The last batch may still sample the main shadow map and belongs inside the current scissor,
    // so it is sent before the scissor is restored and the textures go back to the pool.
    batch.Flush();
    ResetShadowKeywords();
    RestoreScissorRect(scissorWasOn ? 1 : 0, RectInt{savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]},
                       device);
    ReturnShadowTexture(state.mainShadow.shadowTexture);
    for (ShadowedLight& shadowed : state.additionalShadows)
        ReturnShadowTexture(shadowed.shadowTexture);
    // Runs the callbacks for queues after the last drawn object. The view matrix is assigned again
    // below, since their scripts may have changed it.
    InvokeRemainingQueueCallbacks(loop, callbackQueue);
    device.SetSRGBWrite(false);
    device.AssignViewMatrix(loop.worldToCamera.GetPtr());
    return true;
}
} // namespace

// Publishes one light's shadow map to the shaders: matrix, texture, fade and filter offsets. These
// are global values and the last call wins, so a caller has to draw before another light calls
// this. The keywords are set separately.
void SetShadowMapParams(Camera& camera, const Light& light, RenderTexture& shadowTexture,
                        const Matrix4x4f& shadowMatrix, bool noShadowFadeInZW)
{
    static const CachedPropertyName kWorld2Shadow("_World2Shadow"), kShadowMapTexture("_ShadowMapTexture"),
        kLightPositionRange("_LightPositionRange"), kLightmapFade("qorta_LightmapFade"),
        kLightShadowData("_LightShadowData"), kShadowFadeCenterAndType("qorta_ShadowFadeCenterAndType"),
        kShadowOffsets[4] = {CachedPropertyName("_ShadowOffsets0"), CachedPropertyName("_ShadowOffsets1"),
                             CachedPropertyName("_ShadowOffsets2"), CachedPropertyName("_ShadowOffsets3")};
    // Raised before anything is written. The first call makes it 1, so 0 is free to mean "not set"
    // in DrawForwardPasses.
    ++gShadowMapParamsWrites;
    GfxDevice& device = CurrentGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const FastPropertyName world2Shadow = kWorld2Shadow.Get();
    if (world2Shadow.IsBuiltinMatrix())
        values.SetMatrixParam(world2Shadow.BuiltinIndex(), shadowMatrix);
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetTextureProperty(kShadowMapTexture.Get(), &shadowTexture);
    // Position in xyz and the inverse of the range in w, so a shader can scale distances by a
    // multiplication: range 10 gives 0.1. A range of 0 gives 0 instead of a division by zero.
    if (light.GetType() == kLightPoint)
    {
        const Vector3f& p = light.GetWorldPosition();
        const float range = light.GetRange();
        SetBuiltinVectorByName(values, kLightPositionRange,
                               Vector4f(p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 0.0f));
    }
    float fade[4], centerAndType[4];
    ComputeShadowFadeParams(camera, light.GetShadowSettings().m_Strength, fade, centerAndType);
    SetBuiltinVectorByName(values, kLightmapFade, Vector4f(fade[0], fade[1], fade[2], fade[3]));
    // The fade scale and offset in z and w are zeroed for the main light when dual lightmaps are
    // used in forward; qorta_LightmapFade above still carries all four values.
    SetBuiltinVectorByName(values, kLightShadowData,
                           noShadowFadeInZW ? Vector4f(fade[0], fade[1], 0.0f, 0.0f)
                                            : Vector4f(fade[0], fade[1], fade[2], fade[3]));
    SetBuiltinVectorByName(values, kShadowFadeCenterAndType,
                           Vector4f(centerAndType[0], centerAndType[1], centerAndType[2], centerAndType[3]));
    // Half a texel in each direction, giving the four diagonal sample positions around a point. A
    // map 1024 wide gives h = 0.5 / 1024, about 0.00049. A size of 0 gives no offset.
    const int width = shadowTexture.GetWidth(), height = shadowTexture.GetHeight();
    const float h = width > 0 ? 0.5f / float(width) : 0.0f;
    const float v = height > 0 ? 0.5f / float(height) : 0.0f;
    SetBuiltinVectorByName(values, kShadowOffsets[0], Vector4f(-h, -v, 0, 0));
    SetBuiltinVectorByName(values, kShadowOffsets[1], Vector4f(h, -v, 0, 0));
    SetBuiltinVectorByName(values, kShadowOffsets[2], Vector4f(-h, v, 0, 0));
    SetBuiltinVectorByName(values, kShadowOffsets[3], Vector4f(h, v, 0, 0));
}

// Decides whether a pass is drawn for an object. AddForwardObject calls it twice with equal
// arguments and relies on equal answers, so it must depend on nothing but its parameters.
bool ForwardPassFilter(uint32_t qualityOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                       bool rgbmLightmaps, bool vertexLitFallback, bool hasPixelLights)
{
    // Every option bit the pass requires has to be on in the quality options. A pass requiring 1
    // with options 0 leaves 1 & ~0 = 1 and is dropped; a pass requiring 0 passes at any quality.
    if ((requiredOptions & ~qualityOptions) != 0)
        return false;
    if (vertexLitFallback)
        return VertexLitModeDrawn(lightMode, lightmapped, rgbmLightmaps);
    switch (lightMode)
    {
    case kPassLightModeAlways:
    case kPassLightModeForwardBase: return true;
    // Without pixel lights the additive pass would loop over nothing, so it gets no entry and does
    // not count towards the multi-pass flag.
    case kPassLightModeForwardAdd: return hasPixelLights;
    default: return false;
    }
}

// True when b can be drawn with the device set up for a. The cheap comparisons that differ most
// often come first, the light lists and SH values later. Any new value that the set-up in
// DrawForwardPasses depends on has to be compared here, or draws would take over the wrong state.
bool ForwardDrawStateEquals(const ForwardDrawState& a, const ForwardDrawState& b)
{
    if (&a == &b)
        return true;
    if (!BatchDrawObjectEquals(a, b))
        return false;
    // A state with no light set equals nothing but itself, so a freshly reset previous state
    // forces a set-up.
    if (a.lightSet == nullptr || b.lightSet == nullptr)
        return false;
    const ForwardLightsBlock& la = *a.lightSet;
    const ForwardLightsBlock& lb = *b.lightSet;
    if (la.mainLight != lb.mainLight || la.pixelLightCount != lb.pixelLightCount ||
        la.vertexLightCount != lb.vertexLightCount)
        return false;
    const int lightCount = la.pixelLightCount + la.vertexLightCount;
    // Pixel lights and vertex lights lie in one array, so a single loop covers both once the
    // counts match. Lights are compared by address and position: the same lights in another order
    // count as different.
    for (int i = 0; i < lightCount; ++i)
        if (la.Lights()[i] != lb.Lights()[i])
            return false;
    // Compared bit for bit, so 0.0 and -0.0 count as different; the cost is only an extra set-up.
    if (std::memcmp(la.sh, lb.sh, sizeof(la.sh)) != 0)
        return false;
    // Fades within a millionth of each other count as equal, so rounding differences alone do not
    // split a batch.
    if (std::fabs(la.lastPixelLightFade - lb.lastPixelLightFade) > 1e-6f ||
        std::fabs(la.lastVertexLightFade - lb.lastVertexLightFade) > 1e-6f)
        return false;
    return a.lightMode == b.lightMode && a.inShadowRange == b.inShadowRange && BatchDrawPassEquals(a, b);
}

// Returns false only when the camera was destroyed while shadow maps were rendered. The caller
// must not use the camera after that.
bool RenderForwardObjects(RenderLoopState& loop, const RenderObjectList& records, bool opaque, bool leftoverMode,
                          RenderTexture* prePassShadowTexture, ActiveLights& activeLights, bool linear,
                          bool clearFirst)
{
    (void)prePassShadowTexture; // the deferred pre-pass does not exist yet
    const QualitySettings* quality = QualitySettingsPointer();
    const QualitySetting* level = quality != nullptr ? &quality->GetCurrent() : nullptr;
    // Transparent passes draw without shadow maps. A null level makes this false, and the distance
    // test below reads level only after this has been true.
    const bool shadowsPossible = opaque && SupportsShadows() && level != nullptr && level->shadows != 0;
    const bool shadowsEnabled = shadowsPossible && level->shadowDistance > 0.0f;
    const bool rgbmLightmaps = DeviceUsesRGBMLightmaps();
    const uint32_t qualityOptions = level != nullptr && level->softVegetation ? kPassOptionSoftVegetation : 0;

    const LightmapSettings* lightmapSettings = LightmapSettingsInstance();
    const RenderSettings* renderSettings = RenderSettingsInstance();
    ForwardLightsOptions baseOptions;
    baseOptions.dualLightmaps = lightmapSettings != nullptr && lightmapSettings->GetLightmapsMode() == 1;
    // Without quality settings no light is allowed as a pixel light through this limit.
    baseOptions.pixelLightLimit = level != nullptr ? level->pixelLightCount : 0;
    ColorRGBAf ambient = renderSettings != nullptr ? renderSettings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 1);
    // Converts the colour channels for linear rendering and leaves alpha as it is. Black is used
    // when there are no render settings.
    if (linear)
        ambient = ColorRGBAf(GammaToLinearChannel(ambient.r), GammaToLinearChannel(ambient.g),
                             GammaToLinearChannel(ambient.b), ambient.a);
    baseOptions.ambient = ambient;

    // Declared before the lease, so that it is destroyed after it and the lease can still swap the
    // arrays back. All early and normal returns below go through that destructor.
    ForwardState state;
    const ForwardScratchLease lease(state);
    state.loop = &loop;
    state.records = &records;
    state.activeLights = &activeLights;
    state.opaque = opaque;
    // The array was emptied by the previous lease, so resizing gives every record a default entry,
    // including those AddForwardObject returns from early.
    state.objects.resize(records.size());
    state.lightSets.reserve(records.size() * kLightSetBytesPerObject);
    state.passes.reserve(records.size());
    // All objects are collected before anything is drawn: the shadow maps need the bounds of all
    // receivers, and the light set array must stop growing before the draw states point into it.
    for (size_t i = 0; i < records.size(); ++i)
        AddForwardObject(state, uint32_t(i), activeLights, baseOptions, shadowsEnabled, shadowsEnabled,
                         rgbmLightmaps, qualityOptions);
    // Objects that draw nothing keep their slot so entries index records directly.
    SortPassEntries(state.passes.data(), state.passes.size(), records.data(),
                    opaque ? kPassOrderForwardOpaque : kPassOrderForwardTransparent);
    // A null target is the back buffer, which counts as able to take sRGB writes in linear
    // rendering; a render texture has to be marked as sRGB for the conversion to be switched on.
    RenderTexture* target = loop.camera != nullptr ? loop.camera->GetTargetTexture() : nullptr;
    const bool sRGBWrite = linear && (target == nullptr || target->GetSRGB());
    return DrawForwardPasses(state, leftoverMode, sRGBWrite, clearFirst);
}
