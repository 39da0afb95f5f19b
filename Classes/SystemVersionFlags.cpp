// The system version flags. The device reports its version as text ("8.0.2");
// the parts are compared as numbers, so "10.3" counts as later than "8.2",
// which a comparison of the texts would get wrong.
#include "Classes/SystemVersionFlags.h"

#include "platform/ios/DeviceSystem.h"

#include <cctype>
#include <string>
#include <vector>

namespace
{
struct ReleaseVersion
{
    int major;
    int minor;
};

// In flag order.
const ReleaseVersion kFlagVersions[kSystemVersionFlagCount] = {
    {4, 2}, {4, 3}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {8, 1}, {8, 2},
};

bool gFlags[kSystemVersionFlagCount] = {};

// The leading "N.N.N" of the text; empty when it does not start with a digit.
// Whatever follows the numbers (" beta", a build letter) is ignored.
std::vector<long> VersionParts(const std::string& text)
{
    std::vector<long> parts;
    size_t position = 0;
    while (position < text.size() && std::isdigit((unsigned char)text[position]))
    {
        long value = 0;
        while (position < text.size() && std::isdigit((unsigned char)text[position]))
        {
            // Absurdly long runs saturate instead of overflowing.
            if (value < 100000000)
                value = value * 10 + (text[position] - '0');
            ++position;
        }
        parts.push_back(value);
        if (position + 1 < text.size() && text[position] == '.' && std::isdigit((unsigned char)text[position + 1]))
            ++position;
        else
            break;
    }
    return parts;
}

// Missing parts count as zero: "8" is the same release as "8.0".
bool IsAtLeast(const std::vector<long>& parts, const ReleaseVersion& version)
{
    if (parts.empty())
        return false;
    const long major = parts[0];
    const long minor = parts.size() > 1 ? parts[1] : 0;
    if (major != version.major)
        return major > version.major;
    return minor >= version.minor;
}
} // namespace

void SetSystemVersionFlags()
{
    // The host's kernel release says nothing about which device release the
    // player stands for: the headless device counts as newer than every release
    // the shell tells apart, so the choices do not change with the host's kernel.
    if (DeviceSystem::IsHostSystemVersion())
    {
        for (bool& flag : gFlags)
            flag = true;
        return;
    }
    const std::vector<long> parts = VersionParts(DeviceSystem::SystemVersion());
    for (int flag = 0; flag < kSystemVersionFlagCount; ++flag)
        gFlags[flag] = IsAtLeast(parts, kFlagVersions[flag]);
}

bool IsSystemVersionAtLeast(SystemVersionFlag flag)
{
    if (flag < 0 || flag >= kSystemVersionFlagCount)
        return false;
    return gFlags[flag];
}
