/*
 * Plays a clip, or a script filter when there is no clip, on one main channel, and overlapping
 * one-shots on a list of further channels. Channels feed a dry group, which runs through a wet
 * group carrying the game object's effects, or past it when effects are bypassed, into one of the
 * manager's groups. Starting a sound links the source into the manager, whose updates then move
 * the channels and drop finished ones. Settings are stored first and pushed to live channels, so a
 * new channel is brought up to date by applying them all again.
 */
#include "runtime/audio/AudioSource.h"

#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioFilter.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioDistanceModel.h"
#include "runtime/audio/AudioKitCall.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/time/PlayerPause.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
const char* const kDisabledWarning = "Can not play a disabled audio source";

void LogKitFailure(qaudio::Result result, int instanceID)
{
    if (result != qaudio::OK)
        LogString(kLogModeError, qaudio::ErrorString(result), instanceID);
}

Transform* TransformOf(const Qorta::Component& component)
{
    Qorta::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

// Marks the pointer as a one-shot record by setting its lowest bit, which alignment leaves zero in
// a real address: 0x1000 is stored as 0x1001. SourceFromChannel tests and clears that bit, so
// one-shot user data must be written through here.
void* OneShotUserData(AudioSource::OneShot* record)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(record) | 1u);
}
} // namespace

AudioSource::AudioSource(MemoryLabel label, int creationMode) : AudioBehaviour(label, creationMode)
{
    // Without a manager there is no kit to push to; the stored settings then reach it through a
    // later ApplyAllSettings, as in AwakeAfterLoad or Play.
    if (AudioManagerPointer() != nullptr)
        ApplyAllSettings();
}

AudioSource::~AudioSource()
{
    // Channels are stopped before the groups they play into are released.
    for (OneShot& shot : m_OneShots)
        if (shot.channel != nullptr)
            shot.channel->stop();
    if (m_Channel != nullptr)
        m_Channel->stop();
    ReleaseChannelGroups();
}

bool AudioSource::IsEnabledAndActive()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Tells whether a channel must be held because the manager is paused. A source that ignores the
// listener's pause starts running even then.
bool AudioSource::ChannelStartsPaused() const
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr && manager->GetPause() && !m_IgnoreListenerPause;
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Settings.CheckConsistency();
}

void AudioSource::ResetToDefaults()
{
    AudioBehaviour::ResetToDefaults();
    m_Settings.SetDefaults();
    // Both curves are emptied before the consistency pass, so it sees them without keys and not
    // with those of the earlier state.
    m_Settings.panLevelCustomCurve.GetKeys().clear();
    m_Settings.spreadCustomCurve.GetKeys().clear();
    m_Settings.CheckConsistency();
}

void AudioSource::AwakeAfterLoad(int mode)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (active)
        AssignChannelGroups();
    ApplyAllSettings();
    // Seeds the position that Update3D measures motion from. With a stale value of 0 and a source
    // at x = 100, a step rate of 50 per second would give a velocity of 5000 and a loud Doppler
    // jump.
    if (mode != 0 && active)
        if (Transform* transform = TransformOf(*this))
            m_LastPosition = transform->WorldPosition();
    AudioBehaviour::AwakeAfterLoad(mode);
}

void AudioSource::OnDeactivate(int deactivationMode)
{
    // Mode 1 leaves at once: neither the base class step nor the release of the groups runs for
    // it.
    if (deactivationMode == 1)
        return;
    AudioBehaviour::OnDeactivate(deactivationMode);
    ReleaseChannelGroups();
}

void AudioSource::JoinUpdateLists()
{
    // The IsPlaying test matters because Play restarts a running main channel; without it, joining
    // the lists again would cut a sound off and begin it anew.
    if (m_Settings.playOnAwake && GetPlayerPause() == kPlayerRunning && !IsPlaying() && IsEnabledAndActive())
        Play(0.0);
}

void AudioSource::LeaveUpdateLists() { Stop(true); }

AudioClip* AudioSource::GetClip() const { return m_Settings.clip.Resolve(); }

// The common gate of Play and PlayOneShot. A missing manager or disabled audio gives null
// silently, while a disabled or inactive source also logs a warning. On success the channel groups
// have been requested and routed, so callers can put a channel into them.
AudioManager* AudioSource::ManagerToPlayOn()
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr || manager->Settings().disableAudio)
        return nullptr;
    if (!IsEnabledAndActive())
    {
        LogString(kLogModeWarning, kDisabledWarning, GetInstanceID());
        return nullptr;
    }
    AssignChannelGroups();
    return manager;
}

