// The game's play field through the player: a scripted finger taps a creature
// twice (the first tap catches it and sends the catcher, the second queues it
// for the catcher's dash), the dash's end adds a point to the player's record,
// and a second run over the same device container loads that record. The
// runs are offline, so the start-up's data check never reaches the back end.
// And a frame of the field with its creatures where the spawner put them, each
// in its sprite's colour and the lower one in front where they overlap.
#include "Classes/tests/GameDataFolder.h"
#include "Classes/tests/PlayerFrame.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

TEST(GamePlayField, ATappedCreatureIsCaughtDashedToAndItsPointIsKeptForTheNextRun)
{
    const DataFolderOptions::PlayFieldOptions field = OneStandingCreature(Vector3f(40.0f, 120.0f, 0.0f));
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;

    const std::string touches = script.Path() + "/taps.txt";
    // Counted from the frame the play field is in, at a sixtieth of a second
    // of game time a frame: the first tap 1 s on, the creature caught a
    // quarter second after it, and the dash ending 0.75 s after the second
    // tap at 2 s, well before the run's 4 s are over.
    WriteGameTaps(touches, {{60, field.spawnMin}, {120, field.spawnMin}}, kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const std::string first = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                            "-frames 240 " + std::string(kGameStepOptions) + " -touch-script '" + touches + "'");
    const char* const expected[] = {
        "RemoteDataController: offline, the game data is not checked",
        "SaveDataController: a new save was created",
        "GameDirector: stage 1, 0 of 10 points",
        // The first start's catch-up asks for ten; the pool has the one.
        "GameDirector: 10 creatures arrived while away",
        // The catcher's dash to the caught creature ends in a pop.
        "GameDirector: stage 1, 1 of 10 points",
        // That took the field's only creature: clearing the field unlocks
        // the bonus and charges the gauge in full.
        "BonusGaugeButton: the bar glides to 1",
    };
    size_t at = 0;
    for (const char* line : expected)
    {
        const size_t found = first.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << first;
        if (found != std::string::npos)
            at = found;
    }
    for (const char* refused : {"Exception", "different serialization layout", "Could not open file"})
        EXPECT_EQ(first.find(refused), std::string::npos) << refused << "\n" << first;

    // The same container again: the record with its point is read back.
    const std::string second = RunGamePlayer(bundle.Path() + "/Data", root.Path(), "-frames 60");
    EXPECT_NE(second.find("GameDirector: stage 1, 1 of 10 points"), std::string::npos) << second;
    EXPECT_EQ(second.find("SaveDataController: a new save was created"), std::string::npos) << second;
}

namespace
{
// A creature as the spawner reported it: where it came (field units) and the
// sprite it shows there.
struct SpawnedCreature
{
    std::string name;
    float x = 0.0f, y = 0.0f;
    int look = -1, state = -1;
};

std::vector<SpawnedCreature> SpawnedCreatures(const std::string& console)
{
    using F = DataFolderPlayField;
    std::vector<SpawnedCreature> spawned;
    const std::regex line(R"(CreatureSpawnController: (.+) at \((-?[0-9.]+), (-?[0-9.]+)\) shows (\S+))");
    for (std::sregex_iterator m(console.begin(), console.end(), line), end; m != end; ++m)
    {
        SpawnedCreature creature;
        creature.name = (*m)[1];
        creature.x = std::stof((*m)[2]);
        creature.y = std::stof((*m)[3]);
        for (int look = 0; look < F::kLooks; ++look)
            for (int state = 0; state <= F::kStill; ++state)
                if (F::SpriteName(look, state) == (*m)[4])
                    creature.look = look, creature.state = state;
        spawned.push_back(creature);
    }
    return spawned;
}

// Of the colours of the state's frames (its flipbook may show either), the
// one nearest the pixel.
ColorRGBAf NearestFrameColour(const uint8_t* pixel, int look, int state)
{
    using F = DataFolderPlayField;
    ColorRGBAf best;
    int bestDistance = 1 << 30;
    for (int frame = 0; frame < F::kFrames; ++frame)
    {
        uint8_t rgba[4];
        F::FrameColour(look, state, frame, rgba);
        int distance = 0;
        for (int c = 0; c < 3; ++c)
            distance += std::abs(int(pixel[c]) - int(rgba[c]));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, 1.0f);
        }
    }
    return best;
}

// A creature's depth by its height on the field: 0 at y = 0, 100 at the
// field's bottom, -100 at its top, rounded down; the higher depth draws in
// front, so the lower creature does.
int CreatureDepth(float y)
{
    using F = DataFolderPlayField;
    const float d = y <= 0.0f ? std::fabs(y) / std::fabs(F::FieldMin().y) * 100.0f : y / F::FieldMax().y * -100.0f;
    return int(std::floor(d));
}

