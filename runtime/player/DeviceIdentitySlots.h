// The device identity's generation code (the script API's values). Empty
// until the device identity fills it; an empty slot answers "unknown".
#pragma once

struct DeviceIdentitySlots
{
    int (*DeviceGeneration)();
};

DeviceIdentitySlots& GetDeviceIdentitySlots();
