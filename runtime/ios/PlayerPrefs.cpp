// Player preferences over the device's user defaults.
#include "runtime/ios/PlayerPrefs.h"

#include "platform/ios/DeviceUserDefaults.h"

#include <string>

bool PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue, EngineString& value)
{
    std::string stored;
    if (DeviceUserDefaults::GetString(std::string(key), stored))
    {
        value.assign(stored);
        return true;
    }
    value.assign(defaultValue);
    return false;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    // As on the device, a preference that cannot reach the disk still reads
    // back for the rest of the run; the caller has no failure to act on.
    DeviceUserDefaults::SetString(std::string(key), std::string(value));
}
