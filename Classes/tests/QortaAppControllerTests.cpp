// The application controller without a running engine: the rendering API it
// selects, the display link's interval for the scripts' target frame rate,
// and what it posts for received notifications and opened URLs.
#include "Classes/DisplayManager.h"
#include "Classes/MetalLayerSelection.h"
#include "Classes/QortaAppController.h"
#include "Classes/QortaView.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/tests/StandInGfxDevices.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceDisplayLink.h"
#include "platform/ios/DeviceFrameworks.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/ios/EnginePresentEntry.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/settings/PlayerSettings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One failure as the assertion handler receives it. The file name arrives as a C string and is
// copied into a std::string, so a test can compare it after the call that reported it has
// returned.
struct RecordedAssertion
{
    std::string file;
    int line;
    std::string message;
};

class QortaAppControllerTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        // Mesa reads this variable when GL is first loaded, so it has to be set before the first
        // context is made. It selects the software rasteriser, which needs no GPU.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        SetUpRegistry({PlayerSettings::RegisterClass});
        // The object is made by class id, so the registry has to be set up with PlayerSettings
        // first. The fixture owns the result until TearDown destroys it.
        m_Player = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_Player);
        ResetShellStateForTests();
        RegisterStandInGfxDevices();
        // Recording instead of raising lets a test run on past a failed assertion and inspect it
        // afterwards. The lambda captures the fixture, so the previous handler has to be back
        // before the fixture goes away.
        m_PreviousHandler = SetDeviceAssertionHandler([this](const char* file, int line, const std::string& message) {
            m_Assertions.push_back(RecordedAssertion{file, line, message});
        });
        DeviceApplicationHost::SetDelegate(&m_Controller);
    }
    void TearDown() override
    {
        // The delegate is a plain pointer to a member of this fixture, so it is withdrawn before
        // anything else is taken down.
        DeviceApplicationHost::SetDelegate(nullptr);
        SetDeviceAssertionHandler(m_PreviousHandler);
        ResetShellStateForTests();
        EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES2, false);
        EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES3, false);
        DeviceFrameworks::Reset();
        SetStandInMetalDeviceAvailable(false);
        DeviceSystem::SetSystemVersion("");
        SetSystemVersionFlags();
        // Emptying a slot table takes out the functions a test or a registration call put there.
        // Tests here check for empty slots and count calls through them, so leftovers would change
        // their results.
        Registered<ShellInterfaceSlots>() = {};
        Registered<ShellCallbackSlots>() = {};
        Registered<DisplayLinkSlots>() = {};
        Registered<ScreenSlots>() = {};
        Registered<NotificationServicesSlots>() = {};
        Registered<ViewControllerSlots>() = {};
        Registered<DisplayManagerSlots>() = {};
        Registered<EngineViewSlots>() = {};
        Registered<DisplayListSlots>() = {};
        // What the rendering callbacks and the controller's registration
        // enter besides: the back ends' display surfaces and program maker,
        // the engine's present and the view's display slots.
        for (int backEnd = 0; backEnd < kSurfaceBackEndCount; ++backEnd)
            GetDisplaySurfaceSlots(SurfaceBackEnd(backEnd)) = {};
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        Registered<GfxPresentRegistration>() = {};
        Registered<MetalShellSlots>() = {};
        Registered<DisplayViewSlots>() = {};
        Registered<QortaViewDisplaySlots>() = {};
        DeviceNotificationCenter::Reset();
        // -1 means no target. Without this the last rate of the display link test would still hold
        // for the tests after it.
        SetTargetFrameRate(-1);
        // The order matters: the slot lets go of the settings before they are destroyed, and the
        // registry that created them is taken down after them.
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Player);
        TearDownRegistry();
        UnregisterGfxDevices();
    }

    PlayerSettings* m_Player = nullptr;
    // Constructed with the fixture, so before SetUp has built the registry or the settings, and
    // destroyed only after TearDown has removed what it relies on.
    QortaAppController m_Controller;
    std::vector<RecordedAssertion> m_Assertions;
    // Has no value until SetUp stores the handler it replaced; TearDown puts that one back.
    DeviceAssertionHandler m_PreviousHandler;
};
} // namespace

