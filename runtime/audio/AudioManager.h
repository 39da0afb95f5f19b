// AudioManager: the one owner of the audio kit. It keeps the stored audio
// settings, starts, stops and restarts the kit with its four routing groups,
// keeps the lists of listeners and sources, runs the audio work of each frame
// and fixed step, pauses and resumes all sound, keeps the DSP-clock
// bookkeeping behind scheduled playback, and makes the kit sounds clips need.
#pragma once

#include "runtime/audio/AudioClassIDs.h"
#include "runtime/audio/AudioManagerSettings.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/IntrusiveRingLink.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include "platform/audio/AudioKit.h"

#include <map>
#include <string>
#include <vector>

#include <cstdint>

class AudioSource;
class AudioListener;
class AudioReverbZone;
namespace Qorta
{
class GameObject;
}
class WWW;

class AudioManager : public GlobalGameManager
{
public:
    AudioManager(MemoryLabel label, int creationMode);
    ~AudioManager() override;
    void AwakeAfterLoad(int mode) override;
    int DynamicClassID() const override { return kClassAudioManager; }

    QORTA_DECLARE_OBJECT_SERIALIZE(AudioManager)
    static const char* GetClassStringStatic() { return "AudioManager"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    // --- kit life cycle
    bool InitializeAudioKit();
    void ShutdownAudioKit();
    void ReloadAudioKit();
    void SetOutputSampleRate(int rate);
    void SetSpeakerMode(int mode);
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    // The driver's own speaker mode, read at kit start-up.
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    bool IsKitStarted() const { return m_System != nullptr && m_Started; }

    // --- settings
    AudioManagerSettings& Settings() { return m_Settings; }
    const AudioManagerSettings& Settings() const { return m_Settings; }
    void SetVolume(float volume);
    float GetVolume() const { return m_CurrentVolume; }
    void SetPause(bool paused);
    bool GetPause() const { return m_IsPaused; }
    double GetDSPTime();
    uint64_t GetDSPClock();
    uint64_t GetAccumulatedPauseTicks() const { return m_AccumulatedPauseTicks; }
    int GetOutputSampleRate();
    // Seconds at the output rate in DSP ticks: NaN and negative give 0, a
    // value past the clock's range saturates (a start that never comes).
    static uint64_t SecondsToTicks(double seconds, int rate);
    // DSP ticks for a scheduled time in seconds, moved later by the pauses so far.
    uint64_t ScheduledClockForTime(double seconds);

    // --- registries
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    AudioListener* GetActiveListener();
    void AddSource(AudioSource& source, bool paused);
    void ScheduleSource(AudioSource& source, double delay);
    void RemoveSource(AudioSource& source);
    bool IsInPlayingList(const AudioSource& source) const;
    bool IsInPausedList(const AudioSource& source) const;
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);

