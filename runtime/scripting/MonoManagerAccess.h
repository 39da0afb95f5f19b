// Where engine code finds the scripting manager: slot 5 of the global manager
// table, filled when the manager is created and emptied when it is destroyed.
#pragma once

class MonoManager;

// The manager, or null when there is none.
MonoManager* MonoManagerPointer();
// For callers that know the manager exists.
MonoManager& MonoManagerInstance();
MonoManager& MonoManagerInstance2();
