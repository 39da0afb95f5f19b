// The application main's scripted run, the events delivered to the delegate,
// and the assertion handler.
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceRunLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Drives the application main with a scripted delegate and checks the order of what it calls, then
// checks host events sent with no delegate and the assertion handler. The delegate and the
// callbacks it queues append names to one shared log, so a single list comparison proves the whole
// order. The log outlives each test and is cleared before a run.
std::vector<std::string> s_Events;

// Starts its work on the turn after activation, as the engine's controller
// does, and draws one frame per display-link tick.
class RecordingDelegate : public DeviceApplicationDelegate
{
public:
    ~RecordingDelegate() override { s_Events.push_back("released"); }
    bool DidFinishLaunchingWithOptions(const DeviceLaunchOptions&) override
    {
        s_Events.push_back("launch");
        // Logged before "active" in the expected list, so the main must run a turn between launch
        // and activation.
        DeviceRunLoop::PerformOnNextTurn([] { s_Events.push_back("turn after launch"); });
        return true;
    }
    void ApplicationDidBecomeActive() override
    {
        s_Events.push_back("active");
        // The callback captures the delegate by pointer, so it has to run while the delegate is
        // alive.
        DeviceRunLoop::PerformOnNextTurn([this] {
            s_Events.push_back("start");
            // The delegate owns the link, and its destructor logs "released" before the link is
            // destroyed.
            m_Link = std::make_unique<DeviceDisplayLink>([] { s_Events.push_back("frame"); });
            m_Link->SetFrameInterval(2); // the application main fires regardless of the interval
            m_Link->AddToRunLoop();
        });
    }
    void ApplicationWillTerminate() override { s_Events.push_back("terminate"); }

    std::unique_ptr<DeviceDisplayLink> m_Link;
};
} // namespace

TEST(DeviceApplicationHost, MainLaunchesActivatesTicksAndTerminates)
{
    DeviceRunLoop::Reset();
    s_Events.clear();
    DeviceApplicationHost::RegisterDelegateClass("RecordingDelegate", [] { return std::make_unique<RecordingDelegate>(); });
    DeviceApplicationRun run;
    // Three frames give three "frame" entries even though the link's interval is 2.
    run.frames = 3;
    EXPECT_EQ(DeviceApplicationMain("RecordingDelegate", run), 0);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"launch", "turn after launch", "active", "start", "frame", "frame",
                                                  "frame", "terminate", "released"}));
    EXPECT_EQ(DeviceApplicationHost::Delegate(), nullptr);
    EXPECT_EQ(DeviceDisplayLink::AttachedCount(), 0u);
}

TEST(DeviceApplicationHost, AnUnknownDelegateClassEndsMainWithOne)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(DeviceApplicationMain("NoSuchDelegate", DeviceApplicationRun{}), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("NoSuchDelegate"), std::string::npos);
}

TEST(DeviceApplicationHost, EventsWithoutADelegateAreDropped)
{
    DeviceApplicationHost::SetDelegate(nullptr);
    // With no delegate to answer, launching and opening a URL report false, while the two calls
    // without a result simply return.
    EXPECT_FALSE(DeviceApplicationHost::Launch());
    EXPECT_FALSE(DeviceApplicationHost::OpenURL("a://b", nullptr, nullptr));
    DeviceApplicationHost::BecomeActive();
    DeviceApplicationHost::Terminate();
}

TEST(DeviceAssert, AnInstalledHandlerRecordsAndReturns)
{
    std::vector<std::string> recorded;
    // The handler holds a reference to the local list, so the previous handler goes back before
    // the test ends.
    DeviceAssertionHandler previous = SetDeviceAssertionHandler(
        [&](const char* file, int line, const std::string& message) {
            recorded.push_back(std::string(file) + ":" + std::to_string(line) + " " + message);
        });
    DeviceAssertionFailure("Classes/Thing", 12, "bad %s %d", "value", 3);
    const int interval = 0;
    // The interval is 0, so this condition fails and its own text becomes the message. The next
    // one holds and records nothing, leaving two entries.
    DEVICE_ASSERT(interval >= 1, "Classes/Other", 27);
    DEVICE_ASSERT(interval == 0, "Classes/Other", 28);
    SetDeviceAssertionHandler(previous);
    EXPECT_EQ(recorded, (std::vector<std::string>{"Classes/Thing:12 bad value 3", "Classes/Other:27 interval >= 1"}));
}

TEST(DeviceAssertDeathTest, WithoutAHandlerTheFailureIsLoggedAndAborts)
{
    // A null handler selects the default behaviour. The death test runs the abort in a child
    // process.
    SetDeviceAssertionHandler(nullptr);
    EXPECT_DEATH(DeviceAssertionFailure("Classes/Thing", 5, "called %s", "twice"),
                 "\\*\\*\\* Assertion failure in Classes/Thing:5: called twice");
}