    // --- frame work
    void Update();
    void FixedUpdate();
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                               const Vector3f& forward);
    static int ResolveVelocityUpdateMode(Qorta::GameObject* gameObject);

    // --- sounds and channels
    qaudio::Sound* CreateSound(const char* nameOrData, qaudio::CreateSoundExInfo& info, qaudio::Mode mode,
                               bool useHardwareDecoder);
    qaudio::Sound* CreateSoundFromStream(WWW* stream, bool threeD, int type, int format, int frequency, int channels,
                                         bool streamFlag, bool compressed);
    qaudio::Channel* PlaySound(qaudio::Sound* sound, bool paused);
    // The text of the last sound creation failure (empty after a success).
    const char* GetLastErrorString() const { return m_LastError; }

    qaudio::System* GetSystem() const { return m_System; }
    qaudio::ChannelGroup* GetMasterGroup() const { return m_Master; }
    qaudio::ChannelGroup* GetFXIgnoreVolumeGroup() const { return m_FXIgnoreVolume; }
    qaudio::ChannelGroup* GetFXUseVolumeGroup() const { return m_FXUseVolume; }
    qaudio::ChannelGroup* GetNoFXIgnoreVolumeGroup() const { return m_NoFXIgnoreVolume; }
    qaudio::ChannelGroup* GetNoFXUseVolumeGroup() const { return m_NoFXUseVolume; }

    // The output the kit opens before looking for drivers: AUTODETECT (the
    // device setting) unless a test or the player asks for an offline one.
    static void SetKitOutput(qaudio::OutputType output);
    // The init flags of the last start-up (the profiler flag).
    qaudio::InitFlags GetInitFlags() const { return m_InitFlags; }
    // The kit's system callback: the default device changed.
    static qaudio::Result OnDeviceListChanged(qaudio::System* system, qaudio::SystemCallbackType type, void*, void*);
    static qaudio::OutputType GetKitOutput();

    // --- recording (the microphone): each needs a started kit, otherwise an
    // empty list, 0 or false. Devices that share a name are listed as the name
    // followed by " 1", " 2", ...; without microphone authorization none.
    std::vector<std::string> GetRecordDevices();
    int GetRecordDeviceIndex(const std::string& name);
    bool GetRecordDeviceCaps(int device, int* minFrequency, int* maxFrequency);
    // The instance ID of a new clip named "Microphone" that the device fills
    // while it records, or 0.
    int StartRecording(int device, bool loop, int lengthSeconds, int frequency);
    bool EndRecording(int device);
    bool IsRecording(int device);
    unsigned int GetRecordPosition(int device);
    static void LogRecordError(const char* message, qaudio::Result result);
    // The kit sound a recording writes into (mono, the device's format), or null.
    qaudio::Sound* CreateRecordSound(int device, int lengthSeconds, int frequency);

private:
    void ApplyStoredVolumeAndSettings();
    void StartScheduledSources();
    void ForgetGroups();

    AudioManagerSettings m_Settings;
    qaudio::System* m_System = nullptr;
    bool m_Started = false;
    qaudio::ChannelGroup* m_Master = nullptr;
    qaudio::ChannelGroup* m_FXIgnoreVolume = nullptr;
    qaudio::ChannelGroup* m_FXUseVolume = nullptr;
    qaudio::ChannelGroup* m_NoFXIgnoreVolume = nullptr;
    qaudio::ChannelGroup* m_NoFXUseVolume = nullptr;
    float m_CurrentVolume = 1.0f;
    bool m_IsPaused = false;
    int m_ActiveSpeakerMode = 2;
    int m_DriverSpeakerMode = 2;
    unsigned int m_DriverCaps = 0;
    qaudio::InitFlags m_InitFlags = 0;
    uint64_t m_AccumulatedPauseTicks = 0;
    uint64_t m_PauseStartTicks = 0;
    IntrusiveRingLink m_PlayingSources;
    IntrusiveRingLink m_PausedSources;
    IntrusiveRingLink m_Listeners;
    IntrusiveRingLink m_ScheduledSources;
    IntrusiveRingLink m_ReverbZones;
    char m_LastError[128] = {};
    std::map<std::string, int> m_RecordDevices;
};

// The manager of the global manager table, or null before it is loaded.
AudioManager* AudioManagerPointer();
AudioManager& AudioManagerInstance();
void RegisterClass_AudioManager();

// Logs message followed by the kit's text for a failed result; true for OK.
bool CheckKitResult(qaudio::Result result, const char* message);

// The driver record the kit gets at init: the iOS audio category and two flags.
struct AudioDriverRecord
{
    uint32_t category;
    uint8_t reserved;
    uint8_t mixWithOthers;
};
AudioDriverRecord MakeAudioDriverRecord(bool prepareForRecording, bool overrideIPodMusic);
// The speaker mode the kit is asked for.
int ChooseSpeakerMode(int requested, int driverMode);

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    m_Settings.Transfer(transfer);
}
