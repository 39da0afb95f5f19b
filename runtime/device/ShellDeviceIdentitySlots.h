// The shell's answers about the device itself (identifiers, names, model and
// generation), which the engine may not reach directly: the shell registers
// them at start. An empty slot answers null, false or 0.
#pragma once

struct ShellDeviceIdentitySlots
{
    const char* (*DeviceIdentifier)();
    const char* (*VendorIdentifier)();
    const char* (*AdvertisingIdentifier)();
    bool (*AdvertisingTrackingEnabled)();
    const char* (*DeviceName)();
    const char* (*SystemName)();
    const char* (*SystemVersion)();
    const char* (*DeviceModel)();
    int (*DeviceGeneration)();
};

const ShellDeviceIdentitySlots& GetShellDeviceIdentitySlots();
// Takes the shell's answers and points the loading thread's generation
// query at them; registering {} empties both again.
void RegisterShellDeviceIdentity(const ShellDeviceIdentitySlots& slots);
