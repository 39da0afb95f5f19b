// The immediate-mode GUI and its text-mesh cache as the player loop and the
// level loads use them. Filled by the GUI's owner; an empty slot is skipped
// (a query reads as "no").
#pragma once

#include "runtime/core/utility/Registration.h"

struct GUISlots
{
    // GUIDispatcher: dispatches the frame's input events to the GUI scripts.
    void (*ProcessInputEvents)();
    // Whether the dispatch above used an event (the byte handed to the scripts'
    // mouse-event dispatcher).
    bool (*EventWasUsed)();
    // GUIDispatcher: the GUI draws over the cameras.
    void (*SendRepaint)();
    // GuiEventQueue: the frame's queued events are dropped at its end.
    void (*ClearEventQueue)();
    // Text meshes unused for a while are freed once a frame; all of them after
    // a replacing level load.
    void (*PruneCachedTextMeshes)();
    void (*ClearCachedTextMeshes)();
    // Start-up and shut-down.
    void (*CreateDispatcher)();
    void (*DestroyDispatcher)();
    // Gives the GUI styles the default font (none chosen: the builtin one).
    void (*SetDefaultFont)();
};

