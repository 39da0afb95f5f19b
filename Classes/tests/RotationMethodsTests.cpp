// The rotation and status-bar methods the shell adds to its controller
// classes: the orientations the engine's request allows, the question only
// older systems ask, the status bar from the information dictionary, and the
// rotation side of the video player's controller.
#include "Classes/QortaAppController.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/IPhoneScreenState.h"
#include "runtime/ios/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Text of each call to the two engine-view slots that SetUp fills, in arrival order, for example
// "willRotateTo 3". It is one list for the whole process, so SetUp empties it before each test.
std::vector<std::string> s_EngineViewCalls;

// The controller classes, the screen state, the version flags and the slots outlive a single test,
// so both SetUp and TearDown reset them. A test can then run alone or in any order.
class RotationMethodsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceControllerClasses::Reset();
        DeviceInterface::Reset();
        ResetIPhoneScreenState();
        ResetViewHandlingStateForTests();
        // On 8.0 the adding functions leave out shouldAutorotateToInterfaceOrientation:, so a test
        // that needs that method picks a version before 6.0 itself, ahead of adding.
        UseSystemVersion("8.0");
        CreateScreenManager<ScreenManagerIPhone>();
        s_EngineViewCalls.clear();
        // Emptied first, so that only the two slots filled below are connected.
        Registered<EngineViewSlots>() = {};
        Registered<EngineViewSlots>().WillRotateTo = [](int orientation) {
            s_EngineViewCalls.push_back("willRotateTo " + std::to_string(orientation));
        };
        Registered<EngineViewSlots>().DidRotate = [] { s_EngineViewCalls.push_back("didRotate"); };
    }
    void TearDown() override
    {
        DestroyScreenManager();
        // The recording lambdas must not stay connected once the fixture is done.
        Registered<EngineViewSlots>() = {};
        // The status-bar test leaves both keys set to the opposite of its last case, so they are
        // removed here.
        for (const char* key : {"UIStatusBarHidden", "UIStatusBarStyle"})
            DeviceBundle::RemoveInfoValue(key);
        ResetViewHandlingStateForTests();
        ResetIPhoneScreenState();
        DeviceControllerClasses::Reset();
        UseSystemVersion("");
    }
    // The flags are worked out from the version string. Changing the string without the second
    // call would leave the adding functions choosing by the previous version.
    static void UseSystemVersion(const char* version)
    {
        DeviceSystem::SetSystemVersion(version);
        SetSystemVersionFlags();
    }
    // The engine's allowed bits (1, 2, 4, 8) exactly.
    static void Allow(int bits)
    {
        // Each bit is written, the disallowed ones as false, so nothing remains from an earlier
        // case. Allow(9) sets 1 and 8 to true and 2 and 4 to false.
        for (int bit = 1; bit <= 8; bit <<= 1)
            ScreenManagerInstance().SetAllowedOrientation(bit, (bits & bit) != 0);
    }
};

TEST_F(RotationMethodsTest, SupportedOrientationsFollowTheEnginesRequest)
{
    struct Case
    {
        int requested;
        int allowedBits;
        intptr_t expected;
    };
    // Request 5 is the one that reads the allowed bits. The answer is those bits shifted left by
    // one: 1 | 8 is 9 and gives 18, which is 2 | 16. With no bit allowed the answer is 0, without
    // falling back to portrait. A fixed request n from 1 to 4 answers 1 << n, so 3 gives 8.
    const Case cases[] = {
        {5, 1, 2},  {5, 2, 4},  {5, 4, 8},   {5, 8, 16},
        {5, 15, 30}, {5, 1 | 8, 2 | 16}, {5, 0, 0},
        // A fixed request answers its own bit whatever is allowed.
        {1, 15, 2}, {2, 0, 4}, {3, 15, 8}, {4, 15, 16},
        // No orientation requested (or a value outside the range): portrait.
        {0, 15, 2}, {6, 15, 2}, {-1, 15, 2},
    };
    // Added once for all cases. The cases change only the engine's state, so the methods must read
    // it at each call and keep no earlier answer.
    AddRotationAndStatusBarMethods(QortaDefaultViewController::kClassName);
    QortaDefaultViewController controller;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "requested " << c.requested << " allowed " << c.allowedBits);
        GetIPhoneScreenState().requestedOrientation = c.requested;
        Allow(c.allowedBits);
        EXPECT_EQ(controller.Call("supportedInterfaceOrientations"), c.expected);
        // Stays 1 even in the case whose mask is 0: whether rotation is allowed at all does not
        // depend on the orientations.
        EXPECT_EQ(controller.Call("shouldAutorotate"), 1);
    }
}

