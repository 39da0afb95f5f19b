// Display connections and the display manager over the headless device's
// screens. One connection per screen, keyed by the screen's address; the
// OpenGL ES surface steps are in GlesHelper.cpp.
#include "Classes/DisplayManager.h"

#include "Classes/GlesHelper.h"
#include "Classes/MetalHelper.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/bindings/BindingsRegistrations.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/render/RenderRegistrations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
// This path, and the line constants that follow, are what the assertions in this code report as
// their origin. They are fixed values of their own, so moving code does not change them.
const char kDisplayManagerFile[] = "Classes/Qorta/DisplayManager";
const int kSurfaceIsGLESLine = 46;
const int kSurfaceIsMetalLine = 48;
const int kQortaViewLine = 92;
const int kInitializeTwiceLine = 388;

// The one manager, or null before Initialize() or Instance() creates it. The helpers below read it
// directly, so asking for a display does not bring a manager into being.
DisplayManager* s_Instance = nullptr;

// The system's assertion exception: raised by method assertions and, left
// uncaught, reported by the process's uncaught-exception handler.
class NSInternalInconsistencyException : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// A method assertion: with a recording handler installed (tests) the handler
// gets it and the caller carries on; otherwise the exception is raised.
void RaiseMethodAssertion(const char* method, int line, const char* description)
{
    // The current handler is read by swapping in null and putting it straight back. Nothing may
    // raise an assertion between the two calls, or the handler would miss it.
    DeviceAssertionHandler handler = SetDeviceAssertionHandler(nullptr);
    SetDeviceAssertionHandler(handler);
    if (handler)
    {
        DeviceAssertionFailure(kDisplayManagerFile, line, "%s", description);
        return;
    }
    // The text joins method, file, line and description, e.g. "*** Assertion failure in
    // +[DisplayManager Initialize], Classes/Qorta/DisplayManager:388: [DisplayManager Initialize]
    // called after creating handler".
    throw NSInternalInconsistencyException(std::string("*** Assertion failure in ") + method + ", " +
                                           kDisplayManagerFile + ":" + std::to_string(line) + ": " + description);
}

// The api field alone decides which record type the base pointer may be cast to. The argument is
// dereferenced, so it must not be null.
bool IsMetal(const QortaDisplaySurfaceBase* surface) { return surface->api == apiMetal; }

bool HasDrawableBuffer(const QortaDisplaySurfaceBase* surface)
{
    // Metal keeps no drawable between frames here: there are no Metal surfaces.
    return !IsMetal(surface) && static_cast<const QortaDisplaySurfaceGLES*>(surface)->drawableFramebuffer != 0;
}

// Turns the screen handle that outside callers hold into its connection. The pointer serves just
// as a lookup key, so an unknown or disconnected screen gives null.
DisplayConnection* ConnectionOf(void* screen)
{
    return s_Instance != nullptr ? s_Instance->display(static_cast<DeviceScreen*>(screen)) : nullptr;
}

// Null without a manager, without a main display, before its surface is made, or when that surface
// is Metal. The api is checked before surfaceGLES() is called, so its assertion is not met here.
QortaDisplaySurfaceGLES* MainSurfaceGLES()
{
    DisplayConnection* main = s_Instance != nullptr ? s_Instance->mainDisplay() : nullptr;
    if (main == nullptr || main->surface() == nullptr || IsMetal(main->surface()))
        return nullptr;
    return main->surfaceGLES();
}
} // namespace

// Pixels per point for the screen, with the native scale preferred where the screen offers one.
// createView gives it to the view and updateScreenSize multiplies by it, so both must use this
// same function.
float ScreenScale(DeviceScreen* screen)
{
    return screen->AnswersNativeScale() ? screen->NativeScale() : screen->Scale();
}

// --- DisplayConnection

DisplayConnection::DisplayConnection(DeviceScreen* screen) : _screen(screen)
{
    // The preferred mode is set before the current mode is read below, so that the starting size
    // is the one of the mode the screen was just switched to.
    if (screen->AnswersPreferredMode())
        screen->SetCurrentMode(screen->PreferredMode());
    if (screen->AnswersOverscanCompensation())
        screen->SetOverscanCompensation(2);
    if (const DeviceScreenMode* mode = screen->CurrentMode())
    {
        _screenSize[0] = mode->width;
        _screenSize[1] = mode->height;
    }
}

DisplayConnection::~DisplayConnection()
{
    // The surface goes first, while the view and the connection's own layer still exist: the GLES
    // record holds a plain pointer to a layer that may belong to either of them.
    releaseSurface();
    // The window lets its subviews go as it goes; then the view.
    _window.reset();
    _ownedView.reset();
    // For the main screen this may be the controller's view, which the connection does not own. It
    // is just forgotten here; a view made by the connection went with _ownedView.
    _view = nullptr;
}

