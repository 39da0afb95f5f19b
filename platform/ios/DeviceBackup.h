// Which files the device backup leaves out. The mark is the file attribute
// "com.apple.MobileBackup" = 1, kept as the extended attribute
// "user.com.apple.MobileBackup"; on a file system without user attributes the
// mark is remembered for the rest of the run instead.
#pragma once

#include <string>

class DeviceBackup
{
public:
    static const char* const kAttributeName;

    // False when the file does not exist or cannot carry the mark.
    static bool SetExcluded(const std::string& path);
    // Removes the mark; false when there was none or the file does not exist.
    static bool ClearExcluded(const std::string& path);
    static bool IsExcluded(const std::string& path);
};
