// The application delegate that main names: turns the system's life-cycle
// events into engine calls, builds the window and view hierarchy, starts the
// engine with graphics on the first activation, keeps the interface
// orientation in step with the engine's request, re-posts notifications and
// URLs for plug-ins, chooses the rendering API and drives one engine frame per
// display-link tick. Main thread only; one instance lives for the whole run.
//
// The life cycle is in QortaAppController.cpp, the view hierarchy and
// orientation in QortaAppController+ViewHandling.cpp, rendering and frame
// driving in QortaAppController+Rendering.cpp.
#pragma once

#include "platform/ios/DeviceApplicationHost.h"

#include <memory>
#include <vector>

class DeviceDisplayLink;
class DeviceView;
class DeviceViewController;
class DeviceWindow;
class EAGLContext;

class QortaAppController : public DeviceApplicationDelegate
{
public:
    static const char* const kClassName; // "QortaAppController"

    QortaAppController();
    ~QortaAppController() override;

    // Application delegate.
    bool DidFinishLaunchingWithOptions(const DeviceLaunchOptions& options) override;
    void ApplicationDidBecomeActive() override;
    void ApplicationWillResignActive() override;
    void ApplicationDidEnterBackground() override;
    void ApplicationWillEnterForeground() override;
    void ApplicationDidReceiveMemoryWarning() override;
    void ApplicationWillTerminate() override;
    void DidReceiveLocalNotification(const void* notification) override;
    void DidReceiveRemoteNotification(const void* payload) override;
    void DidRegisterForRemoteNotificationsWithDeviceToken(const void* deviceToken) override;
    void DidFailToRegisterForRemoteNotificationsWithError(const void* error) override;
    bool OpenURL(const char* url, const char* sourceApplication, const char* annotation) override;
    unsigned SupportedInterfaceOrientationsForWindow() override { return 30; }

    // Properties.
    DeviceWindow* Window() const { return _window; }
    DeviceView* QortaView() const { return _qortaView; }
    DeviceDisplayLink* QortaDisplayLink() const { return _displayLink.get(); }
    DeviceView* RootView() const { return _rootView; }
    DeviceViewController* RootViewController() const { return _rootController.get(); }
    void* MainDisplay() const { return _mainDisplay; }

    // Life cycle.
    void StartQorta();
    virtual void PreStartQorta() {}
    virtual void ShouldAttachRenderDelegate() {}
    void ShowGameUI();
    bool Paused() const;
    void SetPaused(bool paused);

    // View hierarchy and orientation.
    void CreateViewHierarchy();
    virtual void CreateViewHierarchyImpl();
    void ReleaseViewHierarchy();
    DeviceView* InitQortaView();
    virtual DeviceView* InitQortaViewImpl();
    std::unique_ptr<DeviceViewController> CreateRootViewController();
    std::unique_ptr<DeviceViewController> CreateAutorotatingQortaViewController();
    // Null, after the assertion, for an orientation outside 1..4.
    std::unique_ptr<DeviceViewController> CreateQortaViewControllerForOrientation(int orientation);
    void TransitionToViewController(std::unique_ptr<DeviceViewController> controller);
    void CheckOrientationRequest();
    void OnForcedOrientation(int orientation);
    void OrientQorta(int orientation);
    void UpdateOrientationFromController(DeviceViewController* controller);

    // Rendering.
    void SelectRenderingAPI();
    int RenderingAPI() const;
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void CallbackGfxInited();
    void CallbackPresent(const void* frameStats);
    void CallbackFramerateChange(int rate);

protected:
    DeviceWindow* _window = nullptr;
    DeviceView* _qortaView = nullptr;
    DeviceView* _rootView = nullptr;
    std::unique_ptr<DeviceViewController> _rootController;
    void* _mainDisplay = nullptr;
    std::unique_ptr<DeviceDisplayLink> _displayLink;
    // What launch made itself when no display manager provides the main
    // display's window and view.
    std::unique_ptr<DeviceWindow> m_OwnWindow;
    std::unique_ptr<DeviceView> m_OwnView;
    // Root controllers replaced since the last repaint: one may be replaced
    // from inside its own rotation calls, so it lives until the next frame
    // starts, as the system's autorelease pool would keep it.
    std::vector<std::unique_ptr<DeviceViewController>> m_RetiredControllers;
    // Watched by the start that the first activation queues: a controller
    // released before that turn is not started.
    std::shared_ptr<void> m_Alive = std::make_shared<char>(0);
};

// The running application's controller; null when the delegate is another class.
QortaAppController* GetAppController();

// Registers the delegate class "QortaAppController" with the application host
// and fills the engine's slots that lead back into the shell (the selected
// API, graphics initialised, present, frame-rate change, the main context,
// the main display's rendering set-up, and the rotation the screen manager
// asks for). main calls it once before the
// application main.
void RegisterApplicationController();
// The engine's slots of the rendering half; RegisterApplicationController calls it.
void RegisterRenderingCallbacks();
// Every presented frame is out (the Metal layer's GPU thread has run its
// queue and stopped); the run's exit status: 1, said on the error output,
// when a presented frame could not be written, else 0.
int FinishPresentedFrames();

// The process-wide flags of the controller; back to launch values for tests.
bool IsShellStarted();
bool IsShellResigned();
bool IsShowingGameUI();
// While set, frames are rendered but not presented (the game view's first
// frame, a surface recreation's frame).
void SetShellPresentSuppressed(bool suppressed);
// Set once the engine's graphics device exists (the surfaces may be made).
bool IsShellGraphicsInitialized();
void SetShellGraphicsInitializedForTests(bool initialized);
void ResetShellStateForTests();
// The rendering half's state: no API selected, no context or Metal device kept,
// graphics not initialised; ResetShellStateForTests calls it.
void ResetRenderingStateForTests();
// The view hierarchy's own process-wide state (the last orientation request
// was automatic); ResetShellStateForTests calls it.
void ResetViewHandlingStateForTests();

extern "C"
{
    // Frames. Mode 1 ignores the pause state (the last frame on resign).
    void RunShellFrame(int mode);
    void RunShellFrameNormal();
    void RunLastFrameOnResign();

    // The engine's callbacks into the application delegate.
    void NotifyGfxInited();
    void NotifyPresent(const void* frameStats);
    void NotifyFramerateChange(int rate);

    void ReinitMainDisplayRendering(int* width, int* height);

    // 0 none, 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal.
    int QortaSelectedRenderingAPI();
    EAGLContext* SharedEAGLContext();
    void* MetalFrameworkBundle();
    void* SharedMetalDevice();
    void* MainDisplayCommandQueue();
    bool TryCreateMetalDevice();
    bool TryCreateEAGLContext(int api);

    // Methods added to controller classes at run time.
    void AddAutorotationMethod(const char* className);
    void AddRotationMethods(const char* className);
    void AddVideoControllerRotationMethods();
    void AddStatusBarMethods(const char* className);
    void AddRotationAndStatusBarMethods(const char* className);

    // Helpers for other parts of the shell.
    void CallRenderDelegate(const char* selector);
    void CallRenderDelegateWithArg(const char* selector, const void* argument);
    void PostShellNotification(const char* name);
    DeviceViewController* RootViewControllerOfApp();
    DeviceView* QortaViewOfApp();
    int ContentOrientationOfApp();
}
