// The render delegate base classes and the dispatch of the shell's render
// events by selector name.
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceNotificationCenter.h"

#include <cstring>
#include <map>

namespace
{
// Both CallSelectorOnArray overloads end in Visit, so the line number passed along is what tells
// an assertion report which of the two sent the event.
const char kDelegateFile[] = "Classes/PluginBase/RenderPluginDelegate";
const int kCallSelectorLine = 22;
const int kCallSelectorWithArgLine = 30;
const char kOnlyRenderDelegates[] = "only render delegates can be added to RenderPluginArrayDelegate";

// The one required event: RenderPluginDelegateProtocol::Answers accepts it without its being named
// through Implements.
const char kMainDisplayInited[] = "mainDisplayInited:";

// Ties a selector, the name a listener declares through Implements, to the notification to observe
// and the method to run.
struct ListenerMethod
{
    const char* selector;
    const char* notification;
    void (LifeCycleListener::*method)(const DeviceNotification&);
};

// The selectors must match the strings given to Implements exactly, trailing colon included; a
// listener whose spelling differs gets no observer for that row.
const ListenerMethod kListenerMethods[] = {
    {"didFinishLaunching:", kDeviceDidFinishLaunchingNotification, &LifeCycleListener::DidFinishLaunching},
    {"didBecomeActive:", kDeviceDidBecomeActiveNotification, &LifeCycleListener::DidBecomeActive},
    {"willResignActive:", kDeviceWillResignActiveNotification, &LifeCycleListener::WillResignActive},
    {"didEnterBackground:", kDeviceDidEnterBackgroundNotification, &LifeCycleListener::DidEnterBackground},
    {"willEnterForeground:", kDeviceWillEnterForegroundNotification, &LifeCycleListener::WillEnterForeground},
    {"willTerminate:", kDeviceWillTerminateNotification, &LifeCycleListener::WillTerminate},
};

// Observer tokens by listener address, one entry for each notification observed, so a listener
// answering two selectors has two entries. The key is a plain pointer and keeps nothing alive.
std::multimap<LifeCycleListener*, int>& ListenerTokens()
{
    static std::multimap<LifeCycleListener*, int> tokens;
    return tokens;
}

std::shared_ptr<RenderPluginDelegateProtocol>& AppDelegateHolder()
{
    static std::shared_ptr<RenderPluginDelegateProtocol> delegate;
    return delegate;
}

// The function placed in the shell's slot. False means either that no delegate is set or that the
// delegate did not handle the selector.
bool PerformOnAppDelegate(const char* selector, const void* argument)
{
    // Held for the call: a delegate that replaces itself as the app's
    // delegate inside its handler must outlive the handler.
    const std::shared_ptr<RenderPluginDelegateProtocol> delegate = AppDelegateHolder();
    return delegate != nullptr && PerformRenderDelegateSelector(*delegate, selector, argument);
}
} // namespace

bool RenderPluginDelegateProtocol::Answers(const std::string& selector) const
{
    return selector == kMainDisplayInited || LifeCycleListener::Answers(selector);
}

// The argument's type is taken on trust from the selector, so a caller must pair them correctly.
// Being answered is not enough: "didBecomeActive:" may be in the implemented set, yet it matches
// no branch here and gives false, because listener methods are reached through notifications
// instead.
bool PerformRenderDelegateSelector(RenderPluginDelegateProtocol& delegate, const char* selector, const void* argument)
{
    if (!delegate.Answers(selector))
        return false;
    const std::string name = selector;
    if (name == kMainDisplayInited)
        delegate.MainDisplayInited(static_cast<QortaDisplaySurfaceBase*>(const_cast<void*>(argument)));
    else if (name == "onBeforeMainDisplaySurfaceRecreate:")
        delegate.OnBeforeMainDisplaySurfaceRecreate(static_cast<RenderingSurfaceParams*>(const_cast<void*>(argument)));
    else if (name == "onAfterMainDisplaySurfaceRecreate")
        delegate.OnAfterMainDisplaySurfaceRecreate();
    else if (name == "onOrientationChange:")
        delegate.OnOrientationChange(argument != nullptr ? *static_cast<const int*>(argument) : 0);
    else if (name == "onFrameResolved")
        delegate.OnFrameResolved();
    else if (name == "onDidBecomeActive")
        delegate.OnDidBecomeActive();
    else if (name == "onWillResignActive")
        delegate.OnWillResignActive();
    else if (name == "onDidReceiveMemoryWarning")
        delegate.OnDidReceiveMemoryWarning();
    else if (name == "onWillTerminate")
        delegate.OnWillTerminate();
    else
        return false;
    return true;
}

// Each answered selector adds an observer that captures the bare listener pointer, so the listener
// must be unregistered before it is destroyed. Tokens add up over repeated calls, and a single
// unregister removes them all.
void RegisterLifeCycleListener(LifeCycleListener* listener)
{
    for (const ListenerMethod& entry : kListenerMethods)
    {
        if (!listener->Answers(entry.selector))
            continue;
        auto method = entry.method;
        const int token = DeviceNotificationCenter::AddObserver(
            entry.notification, [listener, method](const DeviceNotification& notification) { (listener->*method)(notification); });
        ListenerTokens().emplace(listener, token);
    }
}

