// The screens the shell's display manager knows, for the scripts' list of
// displays. Filled by the display manager; while empty there are no screens.
#pragma once

#include "runtime/core/utility/Registration.h"

struct DisplayListSlots
{
    int (*ScreenCount)();
    // The screen's native handle, in the system's order (the built-in screen
    // first).
    void* (*ScreenAt)(int index);
    // Whether the screen has a display connection.
    bool (*IsDisplayAvailable)(void* screen);
};

