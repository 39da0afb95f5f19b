// What native rendering plug-ins implement to observe the main display: the
// life-cycle listener, the render delegate interface with its base class, and
// the array delegate that fans every event out to several plug-ins in order.
// The shell sends an event only to a delegate that answers it; a delegate
// answers the required mainDisplayInited: and the optional events it names in
// its set of implemented methods. Main thread only.
#pragma once

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct DeviceNotification;
struct QortaDisplaySurfaceBase;
struct RenderingSurfaceParams;

// The root of the objects a delegate array may hold; members that are not
// render delegates are a programming error found when an event is sent.
class ShellObject
{
public:
    virtual ~ShellObject() = default;
};

// Every method optional: each takes the system's application notification.
class LifeCycleListener : public virtual ShellObject
{
public:
    // Whether the object implements the method of that selector
    // ("didBecomeActive:", "onFrameResolved" ...).
    virtual bool Answers(const std::string& selector) const { return m_Implemented.count(selector) != 0; }

    virtual void DidFinishLaunching(const DeviceNotification&) {}
    virtual void DidBecomeActive(const DeviceNotification&) {}
    virtual void WillResignActive(const DeviceNotification&) {}
    virtual void DidEnterBackground(const DeviceNotification&) {}
    virtual void WillEnterForeground(const DeviceNotification&) {}
    virtual void WillTerminate(const DeviceNotification&) {}

protected:
    // Subclasses name the optional methods they override.
    void Implements(std::initializer_list<const char*> selectors) { m_Implemented.insert(selectors.begin(), selectors.end()); }

private:
    std::set<std::string> m_Implemented;
};

// The render delegate interface: mainDisplayInited: is required, the rest optional.
class RenderPluginDelegateProtocol : public LifeCycleListener
{
public:
    bool Answers(const std::string& selector) const override;

    virtual void MainDisplayInited(QortaDisplaySurfaceBase* surface) = 0;
    // The receiver may change the record; the recreation uses what it holds after.
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnOrientationChange(int) {}
    virtual void OnFrameResolved() {}
    // Forwarded by the array delegate when it is sent them; the shell does not send these.
    virtual void OnDidBecomeActive() {}
    virtual void OnWillResignActive() {}
    virtual void OnDidReceiveMemoryWarning() {}
    virtual void OnWillTerminate() {}
};

// Sends the event named by the selector to the delegate when it answers it;
// false when it does not. "onOrientationChange:" takes a pointer to the
// orientation, the two record events a pointer to their record.
bool PerformRenderDelegateSelector(RenderPluginDelegateProtocol& delegate, const char* selector, const void* argument);

// Observes the application notifications for each listener method the object
// answers, from any sender; UnregisterLifeCycleListener removes them all.
void RegisterLifeCycleListener(LifeCycleListener* listener);
void UnregisterLifeCycleListener(LifeCycleListener* listener);

// The base class plug-ins derive from: keeps the main display's surface record
// (not owned) and listens to the application's life cycle.
class RenderPluginDelegate : public RenderPluginDelegateProtocol
{
public:
    ~RenderPluginDelegate() override;
    void MainDisplayInited(QortaDisplaySurfaceBase* surface) override;
    QortaDisplaySurfaceBase* MainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    QortaDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
};

// Forwards every event to the members present at that moment, in array order.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    RenderPluginArrayDelegate();

    const std::vector<std::shared_ptr<ShellObject>>& DelegateArray() const { return m_DelegateArray; }
    void SetDelegateArray(std::vector<std::shared_ptr<ShellObject>> delegates) { m_DelegateArray = std::move(delegates); }

    void CallSelectorOnArray(const char* selector);
    void CallSelectorOnArray(const char* selector, const void* argument);

    void MainDisplayInited(QortaDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnOrientationChange(int orientation) override;
    void OnFrameResolved() override;
    void OnDidBecomeActive() override;
    void OnWillResignActive() override;
    void OnDidReceiveMemoryWarning() override;
    void OnWillTerminate() override;

private:
    void Visit(const char* selector, const void* argument, int assertionLine);

    std::vector<std::shared_ptr<ShellObject>> m_DelegateArray;
    // The events this array is sending now, innermost last.
    std::vector<const char*> m_Visiting;
};

// The application controller's render delegate: the shell's render events go
// to it (null: nowhere). Setting it fills the shell's render-delegate slot.
void SetAppRenderDelegate(std::shared_ptr<RenderPluginDelegateProtocol> delegate);
RenderPluginDelegateProtocol* AppRenderDelegate();
