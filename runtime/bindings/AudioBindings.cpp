// Internal calls of the managed audio classes: clips' samples and script
// clips, the source's settings and playback, the listener's global volume
// and pause, the mix's output and spectrum data, the recording devices.
// Each forwards to the engine's audio objects; a null or destroyed receiver
// raises the null-reference exception and changes nothing.
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFilter.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioReverbZone.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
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
// 120 dB of gain: far past any use, and far below where the mix overflows.
const float kMaxListenerVolume = 1e6f;
const char* const kInfiniteOrNaNListenerVolume = "Attempt to set the listener volume to an infinite or NaN value from script ignored!";
const char* const kInfiniteOrNaNOneShotScale = "Attempt to play a one-shot at an infinite or NaN volume scale from script ignored!";
const char* const kNoMinVolume = "minVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.";
const char* const kNoMaxVolume = "maxVolume is not supported anymore. Use min-, maxDistance and rolloffMode instead.";
const char* const kClipWithoutChannels = "The AudioClip has no channels: it holds no samples to read or write.";
const char* const kSetDataBadOffset = "AudioClip.SetData failed; invalid offsetSamples";
const char* const kSetDataBadArray = "AudioClip.SetData failed; invalid data";
const char* const kGetDataBadArray = "AudioClip.GetData failed; invalid data";
const char* const kNoSampleArray = "The sample array is null.";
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

