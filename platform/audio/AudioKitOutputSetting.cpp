// The device's audio output choice.
#include "platform/audio/AudioKitOutputSetting.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qaudio
{

const char* const AudioKitOutputSetting::kEnvironmentVariable = "QORTA_AUDIO_OUTPUT";

namespace
{
std::mutex g_Mutex;
bool g_Chosen = false;
DeviceOutput g_Output = DeviceOutput::OpenAL;
std::string g_WavPath;

void FromEnvironment(DeviceOutput* output, std::string* path)
{
    *output = DeviceOutput::OpenAL;
    path->clear();
    const char* value = getenv(AudioKitOutputSetting::kEnvironmentVariable);
    if (value == nullptr)
        return;
    if (std::strcmp(value, "none") == 0)
        *output = DeviceOutput::None;
    else if (std::strncmp(value, "wav:", 4) == 0)
    {
        *output = DeviceOutput::WavFile;
        *path = value + 4;
    }
}
} // namespace

void AudioKitOutputSetting::Set(DeviceOutput output, const std::string& wavPath)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Chosen = true;
    g_Output = output;
    g_WavPath = wavPath;
}

void AudioKitOutputSetting::Reset()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Chosen = false;
}

DeviceOutput AudioKitOutputSetting::Output()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_Chosen)
        return g_Output;
    DeviceOutput output;
    std::string path;
    FromEnvironment(&output, &path);
    return output;
}

std::string AudioKitOutputSetting::WavPath()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_Chosen)
        return g_WavPath;
    DeviceOutput output;
    std::string path;
    FromEnvironment(&output, &path);
    return path;
}

} // namespace qaudio
