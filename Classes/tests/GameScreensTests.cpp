// What a player of the game sees and hears, through the player: each sprite
// widget of the play field's screens in its atlas sprite in front of the
// field (and of the creatures), the catcher back in its lit colour after a
// stage-up, and the catch's sound in the mix the WAV output writes.
#include "Classes/tests/GameDataFolder.h"
#include "Classes/tests/GlyphCoverage.h"
#include "Classes/tests/PlayerFrame.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using S = DataFolderPlayFieldScreens;

// The sprite's texel colour times the widget's tint.
ColorRGBAf Shown(const char* sprite, float tint = 1.0f)
{
    uint8_t rgba[4];
    const int index = S::SpriteIndex(sprite);
    EXPECT_GE(index, 0) << sprite;
    S::SpriteColour(index, rgba);
    return ColorRGBAf(rgba[0] / 255.0f * tint, rgba[1] / 255.0f * tint, rgba[2] / 255.0f * tint, 1.0f);
}

// A probe inside a widget of the table: its parent's place on the field
// (the table gives the widget's own under it), an offset from the widget's
// centre, and the sprite and tint seen there.
struct Probe
{
    const char* widget;
    float parentX, parentY;
    float dx, dy;
    const char* sprite;
    float tint;
};

void ExpectProbes(const PlayerFrame& frame, const std::vector<Probe>& probes, const std::string& console)
{
    for (const Probe& probe : probes)
    {
        const S::Widget& widget = S::WidgetOf(probe.widget);
        // Well inside the widget, away from its outline.
        ASSERT_LT(std::fabs(probe.dx), widget.width / 2 - 4) << probe.widget;
        ASSERT_LT(std::fabs(probe.dy), widget.height / 2 - 4) << probe.widget;
        int px = 0, py = 0;
        FieldPixel(frame.width, frame.height, probe.parentX + widget.x + probe.dx, probe.parentY + widget.y + probe.dy, px,
                   py);
        ASSERT_TRUE(px >= 0 && py >= 0 && px < frame.width && py < frame.height) << probe.widget;
        ExpectFramePixel(frame, px, py, Shown(probe.sprite, probe.tint), probe.widget);
    }
    if (testing::Test::HasFailure())
        ADD_FAILURE() << console;
}

// One creature standing in the top left corner, clear of every screen
// widget's probe, and the catcher standing at its own point.
DataFolderOptions::PlayFieldOptions StandingField(bool introduction)
{
    DataFolderOptions::PlayFieldOptions field = OneStandingCreature(Vector3f(-150.0f, 230.0f, 0.0f));
    field.catcherMin = field.catcherMax = Vector3f(150.0f, 150.0f, 0.0f);
    field.introduction = introduction;
    return field;
}

std::string FramePath(const std::string& folder, int n)
{
    char name[32];
    snprintf(name, sizeof(name), "/frame%05d.png", n);
    return folder + name;
}

// Runs the game until `frames` frames of a sixtieth of a second of game time
// after the play field is in, however long its load took, writing its frames
// to `written`; `last` is the frame number to read then (0 when the field
// never came in). Returns the console.
std::string RunPastTheField(const std::string& data, const std::string& root, int frames, const std::string& written,
                            int& last)
{
    TemporaryFolder script;
    const std::string wait = script.Path() + "/wait.txt";
    last = 0;
    WriteGameTaps(wait, {}, kPlayFieldLevel);
    if (testing::Test::HasFatalFailure())
        return "";
    const std::string console =
        RunGamePlayer(data, root,
                      "-frames " + std::to_string(frames) + " " + kGameStepOptions + " -touch-script '" + wait +
                          "' -write-frames '" + written + "'");
    const long in = FieldInFrame(console);
    EXPECT_GE(in, 0) << console;
    if (in >= 0)
        last = int(in) + frames;
    return console;
}

