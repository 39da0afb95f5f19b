// The Metal device's passes over the Metal layer: what each step records on
// the frame's command buffer, and the pixels a recorded clear gives.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalPassState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>

namespace
{
// Drives the pass-state functions directly, with no graphics device in between, and checks what
// they record on a command buffer. A test binds targets, opens a pass or clears, ends the pass,
// then takes the buffer and compares its commands and attachments; the clear test also commits it
// and reads a pixel back. The pass state, its queue, the loaded classes and the clear hook are
// process-wide, so SetUp installs them and TearDown undoes them. The hook only counts into these
// two globals, so a clear drawn as a quad shows up here and not among the recorded commands.
int gQuadClears = 0;
uint32_t gQuadFlags = 0;

class MetalPassStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ClearMetalLayerErrors();
        m_Device = MTLCreateSystemDefaultDevice();
        m_Queue = m_Device->newCommandQueue();
        LoadMetalClasses(MetalLayerFrameworkBundle());
        MetalPassStateInit();
        MetalSetCommandQueue(m_Queue);
        // The globals outlive a test, so the count starts again here. gQuadFlags keeps its old
        // value and means something only once gQuadClears is above 0.
        gQuadClears = 0;
        Registered<MetalClearSlots>().ClearViewportWithQuad = [](uint32_t flags, const float*) {
            ++gQuadClears;
            gQuadFlags = flags;
        };
        m_Color = Surface(MTLPixelFormatRGBA8Unorm, 8, 8);
        m_Depth = Surface(MTLPixelFormatDepth32Float, 8, 8);
    }
    void TearDown() override
    {
        // Taking the buffer hands over its reference, so a test that stopped at a failed ASSERT,
        // or never took its buffer, still gets it released here.
        if (MTLCommandBuffer* buffer = MetalTakeCommandBuffer())
            buffer->release();
        Registered<MetalClearSlots>() = {};
        for (RenderSurfaceMetal& s : m_Surfaces)
        {
            if (s.texture)
                s.texture->release();
            if (s.secondTexture)
                s.secondTexture->release();
        }
        // The pass state has to let go of the queue before the queue's reference is dropped below;
        // otherwise it would keep a pointer to a released object into the next test.
        MetalSetCommandQueue(nullptr);
        MetalPassStateInit();
        LoadMetalClasses(nullptr);
        m_Queue->release();
        m_Device->release();
        MetalLayerWaitIdle();
        EXPECT_TRUE(MetalLayerErrors().empty());
    }

    // Makes a surface that the fixture owns: TearDown releases its textures, so callers keep only
    // the pointer. With more than one sample the main texture is multisampled and secondTexture is
    // a single-sample texture of the same size and format, the target of the resolve.
    RenderSurfaceMetal* Surface(MTLPixelFormat format, uint32_t w, uint32_t h, uint32_t samples = 1)
    {
        MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false);
        desc->setSampleCount(samples);
        // A reference into the deque, which stays valid when later calls append more surfaces.
        RenderSurfaceMetal& s = m_Surfaces.emplace_back();
        s.width = int(w);
        s.height = int(h);
        s.sampleCount = int(samples);
        s.texture = m_Device->newTextureWithDescriptor(desc);
        desc->release();
        if (samples > 1)
        {
            desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false);
            s.secondTexture = m_Device->newTextureWithDescriptor(desc);
            desc->release();
        }
        return &s;
    }

    // Binds one colour target at level 0, face 0. The address of the parameter serves as a
    // one-element array, and the changed-or-not result is dropped.
    void Bind(RenderSurfaceMetal* color, RenderSurfaceMetal* depth) { MetalBindRenderTargets(1, &color, depth, 0, 0); }

    static std::vector<MetalCommandKind> Kinds(const MTLCommandBuffer* buffer)
    {
        std::vector<MetalCommandKind> kinds;
        for (const MetalCommand& c : buffer->Commands())
            kinds.push_back(c.kind);
        return kinds;
    }

    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    // A deque because appending at its end leaves the existing elements in place: m_Color, m_Depth
    // and the surfaces tests add are pointers into it, which a growing vector would invalidate.
    std::deque<RenderSurfaceMetal> m_Surfaces;
    RenderSurfaceMetal* m_Color = nullptr;
    RenderSurfaceMetal* m_Depth = nullptr;
};

