// Full-screen movies over the headless movie player: the request's path
// rules, the pause while a movie shows and the ways a movie ends.
#include "Classes/FullScreenMovie.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/tests/PauseStateFixture.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceMoviePlayer.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/time/PlayerPause.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const uint8_t kRed[4] = {255, 0, 0, 255};

class FullScreenMovieTest : public PauseStateTest
{
protected:
    void SetUp() override
    {
        PauseStateTest::SetUp();
        m_Window.SetRootViewController(&m_Root);
        m_Window.MakeKeyAndVisible();
    }
    void TearDown() override
    {
        ResetFullScreenMovieForTests();
        DeviceMoviePlayerViewController::SetRefusesPlayers(false);
        DeviceRunLoop::Reset();
        PauseStateTest::TearDown();
    }

    static bool Play(const std::string& path, int controlMode = 0)
    {
        return PlayFullScreenMovie(path.data(), path.size(), kRed, controlMode, 1);
    }

    static DeviceMoviePlayer* ShownPlayer()
    {
        DeviceMoviePlayerViewController* shown = DeviceMoviePlayerViewController::Presented();
        return shown != nullptr ? shown->MoviePlayer() : nullptr;
    }

    DeviceViewController m_Root;
    DeviceWindow m_Window{DeviceScreen::Main()};
};

TEST(MovieRequest, PathsBecomeBundleFilesOrStayURLs)
{
    struct Case { const char* text; bool isURL; const char* location; };
    const Case cases[] = {
        {"intro.mp4", false, "Data/Raw/intro.mp4"},
        {"/intro.mp4", false, "/intro.mp4"},
        {"http://example.com/a.mp4", true, "http://example.com/a.mp4"},
        {"movies/../intro.mp4", false, ""},
        {"..", false, ""},
        {"../intro.mp4", false, ""},
        {"a..b.mp4", false, "Data/Raw/a..b.mp4"},
        {"", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovieLocationFromRequest(c.text, std::strlen(c.text), c.isURL), c.location) << c.text;
    const char withNul[] = "intro.mp4\0.txt";
    EXPECT_EQ(MovieLocationFromRequest(withNul, sizeof(withNul) - 1, false), "");

    const std::string bundle = DeviceContainer::BundlePath();
    DeviceContainer::SetBundlePath("/bundle/Game.app");
    EXPECT_EQ(MovieURLFromPath("Data/Raw/intro.mp4", false), "file:///bundle/Game.app/Data/Raw/intro.mp4");
    EXPECT_EQ(MovieURLFromPath("/intro.mp4", false), "file:///bundle/Game.app/intro.mp4");
    EXPECT_EQ(MovieURLFromPath("rtsp://host/a", true), "rtsp://host/a");
    DeviceContainer::SetBundlePath(bundle);
}

TEST_F(FullScreenMovieTest, AMoviePausesTheGameShowsAfterTheFrameAndResumesItWhenItEnds)
{
    EXPECT_TRUE(Play("intro.mp4"));
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(GetPlayerPause(), 2) << "paused at once";
    EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr) << "shown on the next turn";
    DeviceRunLoop::RunOneTurn();
    DeviceMoviePlayer* player = ShownPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->ContentURL().find("/Data/Raw/intro.mp4"), std::string::npos);
    EXPECT_EQ(player->backgroundColor[0], 1.0f);
    EXPECT_EQ(player->backgroundColor[1], 0.0f);
    EXPECT_EQ(player->controlStyle, 2);
    EXPECT_EQ(player->scalingMode, 1);
    EXPECT_TRUE(player->IsPlaying());

    EXPECT_TRUE(Play("other.mp4")) << "a second request is dropped";
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ(ShownPlayer(), player);

    DeviceMoviePlayerViewController::PostAudioRouteChange();
    EXPECT_EQ(player->PlayCount(), 2) << "a route change plays on";

    player->Finish();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr);
    EXPECT_EQ(GetPlayerPause(), 0) << "the movie's view went: the game runs";
    DeviceRunLoop::RunOneTurn();
}

TEST_F(FullScreenMovieTest, ControlModesChooseTheControlsAndCancelOnInputEndsOnATouch)
{
    struct Case { int mode; int style; bool cancel; };
    const Case cases[] = {{0, 2, false}, {1, 1, false}, {2, 0, true}, {3, 0, false}};
    for (const Case& c : cases)
    {
        Play("intro.mp4", c.mode);
        DeviceRunLoop::RunOneTurn();
        MoviePlayerContext* context = MoviePlayerContext::CurrentPlayingContext();
        ASSERT_NE(context, nullptr) << c.mode;
        ASSERT_NE(ShownPlayer(), nullptr) << c.mode;
        EXPECT_EQ(ShownPlayer()->controlStyle, c.style) << c.mode;
        EXPECT_EQ(context->AuxView() != nullptr, c.cancel) << c.mode;
        if (c.cancel)
        {
            ASSERT_FALSE(m_Window.Subviews().empty());
            EXPECT_EQ(m_Window.Subviews().back(), context->AuxView()) << "on top of everything";
            context->AuxView()->TouchesEnded({}, DeviceTouchEvent{});
        }
        else
            ShownPlayer()->ExitFullscreen();
        EXPECT_FALSE(MoviePlayerContext::IsPlaying()) << c.mode;
        EXPECT_TRUE(m_Window.Subviews().empty()) << c.mode;
        DeviceRunLoop::RunOneTurn();
    }
}

TEST_F(FullScreenMovieTest, ResigningStopsTheMovie)
{
    Play("http://example.com/a.mp4");
    DeviceRunLoop::RunOneTurn();
    ASSERT_NE(ShownPlayer(), nullptr);
    EXPECT_EQ(ShownPlayer()->ContentURL(), "http://example.com/a.mp4");
    StopFullScreenMovie();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr);
    StopFullScreenMovie(); // none playing: nothing happens
    DeviceRunLoop::RunOneTurn();
}

TEST_F(FullScreenMovieTest, AMovieThatCannotBeMadeEndsAtOnceAndTheGameRuns)
{
    DeviceMoviePlayerViewController::SetRefusesPlayers(true);
    Play("intro.mp4");
    EXPECT_EQ(GetPlayerPause(), 2);
    DeviceRunLoop::RunOneTurn();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(GetPlayerPause(), 0);
    DeviceMoviePlayerViewController::SetRefusesPlayers(false);
    Play("intro.mp4");
    DeviceRunLoop::RunOneTurn();
    EXPECT_NE(ShownPlayer(), nullptr) << "the next request plays";
}

TEST_F(FullScreenMovieTest, RefusedPathsChangeNothing)
{
    for (const char* path : {"", "../secret.mp4", "a/../../b.mp4"})
    {
        EXPECT_TRUE(Play(path)) << path;
        EXPECT_FALSE(MoviePlayerContext::IsPlaying()) << path;
        EXPECT_EQ(GetPlayerPause(), 0) << path;
    }
}
} // namespace
