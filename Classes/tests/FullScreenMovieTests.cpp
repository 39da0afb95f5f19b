// Full-screen movies over the headless movie player: the request's path
// rules, the pause while a movie shows, its frames by its time, the movie's
// view placement, and the ways a movie ends, also when its file is no movie.
#include "Classes/FullScreenMovie.h"
#include "Classes/FullScreenMovieView.h"
#include "Classes/QortaViewControllers.h"
#include "Classes/tests/PauseStateFixture.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceMoviePlayer.h"
#include "platform/ios/DeviceMovieWriter.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/time/PlayerPause.h"

#include "testing/FileTestSupport.h"
#include "testing/MovieToolSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Red, green, blue, alpha in bytes. The player holds its background as floats, so the 255 here is
// read back as 1.0 in the tests.
const uint8_t kRed[4] = {255, 0, 0, 255};
// The frames of the bundle's movies, 10 a second.
const std::vector<DeviceMovieColour> kMovieColours = {{200, 40, 40}, {40, 180, 60}, {50, 70, 210}};

// Each test gets its own window and a temporary bundle holding two playable movies. The bundle
// path, the run loop and the presented controller are reached through static calls, so they
// outlast a test and `TearDown` has to put them back.
class FullScreenMovieTest : public PauseStateTest
{
protected:
    void SetUp() override
    {
        PauseStateTest::SetUp();
        m_Window.SetRootViewController(&m_Root);
        m_Window.MakeKeyAndVisible();
        // Saved before it is replaced: the bundle path is shared by the whole process, and tests
        // after this one need the old value.
        m_OldBundle = DeviceContainer::BundlePath();
        DeviceContainer::SetBundlePath(m_Bundle.Path());
        // `mkdir` makes one level at a time, so `Data` has to come before `Data/Raw`. A failure
        // here shows up below, when the movies cannot be written.
        mkdir((m_Bundle.Path() + "/Data").c_str(), 0755);
        mkdir((m_Bundle.Path() + "/Data/Raw").c_str(), 0755);
        std::string error;
        // Two names, so that a test can tell a dropped second request from one that replaced the
        // first. A failed assertion in here skips the test's body, but `TearDown` still runs.
        for (const char* name : {"intro.mp4", "other.mp4"})
            ASSERT_TRUE(WriteSolidDeviceMovie(RawPath(name), DeviceMovieWriterSettings(), kMovieColours, error))
                << error;
    }
    void TearDown() override
    {
        // Some tests end with their movie still playing, so the movie's state is cleared here,
        // while the fixture's window and root controller still exist.
        ResetFullScreenMovieForTests();
        // The refusal is a static switch; left on, it would make the movies of later tests fail
        // too.
        DeviceMoviePlayerViewController::SetRefusesPlayers(false);
        DeviceRunLoop::Reset();
        DeviceContainer::SetBundlePath(m_OldBundle);
        PauseStateTest::TearDown();
    }

    // The place a bare file name in a request leads to, so a file written here is found by `Play`
    // with the same name.
    std::string RawPath(const std::string& name) const { return m_Bundle.Path() + "/Data/Raw/" + name; }

    // The index of the movie colour the player's frame shows; -1 for none.
    static int ShownColour(const DeviceMoviePlayer& player)
    {
        // No frame gives -1, while a frame of some other colour gives -2, so a failing test tells
        // an empty player from a wrong picture.
        const auto& frame = player.CurrentFrame();
        if (frame == nullptr)
            return -1;
        // The middle pixel, four bytes each in the order blue, green, red, alpha. The row offset
        // uses `rowBytes`, since a row may be longer than its pixels: in a 64 x 64 frame with rows
        // of 256 bytes the offset is 32 * 256 + 32 * 4 = 8320.
        const uint8_t* p = &frame->bytes[size_t(frame->height / 2) * size_t(frame->rowBytes) + size_t(frame->width / 2) * 4];
        // Six levels of slack allow for small colour changes on the way through the movie file.
        // The three colours differ by far more than that, so at most one can match.
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[2] - kMovieColours[i].r) <= 6 && std::abs(p[1] - kMovieColours[i].g) <= 6 &&
                std::abs(p[0] - kMovieColours[i].b) <= 6)
                return i;
        return -2;
    }

    // The path goes in with its length, not as a terminated string. The last argument is the
    // scaling mode, which the tests read back from the player as 1.
    static bool Play(const std::string& path, int controlMode = 0)
    {
        return PlayFullScreenMovie(path.data(), path.size(), kRed, controlMode, 1);
    }

    // Null when no movie is presented, so callers assert on it before use. The pointer is only
    // borrowed from the presented controller, and the tests leave it alone once the movie has
    // ended.
    static DeviceMoviePlayer* ShownPlayer()
    {
        DeviceMoviePlayerViewController* shown = DeviceMoviePlayerViewController::Presented();
        return shown != nullptr ? shown->MoviePlayer() : nullptr;
    }

    // Declared before the window, which keeps a pointer to it: members are destroyed in reverse
    // order, so the window goes first.
    DeviceViewController m_Root;
    DeviceWindow m_Window{DeviceScreen::Main()};
    TemporaryFolder m_Bundle;
    std::string m_OldBundle;
};

