// The device's audio output choice.
#include "platform/audio/AudioKitOutputSetting.h"

#include <cstddef>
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

const char kOpenALValue[] = "openal";
const char kNoneValue[] = "none";
const char kWavPrefix[] = "wav:";
const size_t kWavPrefixLength = sizeof(kWavPrefix) - 1;

// False for a value that names no output (a "wav:" without a file among them).
bool FromEnvironment(DeviceOutput* output, std::string* path)
{
    *output = DeviceOutput::OpenAL;
    path->clear();
    const char* value = getenv(AudioKitOutputSetting::kEnvironmentVariable);
    if (value == nullptr || std::strcmp(value, kOpenALValue) == 0)
        return true;
    if (std::strcmp(value, kNoneValue) == 0)
    {
        *output = DeviceOutput::None;
        return true;
    }
    if (std::strncmp(value, kWavPrefix, kWavPrefixLength) == 0 && value[kWavPrefixLength] != '\0')
    {
        *output = DeviceOutput::WavFile;
        *path = value + kWavPrefixLength;
        return true;
    }
    return false;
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

std::string AudioKitOutputSetting::EnvironmentProblem()
{
    DeviceOutput output;
    std::string path;
    if (FromEnvironment(&output, &path))
        return std::string();
    return std::string(kEnvironmentVariable) + "=" + getenv(kEnvironmentVariable) + " names no audio output: use " +
           kOpenALValue + " (the default device), " + kNoneValue + " (no sound) or " + kWavPrefix + "<file>";
}

} // namespace qaudio
