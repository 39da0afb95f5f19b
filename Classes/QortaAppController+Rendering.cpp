// The controller's rendering half: the rendering API chosen once at launch,
// the graphics objects kept for the whole run, the display link that drives
// one engine frame per tick, the frame function around the player loop, and
// the engine's callbacks into the shell.
#include "Classes/MetalHelper.h"
#include "Classes/QortaAppController.h"
#include "runtime/core/utility/Registration.h"

#include "Classes/DeviceIdentity.h"
#include "Classes/DisplayManager.h"
#include "Classes/FullScreenMovieView.h"
#include "Classes/MetalLayerSelection.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/PngFrameWriter.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GfxDeviceGLES30.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/EnginePresentEntry.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/render/RenderRegistrations.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace
{
const char kRenderingFile[] = "Classes/QortaAppController+Rendering";
const int kFrameIntervalLine = 27;
const int kSelectedTwiceLine = 85;
const int kQueriedBeforeSelectionLine = 91;

const int kApiNone = 0;
const int kApiOpenGLES2 = 2;
const int kApiOpenGLES3 = 3;
const int kApiMetal = 4;

// The display refreshes 60 times a second; the link runs every Nth refresh.
const float kRefreshRate = 60.0f;

const char kMetalFramework[] = "Metal";
const char kMetalFrameworkPath[] = "/System/Library/Frameworks/Metal.framework";
const char kCreateMetalDeviceSymbol[] = "MTLCreateSystemDefaultDevice";

int s_SelectedAPI = kApiNone;
bool s_GfxInited = false;
std::unique_ptr<EAGLContext> s_EAGLContext;
// The framework bundle is kept while its device is; this host has no bundle
// object, so its path stands for it.
const void* s_MetalBundle = nullptr;
void* s_MetalDevice = nullptr;

// Tried in this order; the first that the system has, the player settings
// allow, the engine has a device for and that can be created is used. An API
// without a device is passed over before anything of it is made: the engine
// could not draw with it.
struct RenderingApiCandidate
{
    int api;
    bool (*systemHasIt)();
    bool (*create)();
};

const RenderingApiCandidate kCandidates[] = {
    {kApiMetal, [] { return IsSystemVersionAtLeast(kSystemVersion8_0); }, [] { return TryCreateMetalDevice(); }},
    {kApiOpenGLES3, [] { return IsSystemVersionAtLeast(kSystemVersion7_0); },
     [] { return TryCreateEAGLContext(kEAGLRenderingAPIOpenGLES3); }},
    {kApiOpenGLES2, [] { return true; }, [] { return TryCreateEAGLContext(kEAGLRenderingAPIOpenGLES2); }},
};

void ReinitMainDisplayRenderingSlot(int& width, int& height) { ReinitMainDisplayRendering(&width, &height); }

// Until cameras exist nothing else touches the screen in a frame: it is
// cleared to opaque black, so every presented frame starts from known pixels.
void ClearScreenWithoutCameras()
{
    if (!HasCurrentGfxDevice())
        return;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CurrentGfxDevice().ClearTargets(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
}

// Until a camera driver draws the screen, every frame the device renders is
// cleared, so presented frames start from known pixels.
void ClearScreenUntilCamerasExist()
{
    if (!HasCurrentGfxDevice())
        return;
    CameraRenderDriverSlots& cameras = Registered<CameraRenderDriverSlots>();
    if (cameras.RenderScreenCameras == nullptr)
        cameras.RenderScreenCameras = &ClearScreenWithoutCameras;
}
} // namespace

void QortaAppController::SelectRenderingAPI()
{
    if (s_SelectedAPI != kApiNone)
    {
        DeviceAssertionFailure(kRenderingFile, kSelectedTwiceLine, "[QortaAppController selectRenderingApi] called twice");
        return;
    }
    for (const RenderingApiCandidate& candidate : kCandidates)
    {
        if (!candidate.systemHasIt() || !EngineAllowsRenderingApi(candidate.api) ||
            !EngineHasRenderingApiDevice(candidate.api) || !candidate.create())
            continue;
        s_SelectedAPI = candidate.api;
        return;
    }
}

int QortaAppController::RenderingAPI() const
{
    if (s_SelectedAPI == kApiNone)
        DeviceAssertionFailure(kRenderingFile, kQueriedBeforeSelectionLine,
                               "[QortaAppController renderingAPI] called before [QortaAppController selectRenderingApi]");
    return s_SelectedAPI;
}

void QortaAppController::CreateDisplayLink()
{
    // Computed in single precision and truncated: a target of 45 runs every
    // refresh, 25 every second one.
    const float interval = kRefreshRate / (float)GetDisplayLinkFrameRate();
    const int animationFrameInterval = (int)interval;
    DEVICE_ASSERT(animationFrameInterval >= 1, kRenderingFile, kFrameIntervalLine);

    _displayLink = std::make_unique<DeviceDisplayLink>([this] { RepaintDisplayLink(); });
    _displayLink->SetFrameInterval(animationFrameInterval);
    _displayLink->AddToRunLoop();
}

void QortaAppController::RepaintDisplayLink()
{
    if (IsShellResigned())
        return;
    Repaint();
}

void QortaAppController::Repaint()
{
    // No rotation call is under way when a frame starts.
    m_RetiredControllers.clear();
    CheckOrientationRequest();
    CallSlot(Registered<EngineViewSlots>().RecreateGLESSurfaceIfNeeded);
    if (!EngineIsPaused())
        RunShellFrame(0);
    else
        // The game is paused under a full-screen movie: the movie's view shows.
        ShowFullScreenMovieFrame(double(_displayLink ? _displayLink->FrameInterval() : 1) / double(kRefreshRate));
}

void QortaAppController::CallbackGfxInited()
{
    if (s_SelectedAPI == kApiMetal)
        CallSlot(Registered<EngineViewSlots>().InitRenderingMTL);
    else
        CallSlot(Registered<EngineViewSlots>().InitRenderingGLES);
    s_GfxInited = true;
    ClearScreenUntilCamerasExist();
    ShouldAttachRenderDelegate();
    void* surface = Registered<DisplayManagerSlots>().MainDisplaySurface ? Registered<DisplayManagerSlots>().MainDisplaySurface() : nullptr;
    CallRenderDelegateWithArg("mainDisplayInited:", surface);
    CallSlot(Registered<EngineViewSlots>().RecreateGLESSurface);
    CallSlot(Registered<DisplayManagerSlots>().SetMainDisplayScreenshotEnabled, true);
}

void QortaAppController::CallbackPresent(const void* frameStats)
{
    // The engine's figures are not read: presenting needs none of them.
    (void)frameStats;
    if (IsShowingGameUI() || IsShellResigned())
        return;
    CallSlot(Registered<DisplayManagerSlots>().Present);
}

void QortaAppController::CallbackFramerateChange(int rate)
{
    // Unlike at start-up, a rate of 0 or less runs every refresh.
    int interval = rate < 1 ? 1 : (int)(kRefreshRate / (float)rate);
    if (interval < 1)
        interval = 1;
    if (_displayLink)
        _displayLink->SetFrameInterval(interval);
}

bool IsShellGraphicsInitialized() { return s_GfxInited; }
void SetShellGraphicsInitializedForTests(bool initialized) { s_GfxInited = initialized; }

void ResetRenderingStateForTests()
{
    s_SelectedAPI = kApiNone;
    s_GfxInited = false;
    if (Registered<CameraRenderDriverSlots>().RenderScreenCameras == &ClearScreenWithoutCameras)
        Registered<CameraRenderDriverSlots>().RenderScreenCameras = nullptr;
    if (GetCurrentEAGLContext() == s_EAGLContext.get())
        SetCurrentEAGLContext(nullptr);
    ForgetMainDisplayContext(s_EAGLContext.get());
    s_EAGLContext.reset();
    s_MetalBundle = nullptr;
    s_MetalDevice = nullptr;
}

int FinishPresentedFrames()
{
    StopMetalLayerIfRequested();
    const std::string failed = FailedPresentedFrame();
    if (failed.empty())
        return 0;
    fflush(stdout);
    fprintf(stderr, "%s: cannot write frame %s\n", program_invocation_name, failed.c_str());
    return 1;
}

namespace
{
// A script's quit ends the process from inside its frame, before the shell
// ends that frame: the frame is ended first, so that what it committed is
// presented and written (on Metal the end commits the command buffer that
// presents the drawable), then the presented frames are finished.
int EndFrameAndFinishPresentedFrames()
{
    CallSlot(Registered<DisplayManagerSlots>().TeardownRendering);
    return FinishPresentedFrames();
}
} // namespace

void RegisterRenderingCallbacks()
{
    // The back ends the shell can draw with: the API selection passes over the others.
    RegisterGfxDeviceGLES20();
    RegisterGfxDeviceGLES30();
    InstallMetalLayerIfRequested();
    Registered<ShellInterfaceSlots>().SelectedRenderingApi = &QortaSelectedRenderingAPI;
    Registered<ShellCallbackSlots>().GraphicsInitialized = &NotifyGfxInited;
    Registered<ShellCallbackSlots>().Present = &NotifyPresent;
    Registered<ShellCallbackSlots>().QuitExitStatus = &EndFrameAndFinishPresentedFrames;
    Registered<GfxPresentRegistration>().PresentThroughShell = &PresentThroughShell;
    Registered<DisplayLinkSlots>().FramerateChange = &NotifyFramerateChange;
    Registered<ScreenSlots>().ShellMainContext = &SharedEAGLContext;
    // The device renders in the main display's own context, which shares the shell's objects.
    Registered<ScreenSlots>().MainDisplayContext = &GetMainDisplayEAGLContext;
    Registered<ScreenSlots>().ReinitMainDisplayRendering = &ReinitMainDisplayRenderingSlot;
}

extern "C" void RunShellFrame(int mode)
{
    EngineUpdateInput();
    CallSlot(Registered<DisplayManagerSlots>().PrepareRendering);
    if (mode == 1)
        EngineRunFrameUnchecked();
    else
        EngineRunFrame();
    CallSlot(Registered<DisplayManagerSlots>().TeardownRendering);
}

extern "C" void RunShellFrameNormal() { RunShellFrame(0); }

extern "C" void RunLastFrameOnResign() { RunShellFrame(1); }

extern "C" void NotifyGfxInited()
{
    if (QortaAppController* controller = GetAppController())
        controller->CallbackGfxInited();
}

extern "C" void NotifyPresent(const void* frameStats)
{
    if (QortaAppController* controller = GetAppController())
        controller->CallbackPresent(frameStats);
}

extern "C" void NotifyFramerateChange(int rate)
{
    if (QortaAppController* controller = GetAppController())
        controller->CallbackFramerateChange(rate);
}

extern "C" void ReinitMainDisplayRendering(int* width, int* height)
{
    int w = 0, h = 0;
    TargetRenderResolution(&w, &h);
    RequestMainDisplayResolution(w, h);
    CallSlot(Registered<DisplayManagerSlots>().InitMainDisplayRendering);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (s_SelectedAPI != kApiMetal)
        SetCurrentEAGLContext(s_EAGLContext.get());
}

extern "C" int QortaSelectedRenderingAPI() { return s_SelectedAPI; }

extern "C" EAGLContext* SharedEAGLContext() { return s_EAGLContext.get(); }

extern "C" void* MetalFrameworkBundle() { return const_cast<void*>(s_MetalBundle); }

extern "C" void* SharedMetalDevice() { return s_MetalDevice; }

// The main display's queue, made with its Metal surface record; null before.
extern "C" void* MainDisplayCommandQueue() { return reinterpret_cast<void*>(MainDisplayCommandQueueMTL()); }

extern "C" bool TryCreateMetalDevice()
{
    if (!DeviceFrameworks::IsPresent(kMetalFramework))
        return false;
    s_MetalBundle = kMetalFrameworkPath;
    // Looked up in the process, as the framework is not linked.
    typedef void* (*CreateDevice)();
    CreateDevice create = nullptr;
    if (void* process = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL))
    {
        create = (CreateDevice)dlsym(process, kCreateMetalDeviceSymbol);
        dlclose(process);
    }
    s_MetalDevice = create != nullptr ? create() : nullptr;
    if (s_MetalDevice != nullptr)
        return true;
    s_MetalBundle = nullptr;
    return false;
}

extern "C" bool TryCreateEAGLContext(int api)
{
    s_EAGLContext = EAGLContext::Create((EAGLRenderingAPI)api);
    return s_EAGLContext != nullptr;
}
