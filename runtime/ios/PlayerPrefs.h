// The player preferences: persistent strings in the device's user defaults.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <string_view>

class PlayerPrefs
{
public:
    // Only a stored string counts: otherwise value gets the default and the result is false.
    static bool GetString(std::string_view key, std::string_view defaultValue, EngineString& value);
    static void SetString(std::string_view key, std::string_view value);
};