// Starts the main channel, resumes it if it is paused, or restarts it if it is running. One-shots
// go on in all three cases.
void AudioSource::Play(double delay)
{
    AudioManager* manager = ManagerToPlayOn();
    if (manager == nullptr)
        return;
    AudioClip* clip = GetClip();
    // Returning here leaves the source as it was: a clip that is not ready neither stops the
    // current channel nor queues a later start.
    if (clip != nullptr && !clip->IsReadyToPlay())
        return;
    if (m_Channel != nullptr)
    {
        m_Channel->setChannelGroup(m_DryGroup);
        bool paused = false;
        // A paused channel continues from where it stands. The delay and the stored start position
        // are not used on this path, and the channel stays held if the manager is paused.
        if (m_Channel->getPaused(&paused) == qaudio::OK && paused)
        {
            ApplyAllSettings();
            bool startPaused = ChannelStartsPaused();
            m_Channel->setPaused(startPaused);
            if (clip != nullptr)
                m_Channel->setMode(clip->Is3D() ? qaudio::MODE_3D : qaudio::MODE_2D);
            m_Paused = false;
            manager->AddSource(*this, startPaused);
            return;
        }
        // Passing false keeps the one-shots, and with them the filters on the wet group, while the
        // main channel is replaced.
        Stop(false);
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else if (AudioCustomFilter* custom = FirstCustomFilter())
    {
        // No clip: a script filter makes the sound, played as the main channel.
        qaudio::DSP* dsp = custom->GetOrCreateDSP();
        custom->SetPlayingSource(this);
        // Must be set before AttachFiltersToWetGroup below, which uses it to leave this DSP out of
        // the effect chain.
        m_PlayedFilter = custom;
        // The DSP may still hang in a wet group as an effect from an earlier attach, so it is
        // taken out before it is played as a sound.
        LogKitFailure(KitCall("DSP::remove", [&] { return dsp->remove(); }), GetInstanceID());
        LogKitFailure(KitCall("playDSP", [&] {
                          return manager->GetSystem()->playDSP(qaudio::CHANNEL_FREE, dsp, true, &m_Channel);
                      }),
                      GetInstanceID());
        if (m_Channel != nullptr)
            m_Channel->setMode(qaudio::MODE_3D);
    }
    else
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(),
                        "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                        "audiosource (%s).",
                        GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetObjectName() : "");
        return;
    }
    if (m_Channel == nullptr)
        return;
    m_Channel->setChannelGroup(m_DryGroup);
    AttachFiltersToWetGroup();
    // The plain, untagged pointer marks this as the main channel for SourceFromChannel.
    m_Channel->setUserData(this);
    ApplyAllSettings();
    Update3D(m_Channel);
    // The start position is kept in samples and is not cleared here, so a later Play begins at the
    // same place unless SetTime or SetTimeSamples changes it.
    m_Channel->setPosition(m_StartPosition, qaudio::TIMEUNIT_PCM);
    manager->ScheduleSource(*this, delay);
    m_Paused = false;
    bool startPaused = ChannelStartsPaused();
    // The pause state comes last, once groups, settings, 3D position, start position and schedule
    // are in place, so the channel is not released half set up.
    m_Channel->setPaused(startPaused);
    manager->AddSource(*this, startPaused);
}

// Plays the clip on a channel of its own, beside the main channel and earlier one-shots. The
// record keeps the volume scale, so later volume changes can be applied to it as well.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = ManagerToPlayOn();
    if (manager == nullptr)
        return;
    qaudio::Channel* channel = clip.CreateChannel(this);
    if (channel == nullptr)
        return;
    m_OneShots.push_back(OneShot{channel, &clip, volumeScale, this});
    // The kit keeps this record's address as user data. A std::list does not move its elements
    // when others are added or erased, so the address holds until StopOneShot erases the record; a
    // vector would break this.
    OneShot& record = m_OneShots.back();
    channel->setUserData(OneShotUserData(&record));
    if (m_DryGroup != nullptr)
        channel->setChannelGroup(m_DryGroup);
    AttachFiltersToWetGroup();
    Vector3f position = TransformOf(*this) != nullptr ? TransformOf(*this)->WorldPosition() : Vector3f(0, 0, 0);
    // The channel starts at rest; its velocity comes with a later Update3D.
    qaudio::Vector p{position.x, position.y, position.z}, v{0.0f, 0.0f, 0.0f};
    channel->set3DAttributes(&p, &v);
    // The new record is already in the list, so this reaches it too. SetVolume gives it source
    // volume times scale: 0.5 and 0.8 make 0.4.
    ApplyAllSettings();
    bool startPaused = ChannelStartsPaused();
    channel->setPaused(startPaused);
    manager->AddSource(*this, startPaused);
}

