// Render plug-in delegates: which events a delegate answers, the array
// delegate's order and its check of its members, and the life-cycle
// notifications a delegate subscribes to once the main display exists.
#include "Classes/DisplayManager.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/ShellRegistrations.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceNotificationCenter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared by the delegates of a test, so entries from several of them show the order in which they
// were reached.
std::vector<std::string> s_Log;

// Writes its name and the event for whatever reaches it. It overrides more events than a given
// instance answers; the list passed in decides which ones are sent, so an unexpected entry means
// the filtering went wrong.
class LoggingDelegate : public RenderPluginDelegate
{
public:
    LoggingDelegate(std::string name, std::initializer_list<const char*> answers) : m_Name(std::move(name)) { Implements(answers); }
    void MainDisplayInited(QortaDisplaySurfaceBase* surface) override
    {
        // The base class does work of its own at this event, including the life-cycle subscription
        // that a test below waits for. An override that leaves this call out loses it.
        RenderPluginDelegate::MainDisplayInited(surface);
        s_Log.push_back(m_Name + " inited");
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        s_Log.push_back(m_Name + " before " + std::to_string(params->width));
    }
    void OnOrientationChange(int orientation) override { s_Log.push_back(m_Name + " orientation " + std::to_string(orientation)); }
    void OnFrameResolved() override { s_Log.push_back(m_Name + " resolved"); }
    void DidBecomeActive(const DeviceNotification&) override { s_Log.push_back(m_Name + " active"); }
    void WillTerminate(const DeviceNotification&) override { s_Log.push_back(m_Name + " terminate"); }

private:
    std::string m_Name;
};

// Accepted by the array's parameter type, since it is a ShellObject, but it is no render delegate.
// That difference can only be found at run time.
class NotADelegate : public ShellObject
{
};

class RenderPluginDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Log.clear();
        DeviceNotificationCenter::Reset();
    }
    void TearDown() override
    {
        // Releases the delegate a test may have left as the application's, so that later events do
        // not reach it.
        SetAppRenderDelegate(nullptr);
        DeviceNotificationCenter::Reset();
    }
};
} // namespace

TEST_F(RenderPluginDelegateTest, TheArrayForwardsEachEventToTheMembersThatAnswerItInOrder)
{
    RenderPluginArrayDelegate array;
    // The list type is spelled out because make_shared deduces its parameter types, and a bare
    // braced list has none to deduce.
    array.SetDelegateArray({
        std::make_shared<LoggingDelegate>("a", std::initializer_list<const char*>{"onFrameResolved", "onOrientationChange:"}),
        std::make_shared<LoggingDelegate>("b", std::initializer_list<const char*>{"onBeforeMainDisplaySurfaceRecreate:", "onFrameResolved"}),
        std::make_shared<LoggingDelegate>("c", std::initializer_list<const char*>{"onFrameResolved"}),
    });
    QortaDisplaySurfaceBase surface = {};
    RenderingSurfaceParams params = {};
    params.width = 640;
    const int orientation = 3;
    // Arguments travel as untyped pointers: the surface and the record by their address, and the
    // orientation as a pointer to an int that has to stay alive during the call.
    PerformRenderDelegateSelector(array, "mainDisplayInited:", &surface);
    PerformRenderDelegateSelector(array, "onBeforeMainDisplaySurfaceRecreate:", &params);
    PerformRenderDelegateSelector(array, "onOrientationChange:", &orientation);
    PerformRenderDelegateSelector(array, "onAfterMainDisplaySurfaceRecreate", nullptr);
    PerformRenderDelegateSelector(array, "onFrameResolved", nullptr);
    // Entries are grouped by event and, within an event, follow the array's order. All three
    // members get mainDisplayInited: although none of them names it.
    // onAfterMainDisplaySurfaceRecreate is named by none and leaves no entry.
    EXPECT_EQ(s_Log, (std::vector<std::string>{"a inited", "b inited", "c inited", "b before 640", "a orientation 3",
                                               "a resolved", "b resolved", "c resolved"}));
    EXPECT_EQ(array.MainDisplaySurface(), &surface);

    s_Log.clear();
    array.SetDelegateArray({});
    PerformRenderDelegateSelector(array, "onFrameResolved", nullptr);
    EXPECT_TRUE(s_Log.empty());
}

