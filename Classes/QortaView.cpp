// The engine view and its rendering base, the main view's observers and the
// capture-authorization queries.
#include "Classes/QortaView.h"

#include "Classes/DisplayManager.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/QortaAppController.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/ios/DeviceCaptureDevice.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/core/math/TruncateToInt.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/TouchInput.h"

#include <climits>
#include <map>

namespace
{
// Ties the engine's on-screen view to the rendering surface behind it. The chosen rendering API
// fixes the layer class, which a view takes over in its constructor. Layout reports pixel sizes
// and marks the surface stale when the point size changed; the end of a rotation or a settings
// check then rebuilds it. The shell reaches the application's view through plain function slots
// that tolerate a missing view. Observer registration and the capture queries keep no state in the
// view.
const char kEAGLLayerClass[] = "CAEAGLLayer";
const char kMetalLayerClass[] = "CAMetalLayer";
// The Metal layer's class is looked up in this framework at run time.
const char kQuartzCoreFramework[] = "QuartzCore";

const char kViewWillRotate[] = "kQortaViewWillRotate";
const char kViewDidRotate[] = "kQortaViewDidRotate";

std::string s_LayerClass;

// Truncation toward zero that stays defined for every float: a NaN size
// (a broken layout) is 0 pixels, one past the int range stops at its edge.
int TruncatePixels(float value) { return TruncateToInt(value); }
// Not owned. The slot functions call through it whenever it is non-null, so it has to go back to
// null before the view is destroyed.
QortaView* s_AppView = nullptr;

void PostFromView(const char* name, const QortaView* view)
{
    DeviceNotification notification;
    notification.name = name;
    notification.object = view;
    DeviceNotificationCenter::Post(notification);
}

bool MultisamplingAvailable()
{
    QortaViewDisplaySlots& slots = Registered<QortaViewDisplaySlots>();
    return slots.MultisamplingAvailable != nullptr && slots.MultisamplingAvailable();
}

// Runs one frame at once while the game is shown and running; with
// suppressPresent the frame is rendered but not presented.
void RunFrameNow(bool suppressPresent)
{
    if (!IsShellStarted() || EngineIsPaused())
        return;
    // Suppression spans just this one frame: left on, later frames would be rendered but not
    // shown.
    if (suppressPresent)
        SetShellPresentSuppressed(true);
    RunShellFrameNormal();
    if (suppressPresent)
        SetShellPresentSuppressed(false);
}

// One row per event: the selector an observer is asked about, the notification that stands for it
// and the method to call. The member pointer still dispatches virtually, so an observer's override
// runs.
struct MainViewEvent
{
    const char* selector;
    const char* notification;
    void (MainViewObserver::*method)(const void*);
};

const MainViewEvent kMainViewEvents[] = {
    {"viewDidDisappear:", "kQortaMainViewDidDisappear", &MainViewObserver::ViewDidDisappear},
    {"viewWillDisappear:", "kQortaMainViewWillDisappear", &MainViewObserver::ViewWillDisappear},
    {"viewDidAppear:", "kQortaMainViewDidAppear", &MainViewObserver::ViewDidAppear},
    {"viewWillAppear:", "kQortaMainViewWillAppear", &MainViewObserver::ViewWillAppear},
};

// One observer can own several tokens, up to four per registration. They are kept because removal
// takes the token, not the observer.
std::multimap<MainViewObserver*, int>& ObserverTokens()
{
    static std::multimap<MainViewObserver*, int> tokens;
    return tokens;
}

// The system's media type for a media kind; empty for another kind or a
// constant the system lacks.
std::string MediaTypeForKind(int kind)
{
    const char* type = kind == 1 ? kDeviceMediaTypeVideo : kind == 2 ? kDeviceMediaTypeAudio : nullptr;
    if (type == nullptr || !DeviceCaptureDevice::HasMediaType(type))
        return std::string();
    return type;
}

// The slots are plain function pointers and carry no object, so these forwarders look up the
// application's view at each call and drop the call while there is none.
void RecreateSlot()
{
    if (s_AppView)
        s_AppView->RecreateGLESSurface();
}
void RecreateIfNeededSlot()
{
    if (s_AppView)
        s_AppView->RecreateGLESSurfaceIfNeeded();
}
void WillRotateToSlot(int orientation)
{
    if (s_AppView)
        s_AppView->WillRotateTo(orientation);
}
void DidRotateSlot()
{
    if (s_AppView)
        s_AppView->DidRotate();
}
int ContentOrientationSlot() { return s_AppView ? s_AppView->ContentOrientation() : 0; }
} // namespace