// Runs the field for `frames` frames of a sixtieth of a second of game time
// after the play field is in, with two taps on its spawn point (at 1 s and
// 2 s: the creature is caught a quarter second after the first, the dash
// after the second ends in the pop) and reads the last frame; returns the
// console.
std::string RunTwoTaps(const DataFolderOptions::PlayFieldOptions& field, int frames, PlayerFrame& frame)
{
    TemporaryFolder bundle, root, written, script;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (testing::Test::HasFatalFailure())
        return "";
    const std::string touches = script.Path() + "/taps.txt";
    WriteGameTaps(touches, {{60, field.spawnMin}, {120, field.spawnMin}}, kPlayFieldLevel);
    if (testing::Test::HasFatalFailure())
        return "";
    const std::string console =
        RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                      "-frames " + std::to_string(frames) + " " + kGameStepOptions + " -touch-script '" + touches +
                          "' -write-frames '" + written.Path() + "'");
    const long in = FieldInFrame(console);
    EXPECT_GE(in, 0) << console;
    EXPECT_TRUE(ReadPlayerFrame(FramePath(written.Path(), int(in) + frames), frame)) << console;
    return console;
}

} // namespace

TEST(GameScreens, EveryWidgetShowsItsSpriteInFrontOfTheField)
{
    const S::Widget& gauge = S::WidgetOf("Bonus Gauge");
    const S::Widget& stageWindow = S::WidgetOf("Stage Info Window");
    // The field with its menu row, settings and gauge, under the first page
    // of the introduction; the gauge stays idle (grey) until the bonus is
    // unlocked, and its frame shows round its fill. Two seconds of game time
    // after the field is in, however long its load took.
    {
        TemporaryFolder bundle, root, frames;
        WriteGameDataFolder(bundle.Path() + "/Data", StandingField(true));
        if (HasFatalFailure())
            return;
        int last = 0;
        const std::string console = RunPastTheField(bundle.Path() + "/Data", root.Path(), 120, frames.Path(), last);
        ASSERT_NE(console.find("StoryController: the reader may go on"), std::string::npos) << console;
        PlayerFrame frame;
        ASSERT_TRUE(ReadPlayerFrame(FramePath(frames.Path(), last), frame)) << console;
        const float ring = (gauge.width + S::WidgetOf("Gauge Pulse").width) / 4;
        ExpectProbes(frame,
                     {
                         {"Menu Stage Info", 0, 0, 0, 0, "menu_stage", 1},
                         {"Menu Screenshot", 0, 0, 0, 0, "menu_screenshot", 1},
                         {"Menu Web Page", 0, 0, 0, 0, "menu_web", 1},
                         {"Menu Bonus", 0, 0, 0, 0, "menu_bonus", 1},
                         // The sound is on: the switch shows so.
                         {"Sound Button", 0, 0, 0, 0, "sound_on", 1},
                         {"Web Page Button", 0, 0, 0, 0, "settings_web", 1},
                         {"Gauge Pulse", gauge.x, gauge.y, 0, 0, "gauge_fill", 1},
                         {"Bonus Gauge", 0, 0, ring, 0, "gauge_frame", 0.5f},
                         {"Bonus Gauge", 0, 0, -ring, 0, "gauge_frame", 0.5f},
                         // Beside its text and its button's label.
                         {"Story Page 1", 0, 0, -150, -100, "story_page_1", 1},
                         {"Story Page 1", 0, 0, 150, 100, "story_page_1", 1},
                     },
                     console);
    }
    // The stage panel that the first menu button opens, over the catcher: its
    // window, the first stage's picture and the pager, whose paging buttons
    // are dim on the only stage reached.
    {
        TemporaryFolder bundle, root, frames, script;
        WriteGameDataFolder(bundle.Path() + "/Data", StandingField(false));
        if (HasFatalFailure())
            return;
        const std::string touches = script.Path() + "/taps.txt";
        const S::Widget& menu = S::WidgetOf("Menu Stage Info");
        WriteGameTaps(touches, {{60, Vector3f(menu.x, menu.y, 0.0f)}}, kPlayFieldLevel);
        if (HasFatalFailure())
            return;
        const std::string console =
            RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                          std::string("-frames 120 ") + kGameStepOptions + " -touch-script '" + touches +
                              "' -write-frames '" + frames.Path() + "'");
        const long in = FieldInFrame(console);
        ASSERT_GE(in, 0) << console;
        PlayerFrame frame;
        ASSERT_TRUE(ReadPlayerFrame(FramePath(frames.Path(), int(in) + 120), frame)) << console;
        const float catcherX = 150.0f, catcherY = 150.0f;
        ExpectProbes(frame,
                     {
                         {"Stage Info Window", 0, 0, -150, -60, "stage_window", 1},
                         {"Stage Info Window", 0, 0, catcherX - 20 - stageWindow.x, catcherY - 40 - stageWindow.y,
                          "stage_window", 1},
                         {"Stage Picture", stageWindow.x, stageWindow.y, 0, 0, "meadow_1_info", 1},
                         // Beside their labels.
                         {"Stage Previous", stageWindow.x, stageWindow.y, -22, -14, "pager_previous", 0.5f},
                         {"Stage Next", stageWindow.x, stageWindow.y, -22, -14, "pager_next", 0.5f},
                         {"Stage Close", stageWindow.x, stageWindow.y, -22, -14, "pager_close", 1},
                     },
                     console);
    }
}