// Undoes initRendering and the builds of recreateSurface, and may be called with no surface.
// Afterwards _surface is null, so a later initRendering starts again from a zeroed record.
void DisplayConnection::releaseSurface()
{
    if (_surface == nullptr)
        return;
    if (IsMetal(_surface))
    {
        QortaDisplaySurfaceMTL* metal = surfaceMTL();
        // The shared queue slot is emptied if it names this surface's queue, and before the
        // surface's objects are released, so that it does not go on naming a queue that went with
        // this display.
        if (MainDisplayCommandQueueMTL() == metal->commandQueue)
            SetMainDisplayCommandQueueMTL(0);
        ReleaseSurfaceObjectsMTL(*metal);
    }
    if (!IsMetal(_surface))
    {
        QortaDisplaySurfaceGLES* gles = surfaceGLES();
        {
            // The framebuffers and renderbuffers belong to this display's context, so they are
            // released under it. The inner block ends the scope before that context is deleted
            // below.
            EAGLContextScope scope(gles->context);
            ReleaseDrawableFramebufferGLES(gles);
            ReleaseRenderTargetGLES(gles);
            ReleaseDepthBufferGLES(gles);
            ReleaseEngineSurfacesGLES(gles);
        }
        if (gles->context != nullptr)
        {
            // The bridge must drop its record of the context while the pointer is still valid,
            // ahead of the delete.
            ForgetMainDisplayContext(gles->context);
            delete gles->context;
        }
        gles->layer = nullptr;
        gles->context = nullptr;
    }
    // The record comes from calloc in initRendering, hence free and not delete. No destructor
    // runs, so whatever its fields own must have been released by this point.
    free(_surface);
    _surface = nullptr;
}

// Reads the api through _surface, so a surface must exist. A caller that cannot be sure of the api
// checks it first, as MainSurfaceGLES does.
QortaDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    DEVICE_ASSERT(_surface->api != apiMetal, kDisplayManagerFile, kSurfaceIsGLESLine);
    return static_cast<QortaDisplaySurfaceGLES*>(_surface);
}

QortaDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    DEVICE_ASSERT(_surface->api == apiMetal, kDisplayManagerFile, kSurfaceIsMetalLine);
    return static_cast<QortaDisplaySurfaceMTL*>(_surface);
}

// The registered view code is asked first; the connection's own layer is the fallback. The result
// is null until updateScreenSize has made that fallback, and also when there is no view and no own
// layer.
EAGLLayer* DisplayConnection::layer() const
{
    if (_view != nullptr && Registered<DisplayViewSlots>().GLESLayer != nullptr)
        if (EAGLLayer* layer = Registered<DisplayViewSlots>().GLESLayer(_view))
            return layer;
    return _ownLayer.get();
}

// Brings _screenSize up to date in pixels. With no layer to measure, the size read from the
// screen's mode in the constructor stays in force.
void DisplayConnection::updateScreenSize()
{
    // True when the view supplies no layer, including the first time, when both sides are null.
    // The connection then makes a layer of its own and has it follow the view's bounds and scale.
    if (_view != nullptr && layer() == _ownLayer.get())
    {
        if (!_ownLayer)
            _ownLayer = std::make_unique<EAGLLayer>();
        _ownLayer->SetBounds(_view->BoundsWidth(), _view->BoundsHeight());
        _ownLayer->SetContentsScale(_view->ContentScaleFactor());
    }
    EAGLLayer* current = layer();
    if (current == nullptr)
        return;
    const float scale = ScreenScale(_screen);
    // Layer bounds are in points. A 375 x 667 layer on a screen of scale 2 gives 750 x 1334
    // pixels.
    _screenSize[0] = current->BoundsWidth() * scale;
    _screenSize[1] = current->BoundsHeight() * scale;
}

