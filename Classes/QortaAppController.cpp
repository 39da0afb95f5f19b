// The application controller's life cycle: launch without graphics, the
// engine's start on the first activation, pause and focus around resigning,
// termination, and the notifications and URLs it re-posts for plug-ins.
#include "Classes/QortaAppController.h"
#include "Classes/DisplayManager.h"
#include "Classes/QortaView.h"
#include "Classes/QortaViewDisplays.h"
#include "runtime/core/utility/Registration.h"

#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceOrientationState.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IPhoneScreenState.h"

#include <cstdio>

const char* const QortaAppController::kClassName = "QortaAppController";

namespace
{
const char kControllerFile[] = "Classes/QortaAppController";
const int kSecondStartLine = 82;

const char kLocalNotificationName[] = "kQortaDidReceiveLocalNotification";
const char kRemoteNotificationName[] = "kQortaDidReceiveRemoteNotification";
const char kRegisteredName[] = "kQortaDidRegisterForRemoteNotificationsWithDeviceToken";
const char kRegistrationFailedName[] = "kQortaDidFailToRegisterForRemoteNotificationsWithError";
const char kOpenURLName[] = "kQortaOnOpenURL";

bool s_Started = false;
bool s_Resigned = false;
// A start is queued and has not run yet: activating again before that turn
// (a system alert at launch: active, resigned, active) queues no second start.
bool s_StartQueued = false;
bool s_ShowingGameUI = false;

void PostWithObject(const char* name, const void* sender, const void* userInfoObject)
{
    DeviceNotification notification;
    notification.name = name;
    notification.object = sender;
    notification.userInfoObject = userInfoObject;
    DeviceNotificationCenter::Post(notification);
}
} // namespace

QortaAppController::QortaAppController() = default;

QortaAppController::~QortaAppController()
{
    CallSlot(Registered<ShellServiceSlots>().StopMotionSensors);
    ReleaseViewHierarchy();
    // A window detaches its subviews as it goes, so the window that launch
    // made goes before the view it holds.
    if (_window == m_OwnWindow.get())
        _window = nullptr;
    m_OwnWindow.reset();
    if (AppQortaView() == m_OwnView.get())
        SetAppQortaView(nullptr);
    // The engine's callbacks find the controller through the application; a
    // released one must not be found there.
    if (DeviceApplicationHost::Delegate() == this)
        DeviceApplicationHost::SetDelegate(nullptr);
}

bool QortaAppController::DidFinishLaunchingWithOptions(const DeviceLaunchOptions& options)
{
    puts("-> applicationDidFinishLaunching()");
    if (options.localNotification != nullptr)
        NotifyLocalNotificationReceived(options.localNotification);
    if (options.remoteNotification != nullptr)
        NotifyRemoteNotificationReceived(options.remoteNotification);
    if (!DeviceOrientationState::IsGeneratingNotifications())
        DeviceOrientationState::BeginGeneratingNotifications();

    EngineInitWithoutGraphics(DeviceContainer::BundlePath().c_str());

    SelectRenderingAPI();
    // Read without renderingAPI's assertion: no API is selectable when the
    // data's API limit or the host allows none the engine draws, and then the
    // engine's graphics start ends the player with its start-up failure line.
    CallSlot(Registered<EngineViewSlots>().InitializeForAPI, QortaSelectedRenderingAPI());

    if (Registered<DisplayManagerSlots>().Initialize != nullptr)
    {
        // The main display's connection asks this controller for the engine
        // view (InitQortaView) while it builds its window.
        Registered<DisplayManagerSlots>().Initialize();
        if (Registered<DisplayManagerSlots>().MainDisplay)
            _mainDisplay = Registered<DisplayManagerSlots>().MainDisplay();
        if (Registered<DisplayManagerSlots>().MainDisplayWindow)
            _window = Registered<DisplayManagerSlots>().MainDisplayWindow();
        if (_qortaView == nullptr && Registered<DisplayManagerSlots>().MainDisplayView)
            _qortaView = Registered<DisplayManagerSlots>().MainDisplayView();
    }
    else
    {
        // No display manager: the engine view is a plain view filling a plain
        // window on the main screen.
        DeviceScreen& screen = DeviceScreen::Main();
        m_OwnWindow = std::make_unique<DeviceWindow>(screen);
        m_OwnView = std::make_unique<DeviceView>(0.0f, 0.0f, screen.Width(), screen.Height());
        _window = m_OwnWindow.get();
        _qortaView = m_OwnView.get();
    }

    CallSlot(Registered<ShellServiceSlots>().KeyboardInitialize);
    CreateViewHierarchy();
    PreStartQorta();
    return true;
}

