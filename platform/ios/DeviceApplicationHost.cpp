// The application object of the headless device: delegate classes by name,
// the delegate that receives the system's events, and the scripted run of the
// application main.
#include "platform/ios/DeviceApplicationHost.h"

#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceTerminationSignals.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

const char kDeviceDidFinishLaunchingNotification[] = "UIApplicationDidFinishLaunchingNotification";
const char kDeviceDidBecomeActiveNotification[] = "UIApplicationDidBecomeActiveNotification";
const char kDeviceWillResignActiveNotification[] = "UIApplicationWillResignActiveNotification";
const char kDeviceDidEnterBackgroundNotification[] = "UIApplicationDidEnterBackgroundNotification";
const char kDeviceWillEnterForegroundNotification[] = "UIApplicationWillEnterForegroundNotification";
const char kDeviceWillTerminateNotification[] = "UIApplicationWillTerminateNotification";

namespace
{
// Built on first use, so a class registered from another source file's static initialiser finds
// the map already constructed.
std::map<std::string, DeviceDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, DeviceDelegateFactory> classes;
    return classes;
}

// Does not own the delegate. During DeviceApplicationMain it points at the object held by that
// function's local unique_ptr.
DeviceApplicationDelegate* s_Delegate = nullptr;

// The system posts its application notification after the delegate's call,
// with the application as sender; observers that plug-ins add see it then.
void PostApplicationNotification(const char* name)
{
    DeviceNotification notification;
    notification.name = name;
    // The sender is the address of the variable, not the delegate in it, so it stays the same
    // through the run and is not null even without a delegate.
    notification.object = &s_Delegate;
    DeviceNotificationCenter::Post(notification);
}
} // namespace

void DeviceApplicationHost::RegisterDelegateClass(const std::string& className, DeviceDelegateFactory factory)
{
    // Registering a name again replaces its factory. An empty factory can be stored, but the
    // application main treats it as not found.
    DelegateClasses()[className] = std::move(factory);
}

DeviceApplicationDelegate* DeviceApplicationHost::Delegate() { return s_Delegate; }

void DeviceApplicationHost::SetDelegate(DeviceApplicationDelegate* delegate) { s_Delegate = delegate; }

bool DeviceApplicationHost::Launch(const DeviceLaunchOptions& options)
{
    // The answer is kept while the notification goes out, which happens even when the delegate
    // said no or there is none.
    const bool launched = s_Delegate != nullptr && s_Delegate->DidFinishLaunchingWithOptions(options);
    PostApplicationNotification(kDeviceDidFinishLaunchingNotification);
    return launched;
}

void DeviceApplicationHost::BecomeActive()
{
    if (s_Delegate)
        s_Delegate->ApplicationDidBecomeActive();
    PostApplicationNotification(kDeviceDidBecomeActiveNotification);
}

// No life-cycle state is kept or checked here or in the other events, so a sensible order, such as
// resigning active before entering the background, is up to the caller.
void DeviceApplicationHost::ResignActive()
{
    if (s_Delegate)
        s_Delegate->ApplicationWillResignActive();
    PostApplicationNotification(kDeviceWillResignActiveNotification);
}

void DeviceApplicationHost::EnterBackground()
{
    if (s_Delegate)
        s_Delegate->ApplicationDidEnterBackground();
    PostApplicationNotification(kDeviceDidEnterBackgroundNotification);
}

void DeviceApplicationHost::EnterForeground()
{
    if (s_Delegate)
        s_Delegate->ApplicationWillEnterForeground();
    PostApplicationNotification(kDeviceWillEnterForegroundNotification);
}

// This event and the notification and registration events below reach the delegate only; nothing
// is posted for observers.
void DeviceApplicationHost::ReceiveMemoryWarning()
{
    if (s_Delegate)
        s_Delegate->ApplicationDidReceiveMemoryWarning();
}

void DeviceApplicationHost::Terminate()
{
    if (s_Delegate)
        s_Delegate->ApplicationWillTerminate();
    PostApplicationNotification(kDeviceWillTerminateNotification);
}

