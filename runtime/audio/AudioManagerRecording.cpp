// The manager's recording operations behind the script microphone.
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioKitCall.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/object/Object.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// CreateRecordSound logs this text too, when the buffer would be too large, so it can appear for a
// length above zero.
constexpr const char* kLengthMessage = "Length of the recording must be greater than zero (0)";
constexpr const char* kFrequencyMessage = "Frequency must be greater than zero (0)";

// The device's sample format: the first capability bit that matches.
void RecordFormat(qaudio::Caps caps, qaudio::SoundFormat* format, int* bytes)
{
    struct Row
    {
        qaudio::Caps bit;
        qaudio::SoundFormat format;
        int bytes;
    };
    // Row order is the preference. A device that reports 0x18 has both the 0x10 and 0x8 bits and
    // gets PCM16, because that row is tested first.
    static const Row rows[] = {
        {0x10, qaudio::SOUND_FORMAT_PCM16, 2}, {0x8, qaudio::SOUND_FORMAT_PCM8, 1},
        {0x20, qaudio::SOUND_FORMAT_PCM24, 3}, {0x40, qaudio::SOUND_FORMAT_PCM32, 4},
        {0x80, qaudio::SOUND_FORMAT_PCMFLOAT, 4},
    };
    // When no row matches, the loop ends and the 16-bit fallback below applies, so both outputs
    // are set on every path.
    for (const Row& row : rows)
        if (caps & row.bit)
        {
            *format = row.format;
            *bytes = row.bytes;
            return;
        }
    *format = qaudio::SOUND_FORMAT_PCM16;
    *bytes = 2;
}
} // namespace

// The format adds the full stop after the message, so callers pass text without one.
void AudioManager::LogRecordError(const char* message, qaudio::Result result)
{
    LogStringFormat(kLogModeError, 0, "%s. result=%d (%s)", message, int(result), qaudio::ErrorString(result));
}

// Fills the returned list and m_RecordDevices together, the map giving the kit's index for each
// name. The map is cleared before the checks, so a stopped kit or a missing authorization leaves
// it empty rather than stale.
std::vector<std::string> AudioManager::GetRecordDevices()
{
    std::vector<std::string> names;
    m_RecordDevices.clear();
    if (!IsKitStarted() || !HasUserAuthorization(kUserAuthorizationMicrophone))
        return names;
    int count = 0;
    if (KitCall("getRecordNumDrivers", [&] { return m_System->getRecordNumDrivers(&count); }) != qaudio::OK)
        return names;
    for (int index = 0; index < count; ++index)
    {
        char buffer[256] = {};
        // A driver that gives no info stays in the list with an empty name. Skipping it would
        // shift later entries, and a name's place in the list would no longer equal its kit index.
        if (m_System->getRecordDriverInfo(index, buffer, 255) != qaudio::OK)
            buffer[0] = '\0';
        std::string name = buffer;
        // The suffix is added to the driver's own name, not to the last attempt: three devices
        // called "Mic" become "Mic", "Mic 1" and "Mic 2". The loop runs until the name is unused,
        // since map keys must be unique.
        for (int suffix = 1; m_RecordDevices.count(name) != 0; ++suffix)
        {
            char numbered[272];
            snprintf(numbered, sizeof(numbered), "%s %i", buffer, suffix);
            name = numbered;
        }
        names.push_back(name);
        m_RecordDevices[name] = index;
    }
    return names;
}

// Enumerates the devices only while the map is empty; a filled map is used as it stands until
// GetRecordDevices runs again. An unknown name gives 0, which is also the first device's index.
int AudioManager::GetRecordDeviceIndex(const std::string& name)
{
    if (m_RecordDevices.empty())
        GetRecordDevices();
    auto found = m_RecordDevices.find(name);
    return found != m_RecordDevices.end() ? found->second : 0;
}

// Only the frequency range reaches the caller; the capability bits are dropped. With a stopped kit
// the two outputs are not written.
bool AudioManager::GetRecordDeviceCaps(int device, int* minFrequency, int* maxFrequency)
{
    if (!IsKitStarted())
        return false;
    qaudio::Caps caps = 0;
    qaudio::Result result = KitCall("getRecordDriverCaps",
                                    [&] { return m_System->getRecordDriverCaps(device, &caps, minFrequency, maxFrequency); });
    if (result != qaudio::OK)
    {
        LogRecordError("Failed to get record driver caps", result);
        return false;
    }
    return true;
}

