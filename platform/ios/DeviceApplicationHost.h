// The application object's side of the life cycle on the headless device: the
// application delegate, the events the system would deliver to it, and the
// application main that creates the delegate by class name and drives a
// scripted run. Events are injected by the host's run script or by tests, on
// the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

// What the application was launched with (the launch options' notifications).
struct DeviceLaunchOptions
{
    const void* localNotification = nullptr;
    const void* remoteNotification = nullptr;
};

// The application delegate: every event has a harmless default.
class DeviceApplicationDelegate
{
public:
    virtual ~DeviceApplicationDelegate() = default;

    virtual bool DidFinishLaunchingWithOptions(const DeviceLaunchOptions& options) = 0;
    virtual void ApplicationDidBecomeActive() {}
    virtual void ApplicationWillResignActive() {}
    virtual void ApplicationDidEnterBackground() {}
    virtual void ApplicationWillEnterForeground() {}
    virtual void ApplicationDidReceiveMemoryWarning() {}
    virtual void ApplicationWillTerminate() {}
    virtual void DidReceiveLocalNotification(const void* notification) { (void)notification; }
    virtual void DidReceiveRemoteNotification(const void* payload) { (void)payload; }
    virtual void DidRegisterForRemoteNotificationsWithDeviceToken(const void* deviceToken) { (void)deviceToken; }
    virtual void DidFailToRegisterForRemoteNotificationsWithError(const void* error) { (void)error; }
    // Null texts are absent arguments.
    virtual bool OpenURL(const char* url, const char* sourceApplication, const char* annotation)
    {
        (void)url, (void)sourceApplication, (void)annotation;
        return false;
    }
    // The UIKit interface-orientation mask the window allows.
    virtual unsigned SupportedInterfaceOrientationsForWindow() { return 30; }
};

typedef std::function<std::unique_ptr<DeviceApplicationDelegate>()> DeviceDelegateFactory;

// The application notifications the host posts on the default centre after
// the delegate's call for the same event.
extern const char kDeviceDidFinishLaunchingNotification[];
extern const char kDeviceDidBecomeActiveNotification[];
extern const char kDeviceWillResignActiveNotification[];
extern const char kDeviceDidEnterBackgroundNotification[];
extern const char kDeviceWillEnterForegroundNotification[];
extern const char kDeviceWillTerminateNotification[];

class DeviceApplicationHost
{
public:
    // Delegate classes by name, as the application main looks them up.
    static void RegisterDelegateClass(const std::string& className, DeviceDelegateFactory factory);

    // The running application's delegate; null before the application main
    // (or a test) set one. The host does not own a delegate set by a test.
    static DeviceApplicationDelegate* Delegate();
    static void SetDelegate(DeviceApplicationDelegate* delegate);

    // The system's events, delivered to the delegate at once. Launch answers
    // what the delegate answered (false without a delegate).
    static bool Launch(const DeviceLaunchOptions& options = {});
    static void BecomeActive();
    static void ResignActive();
    static void EnterBackground();
    static void EnterForeground();
    static void ReceiveMemoryWarning();
    static void Terminate();
    static void ReceiveLocalNotification(const void* notification);
    static void ReceiveRemoteNotification(const void* payload);
    static void RegisterForRemoteNotificationsSucceeded(const void* deviceToken);
    static void RegisterForRemoteNotificationsFailed(const void* error);
    static bool OpenURL(const char* url, const char* sourceApplication, const char* annotation);
};

// The run the headless application main performs: launch, one run-loop turn,
// activation, one turn, then `frames` display-link ticks (each firing every
// attached link, then one run-loop turn), then termination.
struct DeviceApplicationRun
{
    long frames = 1;
    // Asked after each frame; true ends the run there (the application still
    // terminates as after its last frame). Null runs every frame.
    bool (*stopAfterFrame)() = nullptr;
    // Called before each frame with its number from 0 (scripted input comes
    // in here, as the system delivers events before the display link fires).
    void (*beforeFrame)(long frame) = nullptr;
    // Called once after the last frame, before the application terminates
    // (a host finishes the work its frames left behind here). Null: nothing.
    void (*beforeTerminate)() = nullptr;
};

// Creates the delegate of the named class, performs the run and answers 0;
// 1 with a console line when no such class is registered. As on a device,
// the process may also end inside a delegate call (a start-up failure, or a
// script's quit).
int DeviceApplicationMain(const char* delegateClassName, const DeviceApplicationRun& run);
