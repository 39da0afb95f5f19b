// The Metal device's frame and render-pass life cycle: one process-wide pass
// state with the current targets, the frame's command buffer and the open
// render encoder. Targets are installed without an encoder; the first
// operation that needs one opens it, and every change of targets ends it.
#pragma once

#include "runtime/gfx/RenderSurfaceBase.h"

#include <cstdint>

class MTLCommandBuffer;
class MTLCommandQueue;
class MTLRenderCommandEncoder;
class MTLTexture;

// What the pass code reads of a Metal render surface. It extends the handle
// the engine passes around, so the engine's own reads of that handle (size,
// the back-buffer mark) find these surfaces' values.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    RenderSurfaceMetal() : RenderSurfaceBase{} { samples = 1; }

    // Flag bits: both of these ask for mipmaps after rendering.
    static constexpr uint32_t kFlagMipmapsAfterRendering = (1u << 1) | (1u << 7);
    static constexpr uint32_t kFlagColor = 1u << 0;
    static constexpr uint32_t kFlagMipmaps = 1u << 1;
    static constexpr uint32_t kFlagSRGB = 1u << 2;
    static constexpr uint32_t kFlagNoTexture = 1u << 6;
    // Load state: the contents need not be loaded.
    static constexpr int kLoadStateDiscarded = 2;

    int sampleCount = 1;
    uint32_t flags = 0;
    int loadState = 0;
    uint8_t storeNotNeeded = 0;
    MTLTexture* texture = nullptr;
    // The resolve texture of a multisampled colour surface, the stencil
    // texture of a depth surface.
    MTLTexture* secondTexture = nullptr;
};

struct MetalTargetSet
{
    static constexpr int kMaxColors = 4;
    RenderSurfaceMetal* colors[kMaxColors] = {};
    RenderSurfaceMetal* depth = nullptr;
    int count = 0;
    int mipLevel = 0;
    int face = 0;

    bool operator==(const MetalTargetSet& other) const;
};

enum MetalEncoderState
{
    kMetalTargetsSet = 0,
    kMetalEncoding = 1,
    kMetalEncoderEnded = 2,
};

struct MetalPassState
{
    MetalTargetSet targets;
    int viewport[4] = {};
    int scissor[4] = {};
    int encoderState = kMetalTargetsSet;
    MTLCommandBuffer* commandBuffer = nullptr;
    MTLRenderCommandEncoder* encoder = nullptr;
    RenderSurfaceMetal backBufferColor;
    RenderSurfaceMetal backBufferDepth;
};

// Clear flags: 1 colour, 2 depth, 4 stencil.
enum MetalClearFlags : uint32_t
{
    kMetalClearColor = 1,
    kMetalClearDepth = 2,
    kMetalClearStencil = 4,
};

MetalPassState& GetMetalPassState();
// Zeroes the pass state (start-up, and tests), forgetting without release
// whatever it held.
void MetalPassStateInit();

// The queue command buffers come from. The main display's queue is the
// shell's; until it hands one over, callers (tests) set it here. Retained.
void MetalSetCommandQueue(MTLCommandQueue* queue);
void MetalAcquireCommandBuffer();
// The frame's command buffer (the caller now owns it), forgotten here.
MTLCommandBuffer* MetalTakeCommandBuffer();

// Passes reuse one set of pass and attachment descriptors; this frees them
// (device destruction).
void MetalReleasePassDescriptors();

void MetalSetPassTargets(const MetalTargetSet& targets);
void MetalEndPass();
// Ends an open encoder but keeps the targets installed (the state goes back
// to targets set, no encoder): the next draw opens a pass that loads them.
void MetalEndEncoderKeepTargets();
// Counts the passes begun, so state sent to an earlier encoder is known stale.
uint32_t MetalPassSerial();
void MetalBeginPass(uint32_t clearFlags, const float color[4], float depth, int stencil);
void MetalEnsurePass();
// Inside an open encoder the viewport is cleared by drawing a quad (the
// render module's ClearViewportWithQuad through MetalClearSlots); otherwise
// a new pass clears through its load actions.
void MetalClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil);
void MetalSetViewport(const int rect[4]);
void MetalSetScissor(const int rect[4]);
void MetalResetScissor();
void MetalApplyViewport();

// The device's BindRenderTargets: at most four colour surfaces are taken
// and the face is clamped to 0..5. False when the set equals the current
// one (nothing happens); otherwise the set is installed and the caller
// counts the change and invalidates its state.
bool MetalBindRenderTargets(int count, RenderSurfaceMetal* const* colors, RenderSurfaceMetal* depth, int mipLevel,
                            int face);
// Size of the first colour surface at the pass's level; 0 without one.
int MetalActiveTargetWidth();
int MetalActiveTargetHeight();
