// The surface operations of the engine's graphics back ends that the shell's
// display entry points forward to: one record per device (OpenGL ES 2.0,
// OpenGL ES 3.0, Metal), filled by that back end when it is linked. An empty
// slot does nothing and knows no surface size.
#pragma once

#include "runtime/gfx/GfxDeviceTypes.h"

#include <cstdint>

enum SurfaceBackEnd
{
    kSurfaceBackEndGLES2,
    kSurfaceBackEndGLES3,
    kSurfaceBackEndMetal,
    kSurfaceBackEndCount,
};

struct DisplaySurfaceSlots
{
    // Makes the pair the device's back buffer (the GL devices also bind the
    // pair's framebuffer).
    void (*SetBackBuffer)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The surface's size in pixels; false when it cannot tell.
    bool (*GetSurfaceSize)(const RenderSurfaceBase* surface, int& width, int& height);

    // The GL devices' doors for the displays' GL objects: a texture or
    // renderbuffer becomes a surface record (the given one updated, or a new
    // one); the flag says the record stands for a display's buffer.
    RenderSurfaceBase* (*WrapColorSurface)(RenderSurfaceBase* surface, uint32_t texture, uint32_t renderbuffer,
                                           int width, int height, bool is32Bit, int samples, bool flag);
    RenderSurfaceBase* (*WrapDepthSurface)(RenderSurfaceBase* surface, uint32_t texture, uint32_t renderbuffer,
                                           int width, int height, bool is24Bit, int samples, bool flag);
    void (*DestroySurface)(RenderSurfaceBase* surface);
    // Ties the pair to the display's framebuffer.
    void (*AttachFramebuffer)(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    // The texture ID under which the GL texture is known, entered when absent.
    int (*TextureIDForGLTexture)(uint32_t texture);
};

// Tests fill a record and clear it after (assigning {} empties it).
DisplaySurfaceSlots& GetDisplaySurfaceSlots(SurfaceBackEnd backEnd);