void QortaAppController::ApplicationDidBecomeActive()
{
    puts("-> applicationDidBecomeActive()");
    if (s_Started)
    {
        if (s_Resigned)
            EngineSetPaused(false);
        EngineSetFocus(true);
    }
    else if (!s_StartQueued)
    {
        // On the next turn, so that launching has finished first.
        s_StartQueued = true;
        DeviceRunLoop::PerformOnNextTurn([this, alive = std::weak_ptr<void>(m_Alive)] {
            s_StartQueued = false;
            if (!alive.expired())
                StartQorta();
        });
    }
    s_Resigned = false;
}

void QortaAppController::StartQorta()
{
    if (s_Started)
    {
        DeviceAssertionFailure(kControllerFile, kSecondStartLine,
                               "[QortaAppController startQorta:] called after Qorta has been initialized");
        return;
    }
    EngineInitGraphics();
    CallSlot(Registered<DisplayManagerSlots>().UpdateDisplayListInQorta);
    if (Registered<ShellServiceSlots>().SplashScreenController != nullptr)
        if (DeviceViewController* splash = Registered<ShellServiceSlots>().SplashScreenController())
            UpdateOrientationFromController(splash);
    EngineLoadFirstScene();
    ShowGameUI();
    CreateDisplayLink();
    EngineSetFocus(true);
}

void QortaAppController::ShowGameUI()
{
    CallSlot(Registered<ShellServiceSlots>().HideActivityIndicator);
    CallSlot(Registered<ShellServiceSlots>().HideSplashScreen);
    if (_rootController)
        UpdateOrientationFromController(_rootController.get());
    CallSlot(Registered<EngineViewSlots>().RecreateGLESSurface);
    if (_window != nullptr)
    {
        if (_rootView != nullptr)
            _window->AddSubview(_rootView);
        _window->SetRootViewController(_rootController.get());
        if (_rootView != nullptr)
            _window->BringSubviewToFront(_rootView);
    }
    s_Started = true;

    // The first frame draws the scene before anything is presented.
    s_ShowingGameUI = true;
    if (!EngineIsPaused())
        RunShellFrameNormal();
    s_ShowingGameUI = false;

    Repaint();
    DeviceInterface::SetAnimationsEnabled(true);
}

void QortaAppController::ApplicationWillResignActive()
{
    puts("-> applicationWillResignActive()");
    if (s_Started)
    {
        EngineSetFocus(false);
        EngineSetPaused(true);
        CallSlot(Registered<ShellServiceSlots>().StopFullScreenMovie);
        // Draws the paused state and what the scripts' pause handlers changed.
        RunLastFrameOnResign();
    }
    s_Resigned = true;
}

void QortaAppController::ApplicationDidEnterBackground() { puts("-> applicationDidEnterBackground()"); }

void QortaAppController::ApplicationWillEnterForeground()
{
    puts("-> applicationWillEnterForeground()");
    CallSlot(Registered<EngineViewSlots>().RecreateGLESSurfaceIfNeeded);
}

void QortaAppController::ApplicationDidReceiveMemoryWarning() { puts("WARNING -> applicationDidReceiveMemoryWarning()"); }

void QortaAppController::ApplicationWillTerminate()
{
    puts("-> applicationWillTerminate()");
    // Forced: the engine cleans up also when it is paused.
    EngineCleanup();
}