TEST_F(RotationMethodsTest, TheOrientationQuestionIsAddedOnlyBeforeIOS6)
{
    struct Case
    {
        const char* version;
        bool added;
    };
    for (Case c : {Case{"5.1.1", true}, Case{"4.3", true}, Case{"6.0", false}, Case{"8.1", false}})
    {
        SCOPED_TRACE(c.version);
        // Added methods stay with their class until this reset. Without it the method added for
        // 5.1.1 would still be found in the 6.0 case.
        DeviceControllerClasses::Reset();
        // Must come before the adding call, because the version decides what is added and not what
        // an added method answers.
        UseSystemVersion(c.version);
        AddAutorotationMethod("SplashScreenController");
        EXPECT_EQ(DeviceControllerClasses::FindMethod("SplashScreenController", "shouldAutorotateToInterfaceOrientation:") !=
                      nullptr,
                  c.added);
        EXPECT_EQ(DeviceControllerClasses::FindMethod("SplashScreenController", "supportedInterfaceOrientations"), nullptr)
            << "the autorotation method alone";
    }

    DeviceControllerClasses::Reset();
    UseSystemVersion("5.0");
    AddRotationMethods(QortaDefaultViewController::kClassName);
    // An Objective-C type string: a char result and 12 bytes of arguments, with the object at 0,
    // the selector at 4 and an int at 8. The offsets are those of four-byte pointers.
    EXPECT_EQ(DeviceControllerClasses::MethodTypes(QortaDefaultViewController::kClassName,
                                                   "shouldAutorotateToInterfaceOrientation:"),
              "c12@0:4i8");
    QortaDefaultViewController controller;
    struct Answer
    {
        int requested, allowedBits, interfaceOrientation;
        intptr_t expected;
    };
    // Under request 5, orientation n is tested as bit 1 << (n - 1): 3 becomes 4, which is in 4 but
    // not in 8. Under a fixed request the allowed bits play no part, and the orientation is
    // brought into range before it is compared: in the last row 0 reads as 1 and equals the
    // request.
    const Answer answers[] = {
        {5, 4, 3, 1},  // automatic: the engine bit of landscape left is allowed
        {5, 8, 3, 0},
        {5, 1, 9, 1},  // outside 1..4 reads as portrait
        {3, 0, 3, 1},  // fixed: equal to the request
        {3, 15, 4, 0},
        {1, 0, 0, 1},
    };
    for (const Answer& a : answers)
    {
        SCOPED_TRACE(testing::Message() << "requested " << a.requested << " asked " << a.interfaceOrientation);
        GetIPhoneScreenState().requestedOrientation = a.requested;
        Allow(a.allowedBits);
        EXPECT_EQ(controller.Call("shouldAutorotateToInterfaceOrientation:", a.interfaceOrientation), a.expected);
    }
}

TEST_F(RotationMethodsTest, StatusBarAnswersComeFromTheInformationDictionaryOnce)
{
    struct Case
    {
        const char* hidden; // null: absent
        const char* style;
        intptr_t expectHidden, expectStyle;
    };
    // A missing hidden key means hidden, while "false", "NO" and "0" mean shown; the leading blank
    // in " 1" is skipped. Both black styles answer 1, and the light style answers 0 like the
    // default.
    const Case cases[] = {
        {nullptr, nullptr, 1, 0},
        {"false", "UIStatusBarStyleDefault", 0, 0},
        {"true", "UIStatusBarStyleBlackOpaque", 1, 1},
        {"NO", "UIStatusBarStyleBlackTranslucent", 0, 1},
        {"YES", "UIStatusBarStyleLightContent", 1, 0},
        {"0", "", 0, 0},
        {" 1", nullptr, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.hidden ? c.hidden : "(absent)") << " / " << (c.style ? c.style : "(absent)"));
        // Drops the answers kept from the previous case, which would otherwise be returned again
        // whatever the dictionary now holds.
        ResetViewHandlingStateForTests();
        // No adding function is called in this test, so making the controller after this reset has
        // to bring the status-bar methods with it.
        DeviceControllerClasses::Reset();
        // Both keys are written or removed in each case, since the case before left its reversed
        // values in the dictionary.
        for (auto [key, value] : {std::pair{"UIStatusBarHidden", c.hidden}, std::pair{"UIStatusBarStyle", c.style}})
        {
            if (value)
                DeviceBundle::SetInfoValue(key, value);
            else
                DeviceBundle::RemoveInfoValue(key);
        }
        // Every controller of the base class answers them.
        QortaPortraitOnlyViewController controller;
        EXPECT_EQ(controller.Call("prefersStatusBarHidden"), c.expectHidden);
        EXPECT_EQ(controller.Call("preferredStatusBarStyle"), c.expectStyle);

        // Read once: a later change of the dictionary is not seen.
        DeviceBundle::SetInfoValue("UIStatusBarHidden", c.expectHidden ? "NO" : "YES");
        // Each key gets a value that would flip its answer if it were read again: after an
        // expected style of 1 the default style would give 0.
        DeviceBundle::SetInfoValue("UIStatusBarStyle", c.expectStyle ? "UIStatusBarStyleDefault" : "UIStatusBarStyleBlackOpaque");
        EXPECT_EQ(controller.Call("prefersStatusBarHidden"), c.expectHidden);
        EXPECT_EQ(controller.Call("preferredStatusBarStyle"), c.expectStyle);
    }
}

