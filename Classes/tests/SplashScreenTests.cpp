// The splash screen: launch-image names, the orientation flags and transform
// its controller leaves, its life in the window, and the activity indicator.
#include "Classes/SplashScreen.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
void UseSystemVersion(const char* version)
{
    DeviceSystem::SetSystemVersion(version);
    SetSystemVersionFlags();
}

// Gives each test an empty temporary folder as its bundle, so a launch image or nib exists only if
// the test writes it. Screen and interface go back to their defaults, and the system is 8.1.
class SplashScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bundle = m_Folder.Path();
        DeviceContainer::SetBundlePath(m_Bundle);
        DeviceScreen::Reset();
        DeviceInterface::Reset();
        UseSystemVersion("8.1");
    }
    void TearDown() override
    {
        // The indicator and the splash are single instances for the whole process. They are taken
        // down first, while the folder and the screen they were made with are still in place.
        HideActivityIndicator();
        HideSplashScreen();
        DeviceBundle::RemoveInfoValue("UISupportedInterfaceOrientations");
        DeviceBundle::RemoveInfoValue("UILaunchStoryboardName");
        DeviceScreen::Reset();
        DeviceInterface::Reset();
        DeviceSystem::SetSystemVersion("");
        SetSystemVersionFlags();
    }
    // The content is no real picture. The tests depend on the file being present and on its path,
    // not on decoding it.
    void Touch(const std::string& name) { m_Folder.WriteFile(name, "png"); }

    TemporaryFolder m_Folder;
    std::string m_Bundle;
};
} // namespace

TEST(LaunchImageNameTest, FollowsTheDeviceSystemAndOrientation)
{
    struct Case
    {
        const char* device;
        LaunchImageQuery query;
        const char* name;
    };
    // Leaves padLike and the orientation fields at their defaults, so a plain phone's name carries
    // no orientation.
    auto phone = [](float w, float h, float scale, bool system7) {
        LaunchImageQuery q;
        q.width = w, q.height = h, q.scale = scale, q.system7 = system7;
        return q;
    };
    auto pad = [](float scale, bool system7, int orientation, bool portrait, bool landscape) {
        LaunchImageQuery q;
        q.idiom = kDeviceIdiomPad, q.width = 768, q.height = 1024, q.scale = scale, q.system7 = system7;
        q.padLike = true, q.orientation = orientation, q.portraitSupported = portrait, q.landscapeSupported = landscape;
        return q;
    };
    // A phone by size but padLike, which brings the orientation into its name, as on a pad.
    LaunchImageQuery plus = phone(414, 736, 3, true);
    plus.padLike = true, plus.portraitSupported = true;
    LaunchImageQuery plusLandscape = plus;
    // Only the orientation changes; landscape support is not switched on. The name therefore stays
    // the portrait one although the device is held in landscape.
    plusLandscape.orientation = 3;
    // Before system 7 the name has no number. From 7 on it is 700, or 800 for the 667 and 736
    // point heights. The suffix follows the height rather than the scale alone: 667 points at
    // scale 3 still asks for @2x.
    const Case cases[] = {
        {"4S, iOS 6", phone(320, 480, 2, false), "LaunchImage@2x"},
        {"5, iOS 7", phone(320, 568, 2, true), "LaunchImage-700-568h@2x"},
        {"6, iOS 8", phone(375, 667, 2, true), "LaunchImage-800-667h@2x"},
        {"6 Plus portrait", plus, "LaunchImage-800-Portrait-736h@3x"},
        {"iPad landscape, iOS 7", pad(2, true, 3, true, true), "LaunchImage-700-Landscape@2x~ipad"},
        {"iPad portrait, iOS 6", pad(1, false, 1, true, false), "LaunchImage-Portrait~ipad"},
        {"scale 3 on 667 points", phone(375, 667, 3, true), "LaunchImage-800-667h@2x"},
        {"736 landscape, portrait only", plusLandscape, "LaunchImage-800-Portrait-736h@3x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchImageName(c.query), c.name) << c.device;
}

TEST_F(SplashScreenTest, PhoneKeepsOnlyPortraitWhenPortraitIsSupported)
{
    // Both landscape directions are listed too, so the mask of 2, which is 1 << 1, shows that
    // portrait support removes them on a phone.
    DeviceBundle::SetInfoValue("UISupportedInterfaceOrientations",
                               "UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft,"
                               "UIInterfaceOrientationLandscapeRight");
    DeviceWindow window(DeviceScreen::Main());
    ShowSplashScreen(&window);
    ASSERT_NE(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2);
    EXPECT_TRUE(SplashAutorotate(1));
    EXPECT_FALSE(SplashAutorotate(3));
    // A value outside 1 to 4 is refused here and not read as portrait.
    EXPECT_FALSE(SplashAutorotate(5));
}

// The bundle's launch storyboard is read once a process: a fresh one reads it here.
TEST(SplashLaunchScreen, LandscapeOnlyLaunchScreenTurnsToLandscapeRight)
{
    const ChildTestResult result =
        RunTestInChildProcess("SplashScreenTest.DISABLED_LandscapeOnlyLaunchScreenTurnsToLandscapeRight", {});
    EXPECT_TRUE(result.Passed()) << result.output;
}

// The DISABLED_ prefix keeps an ordinary run from starting this test in a process that may already
// have read the storyboard. The test above starts it by its full name.
TEST_F(SplashScreenTest, DISABLED_LandscapeOnlyLaunchScreenTurnsToLandscapeRight)
{
    DeviceBundle::SetInfoValue("UISupportedInterfaceOrientations",
                               "UIInterfaceOrientationLandscapeRight UIInterfaceOrientationLandscapeLeft");
    DeviceBundle::SetInfoValue("UILaunchStoryboardName", "LaunchScreen");
    // The file name is the storyboard value plus .nib. Key and file must both be there before the
    // splash is shown.
    Touch("LaunchScreen.nib");
    DeviceWindow window(DeviceScreen::Main());
    ShowSplashScreen(&window);
    const SplashFlags& flags = CurrentSplashFlags();
    EXPECT_TRUE(flags.useLaunchScreenFile);
    EXPECT_TRUE(flags.landscapeOnlyLaunchScreen);
    // The list names both directions, but a landscape-only launch screen keeps just one:
    // orientation 3, whose mask is 1 << 3, or 8.
    EXPECT_FALSE(flags.landscapeLeftSupported);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 8);

    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->XibView(), nullptr);
    EXPECT_EQ(splash->ImageView(), nullptr) << "no image in launch-screen mode";
    // From portrait to orientation 3: a quarter turn, and the bounds swap.
    const SplashTransform t = splash->Transform();
    // a and d are the cosine of 90 degrees, b its sine and c the negated sine. The tolerance
    // allows for rounding in the trigonometry.
    EXPECT_NEAR(t.a, 0.0f, 1e-6f);
    EXPECT_NEAR(t.b, 1.0f, 1e-6f);
    EXPECT_NEAR(t.c, -1.0f, 1e-6f);
    EXPECT_NEAR(t.d, 0.0f, 1e-6f);
    EXPECT_EQ(splash->BoundsWidth(), 568.0f);
    EXPECT_EQ(splash->BoundsHeight(), 320.0f);
    EXPECT_EQ(splash->XibView()->BoundsWidth(), 568.0f) << "the content fills the splash";
}

