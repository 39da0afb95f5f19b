// Screenshots that scripts ask for: the request waits for the next present,
// where the frame's colour target is read back (re-rendered several times
// with shifted projections when supersized), and a writer thread of its own
// stores it as a PNG in the Documents folder, so the main thread never waits
// for encoding unless a second screenshot follows before the first is written.
#pragma once

#include <string_view>

// The largest supersize factor; larger requests are cut to it.
const int kMaxScreenshotSuperSize = 16;
// The largest image a capture reads (RGBA, 4 bytes a pixel): a larger one
// (a big screen at a high supersize) is refused with an error.
const unsigned long long kMaxScreenshotBytes = 256ull << 20;

// The file name must be one path component (no "/", not "." or "..", no NUL):
// anything else is logged and refused, leaving a pending request as it was.
// A new request replaces a pending one; the factor is clamped to 0..16.
void QueueScreenshot(std::string_view fileName, int superSize);
bool IsScreenshotPending();
// The pending request's full path, or empty; for tests and diagnostics.
const char* PendingScreenshotPath();
// With the frame's colour target bound: reads it for the pending request,
// hands the image to the writer and consumes the request (also on failure).
void CapturePendingScreenshot();
// Blocks until the screenshot being written is on disk.
void WaitForScreenshotWriter();

// Where the latest request for this file name stands, so that a script can
// wait for its file instead of guessing from frames. A name never asked for,
// refused, or replaced by another request before its capture reads as not
// captured; so does a pending one where no present step will ever capture it.
enum ScreenshotState
{
    kScreenshotNotCaptured = 0,
    kScreenshotWaitingForFrame = 1,
    kScreenshotWriting = 2,
    kScreenshotWritten = 3,
    kScreenshotFailed = 4,
};
ScreenshotState QueryScreenshotState(std::string_view fileName);

// Fills the player's screenshot slots (a slot a test filled stays as it is).
void InstallScreenshotRegistrations();
