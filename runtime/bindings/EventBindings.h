// The GUI event queue's ways in and out of the frame, and the event record
// a managed Event holds.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

struct GuiEventRecord;
// The record a managed Event's pointer field names, when it is one the engine
// made and has not freed or the GUI state's own event; else null.
GuiEventRecord* LiveEventRecord(MonoObject* event);

// Fills the touch layer's GUI event slot (mouse events become queued records)
// and the player loop's end-of-frame clear with the GUI event queue; a slot
// already filled (by a test) stays as it is.
void InstallGuiEventQueueSlots();