// Runs the same frame with no flag, with a single bit and with the full mipmap flag value. Only
// the last may add a GenerateMipmaps command, and it has to come after EndRenderPass, since a blit
// cannot be encoded inside a render pass.
TEST_F(MetalPassStateTest, AFrameRecordsItsPassAndTheMipBlitOnlyForBothFlagBits)
{
    using K = MetalCommandKind;
    for (uint32_t flags : {0u, 1u << 1, RenderSurfaceMetal::kFlagMipmapsAfterRendering})
    {
        SCOPED_TRACE(flags);
        m_Color->flags = flags;
        MetalAcquireCommandBuffer();
        Bind(m_Color, m_Depth);
        MetalEnsurePass();
        MetalEnsurePass(); // already encoding: no second pass
        MetalEndPass();
        MTLCommandBuffer* buffer = MetalTakeCommandBuffer();
        ASSERT_NE(buffer, nullptr);
        // The viewport and scissor are expected although the test sets neither: opening a pass
        // sends both to the new encoder.
        std::vector<K> want = {K::BeginRenderPass, K::SetViewport, K::SetScissorRect, K::EndRenderPass};
        if (flags == RenderSurfaceMetal::kFlagMipmapsAfterRendering)
            want.push_back(K::GenerateMipmaps);
        EXPECT_EQ(Kinds(buffer), want);
        ASSERT_EQ(buffer->Passes().size(), 1u);
        EXPECT_EQ(buffer->Passes()[0].colors[0].load, MTLLoadActionLoad);
        EXPECT_EQ(buffer->Passes()[0].colors[0].store, MTLStoreActionStore);
        EXPECT_EQ(buffer->Passes()[0].depth.texture, m_Depth->texture);
        // The first take emptied the pass state, so a second one finds nothing and the buffer has
        // one owner, this test.
        EXPECT_EQ(MetalTakeCommandBuffer(), nullptr);
        buffer->release();
    }
}

// The bind's result says whether the targets changed. The comparison uses the clamped face, so -3
// equals the 0 already bound. Ending a pass makes even identical targets count as a change, and
// the state goes back to kMetalTargetsSet, from which a new pass can open.
TEST_F(MetalPassStateTest, TheSameTargetsTwiceChangeOnceAndARebindAfterTheEndIsAChange)
{
    RenderSurfaceMetal* colors[1] = {m_Color};
    EXPECT_TRUE(MetalBindRenderTargets(1, colors, m_Depth, 0, 0));
    EXPECT_FALSE(MetalBindRenderTargets(1, colors, m_Depth, 0, 0));
    EXPECT_FALSE(MetalBindRenderTargets(1, colors, m_Depth, 0, -3)); // the face clamps to 0
    MetalEnsurePass();
    MetalEndPass();
    EXPECT_TRUE(MetalBindRenderTargets(1, colors, m_Depth, 0, 0));
    EXPECT_EQ(GetMetalPassState().encoderState, kMetalTargetsSet);
}

TEST_F(MetalPassStateTest, AScissorPastThePassIsClippedForTheEncoder)
{
    MTLTextureDescriptor* desc =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 8, 8, true);
    // TearDown releases only what the surface points to at that time, so the first texture is
    // released here before one with mip levels takes its place.
    m_Color->texture->release();
    m_Color->texture = m_Device->newTextureWithDescriptor(desc);
    desc->release();
    MetalAcquireCommandBuffer();
    MetalBindRenderTargets(1, &m_Color, nullptr, 1, 0);
    MetalResetScissor(); // the surface's full 8 x 8, at level 1 of 4 x 4
    MetalEnsurePass();
    // Left, top, width, height. Against the 4 x 4 pass the left edge -5 becomes 0 and the width is
    // cut to 4; the top stays 2, which leaves 4 - 2 = 2 rows. 2 + 0x7FFFFFFF does not fit an int,
    // so the far edge cannot be worked out by a plain int sum.
    const int hostile[4] = {-5, 2, 0x7FFFFFFF, 0x7FFFFFFF};
    MetalSetScissor(hostile);
    MetalEndPass();
    MTLCommandBuffer* buffer = MetalTakeCommandBuffer();
    std::vector<MTLScissorRect> sent;
    for (const MetalCommand& c : buffer->Commands())
        if (c.kind == MetalCommandKind::SetScissorRect)
            sent.push_back(c.scissor);
    // One rectangle comes from opening the pass and one from MetalSetScissor while it is open.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].width, 4u);
    EXPECT_EQ(sent[0].height, 4u);
    EXPECT_EQ(sent[1].x, 0u);
    EXPECT_EQ(sent[1].y, 2u);
    EXPECT_EQ(sent[1].width, 4u);
    EXPECT_EQ(sent[1].height, 2u);
    buffer->release();
}

