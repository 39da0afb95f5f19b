// The OpenGL ES 2.0 device's render-surface slots (placeholder).
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

RenderSurfaceBase* GfxDeviceGLES20::MakeColorSurface(int, int, int, int, int, int, int, uint32_t) { return nullptr; }
RenderSurfaceBase* GfxDeviceGLES20::MakeDepthSurface(int, int, int, int, int, int, uint32_t) { return nullptr; }
void GfxDeviceGLES20::ReleaseSurface(RenderSurfaceBase*) {}
void GfxDeviceGLES20::BindRenderTargets(int, RenderSurfaceBase* const*, RenderSurfaceBase*, int, int) {}
void GfxDeviceGLES20::ResolveMultisampleSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDeviceGLES20::DiscardSurfaceContents(RenderSurfaceBase*) {}
RenderSurfaceBase* GfxDeviceGLES20::ReadActiveColorSurface(int) { return nullptr; }
RenderSurfaceBase* GfxDeviceGLES20::ReadActiveDepthSurface() { return nullptr; }
void GfxDeviceGLES20::ReadPixelsIntoTexture(int, int, int, int, int, int, int) {}
void GfxDeviceGLES20::CopyTargetIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) {}
int GfxDeviceGLES20::DefaultRenderTextureFormat() const { return 0; }
int GfxDeviceGLES20::DefaultHDRRenderTextureFormat() const { return 2; }
