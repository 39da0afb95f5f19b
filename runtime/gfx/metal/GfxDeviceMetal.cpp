// Creation, frames, passes and targets of the Metal device.
#include "runtime/gfx/metal/GfxDeviceMetal.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalPassState.h"

#include <algorithm>
#include <mutex>

namespace
{
// The device frame reports reach. Completion handlers call in from the
// layer's GPU thread, so the pointer is taken and dropped under a lock and a
// device being destroyed is never reached half gone.
GfxDeviceMetal* gMetalFrameDevice = nullptr;
std::mutex gMetalFrameDeviceMutex;

GfxDeviceMetal* MetalRenderThreadDevice()
{
    // The test comes first because the accessor below is unchecked: it may be called only once a
    // current device is known to exist.
    if (!HasCurrentGfxDevice())
        return gMetalFrameDevice;
    GfxDevice& device = RenderThreadGfxDeviceUnchecked();
    return device.GetRenderer() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(&device) : gMetalFrameDevice;
}

// The layer's first error of each kind, from whichever thread met it (the
// log takes any thread; scripts hear only the main thread's).
void LogMetalLayerError(const char* text)
{
    // The text goes in as an argument and not as the format, so a percent sign inside a layer
    // message is printed as it stands.
    LogStringFormat(kLogModeError, 0, "Metal layer error: %s", text);
}

// A null surface stays null through the cast, so an absent depth target or an empty colour slot
// can be passed along as it is.
RenderSurfaceMetal* AsMetalSurface(RenderSurfaceBase* surface)
{
    // Every surface this device is handed is one of its own records (it
    // makes no others).
    return static_cast<RenderSurfaceMetal*>(surface);
}
} // namespace

GfxDeviceMetal::GfxDeviceMetal(MTLDevice* device) : GfxThreadableDevice(kGfxRendererMetal), m_Device(device)
{
    // The device keeps its own reference until the last step of the destructor, so the caller's
    // reference is neither taken over nor needed afterwards.
    if (m_Device != nullptr)
        m_Device->retain();
    m_Ring.Init(m_Device);
    MetalSetResourceDevice(m_Device);
    m_Samplers.Init();
    for (auto& stage : m_BoundTextures)
        std::fill(std::begin(stage), std::end(stage), 0);
    // A bundle hook registered by the shell takes precedence; the layer's own lookup serves only
    // when there is none.
    const NSBundle* (*bundle)() = Registered<MetalShellSlots>().MetalFrameworkBundle;
    LoadMetalClasses(bundle != nullptr ? bundle() : MetalLayerFrameworkBundle());

    MetalPassState& pass = GetMetalPassState();
    pass.backBufferColor = RenderSurfaceMetal{};
    pass.backBufferDepth = RenderSurfaceMetal{};
    pass.backBufferColor.flags = RenderSurfaceMetal::kFlagColor;
    pass.backBufferColor.colorSurface = 1;
    pass.backBufferColor.backBuffer = 1;
    pass.backBufferDepth.backBuffer = 1;
    // The device holds pointers into the pass state and does not own these records.
    // MetalSetBackBufferSurfaces later overwrites their contents in place, so the pointers stay
    // valid from frame to frame.
    m_BackBufferColor = &pass.backBufferColor;
    m_BackBufferDepth = &pass.backBufferDepth;

    // The ring starts on frame 0 here; MetalBeginFrame later moves it to the shell's own frame
    // numbers.
    m_Ring.BeginFrame(0);
    ResetBaseState();
    m_Renderer = kGfxRendererMetal;
    m_IsThreadable = true;
    InvalidateState();
    ClearFrameStats();
    m_BackBufferDepthFormat = 2;
    m_UsesOpenGLClipSpace = false;
    m_MaxQueuedFrames = -1;
    m_UsesHalfTexelOffset = false;
    m_RenderTargetsNeedNoYFlip = false;

    if (m_Device != nullptr)
    {
        static const float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        m_DefaultVertexValues = m_Device->newBufferWithBytes(kOnes, sizeof kOnes, 0);
        // Room for 0x8000 / 32 = 1024 fog entries. Options 0 means shared storage, so the CPU can
        // write entries directly while the GPU reads the same memory.
        m_FogBuffer = m_Device->newBufferWithLength(kFogBufferBytes, 0);
        NSString* label = NSString::stringWithUTF8String("FogConstantBuffer");
        m_FogBuffer->setLabel(label);
        label->release();
    }
    // Publishing the device comes last: from here on a completion handler on another thread can
    // reach the ring, which must already be set up.
    std::lock_guard<std::mutex> lock(gMetalFrameDeviceMutex);
    gMetalFrameDevice = this;
    SetMetalLayerErrorReporter(LogMetalLayerError);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    {
        // Withdrawing the pointer comes before any teardown. A completion handler either finishes
        // with the ring before this lock is granted or finds null afterwards, so the ring can then
        // be released.
        std::lock_guard<std::mutex> lock(gMetalFrameDeviceMutex);
        // A device made later may have taken over as the frame device; its pointer and the error
        // reporter must then survive this destructor.
        if (gMetalFrameDevice == this)
        {
            gMetalFrameDevice = nullptr;
            SetMetalLayerErrorReporter(nullptr);
        }
    }
    // An open encoder still refers to buffers and states, so the pass is ended before any of them
    // are released.
    MetalEndPass();
    MetalReleasePassDescriptors();
    m_Ring.ReleaseAll();
    m_Samplers.Destroy();
    if (m_DynamicVBO != nullptr)
        QORTA_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_VertexLayouts.Clear();
    ReleaseSharedIndexBuffer();
    // Cleared only while it still names this device, because another one may have installed its
    // own since.
    if (MetalResourceDevice() == m_Device)
        MetalSetResourceDevice(nullptr);
    if (m_FogBuffer)
        m_FogBuffer->release();
    if (m_DefaultVertexValues)
        m_DefaultVertexValues->release();
    // The four state maps own their objects, so pointers handed out by the Make...State methods
    // die with the device.
    for (auto& entry : m_RasterStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_BlendStates)
        delete entry.second;
    // The keys of this cache and the next hold pointers to states just deleted. That does no harm,
    // as keys are compared by their raw bytes and the pointers are not followed here.
    for (auto& entry : m_DepthStencilCache)
        if (entry.second)
            entry.second->release();
    for (auto& entry : m_PipelineCache)
        if (entry.second)
            entry.second->release();
    if (m_Device)
        m_Device->release();
}

