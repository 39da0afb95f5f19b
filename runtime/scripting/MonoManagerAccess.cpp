// The single slot behind MonoManagerPointer.
#include "runtime/scripting/MonoManagerAccess.h"

namespace
{
MonoManager* gMonoManager = nullptr;
}

MonoManager* MonoManagerPointer() { return gMonoManager; }
MonoManager& MonoManagerInstance() { return *gMonoManager; }
MonoManager& MonoManagerInstance2() { return *gMonoManager; }
void SetMonoManagerSlot(MonoManager* manager) { gMonoManager = manager; }
