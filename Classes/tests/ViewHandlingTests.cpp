// The application controller's view hierarchy and orientation: which root
// controller a request gets on which system, the hierarchy's set-up and its
// assertions, and how a changed request turns the interface.
#include "Classes/QortaAppController.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceOrientationState.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSystem.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/IPhoneScreenState.h"
#include "runtime/ios/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the application controller against a headless window, screen and interface. The fixture
// fills the engine view's and shell services' slots with hooks that write to s_Calls, so a test
// can check both what was called and in which order, and it collects assertions instead of
// stopping on them. Hierarchy tests call CreateViewHierarchy directly; orientation tests go
// through Show, then change the request, the content's orientation or the device's and look at the
// resulting root controller and interface. Much of this state is process-wide, so it is reset on
// both sides of a test.
std::vector<std::string> s_Calls;
// The answer of the ContentOrientation slot. A test changes it to say that the engine's content
// has caught up with a request; CheckOrientationRequest forces a fixed request only while the two
// differ.
int s_ContentOrientation = 1;

void Record(const std::string& call) { s_Calls.push_back(call); }

// The controller with the window and engine view that launch would have
// given it, and hooks to leave its hierarchy unbuilt.
class TestAppController : public QortaAppController
{
public:
    // Either pointer may be null, which is how the assertions about missing pieces are reached.
    // The controller is given plain pointers, so both objects must outlive it.
    void Attach(DeviceWindow* window, DeviceView* view)
    {
        _window = window;
        _qortaView = view;
    }
    // CreateViewHierarchy relies on this step to assign both members and asserts when one is
    // missing; switching off a flag leaves out exactly one of them.
    void CreateViewHierarchyImpl() override
    {
        if (assignRootView)
            _rootView = _qortaView;
        if (assignRootController)
            _rootController = CreateRootViewController();
    }
    bool assignRootView = true;
    bool assignRootController = true;
};

// Holds its own copies of the texts, since it is read after the handler has returned.
struct Assertion
{
    std::string file;
    int line;
    std::string message;
};

class ViewHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceScreen::Reset();
        DeviceScreen::Main().SetBounds(320, 568, 2);
        // Rotation methods are added to controller classes at run time, so ones added under
        // another system version must not carry over.
        DeviceControllerClasses::Reset();
        DeviceInterface::Reset();
        // Orientations are numbered as in UIKit: 1 portrait, 2 upside down, 3 landscape left, 4
        // landscape right. A request may also be 5, automatic rotation.
        DeviceOrientationState::SetOrientation(1);
        ResetIPhoneScreenState();
        ResetShellStateForTests();
        // From 8.0 on a fixed request gets a controller of its own; tests of the older behaviour
        // choose another version themselves.
        UseSystemVersion("8.1");
        CreateScreenManager<ScreenManagerIPhone>();
        s_Calls.clear();
        s_ContentOrientation = 1;
        m_Assertions.clear();
        // The handler only notes the assertion and returns, so the controller's code runs on and
        // the test can see what it does next. The previous handler is kept for TearDown.
        m_PreviousHandler = SetDeviceAssertionHandler([this](const char* file, int line, const std::string& message) {
            m_Assertions.push_back({file, line, message});
        });
        Registered<EngineViewSlots>() = {};
        Registered<EngineViewSlots>().ContentOrientation = [] { return s_ContentOrientation; };
        // The animation depth is written down with the call: 1 means inside one open animation
        // transaction, 0 outside of any. That is how the tests tell a turn forced by the shell
        // from one made by the system.
        Registered<EngineViewSlots>().WillRotateTo = [](int orientation) {
            Record("willRotateTo " + std::to_string(orientation) + " depth " +
                   std::to_string(DeviceInterface::AnimationDepth()));
        };
        Registered<EngineViewSlots>().DidRotate = [] { Record("didRotate"); };
        Registered<ShellServiceSlots>() = {};
        Registered<ShellServiceSlots>().KeyboardStartReorientation = [] {
            Record("keyboard start depth " + std::to_string(DeviceInterface::AnimationDepth()));
        };
        Registered<ShellServiceSlots>().KeyboardFinishReorientation = [] {
            Record("keyboard finish depth " + std::to_string(DeviceInterface::AnimationDepth()));
        };
        Registered<ShellServiceSlots>().ShowSplashScreen = [](DeviceWindow*) { Record("splash"); };
        Registered<ShellServiceSlots>().ShowActivityIndicator = [](int style) { Record("indicator " + std::to_string(style)); };
        // The argument is read as a pointer to int, which fits onOrientationChange:, the selector
        // these tests expect. A selector with another kind of argument would need its own case
        // here.
        Registered<ShellServiceSlots>().PerformRenderDelegateSelector = [](const char* selector, const void* argument) {
            Record(std::string(selector) + " " + std::to_string(*static_cast<const int*>(argument)));
            return true;
        };
        m_Controller.Attach(&m_Window, &m_View);
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is destroyed.
        SetDeviceAssertionHandler(m_PreviousHandler);
        Registered<EngineViewSlots>() = {};
        Registered<ShellServiceSlots>() = {};
        Registered<ViewControllerSlots>() = {};
        // The bundle's values outlast a test, and the hierarchy test sets this one.
        DeviceBundle::RemoveInfoValue("Qorta_LoadingActivityIndicatorStyle");
        DestroyScreenManager();
        ResetShellStateForTests();
        ResetIPhoneScreenState();
        DeviceInterface::Reset();
        DeviceOrientationState::SetOrientation(0);
        UseSystemVersion("");
    }
    static void UseSystemVersion(const char* version)
    {
        DeviceSystem::SetSystemVersion(version);
        SetSystemVersionFlags();
    }
    // Only stores the request. The controller acts on it when it next creates a root controller or
    // checks the orientation request.
    static void Request(int orientation) { GetIPhoneScreenState().requestedOrientation = orientation; }

    // The window outlives the view it holds only in this order.
    DeviceView m_View{0, 0, 320, 568};
    DeviceWindow m_Window{DeviceScreen::Main()};
    // Declared after the window and the view it points to, so it is destroyed before them.
    TestAppController m_Controller;
    std::vector<Assertion> m_Assertions;
    DeviceAssertionHandler m_PreviousHandler;
};

TEST_F(ViewHandlingTest, TheRootControllerIsFixedOnlyFromIOS8AndForAFixedRequest)
{
    struct Case
    {
        const char* version;
        int requested;
        const char* controllerClass;
        // One bit per orientation, 1 shifted left by its number: 1 gives 2, 3 gives 8, 4 gives 16.
        intptr_t supportedMask;
    };
    // Before 8.0 the default controller serves fixed requests too, but reports only the requested
    // orientation: 7.1 with request 3 gives 8, although portrait is allowed as well. Request 5
    // reports what scripts allow.
    const Case cases[] = {
        {"7.1", 3, "QortaDefaultViewController", 8},
        {"7.0", 1, "QortaDefaultViewController", 2},
        {"6.1", 4, "QortaDefaultViewController", 16},
        {"8.0", 1, "QortaPortraitOnlyViewController", 2},
        {"8.0", 2, "QortaPortraitUpsideDownOnlyViewController", 4},
        {"8.1", 3, "QortaLandscapeLeftOnlyViewController", 8},
        {"10.3", 4, "QortaLandscapeRightOnlyViewController", 16},
        {"8.0", 5, "QortaDefaultViewController", 2 | 8},
    };
    // The screen manager's bits start at 1 for portrait, one place lower than the controller's
    // mask. Allowing 1 and 4 therefore means portrait and landscape left, which the last row sees
    // as 2 | 8.
    ScreenManagerInstance().SetAllowedOrientation(1, true);
    ScreenManagerInstance().SetAllowedOrientation(4, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " requested " << c.requested);
        UseSystemVersion(c.version);
        // CreateViewHierarchy normally leaves the default class with these methods; this test does
        // not call it, so it adds them itself, once the version is chosen.
        AddRotationAndStatusBarMethods(QortaDefaultViewController::kClassName);
        Request(c.requested);
        std::unique_ptr<DeviceViewController> controller = m_Controller.CreateRootViewController();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->ClassName(), c.controllerClass);
        EXPECT_EQ(controller->Call("supportedInterfaceOrientations"), c.supportedMask);
        auto* base = dynamic_cast<QortaViewControllerBase*>(controller.get());
        ASSERT_NE(base, nullptr);
        // The engine view is handed over at creation, before the controller is put in a window.
        EXPECT_EQ(base->AssignedQortaView(), &m_View);
    }
    EXPECT_TRUE(m_Assertions.empty());
}

