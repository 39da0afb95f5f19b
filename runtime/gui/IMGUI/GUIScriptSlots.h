// The scripting bridge's ways into the GUI: the dispatcher's behaviour list
// and the begin and end of one behaviour's event (clip and owner scope).
#pragma once

// Fills the scripting bridge's GUI slots that are still empty.
void InstallGUIScriptSlots();
