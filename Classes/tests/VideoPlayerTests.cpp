// The shell's video player over the headless device's assets: readiness,
// the texture path's frame stepping by the player's time, the end of the
// frames, movie files decoded and refused, network URLs, whole-second seeks
// and the audio-route resume.
#include "Classes/VideoPlayer.h"
#include "platform/ios/DeviceAssetReader.h"
#include "platform/ios/DeviceMovieWriter.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Drives the video player over two kinds of asset: ones made in memory by Asset and registered
// under a URL, and movie files written to a temporary folder and decoded. Nothing plays in real
// time: a test sets the player's time by hand and calls CurFrameTexture, which reads frames up to
// that time, and the reader's copy count shows how many were taken. RecordingDelegate counts what
// the player reports back. Registered assets are shared by the whole process and are dropped after
// each test.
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
    // Each frame lasts half a second: 3 frames give 1.5 seconds, with the last one starting at
    // 1.0.
    asset->duration = 0.5 * frames;
    // Far from the frames' own widths of 4 and up, so a video width of 320 means that no frame has
    // been sampled yet.
    asset->naturalWidth = 320;
    asset->naturalHeight = 240;
    for (int i = 0; i < frames; ++i)
    {
        auto frame = std::make_shared<DeviceCaptureDevice::Frame>();
        frame->width = 4 + i;
        frame->height = 2;
        frame->rowBytes = frame->width * 4;
        // Two rows of four bytes a pixel: frame 1 is 5 wide, so a row takes 20 bytes and the frame
        // holds 40 bytes of value 1.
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
    // Readiness is reported while LoadVideo runs, so the delegate has to be in place before it.
    player.SetDelegate(&delegate);
    EXPECT_FALSE(player.LoadVideo("https://example.com/missing.mp4")) << "no asset for the URL";
    EXPECT_FALSE(player.PlayToTexture()) << "not ready";
    DeviceMediaAssets::Add(Asset("file:///movie.mp4", 3));
    ASSERT_TRUE(player.LoadVideo("file:///movie.mp4"));
    EXPECT_TRUE(player.ReadyToPlay());
    // One report in all: the failed load above told the delegate nothing.
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_FLOAT_EQ(player.DurationSeconds(), 1.5f);
    EXPECT_EQ(player.VideoWidth(), 320);
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///movie.mp4"));
    // A network URL is turned down for the texture path, while loading and plain playback still
    // work for it, as a later test shows.
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://example.com/movie.mp4"));
    // Called directly, standing for the system's notice that the item has ended; the player's time
    // has not moved.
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
        // Reading goes on until a frame lies past the time. At 0.25 that takes the frames at 0 and
        // 0.5, the second being 5 wide. At 0.5 the frame held is no longer past the time, so the
        // one at 1.0, 6 wide, is read as well.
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
    // The three frames were used up at 0.5, so there is nothing left to move on to.
    EXPECT_EQ(player.CurFrameTexture(), 0);
    EXPECT_FALSE(player.Reader()->IsReading());
}

TEST_F(VideoPlayerTest, ANetworkURLPlaysWithoutATexture)
{
    DeviceMediaAssets::Add(Asset("https://example.com/movie.mp4", 2));
    VideoPlayer player;
    ASSERT_TRUE(player.LoadVideo("https://example.com/movie.mp4"));
    testing::internal::CaptureStdout();
    // The refused texture is only printed: the call still succeeds and the movie plays.
    EXPECT_TRUE(player.PlayToTexture());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_TRUE(player.IsPlaying());
    // The time moves, so a player with a reader would have had a frame to read here.
    player.Player()->SetCurrentTime(1.0);
    EXPECT_EQ(player.CurFrameTexture(), 0);
}