// Candidates are tried from the highest number down, 4, 3, 2, and one is taken only if it passes
// each condition in the name. With system 7.0 and OpenGL ES 3.0 refused, 4 fails for want of a
// device, 3 fails at context creation, and 2 is selected.
TEST_F(QortaAppControllerTest, SelectsTheFirstApiTheSystemHasTheSettingsAllowTheEngineDrawsAndTheDeviceCreates)
{
    struct Case
    {
        const char* version;
        // Works as an upper limit, with -1 for no limit. Target 2 gives 2 although 3 is available,
        // target 3 falls back to 2 when the engine has only device 2, and target 1 leaves nothing
        // to select.
        int targetGraphics;
        bool refuseES3;
        bool refuseES2;
        // An initializer_list does not own its elements. The arrays behind these lists live as
        // long as the table only because they are written inside its braces; assigning a list to a
        // Case later would leave it dangling.
        std::initializer_list<int> engineDevices;
        // The API's number, or 0 when no candidate passes.
        int expected;
    };
    // The Metal framework is present in every case: the device cannot be
    // made on this host, so Metal is never selected.
    const Case cases[] = {
        {"8.1", -1, false, false, {2, 3, 4}, 3},
        {"8.1", 4, false, false, {2, 3, 4}, 3},
        {"8.1", 3, false, false, {2, 3, 4}, 3},
        {"8.1", 2, false, false, {2, 3, 4}, 2},
        {"7.1", -1, false, false, {2, 3, 4}, 3},
        {"7.0", -1, true, false, {2, 3, 4}, 2},
        {"6.1", -1, false, false, {2, 3, 4}, 2},
        {"10.3", -1, false, false, {2, 3, 4}, 3},
        {"8.0", -1, true, true, {2, 3, 4}, 0},
        {"8.0", 1, false, false, {2, 3, 4}, 0},
        // The engine draws OpenGL ES 2.0 only: any target passes over 3.0.
        {"8.1", -1, false, false, {2}, 2},
        {"8.1", 3, false, false, {2}, 2},
        {"8.1", -1, false, false, {3}, 3},
        {"8.1", 2, false, false, {3}, 0},
        {"8.1", -1, false, false, {}, 0},
    };
    DeviceFrameworks::SetPresent("Metal", true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " target " + std::to_string(c.targetGraphics) + " devices " +
                     std::to_string(c.engineDevices.size()));
        // Selecting twice is reported as an assertion, so the previous round's selection has to be
        // cleared. The check after the loop relies on this.
        ResetRenderingStateForTests();
        // Replaces the set from the round before instead of adding to it; otherwise the {2} rows
        // would still find device 3.
        RegisterStandInGfxDevices(c.engineDevices);
        DeviceSystem::SetSystemVersion(c.version);
        // The flags are worked out from the version, so they have to be refreshed after each
        // change of it and before the selection reads them.
        SetSystemVersionFlags();
        m_Player->m_TargetIOSGraphics = c.targetGraphics;
        // Both refusals are written in each round, also when false, so a refusal in one row does
        // not carry over into the next.
        EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES3, c.refuseES3);
        EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES2, c.refuseES2);

        m_Controller.SelectRenderingAPI();
        EXPECT_EQ(QortaSelectedRenderingAPI(), c.expected);
        EXPECT_EQ(SharedMetalDevice(), nullptr);
        EXPECT_EQ(MetalFrameworkBundle(), nullptr) << "the bundle is unloaded when no device comes of it";
        // The context's enumerators have the same numbers as the APIs, 2 and 3, and no context is
        // mapped to 0, so one expected column serves for both checks. In the row that refuses 3.0
        // this shows that the kept context is a 2.0 one.
        const int contextApi = SharedEAGLContext() != nullptr ? (int)SharedEAGLContext()->GetAPI() : 0;
        EXPECT_EQ(contextApi, c.expected) << "the kept context is the selected API's, none for an API passed over";
    }
    EXPECT_TRUE(m_Assertions.empty());
}