// --- AudioClip
AudioClip* ClipSelf(MonoObject* self) { return ScriptingObjectToChecked<AudioClip>(self, kClassAudioClip); }
float Clip_get_length(MonoObject* self)
{
    AudioClip* clip = ClipSelf(self);
    return clip != nullptr ? clip->GetLengthSeconds() : 0.0f;
}
int Clip_get_samples(MonoObject* self)
{
    AudioClip* clip = ClipSelf(self);
    return clip != nullptr ? int(clip->GetSampleCount()) : 0;
}
int Clip_get_channels(MonoObject* self)
{
    AudioClip* clip = ClipSelf(self);
    return clip != nullptr ? clip->GetChannelCount() : 0;
}
int Clip_get_frequency(MonoObject* self)
{
    AudioClip* clip = ClipSelf(self);
    return clip != nullptr ? clip->GetFrequency() : 0;
}
MonoBoolean Clip_get_isReadyToPlay(MonoObject* self)
{
    AudioClip* clip = ClipSelf(self);
    return clip != nullptr && clip->IsReadyToPlay() ? 1 : 0;
}
// The frames the array holds whole; a clip that reports no channels (one
// whose sound never loaded) has none to divide by, and says so.
bool ClipFrames(AudioClip& clip, MonoArray* data, unsigned int& frames)
{
    const int channels = clip.GetChannelCount();
    if (channels <= 0)
    {
        LogString(kLogModeError, kClipWithoutChannels, clip.GetInstanceID());
        return false;
    }
    frames = (unsigned int)(mono_array_length(data) / (uintptr_t)channels);
    return true;
}
MonoBoolean Clip_GetData(MonoObject* self, MonoArray* data, int offset)
{
    AudioClip* clip = ClipSelf(self);
    if (clip == nullptr)
        return 0;
    if (data == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", kGetDataBadArray), 0);
    unsigned int frames = 0;
    if (!ClipFrames(*clip, data, frames))
        return 0;
    return clip->GetData(mono_array_addr(data, float, 0), frames, offset) == qaudio::OK ? 1 : 0;
}
MonoBoolean Clip_SetData(MonoObject* self, MonoArray* data, int offset)
{
    AudioClip* clip = ClipSelf(self);
    if (clip == nullptr)
        return 0;
    if (offset < 0 || (unsigned int)offset >= clip->GetSampleCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", kSetDataBadOffset), 0);
    if (data == nullptr || mono_array_length(data) == 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", kSetDataBadArray), 0);
    unsigned int frames = 0;
    if (!ClipFrames(*clip, data, frames))
        return 0;
    return clip->SetData(mono_array_addr(data, float, 0), frames, (unsigned int)offset) == qaudio::OK ? 1 : 0;
}
MonoObject* Clip_Construct_Internal()
{
    AudioClip* clip =
        static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemAudio, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->ResetToDefaults();
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateManagedWrapper(clip);
}
void Clip_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency,
                        MonoBoolean threeD, MonoBoolean stream)
{
    AudioClip* clip = ClipSelf(self);
    if (clip == nullptr)
        return;
    const EngineString text = name != nullptr ? ScriptStringToUTF8String(name) : EngineString();
    clip->InitUserClip(std::string(text.data(), text.size()).c_str(), lengthSamples, int(int16_t(channels)), frequency,
                       threeD != 0, stream != 0);
}

// --- output and spectrum data: in place in the caller's array, whose
// length is the number of samples or bands asked for.
float* SampleArray(MonoArray* samples, int& length)
{
    length = int(std::min<uintptr_t>(mono_array_length(samples), uintptr_t(INT32_MAX)));
    return mono_array_addr(samples, float, 0);
}
// The mix's master group, or null with the kit's answer (0 without a kit).
qaudio::ChannelGroup* MasterGroup(int& result)
{
    AudioManager* manager = AudioManagerPointer();
    qaudio::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    qaudio::ChannelGroup* master = nullptr;
    result = system != nullptr ? system->getMasterChannelGroup(&master) : qaudio::OK;
    return result == qaudio::OK ? master : nullptr;
}
int Listener_GetOutputDataHelper(MonoArray* samples, int channel)
{
    if (samples == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("%s", kNoSampleArray), 0);
    int result = 0;
    qaudio::ChannelGroup* master = MasterGroup(result);
    if (master == nullptr)
        return result;
    int length = 0;
    float* elements = SampleArray(samples, length);
    return master->getWaveData(elements, length, channel);
}
int Listener_GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
{
    if (samples == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("%s", kNoSampleArray), 0);
    int result = 0;
    qaudio::ChannelGroup* master = MasterGroup(result);
    if (master == nullptr)
        return result;
    int length = 0;
    float* elements = SampleArray(samples, length);
    return master->getSpectrum(elements, length, channel, qaudio::DSPFFTWindow(window));
}
int Source_GetOutputDataHelper(MonoObject* self, MonoArray* samples, int channel)
{
    AudioSource* source = SourceSelf(self);
    if (source == nullptr)
        return 0;
    if (samples == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("%s", kNoSampleArray), 0);
    qaudio::Channel* main = source->GetChannel();
    if (main == nullptr)
        return 0;
    int length = 0;
    float* elements = SampleArray(samples, length);
    return main->getWaveData(elements, length, channel);
}
void Source_GetSpectrumDataHelper(MonoObject* self, MonoArray* samples, int channel, int window)
{
    AudioSource* source = SourceSelf(self);
    if (source == nullptr)
        return;
    if (samples == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("%s", kNoSampleArray));
    qaudio::Channel* main = source->GetChannel();
    if (main == nullptr)
        return;
    int length = 0;
    float* elements = SampleArray(samples, length);
    main->getSpectrum(elements, length, channel, qaudio::DSPFFTWindow(window));
}

// The old delay argument counts samples at a fixed rate; 0 plays at once
// without a word. The source's play takes a negative value as a delay from
// the next audio update and a positive one as an absolute DSP time.
void Source_Play(MonoObject* self, uint64_t delay)
{
    AudioSource* source = SourceSelf(self);
    if (source == nullptr)
        return;
    if (delay != 0)
        LogString(kLogModeWarning, kDeprecatedPlayDelay, source->GetInstanceID());
    source->Play(-((double)delay / kDeprecatedDelayRate));
}
void Source_PlayDelayed(MonoObject* self, float delay)
{
    if (AudioSource* source = SourceSelf(self))
        source->Play(delay < 0.0f ? 0.0 : -(double)delay);
}
void Source_PlayScheduled(MonoObject* self, double time)
{
    if (AudioSource* source = SourceSelf(self))
        source->Play(time < 0.0 ? 0.0 : time);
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
    // Every source is mixed through it: a finite but huge gain overflows the
    // mix into endless samples, and the spectrum of those is NaN.
    if (volume > kMaxListenerVolume)
    {
        if (RefusalIsNew("AudioListener.volume", 0))
            LogStringFormat(kLogModeError, 0, "AudioListener.volume: %g is more than %g and is refused", (double)volume,
                            (double)kMaxListenerVolume);
        return;
    }
    RefusalOver("AudioListener.volume", 0);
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

// --- Microphone: a device name picks its index through the manager's name
// map; a name not in it (or none) is device 0.
int MicrophoneDevice(AudioManager& manager, MonoString* name)
{
    if (name == nullptr)
        return manager.GetRecordDeviceIndex(std::string());
    const EngineString text = ScriptStringToUTF8String(name);
    return manager.GetRecordDeviceIndex(std::string(text.data(), text.size()));
}
MonoObject* Microphone_Start(MonoString* name, MonoBoolean loop, int lengthSeconds, int frequency)
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr)
        return nullptr;
    int clip = manager->StartRecording(MicrophoneDevice(*manager, name), loop != 0, lengthSeconds, frequency);
    Object* object = clip != 0 ? PPtrResolve(clip) : nullptr;
    return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
}
void Microphone_End(MonoString* name)
{
    if (AudioManager* manager = AudioManagerPointer())
        manager->EndRecording(MicrophoneDevice(*manager, name));
}
MonoArray* Microphone_get_devices()
{
    AudioManager* manager = AudioManagerPointer();
    std::vector<std::string> names;
    if (manager != nullptr)
        names = manager->GetRecordDevices();
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), (uintptr_t)names.size());
    for (size_t i = 0; i < names.size(); ++i)
        mono_array_setref(array, i, ScriptStringNewUTF8(names[i].c_str()));
    return array;
}
MonoBoolean Microphone_IsRecording(MonoString* name)
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr && manager->IsRecording(MicrophoneDevice(*manager, name)) ? 1 : 0;
}
int Microphone_GetPosition(MonoString* name)
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr ? int(manager->GetRecordPosition(MicrophoneDevice(*manager, name))) : 0;
}
void Microphone_GetDeviceCaps(MonoString* name, int* minFrequency, int* maxFrequency)
{
    AudioManager* manager = AudioManagerPointer();
    if (manager != nullptr)
        manager->GetRecordDeviceCaps(MicrophoneDevice(*manager, name), minFrequency, maxFrequency);
}

