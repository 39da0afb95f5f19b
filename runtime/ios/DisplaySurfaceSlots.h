// The surface operations of the engine's graphics back ends that the shell's
// display entry points forward to: one record per device (OpenGL ES 2.0,
// OpenGL ES 3.0, Metal), filled by that back end when it is linked. An empty
// slot does nothing and knows no surface size.
#pragma once

#include "runtime/gfx/GfxDeviceTypes.h"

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
};

// Tests fill a record and clear it after (assigning {} empties it).
DisplaySurfaceSlots& GetDisplaySurfaceSlots(SurfaceBackEnd backEnd);
