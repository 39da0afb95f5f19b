// Full-screen movies in the player program, as a game plays them: the demo's
// script asks for a movie the ffmpeg tool made (Handheld.PlayFullScreenMovie,
// fitted, cancel on input), and every frame the player writes while it shows
// holds the movie's frame of its time, sampled as the texture is drawn, against
// the tool's own decode; the movie plays to its end, or a scripted tap ends it.
#include "Classes/tests/DemoDataPlayerTest.h"
#include "Classes/tests/PlayerFrame.h"
#include "testing/MovieToolSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The player's frames: 320 x 568 points at 2 pixels a point.
const int kFrameWidth = 640, kFrameHeight = 1136;
// The two decodes match within their converters' rounding; the texture's
// filtering adds the GPU's weight rounding.
const int kFrameTolerance = 4;
const int kMovieRate = 30;
const double kMovieSeconds = 0.5;

// Where the fitted movie lies in the frame, in pixels, and its scale.
struct Placement
{
    double x0, y0, scale;
};

Placement FittedPlacement(int width, int height)
{
    const double scale = std::min(double(kFrameWidth) / width, double(kFrameHeight) / height);
    return Placement{(kFrameWidth - width * scale) / 2.0, (kFrameHeight - height * scale) / 2.0, scale};
}

// The reference frame's colour channel at a point in texels (centres at
// whole numbers), filtered linearly between its four nearest texels, the
// edges clamped.
double Filtered(const ToolMovieFrame& frame, int width, int height, double u, double v, int channel)
{
    const double fu = std::floor(u), fv = std::floor(v);
    const double au = u - fu, av = v - fv;
    auto texel = [&](double x, double y) {
        const int ix = std::clamp(int(x), 0, width - 1), iy = std::clamp(int(y), 0, height - 1);
        return double(frame.bgra[(size_t(iy) * size_t(width) + size_t(ix)) * 4 + size_t(channel)]);
    };
    return (1 - av) * ((1 - au) * texel(fu, fv) + au * texel(fu + 1, fv)) +
           av * ((1 - au) * texel(fu, fv + 1) + au * texel(fu + 1, fv + 1));
}

// The largest difference, in levels, between the written frame and the
// reference frame drawn fitted, over every column and every fourth row of
// the pixels whose centres lie inside the movie's outermost texel centres
// (the last columns included); where.
int WorstDifference(const PlayerFrame& written, const ToolMovieFrame& reference, int width, int height, int& worstX,
                    int& worstY)
{
    const Placement place = FittedPlacement(width, height);
    int worst = 0;
    for (int y = 0; y < kFrameHeight; y += 4)
    {
        const double v = (y + 0.5 - place.y0) / place.scale - 0.5;
        if (v < 0.0 || v > height - 1)
            continue;
        for (int x = 0; x < kFrameWidth; ++x)
        {
            const double u = (x + 0.5 - place.x0) / place.scale - 0.5;
            if (u < 0.0 || u > width - 1)
                continue;
            const uint8_t* p = written.At(x, y);
            // The frame is RGBA, the reference BGRA.
            for (int c = 0; c < 3; ++c)
            {
                const double want = Filtered(reference, width, height, u, v, 2 - c);
                const int difference = int(std::lround(std::abs(double(p[c]) - want)));
                if (difference > worst)
                {
                    worst = difference;
                    worstX = x;
                    worstY = y;
                }
            }
        }
    }
    return worst;
}

// A written frame shows the movie when the bars the fitting leaves are
// the movie's black background.
bool ShowsTheMovie(const PlayerFrame& frame, int width, int height)
{
    const Placement place = FittedPlacement(width, height);
    const int barRows = int(std::floor(place.y0)) - 1;
    if (barRows < 1)
        return false;
    for (int y : {0, barRows - 1, kFrameHeight - barRows})
        for (int x = 0; x < kFrameWidth; x += 16)
            if (frame.At(x, y)[0] > 2 || frame.At(x, y)[1] > 2 || frame.At(x, y)[2] > 2)
                return false;
    return true;
}

class FullScreenMoviePlayerTest : public DemoDataPlayerTest
{
protected:
    void SetUp() override
    {
        DataFolderOptions options;
        options.probeScripts = {"DemoFullScreenMovie"};
        WriteDemoData(options);
        std::filesystem::create_directories(m_Bundle / "Data/Raw");
        std::filesystem::create_directories(m_Root / "frames");
    }

    // Runs the player, writing its frames.
    int Run(const std::string& arguments, std::string& console)
    {
        return RunPlayer("-write-frames " + QuotedForShell(m_Root / "frames") + " " + arguments, console);
    }