// Makes the window and view once. On a second call it returns at once, so a different forRendering
// or showRightAway has no effect then.
DisplayConnection* DisplayConnection::createView(bool forRendering, bool showRightAway)
{
    if (_view != nullptr)
        return this;
    _window = std::make_unique<DeviceWindow>(*_screen);
    const DisplayViewSlots& views = Registered<DisplayViewSlots>();
    QortaAppController* controller = GetAppController();
    if (_screen == &DeviceScreen::Main() && controller != nullptr)
    {
        // The main screen's view comes from the app controller and stays out of _ownedView. With a
        // recording assertion handler installed, a view of the wrong class is reported and still
        // used.
        _view = controller->InitQortaView();
        if (_view != nullptr && views.IsQortaView != nullptr && !views.IsQortaView(_view))
            RaiseMethodAssertion("-[DisplayConnection createView:showRightAway:]", kQortaViewLine,
                                 "You MUST use QortaView subclass as qorta view");
    }
    else if (forRendering && views.NewRenderingView != nullptr)
    {
        _ownedView.reset(views.NewRenderingView(_screen->Width(), _screen->Height()));
        _view = _ownedView.get();
    }
    // The plain view is the last resort for all the cases above: a controller that returned no
    // view, no registered factory, a factory that returned null, or a view not meant for
    // rendering.
    if (_view == nullptr)
    {
        _ownedView = std::make_unique<DeviceView>(0.0f, 0.0f, _screen->Width(), _screen->Height());
        _view = _ownedView.get();
    }
    // The scale is set before updateScreenSize, because the connection's own layer copies it from
    // the view.
    _view->SetContentScaleFactor(ScreenScale(_screen));
    updateScreenSize();
    if (showRightAway)
    {
        _window->AddSubview(_view);
        _window->MakeKeyAndVisible();
    }
    return this;
}

// Hiding also takes the window off its screen, and showing puts it back on this connection's
// screen. Without a window, that is before createView, the call does nothing.
void DisplayConnection::shouldShowWindow(bool show)
{
    if (_window == nullptr)
        return;
    _window->SetHidden(!show);
    _window->SetScreen(show ? _screen : nullptr);
}

// Makes the surface record and its API objects but no framebuffers; those come with
// recreateSurface. Once a surface exists this returns early, so the API chosen at that time stays
// until releaseSurface.
void DisplayConnection::initRendering()
{
    if (_surface != nullptr)
        return;
    const int api = QortaSelectedRenderingAPI();
    // The record of the API's own type, whole: the Metal steps write its
    // fields past the common part.
    const size_t size = api == apiMetal ? sizeof(QortaDisplaySurfaceMTL) : sizeof(QortaDisplaySurfaceGLES);
    // The memory must be zeroed: a drawable size of 0 x 0 and framebuffer names of 0 are how
    // recreateSurface recognises that nothing has been built yet.
    _surface = static_cast<QortaDisplaySurfaceBase*>(calloc(1, size));
    _surface->api = api;
    if (api == apiMetal)
    {
        // The connection's Metal layer follows its screen's pixel size; the
        // first display's queue is the one the engine's device submits to.
        updateScreenSize();
        CAMetalLayer* metalLayer = new CAMetalLayer();
        metalLayer->setBounds(_screenSize[0], _screenSize[1]);
        QortaDisplaySurfaceMTL* metal = surfaceMTL();
        InitSurfaceObjectsMTL(*metal, uintptr_t(metalLayer), uintptr_t(SharedMetalDevice()));
        // Gives up the reference held since new. From here the layer is reached through the
        // record's layer handle, as recreateSurface does when it resizes it.
        metalLayer->release();
        if (MainDisplayCommandQueueMTL() == 0)
            SetMainDisplayCommandQueueMTL(metal->commandQueue);
    }
    else
    {
        // A view without a layer needs updateScreenSize to make the connection's own one,
        // otherwise the record would be given a null layer.
        if (_view != nullptr && layer() == nullptr)
            updateScreenSize();
        QortaDisplaySurfaceGLES* gles = surfaceGLES();
        gles->layer = layer();
        // The surface owns this context, made from the shared one; releaseSurface deletes it.
        gles->context = CreateDisplayEAGLContext(SharedEAGLContext());
    }
}

