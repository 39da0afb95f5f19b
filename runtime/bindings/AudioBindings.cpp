// Internal calls of the managed AudioSource and AudioListener classes: the
// source's settings and playback, the listener's global volume and pause.
// Each forwards to the engine's audio objects; a null or destroyed receiver
// raises the null-reference exception and changes nothing.
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/scripting/ManagedWrappers.h"

#include <cmath>
#include <cstdint>

#include <mono/metadata/object.h>

namespace
{
const char* const kDeprecatedPlayDelay =
    "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!";
const char* const kInfinitePitch = "Attempt to set pitch to infinite value from script ignored!";
const char* const kNaNPitch = "Attempt to set pitch to NaN value from script ignored!";
// A NaN passes the source's clamp to 0..1 and the audio kit refuses it, so
// the channels would keep playing at their clip's default volume: refused
// here like a bad pitch. An infinite source volume clamps; the listener's
// volume has no clamp, so it refuses both.
const char* const kNaNVolume = "Attempt to set volume to NaN value from script ignored!";
const char* const kInfiniteOrNaNListenerVolume = "Attempt to set the listener volume to an infinite or NaN value from script ignored!";
const char* const kInfiniteOrNaNOneShotScale = "Attempt to play a one-shot at an infinite or NaN volume scale from script ignored!";
const char* const kNoMinVolume = "minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.";
const char* const kNoMaxVolume = "maxVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.";
const char* const kNoRolloffFactor =
    "rolloffFactor is not supported anymore. Use min-, maxDistance and rolloffMode instead.";
// The sample rate in which the deprecated delay argument of Play counts.
const double kDeprecatedDelayRate = 44100.0;

AudioSource* SourceSelf(MonoObject* self) { return ScriptingObjectToChecked<AudioSource>(self, kClassAudioSource); }
AudioListener* ListenerSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<AudioListener>(self, kClassAudioListener);
}

// Settings kept as plain fields of the source's stored settings; the ones
// the kit must hear of at once go through the source's own setters below.
template<class T, T AudioSourceSettings::*Field>
T Source_getSetting(MonoObject* self)
{
    AudioSource* source = SourceSelf(self);
    return source != nullptr ? source->Settings().*Field : T();
}

template<class M, bool AudioSourceSettings::*Field>
M Source_getFlag(MonoObject* self)
{
    AudioSource* source = SourceSelf(self);
    return source != nullptr && source->Settings().*Field ? 1 : 0;
}

// Settings read through the source's own getters, const or not.
template<class R, auto Getter>
R Source_get(MonoObject* self)
{
    AudioSource* source = SourceSelf(self);
    return source != nullptr ? R((source->*Getter)()) : R();
}

template<class T, void (AudioSource::*Setter)(T)>
void Source_set(MonoObject* self, T value)
{
    if (AudioSource* source = SourceSelf(self))
        (source->*Setter)(value);
}

template<void (AudioSource::*Setter)(bool)>
void Source_setFlag(MonoObject* self, MonoBoolean value)
{
    if (AudioSource* source = SourceSelf(self))
        (source->*Setter)(value != 0);
}

void Source_set_volume(MonoObject* self, float value)
{
    AudioSource* source = SourceSelf(self);
    if (source == nullptr)
        return;
    if (std::isnan(value))
        LogString(kLogModeWarning, kNaNVolume, source->GetInstanceID());
    else
        source->SetVolume(value);
}
void Source_set_pitch(MonoObject* self, float value)
{
    AudioSource* source = SourceSelf(self);
    if (source == nullptr)
        return;
    if (std::isinf(value))
        LogString(kLogModeWarning, kInfinitePitch, source->GetInstanceID());
    else if (std::isnan(value))
        LogString(kLogModeWarning, kNaNPitch, source->GetInstanceID());
    else
        source->SetPitch(value);
}
void Source_set_timeSamples(MonoObject* self, int value)
{
    if (AudioSource* source = SourceSelf(self))
        source->SetTimeSamples((unsigned int)value);
}
MonoObject* Source_get_clip(MonoObject* self)
{
    AudioSource* source = SourceSelf(self);
    return source != nullptr ? GetOrCreateManagedWrapper(source->GetClip()) : nullptr;
}
void Source_set_clip(MonoObject* self, MonoObject* clip)
{
    if (AudioSource* source = SourceSelf(self))
        source->SetClip(ScriptingObjectTo<AudioClip>(clip, kClassAudioClip));
}