TEST_F(RenderPluginDelegateTest, ADelegateAnswersOnlyTheRequiredEventAndTheOnesItNames)
{
    LoggingDelegate only("only", {"onFrameResolved"});
    EXPECT_TRUE(only.Answers("mainDisplayInited:"));
    EXPECT_TRUE(only.Answers("onFrameResolved"));
    // Returns false because the event is not answered. The null argument does no harm, as the
    // handler that would read it is never entered.
    EXPECT_FALSE(PerformRenderDelegateSelector(only, "onOrientationChange:", nullptr));
    EXPECT_FALSE(PerformRenderDelegateSelector(only, "onUnknownEvent", nullptr));
    EXPECT_TRUE(PerformRenderDelegateSelector(only, "onFrameResolved", nullptr));
    EXPECT_EQ(s_Log, (std::vector<std::string>{"only resolved"}));
}

TEST_F(RenderPluginDelegateTest, AMemberThatIsNoRenderDelegateFailsTheAssertion)
{
    struct Failure
    {
        std::string file;
        int line;
        std::string message;
    };
    std::vector<Failure> failures;
    // The handler refers to the local list of failures, so the previous one is put back before
    // that list goes out of scope.
    DeviceAssertionHandler previous = SetDeviceAssertionHandler(
        [&](const char* file, int line, const std::string& message) { failures.push_back({file, line, message}); });
    RenderPluginArrayDelegate array;
    array.SetDelegateArray({std::make_shared<NotADelegate>(),
                            std::make_shared<LoggingDelegate>("ok", std::initializer_list<const char*>{"onFrameResolved"})});
    // With a handler that returns, the loop carries on after the bad member, so "ok" still gets
    // its event.
    array.CallSelectorOnArray("onFrameResolved");
    const int orientation = 1;
    array.CallSelectorOnArray("onOrientationChange:", &orientation);
    SetDeviceAssertionHandler(previous);

    // One failure for each call, as each form of CallSelectorOnArray, with and without an
    // argument, checks the members itself. Putting the wrong object into the array reports
    // nothing. The second call adds no log entry because "ok" does not answer that event.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].file, "Classes/PluginBase/RenderPluginDelegate");
    EXPECT_EQ(failures[0].line, 22);
    EXPECT_EQ(failures[1].line, 30);
    EXPECT_EQ(failures[0].message, "only render delegates can be added to RenderPluginArrayDelegate");
    EXPECT_EQ(s_Log, (std::vector<std::string>{"ok resolved"}));

    // Without a recording handler the method's assertion raises.
    EXPECT_THROW(array.CallSelectorOnArray("onFrameResolved"), DeviceInconsistencyException);
}

TEST_F(RenderPluginDelegateTest, TheAppDelegateListensToTheLifeCycleOnceTheMainDisplayExists)
{
    auto delegate = std::make_shared<LoggingDelegate>("app", std::initializer_list<const char*>{"didBecomeActive:"});
    SetAppRenderDelegate(delegate);
    DeviceApplicationHost::BecomeActive();
    EXPECT_TRUE(s_Log.empty()) << "not subscribed before mainDisplayInited:";
    // Setting the application's delegate fills this slot, and setting it to null empties it again,
    // as checked at the end.
    ASSERT_NE(Registered<ShellServiceSlots>().PerformRenderDelegateSelector, nullptr);
    QortaDisplaySurfaceBase surface = {};
    EXPECT_TRUE(Registered<ShellServiceSlots>().PerformRenderDelegateSelector("mainDisplayInited:", &surface));
    DeviceApplicationHost::BecomeActive();
    DeviceApplicationHost::Terminate();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"app inited", "app active"})) << "willTerminate: is not answered";

    SetAppRenderDelegate(nullptr);
    // The test's own reference has to go as well; until then the object is still alive. Its
    // subscription ends with it, so the next activation adds no entry.
    delegate.reset();
    DeviceApplicationHost::BecomeActive();
    EXPECT_EQ(s_Log.size(), 2u) << "a released delegate is no longer reached";
    EXPECT_EQ(Registered<ShellServiceSlots>().PerformRenderDelegateSelector, nullptr);
}