namespace
{
// The pixels inside a widget (clear of its outline) that are not its
// sprite's colour: a label's ink over it.
int InkOver(const PlayerFrame& frame, const char* object, float parentX, float parentY, float tint)
{
    const S::Widget& widget = S::WidgetOf(object);
    const ColorRGBAf face = Shown(widget.sprite, tint);
    const float want[3] = {face.r * 255.0f, face.g * 255.0f, face.b * 255.0f};
    int ink = 0;
    for (float dy = -widget.height / 2 + 4; dy <= widget.height / 2 - 4; dy += 1.0f)
        for (float dx = -widget.width / 2 + 4; dx <= widget.width / 2 - 4; dx += 1.0f)
        {
            int px = 0, py = 0;
            FieldPixel(frame.width, frame.height, parentX + widget.x + dx, parentY + widget.y + dy, px, py);
            const uint8_t* p = frame.At(px, py);
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::fabs(float(p[c]) - want[c]) <= 3.0f;
            ink += same ? 0 : 1;
        }
    return ink;
}

// A tap on a menu button once the play field is in, and the frame a second
// of game time later.
std::string TapTheMenu(const char* button, TemporaryFolder& frames, PlayerFrame& frame)
{
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data", StandingField(false));
    if (testing::Test::HasFatalFailure())
        return "";
    const std::string touches = script.Path() + "/taps.txt";
    const S::Widget& menu = S::WidgetOf(button);
    WriteGameTaps(touches, {{30, Vector3f(menu.x, menu.y, 0.0f)}}, kPlayFieldLevel);
    if (testing::Test::HasFatalFailure())
        return "";
    const std::string console = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                              "-frames 90 " + std::string(kGameStepOptions) + " -touch-script '" + touches +
                                                  "' -write-frames '" + frames.Path() + "'");
    const long in = FieldInFrame(console);
    EXPECT_GE(in, 0) << console;
    EXPECT_TRUE(ReadPlayerFrame(FramePath(frames.Path(), int(in) + 90), frame)) << console;
    return console;
}
} // namespace

// The stage panel's pager and the pop-up's two buttons carry their labels'
// ink over their faces.
TEST(GameScreens, TheStagePanelsAndThePopUpsButtonsShowTheirLabels)
{
    {
        TemporaryFolder frames;
        PlayerFrame frame;
        const std::string console = TapTheMenu("Menu Stage Info", frames, frame);
        if (HasFailure())
            return;
        const S::Widget& window = S::WidgetOf("Stage Info Window");
        const struct
        {
            const char* object;
            float tint;
        } kPager[] = {{"Stage Previous", 0.5f}, {"Stage Next", 0.5f}, {"Stage Close", 1.0f}};
        for (const auto& button : kPager)
            EXPECT_GT(InkOver(frame, button.object, window.x, window.y, button.tint), 20) << button.object << "\n" << console;
    }
    {
        TemporaryFolder frames;
        PlayerFrame frame;
        const std::string console = TapTheMenu("Menu Screenshot", frames, frame);
        if (HasFailure())
            return;
        const S::Widget& window = S::WidgetOf("Popup Window");
        ASSERT_EQ(InkOver(frame, "Popup Window", 0, 0, 1) < 320 * 220 / 2, true) << "the pop-up is shown\n" << console;
        for (const char* button : {"Popup Confirm", "Popup Close"})
            EXPECT_GT(InkOver(frame, button, window.x, window.y, 1.0f), 20) << button << "\n" << console;
    }
}