// Stops the channel before erasing the record its user data points to. The iterator is invalid
// afterwards, so callers must fetch the next one first or leave their loop.
void AudioSource::StopOneShot(std::list<OneShot>::iterator it)
{
    if (it->channel != nullptr)
        it->channel->stop();
    m_OneShots.erase(it);
}

// The source stays linked in the manager as long as the main channel or a one-shot remains.
void AudioSource::UnlinkWhenSilent()
{
    if (m_Channel != nullptr || !m_OneShots.empty())
        return;
    if (AudioManager* manager = AudioManagerPointer())
        manager->RemoveSource(*this);
}

// Ends the main channel and its schedule, and the one-shots if asked. With false and one-shots
// still playing, the source stays in the manager and keeps its filters attached.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasStartDelay = m_HasEndDelay = false;
    if (m_Channel != nullptr)
        m_Channel->stop();
    m_Channel = nullptr;
    // A script filter played as the main sound is detached from this source and its DSP taken out
    // of the graph, so that a later attach can use it as an ordinary effect.
    if (AudioCustomFilter* played = m_PlayedFilter)
    {
        m_PlayedFilter = nullptr;
        played->SetPlayingSource(nullptr);
        if (played->GetDSP() != nullptr)
            played->GetDSP()->remove();
    }
    if (stopOneShots)
        while (!m_OneShots.empty())
            StopOneShot(m_OneShots.begin());
    // One-shots run through the same wet group as the main channel, so the effects may only go
    // once the last of them has ended.
    if (m_OneShots.empty())
    {
        RemoveFiltersFromWetGroup();
        if (AudioManager* manager = AudioManagerPointer())
            manager->RemoveSource(*this);
    }
}

// Rebuilds the effect chain from the game object's current filters. It may be called repeatedly:
// each DSP is removed before it is added, so none is hung twice and the order follows the
// components again.
void AudioSource::AttachFiltersToWetGroup()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // After a kit restart the groups come back with the first play.
    if (m_WetGroup == nullptr)
        AssignChannelGroups();
    if (m_WetGroup == nullptr || gameObject == nullptr)
        return;
    qaudio::DSP* dsps[kMaxFilters];
    int count = 0;
    CollectFilterDSPs(*gameObject, true, dsps, &count, kMaxFilters);
    // addDSP puts each at the head: the last component's effect runs last.
    for (int i = 0; i < count; ++i)
    {
        if (m_PlayedFilter != nullptr && dsps[i] == m_PlayedFilter->GetDSP())
            continue; // it plays as the source's sound
        LogKitFailure(KitCall("DSP::remove", [&] { return dsps[i]->remove(); }), GetInstanceID());
        LogKitFailure(KitCall("addDSP", [&] { return m_WetGroup->addDSP(dsps[i], nullptr); }), GetInstanceID());
        // Under bypass the effects are hung but inactive, so lifting the bypass needs only the
        // activation in AssignChannelGroups and no new attach.
        dsps[i]->setActive(!m_Settings.bypassEffects);
    }
}

AudioCustomFilter* AudioSource::FirstCustomFilter()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    qaudio::DSP* dsps[kMaxFilters];
    int count = 0;
    CollectFilterDSPs(*gameObject, true, dsps, &count, kMaxFilters);
    for (int i = 0; i < count; ++i)
    {
        // Only a custom filter's DSP carries a user record.
        void* owner = nullptr;
        if (dsps[i]->getUserData(&owner) == qaudio::OK && owner != nullptr)
            return static_cast<AudioCustomFilter*>(owner);
    }
    return nullptr;
}

void AudioSource::RemoveFiltersFromWetGroup()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    qaudio::DSP* dsps[kMaxFilters];
    int count = 0;
    CollectFilterDSPs(*gameObject, false, dsps, &count, kMaxFilters);
    for (int i = 0; i < count; ++i)
        LogKitFailure(KitCall("DSP::remove", [&] { return dsps[i]->remove(); }), GetInstanceID());
}

