// The headless device's movie writer (the system's asset writer): BGRA
// frames at a fixed rate become an MPEG-4 movie file, its video in MPEG-4
// Part 2 through FFmpeg's own encoder, which the same libraries decode.
// Tests, seed corpora and data writers make the movies they play with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DeviceMovieWriterSettings
{
    // Even sizes: the video's colour planes are half the size.
    int width = 64;
    int height = 32;
    int framesPerSecond = 10;
    // The movie header before the frames (a streamable file) or after them,
    // as a recorder writes it.
    bool headerFirst = true;
};

// Whether the codec libraries can both encode and decode the writer's video.
bool DeviceMovieWriterCodecAvailable();

// Each frame is width x height BGRA pixels, top row first, rows packed.
// False, with the reason in error, when the file cannot be written.
bool WriteDeviceMovie(const std::string& path, const DeviceMovieWriterSettings& settings,
                      const std::vector<std::vector<uint8_t>>& frames, std::string& error);

// A movie of flat frames, one colour each, in order.
struct DeviceMovieColour
{
    uint8_t r, g, b;
};
bool WriteSolidDeviceMovie(const std::string& path, const DeviceMovieWriterSettings& settings,
                           const std::vector<DeviceMovieColour>& colours, std::string& error);