// Uses m_System without a check, so the caller must have made sure that the kit is started, as
// StartRecording does. Length and frequency must be positive, because the unsigned casts below
// turn -1 into 4294967295. The caller has to release the returned sound or hand it on.
qaudio::Sound* AudioManager::CreateRecordSound(int device, int lengthSeconds, int frequency)
{
    qaudio::Caps caps = 0;
    qaudio::Result result =
        KitCall("getRecordDriverCaps", [&] { return m_System->getRecordDriverCaps(device, &caps, nullptr, nullptr); });
    if (result != qaudio::OK)
    {
        LogRecordError("Failed to get record driver caps", result);
        return nullptr;
    }
    qaudio::CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = qaudio::kCreateSoundExInfoSize;
    info.numchannels = 1;
    int bytes = 2;
    RecordFormat(caps, &info.format, &bytes);
    info.defaultfrequency = frequency;
    // In 64 bits: an hour at a high rate passes 32 bits; the kit holds at
    // most 2^31 - 1 bytes of a sample.
    const uint64_t size = uint64_t(uint32_t(lengthSeconds)) * uint64_t(uint32_t(frequency)) * uint64_t(bytes);
    // 3600 seconds at 192000 Hz take 1382400000 bytes with 2-byte samples and pass; with 4-byte
    // samples they take 2764800000 and are refused. Two positive ints times at most 4 stay below
    // 2^64, so the product itself cannot wrap.
    if (size > 0x7FFFFFFFu)
    {
        LogString(kLogModeError, kLengthMessage);
        return nullptr;
    }
    info.length = unsigned(size);
    qaudio::Sound* sound = nullptr;
    // No name or data is given: the sound's size, format and rate come from info alone.
    result = KitCall("createSound", [&] {
        return m_System->createSound(nullptr, qaudio::MODE_OPENUSER | qaudio::MODE_SOFTWARE | qaudio::MODE_2D, &info,
                                     &sound);
    });
    if (result != qaudio::OK)
    {
        LogRecordError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return sound;
}

// Builds the clip, then the sound, then starts the device, and each failure undoes the steps
// before it. The clip gets the sound only once recording runs, so a returned ID stands for a clip
// whose recording has started.
int AudioManager::StartRecording(int device, bool loop, int lengthSeconds, int frequency)
{
    if (!IsKitStarted() || !HasUserAuthorization(kUserAuthorizationMicrophone))
        return 0;
    if (lengthSeconds < 1)
    {
        LogString(kLogModeError, kLengthMessage);
        return 0;
    }
    if (frequency < 1)
    {
        LogString(kLogModeError, kFrequencyMessage);
        return 0;
    }
    AudioClip* clip =
        static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return 0;
    qaudio::Sound* sound = CreateRecordSound(device, lengthSeconds, frequency);
    if (sound == nullptr)
    {
        DestroyObjectNoChecks(clip);
        return 0;
    }
    qaudio::Result result = KitCall("recordStart", [&] { return m_System->recordStart(device, sound, loop); });
    if (result != qaudio::OK)
    {
        // The clip does not hold the sound yet, so destroying the clip would not free it; it is
        // released separately.
        sound->release();
        DestroyObjectNoChecks(clip);
        LogRecordError("Starting Microphone failed", result);
        return 0;
    }
    // The sound and the name are set after the reset, so the reset cannot act on them.
    clip->ResetToDefaults();
    clip->AttachKitSound(sound);
    clip->SetObjectName("Microphone");
    return clip->GetInstanceID();
}

// True means that a started kit was asked to stop, not that the device had been recording.
bool AudioManager::EndRecording(int device)
{
    if (!IsKitStarted())
        return false;
    KitCall("recordStop", [&] { return m_System->recordStop(device); });
    return true;
}

// A stopped kit and a failed call both leave the initial false in place.
bool AudioManager::IsRecording(int device)
{
    bool recording = false;
    if (IsKitStarted())
        KitCall("isRecording", [&] { return m_System->isRecording(device, &recording); });
    return recording;
}

// A result of 0 may be the real start position, a failed call or a stopped kit.
unsigned int AudioManager::GetRecordPosition(int device)
{
    unsigned int position = 0;
    if (IsKitStarted())
        KitCall("getRecordPosition", [&] { return m_System->getRecordPosition(device, &position); });
    return position;
}