void QortaAppController::DidReceiveLocalNotification(const void* notification)
{
    PostWithObject(kLocalNotificationName, this, notification);
    NotifyLocalNotificationReceived(notification);
}

void QortaAppController::DidReceiveRemoteNotification(const void* payload)
{
    PostWithObject(kRemoteNotificationName, this, payload);
    NotifyRemoteNotificationReceived(payload);
}

void QortaAppController::DidRegisterForRemoteNotificationsWithDeviceToken(const void* deviceToken)
{
    PostWithObject(kRegisteredName, this, deviceToken);
    NotifyRemoteNotificationsRegistered(deviceToken);
}

void QortaAppController::DidFailToRegisterForRemoteNotificationsWithError(const void* error)
{
    PostWithObject(kRegistrationFailedName, this, error);
    NotifyRemoteNotificationsFailed(error);
}

bool QortaAppController::OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    DeviceNotification notification;
    notification.name = kOpenURLName;
    notification.object = this;
    if (url != nullptr)
        notification.userInfo["url"] = url;
    if (sourceApplication != nullptr)
        notification.userInfo["sourceApplication"] = sourceApplication;
    if (annotation != nullptr)
        notification.userInfo["annotation"] = annotation;
    DeviceNotificationCenter::Post(notification);
    return true;
}

bool QortaAppController::Paused() const { return EngineIsPaused(); }

void QortaAppController::SetPaused(bool paused) { EngineSetPaused(paused); }

QortaAppController* GetAppController()
{
    return dynamic_cast<QortaAppController*>(DeviceApplicationHost::Delegate());
}

bool IsShellStarted() { return s_Started; }
bool IsShellResigned() { return s_Resigned; }
bool IsShowingGameUI() { return s_ShowingGameUI; }
void SetShellPresentSuppressed(bool suppressed) { s_ShowingGameUI = suppressed; }

void ResetShellStateForTests()
{
    s_Started = false;
    s_Resigned = false;
    s_StartQueued = false;
    s_ShowingGameUI = false;
    ResetRenderingStateForTests();
    ResetViewHandlingStateForTests();
}

void RegisterApplicationController()
{
    DeviceApplicationHost::RegisterDelegateClass(QortaAppController::kClassName,
                                                 [] { return std::make_unique<QortaAppController>(); });
    // The screen manager asks for a rotation after the allowed orientations changed.
    Registered<ViewControllerSlots>().AttemptRotationToDeviceOrientation = &AttemptRotationToDeviceOrientation;
    RegisterRenderingCallbacks();
    RegisterDisplayManager();
    ConnectQortaViewToDisplays();
}

extern "C" void CallRenderDelegate(const char* selector) { CallRenderDelegateWithArg(selector, nullptr); }

extern "C" void CallRenderDelegateWithArg(const char* selector, const void* argument)
{
    // The slot answers whether the delegate responded; a delegate that does
    // not is simply not asked.
    if (Registered<ShellServiceSlots>().PerformRenderDelegateSelector != nullptr)
        Registered<ShellServiceSlots>().PerformRenderDelegateSelector(selector, argument);
}

extern "C" void PostShellNotification(const char* name)
{
    PostWithObject(name, RootViewControllerOfApp(), nullptr);
}

extern "C" DeviceViewController* RootViewControllerOfApp()
{
    QortaAppController* controller = GetAppController();
    return controller != nullptr ? controller->RootViewController() : nullptr;
}

extern "C" DeviceView* QortaViewOfApp()
{
    QortaAppController* controller = GetAppController();
    return controller != nullptr ? controller->QortaView() : nullptr;
}

extern "C" int ContentOrientationOfApp()
{
    if (Registered<EngineViewSlots>().ContentOrientation != nullptr)
        return Registered<EngineViewSlots>().ContentOrientation();
    // No engine view to ask: its content is taken to follow the request.
    return GetIPhoneScreenState().requestedOrientation;
}
