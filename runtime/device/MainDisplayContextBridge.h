// How the engine's OpenGL ES devices reach the main display's context: set up
// once when a device is created, then made current (or cleared) on whichever
// thread renders.
#pragma once

// Keeps the shell's main context, sets up the main display's rendering, makes
// its context current and sizes the cameras' window to it. False when the
// shell has no main context. The argument is unused.
bool InitMainDisplayContextForDevice(int unused);
// The display cannot be lost here, so it is always usable and recovery always
// succeeds (with nothing to restore).
bool DisplayDeviceUsable();
bool RecoverDisplayDeviceState(bool& stateLost);
// On the calling thread.
void MakeMainDisplayContextCurrent();
void ClearCurrentContext();
void OnGLES3DeviceDestroyed();

class EAGLContext;
// The display calls this before it destroys or replaces its context: the
// cache holds no reference that keeps the context alive, so it must let go,
// and the next acquire asks the display again. Another context is left cached.
void ForgetMainDisplayContext(const EAGLContext* context);

// The shell's main context as kept at device creation; null before.
EAGLContext* GetKeptShellMainContext();
// Forgets the kept contexts; for tests.
void ResetMainDisplayContextBridge();