// --- filters: each setter stores the value as given and pushes the fields.
template<class T, ClassID ID, int Index>
float Filter_get(MonoObject* self)
{
    T* filter = ScriptingObjectToChecked<T>(self, ID);
    return filter != nullptr ? filter->GetField(Index) : 0.0f;
}
template<class T, ClassID ID, int Index>
void Filter_set(MonoObject* self, float value)
{
    if (T* filter = ScriptingObjectToChecked<T>(self, ID))
        filter->SetField(Index, value);
}
// The echo's delay is whole milliseconds: truncated toward zero, negative and NaN 0.
void Echo_set_delay(MonoObject* self, float value)
{
    if (AudioEchoFilter* echo = ScriptingObjectToChecked<AudioEchoFilter>(self, kClassAudioEchoFilter))
        echo->SetField(0, value > 0.0f ? std::trunc(std::min(value, 4294967040.0f)) : 0.0f);
}
float Chorus_get_feedback(MonoObject*) { return 0.0f; }
void Chorus_set_feedback(MonoObject*, float) {}
AudioReverbFilter* ReverbFilterSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<AudioReverbFilter>(self, kClassAudioReverbFilter);
}
int ReverbFilter_get_reverbPreset(MonoObject* self)
{
    AudioReverbFilter* filter = ReverbFilterSelf(self);
    return filter != nullptr ? filter->GetReverbPreset() : 0;
}
void ReverbFilter_set_reverbPreset(MonoObject* self, int preset)
{
    if (AudioReverbFilter* filter = ReverbFilterSelf(self))
        filter->SetReverbPreset(preset);
}