// With a system Metal device Metal comes first, but only when the engine can draw it.
TEST_F(QortaAppControllerTest, MetalIsSelectedOnlyWithAnEngineDeviceForIt)
{
    struct Case
    {
        std::initializer_list<int> engineDevices;
        int expected;
        // Whether the system's Metal device and its framework bundle stay after the selection.
        // They go together, and an EAGL context exists exactly when they do not.
        bool metalKept;
    };
    const Case cases[] = {
        {{2, 3, 4}, 4, true},
        {{4}, 4, true},
        {{2, 3}, 3, false},
        {{2}, 2, false},
    };
    DeviceFrameworks::SetPresent("Metal", true);
    DeviceSystem::SetSystemVersion("8.1");
    SetSystemVersionFlags();
    // From here on the system can make a Metal device, so only the engine's device list decides
    // between the rows. For {2, 3} Metal is passed over, its device and bundle are let go, and 3
    // is selected with a context of its own.
    SetStandInMetalDeviceAvailable(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        ResetRenderingStateForTests();
        RegisterStandInGfxDevices(c.engineDevices);
        m_Controller.SelectRenderingAPI();
        EXPECT_EQ(QortaSelectedRenderingAPI(), c.expected);
        EXPECT_EQ(SharedMetalDevice() != nullptr, c.metalKept);
        EXPECT_EQ(MetalFrameworkBundle() != nullptr, c.metalKept);
        EXPECT_EQ(SharedEAGLContext() != nullptr, !c.metalKept);
    }
    SetStandInMetalDeviceAvailable(false);
    EXPECT_TRUE(m_Assertions.empty());
}

// The engine reaches the selection through function slots and not through the controller. The
// callbacks are registered before anything is selected and still answer 3 afterwards, so they look
// the state up when called instead of keeping a value from registration.
TEST_F(QortaAppControllerTest, TheEngineReadsTheSelectionThroughItsSlot)
{
    RegisterRenderingCallbacks();
    DeviceSystem::SetSystemVersion("7.0");
    SetSystemVersionFlags();
    m_Controller.SelectRenderingAPI();
    // An assertion that ends the test, because the next statement calls through this pointer. The
    // same holds for the main context's slot below.
    ASSERT_NE(Registered<ShellInterfaceSlots>().SelectedRenderingApi, nullptr);
    EXPECT_EQ(Registered<ShellInterfaceSlots>().SelectedRenderingApi(), 3);
    ASSERT_NE(Registered<ScreenSlots>().ShellMainContext, nullptr);
    EXPECT_EQ(Registered<ScreenSlots>().ShellMainContext(), SharedEAGLContext());
}

// QORTA_METAL=layer alone makes the headless device offer Metal through our layer.
TEST_F(QortaAppControllerTest, TheMetalLayerIsOfferedOnlyWhenAskedFor)
{
    // The variable may already be set in the environment the tests are started from.
    unsetenv("QORTA_METAL");
    DeviceFrameworks::SetPresent("Metal", false);
    UnregisterGfxDevices();
    RegisterRenderingCallbacks();
    EXPECT_FALSE(DeviceFrameworks::IsPresent("Metal"));
    EXPECT_FALSE(HasGfxDeviceFactory(kGfxRendererMetal));
    EXPECT_EQ(CreateMetalLayerDeviceIfRequested(), nullptr);

    // The variable is looked at on each registration, so a second call in the same process makes
    // the offer the first one did not. The offer has several parts: the framework counts as
    // present, a factory exists, and the Metal slots are filled.
    setenv("QORTA_METAL", "layer", 1);
    RegisterRenderingCallbacks();
    EXPECT_TRUE(DeviceFrameworks::IsPresent("Metal"));
    EXPECT_TRUE(HasGfxDeviceFactory(kGfxRendererMetal));
    EXPECT_NE(Registered<MetalShellSlots>().SharedMetalDevice, nullptr);
    EXPECT_NE(Registered<MetalShellSlots>().ReinitMainDisplayRendering, nullptr);

    // TearDown does not touch the environment, so leaving the variable set would offer Metal in
    // later tests that register the callbacks. Only non-fatal checks come before this point, so it
    // is reached even when one of them fails.
    unsetenv("QORTA_METAL");
    Registered<MetalShellSlots>() = {};
    DeviceFrameworks::SetPresent("Metal", false);
    UnregisterGfxDevices();
}

TEST_F(QortaAppControllerTest, TheEnginesPresentReachesTheDisplaysUnlessResigned)
{
    // The lambdas put into the slot capture nothing, so the counter has to be static. It is zeroed
    // by hand because a static keeps its value when the test is repeated in one process.
    static int presents = 0;
    presents = 0;
    Registered<DisplayManagerSlots>().Present = [] { ++presents; };
    PresentThroughShell();
    EXPECT_EQ(presents, 0) << "before registration the engine's slot is empty";

    RegisterApplicationController();
    EXPECT_NE(Registered<ViewControllerSlots>().AttemptRotationToDeviceOrientation, nullptr);
    EXPECT_NE(Registered<DisplayManagerSlots>().Present, nullptr) << "the display manager presents the displays";
    // Put in place again after registration, so that the count does not depend on what
    // registration left in this slot.
    Registered<DisplayManagerSlots>().Present = [] { ++presents; };
    PresentThroughShell();
    EXPECT_EQ(presents, 1);
    // Captures what the controller prints while resigning, to keep it out of the test's output.
    // The second call ends the capture, and its text is dropped on purpose.
    testing::internal::CaptureStdout();
    m_Controller.ApplicationWillResignActive();
    testing::internal::GetCapturedStdout();
    PresentThroughShell();
    EXPECT_EQ(presents, 1) << "nothing is presented while resigned";
}

