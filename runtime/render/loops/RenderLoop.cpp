// The camera's render loop: lists, the opaque phase through the camera's
// path, the skybox, the opaque image-filter stage, the transparent phase and
// the depth textures; the render-queue callbacks between the loops' passes.
#include "runtime/render/loops/RenderLoop.h"

#include "runtime/gfx/CachedShaderNames.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/loops/PrePassRendering.h"
#include "runtime/render/loops/ReplacementRenderLoop.h"
#include "runtime/render/loops/VertexLitRenderLoop.h"
#include "runtime/scene/object/Object.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/ShaderPass.h"

#include <algorithm>
#include <utility>
#include <vector>

RenderLoopState* NewRenderLoopState(Camera& camera)
{
    RenderLoopState* state = new RenderLoopState();
    state->camera = &camera;
    // The state is its own texture owner by default. AddTempTexture writes through this pointer
    // without a null check, so it has to be set before the first texture is added.
    state->tempTextureOwner = state;
    return state;
}

void DeleteRenderLoopState(RenderLoopState* state)
{
    if (state != nullptr && !state->tempTextures.empty())
        state->ReleaseTempTextures();
    delete state;
}

namespace
{
// The object pointer is only compared, never followed, because it may already be dangling. The ID
// is looked up afresh, and a result other than the noted pointer means the object is gone.
bool StillThere(int instanceID, const Object* object)
{
    return Object::InstanceIDToObjectNoLock(instanceID) == object;
}
} // namespace

// Binds m_LightIDs to this object's own vector. The delegated constructor fills it in its body,
// after m_OwnLightIDs has been built. A member-wise copy would leave the reference on the source's
// vector.
ShadowMapSurvivors::ShadowMapSurvivors(const ActiveLights& lights, const Camera* camera)
    : ShadowMapSurvivors(lights, camera, m_OwnLightIDs)
{
}

ShadowMapSurvivors::ShadowMapSurvivors(const ActiveLights& lights, const Camera* camera, std::vector<int>& storage)
    : m_LightIDs(storage), m_Camera(camera), m_CameraID(camera != nullptr ? camera->GetInstanceID() : 0)
{
    // Storage lent by the caller may still hold the IDs of an earlier use.
    m_LightIDs.clear();
    m_LightIDs.reserve(lights.lights.size());
    // A null light still takes a place, as 0, so that entry i here stays paired with
    // lights.lights[i] in Recheck.
    for (const ActiveLight& active : lights.lights)
        m_LightIDs.push_back(active.light != nullptr ? active.light->GetInstanceID() : 0);
}

bool ShadowMapSurvivors::Recheck(ActiveLights& lights) const
{
    // The camera comes first: once it is gone the function leaves without touching the lights. A
    // null camera counts as nothing to check, not as destroyed.
    if (m_Camera != nullptr && !StillThere(m_CameraID, m_Camera))
        return false;
    // Only entries noted at construction have an ID to compare; lights appended since then are
    // left alone.
    const size_t count = std::min(lights.lights.size(), m_LightIDs.size());
    for (size_t i = 0; i < count; ++i)
    {
        ActiveLight& active = lights.lights[i];
        if (active.light != nullptr && !StillThere(m_LightIDs[i], active.light))
        {
            // The entry is emptied, not erased: the per-node candidate lists hold indices into
            // this array, and removing entry 2 would make index 3 mean another light.
            active.light = nullptr;
            lights.lightDestroyed = true;
        }
    }
    return true;
}

void RenderLoopState::BeginCamera(bool suppressCallbacks, bool replacementShader)
{
    // Without a camera the matrix, rectangle, position and sort flag keep their former values; the
    // flags and lists below are reset either way.
    if (camera != nullptr)
    {
        worldToCamera = camera->GetWorldToCameraMatrix();
        viewportRect = camera->CalcViewportPixelRect(false);
        cameraPosition = camera->GetPosition();
        // The transparency sort mode is not stored yet: its default follows the projection.
        sortByViewDepth = camera->GetOrthographic();
    }
    suppressQueueCallbacks = suppressCallbacks;
    hasReplacementShader = replacementShader;
    lists[0].clear();
    lists[1].clear();
    // Textures taken before the loop (the camera's depth textures) stay listed:
    // only ReleaseTempTextures empties the list, so none is left out of the pool.
}

