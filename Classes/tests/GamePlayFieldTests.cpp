// The game's play field through the player: a scripted finger taps a creature
// twice (the first tap catches it and sends the catcher, the second queues it
// for the catcher's dash), the dash's end adds a point to the player's record,
// and a second run over the same device container loads that record. The
// runs are offline, so the start-up's data check never reaches the back end.
#include "Classes/tests/GameDataFolder.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The player's screen: 320 x 568 points at 2 pixels a point.
const float kPointsWide = 320.0f, kPointsHigh = 568.0f, kPixelsPerPoint = 2.0f;

// Runs the player offline on Mesa over the Data folder with the device
// container root; returns its console.
std::string RunPlayer(const std::string& dataFolder, const std::string& deviceRoot, const std::string& options)
{
    const std::string command = "QORTA_DEVICE_ROOT='" + deviceRoot +
                                "' QORTA_REACHABILITY=none QORTA_AUDIO_OUTPUT=none LIBGL_ALWAYS_SOFTWARE=1 '" +
                                QORTA_PLAYER + "' '" + dataFolder + "' " + options + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr)
        return "";
    std::string console;
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        console.append(buffer, read);
    EXPECT_EQ(pclose(pipe), 0) << console;
    return console;
}

// The view point over a field position: the screen root's origin is the
// screen's centre, and a field unit is screen height / virtual height pixels.
void FieldToPoint(const Vector3f& field, float& x, float& y)
{
    const float pixelsPerUnit = kPointsHigh * kPixelsPerPoint / float(DataFolderPlayField::kVirtualHeight);
    x = (kPointsWide * kPixelsPerPoint / 2 + field.x * pixelsPerUnit) / kPixelsPerPoint;
    y = (kPointsHigh * kPixelsPerPoint / 2 - field.y * pixelsPerUnit) / kPixelsPerPoint;
}
} // namespace

TEST(GamePlayField, ATappedCreatureIsCaughtDashedToAndItsPointIsKeptForTheNextRun)
{
    // One creature that spawns at a known place and stays there.
    DataFolderOptions::PlayFieldOptions field;
    field.creatures = 1;
    field.canRoam = false;
    field.spawnMin = field.spawnMax = Vector3f(40.0f, 120.0f, 0.0f);
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;

    float x = 0.0f, y = 0.0f;
    FieldToPoint(field.spawnMin, x, y);
    const std::string touches = script.Path() + "/taps.txt";
    {
        FILE* file = fopen(touches.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // At 60 frames a second (the game's clock is real time): the play
        // field is up well before the first tap at 1 s, the creature is
        // caught a quarter second after it, and the dash ends 0.75 s after
        // the second tap at 2 s, well before the run's 4 s are over.
        fprintf(file, "60 0 began %g %g\n62 0 ended %g %g\n", x, y, x, y);
        fprintf(file, "120 0 began %g %g\n122 0 ended %g %g\n", x, y, x, y);
        fclose(file);
    }
    const std::string first =
        RunPlayer(bundle.Path() + "/Data", root.Path(), "-frames 240 -frame-rate 60 -touch-script '" + touches + "'");
    const char* const expected[] = {
        "RemoteDataController: offline, the game data is not checked",
        "SaveDataController: a new save was created",
        "GameDirector: stage 1, 0 of 10 points",
        // The first start's catch-up asks for ten; the pool has the one.
        "GameDirector: 10 creatures arrived while away",
        // The catcher's dash to the caught creature ends in a pop.
        "GameDirector: stage 1, 1 of 10 points",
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
    const std::string second = RunPlayer(bundle.Path() + "/Data", root.Path(), "-frames 60");
    EXPECT_NE(second.find("GameDirector: stage 1, 1 of 10 points"), std::string::npos) << second;
    EXPECT_EQ(second.find("SaveDataController: a new save was created"), std::string::npos) << second;
}
