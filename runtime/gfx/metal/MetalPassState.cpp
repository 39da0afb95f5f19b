/*
 * Moves one shared pass state between targets installed, encoder open and encoder ended. Binding a
 * different target set ends the open pass and stores the set; a clear or MetalEnsurePass then
 * opens an encoder, turning the clear request and each surface's load and store hints into
 * attachment actions. Viewport and scissor can be set at any time: they are stored, sent at once
 * if a pass is open, and sent again when the next one begins. Command buffers are drawn from the
 * retained queue on demand and leave with whoever takes them. Nothing here locks, so calls must
 * not overlap between threads.
 */
#include "runtime/gfx/metal/MetalPassState.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/metal/MetalClasses.h"

#include <algorithm>
#include <cstdint>

namespace
{
MetalPassState gPassState;
MTLCommandQueue* gQueue = nullptr;
uint32_t gPassSerial = 0;
} // namespace

void MetalEndEncoderKeepTargets()
{
    if (gPassState.encoderState != kMetalEncoding)
        return;
    // The state can say encoding with no encoder, after a pass that Metal refused, so the pointer
    // is tested on its own.
    if (gPassState.encoder)
    {
        gPassState.encoder->endEncoding();
        gPassState.encoder->release();
        gPassState.encoder = nullptr;
    }
    // Unlike MetalEndPass, this makes no mipmaps and leaves the target pointers alone, so binding
    // the same set again still counts as no change.
    gPassState.encoderState = kMetalTargetsSet;
}

uint32_t MetalPassSerial()
{
    return gPassSerial;
}

bool MetalTargetSet::operator==(const MetalTargetSet& other) const
{
    // All four colour slots are compared, even those past count. MetalBindRenderTargets leaves
    // unused slots null, so they do not make equal sets differ.
    return std::equal(colors, colors + kMaxColors, other.colors) && depth == other.depth && count == other.count &&
           mipLevel == other.mipLevel && face == other.face;
}

MetalPassState& GetMetalPassState() { return gPassState; }

void MetalPassStateInit() { gPassState = MetalPassState(); }

void MetalSetCommandQueue(MTLCommandQueue* queue)
{
    // Retained before the old one is released, so setting the queue that is already held cannot
    // drop its last reference.
    if (queue)
        queue->retain();
    if (gQueue)
        gQueue->release();
    gQueue = queue;
}

void MetalAcquireCommandBuffer()
{
    // A buffer already held is kept, so the passes of a frame share one. With no queue the pointer
    // stays null and MetalBeginPass gives up.
    if (!gPassState.commandBuffer && gQueue)
        gPassState.commandBuffer = gQueue->commandBuffer();
}

MTLCommandBuffer* MetalTakeCommandBuffer()
{
    MTLCommandBuffer* buffer = gPassState.commandBuffer;
    gPassState.commandBuffer = nullptr;
    return buffer;
}

int MetalActiveTargetWidth()
{
    const RenderSurfaceMetal* first = gPassState.targets.colors[0];
    // Each mip level halves the size but never goes below 1: width 100 at level 3 is 100 >> 3 =
    // 12, and width 4 at level 5 is 1. The clamp keeps the shift count within what an int allows.
    return first ? std::max(1, first->width >> std::clamp(gPassState.targets.mipLevel, 0, 30)) : 0;
}

int MetalActiveTargetHeight()
{
    const RenderSurfaceMetal* first = gPassState.targets.colors[0];
    return first ? std::max(1, first->height >> std::clamp(gPassState.targets.mipLevel, 0, 30)) : 0;
}

void MetalSetPassTargets(const MetalTargetSet& targets)
{
    // The old pass must end first: MetalEndPass reads the old targets to make their mipmaps and
    // then nulls some of them. For that reason the argument must not be a reference to the stored
    // set itself.
    MetalEndPass();
    gPassState.targets = targets;
    gPassState.encoderState = kMetalTargetsSet;
    // Computed after the new set is stored, because the size functions read it. New targets
    // therefore start with viewport and scissor covering the whole level.
    const int rect[4] = {0, 0, MetalActiveTargetWidth(), MetalActiveTargetHeight()};
    std::copy(rect, rect + 4, gPassState.viewport);
    std::copy(rect, rect + 4, gPassState.scissor);
}

