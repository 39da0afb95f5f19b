// The Metal surface plans: textures, handle wraps, the frame counter and the
// end-of-frame order.
#include "Classes/MetalHelper.h"

#include "platform/ios/DeviceAssert.h"

#include <atomic>

namespace
{
// Separates deciding from doing: the Plan functions compute lists of textures, wraps or steps from
// a surface's fields, and the later functions carry those lists out on the Metal objects. The
// surface keeps its objects as integer handles, where 0 means none, replaced through StoreHandle
// and dropped through ReleaseHandle. Render and depth textures have to be built before
// BindEngineSurfacesMTL, which reads their handles. In each frame BeginDisplayFrameMTL fetches the
// drawable, PreparePresentMTL blits into it if needed, and PresentMTL must schedule it before
// EndMainFrameMTL commits the command buffer.
const char kMetalHelperFile[] = "Classes/Qorta/MetalHelper";
const int kSystemPairLine = 203;
const char kSystemPairCondition[] = "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0";
const char kRenderTextureLabel[] = "targetColorRT";
const char kMsaaTextureLabel[] = "targetAAColorRT";

// Atomic because the frame number may be read from a thread other than the one that advances it.
std::atomic<int32_t> s_FrameCounter{0};

bool RendersAtAnotherSize(const QortaDisplaySurfaceBase& surface)
{
    // One differing side is enough: rendering 1280x720 for a 1280x800 drawable needs its own
    // texture, while 1280x720 for 1280x720 does not.
    return surface.renderWidth != surface.drawableWidth || surface.renderHeight != surface.drawableHeight;
}

bool Multisampled(const QortaDisplaySurfaceBase& surface) { return surface.sampleCount > 1; }
} // namespace

// The list may be empty. With equal sizes, no cache request and sampleCount 1 nothing is made and
// the engine draws into the drawable; with sampleCount 4 only the multisample texture is listed;
// with a smaller render size as well, both are.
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
    // Depth and stencil follow the colour target's sample count, since Metal requires the
    // attachments of one pass to agree. Any count below 2 becomes an ordinary texture with 1
    // sample.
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
    // The drawable's texture is never multisampled, so the sample count is 1 here whatever the
    // surface asks for.
    return {surface.drawableWidth, surface.drawableHeight, 1, 1};
}

MetalSizeDescriptor RenderDescriptorMTL(const QortaDisplaySurfaceBase& surface)
{
    return {surface.renderWidth, surface.renderHeight, surface.sampleCount, 1};
}

std::vector<MetalWrap> PlanBindEngineSurfacesMTL(const QortaDisplaySurfaceMTL& surface)
{
    // Decided by the texture handles and not by the sizes, so a render texture that could not be
    // created is treated as absent.
    const bool render = surface.renderTexture != 0;
    std::vector<MetalWrap> wraps;
    // The multisample texture comes first as the engine's target. It resolves into the render
    // texture if there is one; otherwise the resolve slot stays open until BeginDisplayFrameMTL
    // supplies the drawable.
    if (surface.msaaTexture != 0)
        wraps.push_back({kMetalEngineColor, kMetalWrapColor, kMetalMsaaTexture, render ? kMetalRenderTexture : kMetalNoTexture,
                         kMetalRenderDescriptor});
    else if (render)
        wraps.push_back({kMetalEngineColor, kMetalWrapColor, kMetalRenderTexture, kMetalNoTexture, kMetalRenderDescriptor});
    else
        wraps.push_back({kMetalEngineColor, kMetalWrapEmptyColor, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor});
    // For a depth wrap the second texture is the stencil texture, carried in the field that colour
    // wraps use for the resolve target.
    wraps.push_back({kMetalEngineDepth, kMetalWrapDepth, kMetalDepthTexture, kMetalStencilTexture, kMetalRenderDescriptor});
    if (render)
    {
        // Only a separate render texture calls for a second pair that stands for the drawable.
        // Both start empty because the drawable's texture changes from frame to frame.
        wraps.push_back({kMetalSystemColor, kMetalWrapEmptyColor, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor});
        wraps.push_back({kMetalSystemDepth, kMetalWrapEmptyDepth, kMetalNoTexture, kMetalNoTexture, kMetalDrawableDescriptor});
    }
    return wraps;
}