TEST_F(ViewHandlingTest, AnOrientationOutside1To4IsAssertedAndGetsNoController)
{
    // 5 is a valid request but not an orientation, so this function turns it down;
    // CreateRootViewController deals with it.
    for (int orientation : {0, 5, 6, -1})
    {
        SCOPED_TRACE(orientation);
        m_Assertions.clear();
        EXPECT_EQ(m_Controller.CreateQortaViewControllerForOrientation(orientation), nullptr);
        ASSERT_EQ(m_Assertions.size(), 1u);
        EXPECT_EQ(m_Assertions[0].file, "Classes/UI/QortaAppController+ViewHandling");
        // The reported file and line are checked exactly, so a change to the controller must keep
        // them as they are.
        EXPECT_EQ(m_Assertions[0].line, 53);
        EXPECT_EQ(m_Assertions[0].message, "bad ScreenOrientation provided");
    }
}

TEST_F(ViewHandlingTest, TheHierarchyPutsTheEngineViewUnderTheRootControllerInTheKeyWindow)
{
    struct Case
    {
        const char* style; // null: absent
        int expectedStyle;
    };
    // The style is read as a leading number: "1 large" gives 1, "white" gives 0. An absent value
    // gives -1, which keeps it apart from a real 0.
    for (Case c : {Case{nullptr, -1}, Case{"2", 2}, Case{"0", 0}, Case{"1 large", 1}, Case{"white", 0}})
    {
        SCOPED_TRACE(c.style ? c.style : "(absent)");
        s_Calls.clear();
        if (c.style)
            DeviceBundle::SetInfoValue("Qorta_LoadingActivityIndicatorStyle", c.style);
        else
            DeviceBundle::RemoveInfoValue("Qorta_LoadingActivityIndicatorStyle");
        // Switched on in each round, so that finding them off below shows CreateViewHierarchy did
        // it.
        DeviceInterface::SetAnimationsEnabled(true);
        Request(3);

        m_Controller.CreateViewHierarchy();
        EXPECT_TRUE(m_Assertions.empty());
        EXPECT_EQ(m_Controller.RootView(), &m_View);
        EXPECT_EQ(m_View.ContentScaleFactor(), 2.0f);
        // UIKit's flexible width (2) plus flexible height (16): the engine view follows its
        // parent's size.
        EXPECT_EQ(m_View.AutoresizingMask(), 18u);
        DeviceViewController* root = m_Controller.RootViewController();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->ClassName(), "QortaLandscapeLeftOnlyViewController");
        EXPECT_TRUE(root->WantsFullScreenLayout());
        EXPECT_EQ(root->View(), &m_View);
        EXPECT_EQ(dynamic_cast<QortaViewControllerBase*>(root)->AssignedQortaView(), &m_View);
        EXPECT_TRUE(m_Window.IsKeyAndVisible());
        EXPECT_EQ(m_Window.RootViewController(), nullptr) << "the game UI installs it later";
        EXPECT_FALSE(DeviceInterface::AreAnimationsEnabled());
        // The splash screen has to come before the loading indicator.
        EXPECT_EQ(s_Calls, (std::vector<std::string>{"splash", "indicator " + std::to_string(c.expectedStyle)}));
        EXPECT_NE(DeviceControllerClasses::FindMethod("QortaDefaultViewController", "supportedInterfaceOrientations"),
                  nullptr);
    }
}

