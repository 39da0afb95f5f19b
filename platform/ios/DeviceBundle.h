// The application bundle's information dictionary (its Info.plist keys, such
// as "CFBundleIdentifier"). Empty until the application or a test fills it.
#pragma once

#include <string>

class DeviceBundle
{
public:
    // False when the key is absent.
    static bool InfoValue(const std::string& key, std::string& value);
    static void SetInfoValue(const std::string& key, const std::string& value);
    static void RemoveInfoValue(const std::string& key);
};
