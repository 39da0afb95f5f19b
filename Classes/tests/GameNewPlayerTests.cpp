// The game as a new player meets it, through the player and touch scripts:
// the introduction is tapped through on its drawn "Next" (and end) label,
// found in the written frames as the page's lowest line of white ink; a catch
// reaches stage 2; the settings' web page button opens the configured page in
// the play field, whose start-up scene (and its configuration holder) is gone;
// a restart finds stage 2 with the catcher in the same look; and a damaged
// record in the preferences file leaves the last good progress.
#include "Classes/tests/GameDataFolder.h"
#include "Classes/tests/PlayerFrame.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using F = DataFolderPlayField;
using S = DataFolderPlayFieldScreens;

std::string FrameFile(const std::string& folder, int n)
{
    char name[32];
    snprintf(name, sizeof(name), "/frame%05d.png", n);
    return folder + name;
}

bool Near(const uint8_t* a, const uint8_t* b, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance)
            return false;
    return true;
}

// Where a page's button label is drawn, in frame pixels. The page is the
// box of the colour at the frame's centre (the window's fill, which the text
// lines and the picture sit in); its ink is the near-white pixels inside the
// box, in bands of rows with a gap between them; the label is the lowest
// band's middle. False when the frame shows no window or no ink.
bool FindButtonLabel(const PlayerFrame& frame, int& x, int& y)
{
    const uint8_t* fill = frame.At(frame.width / 2, frame.height / 2);
    int left = frame.width, right = -1, top = frame.height, bottom = -1;
    for (int py = 0; py < frame.height; ++py)
        for (int px = 0; px < frame.width; ++px)
            if (Near(frame.At(px, py), fill, 2))
            {
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
    if (right - left < frame.width / 4 || bottom - top < frame.height / 8)
        return false;
    std::vector<int> inkRows;
    for (int py = top; py <= bottom; ++py)
        for (int px = left; px <= right; ++px)
        {
            const uint8_t* p = frame.At(px, py);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            {
                inkRows.push_back(py);
                break;
            }
        }
    if (inkRows.empty())
        return false;
    // The lowest band: rows of ink up from the last with gaps of a few rows at most.
    int bandBottom = inkRows.back(), bandTop = bandBottom;
    for (int i = int(inkRows.size()) - 2; i >= 0 && bandTop - inkRows[i] <= 3; --i)
        bandTop = inkRows[i];
    long sumX = 0, count = 0;
    for (int py = bandTop; py <= bandBottom; ++py)
        for (int px = left; px <= right; ++px)
        {
            const uint8_t* p = frame.At(px, py);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
                sumX += px, ++count;
        }
    x = int(sumX / count);
    y = (bandTop + bandBottom) / 2;
    return true;
}

// A tap of one finger at a frame pixel, in the touch script's points.
struct PixelTap
{
    int frame;
    int x, y;
};

void WritePixelTaps(const std::string& path, const std::vector<PixelTap>& taps, const std::vector<std::pair<int, Vector3f>>& fieldTaps)
{
    // The field taps in the game's own script form, then the pixel taps, in frame order.
    std::vector<std::pair<int, std::string>> lines;
    char line[128];
    auto add = [&](int frame, float xPoints, float yPoints) {
        snprintf(line, sizeof(line), "%d 0 began %g %g\n", frame, xPoints, yPoints);
        lines.push_back({frame, line});
        snprintf(line, sizeof(line), "%d 0 ended %g %g\n", frame + 2, xPoints, yPoints);
        lines.push_back({frame + 2, line});
    };
    for (const PixelTap& tap : taps)
        add(tap.frame, (tap.x + 0.5f) / kGamePixelsPerPoint, (tap.y + 0.5f) / kGamePixelsPerPoint);
    for (const auto& [frame, at] : fieldTaps)
    {
        float x = 0.0f, y = 0.0f;
        GameScreenPoint(at, x, y);
        add(frame, x, y);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The frames count from the play field's arrival.
    fprintf(file, "0 wait level %s\n", kPlayFieldLevel);
    for (const auto& entry : lines)
        fputs(entry.second.c_str(), file);
    fclose(file);
}

// The catcher's look as the frame shows it at the field's centre: the look
// whose frame colours (any state, either frame of its flipbook) times the lit
// colour come nearest the pixels round the centre, or -1 when none is within
// a few steps.
int CatcherLookAtCentre(const PlayerFrame& frame)
{
    const ColorRGBAf lit = F::LitColour();
    const float inside = F::kSpriteSize / 2 - 4.0f;
    const float offsets[][2] = {{0, inside}, {inside, inside}, {-inside, inside}, {inside, -inside}, {-inside, -inside}};
    int agreed = -2;
    for (const auto& offset : offsets)
    {
        int px = 0, py = 0;
        FieldPixel(frame.width, frame.height, offset[0], offset[1], px, py);
        const uint8_t* p = frame.At(px, py);
        int found = -1;
        for (int look = 0; look < F::kLooks && found < 0; ++look)
            for (int state = 0; state <= F::kStill && found < 0; ++state)
                for (int shown = 0; shown < F::kFrames && found < 0; ++shown)
                {
                    uint8_t rgba[4];
                    F::FrameColour(look, state, shown, rgba);
                    const float want[3] = {rgba[0] * lit.r, rgba[1] * lit.g, rgba[2] * lit.b};
                    bool match = true;
                    for (int c = 0; c < 3; ++c)
                        match = match && std::fabs(float(p[c]) - want[c]) <= 2.5f;
                    if (match)
                        found = look;
                }
        if (agreed == -2)
            agreed = found;
        else if (agreed != found)
            return -1;
    }
    return agreed;
}

std::string ReadText(const std::string& path)
{
    std::string text;
    ReadTestFile(path, text);
    return text;
}

// The field of these runs: one creature standing in the top left corner,
// where a finger reaches it once the introduction is read, a stage-up at its
// first pop, and the catcher standing at the field's centre, where a stage-up
// puts it too.
DataFolderOptions::PlayFieldOptions NewPlayerField()
{
    DataFolderOptions::PlayFieldOptions field = OneStandingCreature(Vector3f(-150.0f, 230.0f, 0.0f));
    field.introduction = true;
    field.catcherMin = field.catcherMax = Vector3f(0.0f, 0.0f, 0.0f);
    field.pointsPerPop = 10;
    return field;
}

const char kGoOn[] = "StoryController: the reader may go on";

// A run of `frames` frames of game time after the play field is in (a touch
// script of the taps, or of the wait alone), writing its frames there when
// a folder is given; the frame the field came in at goes to `in`.
std::string RunNewPlayer(const std::string& data, const std::string& root, int frames, const std::vector<PixelTap>& taps,
                         const std::vector<std::pair<int, Vector3f>>& fieldTaps, const std::string& framesFolder, long& in)
{
    TemporaryFolder script;
    WritePixelTaps(script.Path() + "/taps.txt", taps, fieldTaps);
    if (testing::Test::HasFatalFailure())
        return "";
    std::string options = "-frames " + std::to_string(frames) + " " + kGameStepOptions + " -touch-script '" + script.Path() +
                          "/taps.txt'";
    if (!framesFolder.empty())
        options += " -write-frames '" + framesFolder + "'";
    const std::string console = RunGamePlayer(data, root, options);
    in = FieldInFrame(console);
    EXPECT_GE(in, 0) << console;
    return console;
}
} // namespace

TEST(GameNewPlayer, TapsThroughTheIntroductionReachesStageTwoOpensTheWebPageAndKeepsItAll)
{
    const DataFolderOptions::PlayFieldOptions field = NewPlayerField();
    TemporaryFolder bundle;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;
    const std::string data = bundle.Path() + "/Data";
    // Each page lets the reader go on within 2 s of showing (its text at
    // twenty characters a second, then half a second), in game time counted
    // from the play field's arrival: each frame is a sixtieth of a second of
    // it, of the kit's clock too.
    const int kFirstTap = 150, kSecondTap = 300;

    // A first start left alone: where the first page draws its "Next".
    int nextX = 0, nextY = 0;
    {
        TemporaryFolder root, frames;
        long in = -1;
        const std::string console = RunNewPlayer(data, root.Path(), kFirstTap, {}, {}, frames.Path(), in);
        ASSERT_NE(console.find(kGoOn), std::string::npos) << console;
        PlayerFrame frame;
        ASSERT_TRUE(ReadPlayerFrame(FrameFile(frames.Path(), int(in) + kFirstTap), frame)) << console;
        ASSERT_TRUE(FindButtonLabel(frame, nextX, nextY)) << "no page with a button label\n" << console;
    }
    // A first start with a tap there: the second page, and where it draws its end label.
    int endX = 0, endY = 0;
    {
        TemporaryFolder root, frames;
        long in = -1;
        const std::string console =
            RunNewPlayer(data, root.Path(), kSecondTap, {{kFirstTap, nextX, nextY}}, {}, frames.Path(), in);
        if (HasFatalFailure())
            return;
        const size_t first = console.find(kGoOn);
        ASSERT_NE(first, std::string::npos) << console;
        ASSERT_NE(console.find(kGoOn, first + 1), std::string::npos) << "the tap on \"Next\" did not turn the page\n"
                                                                      << console;
        PlayerFrame frame;
        ASSERT_TRUE(ReadPlayerFrame(FrameFile(frames.Path(), int(in) + kSecondTap), frame)) << console;
        ASSERT_TRUE(FindButtonLabel(frame, endX, endY)) << "no second page with a button label\n" << console;
    }

    // The new player's whole first run: both labels tapped, then the creature
    // twice (caught, then dashed to: its pop brings stage 2, whose
    // celebration ends within 4 s), then the settings' web page button.
    TemporaryFolder root, frames;
    const int kCatch = kSecondTap + 60, kDash = kCatch + 60, kWebPage = kDash + 300, kFrames = kWebPage + 60;
    const S::Widget& webPage = S::WidgetOf("Web Page Button");
    long in = -1;
    const std::string first =
        RunNewPlayer(data, root.Path(), kFrames, {{kFirstTap, nextX, nextY}, {kSecondTap, endX, endY}},
                     {{kCatch, field.spawnMin}, {kDash, field.spawnMin}, {kWebPage, Vector3f(webPage.x, webPage.y, 0.0f)}},
                     frames.Path(), in);
    if (HasFatalFailure())
        return;
    const char* const expected[] = {
        "SaveDataController: a new save was created",
        "GameDirector: stage 1, 0 of 10 points",
        kGoOn,
        kGoOn,
        "GameDirector: stage 2",
        // The play field holds no configuration holder: the page is the active configuration's.
        "Utility stand-in: the web page https://qorta.example/game opens",
    };
    size_t at = 0;
    for (const char* line : expected)
    {
        const size_t found = first.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << first;
        if (found != std::string::npos)
            at = found + 1;
    }
    for (const char* refused : {"Exception", "no web page is set", "different serialization layout", "Could not open file"})
        EXPECT_EQ(first.find(refused), std::string::npos) << refused << "\n" << first;
    PlayerFrame lastFirst;
    ASSERT_TRUE(ReadPlayerFrame(FrameFile(frames.Path(), int(in) + kFrames), lastFirst)) << first;
    const int liveLook = CatcherLookAtCentre(lastFirst);
    EXPECT_EQ(liveLook, 2) << "the catcher after the stage-up\n" << first;

    // A restart: stage 2, and the catcher in the look it had.
    {
        TemporaryFolder again;
        const std::string second = RunNewPlayer(data, root.Path(), 90, {}, {}, again.Path(), in);
        EXPECT_NE(second.find("GameDirector: stage 2, 0 of 20 points"), std::string::npos) << second;
        EXPECT_EQ(second.find("a new save was created"), std::string::npos) << second;
        EXPECT_EQ(second.find(kGoOn), std::string::npos) << "the introduction was read\n" << second;
        PlayerFrame frame;
        ASSERT_TRUE(ReadPlayerFrame(FrameFile(again.Path(), int(in) + 90), frame)) << second;
        EXPECT_EQ(CatcherLookAtCentre(frame), liveLook) << "the catcher after the restart\n" << second;
    }

    // The record's line in the preferences file damaged: the next start reads
    // the last good progress, says so in one line, and the run after it finds
    // the record whole again.
    const std::string prefs = root.Path() + "/Library/Preferences/UserDefaults";
    std::string text = ReadText(prefs);
    const size_t key = text.find("\tplayerdata.txt\t");
    ASSERT_NE(key, std::string::npos) << text;
    const size_t value = key + std::string("\tplayerdata.txt\t").size();
    const size_t end = text.find('\n', value);
    ASSERT_GT(end, value + 40) << text;
    // Half the stored text replaced: no reader can make a record of it.
    for (size_t i = value + (end - value) / 4; i < value + 3 * (end - value) / 4; ++i)
        text[i] = 'A';
    {
        std::ofstream out(prefs, std::ios::binary | std::ios::trunc);
        out << text;
    }
    const std::string damaged = RunNewPlayer(data, root.Path(), 60, {}, {}, "", in);
    EXPECT_NE(damaged.find("SaveDataController: the save could not be read"), std::string::npos) << damaged;
    EXPECT_NE(damaged.find("the last good save (stage 2, 0 points) is read in its place"), std::string::npos) << damaged;
    EXPECT_NE(damaged.find("GameDirector: stage 2, 0 of 20 points"), std::string::npos) << damaged;
    EXPECT_EQ(damaged.find("a new save was created"), std::string::npos) << damaged;
    EXPECT_EQ(damaged.find("Exception"), std::string::npos) << damaged;
    const std::string after = RunNewPlayer(data, root.Path(), 30, {}, {}, "", in);
    EXPECT_NE(after.find("GameDirector: stage 2, 0 of 20 points"), std::string::npos) << after;
    EXPECT_EQ(after.find("could not be read"), std::string::npos) << after;

    // The record's key damaged, so the file no longer holds the record: its
    // copy is read, never a new save written over it.
    text = ReadText(prefs);
    const size_t name = text.find("\tplayerdata.txt\t");
    ASSERT_NE(name, std::string::npos) << text;
    text[name + std::string("\tplayerdata").size()] = '_';
    {
        std::ofstream out(prefs, std::ios::binary | std::ios::trunc);
        out << text;
    }
    const std::string lost = RunNewPlayer(data, root.Path(), 30, {}, {}, "", in);
    EXPECT_NE(lost.find("SaveDataController: the save is missing and the last good save (stage 2, 0 points) is read "
                        "in its place"),
              std::string::npos)
        << lost;
    EXPECT_NE(lost.find("GameDirector: stage 2, 0 of 20 points"), std::string::npos) << lost;
    EXPECT_EQ(lost.find("a new save was created"), std::string::npos) << lost;
}