TEST_F(ViewHandlingTest, AHierarchyWithoutItsPiecesIsAssertedAndNotShown)
{
    // A window and view of the test's own, declared outside the loop so that they outlive the
    // controllers made in it.
    DeviceWindow otherWindow(DeviceScreen::Main());
    DeviceView otherView(0, 0, 1, 1);
    struct Case
    {
        const char* name;
        bool window, view, assignRootView, assignRootController;
        int line;
        const char* message;
    };
    // Each row leaves out one piece. The pieces to begin with are checked before
    // CreateViewHierarchyImpl runs, the root view and controller after it.
    const Case cases[] = {
        {"no engine view", true, false, true, true, 68, "_qortaView should be inited at this point"},
        {"no window", false, true, true, true, 69, "_window should be inited at this point"},
        {"no root view", true, true, false, true, 72, "createViewHierarchyImpl must assign _rootView"},
        {"no root controller", true, true, true, false, 73, "createViewHierarchyImpl must assign _rootController"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Assertions.clear();
        s_Calls.clear();
        Request(1);
        // A new controller each round: a root view or controller left from the round before would
        // hide the missing one.
        TestAppController controller;
        controller.Attach(c.window ? &otherWindow : nullptr, c.view ? &otherView : nullptr);
        controller.assignRootView = c.assignRootView;
        controller.assignRootController = c.assignRootController;
        controller.CreateViewHierarchy();
        // Exactly one: after the first failed check the hierarchy is given up and later checks do
        // not report.
        ASSERT_EQ(m_Assertions.size(), 1u);
        EXPECT_EQ(m_Assertions[0].file, "Classes/UI/QortaAppController+ViewHandling");
        EXPECT_EQ(m_Assertions[0].line, c.line);
        EXPECT_EQ(m_Assertions[0].message, c.message);
        EXPECT_FALSE(otherWindow.IsKeyAndVisible());
        EXPECT_TRUE(s_Calls.empty()) << "no splash screen";
    }
}

// The window shows the root controller (as the game UI leaves it) with the
// engine view filling the screen in portrait.
class OrientationRequestTest : public ViewHandlingTest
{
protected:
    void Show(int requested)
    {
        Request(requested);
        m_Controller.CreateViewHierarchy();
        m_Window.AddSubview(&m_View);
        // CreateViewHierarchy leaves the window without a root controller, so it is installed
        // here, as turning the interface goes through the window's root.
        m_Window.SetRootViewController(m_Controller.RootViewController());
        // Drops the splash and indicator calls, so the test sees only what its own steps cause.
        s_Calls.clear();
    }
};

TEST_F(OrientationRequestTest, AFixedRequestDifferentFromTheContentReplacesTheRootControllerInBalancedTransactions)
{
    Show(1);
    const DeviceViewController* before = m_Controller.RootViewController();
    const int layoutsBefore = m_View.LayoutCount();

    Request(3);
    // Request 3 against content still at 1 is what makes the check force a turn.
    s_ContentOrientation = 1;
    m_Controller.CheckOrientationRequest();

    DeviceViewController* root = m_Controller.RootViewController();
    ASSERT_NE(root, nullptr);
    // The old pointer is only compared, not followed, since the controller it named may no longer
    // exist.
    EXPECT_NE(root, before);
    EXPECT_EQ(root->ClassName(), "QortaLandscapeLeftOnlyViewController");
    EXPECT_EQ(m_Window.RootViewController(), root);
    EXPECT_EQ(root->View(), &m_View);
    EXPECT_EQ(root->InterfaceOrientation(), 3);
    EXPECT_EQ(DeviceInterface::StatusBarOrientation(), 3);
    // The portrait view was 320 by 568; after the turn its width is the former height.
    EXPECT_EQ(m_View.BoundsWidth(), 568.0f) << "the engine view turned with the interface";
    EXPECT_GT(m_View.LayoutCount(), layoutsBefore);
    // Back to 0: each transaction that was opened has been closed. The calls below all ran at
    // depth 1, the keyboard's start and finish around the engine view's turn.
    EXPECT_EQ(DeviceInterface::AnimationDepth(), 0);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"keyboard start depth 1", "willRotateTo 3 depth 1", "didRotate",
                                                 "keyboard finish depth 1"}));
    EXPECT_TRUE(m_Assertions.empty());

    // Once the content follows, the request forces nothing more.
    s_Calls.clear();
    s_ContentOrientation = 3;
    m_Controller.CheckOrientationRequest();
    EXPECT_EQ(m_Controller.RootViewController(), root);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(OrientationRequestTest, OnIOS7AFixedRequestKeepsTheAutorotatingControllerThatAllowsOnlyIt)
{
    // Comes before Show, because the version decides which class of controller Show builds.
    UseSystemVersion("7.1");
    Show(1);
    Request(4);
    m_Controller.CheckOrientationRequest();
    DeviceViewController* root = m_Controller.RootViewController();
    ASSERT_NE(root, nullptr);
    // The class stays the default one even though the request is fixed; the interface is forced to
    // 4 all the same.
    EXPECT_EQ(root->ClassName(), "QortaDefaultViewController");
    EXPECT_EQ(root->InterfaceOrientation(), 4);
    EXPECT_EQ(DeviceInterface::StatusBarOrientation(), 4);
}