// Stops one given channel, whether it is the main one or a one-shot. A channel this source does
// not hold stops nothing, though the source is still unlinked if it is silent.
void AudioSource::StopChannel(qaudio::Channel* channel)
{
    if (channel == m_Channel)
    {
        m_HasStartDelay = m_HasEndDelay = false;
        m_Channel->stop();
        m_Channel = nullptr;
    }
    else
        for (auto it = m_OneShots.begin(); it != m_OneShots.end(); ++it)
            if (it->channel == channel)
            {
                StopOneShot(it);
                // Leaving the loop is required: the record was erased, so stepping this iterator
                // on would be undefined.
                break;
            }
    UnlinkWhenSilent();
}

// Holds the main channel only; one-shots have their own pause and resume. The flag marks a pause
// asked for on this source, as opposed to one that comes from the manager, and IsPlaying relies on
// that difference.
void AudioSource::Pause()
{
    m_Paused = true;
    if (m_Channel != nullptr)
        m_Channel->setPaused(true);
}

bool AudioSource::IsPlaying()
{
    if (m_Channel == nullptr)
        return false;
    bool paused = false;
    if (m_Channel->getPaused(&paused) != qaudio::OK)
        return false;
    // Without a pause of its own, a source with a valid channel counts as playing, even while the
    // manager holds that channel. After Pause the kit is asked, so it counts only if the channel
    // is running again.
    if (!m_Paused)
        return true;
    bool playing = false;
    m_Channel->isPlaying(&playing);
    return playing && !paused;
}

void AudioSource::PauseOneShots()
{
    for (OneShot& shot : m_OneShots)
        shot.channel->setPaused(true);
}

void AudioSource::ResumeOneShots()
{
    // Resuming one-shots still respects the manager's pause: they stay held if it is on and this
    // source does not ignore it.
    bool paused = ChannelStartsPaused();
    for (OneShot& shot : m_OneShots)
        shot.channel->setPaused(paused);
}

// Converts a time to the manager's clock and sets it as a start or end on the main channel.
// Without a channel nothing is remembered, so the channel must exist first. The flag tells
// ShiftScheduledTimes that this delay is in use.
void AudioSource::SetScheduledTime(qaudio::DelayType type, bool& hasDelay, double time)
{
    AudioManager* manager = AudioManagerPointer();
    if (m_Channel == nullptr || manager == nullptr)
        return;
    hasDelay = true;
    uint64_t clock = manager->ScheduledClockForTime(time);
    // The kit takes the 64-bit clock as two 32-bit halves: 0x100000005 is passed as 1 and 5.
    m_Channel->setDelay(type, (unsigned)(clock >> 32), (unsigned)clock);
}

void AudioSource::SetScheduledStartTime(double time)
{
    SetScheduledTime(qaudio::DELAYTYPE_DSPCLOCK_START, m_HasStartDelay, time);
}

void AudioSource::SetScheduledEndTime(double time)
{
    SetScheduledTime(qaudio::DELAYTYPE_DSPCLOCK_END, m_HasEndDelay, time);
}

