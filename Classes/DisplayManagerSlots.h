// What the shell reads from the display manager, through a slot that the
// display manager fills when it exists; while it is empty there is no main display.
#pragma once

struct DisplayManagerSlots
{
    // The main display's screen size in pixels; false when there is no main display.
    bool (*GetMainDisplayScreenSize)(int* width, int* height);
};

extern DisplayManagerSlots g_DisplayManagerSlots;
