// Presented frames as PNG files: the drawable's pixels written with libpng,
// top row first, so a person can open what the player showed.
#pragma once

#include <cstdint>
#include <string>

// The order of the rows in memory: a screen's (top first) or GL's (bottom first).
enum PngRowOrder
{
    kPngRowsTopFirst,
    kPngRowsBottomFirst,
};

// Writes RGBA8 pixels (rows width x 4 bytes apart, in the given order) as an
// RGBA PNG whose first row is the top one. False, with no file left behind,
// when the file cannot be written; with a reason, the reason is stored there.
bool WritePngRGBA(const std::string& path, int width, int height, const uint8_t* pixels,
                  PngRowOrder order = kPngRowsTopFirst, std::string* reason = nullptr);

// Where presents write their frames ("frame00000.png", "frame00001.png", ...
// in present order); empty (the default) writes none. The folder is made when
// missing. Resets the frame number and forgets an earlier failure. False,
// with no folder kept, when the folder cannot be made (a file stands in its
// way, no permission).
bool SetPresentedFrameFolder(const std::string& folder);
const std::string& GetPresentedFrameFolder();
bool IsWritingPresentedFrames();
// Writes the next frame when a folder is set; false when none is or writing
// failed. The first failure is kept (FailedPresentedFrame): a frame that could
// not be written must not pass for a run that wrote them all.
bool WritePresentedFrame(int width, int height, const uint8_t* pixels, PngRowOrder order = kPngRowsTopFirst);
// "<file>: <reason>" of the first frame that could not be written since the
// folder was set; empty when every frame was written.
std::string FailedPresentedFrame();
