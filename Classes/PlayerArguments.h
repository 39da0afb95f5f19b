// The headless player's command line:
// qorta-player <Data folder> [-frames N] [-write-frames <folder>]
// [-touch-script <file>] [-sensor-script <file>] [-keyboard-script <file>]
// [-frame-rate N]
// [-capture-frame-rate N] [-random-seed N], with the
// engine's own flags (-batchmode, -automated, -fmodprofiler, -fmoddebuglevel
// <level>) passed through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct PlayerArguments
{
    // The Data folder as given, made absolute, and the folder that holds it
    // (the application bundle the engine joins "Data" to).
    std::string dataFolder;
    std::string bundlePath;
    long frames = 1;
    // Where each presented frame is written as a PNG file; empty writes none.
    std::string frameFolder;
    // Touch steps fed before the frames they name; empty feeds none.
    std::string touchScript;
    // Sensor readings fed before the frames they name; empty feeds none.
    std::string sensorScript;
    // Typing and keyboard presses fed before the frames they name; empty feeds none.
    std::string keyboardScript;
    // At most this many frames a second (the game's clock is real time, so a
    // touch script's frames mean times only when paced); 0 runs unpaced.
    long frameRate = 0;
    // Every frame advances the game's clock by exactly 1 / this many seconds
    // (the time manager's capture frame rate), whatever the wall clock, so
    // that what moves lands at the same place in the same frame every run;
    // 0 leaves the clock on real time.
    long captureFrameRate = 0;
    // The scripts' random generator starts from this seed, so that a run's
    // random choices (where creatures spawn, what they do) come out the same
    // every time; without it the generator starts from the clock.
    std::optional<uint32_t> randomSeed;
    // The device's interface idiom: a phone unless "-interface-idiom pad".
    bool pad = false;
    // "--help", "-help" or "-h" asks for the usage alone: nothing else is
    // read, and the player prints it and exits without starting.
    bool help = false;
};

// The options and what each does, for --help and after a malformed command line.
std::string PlayerUsage(const char* program);

// False with the reason for a missing or malformed frame count, a missing
// frame folder or touch script name, an interface idiom other than phone or pad, a frame rate or capture frame rate that is not a positive count (the
// capture rate also at most 2147483647), a random seed that is not a
// whole number in 0..4294967295, an option that is neither the player's nor the engine's, a
// second folder argument, a missing Data argument, a path that does not
// exist, or one whose last component is not "Data" (the engine would read a
// different folder: the bundle's "Data").
// Whether the Data path is a folder holding "mainData" is the engine's
// start-up check.
bool ParsePlayerArguments(int argc, const char* const* argv, PlayerArguments& arguments, std::string& error);
