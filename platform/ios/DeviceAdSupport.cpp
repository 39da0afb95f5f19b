// The advertising framework's state, held for the run.
#include "platform/ios/DeviceAdSupport.h"

#include <mutex>

namespace
{
    // What a device reports when the user limits ad tracking.
    const char kZeroIdentifier[] = "00000000-0000-0000-0000-000000000000";

    // One lock covers the three values below, so identifier and tracking choice change together. A
    // caller that reads both takes the lock twice, and an update may fall in between.
    std::mutex s_Mutex;
    bool s_Present = false;
    std::string s_Identifier = kZeroIdentifier;
    bool s_TrackingEnabled = false;
}

bool DeviceAdSupport::IsPresent()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Present;
}

void DeviceAdSupport::SetPresent(bool present)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Present = present;
    // Installing and removing alike drop the earlier identifier and choice, so SetAdvertising has
    // to come after SetPresent; in the other order its values are lost.
    s_Identifier = kZeroIdentifier;
    s_TrackingEnabled = false;
}

void DeviceAdSupport::SetAdvertising(const std::string& identifier, bool trackingEnabled)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Identifier = identifier;
    s_TrackingEnabled = trackingEnabled;
}

std::string DeviceAdSupport::AdvertisingIdentifier()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Identifier;
}

bool DeviceAdSupport::IsAdvertisingTrackingEnabled()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_TrackingEnabled;
}