// Forgets what was last sent, so that the next draw sends everything again; a new Metal encoder
// inherits no state from the one before. The pipeline and depth-stencil caches are kept, since
// their objects do not depend on an encoder. Programs and texture units are dropped too, so
// callers must set them again afterwards.
void GfxDeviceMetal::InvalidateState()
{
    m_CurrentBlend = nullptr;
    m_CurrentRaster = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_RasterDirty = 1;
    m_DepthStencilDirty = 1;
    m_StencilRef = -1;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        m_StagePrograms[stage] = nullptr;
        m_StageLayouts[stage] = nullptr;
        m_BoundPrograms[stage] = nullptr;
        std::fill(std::begin(m_BoundTextures[stage]), std::end(m_BoundTextures[stage]), -1);
    }
    for (int stream = 0; stream < 4; ++stream)
    {
        m_StreamBuffers[stream] = nullptr;
        // Offsets arrive as 32-bit unsigned values but are held in 64 bits, so -1 can equal no
        // real offset and the next bind counts as a change.
        m_StreamOffsets[stream] = -1;
    }
    m_CurrentPipeline = nullptr;
    m_UnitCount = 0;
    // The key is built from the units, programs and blend state reset here, so the next
    // fixed-function draw must rebuild it in full.
    m_FixedFunctionKeyDirty = 1;
    for (TextureUnitStateMetal& unit : m_Units)
        unit.Reset();
    m_GroupAMask = 0;
    m_GroupBMask = 0;
}

void GfxDeviceMetal::ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    // All four floats are read whatever clearFlags says, so color must point to a full colour even
    // for a depth-only clear.
    const float copy[4] = {color[0], color[1], color[2], color[3]};
    MetalClearTargets(clearFlags, copy, depth, stencil);
}

void GfxDeviceMetal::AssignViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    MetalSetViewport(m_Viewport);
}