TEST_F(RotationMethodsTest, EachAddingFunctionAddsItsOwnMethodsWithTheirTypesAndASecondCallChangesNothing)
{
    // Before 6.0, so that the orientation question belongs to the expected methods.
    UseSystemVersion("5.1");
    struct Case
    {
        void (*add)(const char*);
        std::vector<std::string> selectors;
    };
    // Each adding function is checked against this whole list, so a method too many fails as
    // surely as a missing one.
    const std::vector<std::pair<std::string, std::string>> types = {
        {"shouldAutorotateToInterfaceOrientation:", "c12@0:4i8"},
        {"supportedInterfaceOrientations", "I8@0:4"},
        {"shouldAutorotate", "c8@0:4"},
        {"prefersStatusBarHidden", "c8@0:4"},
        {"preferredStatusBarStyle", "i8@0:4"},
    };
    const Case cases[] = {
        {AddAutorotationMethod, {"shouldAutorotateToInterfaceOrientation:"}},
        {AddRotationMethods, {"shouldAutorotateToInterfaceOrientation:", "supportedInterfaceOrientations", "shouldAutorotate"}},
        {AddStatusBarMethods, {"prefersStatusBarHidden", "preferredStatusBarStyle"}},
        {AddRotationAndStatusBarMethods,
         {"shouldAutorotateToInterfaceOrientation:", "supportedInterfaceOrientations", "shouldAutorotate",
          "prefersStatusBarHidden", "preferredStatusBarStyle"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selectors.size());
        DeviceControllerClasses::Reset();
        // A method the class already has stays as it is.
        const DeviceMethodImp own = [](DeviceViewController*, intptr_t) -> intptr_t { return 42; };
        // Added ahead of the function under test, with a type string of its own, so that a
        // replacement would show.
        DeviceControllerClasses::AddMethod("Target", "shouldAutorotate", own, "own");
        c.add("Target");
        c.add("Target");
        for (const auto& [selector, encoding] : types)
        {
            SCOPED_TRACE(selector);
            if (selector == "shouldAutorotate")
            {
                // The implementation itself is compared. The type string is "own" here, so the
                // check against the list below is skipped.
                EXPECT_EQ(DeviceControllerClasses::FindMethod("Target", selector), own);
                continue;
            }
            // For AddStatusBarMethods this is true for the two status-bar selectors and false for
            // supportedInterfaceOrientations.
            const bool expected = std::find(c.selectors.begin(), c.selectors.end(), selector) != c.selectors.end();
            EXPECT_EQ(DeviceControllerClasses::MethodTypes("Target", selector), expected ? encoding : "");
        }
    }
}

TEST_F(RotationMethodsTest, TheVideoControllerAddsItsRotationMethodsAndTurnsTheEngineView)
{
    GetIPhoneScreenState().requestedOrientation = 4;
    // The controller adds its rotation methods while it is made; the test calls no adding
    // function.
    QortaVideoViewController video;
    EXPECT_EQ(video.Call("supportedInterfaceOrientations"), 16);
    EXPECT_EQ(video.Call("shouldAutorotate"), 1);
    EXPECT_FALSE(video.RespondsTo("prefersStatusBarHidden"));

    // The slot receives the engine's orientation, not the raw argument: 3 stays 3 and 0 becomes 1.
    // The duration is not passed on, and neither is the old orientation in the call after the
    // turn.
    video.WillRotateToInterfaceOrientation(3, 0.3);
    video.WillRotateToInterfaceOrientation(0, 0.3); // as engine orientation: portrait
    video.DidRotateFromInterfaceOrientation(1);
    EXPECT_EQ(s_EngineViewCalls, (std::vector<std::string>{"willRotateTo 3", "willRotateTo 1", "didRotate"}));
}

TEST_F(RotationMethodsTest, OrientationsOutsideTheRangeReadAsPortrait)
{
    struct Case
    {
        int orientation, expected, expectedMask;
    };
    // The mask is 1 << (result - 1), so 3 gives 4. These are the engine's bits, one place below
    // the mask a controller answers.
    for (Case c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 4}, Case{4, 4, 8}, Case{5, 1, 1}, Case{0, 1, 1}, Case{-2, 1, 1}})
    {
        SCOPED_TRACE(c.orientation);
        // No case expects 0, so a mask left unwritten would fail.
        int mask = 0;
        EXPECT_EQ(OrientationToScreenOrientation(c.orientation), c.expected);
        EXPECT_EQ(OrientationToScreenOrientationAndMask(c.orientation, &mask), c.expected);
        EXPECT_EQ(mask, c.expectedMask);
        // The mask is optional: null leaves the result unchanged.
        EXPECT_EQ(OrientationToScreenOrientationAndMask(c.orientation, nullptr), c.expected);
    }
}
} // namespace
