// Writes a Data folder that a player starts from, with the engine's own
// classes and their write pass: "mainData" (the global managers and the first
// scene), the scenes "level0" and "level1", "sharedassets0.assets" (the first
// scene's preload list) and "Managed" (the engine assembly).
#pragma once

#include <string>
#include <vector>

struct DataFolderOptions
{
    // Copied into "Managed"; empty leaves the folder empty.
    std::string engineAssembly;
    // Global-manager table slots whose manager is left out of "mainData".
    std::vector<int> omittedManagerSlots;
    // The engine version that the build records ("m_Version" of the build settings).
    std::string buildVersion = "4.6.3f1";
    // Stored as "runInBackground" and "defaultScreenOrientation" of the player settings.
    bool runInBackground = false;
    int defaultScreenOrientation = 4;
    // Stored as "targetIOSGraphics": the newest rendering API the player may
    // select (2 OpenGL ES 2.0, -1 any). OpenGL ES 2.0 is the API that draws.
    int targetIOSGraphics = 2;
};

// The first scene's sound: a listener on "Main Camera" (at the origin) and,
// on "Title" straight ahead of it at this distance, a source looping the tone
// clip (a mono 16-bit WAV sine at this frequency and peak) with the default
// logarithmic rolloff.
struct DataFolderTone
{
    static constexpr float kSourceDistance = 4.0f;
    static constexpr double kFrequency = 441.0;
    static constexpr float kPeak = 0.5f;
    static constexpr int kSampleRate = 44100;
};

// Needs the engine's classes registered (RegisterClassesForDataBuilding or
// the player's own start-up). Creates the folder; false with a reason when a
// file cannot be written.
bool WriteDataFolder(const std::string& dataFolder, const DataFolderOptions& options, std::string& error);

// Registers the engine's classes in a process that only writes data.
void RegisterClassesForDataBuilding();
// Undoes it, so that a test process can register them again.
void UnregisterClassesForDataBuilding();

// The scenes in build order as the build settings list them.
const std::vector<std::string>& DataFolderScenePaths();
