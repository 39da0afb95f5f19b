// The Metal surface plans: which textures a surface gets, what its handles
// wrap when bound and at each frame begin, the frame numbers completions
// report, and the end-of-frame order.
#include "Classes/MetalHelper.h"

#include "platform/ios/DeviceAssert.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Checks the planning functions as pure data: a test fills a surface struct, asks for a plan and
// compares the returned textures, wraps or steps by value, so no Metal object is created. Surface
// gives the sizes and sample count with the other fields zero, and Build then adds texture
// handles, since the bind, begin and present plans depend on which textures the surface holds. The
// frame counter and the assertion handler are the global state involved, and the tests that use
// them reset or restore them.
QortaDisplaySurfaceMTL Surface(uint32_t renderWidth, uint32_t renderHeight, uint32_t drawableWidth, uint32_t drawableHeight, int samples)
{
    QortaDisplaySurfaceMTL surface = {};
    surface.renderWidth = renderWidth;
    surface.renderHeight = renderHeight;
    surface.drawableWidth = drawableWidth;
    surface.drawableHeight = drawableHeight;
    surface.sampleCount = samples;
    return surface;
}

// Gives the surface the textures its plan names (any non-zero handle).
void Build(QortaDisplaySurfaceMTL& surface)
{
    // Any role other than the render texture lands in msaaTexture, so this loop suits the colour
    // plan only. Adding the role to 0x100 gives the two textures different handles.
    for (const MetalTextureDesc& texture : PlanRenderTargetMTL(surface))
        (texture.role == kMetalRenderTexture ? surface.renderTexture : surface.msaaTexture) = 0x100 + texture.role;
}

// The tests use such a handle only to make a surface field non-null. It points at no object and
// must not be dereferenced.
RenderSurfaceBase* Handle(uintptr_t value) { return reinterpret_cast<RenderSurfaceBase*>(value); }
} // namespace

TEST(MetalSurfacePlans, FullSizeMultisamplingResolvesIntoTheDrawable)
{
    // Render and drawable sizes match, so the drawable itself can take the resolve and the
    // multisampled texture is the only one needed.
    QortaDisplaySurfaceMTL surface = Surface(1136, 640, 1136, 640, 4);
    const std::vector<MetalTextureDesc> textures = PlanRenderTargetMTL(surface);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].role, kMetalMsaaTexture);
    EXPECT_EQ(textures[0].textureType, kMTLTextureType2DMultisample);
    EXPECT_EQ(textures[0].sampleCount, 4);
    EXPECT_STREQ(textures[0].label, "targetAAColorRT");
    Build(surface);

    // The drawable changes from frame to frame, so at bind time the colour wrap has no second
    // texture. The begin plan below wraps the colour again with the drawable texture in that
    // place, and leaves depth as it was bound.
    const std::vector<MetalWrap> bound = PlanBindEngineSurfacesMTL(surface);
    EXPECT_EQ(bound, (std::vector<MetalWrap>{
                         {kMetalEngineColor, kMetalWrapColor, kMetalMsaaTexture, kMetalNoTexture, kMetalRenderDescriptor},
                         {kMetalEngineDepth, kMetalWrapDepth, kMetalDepthTexture, kMetalStencilTexture, kMetalRenderDescriptor},
                     })) << "no system pair";
    EXPECT_EQ(PlanBeginDisplayFrameMTL(surface),
              (std::vector<MetalWrap>{{kMetalEngineColor, kMetalWrapColor, kMetalMsaaTexture, kMetalDrawableTexture, kMetalRenderDescriptor}}));
    // Metal requires the attachments of one pass to share a sample count, so depth and stencil
    // must follow the colour's four samples.
    for (const MetalTextureDesc& depth : PlanDepthBufferMTL(surface))
    {
        EXPECT_EQ(depth.textureType, kMTLTextureType2DMultisample);
        EXPECT_EQ(depth.sampleCount, 4);
    }
}

