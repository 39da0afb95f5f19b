// OpenGL ES 2.0 render surfaces and render-target switching: the records that
// say which GL object backs a colour or depth buffer, and the lazily applied
// target set the device binds before clears and draws.
#pragma once

#include <cstdint>

class GfxDevice;

// Per-device surface state (the target records themselves are process-wide).
struct RenderSurfacesGLES20
{
};

// Binds the target set recorded last, if it is not bound yet.
void ApplyPendingRenderTargets();
// Reads what the back buffer is; true.
bool CaptureBackBufferInfo();
// Record the rectangle; GL gets it at once when the targets are applied.
void SetSurfaceViewport(int x, int y, int width, int height);
void SetSurfaceScissor(int x, int y, int width, int height);
// False when the pending colour surface is a depth-format render texture.
bool PendingColorTargetIsColor();
bool PendingTargetIsMultisampled();
// Creates the back-buffer surfaces and registers them with the device.
void RegisterBackBufferSurfacesGLES20(GfxDevice& device);
