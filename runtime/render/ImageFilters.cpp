// The image-filter chain: insertion by component order, this frame's two
// camera-sized targets, and the ping-pong through them (the texture a filter
// read becomes the next filter's destination).
#include "runtime/render/loops/ImageFilters.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>

namespace
{
// Runs a camera's image filters as a chain in which each filter reads what the one before it
// wrote. Prepare takes two pooled targets for the frame, and Render then runs either the
// after-opaque list or the final list, the latter also returning both targets to the pool. While a
// filter runs, a shared state record tells SetBlitRenderTarget where the chain started and where
// it ends, so that blits made inside the filter get the right depth surface. Render saves that
// record and puts it back, which lets one chain run inside another.
const char kFiltersUnsupported[] =
    "can't use image filters (npot-RT are not supported or RT are disabled completely)";

ActiveImageFilterState gActiveFilterState;

bool DeviceRunsImageFilters() { return GetGfxCaps().npotRenderTextureLevel != 0 && RenderTexturesEnabled(); }

// Accepts null and a missing pool, so callers can pass target fields without checking them first.
void GiveBackToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (TempRenderTexturePool* pool = TempRenderTexturePoolInstance())
        pool->Release(texture);
}

void KeepUnflipped(RenderTexture* texture)
{
    if (texture != nullptr)
        texture->AdjustTexelHeightSign(true);
}
} // namespace

ActiveImageFilterState& GetActiveImageFilterState() { return gActiveFilterState; }

// Gives -1 for a null component, one without a game object, or one its game object does not list.
// Filters with that key sort to the front.
int ComponentIndexInGameObject(const Qorta::Component* component)
{
    Qorta::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return -1;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->ComponentAtIndex(i) == component)
            return i;
    return -1;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? afterOpaqueFilters : finalFilters;
    const int key = ComponentIndexInGameObject(filter.component);
    size_t at = 0;
    // Searches from the back for the last filter whose index is not above the new one and inserts
    // behind it. With indices 1, 3, 3, 5, a new 3 goes in just before the 5, so equals keep the
    // order in which they were added. If none qualifies, `at` stays 0 and the filter goes first.
    for (size_t i = list.size(); i-- > 0;)
        if (ComponentIndexInGameObject(list[i].component) <= key)
        {
            at = i + 1;
            break;
        }
    list.insert(list.begin() + std::ptrdiff_t(at), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // Looks through both lists, whatever the filter's afterOpaque flag says.
    for (std::vector<ImageFilter>* list : {&afterOpaqueFilters, &finalFilters})
        list->erase(std::remove(list->begin(), list->end(), filter), list->end());
}

RenderTexture* ImageFilters::AcquireTemporaryTarget(bool depth, bool hdr, bool linear, int antiAliasing)
{
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (pool == nullptr || !HasCurrentGfxDevice())
        return nullptr;
    GfxDevice& device = CurrentGfxDevice();
    const int format = hdr ? device.DefaultHDRRenderTextureFormat() : device.DefaultRenderTextureFormat();
    // sRGB conversion is requested just for non-HDR targets in linear colour space; HDR targets
    // stay linear.
    const int readWrite = !hdr && linear ? kTempRTReadWriteSRGB : kTempRTReadWriteLinear;
    RenderTexture* texture =
        pool->Acquire(-1, -1, depth ? kDepthFormat24 : kDepthFormatNone, format, 0, readWrite, antiAliasing);
    KeepUnflipped(texture);
    return texture;
}

// Swaps a texture for a non-HDR one without depth. A null texture stays null, and Render then
// acquires a fresh target itself.
RenderTexture* ImageFilters::ReplaceWithLDRTarget(RenderTexture* texture, bool linear)
{
    if (texture == nullptr)
        return nullptr;
    // Acquired before the old texture goes back, so the pool cannot answer with the very texture
    // being replaced.
    RenderTexture* replacement = AcquireTemporaryTarget(false, false, linear, 1);
    GiveBackToPool(texture);
    // The frame's fields must follow the swap, or they would keep pointing at a texture the pool
    // owns again.
    if (texture == firstTarget)
        firstTarget = replacement;
    if (texture == secondTarget)
        secondTarget = replacement;
    return replacement;
}

void ImageFilters::ReleaseTarget(RenderTexture*& slot)
{
    if (slot == nullptr)
        return;
    GiveBackToPool(slot);
    // Clears the fields that name the same texture, so that it is not given back a second time
    // later. The slot is cleared last because these comparisons need its value.
    if (firstTarget == slot)
        firstTarget = nullptr;
    if (secondTarget == slot)
        secondTarget = nullptr;
    slot = nullptr;
}

void ImageFilters::ReleaseAllTargets()
{
    GiveBackToPool(firstTarget);
    // Both fields may name one texture, which must go back just once.
    if (secondTarget != firstTarget)
        GiveBackToPool(secondTarget);
    firstTarget = secondTarget = resultTarget = nullptr;
}