// The active size is that of the first colour target. With that slot null the size and the
// viewport width are 0, even though the bound depth surface is 8 wide.
TEST_F(MetalPassStateTest, MoreThanFourColoursClampAndNoFirstColourHasSizeZero)
{
    RenderSurfaceMetal* colors[6] = {m_Color, m_Color, m_Color, m_Color, m_Color, m_Color};
    EXPECT_TRUE(MetalBindRenderTargets(6, colors, nullptr, 0, 0));
    EXPECT_EQ(GetMetalPassState().targets.count, 4);
    EXPECT_EQ(MetalActiveTargetWidth(), 8);
    RenderSurfaceMetal* none[1] = {nullptr};
    EXPECT_TRUE(MetalBindRenderTargets(1, none, m_Depth, 0, 0));
    EXPECT_EQ(MetalActiveTargetWidth(), 0);
    EXPECT_EQ(MetalActiveTargetHeight(), 0);
    EXPECT_EQ(GetMetalPassState().viewport[2], 0);
}

// The first clear comes before any encoder is open, so it turns into the load action of the pass
// it opens. The second finds that pass open and has to draw a quad, so there is still just one
// recorded pass.
TEST_F(MetalPassStateTest, AClearInsideAnEncoderDrawsAQuadAndOutsideBecomesALoadAction)
{
    MetalAcquireCommandBuffer();
    Bind(m_Color, nullptr);
    const float green[4] = {0, 1, 0, 1};
    MetalClearTargets(kMetalClearColor, green, 1.0f, 0);
    EXPECT_EQ(gQuadClears, 0);
    MetalClearTargets(kMetalClearColor | kMetalClearDepth, green, 1.0f, 0);
    EXPECT_EQ(gQuadClears, 1);
    // The hook gets the flags as they were passed, the depth bit included, although no depth
    // target is bound.
    EXPECT_EQ(gQuadFlags, kMetalClearColor | kMetalClearDepth);
    MetalEndPass();
    MTLCommandBuffer* buffer = MetalTakeCommandBuffer();
    ASSERT_EQ(buffer->Passes().size(), 1u);
    EXPECT_EQ(buffer->Passes()[0].colors[0].load, MTLLoadActionClear);
    // The recorded clear runs on Mesa.
    buffer->commit();
    buffer->waitUntilCompleted();
    buffer->release();
    // The far corner is read, which shows that the clear covers the whole target and not just its
    // origin.
    uint8_t pixel[4] = {};
    m_Color->texture->getBytes(pixel, 4, MTLRegionMake2D(7, 7, 1, 1), 0);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);
}

// Both hints last for one pass: the second pass on the same surface loads again and does not
// discard its result. A multisample surface resolves even when its store is marked as not needed,
// because the resolved texture is what later readers use.
TEST_F(MetalPassStateTest, DiscardedContentsAreNotLoadedOnceAndMultisampleAlwaysResolves)
{
    RenderSurfaceMetal* msaa = Surface(MTLPixelFormatRGBA8Unorm, 8, 8, 4);
    struct Case
    {
        RenderSurfaceMetal* surface;
        int loadState;
        uint8_t storeNotNeeded;
        MTLLoadAction load;
        MTLStoreAction store;
    };
    const Case cases[] = {
        {m_Color, RenderSurfaceMetal::kLoadStateDiscarded, 0, MTLLoadActionDontCare, MTLStoreActionStore},
        {m_Color, 0, 1, MTLLoadActionLoad, MTLStoreActionDontCare},
        {msaa, 0, 1, MTLLoadActionLoad, MTLStoreActionMultisampleResolve},
    };
    for (const Case& c : cases)
    {
        // Both fields are written for every case because the first two cases share m_Color.
        c.surface->loadState = c.loadState;
        c.surface->storeNotNeeded = c.storeNotNeeded;
        MetalAcquireCommandBuffer();
        Bind(c.surface, nullptr);
        MetalEnsurePass();
        MetalEndPass();
        // The bind after the end counts as a change again, which readies the state for a second
        // pass on the same surface.
        Bind(c.surface, nullptr);
        MetalEnsurePass(); // the next pass on it loads and stores again
        MetalEndPass();
        MTLCommandBuffer* buffer = MetalTakeCommandBuffer();
        ASSERT_EQ(buffer->Passes().size(), 2u);
        const MetalRecordedAttachment& first = buffer->Passes()[0].colors[0];
        EXPECT_EQ(first.load, c.load);
        EXPECT_EQ(first.store, c.store);
        if (c.store == MTLStoreActionMultisampleResolve)
            EXPECT_EQ(first.resolveTexture, msaa->secondTexture);
        EXPECT_EQ(buffer->Passes()[1].colors[0].load, MTLLoadActionLoad);
        EXPECT_NE(buffer->Passes()[1].colors[0].store, MTLStoreActionDontCare);
        buffer->release();
    }
}
} // namespace
