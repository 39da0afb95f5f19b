// The device's audio output, as a device would have its speaker: what an
// OUTPUTTYPE_AUTODETECT system opens. Chosen by a test or the player, else by
// the environment variable QORTA_AUDIO_OUTPUT: "openal" (the default: OpenAL
// Soft's default device; its null back end counts as no driver), "wav:<path>"
// (a WAV writer keeping real-time pace) or "none" (no driver).
#pragma once

#include <string>

namespace qaudio
{

enum class DeviceOutput
{
    OpenAL,
    WavFile,
    None,
};

struct AudioKitOutputSetting
{
    static const char* const kEnvironmentVariable;
    static void Set(DeviceOutput output, const std::string& wavPath = std::string());
    // Back to the environment variable's choice.
    static void Reset();
    static DeviceOutput Output();
    static std::string WavPath();
    // Empty when the environment variable is unset or names an output above;
    // otherwise why its value is none of them (a misspelt choice would
    // otherwise play to the default device without a word).
    static std::string EnvironmentProblem();
};

} // namespace qaudio