TEST(MetalSurfacePlans, ASmallerRenderSizeRendersIntoATextureBlittedAtPresent)
{
    QortaDisplaySurfaceMTL surface = Surface(640, 360, 1136, 640, 0);
    const std::vector<MetalTextureDesc> textures = PlanRenderTargetMTL(surface);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].role, kMetalRenderTexture);
    EXPECT_EQ(textures[0].textureType, kMTLTextureType2D);
    EXPECT_EQ(textures[0].width, 640u);
    EXPECT_EQ(textures[0].pixelFormat, kMTLPixelFormatBGRA8Unorm);
    EXPECT_STREQ(textures[0].label, "targetColorRT");
    Build(surface);

    // A separate render texture brings in the system pair. Its two wraps are empty at bind time,
    // and the frame begin then fills the system colour with the drawable texture, while the engine
    // pair needs no new wrap.
    EXPECT_EQ(PlanBindEngineSurfacesMTL(surface),
              (std::vector<MetalWrap>{
                  {kMetalEngineColor, kMetalWrapColor, kMetalRenderTexture, kMetalNoTexture, kMetalRenderDescriptor},
                  {kMetalEngineDepth, kMetalWrapDepth, kMetalDepthTexture, kMetalStencilTexture, kMetalRenderDescriptor},
                  {kMetalSystemColor, kMetalWrapEmptyColor, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor},
                  {kMetalSystemDepth, kMetalWrapEmptyDepth, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor},
              }));
    EXPECT_EQ(PlanBeginDisplayFrameMTL(surface),
              (std::vector<MetalWrap>{{kMetalSystemColor, kMetalWrapColor, kMetalDrawableTexture, kMetalNoTexture, kMetalDrawableDescriptor}}));
    EXPECT_EQ(DrawableDescriptorMTL(surface), (MetalSizeDescriptor{1136, 640, 1, 1}));
    EXPECT_EQ(RenderDescriptorMTL(surface), (MetalSizeDescriptor{640, 360, 0, 1}));

    // Presenting from a render texture needs both system handles, otherwise the plan raises a
    // device assertion.
    surface.systemColorBuffer = Handle(1);
    surface.systemDepthBuffer = Handle(2);
    // The system target has to be set before the blit, which draws into it.
    EXPECT_EQ(PlanPreparePresentMTL(surface, false),
              (std::vector<MetalPresentStep>{kMetalSetBackBufferSystem, kMetalSetRenderTargetSystem, kMetalBlitToDrawable, kMetalFrameResolved}));
}

TEST(MetalSurfacePlans, TextureCacheAndDepthChoicesOnThisHost)
{
    struct Case
    {
        const char* name;
        QortaDisplaySurfaceMTL surface;
        int32_t useTextureCache;
        std::vector<MetalTextureRole> colour;
    };
    // A render texture comes from a smaller size or from the texture cache, and a multisampled one
    // from a count above 1. The last case meets both conditions, 50x25 inside 100x50 with 2
    // samples, and gets both textures, render texture first.
    const Case cases[] = {
        {"full size, no samples", Surface(100, 50, 100, 50, 0), 0, {}},
        {"full size, texture cache: an ordinary texture", Surface(100, 50, 100, 50, 0), 1, {kMetalRenderTexture}},
        {"one sample is none", Surface(100, 50, 100, 50, 1), 0, {}},
        {"smaller and multisampled", Surface(50, 25, 100, 50, 2), 0, {kMetalRenderTexture, kMetalMsaaTexture}},
    };
    for (const Case& c : cases)
    {
        QortaDisplaySurfaceMTL surface = c.surface;
        // Surface leaves this field at zero, so the case's value is set on a copy.
        surface.useTextureCache = c.useTextureCache;
        surface.use24BitDepth = 0;
        std::vector<MetalTextureRole> roles;
        for (const MetalTextureDesc& texture : PlanRenderTargetMTL(surface))
            roles.push_back(texture.role);
        EXPECT_EQ(roles, c.colour) << c.name;
        const std::vector<MetalTextureDesc> depth = PlanDepthBufferMTL(surface);
        // Depth and stencil are two separate textures, in that order, even when no colour texture
        // is planned.
        ASSERT_EQ(depth.size(), 2u);
        EXPECT_EQ(depth[0].pixelFormat, kMTLPixelFormatDepth32Float) << c.name << ": 24-bit depth off changes nothing";
        EXPECT_EQ(depth[1].pixelFormat, kMTLPixelFormatStencil8) << c.name;
    }
}

