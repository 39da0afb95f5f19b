// Counted system sounds.
#include "platform/ios/DeviceSystemSound.h"

#include <map>
#include <mutex>

namespace
{
    std::mutex s_Mutex;
    std::map<uint32_t, int> s_Counts;
}

void DeviceSystemSound::Play(uint32_t soundID)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // operator[] adds a sound at zero before its first increment, so a first play counts 1.
    ++s_Counts[soundID];
}

int DeviceSystemSound::PlayCount(uint32_t soundID)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // find, unlike operator[], adds no entry, so asking about an unplayed sound leaves the map
    // unchanged.
    auto found = s_Counts.find(soundID);
    return found == s_Counts.end() ? 0 : found->second;
}

void DeviceSystemSound::ResetCounts()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Counts.clear();
}
