// Time zones of the headless device, known by their names in the host's zone
// database ("Europe/Paris", "UTC", ...), as the system's time-zone class
// accepts them.
#pragma once

#include <string>

class DeviceTimeZone
{
public:
    // False for a name the database lacks, and for any name that is not a
    // plain zone name (empty, absolute, "." or ".." parts, other characters):
    // a script's text never reaches another file.
    static bool IsKnownName(const std::string& name);
};
