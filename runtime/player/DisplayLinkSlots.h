// What the engine tells the shell's frame driving. The shell fills the slot
// when it starts; an empty slot is skipped, so the engine runs without a shell.
#pragma once

#include "runtime/core/utility/Registration.h"

struct DisplayLinkSlots
{
    // The scripts' target frame rate as written (unclamped); the shell derives
    // the display link's interval from it.
    void (*FramerateChange)(int targetFrameRate);
};