// Runs the filter chain for one stage. True also covers having nothing to do, since false is kept
// for the destroyed camera.
bool RenderLoopState::ApplyImageFilterStage(RenderTexture* finalTarget, bool afterOpaque)
{
    if (camera == nullptr || !HasCurrentGfxDevice())
        return true;
    const bool opaqueIntermediate = camera->NeedsOpaqueIntermediate();
    if (!imageFilters.HasFilters() && !opaqueIntermediate)
        return true;
    const bool directToBackBuffer = imageFilters.HasFilters() && camera->RendersDirectToBackBuffer(opaqueIntermediate);
    if (directToBackBuffer)
    {
        // The camera drew straight into the back buffer: its image is copied
        // into the chain's source first.
        RenderTexture* target = afterOpaque ? imageFilters.GetFirstTarget()
                                            : imageFilters.GetTargetAfterOpaque(opaqueIntermediate, true);
        if (target != nullptr)
        {
            CurrentGfxDevice().MarkActiveTargetsRestoreExpected();
            const RectInt rect = RoundRectToPixels(camera->CalcViewportPixelRect(false));
            // The copy starts at the viewport's corner and is clamped to the target: a 1920x1080
            // viewport with a 1280x720 target copies 1280x720 pixels, unscaled.
            target->GrabFromActiveTarget(rect.x, rect.y, std::min(rect.width, target->GetWidth()),
                                         std::min(rect.height, target->GetHeight()));
            target->AdjustTexelHeightSign(false);
        }
    }
    // After false this object no longer exists, so the return must come before another member is
    // read.
    if (!imageFilters.Render(finalTarget, opaqueIntermediate, afterOpaque, directToBackBuffer, camera->IsUsingHDR()))
        return false;
    // What is drawn after the opaque stage has to land in the chain's next source. When drawing
    // directly to the back buffer the camera keeps its target.
    if (afterOpaque && !directToBackBuffer)
        camera->SetCurrentTarget(imageFilters.GetTargetAfterOpaque(opaqueIntermediate, false));
    return true;
}

void RenderLoopState::AddTempTexture(RenderTexture* texture)
{
    // Null is dropped here, so callers can pass on the result of a failed allocation. A texture
    // added twice is also passed to the pool's Release twice.
    if (texture != nullptr)
        tempTextureOwner->tempTextures.push_back(texture);
}

void RenderLoopState::ReleaseTempTextures()
{
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (pool != nullptr)
        for (RenderTexture* texture : tempTextures)
            pool->Release(texture);
    tempTextures.clear();
    Tintwork::ReleaseGrabPassTextures();
}

void SetObjectScaleAndLODFade(GfxDevice& device, float lodFade, float scale)
{
    device.AssignScaleParam(scale);
    device.AssignLODFade(lodFade);
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    static const CachedShaderKeyword kLODFade("ENABLE_LOD_FADE");
    const int keyword = kLODFade.Get();
    // The comparison is exact: 0.999f turns the keyword off, while 1.0f turns it on like every
    // other value.
    if (lodFade != 0.999f)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
}

void InvokeQueueCallbacksUpTo(RenderLoopState& state, int upTo, int& lastQueue)
{
    if (upTo <= lastQueue)
        return;
    const int from = lastQueue;
    // Advanced before the early return below and before callbacks run, so a suppressed stretch
    // counts as passed and no queue is visited twice in a phase.
    lastQueue = upTo;
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (state.suppressQueueCallbacks || driver == nullptr || state.cullOutput == nullptr)
        return;
    // Callbacks may register others while they draw: run those that were there.
    // The list is kept between frames, one a nesting level, since a callback
    // may render another camera (or destroy this one and its state).
    static std::vector<std::vector<Renderable*>> dueLists;
    static size_t depth = 0;
    // The first call to reach this nesting level adds its slot; later calls reuse it.
    if (dueLists.size() == depth)
        dueLists.emplace_back();
    // Moved out instead of referenced: a nested call may grow dueLists and relocate its elements
    // while this level is still iterating. The vector comes back with its old pointers, hence the
    // clear.
    std::vector<Renderable*> due = std::move(dueLists[depth]);
    ++depth;
    due.clear();
    const CameraRenderDriver::RenderableMap& renderables = driver->GetRenderables();
    // The lower bound is exclusive and the upper inclusive: with from 2000 and upTo 2450, queue
    // 2000 is skipped and 2001 to 2450 run. Queues below the phase's begin are filtered out, which
    // matters when lastQueue starts lower.
    for (auto it = renderables.upper_bound(from); it != renderables.end() && it->first <= upTo; ++it)
        if (it->first >= state.queueRangeBegin)
            due.push_back(it->second);
    // Fetched before the loop because a callback may destroy the state; nothing below reads state
    // again.
    CameraCullOutput& cullOutput = *state.cullOutput;
    for (Renderable* renderable : due)
        renderable->DrawForCamera(cullOutput);
    --depth;
    dueLists[depth] = std::move(due);
}

void InvokeRemainingQueueCallbacks(RenderLoopState& state, int& lastQueue)
{
    // The range's end is exclusive while upTo is inclusive: an end of 2501 runs callbacks through
    // queue 2500.
    InvokeQueueCallbacksUpTo(state, state.queueRangeEnd - 1, lastQueue);
}

