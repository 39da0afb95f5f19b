// The present step that the graphics back ends hand to the application shell:
// the shell presents every display, with the frame's figures as its argument.
#pragma once

#include "runtime/gfx/GfxDeviceStats.h"
#include "runtime/player/PlayerLoop.h"

// What the shell receives with a present: copies of the player loop's timings
// and of the current device's frame statistics (empty without a device).
struct ShellPresentFrame
{
    PlayerLoopTimingRecord timings;
    GfxDeviceStats deviceStats;
};

extern "C"
{
    void PresentThroughShell();
    // Around presentation: 1 while a script's screenshot request waits, else
    // 0; the capture reads the colour target the shell has bound.
    int IsScreenshotRequested();
    void CaptureScreenshot();
}