std::vector<MetalWrap> PlanBeginDisplayFrameMTL(const QortaDisplaySurfaceMTL& surface)
{
    // Puts the frame's drawable into the one slot the binding left open. With a render texture
    // that is the system colour, even under multisampling, since the engine colour then resolves
    // into the render texture. Otherwise it is the resolve target of the multisample texture or,
    // without one, the engine colour itself.
    if (surface.renderTexture != 0)
        return {{kMetalSystemColor, kMetalWrapColor, kMetalDrawableTexture, kMetalNoTexture, kMetalDrawableDescriptor}};
    if (surface.msaaTexture != 0)
        return {{kMetalEngineColor, kMetalWrapColor, kMetalMsaaTexture, kMetalDrawableTexture, kMetalRenderDescriptor}};
    return {{kMetalEngineColor, kMetalWrapColor, kMetalDrawableTexture, kMetalNoTexture, kMetalRenderDescriptor}};
}

// fetch_add returns the value before the addition, so 1 is added again to give the new number: the
// first call after a reset returns 1.
int32_t AdvanceFrameCounterMTL() { return s_FrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1; }
int32_t CurrentFrameCounterMTL() { return s_FrameCounter.load(std::memory_order_seq_cst); }
void ResetFrameCounterMTLForTests() { s_FrameCounter = 0; }

bool MainFrameUsesSystemPairMTL(const QortaDisplaySurfaceBase& surface)
{
    // One missing engine buffer is enough to switch to the system pair, so colour and depth are
    // not mixed between the two pairs.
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
    // The capture comes before the switch to the system pair, so it is taken while the engine's
    // own target is set.
    if (surface.screenshotEnabled && screenshotRequested)
    {
        steps.push_back(kMetalSetRenderTargetEngine);
        steps.push_back(kMetalCaptureScreenshot);
    }
    if (surface.renderTexture != 0)
    {
        // The steps below draw into the system pair, which exists only after BindEngineSurfacesMTL
        // has run with a render texture present.
        if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
            DeviceAssertionFailure(kMetalHelperFile, kSystemPairLine, "%s", kSystemPairCondition);
        steps.push_back(kMetalSetBackBufferSystem);
        steps.push_back(kMetalSetRenderTargetSystem);
        steps.push_back(kMetalBlitToDrawable);
    }
    // Added on every path, so the delegate is told once per prepared frame, with or without a
    // blit.
    steps.push_back(kMetalFrameResolved);
    return steps;
}

bool MultisamplingAvailableMTL() { return true; }

bool NeedsDrawableRebuildMTL(const QortaDisplaySurfaceMTL& surface, bool sizeChanged)
{
    // A zero texture asks for a rebuild even at an unchanged size. The field is zero after
    // BuildDrawableSurfaceMTL and after EndDisplayFrameMTL.
    return sizeChanged || surface.drawableTexture == 0;
}

// ---- Over the layer's objects ---------------------------------------------------------

#include "Classes/QortaAppController.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/ios/EnginePresentEntry.h"
#include "runtime/ios/MetalSurfaceEntries.h"

