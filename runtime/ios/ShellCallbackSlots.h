// Calls from the engine's entry points back into the application shell.
// Filled by the shell; an empty slot is skipped (a player without the full shell).
#pragma once

struct ShellCallbackSlots
{
    // The rendering API the shell selected (2 OpenGL ES 2.0, 3 OpenGL ES 3.0,
    // 4 Metal); while empty the engine asks for none (0).
    int (*SelectedRenderingApi)();
    // The application delegate's graphics-initialised callback.
    void (*GraphicsInitialized)();
};

ShellCallbackSlots& GetShellCallbackSlots();