namespace
{
// The pre-pass draws what has a pre-pass subshader; the rest goes forward
// over its image, then into the camera's depth textures. False when a
// script destroyed the camera on the way.
bool RenderPrePassThenLeftovers(RenderLoopState& state, CameraCullOutput& cullOutput, bool linear)
{
    RenderObjectList leftovers(kMemTempAlloc);
    PrePassResult result;
    // On false the state is already gone, and the local leftovers are simply discarded.
    if (!RenderLightPrePass(state, state.lists[0], leftovers, cullOutput.activeLights, linear, result))
        return false;
    if (leftovers.empty())
        return true;
    // Forward drawing receives the main shadow texture the pre-pass produced. It must come after
    // the pre-pass, whose image it draws over and which fills leftovers and result.
    if (!RenderForwardObjects(state, leftovers, true, true, result.mainShadowTexture, cullOutput.activeLights, linear,
                              false))
        return false;
    RenderDepthTexturesForList(*state.camera, result.depthTexture, result.depthNormalsTexture, leftovers.data(),
                               leftovers.size(), result.separateDepthTexture, true);
    return true;
}
} // namespace

void RunRenderLoop(RenderLoopState& state, int renderingPath, CameraCullOutput& cullOutput,
                   bool suppressQueueCallbacks)
{
    GfxDevice& device = CurrentGfxDevice();
    state.cullOutput = &cullOutput;
    state.shadowCullInfo = cullOutput.shadowCullInfo.get();
    // Read once here and put back at each exit, the early ones included; the device does not go
    // away with the camera's state.
    const bool wireframe = device.GetWireframe();
    state.BeginCamera(suppressQueueCallbacks, cullOutput.replacementShader != nullptr);
    FillRenderObjectLists(state, cullOutput);

    const bool linear = ActiveColorSpaceOrNone() == 1;
    // The range must be set before the phase draws, since the queue callbacks take their limits
    // from it.
    state.queueRangeBegin = kOpaqueQueueRangeBegin;
    state.queueRangeEnd = kOpaqueQueueRangeEnd;
    bool cameraThere = true;
    // A pre-pass request falls through to forward when there is no camera or PrePassAvailable is
    // false. The vertex-lit call reports nothing, so cameraThere stays true on that path.
    if (renderingPath == kRenderingPathVertexLit)
        RenderVertexLitObjects(state, state.lists[0], true, cullOutput.activeLights, linear, true);
    else if (renderingPath == kRenderingPathPrePass && state.camera != nullptr && PrePassAvailable())
        cameraThere = RenderPrePassThenLeftovers(state, cullOutput, linear);
    else
        cameraThere = RenderForwardObjects(state, state.lists[0], true, false, nullptr, cullOutput.activeLights,
                                           linear, true);
    if (!cameraThere)
    {
        // A caster's script destroyed the camera during a shadow map: the
        // state went with it.
        device.SetWireframe(wireframe);
        return;
    }

    // In linear colour space the skybox is drawn with sRGB conversion on write; it is switched off
    // again before the image filters run.
    device.SetSRGBWrite(linear);
    if (state.camera != nullptr && state.camera->GetClearFlags() == kCameraClearSkybox &&
        Registered<CameraSlots>().RenderSkybox != nullptr)
        Registered<CameraSlots>().RenderSkybox(*state.camera);
    device.SetSRGBWrite(false);

    if (!state.ApplyImageFilterStage(state.camera != nullptr ? state.camera->GetTargetTexture() : nullptr, true))
    {
        // A filter destroyed the camera: the state went with it.
        device.SetWireframe(wireframe);
        return;
    }

    // From here callbacks are matched against the transparent queues. The pre-pass path has no
    // transparent variant and shares the forward call below.
    state.queueRangeBegin = kTransparentQueueRangeBegin;
    state.queueRangeEnd = kTransparentQueueRangeEnd;
    if (renderingPath == kRenderingPathVertexLit)
        RenderVertexLitObjects(state, state.lists[1], false, cullOutput.activeLights, linear, false);
    else
        RenderForwardObjects(state, state.lists[1], false, false, nullptr, cullOutput.activeLights, linear, false);

    if (state.camera != nullptr)
        RenderDepthTexturesForList(*state.camera, nullptr, nullptr, state.lists[1].data(), state.lists[1].size(),
                                   false, false);

    // Both pointers borrow from the caller's cull output, while the state is kept between frames.
    // A null cullOutput also makes InvokeQueueCallbacksUpTo run no callbacks outside the loop.
    state.cullOutput = nullptr;
    state.shadowCullInfo = nullptr;
    device.SetWireframe(wireframe);
}
