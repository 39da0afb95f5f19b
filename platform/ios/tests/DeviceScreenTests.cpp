// Windows, controller classes with run-time methods, and turning the
// interface to the device's orientation.
#include "platform/ios/DeviceScreen.h"

#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceOrientationState.h"
#include "platform/ios/DeviceTouch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A controller that records the system's rotation calls.
class RecordingController : public DeviceViewController
{
public:
    explicit RecordingController(const char* className) : DeviceViewController(className) {}
    void WillRotateToInterfaceOrientation(int orientation, double) override
    {
        // InterfaceOrientation is read during the call, so the text proves the order: here it must
        // still give the old orientation, and in the "did" call already the new one.
        calls.push_back("will " + std::to_string(orientation) + " from " + std::to_string(InterfaceOrientation()));
    }
    void DidRotateFromInterfaceOrientation(int from) override
    {
        calls.push_back("did " + std::to_string(InterfaceOrientation()) + " from " + std::to_string(from));
    }
    std::vector<std::string> calls;
};

// The method implementations are plain functions without state of their own, so a test sets their
// answers through these two variables. SetUp puts them back to 30 and 1.
intptr_t s_Mask = 0;
intptr_t s_Autorotate = 1;
intptr_t AnswerMask(DeviceViewController*, intptr_t) { return s_Mask; }
intptr_t AnswerAutorotate(DeviceViewController*, intptr_t) { return s_Autorotate; }
intptr_t AnswerOne(DeviceViewController*, intptr_t) { return 1; }
intptr_t AnswerTwo(DeviceViewController*, intptr_t) { return 2; }
// Before iOS 6: only landscape right (3).
intptr_t OnlyOrientationThree(DeviceViewController*, intptr_t orientation) { return orientation == 3; }

// Classes, interface and device orientation are shared by the whole process, so each test begins
// from the same state and TearDown clears what it declared. The device starts in portrait (1), and
// TurningController allows all four orientations unless a test narrows them.
class DeviceScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceScreen::Reset();
        DeviceControllerClasses::Reset();
        DeviceInterface::Reset();
        DeviceOrientationState::SetOrientation(1);
        DeviceControllerClasses::Declare("TurningController", "UIViewController");
        DeviceControllerClasses::AddMethod("TurningController", "supportedInterfaceOrientations", AnswerMask, "I8@0:4");
        DeviceControllerClasses::AddMethod("TurningController", "shouldAutorotate", AnswerAutorotate, "c8@0:4");
        // The mask has one bit for each orientation, 1 shifted left by its number: 2, 4, 8 and 16
        // for orientations 1 to 4, together 30.
        s_Mask = 30;
        s_Autorotate = 1;
    }
    void TearDown() override
    {
        DeviceControllerClasses::Reset();
        DeviceInterface::Reset();
        DeviceOrientationState::SetOrientation(0);
    }
};

// A lookup starts at the class and goes up through its superclasses, while adding a method checks
// the class itself only. That is why a second "answer" on Base is refused but one on Derived is
// accepted.
TEST_F(DeviceScreenTest, MethodsAreFoundUpTheClassChainAndAddedOnlyOnce)
{
    DeviceControllerClasses::Declare("Base", "UIViewController");
    DeviceControllerClasses::Declare("Derived", "Base");
    EXPECT_TRUE(DeviceControllerClasses::AddMethod("Base", "answer", AnswerOne, "i8@0:4"));
    EXPECT_EQ(DeviceControllerClasses::FindMethod("Derived", "answer"), &AnswerOne);

    // The class itself already has it: nothing changes.
    EXPECT_FALSE(DeviceControllerClasses::AddMethod("Base", "answer", AnswerTwo, "c8@0:4"));
    EXPECT_EQ(DeviceControllerClasses::FindMethod("Base", "answer"), &AnswerOne);
    // The refused call passed other types as well; the first ones must stay, together with the
    // first function.
    EXPECT_EQ(DeviceControllerClasses::MethodTypes("Derived", "answer"), "i8@0:4");
    // A subclass may still override what it inherits.
    EXPECT_TRUE(DeviceControllerClasses::AddMethod("Derived", "answer", AnswerTwo, "i8@0:4"));
    DeviceViewController derived("Derived"), base("Base"), plain;
    EXPECT_EQ(derived.Call("answer"), 2);
    EXPECT_EQ(base.Call("answer"), 1);
    EXPECT_FALSE(plain.RespondsTo("answer"));
    // Calling a method that the class chain lacks gives 0, so a caller that must tell this from a
    // real answer of 0 asks RespondsTo first.
    EXPECT_EQ(plain.Call("answer"), 0);

    // A class that names itself as its superclass does not hang the lookup.
    DeviceControllerClasses::Declare("Loop", "Loop");
    EXPECT_EQ(DeviceControllerClasses::FindMethod("Loop", "answer"), nullptr);

    // The controllers outlive their classes here. They look methods up by class at the time of the
    // call, so after the reset `derived` simply no longer responds.
    DeviceControllerClasses::Reset();
    EXPECT_FALSE(derived.RespondsTo("answer"));
    EXPECT_EQ(DeviceControllerClasses::MethodTypes("Derived", "answer"), "");
}