namespace
{
// A plain copy of the handle with no retain, so whoever sets it has to keep the queue alive.
uintptr_t gMainDisplayQueue = 0;

template <typename T>
T* MtlLayerObject(uintptr_t handle)
{
    return reinterpret_cast<T*>(handle);
}

void ReleaseHandle(uintptr_t& handle)
{
    // The field is cleared after the release, so releasing the same field twice does nothing the
    // second time.
    if (handle != 0)
        reinterpret_cast<NSObject*>(handle)->release();
    handle = 0;
}

// Takes over an object of count 1 into the field, releasing the old one.
void StoreHandle(uintptr_t& field, NSObject* object)
{
    // The old object goes first. To store the object the field already holds, the caller must have
    // retained it beforehand, or this release could destroy it. A null object leaves the field at
    // 0.
    ReleaseHandle(field);
    field = reinterpret_cast<uintptr_t>(object);
}

uintptr_t& FieldOf(QortaDisplaySurfaceMTL& surface, MetalTextureRole role)
{
    // Stands in for roles that have no field. It is set back to 0 at each such lookup, so a value
    // written through one reference is not seen by the next.
    static uintptr_t none = 0;
    switch (role)
    {
    case kMetalDrawableTexture: return surface.drawableTexture;
    case kMetalRenderTexture: return surface.renderTexture;
    case kMetalMsaaTexture: return surface.msaaTexture;
    case kMetalDepthTexture: return surface.depthTexture;
    case kMetalStencilTexture: return surface.stencilTexture;
    default: none = 0; return none;
    }
}

MTLTexture* TextureOf(QortaDisplaySurfaceMTL& surface, MetalTextureRole role)
{
    return role == kMetalNoTexture ? nullptr : MtlLayerObject<MTLTexture>(FieldOf(surface, role));
}

RenderSurfaceBase*& HandleOf(QortaDisplaySurfaceMTL& surface, MetalHandleField field)
{
    switch (field)
    {
    case kMetalEngineColor: return surface.engineColorBuffer;
    case kMetalEngineDepth: return surface.engineDepthBuffer;
    case kMetalSystemColor: return surface.systemColorBuffer;
    default: return surface.systemDepthBuffer;
    }
}

// Textures are described through the class the framework bundle names.
MTLTexture* NewTextureMTL(QortaDisplaySurfaceMTL& surface, const MetalTextureDesc& desc)
{
    // Looked up once and kept for the life of the process. If the class or the device is missing,
    // the result is null and the caller's field ends up 0.
    static const MTLClass* descriptorClass = MetalLayerFrameworkBundle()->classNamed("MTLTextureDescriptor");
    MTLDevice* device = MtlLayerObject<MTLDevice>(surface.device);
    if (descriptorClass == nullptr || device == nullptr)
        return nullptr;
    MTLTextureDescriptor* descriptor = static_cast<MTLTextureDescriptor*>(descriptorClass->alloc());
    descriptor->setTextureType(MTLTextureType(desc.textureType));
    descriptor->setWidth(desc.width);
    descriptor->setHeight(desc.height);
    descriptor->setPixelFormat(MTLPixelFormat(desc.pixelFormat));
    descriptor->setMipmapLevelCount(1);
    descriptor->setSampleCount(uint32_t(desc.sampleCount));
    MTLTexture* texture = device->newTextureWithDescriptor(descriptor);
    // The descriptor is only needed for the creation call, so its alloc is balanced here.
    descriptor->release();
    if (texture != nullptr && desc.label != nullptr)
    {
        NSString* label = NSString::stringWithUTF8String(desc.label);
        texture->setLabel(label);
        label->release();
    }
    return texture;
}

MetalSurfaceSize SizeOf(const MetalSizeDescriptor& d)
{
    return MetalSurfaceSize{d.width, d.height, d.samples, d.flag};
}

MetalSurfaceSize DescriptorOf(const QortaDisplaySurfaceMTL& surface, MetalDescriptorKind kind)
{
    return SizeOf(kind == kMetalDrawableDescriptor ? DrawableDescriptorMTL(surface) : RenderDescriptorMTL(surface));
}

void ApplyWrap(QortaDisplaySurfaceMTL& surface, const MetalWrap& wrap)
{
    // A reference to the surface's field, so the handle returned by each wrap call below replaces
    // the old one in place. Pointers copied out earlier may no longer be current after a wrap.
    RenderSurfaceBase*& handle = HandleOf(surface, wrap.field);
    const MetalSurfaceSize size = DescriptorOf(surface, wrap.descriptor);
    switch (wrap.kind)
    {
    case kMetalWrapColor:
        handle = WrapColorSurfaceMTL(handle, TextureOf(surface, wrap.texture), TextureOf(surface, wrap.resolve), size);
        break;
    case kMetalWrapDepth:
        handle = WrapDepthSurfaceMTL(handle, TextureOf(surface, wrap.texture), TextureOf(surface, wrap.resolve), size);
        break;
    case kMetalWrapEmptyColor: handle = WrapEmptySurfaceMTL(handle, true, size); break;
    case kMetalWrapEmptyDepth: handle = WrapEmptySurfaceMTL(handle, false, size); break;
    }
}

void DestroyHandle(RenderSurfaceBase*& handle)
{
    if (handle != nullptr)
        DestroySurfaceMTL(handle);
    handle = nullptr;
}
} // namespace

void InitSurfaceObjectsMTL(QortaDisplaySurfaceMTL& surface, uintptr_t layer, uintptr_t device)
{
    // Layer and device are retained before StoreHandle releases the old values, so passing the
    // objects the surface already holds does not destroy them.
    if (layer != 0)
        reinterpret_cast<NSObject*>(layer)->retain();
    if (device != 0)
        reinterpret_cast<NSObject*>(device)->retain();
    StoreHandle(surface.layer, reinterpret_cast<NSObject*>(layer));
    StoreHandle(surface.device, reinterpret_cast<NSObject*>(device));
    // newCommandQueue already returns an owned reference, so no retain is needed here. Without a
    // device the field becomes 0.
    StoreHandle(surface.commandQueue, device != 0 ? MtlLayerObject<MTLDevice>(device)->newCommandQueue() : nullptr);
}