TEST(MovieRequest, PathsBecomeBundleFilesOrStayURLs)
{
    struct Case { const char* text; bool isURL; const char* location; };
    // Relative names land in `Data/Raw`, a leading slash is kept, and URLs pass unchanged. A `..`
    // path component gives an empty location even where the path would stay inside the folder, as
    // in `movies/../intro.mp4`; two dots within a name, as in `a..b.mp4`, are fine.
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
    // The length covers all 14 characters, past the embedded NUL. Measured with `strlen` the text
    // would end after 9 and pass as `intro.mp4`; with its full length it is refused.
    const char withNul[] = "intro.mp4\0.txt";
    EXPECT_EQ(MovieLocationFromRequest(withNul, sizeof(withNul) - 1, false), "");

    // There is no fixture here to restore the path, so the test does it itself. The checks in
    // between are `EXPECT`s, which do not return early and skip the restore.
    const std::string bundle = DeviceContainer::BundlePath();
    DeviceContainer::SetBundlePath("/bundle/Game.app");
    EXPECT_EQ(MovieURLFromPath("Data/Raw/intro.mp4", false), "file:///bundle/Game.app/Data/Raw/intro.mp4");
    // A leading slash means the bundle's own root, not the root of the file system.
    EXPECT_EQ(MovieURLFromPath("/intro.mp4", false), "file:///bundle/Game.app/intro.mp4");
    EXPECT_EQ(MovieURLFromPath("rtsp://host/a", true), "rtsp://host/a");
    DeviceContainer::SetBundlePath(bundle);
}

TEST_F(FullScreenMovieTest, AMoviePausesTheGameShowsAfterTheFrameAndResumesItWhenItEnds)
{
    EXPECT_TRUE(Play("intro.mp4"));
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    // The pause is taken within the request itself, but the view appears only on the next run loop
    // turn, so no game frame runs in between.
    EXPECT_EQ(GetPlayerPause(), 2) << "paused at once";
    EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr) << "shown on the next turn";
    DeviceRunLoop::RunOneTurn();
    DeviceMoviePlayer* player = ShownPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->ContentURL().find("/Data/Raw/intro.mp4"), std::string::npos);
    EXPECT_EQ(player->backgroundColor[0], 1.0f);
    EXPECT_EQ(player->backgroundColor[1], 0.0f);
    // Control mode 0, the default of `Play`, maps to style 2; the numbers of the two scales
    // differ.
    EXPECT_EQ(player->controlStyle, 2);
    EXPECT_EQ(player->scalingMode, 1);
    EXPECT_TRUE(player->IsPlaying());

    // The dropped request also returns true, so the result does not tell whether a movie started.
    // The unchanged player pointer below does.
    EXPECT_TRUE(Play("other.mp4")) << "a second request is dropped";
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ(ShownPlayer(), player);

    // The count is 2 because the start was the first play call and the route change made the
    // second. The picture is still colour 0, as nothing has advanced the time.
    DeviceMoviePlayerViewController::PostAudioRouteChange();
    EXPECT_EQ(player->PlayCount(), 2) << "a route change plays on";
    EXPECT_EQ(ShownColour(*player), 0) << "the movie file's first frame";

    // Finishing takes effect inside this call: the context, the view and the pause are all gone
    // before another turn runs.
    player->Finish();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr);
    EXPECT_EQ(GetPlayerPause(), 0) << "the movie's view went: the game runs";
    DeviceRunLoop::RunOneTurn();
}