// The root view fills the portrait screen (320x568); a turn to landscape
// gives it the screen's bounds turned, and the view lays out once.
TEST_F(DeviceScreenTest, TheRootControllerTurnsToTheDeviceWhenItAllowsIt)
{
    struct Case
    {
        const char* name;
        intptr_t mask;
        intptr_t autorotate;
        int device;
        int expected; // 1 when nothing turns
    };
    // The mask 2 | 16 allows orientations 1 and 4. Device orientation 3 needs the bit 8, so the
    // interface stays at 1. Face up (5) and unknown (0) match no interface orientation and turn
    // nothing either.
    const Case cases[] = {
        {"landscape left device, landscape right interface (both 3)", 30, 1, 3, 3},
        {"landscape right device, landscape left interface (both 4)", 30, 1, 4, 4},
        {"upside down", 30, 1, 2, 2},
        {"orientation not in the mask", 2 | 16, 1, 3, 1},
        {"shouldAutorotate NO", 30, 0, 3, 1},
        {"face up", 30, 1, 5, 1},
        {"unknown", 30, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new root controller takes the status bar's orientation, so the last case's turn must
        // be undone or the next controller would not start at 1. The device's orientation is left
        // as it was, which also shows that setting the root does not follow the device.
        DeviceInterface::Reset();
        s_Mask = c.mask;
        s_Autorotate = c.autorotate;
        DeviceWindow window(DeviceScreen::Main());
        DeviceView view(0, 0, 320, 568);
        RecordingController root("TurningController");
        root.SetView(&view);
        window.SetRootViewController(&root);
        window.MakeKeyAndVisible();
        ASSERT_EQ(root.InterfaceOrientation(), 1);

        DeviceOrientationState::SetOrientation(c.device);
        DeviceViewController::AttemptRotationToDeviceOrientation();
        EXPECT_EQ(root.InterfaceOrientation(), c.expected);
        EXPECT_EQ(DeviceInterface::StatusBarOrientation(), c.expected);
        // Orientations 3 and 4 swap width and height; 2 is portrait upside down and keeps 320x568.
        const bool landscape = c.expected >= 3;
        EXPECT_EQ(view.BoundsWidth(), landscape ? 568.0f : 320.0f);
        EXPECT_EQ(view.BoundsHeight(), landscape ? 320.0f : 568.0f);
        EXPECT_EQ(view.LayoutCount(), landscape ? 1 : 0) << "a turn by 180 degrees keeps the size";
        // A turn by 180 degrees still makes both calls, though it causes no layout. When nothing
        // turns, the controller hears nothing at all.
        if (c.expected == 1)
            EXPECT_TRUE(root.calls.empty());
        else
            EXPECT_EQ(root.calls, (std::vector<std::string>{"will " + std::to_string(c.expected) + " from 1",
                                                            "did " + std::to_string(c.expected) + " from 1"}));
    }
}

// The older method decides when the class has it. The mask is still 30 and shouldAutorotate still
// answers 1, which would allow both portrait and orientation 4, yet the interface goes to 3 and
// stays there.
TEST_F(DeviceScreenTest, BeforeIOS6TheRootControllerIsAskedAboutEachOrientation)
{
    DeviceControllerClasses::AddMethod("TurningController", "shouldAutorotateToInterfaceOrientation:",
                                       OnlyOrientationThree, "c12@0:4i8");
    DeviceWindow window(DeviceScreen::Main());
    RecordingController root("TurningController");
    window.SetRootViewController(&root);
    window.MakeKeyAndVisible();
    EXPECT_EQ(root.InterfaceOrientation(), 3) << "portrait refused: the first orientation it takes";

    DeviceOrientationState::SetOrientation(4);
    DeviceViewController::AttemptRotationToDeviceOrientation();
    EXPECT_EQ(root.InterfaceOrientation(), 3);
}

TEST_F(DeviceScreenTest, ANewRootControllerTakesTheStatusBarsOrientationOrItsFirstOwnQuietly)
{
    struct Case
    {
        intptr_t mask;
        int statusBar;
        int expected;
    };
    // The status bar's orientation wins if the mask allows it, otherwise the lowest allowed number
    // does. With mask 4 | 8 and status bar 4, the needed bit 16 is missing, so the result is 2
    // rather than 3.
    for (Case c : {Case{30, 3, 3}, Case{2, 3, 1}, Case{8, 1, 3}, Case{16, 2, 4}, Case{4 | 8, 4, 2}})
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " status bar " << c.statusBar);
        s_Mask = c.mask;
        DeviceInterface::SetStatusBarOrientation(c.statusBar);
        DeviceWindow window(DeviceScreen::Main());
        DeviceView view(0, 0, 320, 568);
        RecordingController root("TurningController");
        root.SetView(&view);
        // Setting the root is enough: orientation, status bar and view size change here, without
        // the window being made key. The controller gets no rotation calls, since this is its
        // starting orientation and not a turn.
        window.SetRootViewController(&root);
        EXPECT_EQ(root.InterfaceOrientation(), c.expected);
        EXPECT_EQ(DeviceInterface::StatusBarOrientation(), c.expected);
        EXPECT_EQ(view.BoundsWidth(), c.expected >= 3 ? 568.0f : 320.0f);
        EXPECT_TRUE(root.calls.empty());
    }
}

