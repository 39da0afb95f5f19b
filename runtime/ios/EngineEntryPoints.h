// The engine's life-cycle and frame entry points for the application shell:
// flat C functions with plain arguments, all called on the main thread. The
// start-up entries print their failure line and end the process with status 1;
// a frame after which the scripts asked to quit ends it with status 0.
#pragma once

extern "C" {
// Starts the runtime and parses the process arguments; always 1.
int EngineParseCommandLine(int argc, const char* const* argv);
// The bundle path is the folder that holds "Data".
void EngineInitWithoutGraphics(const char* bundlePath);
void EngineInitGraphics();
void EngineLoadFirstScene();
// The pause state when paused (nothing runs), else 0 after one frame.
int EngineRunFrame();
// One frame without the pause and quit checks (the last frame when the
// application resigns).
bool EngineRunFrameUnchecked();
// The full quit when the system terminates the application; returns.
void EngineCleanup();
void EngineSetFocus(bool focus);
void EngineSetPaused(bool paused);
bool EngineIsPaused();
// The input step at the start of every display-link frame; nothing while paused.
void EngineUpdateInput();
// Waits until the graphics device has finished its work, before the shell
// reorients the views it draws into; nothing without a device.
void WaitForGpuIdleEntry();
}