TEST_F(FullScreenMovieTest, ControlModesChooseTheControlsAndCancelOnInputEndsOnATouch)
{
    struct Case { int mode; int style; bool cancel; };
    // Modes 2 and 3 both hide the controls with style 0; only the cancel view tells them apart.
    // Every pass has to end its movie, or the next pass's request would be dropped.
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
            // Asserted first, because `back()` on an empty list is undefined.
            ASSERT_FALSE(m_Window.Subviews().empty());
            EXPECT_EQ(m_Window.Subviews().back(), context->AuxView()) << "on top of everything";
            // An empty set of touches is enough: the end of a touch cancels the movie, wherever it
            // was.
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
    // Stops the movie while the stream's failed load is still queued. The turn further down checks
    // that this late result neither revives the movie nor disturbs the pause.
    StopFullScreenMovie();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr);
    StopFullScreenMovie(); // none playing: nothing happens
    // The stream's failed load was due on this turn: its player is gone.
    DeviceRunLoop::RunOneTurn();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(GetPlayerPause(), 0);
}

TEST_F(FullScreenMovieTest, TheMovieShowsTheFrameOfItsTimeAndEndsAtItsDuration)
{
    Play("intro.mp4");
    DeviceRunLoop::RunOneTurn();
    DeviceMoviePlayer* player = ShownPlayer();
    ASSERT_NE(player, nullptr);
    // Three frames at 10 a second.
    EXPECT_NEAR(player->Duration(), 0.3, 1e-6);
    EXPECT_EQ(ShownColour(*player), 0) << "the first frame shows at once";
    // Display ticks of 1/60 s: each frame of 1/10 s shows for six of them.
    std::vector<int> shown;
    // The bound keeps a movie that never ends from hanging the test. The colour is noted before
    // each advance, so entry n belongs to time n/60 s: entry 6, at 0.1 s, is the first to show
    // colour 1, and the 18th advance reaches 0.3 s and ends the movie.
    for (int tick = 0; tick < 100; ++tick)
    {
        shown.push_back(ShownColour(*player));
        if (player->AdvancePlayback(1.0 / 60.0))
            break;
    }
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(MoviePlayerContext::IsPlaying()) << "the end finished the movie";
    EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr);
    EXPECT_EQ(GetPlayerPause(), 0) << "and the game runs";
    DeviceRunLoop::RunOneTurn();
}