// Windows, views and controllers point to each other without owning each other, so whichever is
// destroyed first must clear the pointers to it. The test destroys one of each while the others
// live on.
TEST_F(DeviceScreenTest, WindowsKeepTheirViewsBackToFrontAndForgetWhatIsGone)
{
    DeviceView a(0, 0, 1, 1), b(0, 0, 1, 1);
    // The first window is on the heap so that it can be destroyed before the views it holds.
    auto first = std::make_unique<DeviceWindow>(DeviceScreen::Main());
    DeviceWindow second(DeviceScreen::Main());
    first->AddSubview(&a);
    first->AddSubview(&b);
    // The last entry is the frontmost view: `a` was added first, so moving it to the front gives
    // `b`, `a`.
    first->BringSubviewToFront(&a);
    EXPECT_EQ(first->Subviews(), (std::vector<DeviceView*>{&b, &a}));
    EXPECT_EQ(a.Superview(), first.get());

    // A view is in one window at a time.
    second.AddSubview(&b);
    EXPECT_EQ(first->Subviews(), (std::vector<DeviceView*>{&a}));
    EXPECT_EQ(b.Superview(), &second);
    second.RemoveSubview(&b);
    EXPECT_EQ(b.Superview(), nullptr);

    // A view destroyed while in a window leaves it.
    {
        DeviceView gone(0, 0, 1, 1);
        first->AddSubview(&gone);
        // The view moves to the second window before it is destroyed, so neither list may still
        // hold it afterwards.
        second.AddSubview(&gone);
    }
    EXPECT_EQ(first->Subviews(), (std::vector<DeviceView*>{&a}));
    EXPECT_TRUE(second.Subviews().empty());

    first->MakeKeyAndVisible();
    EXPECT_TRUE(first->IsKeyAndVisible());
    {
        DeviceViewController controller;
        first->SetRootViewController(&controller);
    }
    EXPECT_EQ(first->RootViewController(), nullptr) << "a destroyed controller is no window's root";
    // Destroying the window must clear two pointers to it: the process-wide key window and the
    // superview of `a`, which is still inside.
    first.reset();
    EXPECT_EQ(DeviceWindow::KeyWindow(), nullptr);
    EXPECT_EQ(a.Superview(), nullptr);
}

// The depth is begins minus commits and does not stop at 0: two begins and three commits give -1,
// which makes the extra commit visible.
TEST_F(DeviceScreenTest, AnimationTransactionsShowAnUnbalancedCommit)
{
    DeviceInterface::BeginAnimations();
    DeviceInterface::BeginAnimations();
    EXPECT_EQ(DeviceInterface::AnimationDepth(), 2);
    DeviceInterface::CommitAnimations();
    DeviceInterface::CommitAnimations();
    DeviceInterface::CommitAnimations();
    EXPECT_EQ(DeviceInterface::AnimationDepth(), -1);
}
} // namespace