void GfxDeviceMetal::ReadViewport(int outRect[4]) const
{
    std::copy(m_Viewport, m_Viewport + 4, outRect);
}

void GfxDeviceMetal::AssignScissorRect(int x, int y, int width, int height)
{
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    MetalSetScissor(m_Scissor);
}

void GfxDeviceMetal::TurnOffScissor()
{
    // The stored rectangle is left alone, so ReadScissorRect still returns the last one assigned.
    MetalResetScissor();
}

void GfxDeviceMetal::ReadScissorRect(int outRect[4]) const
{
    std::copy(m_Scissor, m_Scissor + 4, outRect);
}

void GfxDeviceMetal::BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                       int mipLevel, int cubeFace)
{
    RenderSurfaceMetal* metalColors[MetalTargetSet::kMaxColors] = {};
    // A negative count binds no colours, and surfaces past kMaxColors are ignored, which keeps the
    // loop inside the local array.
    const int taken = std::clamp(count, 0, MetalTargetSet::kMaxColors);
    for (int i = 0; i < taken; ++i)
        metalColors[i] = AsMetalSurface(colors[i]);
    // On false, neither the change counter nor the cached state is touched.
    if (!MetalBindRenderTargets(taken, metalColors, AsMetalSurface(depth), mipLevel, cubeFace))
        return;
    ++m_Stats.m_Counters.renderTargetChanges;
    // Blend, depth, raster and program choices made before this call are forgotten, so targets
    // must be bound first and draw state set after.
    InvalidateState();
}

void GfxDeviceMetal::DiscardSurfaceContents(RenderSurfaceBase* surface)
{
    // This only marks the record and does no GPU work; MetalBeginFrame puts the same mark on the
    // back buffers.
    if (surface != nullptr)
        AsMetalSurface(surface)->loadState = RenderSurfaceMetal::kLoadStateDiscarded;
}

RenderSurfaceBase* GfxDeviceMetal::ReadActiveColorSurface(int index)
{
    if (index < 0 || index >= MetalTargetSet::kMaxColors)
        return nullptr;
    return GetMetalPassState().targets.colors[index];
}

RenderSurfaceBase* GfxDeviceMetal::ReadActiveDepthSurface()
{
    return GetMetalPassState().targets.depth;
}

int GfxDeviceMetal::ReadActiveTargetWidth() const
{
    return MetalActiveTargetWidth();
}

int GfxDeviceMetal::ReadActiveTargetHeight() const
{
    return MetalActiveTargetHeight();
}

void GfxDeviceMetal::OpenFrame()
{
    m_InsideFrame = true;
    MetalAcquireCommandBuffer();
}

void GfxDeviceMetal::PresentBackBuffer()
{
    // Metal does not allow a command buffer to be committed while an encoder is open on it, so the
    // pass ends before the shell presents. Without a present hook, the pass still ends and the
    // state is still forgotten.
    MetalEndPass();
    if (void (*present)() = Registered<GfxPresentRegistration>().PresentThroughShell)
        present();
    InvalidateState();
}

DynamicVBO& GfxDeviceMetal::AccessDynamicVBO()
{
    // Made on first use and then shared by later callers; the destructor frees it.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = QORTA_NEW(DynamicMetalVBO, kMemGfxDevice)(0x400000, 0x10000);
    return *m_DynamicVBO;
}

VBO* GfxDeviceMetal::MakeVBO()
{
    MetalVBO* vbo = QORTA_NEW(MetalVBO, kMemGfxDevice)();
    // The base class keeps a list of live buffers, so each one made here has to go back through
    // ReleaseVBO, which unlinks it before freeing it under the same memory label.
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceMetal::ReleaseVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnlinkVBO(*vbo);
    QORTA_DELETE(vbo, kMemGfxDevice);
}

// Callers pass finished counts: a draw of 12 primitives over 24 vertices adds 1 to the draw calls,
// 12 to both triangle counters and 24 to the vertices.
void GfxDeviceMetal::CountMetalDraw(int primitives, int vertices)
{
    GfxDeviceStats::Counters& counters = m_Stats.m_Counters;
    counters.drawCalls += 1;
    counters.triangles += primitives;
    counters.trianglesSecond += primitives;
    counters.vertices += vertices;
}