// Movies the ffmpeg tool makes (128 x 64: smaller, its pattern repeats
// frames) whose first frame is not at time 0 (video
// from 2 s; fragmented H.264 with B-frames), and one whose track header says
// it lasts half as long as its frames: display ticks of 1/60 s show each of
// the 30 frames from its time counted from the first frame, and the movie
// ends only after its last frame has shown.
TEST_F(FullScreenMovieTest, EveryFrameShowsAtItsTimeFromTheStreamsStart)
{
    struct Case
    {
        const char* name;
        const char* options;
        bool halvedTrackHeader;
    };
    const Case cases[] = {
        {"video from 2 s", kToolMovieVideoFrom2s, false},
        {"fragmented with B-frames", kToolMovieFragmentedWithBFrames, false},
        {"track header of half its frames' time", "-c:v libx264 -pix_fmt yuv420p -f mp4", true},
    };
    const double kTick = 1.0 / 60.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = RawPath("tool.mp4");
        std::string error;
        ASSERT_TRUE(MakeToolMovie(path, 128, 64, 30, 1.0, c.options, error)) << error;
        std::vector<ToolMovieFrame> reference;
        ASSERT_TRUE(DecodeToolMovie(path, 128, 64, reference, error)) << error;
        ASSERT_EQ(reference.size(), 30u);
        double duration = 1.0;
        // Halves the duration in place, keeping the file's length, so the frame data stays where
        // the movie's tables say it is.
        if (c.halvedTrackHeader)
        {
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            // The media header: version and flags, two dates, the time scale, the duration.
            const size_t header = bytes.find("mdhd");
            ASSERT_NE(header, std::string::npos);
            // Version 1 headers hold wider dates, which would move the duration away from the
            // offset used below.
            ASSERT_EQ(bytes[header + 4], 0) << "a version 0 header";
            // Counted from the box's name: 4 bytes of name, 4 of version and flags, 8 of dates and
            // 4 of time scale make 20. The field is big-endian, so it is taken apart and rebuilt
            // by hand; 15360 (00 00 3C 00) would become 7680 (00 00 1E 00).
            uint8_t* field = reinterpret_cast<uint8_t*>(&bytes[header + 20]);
            const uint32_t length = (uint32_t(field[0]) << 24 | uint32_t(field[1]) << 16 | uint32_t(field[2]) << 8 | field[3]) / 2;
            for (int i = 0; i < 4; ++i)
                field[i] = uint8_t(length >> (24 - 8 * i));
            // The temporary stream is closed at the end of this statement, so the whole file is on
            // disk before the movie is opened.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            duration = 0.5;
        }

        ASSERT_TRUE(Play("tool.mp4"));
        DeviceRunLoop::RunOneTurn();
        DeviceMoviePlayer* player = ShownPlayer();
        ASSERT_NE(player, nullptr);
        // The player reports the header's duration, 0.5 s in the halved case, although its frames
        // run on for 1 s.
        EXPECT_NEAR(player->Duration(), duration, 1e-3);
        // The reference frame the player shows: the closest one (by a sample
        // of its bytes; neighbouring frames differ all over).
        auto shownFrame = [&] {
            const auto& frame = player->CurrentFrame();
            int best = -1;
            long bestDifference = 0;
            // Without a frame the loop does not run and the result stays -1, which matches no
            // expected index.
            for (size_t i = 0; frame != nullptr && i < reference.size(); ++i)
            {
                long difference = 0;
                // A step of 7 shares no factor with the 4 bytes of a pixel, so the sample visits
                // all the channels in turn.
                for (size_t b = 0; b < frame->bytes.size() && b < reference[i].bgra.size(); b += 7)
                    difference += std::abs(frame->bytes[b] - reference[i].bgra[b]);
                if (best < 0 || difference < bestDifference)
                {
                    best = int(i);
                    bestDifference = difference;
                }
            }
            return best;
        };
        std::vector<int> shown, expected;
        bool ended = false;
        for (int tick = 0; tick < 200 && !ended; ++tick)
        {
            shown.push_back(shownFrame());
            // The last frame whose time has come. Frames lie 1/30 s apart, so each is due for two
            // ticks; the small allowance lets frame 1 count at tick 2, where both times are 1/30 s
            // but may round differently.
            int due = 0;
            while (due + 1 < int(reference.size()) && reference[size_t(due) + 1].time <= tick * kTick + 1e-6)
                ++due;
            expected.push_back(due);
            ended = player->AdvancePlayback(kTick);
            // The movie has to stop once both conditions hold. With the halved header, frame 29 is
            // first due at tick 58 (29/30 s), already past 0.5 s, so the advance of that very tick
            // must end it; passing 0.5 s alone must not.
            if (!ended && due == int(reference.size()) - 1 && (tick + 1) * kTick >= duration + 1e-6)
                ADD_FAILURE() << "the last frame has shown and the track has ended, but the movie plays on";
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(shown.back(), 29) << "the last frame shows before the end";
        EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr);
        DeviceRunLoop::RunOneTurn();
    }
}

TEST_F(FullScreenMovieTest, APausedMovieKeepsItsFrameAndTime)
{
    Play("intro.mp4");
    DeviceRunLoop::RunOneTurn();
    DeviceMoviePlayer* player = ShownPlayer();
    ASSERT_NE(player, nullptr);
    // 0.15 s lies within the second frame, which shows from 0.1 to 0.2 s.
    player->AdvancePlayback(0.15);
    player->Pause();
    // A full second would run far past the 0.3 s end if the pause did not hold.
    EXPECT_FALSE(player->AdvancePlayback(1.0));
    // Exact equality works because the time was reached in a single step from zero.
    EXPECT_EQ(player->CurrentPlaybackTime(), 0.15);
    EXPECT_EQ(ShownColour(*player), 1);
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
}