// The sound switched off with the bottom row's switch: the next start is
// silent and its switch shows "off" from the start, before any panel opens.
TEST(GameScreens, ARestartWithTheSoundOffShowsTheOffIcon)
{
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data", StandingField(false));
    if (HasFatalFailure())
        return;
    const S::Widget& sound = S::WidgetOf("Sound Button");
    const std::string touches = script.Path() + "/taps.txt";
    WriteGameTaps(touches, {{30, Vector3f(sound.x, sound.y, 0.0f)}}, kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const std::string first = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                            "-frames 60 " + std::string(kGameStepOptions) + " -touch-script '" + touches + "'");
    ASSERT_GE(FieldInFrame(first), 0) << first;

    TemporaryFolder frames, waitOnly;
    const std::string wait = waitOnly.Path() + "/wait.txt";
    WriteGameTaps(wait, {}, kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const std::string second =
        RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                      "-frames 2 " + std::string(kGameStepOptions) + " -touch-script '" + wait + "' -write-frames '" +
                          frames.Path() + "'");
    const long in = FieldInFrame(second);
    ASSERT_GE(in, 0) << second;
    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(FramePath(frames.Path(), int(in) + 2), frame)) << second;
    ExpectProbes(frame, {{"Sound Button", 0, 0, 0, 0, "sound_off", 1}}, second);
}

// The promotion panel, which the introduction keeps closed, opens once it is
// tapped through (taps at 2.5 s and 4 s, as in the introduction's own test)
// and settles collapsed a second later: its featured strip's grid puts the two
// cards side by side in cells of the card's size about the strip's centre,
// each showing its face there.
TEST(GameScreens, ThePromotionStripShowsItsCardsSideBySideAfterTheIntroduction)
{
    TemporaryFolder bundle, root, frames, script;
    WriteGameDataFolder(bundle.Path() + "/Data", StandingField(true));
    if (HasFatalFailure())
        return;
    const std::string touches = script.Path() + "/taps.txt";
    const S::Widget& page = S::WidgetOf(S::kStoryPages[0]);
    // Each page lets the reader go on within 2 s of game time (the kit's
    // clock takes a frame's step too), counted from the play field's arrival.
    WriteGameTaps(touches, {{150, Vector3f(page.x, page.y, 0.0f)}, {240, Vector3f(page.x, page.y, 0.0f)}}, kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const int kFrames = 330;
    const std::string console =
        RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                      "-frames " + std::to_string(kFrames) + " " + kGameStepOptions + " -touch-script '" + touches +
                          "' -write-frames '" + frames.Path() + "'");
    const long in = FieldInFrame(console);
    ASSERT_GE(in, 0) << console;
    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(FramePath(frames.Path(), int(in) + kFrames), frame)) << console;
    const S::Widget& strip = S::WidgetOf("Promo Root");
    const float half = S::kCardSize / 2;
    ExpectProbes(frame,
                 {
                     {"Card Face", strip.x - half, strip.y, 0, 0, "promo_card", 1},
                     {"Card Face", strip.x + half, strip.y, 0, 0, "promo_card", 1},
                     // Beyond the two cells the strip's own sprite shows.
                     {"Promo Root", 0, 0, -3 * half, 0, "promo_panel", 1},
                     {"Promo Root", 0, 0, 3 * half, 0, "promo_panel", 1},
                 },
                 console);
}

