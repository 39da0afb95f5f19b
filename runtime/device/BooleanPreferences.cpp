// Boolean preferences over the player preferences' strings.
#include "runtime/device/BooleanPreferences.h"

#include "runtime/device/PlayerPrefs.h"

namespace
{
// Stores switches as text, and reading matches that text exactly, including case.
const char kYes[] = "yes";
const char kNo[] = "no";
} // namespace

bool GetBoolPreference(const char* key, int defaultValue)
{
    EngineString value;
    PlayerPrefs::GetString(key != nullptr ? key : "", "", value);
    if (value == kYes)
        return true;
    if (value == kNo)
        return false;
    // The other bits are ignored: a default of 2 gives false, 3 gives true.
    return (defaultValue & 1) != 0;
}

void SetBoolPreference(const char* key, bool value)
{
    PlayerPrefs::SetString(key != nullptr ? key : "", value ? kYes : kNo);
}
