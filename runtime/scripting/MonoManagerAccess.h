// Where engine code finds the scripting manager. It is slot 5 of the global
// manager table; until that table exists the manager registers itself here,
// and the table takes this seam over when it arrives.
#pragma once

class MonoManager;

// The manager, or null when there is none.
MonoManager* MonoManagerPointer();
// For callers that know the manager exists.
MonoManager& MonoManagerInstance();
MonoManager& MonoManagerInstance2();

enum { kMonoManagerGlobalSlot = 5 };
// The manager stores itself on construction and clears the slot when destroyed.
void SetMonoManagerSlot(MonoManager* manager);
