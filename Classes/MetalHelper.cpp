// The Metal surface plans: textures, handle wraps, the frame counter and the
// end-of-frame order.
#include "Classes/MetalHelper.h"

#include "platform/ios/DeviceAssert.h"

#include <atomic>

namespace
{
const char kMetalHelperFile[] = "Classes/Qorta/MetalHelper";
const int kSystemPairLine = 203;
const char kSystemPairCondition[] = "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0";
const char kRenderTextureLabel[] = "targetColorRT";
const char kMsaaTextureLabel[] = "targetAAColorRT";

std::atomic<int32_t> s_FrameCounter{0};

bool RendersAtAnotherSize(const QortaDisplaySurfaceBase& surface)
{
    return surface.renderWidth != surface.drawableWidth || surface.renderHeight != surface.drawableHeight;
}

bool Multisampled(const QortaDisplaySurfaceBase& surface) { return surface.sampleCount > 1; }
} // namespace

std::vector<MetalTextureDesc> PlanRenderTargetMTL(const QortaDisplaySurfaceBase& surface)
{
    std::vector<MetalTextureDesc> textures;
    // No CoreVideo here: the texture cache gives nothing, so a cache request
    // renders into an ordinary texture.
    if (RendersAtAnotherSize(surface) || surface.useTextureCache)
        textures.push_back({kMetalRenderTexture, kMTLTextureType2D, surface.renderWidth, surface.renderHeight,
                            kMTLPixelFormatBGRA8Unorm, 1, kRenderTextureLabel});
    // Made whether or not a render texture exists: without one it resolves
    // into the drawable.
    if (Multisampled(surface))
        textures.push_back({kMetalMsaaTexture, kMTLTextureType2DMultisample, surface.renderWidth, surface.renderHeight,
                            kMTLPixelFormatBGRA8Unorm, surface.sampleCount, kMsaaTextureLabel});
    return textures;
}

std::vector<MetalTextureDesc> PlanDepthBufferMTL(const QortaDisplaySurfaceBase& surface)
{
    const bool multisampled = Multisampled(surface);
    const int type = multisampled ? kMTLTextureType2DMultisample : kMTLTextureType2D;
    const int samples = multisampled ? surface.sampleCount : 1;
    return {
        {kMetalDepthTexture, type, surface.renderWidth, surface.renderHeight, kMTLPixelFormatDepth32Float, samples, nullptr},
        {kMetalStencilTexture, type, surface.renderWidth, surface.renderHeight, kMTLPixelFormatStencil8, samples, nullptr},
    };
}

MetalSizeDescriptor DrawableDescriptorMTL(const QortaDisplaySurfaceBase& surface)
{
    return {surface.drawableWidth, surface.drawableHeight, 1, 1};
}

MetalSizeDescriptor RenderDescriptorMTL(const QortaDisplaySurfaceBase& surface)
{
    return {surface.renderWidth, surface.renderHeight, surface.sampleCount, 1};
}

std::vector<MetalWrap> PlanBindEngineSurfacesMTL(const QortaDisplaySurfaceMTL& surface)
{
    const bool render = surface.renderTexture != 0;
    std::vector<MetalWrap> wraps;
    if (surface.msaaTexture != 0)
        wraps.push_back({kMetalEngineColor, kMetalWrapColor, kMetalMsaaTexture, render ? kMetalRenderTexture : kMetalNoTexture,
                         kMetalRenderDescriptor});
    else if (render)
        wraps.push_back({kMetalEngineColor, kMetalWrapColor, kMetalRenderTexture, kMetalNoTexture, kMetalRenderDescriptor});
    else
        wraps.push_back({kMetalEngineColor, kMetalWrapEmptyColor, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor});
    wraps.push_back({kMetalEngineDepth, kMetalWrapDepth, kMetalDepthTexture, kMetalStencilTexture, kMetalRenderDescriptor});
    if (render)
    {
        wraps.push_back({kMetalSystemColor, kMetalWrapEmptyColor, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor});
        wraps.push_back({kMetalSystemDepth, kMetalWrapEmptyDepth, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor});
    }
    return wraps;
}

std::vector<MetalWrap> PlanBeginDisplayFrameMTL(const QortaDisplaySurfaceMTL& surface)
{
    if (surface.renderTexture != 0)
        return {{kMetalSystemColor, kMetalWrapColor, kMetalDrawableTexture, kMetalNoTexture, kMetalDrawableDescriptor}};
    if (surface.msaaTexture != 0)
        return {{kMetalEngineColor, kMetalWrapColor, kMetalMsaaTexture, kMetalDrawableTexture, kMetalRenderDescriptor}};
    return {{kMetalEngineColor, kMetalWrapColor, kMetalDrawableTexture, kMetalNoTexture, kMetalRenderDescriptor}};
}

int32_t AdvanceFrameCounterMTL() { return s_FrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1; }
int32_t CurrentFrameCounterMTL() { return s_FrameCounter.load(std::memory_order_seq_cst); }
void ResetFrameCounterMTLForTests() { s_FrameCounter = 0; }

bool MainFrameUsesSystemPairMTL(const QortaDisplaySurfaceBase& surface)
{
    return surface.engineColorBuffer == nullptr || surface.engineDepthBuffer == nullptr;
}

MetalFrameEnd PlanEndMainFrameMTL(bool hasCommandBuffer)
{
    // The number is copied now: the completion runs later on Metal's thread,
    // when the counter may have moved on.
    if (!hasCommandBuffer)
        return {false, 0};
    return {true, CurrentFrameCounterMTL()};
}

std::vector<MetalPresentStep> PlanPreparePresentMTL(const QortaDisplaySurfaceMTL& surface, bool screenshotRequested)
{
    std::vector<MetalPresentStep> steps;
    if (surface.screenshotEnabled && screenshotRequested)
    {
        steps.push_back(kMetalSetRenderTargetEngine);
        steps.push_back(kMetalCaptureScreenshot);
    }
    if (surface.renderTexture != 0)
    {
        if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
            DeviceAssertionFailure(kMetalHelperFile, kSystemPairLine, "%s", kSystemPairCondition);
        steps.push_back(kMetalSetBackBufferSystem);
        steps.push_back(kMetalSetRenderTargetSystem);
        steps.push_back(kMetalBlitToDrawable);
    }
    steps.push_back(kMetalFrameResolved);
    return steps;
}

bool MultisamplingAvailableMTL() { return true; }

bool NeedsDrawableRebuildMTL(const QortaDisplaySurfaceMTL& surface, bool sizeChanged)
{
    return sizeChanged || surface.drawableTexture == 0;
}