void DeviceApplicationHost::ReceiveLocalNotification(const void* notification)
{
    if (s_Delegate)
        s_Delegate->DidReceiveLocalNotification(notification);
}

void DeviceApplicationHost::ReceiveRemoteNotification(const void* payload)
{
    if (s_Delegate)
        s_Delegate->DidReceiveRemoteNotification(payload);
}

void DeviceApplicationHost::RegisterForRemoteNotificationsSucceeded(const void* deviceToken)
{
    if (s_Delegate)
        s_Delegate->DidRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void DeviceApplicationHost::RegisterForRemoteNotificationsFailed(const void* error)
{
    if (s_Delegate)
        s_Delegate->DidFailToRegisterForRemoteNotificationsWithError(error);
}

bool DeviceApplicationHost::OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    // The null test comes first, so without a delegate the URL counts as not handled.
    return s_Delegate != nullptr && s_Delegate->OpenURL(url, sourceApplication, annotation);
}

int DeviceApplicationMain(const char* delegateClassName, const DeviceApplicationRun& run)
{
    // A null name becomes the empty string, which can be looked up and printed like any other.
    const std::string className = delegateClassName != nullptr ? delegateClassName : "";
    auto found = DelegateClasses().find(className);
    // The second test catches an empty factory, since calling an empty std::function throws.
    if (found == DelegateClasses().end() || !found->second)
    {
        printf("Unable to instantiate the application delegate class '%s'\n", className.c_str());
        fflush(stdout);
        return 1;
    }
    std::unique_ptr<DeviceApplicationDelegate> delegate = found->second();
    // Has to be set before Launch, because the host reaches the delegate only through this
    // pointer. If the factory returns null the run still goes on, with the notifications alone.
    s_Delegate = delegate.get();

    // A kill from outside ends the run as its last frame would: the
    // application hears of its termination, and saves.
    DeviceTerminationSignals::Install();
    // The answer is not used: a delegate that returns false is still activated and given its
    // frames.
    DeviceApplicationHost::Launch();
    DeviceRunLoop::RunOneTurn();
    DeviceApplicationHost::BecomeActive();
    // Work the activation scheduled (the engine's start) runs on this turn.
    DeviceRunLoop::RunOneTurn();
    // The signal is tested before each frame, so a request noted during a frame lets that frame
    // finish. With frames = 3 the numbers are 0, 1 and 2; with 0 no frame runs, but the
    // termination steps below still do.
    for (long frame = 0; frame < run.frames && DeviceTerminationSignals::Requested() == 0; ++frame)
    {
        if (run.beforeFrame != nullptr)
            run.beforeFrame(frame);
        // Links fire before the turn, so work they queue for the run loop can run within the same
        // frame.
        DeviceDisplayLink::FireAll();
        DeviceRunLoop::RunOneTurn();
        if (run.stopAfterFrame != nullptr && run.stopAfterFrame())
            break;
    }
    // Asked again because the loop may also have ended by its count or by stopAfterFrame; a signal
    // that came in the last frame is still reported.
    if (const int signal = DeviceTerminationSignals::Requested())
    {
        printf("The application terminates on signal %d (%s)\n", signal, strsignal(signal));
        fflush(stdout);
    }
    // Runs while the delegate is still set and before it hears of the termination.
    if (run.beforeTerminate != nullptr)
        run.beforeTerminate();
    DeviceApplicationHost::Terminate();
    // Comes after Terminate, so the handlers cover the delegate's events from launch to
    // termination. The early return above leaves before they are installed and has nothing to
    // restore.
    DeviceTerminationSignals::Restore();

    // A device ends the process after termination without releasing the
    // delegate; here it goes while everything it refers to still exists,
    // before the static destructors run.
    s_Delegate = nullptr;
    // The shared pointer is already null here, so code run by the delegate's destructor that asks
    // for Delegate() gets null and not an object being destroyed.
    delegate.reset();
    return 0;
}
