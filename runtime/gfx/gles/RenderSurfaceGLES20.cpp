// Render-target switching for OpenGL ES 2.0 (placeholder: targets are not
// switched, the rectangles go straight to GL).
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"

#include "runtime/gfx/gles/GLFunctions.h"

void ApplyPendingRenderTargets() {}
bool CaptureBackBufferInfo() { return true; }
void SetSurfaceViewport(int x, int y, int width, int height) { GL().glViewport(x, y, width, height); }
void SetSurfaceScissor(int x, int y, int width, int height) { GL().glScissor(x, y, width, height); }
bool PendingColorTargetIsColor() { return true; }
bool PendingTargetIsMultisampled() { return false; }
void RegisterBackBufferSurfacesGLES20(GfxDevice&) {}
