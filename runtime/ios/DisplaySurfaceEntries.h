// The shell's entry points for its displays' OpenGL ES surfaces: GL names
// become the engine's surface records, tied to framebuffers, made the back
// buffer; a render texture is drawn over the drawable. API codes 1 and 2 go to
// the OpenGL ES 2.0 device, every other code to the OpenGL ES 3.0 device
// (whose empty record gives no surface).
#pragma once

#include <cstdint>

struct RenderSurfaceBase;

extern "C"
{
    // The final flag is stored in the record: it marks a display's buffer
    // (the device treats it as a back buffer and never frees its GL names).
    RenderSurfaceBase* WrapColorSurfaceGLES(int api, RenderSurfaceBase* surface, uint32_t texture,
                                            uint32_t renderbuffer, int width, int height, bool is32Bit, int samples,
                                            int flag);
    RenderSurfaceBase* WrapDepthSurfaceGLES(int api, RenderSurfaceBase* surface, uint32_t texture,
                                            uint32_t renderbuffer, int width, int height, bool is24Bit, int samples,
                                            int flag);
    void DestroyColorSurfaceGLES(int api, RenderSurfaceBase* surface);
    void DestroyDepthSurfaceGLES(int api, RenderSurfaceBase* surface);
    void AttachFramebufferGLES(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    void SetBackBufferGLES(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // By the selected API: the texture enters the texture-ID map when absent,
    // the cameras' window becomes the drawable, the texture is drawn over the
    // target and the window goes back to the render size.
    void BlitToDrawableGLES(uint32_t texture, int renderWidth, int renderHeight, int drawableWidth,
                            int drawableHeight);
}
