// The reachability flags setting.
#include "platform/ios/DeviceReachability.h"

#include <atomic>

namespace
{
    std::atomic<bool> s_Readable{ true };
    std::atomic<uint32_t> s_Flags{ DeviceReachability::kReachable };
}

bool DeviceReachability::GetFlags(uint32_t& flags)
{
    if (!s_Readable.load())
        return false;
    flags = s_Flags.load();
    return true;
}

void DeviceReachability::SetFlags(uint32_t flags)
{
    s_Flags.store(flags);
    s_Readable.store(true);
}

void DeviceReachability::SetUnreadable()
{
    s_Readable.store(false);
}