// Brings the surface to the given parameters, making it first if needed. A width or height of 0 or
// less means the drawable's own. GLES rebuilds just the parts whose inputs differ, while Metal
// rebuilds them all.
void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    initRendering();
    updateScreenSize();
    QortaDisplaySurfaceBase* s = _surface;
    if (IsMetal(s))
    {
        QortaDisplaySurfaceMTL* metal = surfaceMTL();
        if (CAMetalLayer* metalLayer = reinterpret_cast<CAMetalLayer*>(metal->layer))
            metalLayer->setBounds(_screenSize[0], _screenSize[1]);
        s->useTextureCache = params.useTextureCache;
        s->use32BitColor = params.use32BitColor;
        s->use24BitDepth = params.use24BitDepth;
        s->drawableWidth = uint32_t(_screenSize[0]);
        s->drawableHeight = uint32_t(_screenSize[1]);
        s->renderWidth = params.width > 0 ? uint32_t(params.width) : s->drawableWidth;
        s->renderHeight = params.height > 0 ? uint32_t(params.height) : s->drawableHeight;
        s->sampleCount = params.sampleCount;
        // Between frames no drawable is held: everything is built again.
        BuildDrawableSurfaceMTL(*metal);
        BuildRenderTargetMTL(*metal);
        BuildDepthBufferMTL(*metal);
        BindEngineSurfacesMTL(*metal);
        return;
    }
    QortaDisplaySurfaceGLES* gles = surfaceGLES();
    // Read again on each GLES pass, since the view may report another layer than it did when the
    // surface was made.
    gles->layer = layer();

    // Without multisampling the requested count is ignored: it counts as no change here and is
    // stored as 0 below.
    const bool multisampling = IsMultisamplingAvailable();
    const bool sizeChanged = float(s->drawableWidth) != _screenSize[0] || float(s->drawableHeight) != _screenSize[1];
    const bool samplesChanged = multisampling && s->sampleCount != params.sampleCount;
    // Compares with the old record. With a 750 wide drawable, asking for 375 differs from a
    // renderWidth of 750 and rebuilds. Asking for -1 afterwards finds 375 against a drawable of
    // 750 and rebuilds again; a further -1 finds 750 on both sides and does not.
    const bool renderSizeChanged = sizeChanged || (params.width > 0 && uint32_t(params.width) != s->renderWidth) ||
                                   (params.height > 0 && uint32_t(params.height) != s->renderHeight) ||
                                   (params.width <= 0 && s->renderWidth != s->drawableWidth) ||
                                   (params.height <= 0 && s->renderHeight != s->drawableHeight);
    bool rebuildTarget = renderSizeChanged || samplesChanged || s->useTextureCache != params.useTextureCache;
    bool rebuildDepth = renderSizeChanged || samplesChanged || s->use24BitDepth != params.use24BitDepth;
    // A new target is a new framebuffer: its depth attachment must be made again.
    rebuildDepth = rebuildDepth || rebuildTarget;

    // The record is overwritten at this point and no earlier or later: the comparisons above need
    // the old values, and the build steps below are handed nothing but the record.
    s->useTextureCache = params.useTextureCache;
    s->use32BitColor = params.use32BitColor;
    s->use24BitDepth = params.use24BitDepth;
    s->drawableWidth = uint32_t(_screenSize[0]);
    s->drawableHeight = uint32_t(_screenSize[1]);
    s->renderWidth = params.width > 0 ? uint32_t(params.width) : s->drawableWidth;
    s->renderHeight = params.height > 0 ? uint32_t(params.height) : s->drawableHeight;
    s->sampleCount = multisampling ? params.sampleCount : 0;

    // Covers the first build, where no framebuffer exists yet, as well as a changed screen size.
    const bool rebuildDrawable = sizeChanged || !HasDrawableBuffer(s);
    if (rebuildDrawable)
    {
        BuildDrawableFramebufferGLES(gles);
        // The drawable's framebuffer held the depth buffer when it was the target.
        rebuildDepth = rebuildDepth || (gles->renderFramebuffer == 0 && gles->msaaFramebuffer == 0);
    }
    if (rebuildTarget)
        BuildRenderTargetGLES(gles);
    if (rebuildDepth)
        BuildDepthBufferGLES(gles);
    // The depth handle names the depth renderbuffer, so a new one is wrapped too.
    if (rebuildDrawable || rebuildTarget || rebuildDepth)
        BindEngineSurfacesGLES(gles);
}

// Just notes the wish; present() carries it out after the next frame it shows. If several requests
// come before that, the last one counts.
void DisplayConnection::requestRenderingResolution(float width, float height)
{
    _requestedRenderingSize[0] = width;
    _requestedRenderingSize[1] = height;
    _needRecreateSurface = true;
}

// Shows the finished frame, then applies a pending resolution request. In that order the frame is
// shown from the buffers it was drawn into. Without a surface it returns early and the request
// stays pending.
void DisplayConnection::present()
{
    if (_surface == nullptr)
        return;
    if (!IsMetal(_surface))
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }
    else
    {
        PreparePresentMTL(*surfaceMTL());
        PresentMTL(*surfaceMTL());
    }
    if (_needRecreateSurface)
    {
        RenderingSurfaceParams params = {};
        // Apart from the size, the parameters are taken from the existing surface, so that a
        // resolution request keeps the sample count and the colour and depth settings.
        params.sampleCount = _surface->sampleCount;
        params.width = int32_t(_requestedRenderingSize[0]);
        params.height = int32_t(_requestedRenderingSize[1]);
        params.use32BitColor = int8_t(_surface->use32BitColor);
        params.use24BitDepth = int8_t(_surface->use24BitDepth);
        params.useTextureCache = _surface->textureCache != nullptr;
        recreateSurface(params);
        _needRecreateSurface = false;
        // Stores the size that was really chosen: a request of -1 on a 750 wide drawable ends up
        // as 750 here.
        _requestedRenderingSize[0] = float(_surface->renderWidth);
        _requestedRenderingSize[1] = float(_surface->renderHeight);
    }
}

