// What the Metal surfaces are made of and what each frame step does with
// them, as plans over the surface record: which textures exist and how they
// are described, what each engine handle wraps (when the surface is bound and
// at every frame begin), the process-wide frame counter with the numbers that
// completions report, and the order of the end-of-frame steps. The Metal
// device joins these plans to the layer's objects; nothing here calls Metal.
#pragma once

#include "Classes/DisplayManager.h"

#include <cstdint>
#include <vector>

// The Metal record: the common part, then the layer's objects as opaque
// handles (0 none), owned by the record.
struct QortaDisplaySurfaceMTL : QortaDisplaySurfaceBase
{
    uintptr_t layer;
    uintptr_t device;
    uintptr_t commandQueue;
    uintptr_t drawable;        // only between a frame's begin and end
    uintptr_t drawableTexture; // likewise
    uintptr_t renderTexture;
    uintptr_t msaaTexture;
    uintptr_t depthTexture;
    uintptr_t stencilTexture;
    uint32_t colorFormat;
    uint32_t depthFormat; // not used on Metal
};

// Metal's pixel formats and texture types as the device numbers them.
const uint32_t kMTLPixelFormatBGRA8Unorm = 80;
const uint32_t kMTLPixelFormatDepth32Float = 252;
const uint32_t kMTLPixelFormatStencil8 = 253;
const int kMTLTextureType2D = 2;
const int kMTLTextureType2DMultisample = 4;

enum MetalTextureRole
{
    kMetalNoTexture,
    kMetalDrawableTexture,
    kMetalRenderTexture,
    kMetalMsaaTexture,
    kMetalDepthTexture,
    kMetalStencilTexture,
};

struct MetalTextureDesc
{
    MetalTextureRole role;
    int textureType;
    uint32_t width, height;
    uint32_t pixelFormat;
    int sampleCount;
    const char* label; // null: none
};

// Render texture (at another size than the drawable, or for the texture
// cache, which this host lacks, so it is an ordinary texture) and the
// multisample texture, in that order; nothing when neither is needed.
std::vector<MetalTextureDesc> PlanRenderTargetMTL(const QortaDisplaySurfaceBase& surface);
// Depth and stencil at the render size; multisampled with the colour. The
// depth precision does not follow use24BitDepth.
std::vector<MetalTextureDesc> PlanDepthBufferMTL(const QortaDisplaySurfaceBase& surface);

// The size descriptors handed with the handles: (width, height, samples, flag).
struct MetalSizeDescriptor
{
    uint32_t width, height;
    int samples;
    int flag;
    bool operator==(const MetalSizeDescriptor&) const = default;
};
MetalSizeDescriptor DrawableDescriptorMTL(const QortaDisplaySurfaceBase& surface);
MetalSizeDescriptor RenderDescriptorMTL(const QortaDisplaySurfaceBase& surface);

enum MetalHandleField
{
    kMetalEngineColor,
    kMetalEngineDepth,
    kMetalSystemColor,
    kMetalSystemDepth,
};

enum MetalWrapKind
{
    kMetalWrapColor,      // a colour texture with an optional resolve texture
    kMetalWrapDepth,      // depth and stencil textures
    kMetalWrapEmptyColor, // a colour handle filled later (with the drawable)
    kMetalWrapEmptyDepth,
};

enum MetalDescriptorKind
{
    kMetalDrawableDescriptor,
    kMetalRenderDescriptor,
};

struct MetalWrap
{
    MetalHandleField field;
    MetalWrapKind kind;
    MetalTextureRole texture;
    MetalTextureRole resolve; // a depth wrap: the stencil texture
    MetalDescriptorKind descriptor;
    bool operator==(const MetalWrap&) const = default;
};