void ReleaseSurfaceObjectsMTL(QortaDisplaySurfaceMTL& surface)
{
    // The engine handles go before the textures they wrap, and the device and layer go last, after
    // the objects made from them.
    ReleaseEngineSurfacesMTL(surface);
    ReleaseDepthBufferMTL(surface);
    ReleaseRenderTargetMTL(surface);
    for (uintptr_t* field : {&surface.drawableTexture, &surface.drawable, &surface.commandQueue, &surface.device,
                             &surface.layer})
        ReleaseHandle(*field);
}

void BuildDrawableSurfaceMTL(QortaDisplaySurfaceMTL& surface)
{
    ReleaseHandle(surface.drawableTexture);
    if (CAMetalLayer* layer = MtlLayerObject<CAMetalLayer>(surface.layer))
    {
        layer->setPresentsWithTransaction(false);
        layer->setDrawsAsynchronously(true);
        layer->setBackgroundColor(0, 0, 0, 1);
        layer->setDevice(MtlLayerObject<MTLDevice>(surface.device));
        layer->setPixelFormat(MTLPixelFormatBGRA8Unorm);
        // The drawable's texture has to allow uses beyond being a render attachment, such as
        // reading or copying; a framebuffer-only texture does not.
        layer->setFramebufferOnly(false);
    }
    // Set even without a layer, and the same format PlanRenderTargetMTL gives its textures.
    surface.colorFormat = kMTLPixelFormatBGRA8Unorm;
}

void ReleaseDrawableSurfaceMTL(QortaDisplaySurfaceMTL& surface)
{
    ReleaseHandle(surface.drawableTexture);
}

void ReleaseRenderTargetMTL(QortaDisplaySurfaceMTL& surface)
{
    ReleaseHandle(surface.renderTexture);
    ReleaseHandle(surface.msaaTexture);
    // No CoreVideo: the cache fields stay null.
    surface.textureCacheTexture = nullptr;
    surface.pixelBuffer = nullptr;
    surface.textureCache = nullptr;
}

void BuildRenderTargetMTL(QortaDisplaySurfaceMTL& surface)
{
    // Releasing first matters when the new plan is shorter. After multisampling is switched off, a
    // leftover msaaTexture would still be chosen by PlanBindEngineSurfacesMTL.
    ReleaseRenderTargetMTL(surface);
    for (const MetalTextureDesc& desc : PlanRenderTargetMTL(surface))
        StoreHandle(FieldOf(surface, desc.role), NewTextureMTL(surface, desc));
}

void ReleaseDepthBufferMTL(QortaDisplaySurfaceMTL& surface)
{
    ReleaseHandle(surface.depthTexture);
    ReleaseHandle(surface.stencilTexture);
}

void BuildDepthBufferMTL(QortaDisplaySurfaceMTL& surface)
{
    ReleaseDepthBufferMTL(surface);
    for (const MetalTextureDesc& desc : PlanDepthBufferMTL(surface))
        StoreHandle(FieldOf(surface, desc.role), NewTextureMTL(surface, desc));
}

void BindEngineSurfacesMTL(QortaDisplaySurfaceMTL& surface)
{
    const std::vector<MetalWrap> wraps = PlanBindEngineSurfacesMTL(surface);
    bool system = false;
    for (const MetalWrap& wrap : wraps)
    {
        ApplyWrap(surface, wrap);
        system = system || wrap.field == kMetalSystemColor;
    }
    // The plan adds both system wraps or neither, so checking the colour one is enough. Without
    // them, a pair left from an earlier binding with a render texture is destroyed.
    if (!system)
    {
        DestroyHandle(surface.systemColorBuffer);
        DestroyHandle(surface.systemDepthBuffer);
    }
}

void ReleaseEngineSurfacesMTL(QortaDisplaySurfaceMTL& surface)
{
    DestroyHandle(surface.engineColorBuffer);
    DestroyHandle(surface.engineDepthBuffer);
    DestroyHandle(surface.systemColorBuffer);
    DestroyHandle(surface.systemDepthBuffer);
}

