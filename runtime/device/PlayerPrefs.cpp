// Player preferences over the device's user defaults.
#include "runtime/device/PlayerPrefs.h"

#include "platform/ios/DeviceUserDefaults.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/UTF8Conversion.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace
{
    std::string PlayerPrefsKey(std::string_view name)
    {
        std::string key(name);
        for (char& c : key)
        {
            if (c == '@')
                c = '_';
        }
        return key;
    }

    // A disk that stays full fails every save of the run: one line says so
    // until a save goes through again.
    std::atomic<bool> s_SaveFailureLogged{false};
}

bool PlayerPrefs::SetInt(std::string_view key, int value)
{
    DeviceUserDefaults::SetNumber(PlayerPrefsKey(key), DeviceNumber::Integer('i', value));
    return true;
}

bool PlayerPrefs::SetFloat(std::string_view key, float value)
{
    DeviceUserDefaults::SetNumber(PlayerPrefsKey(key), DeviceNumber::Float(value));
    return true;
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value)
{
    // The device's string class refuses malformed UTF-8; storing nothing would
    // clear the old value, so the old value stays and scripts hear of it.
    if (!IsValidUTF8(value))
        return false;
    DeviceUserDefaults::SetString(PlayerPrefsKey(key), std::string(value));
    return true;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue)
{
    DeviceNumber number;
    if (!DeviceUserDefaults::GetNumber(PlayerPrefsKey(key), number) || !number.IsInteger())
        return defaultValue;
    return number.IntValue();
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue)
{
    DeviceNumber number;
    if (!DeviceUserDefaults::GetNumber(PlayerPrefsKey(key), number) || number.IsInteger())
        return defaultValue;
    return number.FloatValue();
}

bool PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue, EngineString& value)
{
    std::string stored;
    if (DeviceUserDefaults::GetString(PlayerPrefsKey(key), stored))
    {
        value.assign(stored);
        return true;
    }
    value.assign(defaultValue);
    return false;
}

bool PlayerPrefs::HasKey(std::string_view key)
{
    return DeviceUserDefaults::HasValue(PlayerPrefsKey(key));
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    DeviceUserDefaults::Remove(PlayerPrefsKey(key));
}

void PlayerPrefs::DeleteAll()
{
    // Keys as listed, not converted: a plug-in's "a@b" is removed as such.
    for (const std::string& key : DeviceUserDefaults::Keys())
        DeviceUserDefaults::Remove(key);
}

bool PlayerPrefs::Save()
{
    std::string failure;
    if (DeviceUserDefaults::Synchronize(failure))
    {
        s_SaveFailureLogged = false;
        return true;
    }
    if (!s_SaveFailureLogged.exchange(true))
        LogStringFormat(kLogModeWarning, 0,
                        "The player preferences could not be saved (%s): the file keeps what it held before, and "
                        "the changes stay in memory for the next save",
                        failure.c_str());
    return false;
}