void MetalEndPass()
{
    if (gPassState.encoderState != kMetalEncoding)
        return;
    if (gPassState.encoder)
    {
        gPassState.encoder->endEncoding();
        gPassState.encoder->release();
        gPassState.encoder = nullptr;
    }
    const RenderSurfaceMetal* first = gPassState.targets.colors[0];
    // The constant holds two bits, 2 and 128, and both must be set: a surface with flag 2 alone
    // gives 2, not 130, and gets no mipmaps here.
    constexpr uint32_t mips = RenderSurfaceMetal::kFlagMipmapsAfterRendering;
    // A command buffer can have one open encoder at a time, so the blit encoder is made only after
    // the render encoder has ended.
    if (first && first->texture && (first->flags & mips) == mips && gPassState.commandBuffer)
        if (MTLBlitCommandEncoder* blit = gPassState.commandBuffer->blitCommandEncoder())
        {
            blit->generateMipmapsForTexture(first->texture);
            blit->endEncoding();
            blit->release();
        }
    gPassState.encoderState = kMetalEncoderEnded;
    // A later bind of the same targets must count as a change.
    gPassState.targets.colors[0] = nullptr;
    gPassState.targets.depth = nullptr;
}

namespace
{
// The stored scissor may reach past the pass (a reset scissor is the
// surface's full size at any level): the encoder gets it clipped.
void SendScissor()
{
    if (!gPassState.encoder)
        return;
    const int* s = gPassState.scissor;
    const int w = MetalActiveTargetWidth(), h = MetalActiveTargetHeight();
    // The start corner is clamped into the pass and the end corner between start and pass size, so
    // the width and height sent are never negative. With a pass 64 wide, a scissor at x -10 of
    // width 50 becomes x 0 to 40.
    const int x0 = std::clamp(s[0], 0, w), y0 = std::clamp(s[1], 0, h);
    // Summed in 64 bits, as a large x plus a large width would overflow an int.
    const int x1 = int(std::clamp<int64_t>(int64_t(s[0]) + std::max(0, s[2]), x0, w));
    const int y1 = int(std::clamp<int64_t>(int64_t(s[1]) + std::max(0, s[3]), y0, h));
    gPassState.encoder->setScissorRect(MTLScissorRect{uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0)});
}

MTLLoadAction LoadActionFor(const RenderSurfaceMetal& surface, bool clear)
{
    // A clear wins over the load state, since the old contents are overwritten anyway.
    if (clear)
        return MTLLoadActionClear;
    return surface.loadState == RenderSurfaceMetal::kLoadStateDiscarded ? MTLLoadActionDontCare : MTLLoadActionLoad;
}
} // namespace

namespace
{
// The pass and attachment descriptors are kept and refilled for every pass:
// the encoder copies what it needs at creation, so the same objects serve
// the next pass without an allocation a frame. One someone else still holds
// is left to them and replaced.
struct MetalPassDescriptorCache
{
    MTLRenderPassDescriptor* pass = nullptr;
    MTLRenderPassColorAttachmentDescriptor* colors[MetalTargetSet::kMaxColors] = {};
    MTLRenderPassDepthAttachmentDescriptor* depth = nullptr;
    MTLRenderPassStencilAttachmentDescriptor* stencil = nullptr;
};
MetalPassDescriptorCache gPassDescriptors;

template <typename T>
T* ReusedMetalObject(T*& cached, MetalClassSlot slot)
{
    // A count above 1 means another holder, whose object must not be refilled under it. Our
    // reference is dropped and a new object is made below.
    if (cached != nullptr && cached->retainCount() > 1)
    {
        cached->release();
        cached = nullptr;
    }
    if (cached == nullptr)
        cached = NewMetalObject<T>(slot);
    return cached;
}

void ResetPassAttachment(MTLRenderPassAttachmentDescriptor& attachment)
{
    // Every field the pass code may set goes back to a neutral value, so a resolve texture, level
    // or slice from an earlier pass cannot leak into the next.
    attachment.setTexture(nullptr);
    attachment.setResolveTexture(nullptr);
    attachment.setLevel(0);
    attachment.setSlice(0);
    attachment.setLoadAction(MTLLoadActionDontCare);
    attachment.setStoreAction(MTLStoreActionDontCare);
}

// After the encoder took the pass: nothing keeps the targets' textures alive.
void DetachPassDescriptors(MTLRenderPassDescriptor& pass)
{
    // All slots are emptied, not just those the last pass used, so a pass with fewer colours does
    // not inherit an attachment.
    for (int i = 0; i < MetalTargetSet::kMaxColors; ++i)
    {
        if (gPassDescriptors.colors[i])
            ResetPassAttachment(*gPassDescriptors.colors[i]);
        pass.setColorAttachment(nullptr, uint32_t(i));
    }
    if (gPassDescriptors.depth)
        ResetPassAttachment(*gPassDescriptors.depth);
    if (gPassDescriptors.stencil)
        ResetPassAttachment(*gPassDescriptors.stencil);
    pass.setDepthAttachment(nullptr);
    pass.setStencilAttachment(nullptr);
}
} // namespace