// Moves the pending start and end by the same number of clock ticks. Delays that were not set are
// skipped, since shifting them would create a schedule nobody asked for.
void AudioSource::ShiftScheduledTimes(uint64_t delta)
{
    if (m_Channel == nullptr)
        return;
    for (auto [flag, type] : {std::pair{m_HasStartDelay, qaudio::DELAYTYPE_DSPCLOCK_START},
                              std::pair{m_HasEndDelay, qaudio::DELAYTYPE_DSPCLOCK_END}})
    {
        if (!flag)
            continue;
        unsigned int hi = 0, lo = 0;
        if (m_Channel->getDelay(type, &hi, &lo) != qaudio::OK)
            continue;
        // The halves are joined before adding so that a carry crosses them: high 0, low 0xFFFFFFFF
        // plus 1 becomes high 1, low 0. Unsigned wrap-around also lets a delta that stands for a
        // negative number move the clock back.
        uint64_t clock = ((uint64_t)hi << 32 | lo) + delta;
        m_Channel->setDelay(type, (unsigned)(clock >> 32), (unsigned)clock);
    }
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Setting the clip already in use is a no-op, so its sound goes on. A different clip, or null,
    // stops the main channel and the one-shots first.
    if (m_Settings.clip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_Settings.clip = PPtr<AudioClip>(clip);
}

namespace
{
// A time before the start (or NaN) is the start; one past the position range
// stays past it, where the kit refuses it, instead of wrapping to an early one.
unsigned int SaturatedPosition(double position)
{
    if (!(position > 0.0))
        return 0;
    // Tested before the cast because converting a double beyond the unsigned range is undefined.
    if (position >= 4294967295.0)
        return UINT32_MAX;
    return (unsigned int)position;
}
} // namespace

// Moves a live channel in milliseconds and stores the next start in samples. For 1.5 seconds of a
// 44100 Hz clip that is 1500 ms and sample 66150; without a clip there is no rate to convert with,
// so the start is 0.
void AudioSource::SetTime(float seconds)
{
    if (m_Channel != nullptr)
        m_Channel->setPosition(SaturatedPosition(double(seconds) * 1000.0), qaudio::TIMEUNIT_MS);
    AudioClip* clip = GetClip();
    m_StartPosition = clip != nullptr ? SaturatedPosition(double(seconds) * clip->GetFrequency()) : 0;
}

// With a channel the result comes from the kit in whole milliseconds; otherwise it is the stored
// start position divided by the clip's rate. A source without a clip reports 0, even when it plays
// a script filter.
float AudioSource::GetTime()
{
    AudioClip* clip = GetClip();
    if (clip == nullptr)
        return 0.0f;
    if (m_Channel != nullptr)
    {
        unsigned int ms = 0;
        m_Channel->getPosition(&ms, qaudio::TIMEUNIT_MS);
        return (float)ms / 1000.0f;
    }
    return clip->GetFrequency() > 0 ? (float)m_StartPosition / (float)clip->GetFrequency() : 0.0f;
}

void AudioSource::SetTimeSamples(unsigned int samples)
{
    if (m_Channel != nullptr)
        m_Channel->setPosition(samples, qaudio::TIMEUNIT_PCM);
    m_StartPosition = samples;
}

unsigned int AudioSource::GetTimeSamples()
{
    if (m_Channel != nullptr)
    {
        unsigned int position = 0;
        m_Channel->getPosition(&position, qaudio::TIMEUNIT_PCM);
        return position;
    }
    return m_StartPosition;
}

void AudioSource::SetVolume(float volume)
{
    m_Settings.volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_Channel != nullptr)
        m_Channel->setVolume(m_Settings.volume);
    // One-shots are scaled from the stored volume each time, so repeated changes do not build up
    // on their earlier level.
    for (OneShot& shot : m_OneShots)
        shot.channel->setVolume(m_Settings.volume * shot.volumeScale);
}

