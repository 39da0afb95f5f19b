// The scripting manager's getters over the global manager table.
#include "runtime/scripting/MonoManagerAccess.h"

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scripting/MonoManager.h"

// Only a whole MonoManager is ever stored in this slot: its own constructor
// (after its base parts are built) and the table's loading, which matches
// slots by class, put it there, and its destructor empties it first.
MonoManager* MonoManagerPointer() { return static_cast<MonoManager*>(GlobalManagerByIndex(kMonoManagerSlot)); }
MonoManager& MonoManagerInstance() { return *MonoManagerPointer(); }
MonoManager& MonoManagerInstance2() { return *MonoManagerPointer(); }
