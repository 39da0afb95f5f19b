// What the engine's screen code reads from the application shell and the
// camera render driver: the shell's main context and the main display's
// context, the display's rendering set-up, the device's dots per inch, and
// the driver's window rectangle. Filled by their owners; an empty slot answers
// null, 0 or nothing.
#pragma once

#include "runtime/core/utility/Registration.h"

class EAGLContext;

struct ScreenSlots
{
    // The context the shell created at launch for the selected API.
    EAGLContext* (*ShellMainContext)();
    // The context of the main display's surface; null until it has one. Its
    // owner calls ForgetMainDisplayContext before destroying or replacing it.
    EAGLContext* (*MainDisplayContext)();
    // Requests the start-up resolution, sets up the main display's rendering
    // record and gives back its size.
    void (*ReinitMainDisplayRendering)(int& width, int& height);
    float (*DeviceDPI)();
    // Set only while the camera render driver exists.
    void (*SetCameraWindowRect)(int x, int y, int width, int height);
    // Draws the texture over the whole current target with the copy material;
    // filled by the render loops.
    void (*BlitWithCopyMaterial)(int textureID);
};

// Tests fill the slots and clear them after (assigning {} empties all).
