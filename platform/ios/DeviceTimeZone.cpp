// Zone names checked against the host's zone database files.
#include "platform/ios/DeviceTimeZone.h"

#include <cstdio>
#include <cstring>

namespace
{
const char kZoneFolder[] = "/usr/share/zoneinfo/";
// Every zone file starts with these four bytes.
const char kZoneFileMagic[] = "TZif";
const size_t kMaxNameLength = 64;

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '+';
}

// Parts of letters, digits, '_', '-' and '+' between single slashes, none
// starting with a dot: no way out of the zone folder.
bool IsPlainZoneName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '/' || name.back() == '/')
        return false;
    bool partStart = true;
    for (char c : name)
    {
        if (c == '/')
        {
            if (partStart)
                return false;
            partStart = true;
            continue;
        }
        if (!IsNameCharacter(c))
            return false;
        partStart = false;
    }
    return true;
}
} // namespace

bool DeviceTimeZone::IsKnownName(const std::string& name)
{
    if (!IsPlainZoneName(name))
        return false;
    const std::string path = std::string(kZoneFolder) + name;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char magic[4] = {};
    const bool zone = fread(magic, 1, sizeof(magic), file) == sizeof(magic) && memcmp(magic, kZoneFileMagic, 4) == 0;
    fclose(file);
    return zone;
}