GfxDeviceMetal* MetalDrawDevice()
{
    return MetalRenderThreadDevice();
}

// ---- Shell entry points ---------------------------------------------------

void MetalSetBackBufferSurfaces(const RenderSurfaceMetal& color, const RenderSurfaceMetal& depth)
{
    MetalPassState& pass = GetMetalPassState();
    pass.backBufferColor = color;
    pass.backBufferDepth = depth;
    // The engine tells the screen's surfaces by this mark, whatever the
    // shell's records say.
    pass.backBufferColor.colorSurface = 1;
    pass.backBufferColor.backBuffer = 1;
    pass.backBufferDepth.colorSurface = 0;
    pass.backBufferDepth.backBuffer = 1;
}

void MetalBeginFrame(const RenderSurfaceMetal& color, const RenderSurfaceMetal& depth, uint32_t frame)
{
    MetalAcquireCommandBuffer();
    MetalSetBackBufferSurfaces(color, depth);
    MetalPassState& pass = GetMetalPassState();
    // Set after the copy above, which replaces whole records and would overwrite the mark with the
    // shell's load state.
    pass.backBufferColor.loadState = RenderSurfaceMetal::kLoadStateDiscarded;
    pass.backBufferDepth.loadState = RenderSurfaceMetal::kLoadStateDiscarded;
    GfxDeviceMetal* device = MetalRenderThreadDevice();
    // Without a device the surfaces are still recorded, but nothing is bound and the ring does not
    // move on.
    if (device == nullptr)
        return;
    RenderSurfaceBase* colorSurface = &pass.backBufferColor;
    device->BindRenderTargets(1, &colorSurface, &pass.backBufferDepth, 0, 0);
    // MetalFrameCompleted reports back in the same numbering: the ring hears frame 7 begin here
    // and later hears 7 as completed, so the shell must use one counter for both calls.
    device->GetConstantRing().BeginFrame(frame);
}

void MetalFrameCompleted(uint32_t frame)
{
    // Off the render thread: the render thread's device globals are not read
    // here, only the frame device under its lock.
    std::lock_guard<std::mutex> lock(gMetalFrameDeviceMutex);
    // The lock is held through the call, so the destructor cannot go on to release the ring in the
    // middle of it. Null is normal here, as a handler may run after the device is gone.
    if (gMetalFrameDevice != nullptr)
        gMetalFrameDevice->GetConstantRing().SetCompletedFrame(frame);
}

// ---- Creation ---------------------------------------------------------------

GfxDevice* CreateMetalGfxDevice()
{
    MetalShellSlots& shell = Registered<MetalShellSlots>();
    int width = 0;
    int height = 0;
    // The hook fills both sizes by reference; without it they stay 0 and are passed on as 0.
    if (shell.ReinitMainDisplayRendering != nullptr)
        shell.ReinitMainDisplayRendering(width, height);
    PrintConsole("Init: screen size %ix%i\n", width, height);
    if (void (*setWindow)(int, int) = Registered<MetalClearSlots>().SetCameraWindowRect)
        setWindow(width, height);
    MTLDevice* device = shell.SharedMetalDevice != nullptr ? shell.SharedMetalDevice() : nullptr;
    // Leaving here keeps the graphics caps and the command queue untouched when the shell has no
    // Metal device.
    if (device == nullptr)
        return nullptr;
    // The caps are filled in before the device is constructed, so code run by the constructor can
    // already read them.
    InitMetalGraphicsCaps(GetGfxCaps(), *device);
    if (shell.MainDisplayCommandQueue != nullptr)
        if (MTLCommandQueue* queue = shell.MainDisplayCommandQueue())
            MetalSetCommandQueue(queue);
    return QORTA_NEW(GfxDeviceMetal, kMemGfxDevice)(device);
}

void RegisterGfxDeviceMetal()
{
    // Nothing is created at this point; the two factories are only stored, so this must run before
    // a Metal device or program is requested.
    RegisterGfxDeviceFactory(kGfxRendererMetal, &CreateMetalGfxDevice);
    RegisterGpuProgramFactory(kGpuProgramFactoryMetal, &MakeGpuProgramMetal);
}
