// Yes/no switches kept in the persistent player preferences as the exact
// strings "yes" and "no".
#pragma once

// Anything but "yes" or "no" (a missing key too) gives bit 0 of the default.
bool GetBoolPreference(const char* key, int defaultValue);
void SetBoolPreference(const char* key, bool value);