// The app's delegate replacing itself inside its own handler: the handler
// still runs on a live object.
TEST_F(RenderPluginDelegateTest, ADelegateReleasedFromItsOwnHandlerLivesUntilTheHandlerReturns)
{
    // Static because the member functions of a local class cannot use the enclosing function's
    // automatic variables.
    static bool s_Destroyed;
    s_Destroyed = false;
    class SelfReleasing : public RenderPluginDelegate
    {
    public:
        SelfReleasing() { Implements({"onFrameResolved"}); }
        ~SelfReleasing() override { s_Destroyed = true; }
        void OnFrameResolved() override
        {
            // Drops the application's reference to this very object while its method is running.
            // Only a reference held by the sender keeps it alive until the handler returns.
            SetAppRenderDelegate(nullptr);
            // The flag is tested first so that m_Name is not read from an object that is already
            // destroyed.
            s_Log.push_back(s_Destroyed ? "handler on a destroyed delegate" : m_Name);
        }

    private:
        std::string m_Name = "still alive";
    };
    // No reference is kept here, so the application's is the only lasting one and the test can see
    // the object go.
    SetAppRenderDelegate(std::make_shared<SelfReleasing>());
    ASSERT_NE(Registered<ShellServiceSlots>().PerformRenderDelegateSelector, nullptr);
    EXPECT_TRUE(Registered<ShellServiceSlots>().PerformRenderDelegateSelector("onFrameResolved", nullptr));
    EXPECT_EQ(s_Log, (std::vector<std::string>{"still alive"}));
    EXPECT_TRUE(s_Destroyed) << "released once the event was sent";
}

// Arrays that hold themselves, directly or through another array, send each
// event once to every real member instead of recursing without end.
TEST_F(RenderPluginDelegateTest, AnArrayThatContainsItselfSendsEachEventOnce)
{
    auto outer = std::make_shared<RenderPluginArrayDelegate>();
    auto inner = std::make_shared<RenderPluginArrayDelegate>();
    auto member = std::make_shared<LoggingDelegate>("m", std::initializer_list<const char*>{"onFrameResolved", "onOrientationChange:"});
    // While outer is sending an event it skips itself when it meets itself again. Inner sends to
    // member and skips outer, which is still busy; then outer sends to member directly. That makes
    // two entries.
    outer->SetDelegateArray({outer, inner, member});
    inner->SetDelegateArray({outer, member});
    outer->OnFrameResolved();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"m resolved", "m resolved"})) << "once directly, once through the inner array";

    // A member sending another event from inside one is still served.
    s_Log.clear();
    // Sends a different event to the outer array while that array is still busy with the first.
    // The guard against recursion therefore has to work per event: one that covered the whole
    // array would swallow the inner event.
    class Nesting : public RenderPluginDelegate
    {
    public:
        // Keeps a plain pointer, so this member does not own the array that holds it through
        // inner.
        explicit Nesting(RenderPluginArrayDelegate* array) : m_Array(array) { Implements({"onFrameResolved"}); }
        void OnFrameResolved() override { m_Array->OnOrientationChange(2); }

    private:
        RenderPluginArrayDelegate* m_Array;
    };
    inner->SetDelegateArray({std::make_shared<Nesting>(outer.get())});
    outer->SetDelegateArray({inner, member});
    outer->OnFrameResolved();
    // The nested event finishes first: inner is reached before member, and its handler sends
    // orientation 2 to member. Only then does outer go on and send member the original event.
    EXPECT_EQ(s_Log, (std::vector<std::string>{"m orientation 2", "m resolved"}));

    // The arrays hold each other: break the cycle.
    outer->SetDelegateArray({});
    inner->SetDelegateArray({});
}