TEST_F(FullScreenMovieTest, AFileThatIsNoMovieIsLoggedAndEndsOnTheNextTurn)
{
    std::string movie;
    ASSERT_TRUE(ReadTestFile(RawPath("intro.mp4"), movie));
    // Empty bytes mean that the file is not written at all, which makes the missing-file case. The
    // cut movie is a good one without its last 8 bytes.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"notes.mp4", "Not a movie at all.", "it is not a movie (no QuickTime or MPEG-4 movie header)"},
        {"cut.mp4", movie.substr(0, movie.size() - 8), "the movie is cut short: the file ends inside its \"mdat\" box"},
        {"missing.mp4", "", "the file cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases)
    {
        if (!c.bytes.empty())
            std::ofstream(RawPath(c.name), std::ios::binary) << c.bytes;
        Play(c.name);
        // Capturing begins after the request, so the comparison covers just the turn that opens
        // the file, and it allows no second message.
        testing::internal::CaptureStderr();
        DeviceRunLoop::RunOneTurn();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Movie file://" + RawPath(c.name) + " cannot be played: " + c.reason + "\n");
        ASSERT_NE(ShownPlayer(), nullptr) << c.name;
        EXPECT_EQ(ShownPlayer()->CurrentFrame(), nullptr) << c.name;
        EXPECT_FALSE(ShownPlayer()->AdvancePlayback(0.5)) << "nothing to play: " << c.name;
        // The failure takes two turns: the first presents a player without a frame and logs the
        // reason, the second ends the movie and lets the game run.
        EXPECT_TRUE(MoviePlayerContext::IsPlaying()) << c.name;
        DeviceRunLoop::RunOneTurn();
        EXPECT_FALSE(MoviePlayerContext::IsPlaying()) << "ended as a failed load ends: " << c.name;
        EXPECT_EQ(DeviceMoviePlayerViewController::Presented(), nullptr) << c.name;
        EXPECT_EQ(GetPlayerPause(), 0) << c.name;
        DeviceRunLoop::RunOneTurn();
    }
}

TEST(MovieView, ScalingModesPlaceTheFrameInTheTarget)
{
    struct Case
    {
        int mode;
        MovieFrameRect rect;
    } cases[] = {
        {0, {160, 400, 320, 160}}, // its size times the display's scale of 2
        {1, {0, 320, 640, 320}},   // as wide as the target, bars above and below
        {2, {-640, 0, 1920, 960}}, // as high as the target, cut at the sides
        {3, {0, 0, 640, 960}},
    };
    for (const Case& c : cases)
    {
        // The frame is 160 x 80 in a 640 x 960 target, so fitting the width scales by 4 and
        // fitting the height by 12. Mode 1 takes 4 (640 x 320, 320 down), mode 2 takes 12 (1920 x
        // 960, starting at (640 - 1920) / 2 = -640), and mode 3 takes each on its own axis.
        const MovieFrameRect r = PlaceMovieFrame(c.mode, 160, 80, 640, 960, 2.0f);
        EXPECT_FLOAT_EQ(r.x, c.rect.x) << c.mode;
        EXPECT_FLOAT_EQ(r.y, c.rect.y) << c.mode;
        EXPECT_FLOAT_EQ(r.width, c.rect.width) << c.mode;
        EXPECT_FLOAT_EQ(r.height, c.rect.height) << c.mode;
    }
}

TEST_F(FullScreenMovieTest, AMovieThatCannotBeMadeEndsAtOnceAndTheGameRuns)
{
    DeviceMoviePlayerViewController::SetRefusesPlayers(true);
    Play("intro.mp4");
    // The game is paused before anyone knows that the player will be refused, so the failing turn
    // has to undo the pause itself.
    EXPECT_EQ(GetPlayerPause(), 2);
    DeviceRunLoop::RunOneTurn();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(GetPlayerPause(), 0);
    DeviceMoviePlayerViewController::SetRefusesPlayers(false);
    // Shows that the failed attempt left no playing context behind, which would have dropped this
    // request.
    Play("intro.mp4");
    DeviceRunLoop::RunOneTurn();
    EXPECT_NE(ShownPlayer(), nullptr) << "the next request plays";
}

TEST_F(FullScreenMovieTest, RefusedPathsChangeNothing)
{
    for (const char* path : {"", "../secret.mp4", "a/../../b.mp4"})
    {
        // A refused path still returns true, and no turn is run before the checks: the refusal
        // happens within the request, before any pause is taken.
        EXPECT_TRUE(Play(path)) << path;
        EXPECT_FALSE(MoviePlayerContext::IsPlaying()) << path;
        EXPECT_EQ(GetPlayerPause(), 0) << path;
    }
}
} // namespace
