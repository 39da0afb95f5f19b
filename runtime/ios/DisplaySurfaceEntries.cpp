/*
 * Forwards the shell's surface calls to the slot record of an OpenGL ES device. The surface
 * entries choose the record from the API code the caller passes, while the blit uses the currently
 * selected API. Slots are tested before they are called, so a device that has not filled its
 * record yields a null surface or no action. A surface should be wrapped, attached and destroyed
 * with the same code, or the calls reach different devices.
 */
#include "runtime/ios/DisplaySurfaceEntries.h"

#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/ios/EngineSettingsEntries.h"

namespace
{
const DisplaySurfaceSlots& GLDevice(int api)
{
    // Code 0 also falls to the OpenGL ES 3.0 record, since only 1 and 2 are singled out.
    return GetDisplaySurfaceSlots(api == 1 || api == 2 ? kSurfaceBackEndGLES2 : kSurfaceBackEndGLES3);
}
} // namespace

extern "C" RenderSurfaceBase* WrapColorSurfaceGLES(int api, RenderSurfaceBase* surface, uint32_t texture,
                                                   uint32_t renderbuffer, int width, int height, bool is32Bit,
                                                   int samples, int flag)
{
    const DisplaySurfaceSlots& device = GLDevice(api);
    // Null here means that no surface was made, and the record passed in has not been touched.
    if (device.WrapColorSurface == nullptr)
        return nullptr;
    return device.WrapColorSurface(surface, texture, renderbuffer, width, height, is32Bit, samples, flag != 0);
}

extern "C" RenderSurfaceBase* WrapDepthSurfaceGLES(int api, RenderSurfaceBase* surface, uint32_t texture,
                                                   uint32_t renderbuffer, int width, int height, bool is24Bit,
                                                   int samples, int flag)
{
    const DisplaySurfaceSlots& device = GLDevice(api);
    if (device.WrapDepthSurface == nullptr)
        return nullptr;
    return device.WrapDepthSurface(surface, texture, renderbuffer, width, height, is24Bit, samples, flag != 0);
}

extern "C" void DestroyColorSurfaceGLES(int api, RenderSurfaceBase* surface)
{
    if (surface != nullptr && GLDevice(api).DestroySurface != nullptr)
        GLDevice(api).DestroySurface(surface);
}

extern "C" void DestroyDepthSurfaceGLES(int api, RenderSurfaceBase* surface)
{
    // Colour and depth surfaces share one destroy slot, so the null checks there cover both.
    DestroyColorSurfaceGLES(api, surface);
}

extern "C" void AttachFramebufferGLES(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                      uint32_t framebuffer)
{
    if (GLDevice(api).AttachFramebuffer != nullptr)
        GLDevice(api).AttachFramebuffer(color, depth, framebuffer);
}

extern "C" void SetBackBufferGLES(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GLDevice(api).SetBackBuffer != nullptr)
        GLDevice(api).SetBackBuffer(color, depth);
}

extern "C" void BlitToDrawableGLES(uint32_t texture, int renderWidth, int renderHeight, int drawableWidth,
                                   int drawableHeight)
{
    const DisplaySurfaceSlots& device = GLDevice(GetSelectedRenderingApi());
    // 0 stands for no texture ID: the draw below is then skipped, but the window rectangle is
    // still set and put back.
    const int textureID = device.TextureIDForGLTexture ? device.TextureIDForGLTexture(texture) : 0;
    ScreenSlots& screen = Registered<ScreenSlots>();
    // The window must cover the drawable before the draw. With a 640x360 render size and a
    // 1280x720 drawable, it is 1280x720 during the blit and 640x360 again afterwards.
    if (screen.SetCameraWindowRect)
        screen.SetCameraWindowRect(0, 0, drawableWidth, drawableHeight);
    if (screen.BlitWithCopyMaterial && textureID != 0)
        screen.BlitWithCopyMaterial(textureID, renderWidth, renderHeight);
    // The cameras render at the render size between blits.
    if (screen.SetCameraWindowRect)
        screen.SetCameraWindowRect(0, 0, renderWidth, renderHeight);
}