TEST_F(OrientationRequestTest, AutomaticRotationAfterAFixedRequestBuildsANewControllerAndTurnsToTheDevice)
{
    Show(1);
    ScreenManager& screen = ScreenManagerInstance();
    // All four orientations: 1 portrait, 2 upside down, 4 landscape left, 8 landscape right.
    for (int bit : {1, 2, 4, 8})
        screen.SetAllowedOrientation(bit, true);

    // The fixed request is already shown: nothing forced, but it counts as the last request.
    m_Controller.CheckOrientationRequest();
    const DeviceViewController* fixed = m_Controller.RootViewController();
    EXPECT_TRUE(s_Calls.empty());

    // The device is turned before the check, so the new autorotating controller finds an
    // orientation other than portrait to turn to.
    DeviceOrientationState::SetOrientation(4);
    Request(5);
    m_Controller.CheckOrientationRequest();
    DeviceViewController* root = m_Controller.RootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, fixed);
    EXPECT_EQ(root->ClassName(), "QortaDefaultViewController");
    EXPECT_EQ(m_Window.RootViewController(), root);
    // The system turned the new controller to the device, telling the engine view.
    EXPECT_EQ(root->InterfaceOrientation(), 4);
    // This is the system's turn, so the depth is 0 and the engine view hears of it before the
    // keyboard starts. In a forced turn the keyboard comes first and the depth is 1.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"willRotateTo 4 depth 0", "keyboard start depth 0", "didRotate",
                                                 "keyboard finish depth 0"}));

    // Still automatic: the controller stays, the device is not asked again.
    s_Calls.clear();
    // The device moves once more, but with the request unchanged the check does nothing: the
    // interface stays at 4.
    DeviceOrientationState::SetOrientation(3);
    m_Controller.CheckOrientationRequest();
    EXPECT_EQ(m_Controller.RootViewController(), root);
    EXPECT_EQ(root->InterfaceOrientation(), 4);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(OrientationRequestTest, AutomaticRotationFromLaunchKeepsTheLaunchController)
{
    Show(5);
    const DeviceViewController* launched = m_Controller.RootViewController();
    // The controller from launch already rotates by itself, so the first check has nothing to
    // replace, unlike after a fixed request.
    m_Controller.CheckOrientationRequest();
    EXPECT_EQ(m_Controller.RootViewController(), launched);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(OrientationRequestTest, TheControllersOrientationIsToldToTheRenderDelegateAndForced)
{
    Show(2);
    QortaLandscapeRightOnlyViewController splash;
    m_Window.SetRootViewController(&splash);
    // Installing a controller that supports only landscape right turns the interface to 4; the
    // calls this causes are cleared next.
    ASSERT_EQ(splash.InterfaceOrientation(), 4);
    s_Calls.clear();

    m_Controller.UpdateOrientationFromController(&splash);
    // The render delegate is told first, then the interface is forced to 4 with the keyboard and
    // engine view calls inside one transaction.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"onOrientationChange: 4", "keyboard start depth 1",
                                                 "willRotateTo 4 depth 1", "didRotate", "keyboard finish depth 1"}));
    EXPECT_EQ(DeviceInterface::StatusBarOrientation(), 4);
    // Request 2 still picks the class of the new root controller, while the status bar has taken
    // the splash controller's 4.
    EXPECT_EQ(m_Controller.RootViewController()->ClassName(), "QortaPortraitUpsideDownOnlyViewController")
        << "the new root controller follows the engine's request";

    s_Calls.clear();
    // Without a controller there is no orientation to pass on: neither the delegate nor the engine
    // view is told.
    m_Controller.UpdateOrientationFromController(nullptr);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(OrientationRequestTest, TheSystemsRotationTurnsTheEngineViewWithAnimationsAsTheGameChose)
{
    Show(5);
    for (int bit : {1, 2, 4, 8})
        ScreenManagerInstance().SetAllowedOrientation(bit, true);
    // Replaces the fixture's hook to note whether animations are on during the turn instead of the
    // transaction depth.
    Registered<EngineViewSlots>().WillRotateTo = [](int orientation) {
        Record("willRotateTo " + std::to_string(orientation) + (DeviceInterface::AreAnimationsEnabled() ? " animated" : ""));
    };
    DeviceOrientationState::SetOrientation(3);
    AttemptRotationToDeviceOrientation();
    // The player setting useOSAutorotation is off without player settings.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"willRotateTo 3", "keyboard start depth 0", "didRotate",
                                                 "keyboard finish depth 0"}));
    // CreateViewHierarchy had switched animations off, and the record above lacks " animated", so
    // they were still off when the engine view was told.
    EXPECT_TRUE(DeviceInterface::AreAnimationsEnabled()) << "on again after the turn";
    EXPECT_EQ(m_View.BoundsWidth(), 568.0f);
}

