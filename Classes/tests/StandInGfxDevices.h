// The engine's back ends and the system's Metal device as the shell's API
// selection sees them: stand-ins (the device that draws nothing) registered
// for the APIs a test names, so the selection can pick them without a real
// back end behind them, and a Metal device the system can be made to have.
#pragma once

#include <initializer_list>

// Replaces every API's back end: the named APIs (2, 3, 4) get a stand-in, the others none.
void RegisterStandInGfxDevices(std::initializer_list<int> apis = {2, 3, 4});
void UnregisterGfxDevices();

// Whether the process's MTLCreateSystemDefaultDevice answers a device (the
// shell looks it up in the process); off by default, as on this host.
void SetStandInMetalDeviceAvailable(bool available);
