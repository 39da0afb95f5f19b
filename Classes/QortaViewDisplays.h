// The join between the engine view and the display manager.
#pragma once

// Fills the view's display slots from the display manager, the display
// connections' view slots from the view classes, and the shell's engine-view
// slots; called once at start-up after the display manager registered.
void ConnectQortaViewToDisplays();