// What the field shows at a field point: the creature whose square sprite
// covers it and sorts in front (its index), or the background (-1). False
// when the answer hangs on a sprite edge within the margin (field units) or
// on two covering creatures of one depth, which the rule leaves unordered.
bool ShownAt(const std::vector<SpawnedCreature>& creatures, float x, float y, float margin, int& shown)
{
    const float half = DataFolderPlayField::kSpriteSize * 0.5f;
    shown = -1;
    bool tied = false;
    for (int n = 0; n < int(creatures.size()); ++n)
    {
        const float dx = std::fabs(x - creatures[n].x), dy = std::fabs(y - creatures[n].y);
        if (std::fabs(dx - half) < margin && dy < half + margin)
            return false;
        if (std::fabs(dy - half) < margin && dx < half + margin)
            return false;
        if (dx >= half || dy >= half)
            continue;
        const int depth = CreatureDepth(creatures[n].y);
        if (shown >= 0 && depth == CreatureDepth(creatures[shown].y))
            tied = true;
        else if (shown < 0 || depth > CreatureDepth(creatures[shown].y))
            shown = n, tied = false;
    }
    return !tied;
}
} // namespace

TEST(GamePlayField, EachCreatureShowsItsSpriteWhereTheSpawnerPutItAndTheLowerOneInFront)
{
    using F = DataFolderPlayField;
    // Four creatures of four looks, standing where they spawn in a box
    // narrower than a sprite and less than three sprites high: some two come
    // closer than half a sprite in height and overlap. The box lies left of
    // the screen's middle, clear of the catcher, which stands at its own
    // point, and of the screen's edges.
    DataFolderOptions::PlayFieldOptions field;
    field.creatures = 4;
    field.canRoam = false;
    field.mixedLooks = true;
    // The frame shows the field itself, with no introduction page over it.
    field.introduction = false;
    field.spawnMin = Vector3f(-62.0f, -60.0f, 0.0f);
    field.spawnMax = Vector3f(-48.0f, 0.0f, 0.0f);
    field.catcherMin = field.catcherMax = Vector3f(100.0f, 160.0f, 0.0f);
    TemporaryFolder bundle, root, frames;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;
    // The seed repeats the run's spawn points: a failure can be looked at again.
    const int kFrames = 90;
    const std::string console = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                              "-frames " + std::to_string(kFrames) + " -random-seed 7 -write-frames '" +
                                                  frames.Path() + "'");
    const std::vector<SpawnedCreature> creatures = SpawnedCreatures(console);
    ASSERT_EQ(creatures.size(), size_t(field.creatures)) << console;
    for (const SpawnedCreature& creature : creatures)
        ASSERT_EQ(creature.state, 0) << creature.name << " idles where it came\n" << console;
    char last[32];
    snprintf(last, sizeof(last), "/frame%05d.png", kFrames);
    PlayerFrame frame;
    ASSERT_TRUE(ReadPlayerFrame(frames.Path() + last, frame));

    // The screen root's fixed virtual height spans the orthographic camera's
    // height of 2 world units, which is the frame's height.
    const float rootScale = 2.0f / float(F::kVirtualHeight);
    const float pixelsPerUnit = rootScale * float(frame.height) / 2.0f;
    const float margin = 2.0f / pixelsPerUnit;
    const float half = F::kSpriteSize * 0.5f;
    const float inside = half - 4.0f / pixelsPerUnit, outside = half + 4.0f / pixelsPerUnit;
    // Each creature's centre, and a pixel just inside and just outside each side.
    const float offsets[][2] = {{0, 0},        {inside, 0},  {-inside, 0},  {0, inside}, {0, -inside},
                                {outside, 0}, {-outside, 0}, {0, outside}, {0, -outside}};
    int frontOfOthers = 0;
    for (int n = 0; n < int(creatures.size()); ++n)
    {
        for (const auto& offset : offsets)
        {
            const int px = int(std::floor(frame.width / 2.0f + (creatures[n].x + offset[0]) * pixelsPerUnit));
            const int py = int(std::floor(frame.height / 2.0f - (creatures[n].y + offset[1]) * pixelsPerUnit));
            ASSERT_TRUE(px >= 0 && py >= 0 && px < frame.width && py < frame.height);
            // The pixel's own centre back in field units.
            const float x = (px + 0.5f - frame.width / 2.0f) / pixelsPerUnit;
            const float y = (frame.height / 2.0f - (py + 0.5f)) / pixelsPerUnit;
            int shown = -1;
            if (!ShownAt(creatures, x, y, margin, shown))
                continue;
            ColorRGBAf colour = F::Background();
            if (shown >= 0)
                colour = NearestFrameColour(frame.At(px, py), creatures[shown].look, creatures[shown].state);
            if (offset[0] == 0 && offset[1] == 0 && shown != n)
                ++frontOfOthers;
            const std::string what = creatures[n].name + " probe " + std::to_string(offset[0]) + "," +
                                     std::to_string(offset[1]) + " shows " +
                                     (shown >= 0 ? creatures[shown].name : std::string("the background"));
            ExpectFramePixel(frame, px, py, colour, what.c_str());
        }
    }
    // Else the layout never put the depth rule to the test.
    EXPECT_GT(frontOfOthers, 0) << console;
}

