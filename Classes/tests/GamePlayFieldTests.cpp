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

TEST(GamePlayField, ATappedCreatureIsCaughtDashedToAndItsPointIsKeptForTheNextRun)
{
    // One creature that spawns at a known place and stays there.
    DataFolderOptions::PlayFieldOptions field;
    field.creatures = 1;
    field.canRoam = false;
    field.spawnMin = field.spawnMax = Vector3f(40.0f, 120.0f, 0.0f);
    // The introduction would hold every tap until it is read.
    field.introduction = false;
    TemporaryFolder bundle, root, script;
    WriteGameDataFolder(bundle.Path() + "/Data", field);
    if (HasFatalFailure())
        return;

    const std::string touches = script.Path() + "/taps.txt";
    // At 60 frames a second (the game's clock is real time): the play field
    // is up well before the first tap at 1 s, the creature is caught a
    // quarter second after it, and the dash ends 0.75 s after the second tap
    // at 2 s, well before the run's 4 s are over.
    WriteGameTaps(touches, {{60, field.spawnMin}, {120, field.spawnMin}});
    if (HasFatalFailure())
        return;
    const std::string first =
        RunGamePlayer(bundle.Path() + "/Data", root.Path(), "-frames 240 -frame-rate 60 -touch-script '" + touches + "'");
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