TEST_F(VideoPlayerTest, SeeksGoToWholeSecondsAndARouteChangeResumesOnce)
{
    // Eight frames last 4 seconds, which keeps the seek to 3.0 inside the movie.
    DeviceMediaAssets::Add(Asset("file:///movie.mp4", 8));
    VideoPlayer player;
    ASSERT_TRUE(player.LoadVideo("file:///movie.mp4"));
    ASSERT_TRUE(player.PlayToTexture());
    // Seeks round to the nearest second instead of cutting off: 2.4 goes to 2, 2.6 to 3.
    struct Case { float seconds; double time; } cases[] = {{2.4f, 2.0}, {2.6f, 3.0}, {0.0f, 0.0}};
    for (const Case& c : cases)
    {
        player.SeekTo(c.seconds);
        EXPECT_EQ(player.Player()->CurrentTime(), c.time) << c.seconds;
    }
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    // The change is told to the class, not to a player. It stays pending until CurFrameTexture
    // next runs with a new time, which resumes playback and clears it, so the second pause below
    // holds.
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

namespace
{
// Three frames at 10 a second, of the writer's size.
std::string WriteMovie(const std::string& path)
{
    std::string error;
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(WriteSolidDeviceMovie(path, DeviceMovieWriterSettings(), {{0, 90, 200}, {60, 90, 200}, {120, 90, 200}},
                                      error))
        << error;
    return "file://" + path;
}
} // namespace

TEST_F(VideoPlayerTest, AMovieFilePlaysItsDecodedFramesByThePlayersTime)
{
    TemporaryFolder folder;
    const std::string url = WriteMovie(folder.Path() + "/clip.mp4");
    VideoPlayer player;
    RecordingDelegate delegate;
    player.SetDelegate(&delegate);
    ASSERT_TRUE(player.LoadVideo(url));
    ASSERT_TRUE(player.ReadyToPlay());
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_NEAR(player.DurationSeconds(), 0.3f, 1e-5f);
    EXPECT_EQ(player.VideoWidth(), 64);
    EXPECT_EQ(player.VideoHeight(), 32);
    ASSERT_TRUE(player.PlayToTexture());
    ASSERT_NE(player.Reader(), nullptr);
    struct Step
    {
        double time;
        // Frames lie at 0, 0.1 and 0.2. At 0.05 the first two are read, at 0.15 the third; at 0.25
        // none is left, so the count stays at 3.
        int copies;
    } steps[] = {{0.05, 2}, {0.05, 2}, {0.15, 3}, {0.25, 3}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        player.Player()->SetCurrentTime(step.time);
        player.CurFrameTexture();
        EXPECT_EQ(player.Reader()->CopyCount(), step.copies);
    }
    player.Player()->SetCurrentTime(1.0);
    EXPECT_EQ(player.CurFrameTexture(), 0) << "past the last frame";
    EXPECT_FALSE(player.Reader()->IsReading());
    // Running out of frames is a normal end, not a reading error.
    EXPECT_EQ(player.Reader()->Error(), "");
}

TEST_F(VideoPlayerTest, AFileThatIsNotAMovieOrIsCutShortIsReportedAndNeverReady)
{
    TemporaryFolder folder;
    const std::string movie = folder.Path() + "/clip.mp4";
    WriteMovie(movie);
    std::string bytes;
    ASSERT_TRUE(ReadTestFile(movie, bytes));
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"notes.mp4", "A text file, not a movie.", "it is not a movie (no QuickTime or MPEG-4 movie header)"},
        {"cut.mp4", bytes.substr(0, bytes.size() - 10), "the movie is cut short: the file ends inside its \"mdat\" box"},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder.Path() + "/" + c.name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadVideo opens it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        VideoPlayer player;
        RecordingDelegate delegate;
        player.SetDelegate(&delegate);
        // The message is printed during LoadVideo, so capturing has to start before the call.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(player.LoadVideo("file://" + path)) << "a file URL always makes an asset";
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[prepareAsset]Error: Cannot play file://" + path + ": " + c.reason + "\n");
        EXPECT_FALSE(player.ReadyToPlay()) << c.name;
        EXPECT_EQ(delegate.ready, 0) << c.name;
        EXPECT_FALSE(player.PlayToTexture()) << c.name;
    }
    VideoPlayer player;
    testing::internal::CaptureStdout();
    // A missing file still counts as loaded, like the unreadable ones above: the failure shows in
    // the message.
    EXPECT_TRUE(player.LoadVideo("file://" + folder.Path() + "/missing.mp4"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[prepareAsset]Error: Cannot play file://" + folder.Path() +
                                                          "/missing.mp4: the file cannot be opened: No such file or directory\n");
}