void MetalReleasePassDescriptors()
{
    // The colour slots are named one by one, so a change to MetalTargetSet::kMaxColors needs a
    // change to this list.
    NSObject* objects[] = {gPassDescriptors.pass, gPassDescriptors.colors[0], gPassDescriptors.colors[1],
                           gPassDescriptors.colors[2], gPassDescriptors.colors[3], gPassDescriptors.depth,
                           gPassDescriptors.stencil};
    for (NSObject* object : objects)
        if (object)
            object->release();
    // The pointers are nulled so that a later pass makes new descriptors instead of using released
    // ones.
    gPassDescriptors = MetalPassDescriptorCache();
}

void MetalBeginPass(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    MetalAcquireCommandBuffer();
    MetalTargetSet& targets = gPassState.targets;
    // Returning here or below leaves the encoder state as it was, so the next call tries to open
    // the pass again.
    if (!gPassState.commandBuffer)
        return;
    MTLRenderPassDescriptor* pass = ReusedMetalObject(gPassDescriptors.pass, kMetalRenderPassDescriptor);
    if (!pass)
        return;
    for (int i = 0; i < std::min(targets.count, MetalTargetSet::kMaxColors); ++i)
    {
        RenderSurfaceMetal* surface = targets.colors[i];
        if (!surface || !surface->texture)
            continue;
        MTLRenderPassColorAttachmentDescriptor* attachment =
            ReusedMetalObject(gPassDescriptors.colors[i], kMetalRenderPassColorAttachmentDescriptor);
        if (!attachment)
            continue;
        ResetPassAttachment(*attachment);
        attachment->setTexture(surface->texture);
        attachment->setSlice(uint32_t(targets.face));
        attachment->setClearColor(MTLClearColor{color[0], color[1], color[2], color[3]});
        attachment->setLevel(uint32_t(targets.mipLevel));
        attachment->setLoadAction(LoadActionFor(*surface, clearFlags & kMetalClearColor));
        // With neither branch taken the store action stays at the don't-care value from the reset;
        // the multisample case below then sets its own.
        if (surface->storeNotNeeded == 1)
            attachment->setStoreAction(MTLStoreActionDontCare);
        else if (surface->sampleCount <= 1)
            attachment->setStoreAction(MTLStoreActionStore);
        // A multisampled surface is resolved whatever the store byte says:
        // its resolve texture is what is read afterwards.
        if (surface->sampleCount >= 2)
        {
            attachment->setStoreAction(MTLStoreActionMultisampleResolve);
            attachment->setResolveTexture(surface->secondTexture);
        }
        pass->setColorAttachment(attachment, uint32_t(i));
        // Both hints serve one pass. Once they are turned into actions they go back to 0, so the
        // next pass loads and stores unless told otherwise.
        surface->loadState = 0;
        surface->storeNotNeeded = 0;
    }
    if (RenderSurfaceMetal* surface = targets.depth)
    {
        // Multisampled depth and stencil are not kept after the pass: no resolve texture is set
        // for them, unlike colour.
        const MTLStoreAction store =
            surface->storeNotNeeded == 1 || surface->sampleCount >= 2 ? MTLStoreActionDontCare : MTLStoreActionStore;
        if (surface->texture)
            if (MTLRenderPassDepthAttachmentDescriptor* attachment =
                    ReusedMetalObject(gPassDescriptors.depth, kMetalRenderPassDepthAttachmentDescriptor))
            {
                ResetPassAttachment(*attachment);
                attachment->setTexture(surface->texture);
                attachment->setSlice(uint32_t(targets.face));
                attachment->setClearDepth(depth);
                attachment->setLoadAction(LoadActionFor(*surface, clearFlags & kMetalClearDepth));
                attachment->setStoreAction(store);
                pass->setDepthAttachment(attachment);
            }
        // Stencil lives in a texture of its own, so a surface may have depth, stencil, both or
        // neither.
        if (surface->secondTexture)
            if (MTLRenderPassStencilAttachmentDescriptor* attachment =
                    ReusedMetalObject(gPassDescriptors.stencil, kMetalRenderPassStencilAttachmentDescriptor))
            {
                ResetPassAttachment(*attachment);
                attachment->setTexture(surface->secondTexture);
                attachment->setSlice(uint32_t(targets.face));
                attachment->setClearStencil(uint32_t(stencil));
                attachment->setLoadAction(LoadActionFor(*surface, clearFlags & kMetalClearStencil));
                attachment->setStoreAction(store);
                pass->setStencilAttachment(attachment);
            }
        // Reset only after both attachments are filled, since depth and stencil read the same load
        // state.
        surface->loadState = 0;
        surface->storeNotNeeded = 0;
    }
    gPassState.encoder = gPassState.commandBuffer->renderCommandEncoderWithDescriptor(pass);
    // Counted even when no encoder came back, so a caller comparing serials sees a new pass either
    // way.
    ++gPassSerial;
    DetachPassDescriptors(*pass);
    // A refused pass (the layer recorded why) leaves no encoder; the state
    // still says encoding so the draws of this pass do not reopen it each time.
    gPassState.encoderState = kMetalEncoding;
    // A new encoder knows nothing of earlier state, so the stored viewport and scissor are sent to
    // it.
    MetalApplyViewport();
    SendScissor();
}