TEST_F(DeviceScreenTest, ScreensConnectAndDisconnectWithTheirNotifications)
{
    // The observer captures nothing, so what it records has to be static. Statics outlive the
    // test, hence the clearing before each use.
    static std::vector<std::string> s_Seen;
    static std::vector<size_t> s_ListedWhenSeen;
    s_Seen.clear();
    s_ListedWhenSeen.clear();
    const int token = DeviceNotificationCenter::AddObserver("", [](const DeviceNotification& n) {
        s_Seen.push_back(n.name);
        s_ListedWhenSeen.push_back(DeviceScreen::Screens().size());
    });
    // A newly connected screen already has a current mode with the size it was connected with.
    DeviceScreen* external = DeviceScreen::Connect(640.0f, 360.0f, 1.0f);
    ASSERT_EQ(2u, DeviceScreen::Screens().size());
    EXPECT_EQ(&DeviceScreen::Main(), DeviceScreen::Screens()[0]);
    EXPECT_EQ(external, DeviceScreen::Screens()[1]);
    ASSERT_NE(nullptr, external->CurrentMode());
    EXPECT_EQ(640.0f, external->CurrentMode()->width);
    EXPECT_EQ(360.0f, external->CurrentMode()->height);

    // The preferred mode is the first; a mode not of the screen is refused.
    external->SetAvailableModes({{1920.0f, 1080.0f}, {1280.0f, 720.0f}});
    external->SetCurrentMode(&external->AvailableModes()[1]);
    DeviceScreenMode stranger;
    external->SetCurrentMode(&stranger);
    EXPECT_EQ(1280.0f, external->CurrentMode()->width);
    EXPECT_EQ(1920.0f, external->PreferredMode()->width);
    // With no modes left there is no current mode, so code that reads CurrentMode must be ready
    // for null.
    external->SetAvailableModes({});
    EXPECT_EQ(nullptr, external->CurrentMode());

    DeviceScreen::Disconnect(external);
    // The main screen cannot be disconnected: the call changes nothing and posts no notification,
    // so one screen and two names remain.
    DeviceScreen::Disconnect(&DeviceScreen::Main());
    EXPECT_EQ(1u, DeviceScreen::Screens().size());
    EXPECT_EQ((std::vector<std::string>{"UIScreenDidConnectNotification", "UIScreenDidDisconnectNotification"}), s_Seen);
    // Both counts are 2 because a screen is added to the list before its connection is posted and
    // taken off only after its disconnection is.
    EXPECT_EQ((std::vector<size_t>{2, 2}), s_ListedWhenSeen) << "listed while the observers hear of it";
    DeviceNotificationCenter::RemoveObserver(token);
}

// A touch lands on the frontmost view under it that takes touches; views that
// take none (an image, a splash) let it through.
TEST_F(DeviceScreenTest, ATouchLandsOnTheFrontmostViewUnderItThatTakesTouches)
{
    DeviceWindow window(DeviceScreen::Main());
    // `back` covers 0 to 100 and `front` 50 to 150 on both axes, so they overlap from 50 to 100.
    // `picture` lies over both but keeps its default, which takes no touches.
    DeviceView back(0, 0, 100, 100), front(50, 50, 100, 100), picture(0, 0, 200, 200);
    back.SetUserInteractionEnabled(true);
    front.SetUserInteractionEnabled(true);
    window.AddSubview(&back);
    window.AddSubview(&front);
    window.AddSubview(&picture);
    struct Case
    {
        float x, y;
        DeviceView* expected;
    };
    // The point 60, 60 is in both views and goes to the front one. The far edge is outside: 149.5
    // still hits `front` and 150 does not. There only `picture` is left, so nothing is hit.
    const Case cases[] = {
        {10, 10, &back}, {60, 60, &front}, {149.5f, 149.5f, &front}, {150, 150, nullptr}, {-1, 10, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window.HitTest(c.x, c.y), c.expected) << c.x << ", " << c.y;
    front.SetUserInteractionEnabled(false);
    EXPECT_EQ(window.HitTest(60, 60), &back);
    // Finding a view by identity does not depend on touches: `front` has just stopped taking them
    // and is still found. Only membership of the window counts, as the removal of `back` shows.
    EXPECT_EQ(window.SubviewWithIdentity(front.Identity()), &front);
    const uint64_t backIdentity = back.Identity();
    window.RemoveSubview(&back);
    EXPECT_EQ(window.SubviewWithIdentity(backIdentity), nullptr);
    // Every view, a copy too, has its own identity.
    const DeviceView copy(back);
    EXPECT_NE(copy.Identity(), backIdentity);
    EXPECT_NE(front.Identity(), backIdentity);
    EXPECT_EQ(window.HitTest(10, 10), nullptr);
}
