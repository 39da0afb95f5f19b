// The fixed answers this player gives about the platform it runs on: the
// runtime platform code and the device capabilities the script API reports.
#pragma once

enum : int
{
    kRuntimePlatformIPhonePlayer = 8,
    kRuntimePlatformOSXWebPlayer = 3,
    kRuntimePlatformWindowsWebPlayer = 5,
    kDeviceTypeHandheld = 1,
};

int CurrentRuntimePlatform();
// True only for the web-player codes; the script API's isWebPlayer answers it
// for the current platform.
bool IsWebPlayerPlatform(int platform);
int SystemInfoSupportsAccelerometer();
int SystemInfoSupportsLocationService();
int SystemInfoDeviceType();
