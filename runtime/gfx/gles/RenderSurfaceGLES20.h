// Render surfaces of the OpenGL ES 2.0 device: the records behind colour and
// depth buffers (render textures, the screen, the shell's buffers), the
// process-wide framebuffer cache keyed by target sets, lazy target switching
// (a change is recorded; the framebuffer is bound before the next clear or
// draw), discards, resolves, copies and read-back.
#pragma once

#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

class GfxDevice;
struct PixelBufferView;

struct RenderSurfaceGLES20 : RenderSurfaceBase
{
    uint32_t flags; // colour: 2 mip maps, 4 sRGB, 0x80 automatic mip maps; depth: 8 shadow comparison
    uint8_t discardRequested;
    uint8_t clearRequested;
    uint32_t renderbuffer;
    int32_t format;             // colour: render-texture format; depth: 0 none, 1 16-bit, 2 24-bit
    int32_t dimensionOrStencil; // colour: texture dimension; depth: 1 when the buffer carries stencil
};

// The key of the framebuffer cache: sets compare member by member.
struct RenderTargetSetGLES20
{
    RenderSurfaceGLES20* colors[4];
    RenderSurfaceGLES20* depth;
    int32_t count;
    int32_t mipLevel;
    int32_t face; // -1 none

    bool operator<(const RenderTargetSetGLES20& other) const;
    bool operator==(const RenderTargetSetGLES20& other) const;
};

// Per-device surface state: the target records themselves are process-wide.
struct RenderSurfacesGLES20
{
};

// What the device's clear, draw and viewport paths call.
void ApplyPendingRenderTargets();
bool CaptureBackBufferInfo();
// Store the rectangle; GL gets it at once only while the targets are applied
// (else when they are).
void SetSurfaceViewport(int x, int y, int width, int height);
void SetSurfaceScissor(int x, int y, int width, int height);
bool PendingColorTargetIsColor();
bool PendingTargetIsMultisampled();
// Sets the process-wide records up for a new device and gives it the
// back-buffer surfaces.
void RegisterBackBufferSurfacesGLES20(GfxDevice& device);

namespace RenderTargetsGLES20
{
// Set up when a device is made: the back-buffer records start as the null
// records, the back-buffer set is pending and applied and maps to framebuffer
// 0, and the device gets the records as its back-buffer surfaces.
void Initialize(GfxDevice& device);

// Null when render textures or the format are unsupported. surface may be
// given (the shell's records); else one is allocated.
RenderSurfaceGLES20* MakeColorSurface(RenderSurfaceGLES20* surface, int textureID, uint32_t renderbuffer, int width,
                                      int height, int dimension, uint32_t flags, int format, int samples);
RenderSurfaceGLES20* MakeDepthSurface(RenderSurfaceGLES20* surface, int textureID, uint32_t renderbuffer, int width,
                                      int height, uint32_t flags, int depthFormat, int samples);
// Back-buffer surfaces are left alone; others lose their GL objects and are freed.
void DestroySurface(RenderSurfaceBase*& surface);

bool SetRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel, int face);
void ApplyPendingRenderTargets();
uint32_t FramebufferForTargets(const RenderTargetSetGLES20& set);
bool CaptureBackBufferInfo();

void SetSurfaceViewport(int x, int y, int width, int height);
void SetSurfaceScissor(int x, int y, int width, int height);

bool PendingColorTargetIsColor();
bool PendingTargetIsMultisampled();
RenderSurfaceGLES20* PendingColorSurface();
RenderSurfaceGLES20* PendingDepthSurface();
int BackBufferRenderTextureFormat();
int SurfaceRenderTextureFormat(const RenderSurfaceBase* surface);
int DefaultRenderTextureFormat();
int DefaultHDRRenderTextureFormat();

// OpenFrame marks the back buffer for clearing and makes it pending.
void MarkBackBufferForClear(bool clear);
void DiscardBackBufferDepth();
// After a lost context: every cached name is forgotten without deleting it.
void ClearFramebufferCache();

void DiscardSurfaceContents(RenderSurfaceBase* surface);
void ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination);
void CopyTargetIntoRenderTexture(RenderSurfaceBase* destination, int x, int y, int width, int height);
// Copies from the current target into an image of format 1, 3, 4, 5 or 7;
// false for other formats.
bool ReadPixelsIntoImage(const PixelBufferView& image, int x, int y, int width, int height, int destX, int destY);

// The depth and shadow-map render-texture formats: colour records of these get no storage.
bool IsDepthRenderTextureFormat(int format);
} // namespace RenderTargetsGLES20

// The shell's door: its display's buffers become surfaces, its framebuffer is
// registered for them and they become the back buffer.
RenderSurfaceBase* CreateShellColorSurface(RenderSurfaceBase* surface, uint32_t glTexture, uint32_t renderbuffer,
                                           int width, int height, bool is32Bit, int samples, bool backBuffer);
RenderSurfaceBase* CreateShellDepthSurface(RenderSurfaceBase* surface, uint32_t glTexture, uint32_t renderbuffer,
                                           int width, int height, bool is24Bit, int samples, bool backBuffer);
void DeleteShellSurface(RenderSurfaceBase* surface);
void RegisterShellFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
void SetShellBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetShellBackBufferAndClear(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The pair becomes the back buffer and its framebuffer is bound now (the
// display's framebuffer, tied to the pair beforehand).
void BindShellBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Fills the OpenGL ES 2.0 record of the shell's display-surface slots.
void RegisterDisplaySurfacesGLES20();
