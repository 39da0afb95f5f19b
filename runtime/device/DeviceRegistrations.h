// The shell's answers that the device services read: its screens and contexts, and the device's
// identity.
#pragma once

#include "runtime/core/utility/Registration.h"

// What the engine's screen code reads from the application shell and the
// camera render driver: the shell's main context and the main display's
// context, the display's rendering set-up, the device's dots per inch, and
// the driver's window rectangle. Filled by their owners; an empty slot answers
// null, 0 or nothing.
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
    // Draws the texture (rendered at width x height) over the whole current
    // target with the copy material; filled by the render loops.
    void (*BlitWithCopyMaterial)(int textureID, int width, int height);
};

// Tests fill the slots and clear them after (assigning {} empties all).

// The shell's answers about the device itself (identifiers, names, model and
// generation), which the engine may not reach directly: the shell registers
// them at start. An empty slot answers null, false or 0.
struct ShellDeviceIdentitySlots
{
    const char* (*DeviceIdentifier)();
    const char* (*VendorIdentifier)();
    const char* (*AdvertisingIdentifier)();
    bool (*AdvertisingTrackingEnabled)();
    const char* (*DeviceName)();
    const char* (*SystemName)();
    const char* (*SystemVersion)();
    const char* (*DeviceModel)();
    int (*DeviceGeneration)();
};