// --- reverb zones: setters store, keep the ranges and push.
AudioReverbZone* ZoneSelf(MonoObject* self) { return ScriptingObjectToChecked<AudioReverbZone>(self, kClassAudioReverbZone); }
template<class T, T AudioReverbZone::*Field>
T Zone_get(MonoObject* self)
{
    AudioReverbZone* zone = ZoneSelf(self);
    return zone != nullptr ? zone->*Field : T();
}
template<class T, T AudioReverbZone::*Field>
void Zone_set(MonoObject* self, T value)
{
    if (AudioReverbZone* zone = ZoneSelf(self))
        zone->SetProperty(Field, value);
}
void Zone_set_minDistance(MonoObject* self, float value)
{
    if (AudioReverbZone* zone = ZoneSelf(self))
        zone->SetMinDistance(value);
}
void Zone_set_maxDistance(MonoObject* self, float value)
{
    if (AudioReverbZone* zone = ZoneSelf(self))
        zone->SetMaxDistance(value);
}
void Zone_set_reverbPreset(MonoObject* self, int preset)
{
    if (AudioReverbZone* zone = ZoneSelf(self))
        zone->SetReverbPreset(preset);
}

// --- AudioSettings: the manager's settings, four of them through the kit.
int Settings_get_driverCaps()
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr ? manager->GetDriverSpeakerMode() : 0;
}
int Settings_get_speakerMode()
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr ? manager->Settings().defaultSpeakerMode : 0;
}
void Settings_set_speakerMode(int mode)
{
    if (AudioManager* manager = AudioManagerPointer())
        manager->SetSpeakerMode(mode);
}
double Settings_get_dspTime()
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}
int KitSampleRate(AudioManager& manager)
{
    int rate = 0;
    if (manager.GetSystem() != nullptr)
        manager.GetSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}
int Settings_get_outputSampleRate()
{
    AudioManager* manager = AudioManagerPointer();
    return manager != nullptr ? KitSampleRate(*manager) : 0;
}
void Settings_set_outputSampleRate(int rate)
{
    AudioManager* manager = AudioManagerPointer();
    if (manager != nullptr && KitSampleRate(*manager) != rate)
        manager->SetOutputSampleRate(rate);
}
void Settings_SetDSPBufferSize(int length, int count)
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    const int clamped = std::clamp(length, 64, 4096);
    manager->ShutdownAudioKit();
    if (manager->GetSystem()->setDSPBufferSize(unsigned(clamped), count) != qaudio::OK)
        LogStringFormat(kLogModeError, 0, "DSP ringbuffer of %d samples (x %d) is invalid for this platform", clamped,
                        count);
    manager->ReloadAudioKit();
}
void Settings_GetDSPBufferSize(int* length, int* count)
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    unsigned int kitLength = 0;
    int kitCount = 0;
    qaudio::Result result = manager->GetSystem()->getDSPBufferSize(&kitLength, &kitCount);
    if (result != qaudio::OK)
    {
        LogString(kLogModeError, qaudio::ErrorString(result));
        return;
    }
    if (length != nullptr)
        *length = int(kitLength);
    if (count != nullptr)
        *count = kitCount;
}

using SourceSettings = AudioSourceSettings;

#define QORTA_SOURCE_ROW(member) "QortaEngine.AudioSource::" member

