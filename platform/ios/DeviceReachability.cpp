// The reachability flags setting.
#include "platform/ios/DeviceReachability.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

const char* const DeviceReachability::kEnvironmentVariable = "QORTA_REACHABILITY";

namespace
{
    // The process starts reachable unless its environment says "none".
    uint32_t StartingFlags()
    {
        const char* chosen = getenv(DeviceReachability::kEnvironmentVariable);
        // Only the exact lower-case text gives 0; an unset, empty or different value gives
        // kReachable, 0x2.
        return chosen != nullptr && strcmp(chosen, "none") == 0 ? 0u : DeviceReachability::kReachable;
    }

    std::atomic<bool> s_Readable{ true };
    // The environment is read once, so changing it later has no effect.
    std::atomic<uint32_t> s_Flags{ StartingFlags() };
}

bool DeviceReachability::GetFlags(uint32_t& flags)
{
    if (!s_Readable.load())
        return false;
    // Reached only on success: after a false return the caller's flags are unchanged.
    flags = s_Flags.load();
    return true;
}

void DeviceReachability::SetFlags(uint32_t flags)
{
    s_Flags.store(flags);
    // Stored last, so a reader let in by it finds the new flags.
    s_Readable.store(true);
}

void DeviceReachability::SetUnreadable()
{
    s_Readable.store(false);
}
