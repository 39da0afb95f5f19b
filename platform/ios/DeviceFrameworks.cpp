// The optional frameworks this device has: none until a test adds them.
#include "platform/ios/DeviceFrameworks.h"

#include <mutex>
#include <set>

namespace
{
// Guards s_Present: each method holds it for its whole body, so a lookup never meets a half-made
// change.
std::mutex s_Mutex;
std::set<std::string> s_Present;
}

bool DeviceFrameworks::IsPresent(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Present.count(name) != 0;
}

// Repeating a call is harmless: inserting a present name or erasing an absent one changes nothing.
void DeviceFrameworks::SetPresent(const std::string& name, bool present)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (present)
        s_Present.insert(name);
    else
        s_Present.erase(name);
}

void DeviceFrameworks::Reset()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Present.clear();
}