// --- QortaRenderingView

void QortaRenderingView::InitializeForAPI(int api)
{
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        s_LayerClass = kEAGLLayerClass;
    else if (api == apiMetal && DeviceFrameworks::IsPresent(kQuartzCoreFramework))
        s_LayerClass = kMetalLayerClass;
    else
        s_LayerClass.clear();
}

const std::string& QortaRenderingView::LayerClass() { return s_LayerClass; }

void QortaRenderingView::ResetLayerClassForTests() { s_LayerClass.clear(); }

QortaRenderingView::QortaRenderingView(float x, float y, float width, float height) : DeviceView(x, y, width, height)
{
    // The scale read here is the one from before QortaView::InitImpl sets its own, which is why
    // GLESLayer refreshes bounds and scale on each request.
    if (s_LayerClass == kEAGLLayerClass)
        m_GLESLayer = std::make_unique<EAGLLayer>(width, height, ContentScaleFactor());
}

QortaRenderingView::~QortaRenderingView() = default;

EAGLLayer* QortaRenderingView::GLESLayer()
{
    if (m_GLESLayer)
    {
        m_GLESLayer->SetBounds(BoundsWidth(), BoundsHeight());
        m_GLESLayer->SetContentsScale(ContentScaleFactor());
    }
    return m_GLESLayer.get();
}

// --- QortaView

QortaView::QortaView(float x, float y, float width, float height, float scaleFactor)
    : QortaRenderingView(x, y, width, height)
{
    InitImpl(width, height, scaleFactor);
}

std::unique_ptr<QortaView> QortaView::CreateFromMainScreen()
{
    DeviceScreen& screen = DeviceScreen::Main();
    return std::make_unique<QortaView>(0.0f, 0.0f, screen.Width(), screen.Height(), ScreenScale(&screen));
}

void QortaView::InitImpl(float width, float height, float scaleFactor)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // The scale goes in before the size is reported, because OnUpdateSurfaceSize multiplies by it:
    // 320 x 568 points at scale 2 must arrive as 640 x 1136 pixels.
    SetContentScaleFactor(scaleFactor);
    SetAllowsDirectInteraction(true);
    OnUpdateSurfaceSize(width, height);
    // A Metal layer's drawable size would follow here; this host never selects Metal.
}

// Keeps the size in points for the next layout to compare with, and reports it in pixels. Before
// the first rotation _curOrientation is 0, which is reported as portrait (1).
void QortaView::OnUpdateSurfaceSize(float width, float height)
{
    _surfaceSize[0] = width;
    _surfaceSize[1] = height;
    // The product is taken in single precision, then truncated: 320.5 points
    // at scale 2 are 641 pixels.
    const float scale = ContentScaleFactor();
    const float pixelWidth = width * scale;
    const float pixelHeight = height * scale;
    UpdateSystemSurfaceSize(TruncatePixels(pixelWidth), TruncatePixels(pixelHeight), OrientationToScreenOrientation(_curOrientation));
}

// Only marks the surface; the rebuild waits for DidRotate or RecreateGLESSurfaceIfNeeded. The
// comparison comes before OnUpdateSurfaceSize, which overwrites the stored size and would hide the
// change.
void QortaView::LayoutSubviews()
{
    // Point sizes are compared: half a point that truncates to the same
    // pixels still marks the surface for rebuilding.
    if (_surfaceSize[0] != BoundsWidth() || _surfaceSize[1] != BoundsHeight())
        _recreateView = true;
    OnUpdateSurfaceSize(BoundsWidth(), BoundsHeight());
    QortaRenderingView::LayoutSubviews();
}