const InternalCallRow kAudioRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::get_length", &Clip_get_length),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::get_samples", &Clip_get_samples),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::get_channels", &Clip_get_channels),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::get_frequency", &Clip_get_frequency),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::get_isReadyToPlay", &Clip_get_isReadyToPlay),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::GetData", &Clip_GetData),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::SetData", &Clip_SetData),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::Construct_Internal", &Clip_Construct_Internal),
    INTERNAL_CALL_ROW("QortaEngine.AudioClip::Init_Internal", &Clip_Init_Internal),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::GetOutputDataHelper", &Listener_GetOutputDataHelper),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::GetSpectrumDataHelper", &Listener_GetSpectrumDataHelper),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("GetOutputDataHelper"), &Source_GetOutputDataHelper),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("GetSpectrumDataHelper"), &Source_GetSpectrumDataHelper),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_volume"), &Source_get<float, &AudioSource::GetVolume>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_volume"), &Source_set_volume),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_pitch"), &Source_get<float, &AudioSource::GetPitch>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_pitch"), &Source_set_pitch),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_time"), &Source_get<float, &AudioSource::GetTime>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_time"), &Source_set<float, &AudioSource::SetTime>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_timeSamples"), &Source_get<int, &AudioSource::GetTimeSamples>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_timeSamples"), &Source_set_timeSamples),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_clip"), &Source_get_clip),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_clip"), &Source_set_clip),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_loop"), &Source_getFlag<MonoBoolean, &SourceSettings::loop>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_loop"), &Source_setFlag<&AudioSource::SetLoop>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_mute"), &Source_getFlag<MonoBoolean, &SourceSettings::mute>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_mute"), &Source_setFlag<&AudioSource::SetMute>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_ignoreListenerVolume"), &Source_get<MonoBoolean, &AudioSource::GetIgnoreListenerVolume>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_ignoreListenerVolume"), &Source_setFlag<&AudioSource::SetIgnoreListenerVolume>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_ignoreListenerPause"), &Source_get<MonoBoolean, &AudioSource::GetIgnoreListenerPause>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_ignoreListenerPause"), &Source_setFlag<&AudioSource::SetIgnoreListenerPause>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_playOnAwake"), &Source_getFlag<MonoBoolean, &SourceSettings::playOnAwake>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_playOnAwake"), &Source_setFlag<&AudioSource::SetPlayOnAwake>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_bypassEffects"), &Source_getFlag<MonoBoolean, &SourceSettings::bypassEffects>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_bypassEffects"), &Source_setFlag<&AudioSource::SetBypassEffects>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_bypassListenerEffects"), &Source_getFlag<MonoBoolean, &SourceSettings::bypassListenerEffects>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_bypassListenerEffects"), &Source_setFlag<&AudioSource::SetBypassListenerEffects>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_bypassReverbZones"), &Source_getFlag<MonoBoolean, &SourceSettings::bypassReverbZones>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_bypassReverbZones"), &Source_setFlag<&AudioSource::SetBypassReverbZones>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_velocityUpdateMode"), &Source_get<int, &AudioSource::GetVelocityUpdateMode>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_velocityUpdateMode"), &Source_set<int, &AudioSource::SetVelocityUpdateMode>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_panLevel"), &Source_get<float, &AudioSource::GetPanLevel>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_panLevel"), &Source_set<float, &AudioSource::SetPanLevel>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_spread"), &Source_get<float, &AudioSource::GetSpread>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_spread"), &Source_set<float, &AudioSource::SetSpread>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_dopplerLevel"), &Source_getSetting<float, &SourceSettings::dopplerLevel>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_dopplerLevel"), &Source_set<float, &AudioSource::SetDopplerLevel>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_priority"), &Source_getSetting<int32_t, &SourceSettings::priority>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_priority"), &Source_set<int, &AudioSource::SetPriority>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_minDistance"), &Source_getSetting<float, &SourceSettings::minDistance>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_minDistance"), &Source_set<float, &AudioSource::SetMinDistance>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_maxDistance"), &Source_getSetting<float, &SourceSettings::maxDistance>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_maxDistance"), &Source_set<float, &AudioSource::SetMaxDistance>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_pan"), &Source_getSetting<float, &SourceSettings::pan>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_pan"), &Source_set<float, &AudioSource::SetPan>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_rolloffMode"), &Source_getSetting<int32_t, &SourceSettings::rolloffMode>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_rolloffMode"), &Source_set<int, &AudioSource::SetRolloffMode>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_minVolume"), &Source_getRetired<&kNoMinVolume>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_minVolume"), &Source_setRetired<&kNoMinVolume>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_maxVolume"), &Source_getRetired<&kNoMaxVolume>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_maxVolume"), &Source_setRetired<&kNoMaxVolume>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_rolloffFactor"), &Source_getRetired<&kNoRolloffFactor>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("set_rolloffFactor"), &Source_setRetired<&kNoRolloffFactor>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("get_isPlaying"), &Source_get<MonoBoolean, &AudioSource::IsPlaying>),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("Play"), &Source_Play),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("PlayDelayed"), &Source_PlayDelayed),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("PlayScheduled"), &Source_PlayScheduled),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("SetScheduledStartTime"), &Source_SetScheduledStartTime),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("SetScheduledEndTime"), &Source_SetScheduledEndTime),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("Stop"), &Source_Stop),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("INTERNAL_CALL_Pause"), &Source_Pause),
    INTERNAL_CALL_ROW(QORTA_SOURCE_ROW("PlayOneShot"), &Source_PlayOneShot),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::get_volume", &Listener_get_volume),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::set_volume", &Listener_set_volume),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::get_pause", &Listener_get_pause),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::set_pause", &Listener_set_pause),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::get_velocityUpdateMode", &Listener_get_velocityUpdateMode),
    INTERNAL_CALL_ROW("QortaEngine.AudioListener::set_velocityUpdateMode", &Listener_set_velocityUpdateMode),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::get_driverCaps", &Settings_get_driverCaps),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::get_speakerMode", &Settings_get_speakerMode),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::set_speakerMode", &Settings_set_speakerMode),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::get_dspTime", &Settings_get_dspTime),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::get_outputSampleRate", &Settings_get_outputSampleRate),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::set_outputSampleRate", &Settings_set_outputSampleRate),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::SetDSPBufferSize", &Settings_SetDSPBufferSize),
    INTERNAL_CALL_ROW("QortaEngine.AudioSettings::GetDSPBufferSize", &Settings_GetDSPBufferSize),
    INTERNAL_CALL_ROW("QortaEngine.Microphone::Start", &Microphone_Start),
    INTERNAL_CALL_ROW("QortaEngine.Microphone::End", &Microphone_End),
    INTERNAL_CALL_ROW("QortaEngine.Microphone::get_devices", &Microphone_get_devices),
    INTERNAL_CALL_ROW("QortaEngine.Microphone::IsRecording", &Microphone_IsRecording),
    INTERNAL_CALL_ROW("QortaEngine.Microphone::GetPosition", &Microphone_GetPosition),
    INTERNAL_CALL_ROW("QortaEngine.Microphone::GetDeviceCaps", &Microphone_GetDeviceCaps),
    INTERNAL_CALL_ROW("QortaEngine.AudioLowPassFilter::get_cutoffFrequency", (&Filter_get<AudioLowPassFilter, kClassAudioLowPassFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioLowPassFilter::set_cutoffFrequency", (&Filter_set<AudioLowPassFilter, kClassAudioLowPassFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioLowPassFilter::get_lowpassResonaceQ", (&Filter_get<AudioLowPassFilter, kClassAudioLowPassFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioLowPassFilter::set_lowpassResonaceQ", (&Filter_set<AudioLowPassFilter, kClassAudioLowPassFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioHighPassFilter::get_cutoffFrequency", (&Filter_get<AudioHighPassFilter, kClassAudioHighPassFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioHighPassFilter::set_cutoffFrequency", (&Filter_set<AudioHighPassFilter, kClassAudioHighPassFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioHighPassFilter::get_highpassResonaceQ", (&Filter_get<AudioHighPassFilter, kClassAudioHighPassFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioHighPassFilter::set_highpassResonaceQ", (&Filter_set<AudioHighPassFilter, kClassAudioHighPassFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioDistortionFilter::get_distortionLevel", (&Filter_get<AudioDistortionFilter, kClassAudioDistortionFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioDistortionFilter::set_distortionLevel", (&Filter_set<AudioDistortionFilter, kClassAudioDistortionFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::get_delay", (&Filter_get<AudioEchoFilter, kClassAudioEchoFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::set_delay", &Echo_set_delay),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::get_decayRatio", (&Filter_get<AudioEchoFilter, kClassAudioEchoFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::set_decayRatio", (&Filter_set<AudioEchoFilter, kClassAudioEchoFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::get_wetMix", (&Filter_get<AudioEchoFilter, kClassAudioEchoFilter, 2>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::set_wetMix", (&Filter_set<AudioEchoFilter, kClassAudioEchoFilter, 2>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::get_dryMix", (&Filter_get<AudioEchoFilter, kClassAudioEchoFilter, 3>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioEchoFilter::set_dryMix", (&Filter_set<AudioEchoFilter, kClassAudioEchoFilter, 3>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_dryMix", (&Filter_get<AudioChorusFilter, kClassAudioChorusFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_dryMix", (&Filter_set<AudioChorusFilter, kClassAudioChorusFilter, 0>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_wetMix1", (&Filter_get<AudioChorusFilter, kClassAudioChorusFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_wetMix1", (&Filter_set<AudioChorusFilter, kClassAudioChorusFilter, 1>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_wetMix2", (&Filter_get<AudioChorusFilter, kClassAudioChorusFilter, 2>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_wetMix2", (&Filter_set<AudioChorusFilter, kClassAudioChorusFilter, 2>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_wetMix3", (&Filter_get<AudioChorusFilter, kClassAudioChorusFilter, 3>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_wetMix3", (&Filter_set<AudioChorusFilter, kClassAudioChorusFilter, 3>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_delay", (&Filter_get<AudioChorusFilter, kClassAudioChorusFilter, 4>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_delay", (&Filter_set<AudioChorusFilter, kClassAudioChorusFilter, 4>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_rate", (&Filter_get<AudioChorusFilter, kClassAudioChorusFilter, 5>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_rate", (&Filter_set<AudioChorusFilter, kClassAudioChorusFilter, 5>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_depth", (&Filter_get<AudioChorusFilter, kClassAudioChorusFilter, 6>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_depth", (&Filter_set<AudioChorusFilter, kClassAudioChorusFilter, 6>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::get_feedback", &Chorus_get_feedback),
    INTERNAL_CALL_ROW("QortaEngine.AudioChorusFilter::set_feedback", &Chorus_set_feedback),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_reverbPreset", &ReverbFilter_get_reverbPreset),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_reverbPreset", &ReverbFilter_set_reverbPreset),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_dryLevel", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDryLevel>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_dryLevel", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDryLevel>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_room", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoom>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_room", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoom>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_roomHF", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoomHF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_roomHF", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoomHF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_roomRolloff", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoomRolloff>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_roomRolloff", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoomRolloff>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_decayTime", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDecayTime>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_decayTime", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDecayTime>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_decayHFRatio", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDecayHFRatio>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_decayHFRatio", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDecayHFRatio>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_reflectionsLevel", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReflectionsLevel>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_reflectionsLevel", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReflectionsLevel>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_reflectionsDelay", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReflectionsDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_reflectionsDelay", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReflectionsDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_reverbLevel", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReverbLevel>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_reverbLevel", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReverbLevel>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_reverbDelay", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReverbDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_reverbDelay", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kReverbDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_diffusion", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDiffusion>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_diffusion", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDiffusion>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_density", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDensity>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_density", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kDensity>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_hfReference", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kHFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_hfReference", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kHFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_roomLF", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoomLF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_roomLF", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kRoomLF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::get_lFReference", (&Filter_get<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kLFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbFilter::set_lFReference", (&Filter_set<AudioReverbFilter, kClassAudioReverbFilter, AudioReverbFilter::kLFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_minDistance", (&Zone_get<float, &AudioReverbZone::m_MinDistance>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_minDistance", &Zone_set_minDistance),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_maxDistance", (&Zone_get<float, &AudioReverbZone::m_MaxDistance>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_maxDistance", &Zone_set_maxDistance),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_reverbPreset", (&Zone_get<int32_t, &AudioReverbZone::m_ReverbPreset>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_reverbPreset", &Zone_set_reverbPreset),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_room", (&Zone_get<int32_t, &AudioReverbZone::m_Room>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_room", (&Zone_set<int32_t, &AudioReverbZone::m_Room>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_roomHF", (&Zone_get<int32_t, &AudioReverbZone::m_RoomHF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_roomHF", (&Zone_set<int32_t, &AudioReverbZone::m_RoomHF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_roomLF", (&Zone_get<int32_t, &AudioReverbZone::m_RoomLF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_roomLF", (&Zone_set<int32_t, &AudioReverbZone::m_RoomLF>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_reflections", (&Zone_get<int32_t, &AudioReverbZone::m_Reflections>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_reflections", (&Zone_set<int32_t, &AudioReverbZone::m_Reflections>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_reverb", (&Zone_get<int32_t, &AudioReverbZone::m_Reverb>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_reverb", (&Zone_set<int32_t, &AudioReverbZone::m_Reverb>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_decayTime", (&Zone_get<float, &AudioReverbZone::m_DecayTime>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_decayTime", (&Zone_set<float, &AudioReverbZone::m_DecayTime>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_decayHFRatio", (&Zone_get<float, &AudioReverbZone::m_DecayHFRatio>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_decayHFRatio", (&Zone_set<float, &AudioReverbZone::m_DecayHFRatio>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_reflectionsDelay", (&Zone_get<float, &AudioReverbZone::m_ReflectionsDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_reflectionsDelay", (&Zone_set<float, &AudioReverbZone::m_ReflectionsDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_reverbDelay", (&Zone_get<float, &AudioReverbZone::m_ReverbDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_reverbDelay", (&Zone_set<float, &AudioReverbZone::m_ReverbDelay>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_HFReference", (&Zone_get<float, &AudioReverbZone::m_HFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_HFReference", (&Zone_set<float, &AudioReverbZone::m_HFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_LFReference", (&Zone_get<float, &AudioReverbZone::m_LFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_LFReference", (&Zone_set<float, &AudioReverbZone::m_LFReference>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_roomRolloffFactor", (&Zone_get<float, &AudioReverbZone::m_RoomRolloffFactor>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_roomRolloffFactor", (&Zone_set<float, &AudioReverbZone::m_RoomRolloffFactor>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_diffusion", (&Zone_get<float, &AudioReverbZone::m_Diffusion>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_diffusion", (&Zone_set<float, &AudioReverbZone::m_Diffusion>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::get_density", (&Zone_get<float, &AudioReverbZone::m_Density>)),
    INTERNAL_CALL_ROW("QortaEngine.AudioReverbZone::set_density", (&Zone_set<float, &AudioReverbZone::m_Density>)),
};

#undef QORTA_SOURCE_ROW
} // namespace

InternalCallGroup AudioBindingRows() { return MakeInternalCallGroup(kAudioRows); }
