// The touch, motion and input services in the player's life cycle and at the
// start of every display-link frame. Filled by their owners (touch input and
// the shell's motion sensors); empty slots are skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct InputStartupSlots
{
    // Graphics start-up.
    void (*StartMotionSensors)();
    void (*ResetInputState)();
    // Every frame, before the frame runs.
    void (*SampleDeviceMotion)();
    void (*AdvanceTouchFrame)();
    // Quit.
    void (*ShutdownInput)();
};