void AudioSource::SetPitch(float pitch)
{
    // An infinite or NaN pitch is refused outright, keeping the former one. Zero and negative
    // values pass.
    if (std::isinf(pitch))
    {
        LogString(kLogModeError, "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        LogString(kLogModeError, "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    m_Settings.pitch = pitch;
    auto apply = [pitch](qaudio::Channel* channel) {
        qaudio::Sound* sound = nullptr;
        float frequency = 0.0f;
        // The rate is derived from the sound's default and not from the channel's current one, so
        // calls do not compound: 44100 Hz at pitch 0.5 is 22050 however often it is set. A channel
        // for which the kit reports no sound keeps its frequency.
        if (channel->getCurrentSound(&sound) == qaudio::OK && sound != nullptr &&
            sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == qaudio::OK)
            channel->setFrequency(frequency * pitch);
    };
    if (m_Channel != nullptr)
        apply(m_Channel);
    for (OneShot& shot : m_OneShots)
        apply(shot.channel);
}

template<class F>
static void ForEachChannel(qaudio::Channel* main, std::list<AudioSource::OneShot>& shots, F f)
{
    if (main != nullptr)
        f(main);
    for (AudioSource::OneShot& shot : shots)
        f(shot.channel);
}

void AudioSource::SetPriority(int priority)
{
    m_Settings.priority = std::clamp(priority, 0, 255);
    ForEachChannel(m_Channel, m_OneShots, [&](qaudio::Channel* c) { c->setPriority(m_Settings.priority); });
}

// The clamped settings take an endless value's bound; NaN has none and is
// refused (the mix would keep the old value while scripts read NaN back), and
// so is a distance that is not finite, which the mix cannot take.
void AudioSource::SetDopplerLevel(float level)
{
    if (!AcceptNumber("AudioSource.dopplerLevel", level, GetInstanceID()))
        return;
    m_Settings.dopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel(m_Channel, m_OneShots, [&](qaudio::Channel* c) { c->set3DDopplerLevel(m_Settings.dopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    if (!AcceptFiniteValue("AudioSource.minDistance", distance, GetInstanceID()))
        return;
    m_Settings.minDistance = std::max(distance, 0.0f);
    ForEachChannel(m_Channel, m_OneShots,
                   [&](qaudio::Channel* c) { c->set3DMinMaxDistance(m_Settings.minDistance, m_Settings.maxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    if (!AcceptFiniteValue("AudioSource.maxDistance", distance, GetInstanceID()))
        return;
    // The maximum never falls below the stored minimum: asking for 5 with a minimum of 10 stores
    // 10.
    m_Settings.maxDistance = std::max(distance, m_Settings.minDistance);
    ForEachChannel(m_Channel, m_OneShots,
                   [&](qaudio::Channel* c) { c->set3DMinMaxDistance(m_Settings.minDistance, m_Settings.maxDistance); });
}

void AudioSource::SetPan(float pan)
{
    if (!AcceptNumber("AudioSource.pan", pan, GetInstanceID()))
        return;
    m_Settings.pan = std::clamp(pan, -1.0f, 1.0f);
    ForEachChannel(m_Channel, m_OneShots, [&](qaudio::Channel* c) { c->setPan(m_Settings.pan); });
}

void AudioSource::SetMute(bool mute)
{
    m_Settings.mute = mute;
    ForEachChannel(m_Channel, m_OneShots, [&](qaudio::Channel* c) { c->setMute(mute); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Settings.loop = loop;
    if (m_Channel != nullptr)
        m_Channel->setMode(loop ? qaudio::MODE_LOOP_NORMAL : qaudio::MODE_LOOP_OFF);
    // One-shots never loop, whatever the setting. A looping one would not finish, and
    // UpdateChannels drops a one-shot only when it has stopped playing.
    for (OneShot& shot : m_OneShots)
        shot.channel->setMode(qaudio::MODE_LOOP_OFF);
}

namespace
{
// Turns the curve into a constant by leaving a single key. The keys are edited directly, so the
// curve's cache has to be invalidated by hand.
void SetOneKey(AnimationCurve& curve, float value)
{
    curve.GetKeys().clear();
    curve.GetKeys().push_back(Keyframe(0.0f, value));
    curve.InvalidateCache();
}
} // namespace

// Nothing is pushed to the channels here; they take the new level at their next Update3D with an
// active listener. A curve of several keys is replaced.
void AudioSource::SetPanLevel(float level)
{
    if (AcceptNumber("AudioSource.panLevel", level, GetInstanceID()))
        SetOneKey(m_Settings.panLevelCustomCurve, std::clamp(level, 0.0f, 1.0f));
}

float AudioSource::GetPanLevel() const
{
    const AnimationCurve& curve = m_Settings.panLevelCustomCurve;
    // Reports the first key alone, so for a curve with several keys this is not the level at the
    // current distance.
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

void AudioSource::SetSpread(float degrees)
{
    if (!AcceptNumber("AudioSource.spread", degrees, GetInstanceID()))
        return;
    // Spread is stored as a fraction of a full circle: 90 degrees becomes 0.25. GetSpread and
    // Update3D multiply by 360 again.
    SetOneKey(m_Settings.spreadCustomCurve, std::clamp(degrees, 0.0f, 360.0f) / 360.0f);
}

float AudioSource::GetSpread() const
{
    const AnimationCurve& curve = m_Settings.spreadCustomCurve;
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value * 360.0f : 0.0f;
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_Settings.bypassEffects = bypass;
    AssignChannelGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_Settings.bypassListenerEffects = bypass;
    AssignChannelGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_Settings.bypassReverbZones = bypass;
    AssignChannelGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (ignore == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = ignore;
    AssignChannelGroups();
}

// Creates missing groups, then routes them by the bypass and listener flags, so it can be called
// whenever one of those changes. Without a manager or kit system it does nothing. A group whose
// creation failed stays null, which skips the routing and lets the next call try again.
void AudioSource::AssignChannelGroups()
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    qaudio::System* system = manager->GetSystem();
    if (m_DryGroup == nullptr)
        LogKitFailure(KitCall("createChannelGroup", [&] { return system->createChannelGroup("Dry Group", &m_DryGroup); }),
                      GetInstanceID());
    if (m_WetGroup == nullptr)
        LogKitFailure(KitCall("createChannelGroup", [&] { return system->createChannelGroup("Wet Group", &m_WetGroup); }),
                      GetInstanceID());
    // Two flags choose among four manager groups: one selects with or without listener effects,
    // the other with or without listener volume.
    qaudio::ChannelGroup* target;
    if (m_Settings.bypassListenerEffects)
        target = m_IgnoreListenerVolume ? manager->GetNoFXIgnoreVolumeGroup() : manager->GetNoFXUseVolumeGroup();
    else
        target = m_IgnoreListenerVolume ? manager->GetFXIgnoreVolumeGroup() : manager->GetFXUseVolumeGroup();
    if (target != nullptr && m_DryGroup != nullptr && m_WetGroup != nullptr)
    {
        // Bypassing effects connects the dry group straight to the target; otherwise sound goes
        // from dry to wet to target and meets the filters on the wet group.
        if (m_Settings.bypassEffects)
            target->addGroup(m_DryGroup);
        else
        {
            m_WetGroup->addGroup(m_DryGroup);
            target->addGroup(m_WetGroup);
        }
    }
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
    {
        qaudio::DSP* dsps[kMaxFilters];
        int count = 0;
        CollectFilterDSPs(*gameObject, false, dsps, &count, kMaxFilters);
        for (int i = 0; i < count; ++i)
            dsps[i]->setActive(!m_Settings.bypassEffects);
    }
    qaudio::ReverbChannelProperties reverb{0, m_Settings.bypassReverbZones ? -10000 : 0, 0, nullptr};
    // Reverb properties belong to channels and not to groups, so they go to the main channel and
    // each one-shot. New channels get them through ApplyAllSettings.
    ForEachChannel(m_Channel, m_OneShots, [&](qaudio::Channel* c) { c->setReverbProperties(&reverb); });
}

// Feeds the stored values back through their setters, which clamp them again and push them to the
// live channels. It must run after a channel is created or its record listed, or that channel
// keeps the kit's defaults.
void AudioSource::ApplyAllSettings()
{
    AssignChannelGroups();
    SetDopplerLevel(m_Settings.dopplerLevel);
    SetPitch(m_Settings.pitch);
    SetPriority(m_Settings.priority);
    // The minimum goes before the maximum, which is clamped against it.
    SetMinDistance(m_Settings.minDistance);
    SetMaxDistance(m_Settings.maxDistance);
    SetPan(m_Settings.pan);
    SetVolume(m_Settings.volume);
    SetLoop(m_Settings.loop);
    SetMute(m_Settings.mute);
    AudioClip* clip = GetClip();
    if (clip != nullptr && m_Channel != nullptr)
        m_Channel->setMode(clip->Is3D() ? qaudio::MODE_3D : qaudio::MODE_2D);
}

void AudioSource::ReleaseChannelGroups()
{
    // Iterates over the addresses of the members so that both are really set to null; a later
    // AssignChannelGroups then creates new groups and does not use released ones.
    for (qaudio::ChannelGroup** group : {&m_DryGroup, &m_WetGroup})
    {
        if (*group != nullptr)
            LogKitFailure(KitCall("ChannelGroup::release", [&] { return (*group)->release(); }), GetInstanceID());
        *group = nullptr;
    }
}

// The order matters: stopping takes the filters off the wet group, then their DSPs are released,
// and the groups go last.
void AudioSource::Cleanup()
{
    Stop(true);
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        ReleaseFilterDSPs(*gameObject);
    ReleaseChannelGroups();
}

// Mode 0 means not yet resolved and is settled on first use. Mode 2 moves the channels here and
// mode 1 in FixedStepUpdate, so a source is updated on one of the two clocks and not both.
void AudioSource::FrameUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::ResolveVelocityUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        UpdateChannels();
}

void AudioSource::FixedStepUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::ResolveVelocityUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        UpdateChannels();
}

void AudioSource::UpdateChannels()
{
    if (!IsEnabledAndActive())
        return;
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        // Stays false if the kit reports an error, so a one-shot whose handle is no longer valid
        // is removed like a finished one.
        bool playing = false;
        it->channel->isPlaying(&playing);
        // Fetched before StopOneShot, which erases the current record.
        auto next = std::next(it);
        if (!playing || !Update3D(it->channel))
            StopOneShot(it);
        it = next;
    }
    if (m_Channel != nullptr)
    {
        bool paused = false;
        qaudio::Result result = m_Channel->getPaused(&paused);
        // An invalid handle means the channel is gone. The pointer and schedule flags are dropped,
        // so IsPlaying reports false and the next Play creates a new channel.
        if (result == qaudio::ERR_INVALID_HANDLE)
        {
            m_HasStartDelay = m_HasEndDelay = false;
            m_Channel = nullptr;
        }
        else if (!paused)
            Update3D(m_Channel);
    }
}

// Pushes position, velocity, pan level and spread to a channel. False means a null or invalid
// channel; one that has merely finished still gives true, which is why UpdateChannels tests for
// playing separately.
bool AudioSource::Update3D(qaudio::Channel* channel)
{
    if (channel == nullptr)
        return false;
    bool playing = false;
    if (channel->isPlaying(&playing) == qaudio::ERR_INVALID_HANDLE)
        return false;
    Transform* transform = TransformOf(*this);
    Vector3f position = transform != nullptr ? transform->WorldPosition() : m_LastPosition;
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    // A rigid body's own velocity needs the physics module, which this build
    // does not have yet: the step's motion stands in for it.
    TimeManager* time = TimeManagerInstance();
    // Motion since the last position times steps per second: 0.5 units at 50 steps per second is a
    // velocity of 25. Without a time manager the velocity is zero.
    velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    qaudio::Vector p{position.x, position.y, position.z}, v{velocity.x, velocity.y, velocity.z};
    channel->set3DAttributes(&p, &v);
    AudioManager* manager = AudioManagerPointer();
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    // Without an active listener there is no distance to evaluate the curves at, so pan level and
    // spread keep what the channel had.
    if (listener != nullptr)
    {
        float distance = Magnitude(position - listener->GetLastPosition());
        AnimationCurve& pan = m_Settings.panLevelCustomCurve;
        channel->set3DPanLevel(EvaluateSingleKeyOrCurve(pan, CurveTimeForDistance(pan, distance, m_Settings.maxDistance)));
        if (GetClip() != nullptr)
        {
            AnimationCurve& spread = m_Settings.spreadCustomCurve;
            channel->set3DSpread(
                EvaluateSingleKeyOrCurve(spread, CurveTimeForDistance(spread, distance, m_Settings.maxDistance)) * 360.0f);
        }
    }
    m_LastPosition = position;
    return true;
}

float AudioSource::EvaluateRolloff(float distance)
{
    AudioRolloffSettings settings;
    settings.mode = m_Settings.rolloffMode;
    settings.minDistance = m_Settings.minDistance;
    settings.maxDistance = m_Settings.maxDistance;
    AudioManager* manager = AudioManagerPointer();
    settings.rolloffScale = manager != nullptr ? manager->Settings().rolloffScale : 1.0f;
    settings.customCurve = &m_Settings.rolloffCustomCurve;
    // The leading :: selects the free function; the plain name would find this member, which takes
    // different arguments.
    return ::EvaluateRolloff(settings, distance);
}

// Finds the source behind a kit channel from its user data. A set lowest bit means a one-shot
// record, so 0x1001 is read as the record at 0x1000 and its source is returned; otherwise the
// pointer is the source itself. Null covers a missing channel, a kit error and empty user data.
AudioSource* AudioSource::SourceFromChannel(qaudio::Channel* channel)
{
    void* userData = nullptr;
    if (channel == nullptr || channel->getUserData(&userData) != qaudio::OK || userData == nullptr)
        return nullptr;
    uintptr_t bits = reinterpret_cast<uintptr_t>(userData);
    if (bits & 1u)
        return reinterpret_cast<OneShot*>(bits & ~(uintptr_t)1)->source;
    return static_cast<AudioSource*>(userData);
}

void AudioSource::RegisterClass()
{
    RegisterClassWithBase(kClassAudioSource, kClassAudioBehaviour, AudioBehaviour::RegisterClass, "AudioSource",
                          sizeof(AudioSource), ProduceObject<AudioSource>, false);
}

void AudioSource::InitializeClass()
{
    // A filter added later to a playing source's game object is hung at once.
    RegisterMessageHandler(
        kClassAudioSource, kDidAddComponent,
        [](Object* receiver, int, MessageData&) {
            AudioSource* source = static_cast<AudioSource*>(receiver);
            // AttachFiltersToWetGroup would create missing groups itself. This test keeps a source
            // that has none from getting them just because a component was added; its next play
            // attaches the filter.
            if (source->GetWetGroup() != nullptr)
                source->AttachFiltersToWetGroup();
        },
        0);
}
void AudioSource::CleanupClass() {}

void RegisterClass_AudioSource()
{
    RegisterClassCallbacks(kClassAudioSource, AudioSource::RegisterClass, AudioSource::InitializeClass, nullptr,
                           AudioSource::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
