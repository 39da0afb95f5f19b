// The scripting bridge's ways into the GUI: the dispatcher's behaviour list,
// the begin and end of one behaviour's event (clip and owner scope) and the
// owners destroyed since the layout last asked.
#pragma once

#include <vector>

// Fills the scripting bridge's GUI slots that are still empty.
void InstallGUIScriptSlots();

// Moves the instance IDs of the behaviours destroyed since the last call
// (those that had GUI state) into ids, which is emptied first. The managed
// layout drops their caches.
void TakeDestroyedGUIOwners(std::vector<int>& ids);
