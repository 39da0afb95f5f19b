// The device's physical orientation as the system reports it, and whether it
// is generating orientation notifications. Tests turn the device.
#pragma once

// The system's numbering: 0 unknown, 1 portrait, 2 portrait upside down,
// 3 landscape left, 4 landscape right, 5 face up, 6 face down.
class DeviceOrientationState
{
public:
    static int Orientation();
    static void SetOrientation(int orientation);
    static bool IsGeneratingNotifications();
    static void BeginGeneratingNotifications();
    static void EndGeneratingNotifications();
};