TEST_F(QortaAppControllerTest, ASecondSelectionOrAQueryBeforeOneIsAProgrammingError)
{
    DeviceSystem::SetSystemVersion("6.1");
    SetSystemVersionFlags();
    // The early query reports an assertion but still returns, because the fixture's handler only
    // records; the answer is then 0. The same query after the selection, further down, adds no
    // assertion.
    EXPECT_EQ(m_Controller.RenderingAPI(), 0);
    m_Controller.SelectRenderingAPI();
    const int selected = QortaSelectedRenderingAPI();
    ASSERT_EQ(selected, 2);
    // The second call has to leave the first selection as it was besides reporting itself.
    m_Controller.SelectRenderingAPI();
    EXPECT_EQ(QortaSelectedRenderingAPI(), selected);
    EXPECT_EQ(m_Controller.RenderingAPI(), selected);

    // Exactly two, one for the early query and one for the repeated selection. The check ends the
    // test on a mismatch because the entries are indexed next. File, line and message are compared
    // literally, so a change to the reported values has to be repeated here.
    ASSERT_EQ(m_Assertions.size(), 2u);
    EXPECT_EQ(m_Assertions[0].file, "Classes/QortaAppController+Rendering");
    EXPECT_EQ(m_Assertions[0].line, 91);
    EXPECT_EQ(m_Assertions[0].message,
              "[QortaAppController renderingAPI] called before [QortaAppController selectRenderingApi]");
    EXPECT_EQ(m_Assertions[1].file, "Classes/QortaAppController+Rendering");
    EXPECT_EQ(m_Assertions[1].line, 85);
    EXPECT_EQ(m_Assertions[1].message, "[QortaAppController selectRenderingApi] called twice");
}

TEST_F(QortaAppControllerTest, DisplayLinkIntervalFollowsTheTargetFrameRate)
{
    struct Case
    {
        int target;
        // The interval is 60 divided by the rate, rounded down. Target 20 gives 3 and 25 gives
        // 2.4, so 2; -1 becomes 30 and gives 2; 120 is held at 60 and gives 1.
        int atStart;
        // Here the raw value is divided and the interval is never below 1. So -1 and 0 give 1
        // instead of the 2 they give at start, and 120, which would come to 0, gives 1 as well.
        int afterChange;
    };
    // At start the target goes through the display-link rate (30 for none,
    // at most 60); a later change uses the script's value itself.
    const Case cases[] = {
        {-1, 2, 1}, {0, 2, 1}, {20, 3, 3}, {25, 2, 2}, {30, 2, 2}, {45, 1, 1}, {60, 1, 1}, {120, 1, 1},
    };
    // Without the registered callbacks the engine's frame rate slot is empty, and a later
    // SetTargetFrameRate would not reach the link.
    RegisterRenderingCallbacks();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        SetTargetFrameRate(c.target);
        m_Controller.CreateDisplayLink();
        ASSERT_NE(m_Controller.QortaDisplayLink(), nullptr);
        EXPECT_TRUE(m_Controller.QortaDisplayLink()->IsAttached());
        EXPECT_EQ(m_Controller.QortaDisplayLink()->FrameInterval(), c.atStart);

        // A script setting the rate reaches the link through the engine's slot.
        m_Controller.QortaDisplayLink()->SetFrameInterval(7);
        // The target is the one already set, so the link has to be told even when the value does
        // not change. The 7 written just before appears in no row and would show up if the call
        // did not get through.
        SetTargetFrameRate(c.target);
        EXPECT_EQ(m_Controller.QortaDisplayLink()->FrameInterval(), c.afterChange);
    }
    EXPECT_EQ(DeviceDisplayLink::AttachedCount(), 1u) << "a new link replaces the old one";
    EXPECT_TRUE(m_Assertions.empty());
}

