// One frame of the game: time, the due fixed steps, the scripts' update
// passes and coroutines, animation, audio, queued messages, the cameras and
// the present. The shell's display link runs it once per refresh interval;
// modules outside the core order join at fixed points through the hook table.
#pragma once

#include "runtime/scene/SceneRegistrations.h"

#include <cstdint>

// Monotonic clock ticks spent in the timed steps since the last present, and
// the number of fixed steps of the last frame. The shell gets a copy at every
// present; presenting clears it.
struct PlayerLoopTimingRecord
{
    uint64_t fixedUpdateScripts;
    uint64_t physics;
    uint64_t updateScripts;
    uint64_t delayedCalls;
    uint64_t skinning;
    uint64_t animation;
    uint64_t rendering;
    uint32_t fixedStepCount;
};

const PlayerLoopTimingRecord& PlayerLoopTimings();

// The player's frame state, each 0 or 1.
struct PlayerLoopFlags
{
    uint8_t inPlayerLoop;
    // The cameras of a frame were rendered and the frame is not presented yet.
    uint8_t frameOpen;
    // Some frame was presented. Cleared (with frameOpen) when the screen
    // manager applies a resolution change, so the next frame presents.
    uint8_t firstPresentDone;
};

PlayerLoopFlags& GetPlayerLoopFlags();

// One frame. False only when the device is lost and could not be recovered:
// then nothing of the frame ran and time did not advance. Needs the current
// graphics device, the time, delayed-call and input managers and the
// behaviour managers.
bool PlayerLoop();
// The cameras and the GUI of the frame, into an opened device frame.
void RenderFrame();
// Presents the pending frame, clears the frame-open flag and the timing record.
void FinishFrame();
// Presents when the device could render at the start of the frame, or, when
// it could not, only while no frame has been presented yet.
void PresentFrame(bool deviceCouldRender);
// Tells the screen manager whether the mouse lies inside the screen (edges included).
void UpdateCursorInsideWindow();

// Completed frames since start-up; wraps after 2^32.
int GetPlayerFrameCount();

// Initially -1. Every write is handed to the shell unchanged.
int GetTargetFrameRate();
void SetTargetFrameRate(int frameRate);
