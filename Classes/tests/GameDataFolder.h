// Writes a --game Data folder with every assembly the player ships (the
// controllers reach the plug-in kits), as the player tests of the game use it.
#pragma once

#include "Classes/tests/PlayerCommand.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

inline void WriteGameDataFolder(const std::string& dataFolder, const DataFolderOptions::PlayFieldOptions& field = {})
{
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.game = true;
    options.appConfig.name = kGameConfigName;
    options.appConfig.identifier = "com.qorta.game";
    // As the builder's command line gives a --game build.
    options.appConfig.webPageUrl = kGameWebPageUrl;
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
    options.gameAssemblies = {QORTA_GAME_ASSEMBLY};
    for (const auto& entry : std::filesystem::directory_iterator(QORTA_PLAYER_MANAGED_FOLDER))
    {
        const std::string name = entry.path().filename().string();
        if (name != "QortaEngine.dll" && name != "Assembly-CSharp.dll" && entry.path().extension() == ".dll")
            options.gameAssemblies.push_back(entry.path().string());
    }
    options.playField = field;
    std::string error;
    ASSERT_TRUE(WriteDataFolder(dataFolder, options, error)) << error;
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    UnregisterClassesForDataBuilding();
}

// The player's screen in the player tests: 320 x 568 points at 2 pixels a point.
const float kGamePointsWide = 320.0f, kGamePointsHigh = 568.0f, kGamePixelsPerPoint = 2.0f;

// One creature that spawns at a point and stays there, on a field without
// the introduction (which would hold every tap until it is read).
inline DataFolderOptions::PlayFieldOptions OneStandingCreature(const Vector3f& at)
{
    DataFolderOptions::PlayFieldOptions field;
    field.creatures = 1;
    field.canRoam = false;
    field.spawnMin = field.spawnMax = at;
    field.introduction = false;
    return field;
}

// Runs the player offline on Mesa over the Data folder with the device
// container root; returns its console. The sound goes nowhere unless
// audioOutput names the output.
inline std::string RunGamePlayer(const std::string& dataFolder, const std::string& deviceRoot, const std::string& options,
                                 const std::string& audioOutput = "none")
{
    const std::string command = "QORTA_DEVICE_ROOT='" + deviceRoot + "' QORTA_REACHABILITY=none QORTA_AUDIO_OUTPUT='" +
                                audioOutput + "' LIBGL_ALWAYS_SOFTWARE=1 '" + QORTA_PLAYER + "' '" + dataFolder + "' " +
                                options + " 2>&1";
    int status = 0;
    const std::string console = RunPlayerCommand(command, status);
    EXPECT_EQ(status, 0) << console;
    return console;
}

// The frame's pixel under a field point: the screen root's fixed virtual
// height spans the frame's height, with its origin at the frame's centre.
inline void FieldPixel(int width, int height, float x, float y, int& px, int& py)
{
    const float pixelsPerUnit = float(height) / float(DataFolderPlayField::kVirtualHeight);
    px = int(std::floor(width / 2.0f + x * pixelsPerUnit));
    py = int(std::floor(height / 2.0f - y * pixelsPerUnit));
}

// A step of a touch script at a field position. The screen root's origin is
// the screen's centre, and a field unit is screen height / virtual height
// pixels.
struct GameTouch
{
    int frame;
    int finger;
    const char* phase; // "began" or "ended"
    Vector3f at;
};

// The screen point (the touch script's points, from the top left) over a field position.
inline void GameScreenPoint(const Vector3f& at, float& x, float& y)
{
    const float pixelsPerUnit = kGamePointsHigh * kGamePixelsPerPoint / float(DataFolderPlayField::kVirtualHeight);
    x = (kGamePointsWide * kGamePixelsPerPoint / 2 + at.x * pixelsPerUnit) / kGamePixelsPerPoint;
    y = (kGamePointsHigh * kGamePixelsPerPoint / 2 - at.y * pixelsPerUnit) / kGamePixelsPerPoint;
}

// The level of the play field, which the start-up scene loads in the
// background: a script that waits for it counts its frames from the frame
// the field is in, whatever the load took.
const char kPlayFieldLevel[] = "PlayField";

// The frame at which a touch script's wait for the play field passed, as
// the player prints it; -1 when it did not.
inline long FieldInFrame(const std::string& console)
{
    const std::string line = std::string("Touch script: the level ") + kPlayFieldLevel + " is in at frame ";
    const size_t at = console.find(line);
    return at == std::string::npos ? -1 : std::atol(console.c_str() + at + line.size());
}

// The player's options of a run that follows the game's own clock: each
// frame a sixtieth of a second of game time (and of the kit's clock).
const char kGameStepOptions[] = "-capture-frame-rate 60";

// Writes the steps, which come in frame order; with a level, after a wait
// for it at frame 0.
inline void WriteGameTouches(const std::string& path, const std::vector<GameTouch>& touches,
                             const char* waitLevel = nullptr)
{
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    if (waitLevel != nullptr)
        fprintf(file, "0 wait level %s\n", waitLevel);
    for (const GameTouch& touch : touches)
    {
        float x = 0.0f, y = 0.0f;
        GameScreenPoint(touch.at, x, y);
        fprintf(file, "%d %d %s %g %g\n", touch.frame, touch.finger, touch.phase, x, y);
    }
    fclose(file);
}

// Writes a touch script of one-finger taps, each a touch at a field
// position that begins at its frame and ends two frames later.
inline void WriteGameTaps(const std::string& path, const std::vector<std::pair<int, Vector3f>>& taps,
                          const char* waitLevel = nullptr)
{
    std::vector<GameTouch> touches;
    for (const std::pair<int, Vector3f>& tap : taps)
    {
        touches.push_back({tap.first, 0, "began", tap.second});
        touches.push_back({tap.first + 2, 0, "ended", tap.second});
    }
    WriteGameTouches(path, touches, waitLevel);
}