// A standing creature idles, and its flipbook shows the idle state's two
// frames in turn at the idle rate of one a second. The flipbook advances at
// most one frame an update, so reading every written frame sees each change
// (a change hidden behind the passing catcher shows once it has passed).
// Frames come at most 60 a second, so the frames after the creature first
// shows span at least (300 - first) / 60 seconds of the game's real-time
// clock, and a change is due every whole second of them.
TEST(GamePlayField, ACreaturesFlipbookShowsItsStatesFramesByTurns)
{
    using F = DataFolderPlayField;
    DataFolderOptions::PlayFieldOptions field = OneStandingCreature(Vector3f(-150.0f, 230.0f, 0.0f));
    field.catcherMin = field.catcherMax = Vector3f(150.0f, 150.0f, 0.0f);
    TemporaryFolder bundle, root, frames;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;
    const int kFrames = 300;
    const std::string console = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                              "-frames " + std::to_string(kFrames) + " -frame-rate 60 -write-frames '" +
                                                  frames.Path() + "'");
    const std::vector<SpawnedCreature> creatures = SpawnedCreatures(console);
    ASSERT_EQ(creatures.size(), size_t(1)) << console;
    ASSERT_EQ(creatures[0].state, 0) << console;
    uint8_t colours[F::kFrames][4];
    for (int n = 0; n < F::kFrames; ++n)
        F::FrameColour(creatures[0].look, creatures[0].state, n, colours[n]);

    std::vector<int> shown;
    int covered = 0, first = 0;
    for (int n = 1; n <= kFrames; ++n)
    {
        char name[32];
        snprintf(name, sizeof(name), "/frame%05d.png", n);
        PlayerFrame frame;
        ASSERT_TRUE(ReadPlayerFrame(frames.Path() + name, frame)) << name;
        int px = 0, py = 0;
        FieldPixel(frame.width, frame.height, creatures[0].x, creatures[0].y, px, py);
        const uint8_t* p = frame.At(px, py);
        int which = -1;
        for (int k = 0; k < F::kFrames; ++k)
            if (std::abs(int(p[0]) - colours[k][0]) <= 2 && std::abs(int(p[1]) - colours[k][1]) <= 2 &&
                std::abs(int(p[2]) - colours[k][2]) <= 2)
                which = k;
        // The catcher may walk past in front of it now and then.
        if (which < 0 && !shown.empty())
            ++covered;
        if (which >= 0 && shown.empty())
            first = n;
        if (which >= 0)
            shown.push_back(which);
    }
    ASSERT_FALSE(shown.empty()) << console;
    EXPECT_LT(covered, int(shown.size()) / 3) << "the creature's centre mostly shows one of its frames";
    EXPECT_EQ(shown.front(), 0) << "the state starts on its first frame";
    int turns = 0;
    for (size_t i = 1; i < shown.size(); ++i)
        turns += shown[i] != shown[i - 1] ? 1 : 0;
    // Whole seconds after the first sighting, less one for a change the
    // catcher may still hide at the end.
    const int due = (kFrames - first) / 60 - 1;
    EXPECT_GE(due, 3) << "the creature shows from frame " << first;
    EXPECT_GE(turns, due) << "one frame a second";
}

TEST(GamePlayField, ACreatureTappedAgainDuringItsReleaseScoresOnce)
{
    const DataFolderOptions::PlayFieldOptions field = OneStandingCreature(Vector3f(40.0f, 120.0f, 0.0f));
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;
    // Once the play field is in: the catch at 1 s, the dash at 2 s and, in
    // the quarter second before the creature goes back to the pool, more taps
    // on it: a second finger's a frame after the dash starts, and one 0.1 s
    // in (each frame a sixtieth of a second of game time).
    const std::string touches = script.Path() + "/taps.txt";
    const Vector3f at = field.spawnMin;
    WriteGameTouches(touches, {{60, 0, "began", at},
                               {62, 0, "ended", at},
                               {120, 0, "began", at},
                               {121, 1, "began", at},
                               {122, 0, "ended", at},
                               {123, 1, "ended", at},
                               {126, 0, "began", at},
                               {128, 0, "ended", at}},
                     kPlayFieldLevel);
    if (HasFatalFailure())
        return;
    const std::string console = RunGamePlayer(bundle.Path() + "/Data", root.Path(),
                                              "-frames 240 " + std::string(kGameStepOptions) + " -touch-script '" + touches + "'");
    const std::string point = "GameDirector: stage 1, 1 of 10 points";
    const size_t first = console.find(point);
    ASSERT_NE(first, std::string::npos) << console;
    EXPECT_EQ(console.find(point, first + 1), std::string::npos) << console;
    for (const char* refused : {"GameDirector: stage 1, 2 of 10 points", "already in the pool"})
        EXPECT_EQ(console.find(refused), std::string::npos) << refused << "\n" << console;
}
