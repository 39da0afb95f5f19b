// Calls from the engine's entry points back into the application shell.
// Filled by the shell; an empty slot is skipped (a player without the full shell).
#pragma once

struct ShellCallbackSlots
{
    // The application delegate's graphics-initialised callback.
    void (*GraphicsInitialized)();
};

ShellCallbackSlots& GetShellCallbackSlots();