void BeginDisplayFrameMTL(QortaDisplaySurfaceMTL& surface)
{
    CAMetalLayer* layer = MtlLayerObject<CAMetalLayer>(surface.layer);
    CAMetalDrawable* drawable = layer != nullptr ? layer->nextDrawable() : nullptr;
    // nextDrawable can return null, for instance when it times out. The field is then 0 and
    // PresentMTL does nothing for this frame.
    StoreHandle(surface.drawable, drawable);
    MTLTexture* texture = drawable != nullptr ? drawable->texture() : nullptr;
    // The texture belongs to the drawable, so it needs its own reference before StoreHandle takes
    // it over.
    if (texture != nullptr)
        texture->retain();
    StoreHandle(surface.drawableTexture, texture);
    // Without a drawable the handles keep what they had; nothing is presented.
    if (texture == nullptr)
        return;
    for (const MetalWrap& wrap : PlanBeginDisplayFrameMTL(surface))
        ApplyWrap(surface, wrap);
}

void EndDisplayFrameMTL(QortaDisplaySurfaceMTL& surface)
{
    // PresentMTL reads the drawable field, so this has to come after it in the frame.
    ReleaseHandle(surface.drawableTexture);
    ReleaseHandle(surface.drawable);
}

void BeginMainFrameMTL(QortaDisplaySurfaceMTL& mainSurface)
{
    // Advanced before the frame begins, so BeginFrameMTL and the completion set up in
    // EndMainFrameMTL use the same number, provided nothing advances it in between.
    const int32_t frame = AdvanceFrameCounterMTL();
    if (MainFrameUsesSystemPairMTL(mainSurface))
        BeginFrameMTL(mainSurface.systemColorBuffer, mainSurface.systemDepthBuffer, frame);
    else
        BeginFrameMTL(mainSurface.engineColorBuffer, mainSurface.engineDepthBuffer, frame);
}

void EndMainFrameMTL()
{
    MTLCommandBuffer* buffer = TakeCommandBufferMTL();
    const MetalFrameEnd end = PlanEndMainFrameMTL(buffer != nullptr);
    if (!end.commit)
        return;
    const int32_t frame = end.completedFrame;
    // Metal accepts completion handlers only before the commit, so the order of these two calls is
    // fixed.
    buffer->addCompletedHandler([frame](MTLCommandBuffer*) { FrameCompletedMTL(frame); });
    buffer->commit();
    buffer->release();
}

void PreparePresentMTL(QortaDisplaySurfaceMTL& surface)
{
    // The request is not even queried for a surface with screenshots disabled, and only a result
    // of exactly 1 counts.
    const bool requested = surface.screenshotEnabled && IsScreenshotRequested() == 1;
    for (MetalPresentStep step : PlanPreparePresentMTL(surface, requested))
        switch (step)
        {
        case kMetalSetRenderTargetEngine:
            // The same choice of pair as in BeginMainFrameMTL, so the capture uses the target the
            // frame was begun with.
            if (MainFrameUsesSystemPairMTL(surface))
                SetRenderTargetMTL(surface.systemColorBuffer, surface.systemDepthBuffer);
            else
                SetRenderTargetMTL(surface.engineColorBuffer, surface.engineDepthBuffer);
            break;
        case kMetalCaptureScreenshot: CaptureScreenshot(); break;
        case kMetalSetBackBufferSystem: SetBackBufferMTL(surface.systemColorBuffer, surface.systemDepthBuffer); break;
        case kMetalSetRenderTargetSystem:
            SetRenderTargetMTL(surface.systemColorBuffer, surface.systemDepthBuffer);
            break;
        case kMetalBlitToDrawable:
            // Reads the single-sample render texture, also under multisampling, and scales it: a
            // 960x540 render fills a 1920x1080 drawable at twice its width and height.
            BlitToDrawableMTL(MtlLayerObject<MTLTexture>(surface.renderTexture), int(surface.renderWidth),
                              int(surface.renderHeight), int(surface.drawableWidth), int(surface.drawableHeight));
            break;
        case kMetalFrameResolved: CallRenderDelegate("onFrameResolved"); break;
        }
}

void PresentMTL(QortaDisplaySurfaceMTL& surface)
{
    CAMetalDrawable* drawable = MtlLayerObject<CAMetalDrawable>(surface.drawable);
    MTLCommandBuffer* buffer = MetalCurrentCommandBufferMTL();
    if (drawable == nullptr || buffer == nullptr)
        return;
    // This only schedules the present; the drawable is shown after the buffer has been committed
    // and scheduled.
    buffer->presentDrawable(drawable);
}

void SetMainDisplayCommandQueueMTL(uintptr_t queue)
{
    gMainDisplayQueue = queue;
}

uintptr_t MainDisplayCommandQueueMTL()
{
    return gMainDisplayQueue;
}
