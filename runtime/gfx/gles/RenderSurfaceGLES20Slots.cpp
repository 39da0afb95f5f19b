// The OpenGL ES 2.0 device's render-surface slots over the process-wide
// target records.
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

#include "runtime/gfx/PixelBufferView.h"

// The null record makes the target code allocate one, and renderbuffer name 0 means no existing GL
// renderbuffer is handed over. Callers must allow for a null result. The unnamed int is ignored.
RenderSurfaceBase* GfxDeviceGLES20::MakeColorSurface(int textureID, int width, int height, int samples, int,
                                                     int colorFormat, int dimension, uint32_t createFlags)
{
    return RenderTargetsGLES20::MakeColorSurface(nullptr, textureID, 0, width, height, dimension, createFlags,
                                                 colorFormat, samples);
}

RenderSurfaceBase* GfxDeviceGLES20::MakeDepthSurface(int textureID, int width, int height, int samples, int,
                                                     int depthFormat, uint32_t createFlags)
{
    return RenderTargetsGLES20::MakeDepthSurface(nullptr, textureID, 0, width, height, createFlags, depthFormat,
                                                 samples);
}

// A null surface returns before the device state is touched, so releasing nothing costs nothing.
void GfxDeviceGLES20::ReleaseSurface(RenderSurfaceBase* surface)
{
    if (!surface)
        return;
    // The callee takes the pointer by reference, but the reference binds to this parameter, so a
    // change to it never reaches the caller's own pointer.
    RenderTargetsGLES20::DestroySurface(surface);
    // Deleting GL objects drops their bindings and frees their names for reuse, so state
    // remembered from before the destroy may no longer match GL.
    InvalidateState();
}

void GfxDeviceGLES20::BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                        int mipLevel, int cubeFace)
{
    // The colour mask that the blend object applies depends on the target.
    if (RenderTargetsGLES20::SetRenderTargets(count, colors, depth, mipLevel, cubeFace))
        ForgetCurrentBlendState();
}

void GfxDeviceGLES20::ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    RenderTargetsGLES20::ResolveMultisampleSurface(source, destination);
}

void GfxDeviceGLES20::DiscardSurfaceContents(RenderSurfaceBase* surface)
{
    RenderTargetsGLES20::DiscardSurfaceContents(surface);
}

// Answers from the recorded targets, which may not be bound in GL yet. The index is ignored, so
// every index gives the same surface.
RenderSurfaceBase* GfxDeviceGLES20::ReadActiveColorSurface(int)
{
    return RenderTargetsGLES20::PendingColorSurface();
}

// Zero means there is no pending colour surface; the depth surface is not consulted for a size.
int GfxDeviceGLES20::ReadActiveTargetWidth() const
{
    const RenderSurfaceBase* surface = RenderTargetsGLES20::PendingColorSurface();
    return surface != nullptr ? surface->width : 0;
}

int GfxDeviceGLES20::ReadActiveTargetHeight() const
{
    const RenderSurfaceBase* surface = RenderTargetsGLES20::PendingColorSurface();
    return surface != nullptr ? surface->height : 0;
}

RenderSurfaceBase* GfxDeviceGLES20::ReadActiveDepthSurface()
{
    return RenderTargetsGLES20::PendingDepthSurface();
}

bool GfxDeviceGLES20::ReadPixelsIntoTexture(const PixelBufferView& image, int sourceX, int sourceY, int width,
                                            int height, int destX, int destY)
{
    return RenderTargetsGLES20::ReadPixelsIntoImage(image, sourceX, sourceY, width, height, destX, destY);
}

// Only the colour handle is passed on; the depth handle is dropped.
void GfxDeviceGLES20::CopyTargetIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y,
                                                  int width, int height)
{
    RenderTargetsGLES20::CopyTargetIntoRenderTexture(color, x, y, width, height);
}

int GfxDeviceGLES20::DefaultRenderTextureFormat() const
{
    return RenderTargetsGLES20::DefaultRenderTextureFormat();
}

int GfxDeviceGLES20::DefaultHDRRenderTextureFormat() const
{
    return RenderTargetsGLES20::DefaultHDRRenderTextureFormat();
}
