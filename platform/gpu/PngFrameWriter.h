// Presented frames as PNG files: the drawable's pixels written with libpng,
// top row first, so a person can open what the player showed.
#pragma once

#include <cstdint>
#include <string>

// Writes RGBA8 pixels (rows top first, width x 4 bytes apart) as an RGBA PNG.
// False, with no file left behind, when the file cannot be written.
bool WritePngRGBA(const std::string& path, int width, int height, const uint8_t* pixels);

// Where presents write their frames ("frame00000.png", "frame00001.png", ...
// in present order); empty (the default) writes none. The folder is made when
// missing. Resets the frame number. False, with no folder kept, when the
// folder cannot be made (a file stands in its way, no permission).
bool SetPresentedFrameFolder(const std::string& folder);
const std::string& GetPresentedFrameFolder();
// Writes the next frame when a folder is set; false when none is or writing failed.
bool WritePresentedFrame(int width, int height, const uint8_t* pixels);