TEST_F(QortaAppControllerTest, NotificationsArePostedForPlugInsThenHandedToTheEngine)
{
    // Static because the slot functions capture nothing. Observer and engine write to the same
    // log, which is what makes their relative order visible.
    static std::vector<std::string> log;
    log.clear();
    // The functions are matched to the slots by position: local, remote, registered, failed.
    // Reordering the struct's members would silently swap the handlers.
    Registered<NotificationServicesSlots>() = {
        [](const void* n) { log.push_back("engine local " + std::string((const char*)n)); },
        [](const void* n) { log.push_back("engine remote " + std::string((const char*)n)); },
        [](const void* n) { log.push_back("engine registered " + std::string((const char*)n)); },
        [](const void* n) { log.push_back("engine failed " + std::string((const char*)n)); },
    };
    DeviceNotificationCenter::AddObserver("", [this](const DeviceNotification& n) {
        EXPECT_EQ(n.object, &m_Controller);
        log.push_back(n.name + " " + (n.userInfoObject ? (const char*)n.userInfoObject : "(none)"));
    });

    m_Controller.DidReceiveLocalNotification("L");
    m_Controller.DidReceiveRemoteNotification("R");
    m_Controller.DidRegisterForRemoteNotificationsWithDeviceToken("T");
    m_Controller.DidFailToRegisterForRemoteNotificationsWithError("E");
    // For each event the post comes directly before the engine's entry, so a plug-in has seen the
    // notification by the time the engine handles it. Both get the same payload.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "kQortaDidReceiveLocalNotification L", "engine local L",
                       "kQortaDidReceiveRemoteNotification R", "engine remote R",
                       "kQortaDidRegisterForRemoteNotificationsWithDeviceToken T", "engine registered T",
                       "kQortaDidFailToRegisterForRemoteNotificationsWithError E", "engine failed E",
                   }));
}

TEST_F(QortaAppControllerTest, AnOpenedUrlIsPostedWithTheArgumentsThatAreGiven)
{
    struct Case
    {
        const char* url;
        const char* source;
        const char* annotation;
        // A null argument leaves its key out of the map altogether. With a null source and the
        // annotation "note", the map holds url and annotation only.
        std::map<std::string, std::string> userInfo;
    };
    const Case cases[] = {
        {"game://level/3", "com.example.mail", "note", {{"url", "game://level/3"}, {"sourceApplication", "com.example.mail"}, {"annotation", "note"}}},
        {"game://level/3", nullptr, "note", {{"url", "game://level/3"}, {"annotation", "note"}}},
        {"game://x", nullptr, nullptr, {{"url", "game://x"}}},
        {"game://x", "", nullptr, {{"url", "game://x"}, {"sourceApplication", ""}}},
    };
    std::vector<DeviceNotification> posted;
    // The observer holds a reference to a local of this test. It stays registered until TearDown
    // resets the centre, so nothing may post this name in between.
    DeviceNotificationCenter::AddObserver("kQortaOnOpenURL", [&](const DeviceNotification& n) { posted.push_back(n); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        posted.clear();
        EXPECT_TRUE(m_Controller.OpenURL(c.url, c.source, c.annotation));
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].object, &m_Controller);
        EXPECT_EQ(posted[0].userInfo, c.userInfo);
    }
}

TEST_F(QortaAppControllerTest, AReleasedControllerIsNoLongerTheApplicationsDelegate)
{
    // Held by pointer so that the test can destroy it midway. Making it the delegate displaces the
    // fixture's controller, which is put back further down.
    auto released = std::make_unique<QortaAppController>();
    DeviceApplicationHost::SetDelegate(released.get());
    ASSERT_EQ(GetAppController(), released.get());
    // The controller's destructor has to withdraw it as delegate; the host holds only a plain
    // pointer that would otherwise dangle.
    released.reset();
    ASSERT_EQ(DeviceApplicationHost::Delegate(), nullptr);
    // The engine's callbacks look the controller up; none is there to reach.
    NotifyFramerateChange(30);
    NotifyPresent(nullptr);

    // Releasing a controller that is not the delegate leaves the delegate alone.
    DeviceApplicationHost::SetDelegate(&m_Controller);
    {
        // Lives for this block only, so its destructor has run before the check below. It must
        // compare the delegate with itself before clearing it.
        QortaAppController other;
    }
    EXPECT_EQ(GetAppController(), &m_Controller);
}