TEST(GameScreens, TheCatcherIsLitAgainAfterAStageUp)
{
    using F = DataFolderPlayField;
    // One pop takes the first stage's ten points. The catcher's box is the
    // field's centre, where a stage-up puts it too.
    DataFolderOptions::PlayFieldOptions field = StandingField(false);
    field.spawnMin = field.spawnMax = Vector3f(-100.0f, -100.0f, 0.0f);
    field.catcherMin = field.catcherMax = Vector3f(0.0f, 0.0f, 0.0f);
    field.pointsPerPop = 10;
    // The dash's pop 0.75 s after the second tap raises the stage: the
    // catcher goes dark for the 3.5 s celebration, then its reveal brings
    // back its lit colour within half a second. The last frame is 5.5 s of
    // game time after the second tap.
    PlayerFrame frame;
    const std::string console = RunTwoTaps(field, 450, frame);
    if (HasFatalFailure() || HasFailure())
        return;
    ASSERT_NE(console.find("GameDirector: stage 2"), std::string::npos) << console;
    // The catcher takes the look of the stage's number, in whichever state
    // it stands or walks, times its lit colour. (Its probes keep clear of
    // the bonus hint's line of text across the centre.)
    const ColorRGBAf lit = F::LitColour();
    const float inside = F::kSpriteSize / 2 - 4.0f;
    const float offsets[][2] = {{0, inside}, {0, -inside}, {inside, inside}, {-inside, inside}, {inside, -inside}, {-inside, -inside}};
    for (const auto& offset : offsets)
    {
        int px = 0, py = 0;
        FieldPixel(frame.width, frame.height, offset[0], offset[1], px, py);
        const uint8_t* p = frame.At(px, py);
        bool matched = false;
        for (int state = 0; state <= F::kStill && !matched; ++state)
            for (int shownFrame = 0; shownFrame < F::kFrames && !matched; ++shownFrame)
            {
                uint8_t rgba[4];
                F::FrameColour(2, state, shownFrame, rgba);
                const float want[3] = {rgba[0] * lit.r, rgba[1] * lit.g, rgba[2] * lit.b};
                matched = true;
                for (int c = 0; c < 3; ++c)
                    matched = matched && std::fabs(float(p[c]) - want[c]) <= 2.5f;
            }
        EXPECT_TRUE(matched) << "the catcher at " << px << "," << py << " shows " << int(p[0]) << " " << int(p[1]) << " "
                             << int(p[2]);
    }
    if (HasFailure())
        ADD_FAILURE() << console;
}

