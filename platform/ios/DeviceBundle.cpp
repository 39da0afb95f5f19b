// The bundle's information dictionary, held in memory for the run.
#include "platform/ios/DeviceBundle.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace
{
    // Keeps the information dictionary in one map, with a mutex held for each single lookup or
    // change. Loading a file reads it whole, splits the text into lines and stores each pair
    // through SetInfoValue. Loading adds to the map and replaces equal keys, but does not remove
    // what was there.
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

const char* const DeviceBundle::kInfoFileName = "BundleInfo.txt";

// Takes no lock itself because SetInfoValue locks the same non-recursive mutex for each pair.
// Another thread can therefore see a partly loaded dictionary. For "a=1\r\nb=x=y\n=z" it sets a to
// "1" and b to "x=y", skips the last line and returns 2; a repeated key counts each time and its
// last value stays.
int DeviceBundle::LoadInfoText(std::string_view text)
{
    int count = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        SetInfoValue(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
        ++count;
    }
    return count;
}

bool DeviceBundle::LoadInfoFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    LoadInfoText(text.str());
    return true;
}
