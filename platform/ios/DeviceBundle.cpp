// The bundle's information dictionary, held in memory for the run.
#include "platform/ios/DeviceBundle.h"

#include <map>
#include <mutex>

namespace
{
    std::mutex s_Mutex;
    std::map<std::string, std::string> s_Info;
}

bool DeviceBundle::InfoValue(const std::string& key, std::string& value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    auto found = s_Info.find(key);
    if (found == s_Info.end())
        return false;
    value = found->second;
    return true;
}

void DeviceBundle::SetInfoValue(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Info[key] = value;
}

void DeviceBundle::RemoveInfoValue(const std::string& key)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Info.erase(key);
}
