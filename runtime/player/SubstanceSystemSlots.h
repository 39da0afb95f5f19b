// The procedural-material system as the loading thread sees it. The system
// exists while its owner keeps these slots filled; each empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct LoadProgress;

struct SubstanceSystemSlots
{
    // Loading thread: jobs queued from now on belong to the new load.
    void (*IncrementLoadingGeneration)();
    // Main thread.
    bool (*IsIdleForCurrentLoad)();
    void (*Update)(bool force);
    // Loading thread: returns when the current load's jobs are done.
    void (*WaitForCurrentLoad)(LoadProgress* progress);
};