// Whatever the engine view runs when told of a turn may make the shell replace
// the root controller: the turn of the controller that is gone stops there.
TEST_F(OrientationRequestTest, ARootControllerReplacedDuringTheSystemsTurnIsNotTurnedFurther)
{
    Show(5);
    for (int bit : {1, 2, 4, 8})
        ScreenManagerInstance().SetAllowedOrientation(bit, true);
    // A static local can be used in a lambda without a capture. It is assigned apart from its
    // declaration, so a repeated run points it at the new fixture's controller.
    static TestAppController* s_App;
    s_App = &m_Controller;
    Registered<EngineViewSlots>().WillRotateTo = [](int orientation) {
        Record("willRotateTo " + std::to_string(orientation));
        // Replaces the root controller while the old one is still in the middle of its turn.
        s_App->TransitionToViewController(s_App->CreateAutorotatingQortaViewController());
    };
    const DeviceViewController* before = m_Controller.RootViewController();
    DeviceOrientationState::SetOrientation(3);
    AttemptRotationToDeviceOrientation();

    DeviceViewController* root = m_Controller.RootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, before);
    EXPECT_EQ(m_Window.RootViewController(), root);
    EXPECT_EQ(root->View(), &m_View);
    // The replaced controller still gets as far as starting the keyboard, but didRotate and the
    // keyboard's finish are not called for it.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"willRotateTo 3", "keyboard start depth 0"}));
    // No fixed number is expected, only that the new controller and the status bar agree.
    EXPECT_EQ(root->InterfaceOrientation(), DeviceInterface::StatusBarOrientation());
}

TEST_F(OrientationRequestTest, ScriptsAllowingAnotherOrientationLetTheDeviceTurnTheInterface)
{
    Show(5);
    // As the shell's registration fills it.
    Registered<ViewControllerSlots>().AttemptRotationToDeviceOrientation = &AttemptRotationToDeviceOrientation;
    ScreenManager& screen = ScreenManagerInstance();
    screen.SetAllowedOrientation(1, true);
    // Turning the device does not move the interface by itself here. Orientation 3 needs bit 4,
    // which is not allowed yet, so the interface stays at 1 after bit 8 is added and turns only
    // once bit 4 is.
    DeviceOrientationState::SetOrientation(3);
    screen.SetAllowedOrientation(8, true); // landscape right: not the device's
    EXPECT_EQ(m_Controller.RootViewController()->InterfaceOrientation(), 1);
    screen.SetAllowedOrientation(4, true); // landscape left is the device's 3
    EXPECT_EQ(m_Controller.RootViewController()->InterfaceOrientation(), 3);
    EXPECT_EQ(DeviceInterface::StatusBarOrientation(), 3);
}
} // namespace
