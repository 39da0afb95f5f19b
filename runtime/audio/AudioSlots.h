// The audio system as the player loop drives it. Audio exists while its owner
// keeps these slots filled; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct AudioSlots
{
    // Inside each fixed step, before the fixed-update scripts.
    void (*FixedUpdate)();
    // Once a frame, after the late-update scripts.
    void (*Update)();
    // Start-up and shut-down.
    // true pauses every playing source, false resumes them.
    void (*SetPause)(bool paused);
    void (*Quit)();
    // Before the objects of a replaced scene are destroyed.
    void (*LevelUnload)();
};

