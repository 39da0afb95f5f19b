// The shell's entry points for its Metal displays, forwarded unchanged to the
// Metal device: surface handles over the shell's textures, the frame calls
// (begin, the frame's command buffer, completion), the back buffer and target,
// and the blit of a render texture over the drawable.
#pragma once

#include <cstdint>

class MTLCommandBuffer;
class MTLTexture;
struct RenderSurfaceBase;

// What a handle describes: width, height, samples and the flag of the shell's
// size descriptors (1: a display's buffer, treated as a back buffer).
struct MetalSurfaceSize
{
    uint32_t width;
    uint32_t height;
    int samples;
    int flag;
};

RenderSurfaceBase* WrapColorSurfaceMTL(RenderSurfaceBase* previous, MTLTexture* texture, MTLTexture* resolve,
                                       const MetalSurfaceSize& size);
RenderSurfaceBase* WrapDepthSurfaceMTL(RenderSurfaceBase* previous, MTLTexture* depth, MTLTexture* stencil,
                                       const MetalSurfaceSize& size);
RenderSurfaceBase* WrapEmptySurfaceMTL(RenderSurfaceBase* previous, bool colour, const MetalSurfaceSize& size);
void DestroySurfaceMTL(RenderSurfaceBase* surface);
void BeginFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t frame);
// The frame's command buffer (the caller owns it now), or null.
MTLCommandBuffer* TakeCommandBufferMTL();
// The command buffer being recorded (still the engine's), with its open
// render encoder ended so the shell may encode on it; null without one.
MTLCommandBuffer* MetalCurrentCommandBufferMTL();
// From the completion handler, on Metal's thread.
void FrameCompletedMTL(int32_t frame);
void SetBackBufferMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetRenderTargetMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The cameras' window becomes the drawable, the render texture is drawn over
// the target with the copy material (skipped while that slot is empty) and the
// window goes back to the render size.
void BlitToDrawableMTL(MTLTexture* texture, int renderWidth, int renderHeight, int drawableWidth, int drawableHeight);