TEST(MetalSurfacePlans, CompletionsReportConsecutiveFrameNumbers)
{
    // The counter outlives a test, so the expected numbers 1 and 2 hold only after a reset.
    ResetFrameCounterMTLForTests();
    std::vector<int32_t> completed;
    for (int frame = 0; frame < 2; ++frame)
    {
        // The advance comes first because the frame end reports the counter's current value: the
        // first pass moves 0 to 1 and reports 1.
        AdvanceFrameCounterMTL();
        const MetalFrameEnd end = PlanEndMainFrameMTL(true);
        EXPECT_TRUE(end.commit);
        completed.push_back(end.completedFrame);
    }
    EXPECT_EQ(completed, (std::vector<int32_t>{1, 2}));
    AdvanceFrameCounterMTL();
    EXPECT_FALSE(PlanEndMainFrameMTL(false).commit) << "no command buffer, nothing committed";
}

TEST(MetalSurfacePlans, TheMainFrameFallsBackToTheSystemPairAndPresentOrderHolds)
{
    QortaDisplaySurfaceMTL surface = Surface(100, 50, 100, 50, 0);
    // The engine pair counts only when complete. With neither handle, or with colour alone, the
    // main frame still uses the system pair.
    EXPECT_TRUE(MainFrameUsesSystemPairMTL(surface));
    surface.engineColorBuffer = Handle(1);
    EXPECT_TRUE(MainFrameUsesSystemPairMTL(surface));
    surface.engineDepthBuffer = Handle(2);
    EXPECT_FALSE(MainFrameUsesSystemPairMTL(surface));

    // The capture is preceded by selecting the engine target. With screenshots off that selection
    // goes too, and since this full-size surface has no render texture there is no blit either.
    surface.screenshotEnabled = 1;
    EXPECT_EQ(PlanPreparePresentMTL(surface, true),
              (std::vector<MetalPresentStep>{kMetalSetRenderTargetEngine, kMetalCaptureScreenshot, kMetalFrameResolved}));
    surface.screenshotEnabled = 0;
    EXPECT_EQ(PlanPreparePresentMTL(surface, true), (std::vector<MetalPresentStep>{kMetalFrameResolved}));

    EXPECT_TRUE(MultisamplingAvailableMTL());
    EXPECT_TRUE(NeedsDrawableRebuildMTL(surface, false)) << "between frames no drawable texture is held";
    // Any non-zero handle counts as a held texture. The second argument asks for a rebuild even
    // then.
    surface.drawableTexture = 7;
    EXPECT_FALSE(NeedsDrawableRebuildMTL(surface, false));
    EXPECT_TRUE(NeedsDrawableRebuildMTL(surface, true));
}

TEST(MetalSurfacePlans, PresentingARenderTextureWithoutTheSystemPairFailsTheAssertion)
{
    std::vector<std::string> failures;
    // Recording the message instead of stopping lets the plan call return, so the test can go on
    // to compare. The lambda refers to the local vector, so the previous handler must be back in
    // place before the test ends.
    DeviceAssertionHandler previous = SetDeviceAssertionHandler([&](const char* file, int line, const std::string& message) {
        failures.push_back(std::string(file) + ":" + std::to_string(line) + " " + message);
    });
    QortaDisplaySurfaceMTL surface = Surface(50, 25, 100, 50, 0);
    // The smaller render size gives the surface a render texture, and that is what makes the
    // missing system pair an error.
    Build(surface);
    PlanPreparePresentMTL(surface, false);
    SetDeviceAssertionHandler(previous);
    // The whole vector is compared, so the call must raise exactly one failure. File, line number
    // and expression are all part of the expected text and must change together with the
    // assertion.
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "Classes/Qorta/MetalHelper:203 surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0"}));
}
