// Calls from the engine's entry points back into the application shell.
// Filled by the shell; an empty slot is skipped (a player without the full shell).
#pragma once

#include "runtime/core/utility/Registration.h"

struct ShellCallbackSlots
{
    // The application delegate's graphics-initialised callback.
    void (*GraphicsInitialized)();
    // The devices' present step: the shell presents its displays. The
    // argument is a ShellPresentFrame (EnginePresentEntry.h), valid for the call.
    void (*Present)(const void* frameStats);
};