void ImageFilters::Prepare(bool opaqueIntermediate, bool hdr, int antiAliasing)
{
    if (!HasFilters() && !opaqueIntermediate)
        return;
    // Without filters the intermediate only comes back through the copy
    // blit: without its shader the camera draws straight to its target.
    if (!HasFilters() && !BlitCopyAvailable())
        return;
    if (!DeviceRunsImageFilters())
    {
        // The flag lives in the shared state, so the error is logged once and not for every camera
        // and frame.
        if (!gActiveFilterState.reportedUnsupported)
        {
            LogString(kLogModeError, kFiltersUnsupported);
            gActiveFilterState.reportedUnsupported = true;
        }
        return;
    }
    // A frame whose chain was cut short (a camera destroyed mid-frame) must
    // not keep last frame's textures out of the pool.
    ReleaseAllTargets();
    const bool linear = ActiveColorSpaceOrNone() == 1;
    // The first target alone gets a depth surface, as the scene is drawn into it.
    firstTarget = AcquireTemporaryTarget(true, hdr, linear, antiAliasing);
    bool hdr2 = hdr;
    // The after-opaque chain can end in the second target, so one filter there that converts to
    // LDR is enough to make that target LDR. The first target keeps the scene's format.
    for (const ImageFilter& filter : afterOpaqueFilters)
        if (filter.transformsToLDR)
            hdr2 = false;
    secondTarget = AcquireTemporaryTarget(false, hdr2, linear, antiAliasing);
}

// Names the texture that holds the scene once the after-opaque filters have run. The condition
// must agree with the choice of destination in Render, or the final pass would read a texture the
// first pass did not write.
RenderTexture* ImageFilters::GetTargetAfterOpaque(bool opaqueIntermediate, bool directToBackBuffer) const
{
    if (!afterOpaqueFilters.empty() && (!finalFilters.empty() || opaqueIntermediate) &&
        (opaqueIntermediate || !directToBackBuffer))
        return secondTarget;
    return firstTarget;
}

namespace
{
// The colour and depth surfaces a texture (or the back buffer) is drawn into.
void ImageFilterTargetSurfaces(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    GfxDevice& device = CurrentGfxDevice();
    if (texture == nullptr)
    {
        color = device.ReadBackBufferColor();
        depth = device.ReadBackBufferDepth();
        return;
    }
    // The surfaces are fetched below, so the texture has to be created first.
    if (!texture->IsCreated())
        texture->Create();
    const ActiveImageFilterState& state = gActiveFilterState;
    RenderTexture* source = state.chainSource;
    // A filter writing to the end of the chain gets the scene's depth along with the destination's
    // colour. This needs equal sizes: a 1280x720 source lends its depth to a 1280x720 destination,
    // while a 640x360 one uses its own.
    if (state.insideFilter && source != nullptr && texture == state.finalDestination &&
        texture->GetWidth() == source->GetWidth() && texture->GetHeight() == source->GetHeight())
    {
        if (!source->IsCreated())
            source->Create();
        color = texture->GetColorSurface();
        depth = source->GetDepthSurface();
        return;
    }
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
}
} // namespace

void SetBlitRenderTarget(RenderTexture* destination, unsigned flags)
{
    if (!HasCurrentGfxDevice())
        return;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    ImageFilterTargetSurfaces(destination, color, depth);
    ApplyRenderTargets(1, &color, depth, destination, 0, -1, flags);
    RenderTexture::SetSRGBWriteForTarget(destination);
}

