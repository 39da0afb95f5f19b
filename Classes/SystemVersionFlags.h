// Which system releases the running device is at least: eight flags, set once
// at process start from the device's version text and read by the shell parts
// whose behaviour changed with a release (rotation with 6.0, the rendering
// choice and fixed-orientation controllers with 7.0 and 8.0).
#pragma once

enum SystemVersionFlag
{
    kSystemVersion4_2,
    kSystemVersion4_3,
    kSystemVersion5_0,
    kSystemVersion6_0,
    kSystemVersion7_0,
    kSystemVersion8_0,
    kSystemVersion8_1,
    kSystemVersion8_2,
    kSystemVersionFlagCount
};

// Reads DeviceSystem::SystemVersion() and sets every flag; the version parts
// are compared as numbers ("10.3" is after "8.2"), and a text that does not
// start with a number sets none. While the device reports the host's kernel
// release (no version was chosen) every flag is set.
void SetSystemVersionFlags();
// False for every flag until SetSystemVersionFlags has run.
bool IsSystemVersionAtLeast(SystemVersionFlag flag);