namespace
{
// A 16-bit PCM WAV file's samples as floats, interleaved.
bool ReadPcm16Wav(const std::string& path, int& channels, int& rate, std::vector<float>& samples)
{
    std::string bytes;
    if (!ReadTestFile(path, bytes) || bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8, end = std::min(bytes.size(), body + size);
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16)
        {
            channels = u16(body + 2);
            rate = int(u32(body + 4));
            bits = u16(body + 14);
        }
        else if (bytes.compare(at, 4, "data") == 0)
        {
            if (bits != 16 || channels <= 0)
                return false;
            for (size_t i = body; i + 2 <= end; i += 2)
                samples.push_back(int16_t(u16(i)) / 32768.0f);
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}
} // namespace

TEST(GameScreens, TheCatchSoundIsInTheMix)
{
    using Sounds = DataFolderPlayFieldSounds;
    DataFolderOptions::PlayFieldOptions field = StandingField(false);
    field.spawnMin = field.spawnMax = Vector3f(40.0f, 120.0f, 0.0f);
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;
    const std::string touches = script.Path() + "/taps.txt";
    // A second after the field is in, however long its load took; paced, so
    // the mix has the whole clip after it.
    WriteGameTaps(touches, {{60, field.spawnMin}}, kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const std::string wavPath = root.Path() + "/mix.wav";
    const std::string console = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                              "-frames 120 -frame-rate 60 -touch-script '" + touches + "'", "wav:" + wavPath);
    int channels = 0, rate = 0;
    std::vector<float> mix;
    ASSERT_TRUE(ReadPcm16Wav(wavPath, channels, rate, mix)) << console;
    ASSERT_GT(channels, 0);
    ASSERT_GT(rate, 0);
    const Sounds::Clip& tap = Sounds::kClips[0];
    ASSERT_STREQ(tap.name, "tap");
    const std::vector<float> clip = Sounds::Samples(tap);
    // The clip as the mixer reads it at the output's rate, straight on.
    const size_t frames = mix.size() / size_t(channels);
    const size_t length = size_t(double(clip.size()) * rate / Sounds::kSampleRate) - 1;
    std::vector<float> expected(length);
    for (size_t i = 0; i < length; ++i)
    {
        const double at = double(i) * Sounds::kSampleRate / rate;
        const size_t k = size_t(at);
        const double f = at - double(k);
        expected[i] = float(clip[k] * (1.0 - f) + (k + 1 < clip.size() ? clip[k + 1] : 0.0f) * f);
    }
    // The catch's tap is the run's first sound: it starts where the mix first
    // leaves silence (its first samples are still near zero, so a few frames
    // before that), at some gain of the mixer's own.
    size_t onset = 0;
    while (onset < frames && std::fabs(mix[onset * size_t(channels)]) < 0.02f)
        ++onset;
    ASSERT_LT(onset + length, frames) << "no sound in the mix\n" << console;
    double bestResidual = 1e9, bestGain = 0;
    for (size_t start = onset > 64 ? onset - 64 : 0; start <= onset; ++start)
        for (int channel = 0; channel < channels; ++channel)
        {
            double dot = 0, norm = 0;
            for (size_t i = 0; i < length; ++i)
            {
                dot += double(mix[(start + i) * size_t(channels) + size_t(channel)]) * expected[i];
                norm += double(expected[i]) * expected[i];
            }
            const double gain = dot / norm;
            double residual = 0;
            for (size_t i = 0; i < length; ++i)
            {
                const double d = mix[(start + i) * size_t(channels) + size_t(channel)] - gain * expected[i];
                residual += d * d;
            }
            residual = std::sqrt(residual / double(length));
            if (residual < bestResidual)
                bestResidual = residual, bestGain = gain;
        }
    // Within a few 16-bit steps and the resampler's error of the clip.
    EXPECT_LT(bestResidual, 0.005) << "gain " << bestGain;
    EXPECT_GT(bestGain, 0.3);
    EXPECT_LT(bestGain, 1.01);
}

// The progress bar after the first catch of ten: its fill covers the first
// tenth of its track, as the value bar's draw region (0, 0, 0.1, 1) gives,
// and the track shows beyond the fill's edge.
TEST(GameScreens, TheProgressBarFillsTheTenthOfItsTrackAfterACatch)
{
    PlayerFrame frame;
    const std::string console = RunTwoTaps(StandingField(false), 240, frame);
    if (HasFatalFailure() || HasFailure())
        return;
    ASSERT_NE(console.find("GameDirector: stage 1, 1 of 10 points"), std::string::npos) << console;
    const Vector3f bar = S::ProgressAt() + S::ProgressBarAt();
    const S::Widget& fill = S::WidgetOf("Progress Fill");
    const float left = bar.x + fill.x - fill.width / 2, edge = left + fill.width * 0.1f, y = bar.y + fill.y;
    int px = 0, py = 0, edgeX = 0;
    FieldPixel(frame.width, frame.height, (left + edge) / 2, y, px, py);
    ExpectFramePixel(frame, px, py, Shown("progress_fill"), "the fill");
    FieldPixel(frame.width, frame.height, edge, y, edgeX, py);
    // One pixel of the edge's rounding either way, and one more for the sprite's scaled outline.
    ExpectFramePixel(frame, edgeX - 2, py, Shown("progress_fill"), "inside the fill's edge");
    ExpectFramePixel(frame, edgeX + 2, py, Shown("progress_track"), "beyond the fill's edge");
    FieldPixel(frame.width, frame.height, bar.x + fill.x + fill.width / 4, y, px, py);
    ExpectFramePixel(frame, px, py, Shown("progress_track"), "the empty track");
    if (HasFailure())
        ADD_FAILURE() << console;
}

// The introduction's first page in the system's language (English, or
// Russian with LANGUAGE=ru): the story label shows the table's text, not its
// key. The kit draws a sharp dynamic label from glyphs rendered at its size
// times the screen's pixels per field unit, one texel a pixel, so the white
// ink over the page's fill (each pixel's share of the way from fill to white)
// sums to FreeType's coverage of the text at that pixel size, within the
// blending's rounding and the glyphs' sub-pixel placement. The key "Intro1"
// would give a third of it.
// The introduction's first page shows its picture, the resource "Story/"
// + the page's picture name, stretched over the page's texture widget,
// every texel where it falls (sampled nearest) in front of the page, and
// the page's own fill all round it: clear of the window's outline and of
// the button's label, which shows by then.
TEST(GameScreens, TheStoryPageShowsItsPictureFromTheResources)
{
    TemporaryFolder bundle, root, frames;
    WriteGameDataFolder(bundle.Path() + "/Data", StandingField(true));
    if (HasFatalFailure())
        return;
    int last = 0;
    const std::string console = RunPastTheField(bundle.Path() + "/Data", root.Path(), 120, frames.Path(), last);
    ASSERT_NE(console.find("StoryController: the reader may go on"), std::string::npos) << console;
    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(FramePath(frames.Path(), last), frame)) << console;
    const Vector3f at = S::StoryPictureAt();
    const float texelW = float(S::kStoryPictureWidth) / S::kStoryPictureTexelsWide;
    const float texelH = float(S::kStoryPictureHeight) / S::kStoryPictureTexelsHigh;
    for (int j = 0; j < S::kStoryPictureTexelsHigh; ++j)
        for (int i = 0; i < S::kStoryPictureTexelsWide; ++i)
        {
            int px = 0, py = 0;
            FieldPixel(frame.width, frame.height, at.x - S::kStoryPictureWidth / 2.0f + (i + 0.5f) * texelW,
                       at.y - S::kStoryPictureHeight / 2.0f + (j + 0.5f) * texelH, px, py);
            uint8_t rgba[4];
            S::StoryPictureTexel(0, i, j, rgba);
            const std::string what = "picture texel " + std::to_string(i) + "," + std::to_string(j);
            ExpectFramePixel(frame, px, py, ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, 1.0f),
                             what.c_str());
        }
    // A ring of pixels three pixels outside the picture's edges.
    int left = 0, top = 0, right = 0, bottom = 0;
    FieldPixel(frame.width, frame.height, at.x - S::kStoryPictureWidth / 2.0f, at.y + S::kStoryPictureHeight / 2.0f, left, top);
    FieldPixel(frame.width, frame.height, at.x + S::kStoryPictureWidth / 2.0f, at.y - S::kStoryPictureHeight / 2.0f, right,
               bottom);
    const ColorRGBAf fill = Shown(S::WidgetOf(S::kStoryPages[0]).sprite);
    for (int x = left - 3; x <= right + 3; ++x)
    {
        ExpectFramePixel(frame, x, top - 3, fill, "above the picture");
        ExpectFramePixel(frame, x, bottom + 3, fill, "below the picture");
    }
    for (int y = top - 3; y <= bottom + 3; ++y)
    {
        ExpectFramePixel(frame, left - 3, y, fill, "left of the picture");
        ExpectFramePixel(frame, right + 3, y, fill, "right of the picture");
    }
    if (HasFailure())
        ADD_FAILURE() << console;
}

