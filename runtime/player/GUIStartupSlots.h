// The GUI system's part in start-up and shut-down: the GUI dispatcher's life
// and the styles' default font. Filled by the GUI's owner; empty slots are skipped.
#pragma once

struct GUIStartupSlots
{
    void (*CreateDispatcher)();
    void (*DestroyDispatcher)();
    // Gives the GUI styles the default font (none chosen: the builtin one).
    void (*SetDefaultFont)();
};

GUIStartupSlots& GetGUIStartupSlots();