void QortaView::WillRotateTo(int orientation)
{
    _curOrientation = orientation;
    CallRenderDelegateWithArg("onOrientationChange:", &orientation);
    PostFromView(kViewWillRotate, this);
}

// Relies on the layout for the new bounds having run, since that sets _recreateView. A turn from
// portrait to upside down keeps the bounds, so by itself it rebuilds nothing and only posts the
// notification.
void QortaView::DidRotate()
{
    if (_recreateView)
    {
        RecreateGLESSurface();
        // The rebuild's own frame is not presented, so a presented one follows at once.
        RunFrameNow(false);
    }
    PostFromView(kViewDidRotate, this);
}

// Compares what the surface was built with against what is wanted now; one difference is enough.
// Without a surface, only the mark left by the layout decides.
void QortaView::RecreateGLESSurfaceIfNeeded()
{
    QortaViewDisplaySlots& slots = Registered<QortaViewDisplaySlots>();
    QortaDisplaySurfaceBase* surface = slots.MainDisplaySurface ? slots.MainDisplaySurface() : nullptr;
    int requestedWidth = 0, requestedHeight = 0, systemWidth = 0, systemHeight = 0;
    GetRequestedRenderingSize(&requestedWidth, &requestedHeight);
    GetSystemSurfaceSize(&systemWidth, &systemHeight);
    const int samples = GetAntiAliasingSamples(0);

    bool recreate = _recreateView;
    if (surface != nullptr)
    {
        // The surface's flags are reduced to bool before comparing. The sample count takes part
        // only where multisampling is available; otherwise a setting that cannot take effect could
        // ask for a rebuild at each check.
        recreate = recreate || (surface->use32BitColor != 0) != GetUse32BitDisplayBuffer() ||
                   (surface->use24BitDepth != 0) != GetUse24BitDepthBuffer() ||
                   (int)surface->renderWidth != requestedWidth || (int)surface->renderHeight != requestedHeight ||
                   (int)surface->drawableWidth != systemWidth || (int)surface->drawableHeight != systemHeight ||
                   (MultisamplingAvailable() && surface->sampleCount != samples);
    }
    if (recreate)
        RecreateGLESSurface();
}

// The order matters: the delegate sees the settings before the surface is built, and the engine
// gets the new buffers before the frame runs, which would otherwise draw with the old ones.
void QortaView::RecreateGLESSurface()
{
    if (IsShellGraphicsInitialized())
    {
        int width = 0, height = 0;
        GetRequestedRenderingSize(&width, &height);
        RenderingSurfaceParams params = {};
        params.sampleCount = GetAntiAliasingSamples(0);
        params.width = width;
        params.height = height;
        params.use32BitColor = GetUse32BitDisplayBuffer() ? 1 : 0;
        params.use24BitDepth = GetUse24BitDepthBuffer() ? 1 : 0;
        params.useTextureCache = 0;
        // The delegate may change the record; what it holds afterwards is built.
        CallRenderDelegateWithArg("onBeforeMainDisplaySurfaceRecreate:", &params);

        QortaViewDisplaySlots& slots = Registered<QortaViewDisplaySlots>();
        if (slots.RecreateMainDisplaySurface != nullptr)
            slots.RecreateMainDisplaySurface(params);
        // Without a main display there are no buffers to hand over.
        if (QortaDisplaySurfaceBase* surface = slots.MainDisplaySurface ? slots.MainDisplaySurface() : nullptr)
            SetMainDisplaySurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
        CallRenderDelegate("onAfterMainDisplaySurfaceRecreate");
        // The recreation's own frame draws with the new buffers but is not shown.
        RunFrameNow(true);
    }
    // Cleared even while graphics are not initialized; a size that still differs later is found by
    // the comparison in RecreateGLESSurfaceIfNeeded.
    _recreateView = false;
}

