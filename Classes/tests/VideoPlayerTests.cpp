// The shell's video player over the headless device's assets: readiness,
// the texture path's frame stepping by the player's time, the end of the
// frames, network URLs, whole-second seeks and the audio-route resume.
#include "Classes/VideoPlayer.h"
#include "platform/ios/DeviceAssetReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0, finished = 0;
    void OnPlayerReady() override { ++ready; }
    void OnPlayerDidFinishPlayingVideo() override { ++finished; }
};

// Frames at 0, 0.5, 1.0 ... of width 4 + i, so each read shows in the size.
std::shared_ptr<DeviceMediaAsset> Asset(const std::string& url, int frames)
{
    auto asset = std::make_shared<DeviceMediaAsset>();
    asset->url = url;
    asset->duration = 0.5 * frames;
    asset->naturalWidth = 320;
    asset->naturalHeight = 240;
    for (int i = 0; i < frames; ++i)
    {
        auto frame = std::make_shared<DeviceCaptureDevice::Frame>();
        frame->width = 4 + i;
        frame->height = 2;
        frame->rowBytes = frame->width * 4;
        frame->bytes.assign((size_t)frame->rowBytes * 2, (uint8_t)i);
        asset->frames.push_back({0.5 * i, frame});
    }
    return asset;
}

class VideoPlayerTest : public testing::Test
{
protected:
    void TearDown() override { DeviceMediaAssets::Reset(); }
};
} // namespace

TEST_F(VideoPlayerTest, LoadingMakesThePlayerReadyOnce)
{
    VideoPlayer player;
    RecordingDelegate delegate;
    player.SetDelegate(&delegate);
    EXPECT_FALSE(player.LoadVideo("file:///missing.mp4"));
    EXPECT_FALSE(player.PlayToTexture()) << "not ready";
    DeviceMediaAssets::Add(Asset("file:///movie.mp4", 3));
    ASSERT_TRUE(player.LoadVideo("file:///movie.mp4"));
    EXPECT_TRUE(player.ReadyToPlay());
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_FLOAT_EQ(player.DurationSeconds(), 1.5f);
    EXPECT_EQ(player.VideoWidth(), 320);
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///movie.mp4"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://example.com/movie.mp4"));
    player.PlayerItemDidReachEnd();
    EXPECT_EQ(delegate.finished, 1);
    player.UnloadPlayer();
    EXPECT_FALSE(player.ReadyToPlay());
}

TEST_F(VideoPlayerTest, TheTexturePathStepsFramesByThePlayersTime)
{
    DeviceMediaAssets::Add(Asset("file:///movie.mp4", 3));
    VideoPlayer player;
    ASSERT_TRUE(player.LoadVideo("file:///movie.mp4"));
    ASSERT_TRUE(player.PlayToTexture());
    ASSERT_NE(player.Reader(), nullptr);
    EXPECT_TRUE(player.IsPlaying());

    struct Step
    {
        double time;
        int copies;     // frames read so far
        float width;    // the last sampled frame's width
    } steps[] = {
        {0.0, 0, 320},  // the player's time has not moved: nothing read
        {0.25, 2, 5},   // frames at 0 and 0.5 read; the one past the time shows
        {0.25, 2, 5},   // the same time reads nothing
        {0.5, 3, 6},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        player.Player()->SetCurrentTime(step.time);
        player.CurFrameTexture();
        EXPECT_EQ(player.Reader()->CopyCount(), step.copies);
        EXPECT_EQ(player.VideoWidth(), step.width);
    }
    // Past the last frame: 0, and the sampling state is released.
    player.Player()->SetCurrentTime(2.0);
    EXPECT_EQ(player.CurFrameTexture(), 0);
    EXPECT_FALSE(player.Reader()->IsReading());
}

TEST_F(VideoPlayerTest, ANetworkURLPlaysWithoutATexture)
{
    DeviceMediaAssets::Add(Asset("https://example.com/movie.mp4", 2));
    VideoPlayer player;
    ASSERT_TRUE(player.LoadVideo("https://example.com/movie.mp4"));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(player.PlayToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_TRUE(player.IsPlaying());
    player.Player()->SetCurrentTime(1.0);
    EXPECT_EQ(player.CurFrameTexture(), 0);
}

TEST_F(VideoPlayerTest, SeeksGoToWholeSecondsAndARouteChangeResumesOnce)
{
    DeviceMediaAssets::Add(Asset("file:///movie.mp4", 8));
    VideoPlayer player;
    ASSERT_TRUE(player.LoadVideo("file:///movie.mp4"));
    ASSERT_TRUE(player.PlayToTexture());
    struct Case { float seconds; double time; } cases[] = {{2.4f, 2.0}, {2.6f, 3.0}, {0.0f, 0.0}};
    for (const Case& c : cases)
    {
        player.SeekTo(c.seconds);
        EXPECT_EQ(player.Player()->CurrentTime(), c.time) << c.seconds;
    }
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    VideoPlayer::AudioRouteChanged();
    player.Player()->SetCurrentTime(0.1);
    player.CurFrameTexture();
    EXPECT_TRUE(player.IsPlaying()) << "the route change's pause is undone";
    EXPECT_FALSE(VideoPlayerRouteChangePending());
    player.Pause();
    player.Player()->SetCurrentTime(0.2);
    player.CurFrameTexture();
    EXPECT_FALSE(player.IsPlaying()) << "a later pause stays";
}
