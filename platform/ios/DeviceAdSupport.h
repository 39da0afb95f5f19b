// The advertising framework, which a device may not have (the shell looks it
// up at run time). Absent by default: no advertising identifier and no
// tracking. Tests install it with the identifier and the user's tracking choice.
#pragma once

#include <string>

class DeviceAdSupport
{
public:
    static bool IsPresent();
    // Present with the all-zero identifier and tracking off until told otherwise.
    static void SetPresent(bool present);
    static void SetAdvertising(const std::string& identifier, bool trackingEnabled);

    // Meaningful only while present.
    static std::string AdvertisingIdentifier();
    static bool IsAdvertisingTrackingEnabled();
};