TEST_F(SplashScreenTest, ShowsTheDevicesPictureUntilHidden)
{
    // The size and scale choose the picture: 375 by 667 at scale 2 on system 8.1 asks for the name
    // written below. They have to be set before the splash is shown.
    DeviceScreen::Main().SetBounds(375, 667, 2);
    Touch("LaunchImage-800-667h@2x.png");
    DeviceWindow window(DeviceScreen::Main());
    ShowSplashScreen(&window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(window.Subviews().size(), 1u);
    EXPECT_EQ(window.Subviews()[0], splash);
    EXPECT_EQ(window.RootViewController(), SplashScreenController::Instance());
    ASSERT_NE(splash->ImageView(), nullptr);
    EXPECT_EQ(splash->ImageView()->Path(), m_Bundle + "/LaunchImage-800-667h@2x.png");

    // Hiding clears both instances and detaches the view and the controller from the window. The
    // pointer taken above is not used after this.
    HideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_TRUE(window.Subviews().empty());
    EXPECT_EQ(window.RootViewController(), nullptr);
    HideSplashScreen(); // twice is harmless
}

TEST_F(SplashScreenTest, NoPictureGivesAnEmptySplash)
{
    // No file was written to the bundle. The image view is made all the same, with an empty path,
    // unlike launch-screen mode, which has no image view.
    DeviceWindow window(DeviceScreen::Main());
    ShowSplashScreen(&window);
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    ASSERT_NE(SplashScreen::Instance()->ImageView(), nullptr);
    EXPECT_TRUE(SplashScreen::Instance()->ImageView()->Path().empty());
}

TEST(SplashTransformTest, RelativeRotationUndoesTheFirstTurn)
{
    // Turning from an orientation to itself has to cancel out for all four, leaving the identity.
    for (int from = 1; from <= 4; ++from)
    {
        const SplashTransform t = RelativeRotationTransform(from, from);
        EXPECT_NEAR(t.a, 1.0f, 1e-6f) << from;
        EXPECT_NEAR(t.b, 0.0f, 1e-6f) << from;
        EXPECT_NEAR(t.d, 1.0f, 1e-6f) << from;
    }
    // The two landscape directions lie 180 degrees apart, and the cosine of 180 degrees is -1.
    const SplashTransform half = RelativeRotationTransform(3, 4);
    EXPECT_NEAR(half.a, -1.0f, 1e-6f);
    EXPECT_NEAR(half.d, -1.0f, 1e-6f);
}

TEST_F(SplashScreenTest, OneIndicatorCentredInItsParent)
{
    DeviceView parent(0, 0, 320, 480);
    ShowActivityIndicator(&parent, -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr) << "style -1: none";

    ShowActivityIndicator(&parent, 2);
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(indicator->Style(), 2);
    // Origin plus half the size is the centre: 160 and 240 in a parent of 320 by 480, whatever
    // size the indicator has.
    EXPECT_EQ(indicator->OriginX() + indicator->BoundsWidth() / 2, 160.0f);
    EXPECT_EQ(indicator->OriginY() + indicator->BoundsHeight() / 2, 240.0f);
    EXPECT_EQ(indicator->ContentScaleFactor(), DeviceScreen::Main().Scale());

    DeviceView other(0, 0, 100, 100);
    // Both the new parent and style 0 are ignored while an indicator exists. Showing another one
    // takes a hide first.
    ShowActivityIndicator(&other, 0);
    EXPECT_EQ(ActivityIndicator::Instance(), indicator) << "a second show changes nothing";
    EXPECT_EQ(indicator->Style(), 2);

    HideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
}
