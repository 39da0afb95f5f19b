// The user defaults: a persistent key-value store, kept in one file under the
// container's Library/Preferences. Every change rewrites the file atomically
// (a temporary file, synced, renamed over the old one), so a crash or a full
// disk leaves either the old or the new defaults, never a torn file.
#pragma once

#include <string>

class DeviceUserDefaults
{
public:
    static const char* const kFileName;

    static std::string FilePath();

    // False when the key is missing or holds another kind of value.
    static bool GetString(const std::string& key, std::string& value);
    // False when the file could not be rewritten; the value still reads back in this run.
    static bool SetString(const std::string& key, const std::string& value);
};
