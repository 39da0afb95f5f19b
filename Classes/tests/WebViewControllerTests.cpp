// The in-game web view: showing a page, the escaped failure page, Close, and
// the system URL opening's schemes.
#include "Classes/UI/WebViewController.h"
#include "Classes/tests/PauseStateFixture.h"
#include "platform/ios/DeviceApplication.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/time/PlayerPause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The alias gives these tests a suite name of their own while they use the shared fixture
// unchanged.
typedef PauseStateTest WebViewPauseTest;

TEST_F(WebViewPauseTest, APageShowsWithItsCloseButtonAndCloseResumesTheGame)
{
    DeviceWindow window(DeviceScreen::Main());
    window.MakeKeyAndVisible();
    // Both starting values differ from what a later step must leave: Load has to show the bar, and
    // Close has to take the pause from 2 to 0.
    DeviceInterface::SetStatusBarHidden(true);
    SetPlayerPause(2);
    {
        // The inner scope ends the controller's life while the window still exists, so the
        // destructor's effect on the subviews can be checked.
        WebViewController controller;
        EXPECT_EQ(controller.CloseButton()->title, "Close");
        EXPECT_EQ(controller.CloseButton()->OriginY(), 448.0f);
        EXPECT_EQ(controller.WebView()->BoundsHeight(), 432.0f);
        controller.Load("https://example.com/help");
        EXPECT_EQ(controller.WebView()->RequestedURL(), "https://example.com/help");
        ASSERT_EQ(window.Subviews().size(), 2u);
        EXPECT_EQ(window.Subviews()[0], controller.WebView());
        EXPECT_EQ(window.Subviews()[1], controller.CloseButton());
        EXPECT_FALSE(DeviceInterface::IsStatusBarHidden());
        EXPECT_EQ(GetPlayerPause(), 2) << "showing a page does not change the pause";

        // The ampersand has to be escaped before or together with the other characters; escaped
        // after them, it would turn &lt; into &amp;lt;.
        controller.WebView()->FailLoad("The <b>network</b> & \"host\" are down");
        EXPECT_EQ(controller.WebView()->LoadedHTML(),
                  "<html><center><font size=+5 color='red'>An error occurred:<br>The &lt;b&gt;network&lt;/b&gt; "
                  "&amp; &quot;host&quot; are down</font></center></html>");

        controller.CloseButton()->TouchUpInside();
        EXPECT_TRUE(window.Subviews().empty());
        EXPECT_TRUE(DeviceInterface::IsStatusBarHidden());
        EXPECT_EQ(GetPlayerPause(), 0);

        // This second Load also leaves both views up, so the destructor has something to remove.
        controller.Load("https://example.com/again");
        EXPECT_EQ(window.Subviews().size(), 2u) << "shown again with a new page";
    }
    EXPECT_TRUE(window.Subviews().empty()) << "destruction takes the views away";
    // Status bar and pause outlive the controller and window, so they are put back for later
    // tests.
    DeviceInterface::SetStatusBarHidden(false);
    SetPlayerPause(0);
}

TEST(WebViewController, OnlyWebAndStoreURLsReachTheSystem)
{
    // The list of opened URLs is shared, and the exact comparison below needs it to start empty.
    DeviceApplication::ClearOpenedURLs();
    for (const char* url : {"https://example.com", "http://example.com/a", "itms-apps://app/1", "file:///etc/passwd",
                            "javascript:alert(1)", "tel:123", "", "nonsense"})
        OpenURLInSystem(url);
    OpenURLInSystem(nullptr);
    // Comparing the whole list checks the order too, and that the five other strings and the null
    // added nothing.
    EXPECT_EQ(DeviceApplication::OpenedURLs(),
              (std::vector<std::string>{"https://example.com", "http://example.com/a", "itms-apps://app/1"}));
}
} // namespace