void QortaView::TouchesBegan(const DeviceTouchSet& touches, const DeviceTouchEvent& event) { InputTouchesBegan(touches, event); }
void QortaView::TouchesMoved(const DeviceTouchSet& touches, const DeviceTouchEvent& event) { InputTouchesMoved(touches, event); }
void QortaView::TouchesEnded(const DeviceTouchSet& touches, const DeviceTouchEvent& event) { InputTouchesEnded(touches, event); }
void QortaView::TouchesCancelled(const DeviceTouchSet& touches, const DeviceTouchEvent& event)
{
    InputTouchesCancelled(touches, event);
}

void SetAppQortaView(QortaView* view) { s_AppView = view; }
QortaView* AppQortaView() { return s_AppView; }

// Can run before a view exists, since the forwarders test for one at each call and
// InitializeForAPI is static.
void RegisterQortaView()
{
    Registered<EngineViewSlots>().InitializeForAPI = &QortaRenderingView::InitializeForAPI;
    Registered<EngineViewSlots>().ContentOrientation = &ContentOrientationSlot;
    Registered<EngineViewSlots>().RecreateGLESSurface = &RecreateSlot;
    Registered<EngineViewSlots>().RecreateGLESSurfaceIfNeeded = &RecreateIfNeededSlot;
    Registered<EngineViewSlots>().WillRotateTo = &WillRotateToSlot;
    Registered<EngineViewSlots>().DidRotate = &DidRotateSlot;
}

// --- main view observers

void RegisterMainViewObserver(MainViewObserver* observer)
{
    // Each callback captures the raw observer pointer, so the observer has to be unregistered
    // before it is destroyed. Answers is asked only here; a later change of mind has no effect.
    for (const MainViewEvent& event : kMainViewEvents)
    {
        if (!observer->Answers(event.selector))
            continue;
        auto method = event.method;
        const int token = DeviceNotificationCenter::AddObserver(
            event.notification, [observer, method](const DeviceNotification& n) { (observer->*method)(n.object); });
        ObserverTokens().emplace(observer, token);
    }
}

void UnregisterMainViewObserver(MainViewObserver* observer)
{
    // An observer that was never registered gives an empty range, and nothing is removed.
    auto range = ObserverTokens().equal_range(observer);
    for (auto entry = range.first; entry != range.second; ++entry)
        DeviceNotificationCenter::RemoveObserver(entry->second);
    ObserverTokens().erase(range.first, range.second);
}

// --- capture authorization

extern "C" int QueryCaptureAuthorization(int kind)
{
    // Kind 3, for example, gives an empty type and so counts as denied (2).
    const std::string mediaType = MediaTypeForKind(kind);
    if (mediaType.empty())
        return 2;
    // Systems before the query let every app capture.
    if (!DeviceCaptureDevice::AnswersAuthorizationQueries())
        return 1;
    // The system's numbers differ from the engine's: its 3 (authorized) becomes 1, while its 1
    // (restricted) and 2 (denied) both become 2.
    switch (DeviceCaptureDevice::AuthorizationStatus(mediaType))
    {
    case 0: return 0;
    case 3: return 1;
    default: return 2;
    }
}

extern "C" void RequestCaptureAuthorization(int kind)
{
    // These early exits announce no answer. The query already gives a settled value there: 2 for
    // an unusable kind, otherwise 1 on a system without authorization queries.
    const std::string mediaType = MediaTypeForKind(kind);
    if (mediaType.empty() || !DeviceCaptureDevice::AnswersAuthorizationQueries())
        return;
    // The answer itself is read later through the query; only its arrival counts.
    DeviceCaptureDevice::RequestAccess(mediaType, [](bool) {
        // The slot is looked up when the answer arrives, not when access is requested.
        if (Registered<ShellServiceSlots>().CaptureAccessAnswered != nullptr)
            Registered<ShellServiceSlots>().CaptureAccessAnswered();
    });
}
