// One frame of the game: time, the due fixed steps, the scripts' update
// passes and coroutines, animation, audio, queued messages, the cameras and
// the present. The shell's display link runs it once per refresh interval;
// modules outside the core order join at fixed points through the hook table.
#pragma once

#include <cstdint>

// Fixed points of the frame that modules fill when they register; an empty
// hook is skipped. Slot numbers are fixed: modules and the loop agree on them.
enum PlayerLoopHookSlot
{
    kHookAnimatorFixedStepSecondHalf = 0, // each fixed step, after the physics simulation
    kHookAnimatorFrameSecondHalf = 1,     // frame update, after the legacy animation
    kHookAnimatorFrameFirstHalf = 2,      // frame update, after the coroutines of Update
    kHookAnimatorFixedStepFirstHalf = 3,  // each fixed step, after the fixed-update scripts
    kHookPhysicsSimulate = 4,             // each fixed step
    kHookPhysicsAfterSteps = 5,           // after the fixed steps
    kHookPhysicsStepWithoutTime = 6,      // when the time scale is (almost) 0
    kHookClothUpdate = 7,                 // when the frame renders and the device is usable
    kHookPhysicsBeforeSteps = 8,          // before the first fixed step of a frame
    kHookPhysics2DAfterSteps = 9,         // after the fixed steps
    kHookPhysics2DSimulate = 10,          // each fixed step, after slot 4
    kHookNavigationUpdate = 11,           // before the Update scripts
    kHookLegacyAnimationUnused = 12,      // never called by the loop
    kHookLegacyAnimationUpdate = 13,      // in each fixed step and in the frame update
    kHookAfterUpdateManager3 = 14,        // after the UpdateManager pass, third
    kHookAfterUpdateManager4 = 15,        // ... fourth
    kHookAfterCameras = 16,               // in RenderFrame, after the cameras
    kHookAfterTextMeshPrune = 17,         // after the cached text meshes are pruned
    kHookAfterUpdateManager1 = 18,        // after the UpdateManager pass, first
    kHookAfterUpdateManager2 = 19,        // ... second
    kHookAfterTimeUpdate = 20,            // right after the time update
    kPlayerLoopHookCount = 21,
};

typedef void (*PlayerLoopHook)();

struct PlayerLoopHooks
{
    PlayerLoopHook hooks[kPlayerLoopHookCount];
};

PlayerLoopHooks& GetPlayerLoopHooks();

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