void MetalApplyViewport()
{
    if (!gPassState.encoder)
        return;
    const int* v = gPassState.viewport;
    gPassState.encoder->setViewport(MTLViewport{double(v[0]), double(v[1]), double(v[2]), double(v[3]), 0.0, 1.0});
}

void MetalEnsurePass()
{
    if (gPassState.encoderState == kMetalEncoding)
        return;
    // With no clear flags these colour, depth and stencil values go unused; the surfaces' load
    // states decide what happens to the old contents.
    const float none[4] = {0, 0, 0, 0};
    MetalBeginPass(0, none, 1.0f, 0);
}

void MetalClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (gPassState.encoderState == kMetalEncoding)
    {
        // Load actions work only when a pass opens, so a clear in the middle of one has to be
        // drawn. Without a registered function nothing is cleared.
        if (MetalClearSlots& slots = Registered<MetalClearSlots>(); slots.ClearViewportWithQuad != nullptr)
            slots.ClearViewportWithQuad(clearFlags, color);
        return;
    }
    MetalBeginPass(clearFlags, color, depth, stencil);
}

void MetalSetViewport(const int rect[4])
{
    std::copy(rect, rect + 4, gPassState.viewport);
    // Outside a pass the rectangle is just stored; MetalBeginPass sends it.
    if (gPassState.encoderState == kMetalEncoding)
        MetalApplyViewport();
}

void MetalSetScissor(const int rect[4])
{
    std::copy(rect, rect + 4, gPassState.scissor);
    if (gPassState.encoderState == kMetalEncoding)
        SendScissor();
}

void MetalResetScissor()
{
    const RenderSurfaceMetal* first = gPassState.targets.colors[0];
    // Uses the level 0 size whatever the bound level: a 256 wide surface at level 2 stores 256,
    // and SendScissor cuts it to 64.
    const int rect[4] = {0, 0, first ? first->width : 0, first ? first->height : 0};
    MetalSetScissor(rect);
}

bool MetalBindRenderTargets(int count, RenderSurfaceMetal* const* colors, RenderSurfaceMetal* depth, int mipLevel,
                            int face)
{
    MetalTargetSet set;
    // Values are clamped before the comparison, so a request that differs only outside the
    // accepted ranges equals the stored set.
    set.count = std::clamp(count, 0, MetalTargetSet::kMaxColors);
    for (int i = 0; i < set.count; ++i)
        set.colors[i] = colors ? colors[i] : nullptr;
    set.depth = depth;
    set.mipLevel = std::clamp(mipLevel, 0, 15);
    set.face = std::clamp(face, 0, 5);
    if (set == gPassState.targets)
        return false;
    MetalSetPassTargets(set);
    return true;
}
