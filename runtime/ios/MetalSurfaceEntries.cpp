/*
 * Turns the shell's calls on opaque surface handles into calls on the Metal device's records.
 * Handles come from the wrap functions and are then passed to the frame, back buffer and target
 * calls until DestroySurfaceMTL ends them. The blit works differently: it goes through the screen
 * slots and keeps one registered texture ID between calls.
 */
#include "runtime/ios/MetalSurfaceEntries.h"

#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalTextures.h"

namespace
{
// The cast checks nothing, so the handle must really point to a RenderSurfaceMetal. AsBase is the
// reverse step, and null passes through both.
RenderSurfaceMetal* AsMetalRecord(RenderSurfaceBase* surface)
{
    return reinterpret_cast<RenderSurfaceMetal*>(surface);
}

RenderSurfaceBase* AsBase(RenderSurfaceMetal* surface)
{
    return reinterpret_cast<RenderSurfaceBase*>(surface);
}

MetalSurfaceDesc DescOf(const MetalSurfaceSize& size)
{
    return MetalSurfaceDesc{int(size.width), int(size.height), size.samples, size.flag};
}

// The render texture's engine ID for the copy blit, kept while it is the same texture.
MTLTexture* gBlitTexture = nullptr;
int gBlitTextureID = 0;
} // namespace

RenderSurfaceBase* WrapColorSurfaceMTL(RenderSurfaceBase* previous, MTLTexture* texture, MTLTexture* resolve,
                                       const MetalSurfaceSize& size)
{
    return AsBase(MetalWrapColorSurface(AsMetalRecord(previous), texture, resolve, DescOf(size)));
}

RenderSurfaceBase* WrapDepthSurfaceMTL(RenderSurfaceBase* previous, MTLTexture* depth, MTLTexture* stencil,
                                       const MetalSurfaceSize& size)
{
    return AsBase(MetalWrapDepthSurface(AsMetalRecord(previous), depth, stencil, DescOf(size)));
}

RenderSurfaceBase* WrapEmptySurfaceMTL(RenderSurfaceBase* previous, bool colour, const MetalSurfaceSize& size)
{
    return AsBase(MetalWrapEmptySurface(AsMetalRecord(previous), colour, DescOf(size)));
}

void DestroySurfaceMTL(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* record = AsMetalRecord(surface);
    // A record the pass still names must not be read after it is freed.
    MetalPassState& pass = GetMetalPassState();
    // Every colour slot is compared, without stopping at the first match, because one record may
    // be bound in several. The reference makes the assignment clear the pass's own entry.
    for (RenderSurfaceMetal*& color : pass.targets.colors)
        if (color == record)
            color = nullptr;
    if (pass.targets.depth == record)
        pass.targets.depth = nullptr;
    MetalDestroyWrappedSurface(record);
}

void BeginFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t frame)
{
    // Both surfaces are dereferenced below, so a call lacking either one is dropped whole.
    if (color == nullptr || depth == nullptr)
        return;
    MetalBeginFrame(*AsMetalRecord(color), *AsMetalRecord(depth), uint32_t(frame));
}

MTLCommandBuffer* TakeCommandBufferMTL()
{
    // Metal does not allow a command buffer to be committed while an encoder on it is open, so the
    // pass ends before the buffer is handed over.
    MetalEndPass();
    return MetalTakeCommandBuffer();
}

MTLCommandBuffer* MetalCurrentCommandBufferMTL()
{
    MetalEndPass();
    return GetMetalPassState().commandBuffer;
}

void FrameCompletedMTL(int32_t frame)
{
    MetalFrameCompleted(uint32_t(frame));
}

void SetBackBufferMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color == nullptr || depth == nullptr)
        return;
    MetalSetBackBufferSurfaces(*AsMetalRecord(color), *AsMetalRecord(depth));
}

void SetRenderTargetMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceMetal* device = MetalDrawDevice();
    // Only the colour surface is required; a null depth is passed on to the device.
    if (device == nullptr || color == nullptr)
        return;
    device->BindRenderTargets(1, &color, depth, 0, 0);
}

void BlitToDrawableMTL(MTLTexture* texture, int renderWidth, int renderHeight, int drawableWidth, int drawableHeight)
{
    // Registration happens only when the texture pointer changes, so repeated blits of one texture
    // reuse its ID. The old ID is forgotten before the new one replaces it.
    if (texture != gBlitTexture)
    {
        if (gBlitTextureID != 0)
            MetalTextures::ForgetTextureID(gBlitTextureID);
        gBlitTexture = texture;
        // ID 0 means no texture: the blit is then skipped, while both window calls still run.
        gBlitTextureID = texture != nullptr ? MetalRegisterSurfaceTexture(nullptr, texture) : 0;
    }
    ScreenSlots& screen = Registered<ScreenSlots>();
    // The order matters: with a 1280x720 render size and a 1920x1080 drawable, the window is
    // 1920x1080 during the blit and 1280x720 again afterwards.
    if (screen.SetCameraWindowRect)
        screen.SetCameraWindowRect(0, 0, drawableWidth, drawableHeight);
    if (screen.BlitWithCopyMaterial && gBlitTextureID != 0)
        screen.BlitWithCopyMaterial(gBlitTextureID, renderWidth, renderHeight);
    if (screen.SetCameraWindowRect)
        screen.SetCameraWindowRect(0, 0, renderWidth, renderHeight);
}
