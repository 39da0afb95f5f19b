// What the screen manager asks of the shell's view controllers. The shell
// fills the slot when it starts; an empty slot is skipped, so the engine runs
// without a shell (tests, the headless player before the shell joins).
#pragma once

#include "runtime/core/utility/Registration.h"

struct ViewControllerSlots
{
    // Lets the root view controller turn to the device's orientation again
    // after the allowed orientations changed.
    void (*AttemptRotationToDeviceOrientation)();
};

// Tests fill the slots with recorders and clear them after (assigning {}
// empties every slot).