// A listener without tokens gives an empty range, so calling this for one never registered, or
// twice in a row, does nothing.
void UnregisterLifeCycleListener(LifeCycleListener* listener)
{
    auto range = ListenerTokens().equal_range(listener);
    for (auto entry = range.first; entry != range.second; ++entry)
        DeviceNotificationCenter::RemoveObserver(entry->second);
    ListenerTokens().erase(range.first, range.second);
}

// A released plug-in must not be reached by a later notification.
RenderPluginDelegate::~RenderPluginDelegate() { UnregisterLifeCycleListener(this); }

// Life-cycle notifications start only here, not at construction; an override that still wants them
// has to call this base version.
void RenderPluginDelegate::MainDisplayInited(QortaDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    RegisterLifeCycleListener(this);
}

// Without these names PerformRenderDelegateSelector would stop at Answers and the forwarding
// overrides would not run. They differ from the listener selectors ("onDidBecomeActive" against
// "didBecomeActive:"), so by themselves they register no notification observers.
RenderPluginArrayDelegate::RenderPluginArrayDelegate()
{
    Implements({"onBeforeMainDisplaySurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate", "onOrientationChange:",
                "onFrameResolved", "onDidBecomeActive", "onWillResignActive", "onDidReceiveMemoryWarning", "onWillTerminate"});
}

// Names are compared by content, since equal selectors may sit at different addresses. Only the
// same event is cut short: onFrameResolved sent from within an onOrientationChange: handler still
// goes out.
void RenderPluginArrayDelegate::Visit(const char* selector, const void* argument, int assertionLine)
{
    // An array reached again with the event it is already sending, through
    // itself or a cycle of arrays, has sent it to its members: going round
    // again would never end.
    for (const char* active : m_Visiting)
        if (std::strcmp(active, selector) == 0)
            return;
    // Only the pointer is kept, so the selector's text must stay valid until this call returns.
    m_Visiting.push_back(selector);
    // Removes the entry on an exception too; a name left behind would block that event on this
    // array from then on. Nested visits have popped theirs by then, so the last entry is this
    // call's own.
    struct VisitScope
    {
        std::vector<const char*>& visiting;
        ~VisitScope() { visiting.pop_back(); }
    } scope{m_Visiting};

    // A copy: a member may change the array while it handles the event.
    const std::vector<std::shared_ptr<ShellObject>> members = m_DelegateArray;
    for (const std::shared_ptr<ShellObject>& member : members)
    {
        // ShellObject is a virtual base, so static_cast could not go down from it. A null member
        // also yields null here and is reported like an object of the wrong kind.
        RenderPluginDelegateProtocol* delegate = dynamic_cast<RenderPluginDelegateProtocol*>(member.get());
        if (delegate == nullptr)
        {
            DeviceMethodAssertionFailure(kDelegateFile, assertionLine, "%s", kOnlyRenderDelegates);
            continue;
        }
        PerformRenderDelegateSelector(*delegate, selector, argument);
    }
}

void RenderPluginArrayDelegate::CallSelectorOnArray(const char* selector) { Visit(selector, nullptr, kCallSelectorLine); }

void RenderPluginArrayDelegate::CallSelectorOnArray(const char* selector, const void* argument)
{
    Visit(selector, argument, kCallSelectorWithArgLine);
}

// The array records the surface and registers itself before its members hear of the display.
void RenderPluginArrayDelegate::MainDisplayInited(QortaDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::MainDisplayInited(surface);
    CallSelectorOnArray(kMainDisplayInited, surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    CallSelectorOnArray("onBeforeMainDisplaySurfaceRecreate:", params);
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate() { CallSelectorOnArray("onAfterMainDisplaySurfaceRecreate"); }

// The address of the parameter is enough because the members are called before this returns; each
// reads the value back through the pointer, and a nested array passes on its own copy.
void RenderPluginArrayDelegate::OnOrientationChange(int orientation) { CallSelectorOnArray("onOrientationChange:", &orientation); }

void RenderPluginArrayDelegate::OnFrameResolved() { CallSelectorOnArray("onFrameResolved"); }
void RenderPluginArrayDelegate::OnDidBecomeActive() { CallSelectorOnArray("onDidBecomeActive"); }
void RenderPluginArrayDelegate::OnWillResignActive() { CallSelectorOnArray("onWillResignActive"); }
void RenderPluginArrayDelegate::OnDidReceiveMemoryWarning() { CallSelectorOnArray("onDidReceiveMemoryWarning"); }
void RenderPluginArrayDelegate::OnWillTerminate() { CallSelectorOnArray("onWillTerminate"); }

// The slot is chosen from the holder, not the parameter, which is null once moved from. Passing
// null empties the slot as well, so it is filled only while a delegate is set.
void SetAppRenderDelegate(std::shared_ptr<RenderPluginDelegateProtocol> delegate)
{
    AppDelegateHolder() = std::move(delegate);
    Registered<ShellServiceSlots>().PerformRenderDelegateSelector = AppDelegateHolder() ? &PerformOnAppDelegate : nullptr;
}

// Borrowed pointer: the holder's ownership ends at the next SetAppRenderDelegate, so don't keep it
// beyond that.
RenderPluginDelegateProtocol* AppRenderDelegate() { return AppDelegateHolder().get(); }