// --- DisplayManager

void DisplayManager::Initialize()
{
    // Initialize must come before anything that calls Instance(), since that creates the manager
    // too and makes this check fail. If the assertion is merely recorded, the existing manager is
    // kept.
    if (s_Instance != nullptr)
    {
        RaiseMethodAssertion("+[DisplayManager Initialize]", kInitializeTwiceLine,
                             "[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_Instance = new DisplayManager();
}

DisplayManager* DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return s_Instance;
}

void DisplayManager::ResetForTests()
{
    delete s_Instance;
    s_Instance = nullptr;
}

// Registers the screens already connected, then takes the main one from the result. s_Instance is
// still unset while this runs, so the file's helpers find no display until construction is over.
DisplayManager::DisplayManager()
{
    _connectToken = DeviceNotificationCenter::AddObserver(
        "UIScreenDidConnectNotification", [this](const DeviceNotification& n) { screenDidConnect(n); });
    _disconnectToken = DeviceNotificationCenter::AddObserver(
        "UIScreenDidDisconnectNotification", [this](const DeviceNotification& n) { screenDidDisconnect(n); });
    for (DeviceScreen* screen : DeviceScreen::Screens())
        registerScreen(screen);
    // A device that lists no screens still gets a connection for its main screen.
    if (_displayConnection.empty())
        registerScreen(&DeviceScreen::Main());
    _mainDisplay = display(&DeviceScreen::Main());
}

DisplayManager::~DisplayManager()
{
    // The observers capture this, so they are removed before the connections go; a notification
    // must not reach a manager that is being taken apart.
    DeviceNotificationCenter::RemoveObserver(_connectToken);
    DeviceNotificationCenter::RemoveObserver(_disconnectToken);
    _mainDisplay = nullptr;
    _displayConnection.clear();
}

DisplayConnection* DisplayManager::display(DeviceScreen* screen) const
{
    auto found = _displayConnection.find(screen);
    return found != _displayConnection.end() ? found->second.get() : nullptr;
}

// Skips connections that have no surface yet. The block runs inside the loop over the map, so it
// must not connect or disconnect screens; unlike present(), this loop does not look its place up
// again.
void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const
{
    for (const auto& entry : _displayConnection)
        if (entry.second->surface() != nullptr)
            block(entry.second.get());
}

void DisplayManager::registerScreen(DeviceScreen* screen)
{
    // A new screen gets an empty entry here, while a repeated connect finds the old connection in
    // it. wasMain is worked out at once, because the entry is emptied when its connection is
    // handed to retire.
    std::unique_ptr<DisplayConnection>& entry = _displayConnection[screen];
    const bool wasMain = entry != nullptr && entry.get() == _mainDisplay;
    // A repeated connect replaces the connection: the cameras must let go of
    // its buffers before they are destroyed with it.
    if (entry != nullptr)
        if (QortaDisplaySurfaceBase* surface = entry->surface())
            DetachCamerasFromDisplay(surface->engineColorBuffer, surface->engineDepthBuffer);
    retire(std::move(entry));
    // Outside a present the old connection is already destroyed at this point, so the two do not
    // hold surfaces for one screen at the same time. _mainDisplay is then moved to the
    // replacement, as it would dangle otherwise.
    entry = std::make_unique<DisplayConnection>(screen);
    if (wasMain)
        _mainDisplay = entry.get();
}

// Begins the frame on the displays that have a surface, and on the main display last.
// teardownRendering is its counterpart and keeps the same order.
void DisplayManager::prepareRendering()
{
    for (const auto& entry : _displayConnection)
        if (QortaDisplaySurfaceBase* surface = entry.second->surface(); surface != nullptr && !IsMetal(surface))
            BeginDisplayFrameGLES(entry.second->surfaceGLES());
    for (const auto& entry : _displayConnection)
        if (QortaDisplaySurfaceBase* surface = entry.second->surface(); surface != nullptr && IsMetal(surface))
            BeginDisplayFrameMTL(*entry.second->surfaceMTL());
    // The GLES step is handed a pointer that may be null when there is no main surface. The Metal
    // step takes a reference, so the surface and its api are checked first.
    if (QortaSelectedRenderingAPI() != apiMetal)
        BeginMainFrameGLES(MainSurfaceGLES());
    else if (DisplayConnection* main = mainDisplay(); main != nullptr && main->surface() != nullptr &&
                                                        IsMetal(main->surface()))
        BeginMainFrameMTL(*main->surfaceMTL());
}

void DisplayManager::teardownRendering()
{
    for (const auto& entry : _displayConnection)
        if (QortaDisplaySurfaceBase* surface = entry.second->surface(); surface != nullptr && !IsMetal(surface))
            EndDisplayFrameGLES(entry.second->surfaceGLES());
    for (const auto& entry : _displayConnection)
        if (QortaDisplaySurfaceBase* surface = entry.second->surface(); surface != nullptr && IsMetal(surface))
            EndDisplayFrameMTL(*entry.second->surfaceMTL());
    if (QortaSelectedRenderingAPI() != apiMetal)
        EndMainFrameGLES(MainSurfaceGLES());
    else
        EndMainFrameMTL();
}

// Takes over a connection that leaves the map. During a present it is parked in _retired, because
// its own present() may still be on the call stack; otherwise it is destroyed when this function
// returns.
void DisplayManager::retire(std::unique_ptr<DisplayConnection> connection)
{
    if (_presenting > 0 && connection != nullptr)
        _retired.push_back(std::move(connection));
}

void DisplayManager::present()
{
    // A present may connect or disconnect screens (a render delegate runs in
    // it), so the next connection is looked up again by its screen after each
    // one: a screen gone meanwhile is skipped, and nothing is copied.
    ++_presenting;
    for (auto entry = _displayConnection.begin(); entry != _displayConnection.end();)
    {
        const DeviceScreen* screen = entry->first;
        entry->second->present();
        // The map is ordered by screen address. With screens A < B < C, if B goes while A
        // presents, the first key after A is C. The search also works when A itself has been
        // erased, where advancing the old iterator would not.
        entry = _displayConnection.upper_bound(screen);
    }
    // A counter and not a flag, because presents may nest: an inner one brings it from 2 to 1 and
    // leaves the retired connections alone, and the outermost reaches 0 and destroys them.
    if (--_presenting == 0)
        _retired.clear();
}

// The map is updated before the display list is, so a lookup made during the list update already
// finds the new connection.
void DisplayManager::screenDidConnect(const DeviceNotification& notification)
{
    registerScreen(static_cast<DeviceScreen*>(const_cast<void*>(notification.object)));
    updateDisplayListInQorta();
}

// A screen with no connection is ignored and the display list is left as it is. Otherwise the
// cameras let go of the buffers first, while the handles are still valid.
void DisplayManager::screenDidDisconnect(const DeviceNotification& notification)
{
    auto found = _displayConnection.find(static_cast<const DeviceScreen*>(notification.object));
    if (found == _displayConnection.end())
        return;
    QortaDisplaySurfaceBase* surface = found->second->surface();
    DetachCamerasFromDisplay(surface ? surface->engineColorBuffer : nullptr,
                             surface ? surface->engineDepthBuffer : nullptr);
    // Compared while the entry still holds the connection, as the move below empties it. From then
    // on the helpers for the main display return null.
    if (found->second.get() == _mainDisplay)
        _mainDisplay = nullptr;
    // The entry is the connection's only holder: its GL objects and handles go
    // now, or when the present running the notification ends.
    retire(std::move(found->second));
    _displayConnection.erase(found);
    updateDisplayListInQorta();
}

void DisplayManager::updateDisplayListInQorta()
{
    UpdateDisplayList();
}

// --- Entry points

extern "C" int GetDisplayCount()
{
    // Gives 0 before the manager exists, and does not create it. The camera slot registered below
    // raises that to 1.
    return s_Instance != nullptr ? s_Instance->displayCount() : 0;
}

extern "C" bool IsDisplayAvailable(void* screen)
{
    return ConnectionOf(screen) != nullptr;
}

// Gives a connection a view and built buffers the first time somebody asks about it. A GLES
// surface with a drawable framebuffer is left alone; for Metal that test is false, so each call
// goes on to recreateSurface.
void EnsureDisplayRendering(DisplayConnection* connection)
{
    if (connection->view() == nullptr)
        connection->createView(true);
    if (connection->surface() != nullptr && HasDrawableBuffer(connection->surface()))
        return;
    RenderingSurfaceParams params = {};
    params.sampleCount = 0;
    // Sizes of -1 make the render size follow the drawable.
    params.width = -1;
    params.height = -1;
    params.use32BitColor = GetUse32BitDisplayBuffer();
    params.use24BitDepth = GetUse24BitDepthBuffer();
    params.useTextureCache = 0;
    connection->recreateSurface(params);
    if (!IsMetal(connection->surface()))
    {
        // Building the display's buffers is GL work outside the main display's frame. The main
        // context is made current again and its display frame begun anew, so that the drawing that
        // follows goes to the main display.
        SetCurrentEAGLContext(GetMainDisplayEAGLContext());
        if (QortaDisplaySurfaceGLES* main = MainSurfaceGLES())
            BeginDisplayFrameGLES(main);
    }
}

// Asking for the size builds the surface if necessary, so this is more than a query. The answer is
// the drawable's size in pixels, not the render size; it is 0 x 0 for an unknown screen, and
// either output may be null.
extern "C" void GetDisplaySystemSize(void* screen, int* width, int* height)
{
    DisplayConnection* connection = ConnectionOf(screen);
    if (connection != nullptr)
        EnsureDisplayRendering(connection);
    QortaDisplaySurfaceBase* surface = connection ? connection->surface() : nullptr;
    if (width != nullptr)
        *width = surface ? int(surface->drawableWidth) : 0;
    if (height != nullptr)
        *height = surface ? int(surface->drawableHeight) : 0;
}

// The handles are those of the surface as it is now. A rebuild, for instance after a resolution
// request, may replace them, so they should be asked for again then.
extern "C" void GetDisplayRenderingBuffers(void* screen, void** colorBuffer, void** depthBuffer)
{
    DisplayConnection* connection = ConnectionOf(screen);
    if (connection != nullptr)
        EnsureDisplayRendering(connection);
    QortaDisplaySurfaceBase* surface = connection ? connection->surface() : nullptr;
    if (colorBuffer != nullptr)
        *colorBuffer = surface ? surface->engineColorBuffer : nullptr;
    if (depthBuffer != nullptr)
        *depthBuffer = surface ? surface->engineDepthBuffer : nullptr;
}

extern "C" void SetDisplayRenderingResolution(void* screen, int width, int height)
{
    DisplayConnection* connection = ConnectionOf(screen);
    if (connection == nullptr)
        return;
    EnsureDisplayRendering(connection);
    // The main display's size is requested through the engine's own entry, while other displays
    // keep the request in their connection until their next present().
    if (connection->screen() == &DeviceScreen::Main())
        RequestMainDisplayResolution(width, height);
    else
        connection->requestRenderingResolution(float(width), float(height));
}

extern "C" EAGLContext* GetMainDisplayEAGLContext()
{
    QortaDisplaySurfaceGLES* main = MainSurfaceGLES();
    return main != nullptr ? main->context : nullptr;
}

// --- Texture-cache utilities

namespace
{
const char kTextureCacheFile[] = "Classes/Qorta/CVTextureCache";
const int kGLTextureLine = 103;
const int kMetalTextureLine = 108;
} // namespace

// This shell has no texture cache: the functions below keep the interface but return null or 0,
// and flushing does nothing.
bool IsCVTextureCacheAvailable() { return false; }

void* NewCVTextureCache() { return nullptr; }

void FlushCVTextureCache(void*) {}

void* NewTextureFromCVTextureCache(void*, void*, unsigned, unsigned) { return nullptr; }

unsigned GetGLTextureFromCVTextureCache(void* texture)
{
    // The two typed getters assert that the matching API is selected. GetTextureFromCVTextureCache
    // picks between them by that same setting, so callers that do not know the API should use it.
    DEVICE_ASSERT(QortaSelectedRenderingAPI() != apiMetal, kTextureCacheFile, kGLTextureLine);
    (void)texture;
    return 0;
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    DEVICE_ASSERT(QortaSelectedRenderingAPI() == apiMetal, kTextureCacheFile, kMetalTextureLine);
    (void)texture;
    return nullptr;
}

uintptr_t GetTextureFromCVTextureCache(void* texture)
{
    if (QortaSelectedRenderingAPI() == apiMetal)
        return uintptr_t(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

void* NewPixelBufferForCVTextureCache(unsigned, unsigned) { return nullptr; }

// The pixel buffer goes to the caller through pixelBuffer, which may be null. As both helpers
// return null here, so do the output and the result.
void* NewRenderTargetFromCVTextureCache(void* cache, unsigned width, unsigned height, void** pixelBuffer)
{
    void* buffer = NewPixelBufferForCVTextureCache(width, height);
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    return NewTextureFromCVTextureCache(cache, buffer, width, height);
}

[[noreturn]] void AbortProcess()
{
    abort();
}

// --- Registration

namespace
{
// Unlike DisplayManager::Instance(), this does not create the manager. It is also null once the
// main screen has been disconnected.
DisplayConnection* MainConnection() { return s_Instance != nullptr ? s_Instance->mainDisplay() : nullptr; }

// Until the engine view rebuilds the surface itself, the main display's
// surface is built at graphics start from the player settings and handed to
// the device as the main display's surfaces.
void RecreateMainSurfaceFromSettings()
{
    DisplayConnection* main = MainConnection();
    if (main == nullptr)
        return;
    // Zeroed parameters leave the sample count and the texture cache off. A requested size of 0 or
    // less falls back to the drawable's size in recreateSurface.
    RenderingSurfaceParams params = {};
    int width = 0, height = 0;
    GetRequestedRenderingSize(&width, &height);
    params.width = width;
    params.height = height;
    params.use32BitColor = GetUse32BitDisplayBuffer();
    params.use24BitDepth = GetUse24BitDepthBuffer();
    main->recreateSurface(params);
    // The handles are passed on after the rebuild, since recreateSurface may have replaced them.
    if (main->surface() != nullptr)
        SetMainDisplaySurfaces(main->surface()->engineColorBuffer, main->surface()->engineDepthBuffer);
}
} // namespace

// Fills the slots through which the runtime reaches the displays. The lambdas look the manager up
// when they are called, so registering creates neither the manager nor a connection.
void RegisterDisplayManager()
{
    DisplayManagerSlots& slots = Registered<DisplayManagerSlots>();
    // Returns false and leaves both outputs untouched while there is no main display. The size is
    // cut to whole pixels.
    slots.GetMainDisplayScreenSize = [](int* width, int* height) {
        DisplayConnection* main = MainConnection();
        if (main == nullptr)
            return false;
        *width = int(main->screenWidth());
        *height = int(main->screenHeight());
        return true;
    };
    // The main display's window and view are made but not shown: with showRightAway false the view
    // is not added to the window yet.
    slots.Initialize = [] {
        DisplayManager::Initialize();
        if (DisplayConnection* main = MainConnection())
            main->createView(true, false);
    };
    slots.MainDisplayView = [] { return MainConnection() ? MainConnection()->view() : nullptr; };
    slots.MainDisplayWindow = [] { return MainConnection() ? MainConnection()->window() : nullptr; };
    slots.MainDisplay = [] { return static_cast<void*>(MainConnection()); };
    slots.MainDisplaySurface = [] {
        return MainConnection() ? static_cast<void*>(MainConnection()->surface()) : nullptr;
    };
    // This slot and the frame slots below go through Instance(), which creates the manager if need
    // be. Calling one of them before the Initialize slot would make that one's assertion fail.
    slots.UpdateDisplayListInQorta = [] { DisplayManager::Instance()->updateDisplayListInQorta(); };
    slots.PrepareRendering = [] { DisplayManager::Instance()->prepareRendering(); };
    slots.TeardownRendering = [] { DisplayManager::Instance()->teardownRendering(); };
    slots.Present = [] { DisplayManager::Instance()->present(); };
    slots.InitMainDisplayRendering = [] {
        if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
            main->initRendering();
    };
    // The flag lives in the surface record, so a call before the surface exists is dropped and not
    // remembered.
    slots.SetMainDisplayScreenshotEnabled = [](bool enabled) {
        if (DisplayConnection* main = MainConnection(); main != nullptr && main->surface() != nullptr)
            main->surface()->screenshotEnabled = enabled ? 1 : 0;
    };

    DisplayListSlots& list = Registered<DisplayListSlots>();
    // Counts the device's screens and not the manager's connections, so it also works before the
    // manager exists. ScreenAt indexes the same list, fetched anew on each call, and gives null
    // outside its range.
    list.ScreenCount = [] { return int(DeviceScreen::Screens().size()); };
    list.ScreenAt = [](int index) -> void* {
        std::vector<DeviceScreen*> screens = DeviceScreen::Screens();
        return index >= 0 && size_t(index) < screens.size() ? screens[size_t(index)] : nullptr;
    };
    list.IsDisplayAvailable = &IsDisplayAvailable;

    // Scripts' Display objects hold the screen as their handle.
    DisplayBindingSlots& bindings = Registered<DisplayBindingSlots>();
    bindings.SurfaceSize = &GetDisplaySystemSize;
    bindings.RenderingBuffers = &GetDisplayRenderingBuffers;
    bindings.SetRenderingResolution = &SetDisplayRenderingResolution;

    // Cameras aimed at a display that is not connected switch themselves off;
    // before the manager exists there is the main display alone.
    Registered<CameraSlots>().DisplayCount = [] { return std::max(GetDisplayCount(), 1); };

    Registered<ScreenSlots>().MainDisplayContext = &GetMainDisplayEAGLContext;
    Registered<EngineViewSlots>().InitRenderingGLES = &InitRenderingGLES;
    // Fills the slot just when it is empty, so a rebuild function that was registered earlier
    // stays in place.
    if (Registered<EngineViewSlots>().RecreateGLESSurface == nullptr)
        Registered<EngineViewSlots>().RecreateGLESSurface = &RecreateMainSurfaceFromSettings;
}