TEST(GameScreens, TheStoryLabelShowsTheTablesTextInFreeTypesCoverage)
{
    const DataFolderGameTexts::Row* intro = nullptr;
    for (const DataFolderGameTexts::Row& row : DataFolderGameTexts::Rows())
        if (std::string(row.key) == S::kStoryTextKeys[0])
            intro = &row;
    ASSERT_NE(intro, nullptr);
    const char* old = getenv("LANGUAGE");
    const std::string kept = old != nullptr ? old : "";
    for (const char* language : {"en", "ru"})
    {
        SCOPED_TRACE(language);
        const std::string text = std::string(language) == "ru" ? intro->russian : intro->english;
        setenv("LANGUAGE", language, 1);
        TemporaryFolder bundle, root, written;
        WriteGameDataFolder(bundle.Path() + "/Data", StandingField(true));
        if (HasFatalFailure())
            break;
        // The page is up with the field and its text typed out at twenty
        // characters a second of game time.
        int last = 0;
        const std::string console = RunPastTheField(bundle.Path() + "/Data", root.Path(), 120, written.Path(), last);
        PlayerFrame frame;
        ASSERT_TRUE(ReadPlayerFrame(FramePath(written.Path(), last), frame)) << console;
        const int pixels =
            int(std::lround(S::kLabelSize * float(frame.height) / float(DataFolderPlayField::kVirtualHeight)));
        const double expected = CoverageSum(text, pixels) / 255.0;
        ASSERT_GT(expected, 0.0);

        // The label's line, 40 units above the page's centre, clear of the page's outline and of the button's label.
        const ColorRGBAf fill = Shown("story_page_1");
        const float bg[3] = {fill.r * 255, fill.g * 255, fill.b * 255};
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        FieldPixel(frame.width, frame.height, -170.0f, 40.0f + 30.0f, x0, y0);
        FieldPixel(frame.width, frame.height, 170.0f, 40.0f - 30.0f, x1, y1);
        double ink = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const uint8_t* p = frame.At(x, y);
                ink += ((p[0] - bg[0]) + (p[1] - bg[1]) + (p[2] - bg[2])) / (3 * 255.0 - bg[0] - bg[1] - bg[2]);
            }
        EXPECT_NEAR(ink, expected, expected * 0.02) << pixels << " pixels\n" << console;
    }
    if (old != nullptr)
        setenv("LANGUAGE", kept.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}