    // The frames the player wrote, in order.
    std::vector<PlayerFrame> WrittenFrames()
    {
        std::vector<PlayerFrame> frames;
        for (int i = 0;; ++i)
        {
            char name[32];
            snprintf(name, sizeof(name), "frames/frame%05d.png", i);
            PlayerFrame frame;
            if (!std::filesystem::exists(m_Root / name) || !ReadPlayerFrame(m_Root / name, frame))
                break;
            frames.push_back(std::move(frame));
        }
        return frames;
    }

};
} // namespace

// Movies 328 wide (the converter once wrote past its rows) and 854 wide (it
// once left the last six columns unwritten) in H.264 play to their end: each
// movie frame shows for one display tick, within a few levels of the tool's
// decode in every column, and the player exits cleanly.
TEST_F(FullScreenMoviePlayerTest, MoviesOfCommonSizesPlayEveryFrameToTheirEnd)
{
    struct Size
    {
        int width, height;
    };
    for (const Size size : {Size{328, 240}, Size{854, 480}})
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const std::string movie = m_Bundle / "Data/Raw/movie.mp4";
        std::string error;
        ASSERT_TRUE(MakeToolMovie(movie, size.width, size.height, kMovieRate, kMovieSeconds,
                                  "-c:v libx264 -pix_fmt yuv420p -f mp4", error))
            << error;
        std::vector<ToolMovieFrame> reference;
        ASSERT_TRUE(DecodeToolMovie(movie, size.width, size.height, reference, error)) << error;
        ASSERT_EQ(reference.size(), 15u);
        std::filesystem::remove_all(m_Root / "frames");
        std::filesystem::create_directories(m_Root / "frames");

        std::string console;
        EXPECT_EQ(Run("-frames 24", console), 0) << console;
        EXPECT_NE(console.find("DemoFullScreenMovie asked for movie.mp4"), std::string::npos) << console;
        EXPECT_NE(console.find("DemoFullScreenMovie: the game runs again"), std::string::npos)
            << "the movie ended and the game went on\n" << console;
        const std::vector<PlayerFrame> frames = WrittenFrames();
        std::vector<size_t> movieFrames;
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].width == kFrameWidth && frames[i].height == kFrameHeight &&
                ShowsTheMovie(frames[i], size.width, size.height))
                movieFrames.push_back(i);
        // Shown from time 0 to the end of the last frame, a display tick (the
        // game's 30 frames a second) a movie frame.
        ASSERT_EQ(movieFrames.size(), reference.size()) << frames.size() << " frames written\n" << console;
        for (size_t j = 0; j < movieFrames.size(); ++j)
        {
            EXPECT_EQ(movieFrames[j], movieFrames[0] + j) << "the movie's frames follow each other";
            int x = 0, y = 0;
            const int worst = WorstDifference(frames[movieFrames[j]], reference[j], size.width, size.height, x, y);
            EXPECT_LE(worst, kFrameTolerance)
                << "written frame " << movieFrames[j] << " (movie frame " << j << ") is " << worst
                << " levels off at " << x << ", " << y;
        }
    }
}

// A cancel-on-input movie ends at a tap of the player's touch script, as at
// a real finger's: the tap lands on the movie's cancel view over the game, the
// movie stops at its end, and the game runs again long before the movie's.
TEST_F(FullScreenMoviePlayerTest, AScriptedTapCancelsTheMovie)
{
    const std::string movie = m_Bundle / "Data/Raw/movie.mp4";
    std::string error;
    ASSERT_TRUE(MakeToolMovie(movie, 328, 240, kMovieRate, kMovieSeconds, "-c:v libx264 -pix_fmt yuv420p -f mp4", error))
        << error;
    m_Root.WriteFile("tap.txt", "4 0 began 160 284\n5 0 ended 160 284\n");
    std::string console;
    EXPECT_EQ(Run("-frames 24 -touch-script " + QuotedForShell(m_Root / "tap.txt"), console), 0) << console;
    EXPECT_NE(console.find("DemoFullScreenMovie: the game runs again"), std::string::npos) << console;
    const std::vector<PlayerFrame> frames = WrittenFrames();
    ASSERT_GE(frames.size(), 20u) << console;
    std::vector<size_t> movieFrames;
    for (size_t i = 0; i < frames.size(); ++i)
        if (ShowsTheMovie(frames[i], 328, 240))
            movieFrames.push_back(i);
    ASSERT_FALSE(movieFrames.empty()) << "the movie showed before the tap";
    EXPECT_LE(movieFrames.back(), 5u) << "no movie frame after the tap's end";
    EXPECT_LT(movieFrames.size(), 15u) << "the movie did not play to its end";
}
