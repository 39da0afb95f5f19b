// AudioSource: plays sound at a game object's place. It owns one main channel
// for its clip, the one-shot channels of PlayOneShot, and two channel groups
// of its own ("Dry Group", "Wet Group") through which they reach one of the
// manager's four routing groups. Settings go to the kit as they change; the
// manager moves the source between its playing, paused and waiting lists.
#pragma once

#include "runtime/audio/AudioBehaviour.h"
#include "runtime/audio/AudioListNode.h"
#include "runtime/audio/AudioSourceSettings.h"
#include "runtime/core/math/Vector3f.h"

#include "platform/audio/AudioKit.h"

#include <cstdint>
#include <list>

class AudioClip;
class AudioManager;

class AudioSource : public AudioBehaviour
{
public:
    struct OneShot
    {
        qaudio::Channel* channel;
        AudioClip* clip;
        float volumeScale;
        AudioSource* source;
    };

    AudioSource(MemoryLabel label, int creationMode);
    ~AudioSource() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    int DynamicClassID() const override { return kClassAudioSource; }
    void OnDeactivate(int deactivationMode) override;
    void FrameUpdate() override;
    void FixedStepUpdate() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // --- playing
    void Play(double delay = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    bool IsPlaying();
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;

    void SetTime(float seconds);
    float GetTime();
    void SetTimeSamples(unsigned int samples);
    unsigned int GetTimeSamples();

    // --- settings pushed to every channel at once
    void SetVolume(float volume);
    float GetVolume() const { return m_Settings.volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Settings.pitch; }
    void SetPriority(int priority);
    void SetDopplerLevel(float level);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetPan(float pan);
    void SetMute(bool mute);
    void SetLoop(bool loop);
    // --- settings that only store
    void SetPanLevel(float level);
    float GetPanLevel() const;
    void SetSpread(float degrees);
    float GetSpread() const;
    void SetBypassEffects(bool bypass);
    void SetBypassListenerEffects(bool bypass);
    void SetBypassReverbZones(bool bypass);
    void SetIgnoreListenerVolume(bool ignore);
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetPlayOnAwake(bool play) { m_Settings.playOnAwake = play; }
    void SetRolloffMode(int mode) { m_Settings.rolloffMode = mode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    AudioSourceSettings& Settings() { return m_Settings; }
    const AudioSourceSettings& Settings() const { return m_Settings; }

    // --- for the manager, the clip and the distance model
    void AssignChannelGroups();
    // The DSPs of the game object's filter components, hung on the wet group
    // (created when missing), or taken off it.
    void AttachFiltersToWetGroup();
    void RemoveFiltersFromWetGroup();
    // The first script filter of the game object (made when missing), which a
    // source without a clip plays as its sound.
    class AudioCustomFilter* FirstCustomFilter();
    static constexpr int kMaxFilters = 32;
    void ApplyAllSettings();
    void ReleaseChannelGroups();
    void Cleanup();
    void StopChannel(qaudio::Channel* channel);
    void PauseOneShots();
    void ResumeOneShots();
    void ShiftScheduledTimes(uint64_t delta);
    void UpdateChannels();
    bool Update3D(qaudio::Channel* channel);
    float EvaluateRolloff(float distance);
    static AudioSource* SourceFromChannel(qaudio::Channel* channel);

    qaudio::Channel* GetChannel() const { return m_Channel; }
    const std::list<OneShot>& GetOneShots() const { return m_OneShots; }
    qaudio::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    qaudio::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    AudioListNode<AudioSource>& PlayingNode() { return m_PlayingNode; }
    AudioListNode<AudioSource>& ScheduledNode() { return m_ScheduledNode; }
    void SetScheduledDelay(double delay) { m_ScheduledDelay = delay; }
    double GetScheduledDelay() const { return m_ScheduledDelay; }
    void SetHasStartDelay(bool value) { m_HasStartDelay = value; }
    bool HasStartDelay() const { return m_HasStartDelay; }
    bool HasEndDelay() const { return m_HasEndDelay; }
    bool IsPausedFlag() const { return m_Paused; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }

    static const char* GetClassStringStatic() { return "AudioSource"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(AudioSource)

private:
    // The manager a play call starts on: null (nothing to do) without audio,
    // and with a logged warning when the source is disabled.
    AudioManager* ManagerToPlayOn();
    void SetScheduledTime(qaudio::DelayType type, bool& hasDelay, double time);
    bool IsEnabledAndActive();
    void StopOneShot(std::list<OneShot>::iterator it);
    void UnlinkWhenSilent();
    bool ChannelStartsPaused() const;

    AudioSourceSettings m_Settings;
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
    qaudio::Channel* m_Channel = nullptr;
    qaudio::ChannelGroup* m_DryGroup = nullptr;
    qaudio::ChannelGroup* m_WetGroup = nullptr;
    std::list<OneShot> m_OneShots;
    AudioListNode<AudioSource> m_PlayingNode{this};
    AudioListNode<AudioSource> m_ScheduledNode{this};
    double m_ScheduledDelay = 0.0;
    bool m_HasStartDelay = false;
    bool m_HasEndDelay = false;
    bool m_Paused = true;
    int m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    unsigned int m_StartPosition = 0;
    class AudioCustomFilter* m_PlayedFilter = nullptr;
};

void RegisterClass_AudioSource();

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    m_Settings.Transfer(transfer);
}
