// Which optional system frameworks the device has, as a bundle lookup by path
// would find them ("/System/Library/Frameworks/<Name>.framework"). This host
// has none of them by default (there is no Metal); tests switch them on.
#pragma once

#include <string>

class DeviceFrameworks
{
public:
    // By name, e.g. "Metal", "GameController".
    static bool IsPresent(const std::string& name);
    static void SetPresent(const std::string& name, bool present);
    static void Reset();
};
