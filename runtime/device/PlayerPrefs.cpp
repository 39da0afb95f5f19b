// Player preferences over the device's user defaults.
#include "runtime/device/PlayerPrefs.h"

#include "platform/ios/DeviceUserDefaults.h"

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

    // Well-formed UTF-8 as the device's string class accepts it: no stray
    // continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
    bool IsValidUTF8(std::string_view text)
    {
        size_t i = 0;
        while (i < text.size())
        {
            unsigned char lead = (unsigned char)text[i];
            size_t length;
            uint32_t codePoint;
            if (lead < 0x80)
            {
                ++i;
                continue;
            }
            else if (lead >= 0xC2 && lead <= 0xDF)
                length = 2, codePoint = lead & 0x1F;
            else if (lead >= 0xE0 && lead <= 0xEF)
                length = 3, codePoint = lead & 0x0F;
            else if (lead >= 0xF0 && lead <= 0xF4)
                length = 4, codePoint = lead & 0x07;
            else
                return false;
            if (text.size() - i < length)
                return false;
            for (size_t k = 1; k < length; ++k)
            {
                unsigned char next = (unsigned char)text[i + k];
                if ((next & 0xC0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3F);
            }
            if ((length == 3 && codePoint < 0x800) || (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) ||
                (codePoint >= 0xD800 && codePoint <= 0xDFFF))
                return false;
            i += length;
        }
        return true;
    }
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
    // The device cannot make a string of such bytes; storing nothing would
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
    return DeviceUserDefaults::Synchronize();
}
