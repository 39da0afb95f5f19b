// The player preferences: integers, floats and strings kept across runs in
// the device's user defaults. Every at sign in a name becomes an underscore
// before each access, so "a@b" and "a_b" name the same preference. Changes
// reach the disk at Save (or when the device writes its defaults out).
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <string_view>

class PlayerPrefs
{
public:
    static bool SetInt(std::string_view key, int value);
    static bool SetFloat(std::string_view key, float value);
    // False, with the old value kept, for text that is not valid UTF-8.
    static bool SetString(std::string_view key, std::string_view value);

    // A value of another type reads as the default: an integer is no float
    // and a float no integer.
    static int GetInt(std::string_view key, int defaultValue);
    static float GetFloat(std::string_view key, float defaultValue);
    // Only a stored string counts: otherwise value gets the default and the result is false.
    static bool GetString(std::string_view key, std::string_view defaultValue, EngineString& value);

    // True for a value of any type.
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Removes every key the user defaults list, those other code stored too;
    // the device's global values stay.
    static void DeleteAll();
    // False when the defaults could not be written out; the first failure
    // after a good save logs a warning with the reason.
    static bool Save();
};
