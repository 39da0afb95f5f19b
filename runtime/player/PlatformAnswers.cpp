// Every device this player runs on is a handheld with an accelerometer and a
// location service, so the answers are constants.
#include "runtime/player/PlatformAnswers.h"

int CurrentRuntimePlatform() { return kRuntimePlatformIPhonePlayer; }

bool IsWebPlayerPlatform(int platform)
{
    return platform == kRuntimePlatformOSXWebPlayer || platform == kRuntimePlatformWindowsWebPlayer;
}

int SystemInfoSupportsAccelerometer() { return 1; }
int SystemInfoSupportsLocationService() { return 1; }
int SystemInfoDeviceType() { return kDeviceTypeHandheld; }
