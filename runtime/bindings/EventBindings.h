// The GUI event queue's ways in and out of the frame.
#pragma once

// Fills the touch layer's GUI event slot (mouse events become queued records)
// and the player loop's end-of-frame clear with the GUI event queue; a slot
// already filled (by a test) stays as it is.
void InstallGuiEventQueueSlots();