// The old delay argument counts samples at a fixed rate; 0 plays at once
// without a word.
void Source_Play(MonoObject* self, uint64_t delay)
{
    AudioSource* source = SourceSelf(self);
    if (source == nullptr)
        return;
    if (delay != 0)
        LogString(kLogModeWarning, kDeprecatedPlayDelay, source->GetInstanceID());
    source->Play((double)delay / kDeprecatedDelayRate);
}
void Source_PlayDelayed(MonoObject* self, float delay)
{
    if (AudioSource* source = SourceSelf(self))
        source->Play(delay < 0.0f ? 0.0 : (double)delay);
}
void Source_SetScheduledStartTime(MonoObject* self, double time)
{
    if (AudioSource* source = SourceSelf(self))
        source->SetScheduledStartTime(time);
}
void Source_SetScheduledEndTime(MonoObject* self, double time)
{
    if (AudioSource* source = SourceSelf(self))
        source->SetScheduledEndTime(time);
}
void Source_Stop(MonoObject* self)
{
    if (AudioSource* source = SourceSelf(self))
        source->Stop(true);
}
void Source_Pause(MonoObject* self)
{
    if (AudioSource* source = SourceSelf(self))
        source->Pause();
}
// A null or destroyed clip plays nothing.
void Source_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    AudioSource* source = SourceSelf(self);
    if (source == nullptr)
        return;
    if (!std::isfinite(volumeScale))
    {
        LogString(kLogModeWarning, kInfiniteOrNaNOneShotScale, source->GetInstanceID());
        return;
    }
    if (AudioClip* audioClip = ScriptingObjectTo<AudioClip>(clip, kClassAudioClip))
        source->PlayOneShot(*audioClip, volumeScale);
}

// Settings of old scripts that the distance model replaced: they only say so.
template<const char* const* Message>
float Source_getRetired(MonoObject* self)
{
    if (AudioSource* source = SourceSelf(self))
        LogString(kLogModeError, *Message, source->GetInstanceID());
    return 0.0f;
}
template<const char* const* Message>
void Source_setRetired(MonoObject* self, float)
{
    if (AudioSource* source = SourceSelf(self))
        LogString(kLogModeError, *Message, source->GetInstanceID());
}

float Listener_get_volume()
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr ? manager->GetVolume() : 0.0f;
}
void Listener_set_volume(float volume)
{
    if (!std::isfinite(volume))
    {
        LogString(kLogModeWarning, kInfiniteOrNaNListenerVolume, 0);
        return;
    }
    if (AudioManager* manager = AudioManagerPointer())
        manager->SetVolume(volume);
}
MonoBoolean Listener_get_pause()
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr && manager->GetPause() ? 1 : 0;
}
void Listener_set_pause(MonoBoolean paused)
{
    if (AudioManager* manager = AudioManagerPointer())
        manager->SetPause(paused != 0);
}
int Listener_get_velocityUpdateMode(MonoObject* self)
{
    AudioListener* listener = ListenerSelf(self);
    return listener != nullptr ? listener->GetVelocityUpdateMode() : 0;
}
void Listener_set_velocityUpdateMode(MonoObject* self, int mode)
{
    if (AudioListener* listener = ListenerSelf(self))
        listener->SetVelocityUpdateMode(mode);
}

using SourceSettings = AudioSourceSettings;

#define QORTA_SOURCE_ROW(member) "QortaEngine.AudioSource::" member