// Returns false when a filter destroyed this record while it ran; the caller must not touch the
// record after that.
bool ImageFilters::Render(RenderTexture* finalTarget, bool opaqueIntermediate, bool afterOpaque,
                          bool directToBackBuffer, bool hdr)
{
    if (!DeviceRunsImageFilters() || !HasCurrentGfxDevice())
        return true;
    GfxDevice& device = CurrentGfxDevice();
    const bool linear = ActiveColorSpaceOrNone() == 1;
    // Stands as the result if there turns out to be nothing to run or copy.
    resultTarget = device.GetActiveRenderTexture();

    // A copy: filters may add or remove filters (their own components) while they run.
    const std::vector<ImageFilter> list = afterOpaque ? afterOpaqueFilters : finalFilters;
    RenderTexture* source;
    RenderTexture* destination;
    if (afterOpaque)
    {
        source = firstTarget;
        destination = (!finalFilters.empty() && !directToBackBuffer) || opaqueIntermediate ? secondTarget : finalTarget;
    }
    else
    {
        destination = finalTarget;
        source = afterOpaqueFilters.empty() ? firstTarget : GetTargetAfterOpaque(opaqueIntermediate, directToBackBuffer);
    }

    ActiveImageFilterState& state = gActiveFilterState;
    const ActiveImageFilterState saved = state;
    state.insideFilter = false;
    state.chainSource = source;
    state.finalDestination = destination;
    bool alive = true;
    // The flag sits on the stack so that it can still be read once the record is gone. The pointer
    // of an outer Render is kept, to be restored or told in turn.
    bool* const outerAlive = renderAlive;
    renderAlive = &alive;

    RenderTexture* current = source;
    RenderTexture* spare = nullptr;
    RenderTexture* leftover = nullptr;
    bool stillHDR = hdr;
    const size_t count = list.size();
    // With three filters, the first reads the source and writes a new temporary, the second reads
    // that and writes back into the source, and the third reads the source and writes the
    // destination. The temporary is then `leftover` and the source is the last texture read.
    for (size_t i = 0; i < count; ++i)
    {
        const ImageFilter& filter = list[i];
        RenderTexture* written;
        if (i + 1 == count)
        {
            written = destination;
            leftover = spare;
        }
        else
        {
            // From the first converting filter on, intermediates no longer need HDR. The last
            // filter does not come here, since its destination is already fixed.
            if (filter.transformsToLDR && stillHDR)
            {
                spare = ReplaceWithLDRTarget(spare, linear);
                stillHDR = false;
            }
            if (spare == nullptr)
                spare = AcquireTemporaryTarget(false, stillHDR, linear, 1);
            written = spare;
        }

        state.insideFilter = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        ImageFilterTargetSurfaces(written, color, depth);
        // The old colour need not be loaded, so a filter cannot count on what its destination held
        // before. Scene and back buffer depth is marked to be restored instead, because it is
        // still needed.
        if (color != nullptr && !color->backBuffer)
            device.DiscardSurfaceContents(color);
        if (depth != nullptr)
        {
            RenderSurfaceBase* sourceDepth = source != nullptr ? source->GetDepthSurface() : nullptr;
            if (depth == sourceDepth || depth->backBuffer)
                device.MarkSurfaceRestoreExpected(depth);
            else
                device.DiscardSurfaceContents(depth);
        }
        // A filter removed by an earlier one (its component destroyed) is
        // not called; the chain still moves on.
        const std::vector<ImageFilter>& live = afterOpaque ? afterOpaqueFilters : finalFilters;
        // Remembered before the callback, because the fields cannot be read once the record is
        // destroyed.
        RenderTexture* const heldFirst = firstTarget;
        RenderTexture* const heldSecond = secondTarget;
        if (filter.renderCallback != nullptr && std::find(live.begin(), live.end(), filter) != live.end())
            filter.renderCallback(filter.component, current, written);
        state.insideFilter = false;
        if (!alive)
        {
            // The filter destroyed the camera, and this record with it (its
            // two targets went back then): give back the chain's own
            // temporaries and leave without touching the record.
            RenderTexture* inFlight[3] = {current, written, leftover};
            for (int t = 0; t < 3; ++t)
            {
                RenderTexture* texture = inFlight[t];
                // Two of the three may be the same texture; this keeps it from being given back
                // twice.
                const bool seen = (t > 0 && texture == inFlight[0]) || (t > 1 && texture == inFlight[1]);
                if (texture != nullptr && !seen && texture != heldFirst && texture != heldSecond &&
                    texture != destination && texture != source)
                    GiveBackToPool(texture);
            }
            // An enclosing Render on the same record must leave early as well.
            if (outerAlive != nullptr)
                *outerAlive = false;
            device.SetSRGBWrite(false);
            state.insideFilter = saved.insideFilter;
            state.chainSource = saved.chainSource;
            state.finalDestination = saved.finalDestination;
            return false;
        }

        // After the change to LDR, the texture just read goes back to the pool instead of becoming
        // the next destination, so HDR textures drop out of the ping-pong.
        if (filter.transformsToLDR && hdr && current != nullptr && !stillHDR)
        {
            ReleaseTarget(current);
            spare = nullptr;
        }
        else
        {
            spare = current;
            KeepUnflipped(spare);
        }
        current = written;
    }
    // The texture the last filter read (unless released above) is `spare` now.
    RenderTexture* lastRead = count > 0 ? spare : nullptr;

    // Without final filters nothing else would bring the intermediate image to the camera's
    // target, so it is copied there.
    if (!afterOpaque && opaqueIntermediate && finalFilters.empty())
    {
        BlitWithCopyMaterial(source, finalTarget);
        resultTarget = finalTarget;
    }
    else if (count > 0)
        resultTarget = destination;

    if (leftover == lastRead)
        leftover = nullptr;
    // The two frame targets are left to the final pass, and the destination holds the result, so
    // what goes back here is the chain's own temporaries.
    for (RenderTexture* texture : {leftover, lastRead})
        if (texture != nullptr && texture != firstTarget && texture != secondTarget && texture != destination)
            GiveBackToPool(texture);

    // After the opaque pass the targets stay, as the rest of the frame still uses them.
    if (!afterOpaque)
    {
        GiveBackToPool(firstTarget);
        firstTarget = nullptr;
        if (secondTarget != nullptr)
        {
            GiveBackToPool(secondTarget);
            // The result must not name a texture that has just gone back to the pool.
            if (resultTarget == secondTarget)
                resultTarget = nullptr;
            secondTarget = nullptr;
        }
    }
    device.SetSRGBWrite(false);
    // Restored field by field, not as a whole, so that an error report flagged in the meantime
    // stays flagged.
    state.insideFilter = saved.insideFilter;
    state.chainSource = saved.chainSource;
    state.finalDestination = saved.finalDestination;
    // `alive` is about to go out of scope, so the pointer must not keep referring to it.
    renderAlive = outerAlive;
    return true;
}