// The handles made when the surface's objects were rebuilt; the system pair
// is cleared (null) when there is no render texture.
std::vector<MetalWrap> PlanBindEngineSurfacesMTL(const QortaDisplaySurfaceMTL& surface);
// What the frame's drawable texture is wrapped into at each frame begin.
std::vector<MetalWrap> PlanBeginDisplayFrameMTL(const QortaDisplaySurfaceMTL& surface);

// The process-wide frame counter: incremented (atomically, full barrier) at
// each main-frame begin; the new value numbers the frame.
int32_t AdvanceFrameCounterMTL();
int32_t CurrentFrameCounterMTL();
void ResetFrameCounterMTLForTests();

// Main frame begin hands the engine pair, or the system pair when an engine
// handle is missing.
bool MainFrameUsesSystemPairMTL(const QortaDisplaySurfaceBase& surface);
// Main frame end: without a command buffer nothing is committed and no
// completion reported; otherwise the completion reports the frame just ended
// (the counter as read at the end, not when the completion runs).
struct MetalFrameEnd
{
    bool commit;
    int32_t completedFrame;
};
MetalFrameEnd PlanEndMainFrameMTL(bool hasCommandBuffer);

enum MetalPresentStep
{
    kMetalSetRenderTargetEngine, // the engine pair (the system pair when an engine handle is missing)
    kMetalCaptureScreenshot,
    kMetalSetBackBufferSystem,
    kMetalSetRenderTargetSystem,
    kMetalBlitToDrawable,
    kMetalFrameResolved,
};
// The end-of-frame steps of PreparePresentMTL in order. With a render texture
// the system pair must exist: a missing one fails the condition assertion.
std::vector<MetalPresentStep> PlanPreparePresentMTL(const QortaDisplaySurfaceMTL& surface, bool screenshotRequested);

// The recreation rules as Metal answers them: multisampling always exists,
// and the drawable objects are rebuilt whenever no drawable texture is held
// (always between frames).
bool MultisamplingAvailableMTL();
bool NeedsDrawableRebuildMTL(const QortaDisplaySurfaceMTL& surface, bool sizeChanged);

// ---- Over the layer's objects -------------------------------------------------------
// The record's handles are the layer's objects (CAMetalLayer, MTLDevice,
// MTLCommandQueue, CAMetalDrawable, MTLTexture), each held with a count.

// A new record's objects: the layer and device retained, a new command queue.
void InitSurfaceObjectsMTL(QortaDisplaySurfaceMTL& surface, uintptr_t layer, uintptr_t device);
// Releases every object the record holds (and its engine handles).
void ReleaseSurfaceObjectsMTL(QortaDisplaySurfaceMTL& surface);

void BuildDrawableSurfaceMTL(QortaDisplaySurfaceMTL& surface);
void ReleaseDrawableSurfaceMTL(QortaDisplaySurfaceMTL& surface);
void BuildRenderTargetMTL(QortaDisplaySurfaceMTL& surface);
void ReleaseRenderTargetMTL(QortaDisplaySurfaceMTL& surface);
void BuildDepthBufferMTL(QortaDisplaySurfaceMTL& surface);
void ReleaseDepthBufferMTL(QortaDisplaySurfaceMTL& surface);
void BindEngineSurfacesMTL(QortaDisplaySurfaceMTL& surface);
void ReleaseEngineSurfacesMTL(QortaDisplaySurfaceMTL& surface);

void BeginDisplayFrameMTL(QortaDisplaySurfaceMTL& surface);
void EndDisplayFrameMTL(QortaDisplaySurfaceMTL& surface);
void BeginMainFrameMTL(QortaDisplaySurfaceMTL& mainSurface);
void EndMainFrameMTL();
void PreparePresentMTL(QortaDisplaySurfaceMTL& surface);
void PresentMTL(QortaDisplaySurfaceMTL& surface);

// The queue the engine's Metal device submits to: the main display's, set
// when its record is made; null before.
void SetMainDisplayCommandQueueMTL(uintptr_t queue);
uintptr_t MainDisplayCommandQueueMTL();