const InternalCallRow kAudioRows[] = {
    {QORTA_SOURCE_ROW("get_volume"), (const void*)&Source_get<float, &AudioSource::GetVolume>},
    {QORTA_SOURCE_ROW("set_volume"), (const void*)&Source_set_volume},
    {QORTA_SOURCE_ROW("get_pitch"), (const void*)&Source_get<float, &AudioSource::GetPitch>},
    {QORTA_SOURCE_ROW("set_pitch"), (const void*)&Source_set_pitch},
    {QORTA_SOURCE_ROW("get_time"), (const void*)&Source_get<float, &AudioSource::GetTime>},
    {QORTA_SOURCE_ROW("set_time"), (const void*)&Source_set<float, &AudioSource::SetTime>},
    {QORTA_SOURCE_ROW("get_timeSamples"), (const void*)&Source_get<int, &AudioSource::GetTimeSamples>},
    {QORTA_SOURCE_ROW("set_timeSamples"), (const void*)&Source_set_timeSamples},
    {QORTA_SOURCE_ROW("get_clip"), (const void*)&Source_get_clip},
    {QORTA_SOURCE_ROW("set_clip"), (const void*)&Source_set_clip},
    {QORTA_SOURCE_ROW("get_loop"), (const void*)&Source_getFlag<MonoBoolean, &SourceSettings::loop>},
    {QORTA_SOURCE_ROW("set_loop"), (const void*)&Source_setFlag<&AudioSource::SetLoop>},
    {QORTA_SOURCE_ROW("get_mute"), (const void*)&Source_getFlag<MonoBoolean, &SourceSettings::mute>},
    {QORTA_SOURCE_ROW("set_mute"), (const void*)&Source_setFlag<&AudioSource::SetMute>},
    {QORTA_SOURCE_ROW("get_ignoreListenerVolume"), (const void*)&Source_get<MonoBoolean, &AudioSource::GetIgnoreListenerVolume>},
    {QORTA_SOURCE_ROW("set_ignoreListenerVolume"), (const void*)&Source_setFlag<&AudioSource::SetIgnoreListenerVolume>},
    {QORTA_SOURCE_ROW("get_ignoreListenerPause"), (const void*)&Source_get<MonoBoolean, &AudioSource::GetIgnoreListenerPause>},
    {QORTA_SOURCE_ROW("set_ignoreListenerPause"), (const void*)&Source_setFlag<&AudioSource::SetIgnoreListenerPause>},
    {QORTA_SOURCE_ROW("get_playOnAwake"), (const void*)&Source_getFlag<MonoBoolean, &SourceSettings::playOnAwake>},
    {QORTA_SOURCE_ROW("set_playOnAwake"), (const void*)&Source_setFlag<&AudioSource::SetPlayOnAwake>},
    {QORTA_SOURCE_ROW("get_bypassEffects"), (const void*)&Source_getFlag<MonoBoolean, &SourceSettings::bypassEffects>},
    {QORTA_SOURCE_ROW("set_bypassEffects"), (const void*)&Source_setFlag<&AudioSource::SetBypassEffects>},
    {QORTA_SOURCE_ROW("get_bypassListenerEffects"), (const void*)&Source_getFlag<MonoBoolean, &SourceSettings::bypassListenerEffects>},
    {QORTA_SOURCE_ROW("set_bypassListenerEffects"), (const void*)&Source_setFlag<&AudioSource::SetBypassListenerEffects>},
    {QORTA_SOURCE_ROW("get_bypassReverbZones"), (const void*)&Source_getFlag<MonoBoolean, &SourceSettings::bypassReverbZones>},
    {QORTA_SOURCE_ROW("set_bypassReverbZones"), (const void*)&Source_setFlag<&AudioSource::SetBypassReverbZones>},
    {QORTA_SOURCE_ROW("get_velocityUpdateMode"), (const void*)&Source_get<int, &AudioSource::GetVelocityUpdateMode>},
    {QORTA_SOURCE_ROW("set_velocityUpdateMode"), (const void*)&Source_set<int, &AudioSource::SetVelocityUpdateMode>},
    {QORTA_SOURCE_ROW("get_panLevel"), (const void*)&Source_get<float, &AudioSource::GetPanLevel>},
    {QORTA_SOURCE_ROW("set_panLevel"), (const void*)&Source_set<float, &AudioSource::SetPanLevel>},
    {QORTA_SOURCE_ROW("get_spread"), (const void*)&Source_get<float, &AudioSource::GetSpread>},
    {QORTA_SOURCE_ROW("set_spread"), (const void*)&Source_set<float, &AudioSource::SetSpread>},
    {QORTA_SOURCE_ROW("get_dopplerLevel"), (const void*)&Source_getSetting<float, &SourceSettings::dopplerLevel>},
    {QORTA_SOURCE_ROW("set_dopplerLevel"), (const void*)&Source_set<float, &AudioSource::SetDopplerLevel>},
    {QORTA_SOURCE_ROW("get_priority"), (const void*)&Source_getSetting<int32_t, &SourceSettings::priority>},
    {QORTA_SOURCE_ROW("set_priority"), (const void*)&Source_set<int, &AudioSource::SetPriority>},
    {QORTA_SOURCE_ROW("get_minDistance"), (const void*)&Source_getSetting<float, &SourceSettings::minDistance>},
    {QORTA_SOURCE_ROW("set_minDistance"), (const void*)&Source_set<float, &AudioSource::SetMinDistance>},
    {QORTA_SOURCE_ROW("get_maxDistance"), (const void*)&Source_getSetting<float, &SourceSettings::maxDistance>},
    {QORTA_SOURCE_ROW("set_maxDistance"), (const void*)&Source_set<float, &AudioSource::SetMaxDistance>},
    {QORTA_SOURCE_ROW("get_pan"), (const void*)&Source_getSetting<float, &SourceSettings::pan>},
    {QORTA_SOURCE_ROW("set_pan"), (const void*)&Source_set<float, &AudioSource::SetPan>},
    {QORTA_SOURCE_ROW("get_rolloffMode"), (const void*)&Source_getSetting<int32_t, &SourceSettings::rolloffMode>},
    {QORTA_SOURCE_ROW("set_rolloffMode"), (const void*)&Source_set<int, &AudioSource::SetRolloffMode>},
    {QORTA_SOURCE_ROW("get_minVolume"), (const void*)&Source_getRetired<&kNoMinVolume>},
    {QORTA_SOURCE_ROW("set_minVolume"), (const void*)&Source_setRetired<&kNoMinVolume>},
    {QORTA_SOURCE_ROW("get_maxVolume"), (const void*)&Source_getRetired<&kNoMaxVolume>},
    {QORTA_SOURCE_ROW("set_maxVolume"), (const void*)&Source_setRetired<&kNoMaxVolume>},
    {QORTA_SOURCE_ROW("get_rolloffFactor"), (const void*)&Source_getRetired<&kNoRolloffFactor>},
    {QORTA_SOURCE_ROW("set_rolloffFactor"), (const void*)&Source_setRetired<&kNoRolloffFactor>},
    {QORTA_SOURCE_ROW("get_isPlaying"), (const void*)&Source_get<MonoBoolean, &AudioSource::IsPlaying>},
    {QORTA_SOURCE_ROW("Play"), (const void*)&Source_Play},
    {QORTA_SOURCE_ROW("PlayDelayed"), (const void*)&Source_PlayDelayed},
    {QORTA_SOURCE_ROW("SetScheduledStartTime"), (const void*)&Source_SetScheduledStartTime},
    {QORTA_SOURCE_ROW("SetScheduledEndTime"), (const void*)&Source_SetScheduledEndTime},
    {QORTA_SOURCE_ROW("Stop"), (const void*)&Source_Stop},
    {QORTA_SOURCE_ROW("INTERNAL_CALL_Pause"), (const void*)&Source_Pause},
    {QORTA_SOURCE_ROW("PlayOneShot"), (const void*)&Source_PlayOneShot},
    {"QortaEngine.AudioListener::get_volume", (const void*)&Listener_get_volume},
    {"QortaEngine.AudioListener::set_volume", (const void*)&Listener_set_volume},
    {"QortaEngine.AudioListener::get_pause", (const void*)&Listener_get_pause},
    {"QortaEngine.AudioListener::set_pause", (const void*)&Listener_set_pause},
    {"QortaEngine.AudioListener::get_velocityUpdateMode", (const void*)&Listener_get_velocityUpdateMode},
    {"QortaEngine.AudioListener::set_velocityUpdateMode", (const void*)&Listener_set_velocityUpdateMode},
};

#undef QORTA_SOURCE_ROW
} // namespace

InternalCallGroup AudioBindingRows() { return MakeInternalCallGroup(kAudioRows); }
