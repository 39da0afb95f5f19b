// The device identity's generation code (the script API's values). Empty
// until the shell registers its identity answers (RegisterShellDeviceIdentity,
// runtime/ios), which point it at DeviceGenerationQuery; an empty slot
// answers "unknown".
#pragma once

#include "runtime/core/utility/Registration.h"

struct DeviceIdentitySlots
{
    int (*DeviceGeneration)();
};

