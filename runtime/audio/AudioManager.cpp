/*
 * Owns the audio kit's system and drives it: starts, restarts and closes it, builds its channel
 * groups, makes sounds and channels, and steps the listed members. Sources, listeners and reverb
 * zones sit in intrusive rings whose heads live in the manager; a scheduled source goes on to the
 * playing or the paused ring. Update starts scheduled sources, steps the members and then the kit,
 * while FixedUpdate steps listeners and playing sources alone. Times on the DSP scale leave out
 * the ticks spent paused, which SetPause adds up. A restart closes the kit but keeps m_System for
 * the next start.
 */
#include "runtime/audio/AudioManager.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioKitCall.h"
#include "runtime/audio/AudioListNode.h"
#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioFilter.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioReverbZone.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/AudioWebStreamFile.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/CommandLine.h"
#include "runtime/core/utility/UTF8Conversion.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/settings/PlayerSettings.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const kInitFailed = "FMOD failed to initialize ... ";
const char* const kGroupsFailed = "FMOD failed to setup channel groups ... ";
const int kKitChannelCount = 100;
const unsigned int kStreamBufferBytes = 64000;

qaudio::OutputType gKitOutput = qaudio::OUTPUTTYPE_AUTODETECT;

MemoryLabel LabelForKitMemory(qaudio::MemoryType type)
{
    // Only the low 16 bits pick the label; whatever is set above them is ignored. KitAlloc and
    // KitFree both come here, so a block is freed under its own label as long as the kit passes
    // the same type.
    switch (type & 0xFFFF)
    {
    case qaudio::MEMORY_STREAM_FILE:
    case qaudio::MEMORY_STREAM_DECODE: return kMemFMODStream;
    case qaudio::MEMORY_SAMPLEDATA: return kMemFMODSample;
    case qaudio::MEMORY_DSP_OUTPUTBUFFER: return kMemFMODExtraDSP;
    default: return kMemFMOD;
    }
}

void* KitAlloc(unsigned int size, qaudio::MemoryType type, const char*)
{
    return LabelAlloc(size, LabelForKitMemory(type), 16, __FILE__, __LINE__);
}

void* KitRealloc(void* pointer, unsigned int size, qaudio::MemoryType type, const char*)
{
    return LabelRealloc(pointer, size, 16, LabelForKitMemory(type), 0, __FILE__, __LINE__);
}

void KitFree(void* pointer, qaudio::MemoryType type, const char*)
{
    LabelFree(pointer, LabelForKitMemory(type));
}

} // namespace

// Moves output to driver 0 when the device list changes. With no driver left it returns without
// switching, and other callback types are answered with OK.
qaudio::Result AudioManager::OnDeviceListChanged(qaudio::System* system, qaudio::SystemCallbackType type, void*, void*)
{
    if (type != qaudio::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return qaudio::OK;
    int drivers = 0;
    qaudio::Result result = KitCall("getNumDrivers", [&] { return system->getNumDrivers(&drivers); });
    if (result != qaudio::OK || drivers == 0)
        return result;
    result = KitCall("setDriver", [&] { return system->setDriver(0); });
    if (result != qaudio::OK)
        LogStringFormat(kLogModeError, 0,
                        "Default audio device was changed, but the audio system failed to initialize it (%s). This may "
                        "be because the audio device that Qorta was started on and the device switched to have "
                        "different sampling rates or speaker configurations. To get sound back you can either adjust "
                        "the sampling rate on the new device (on Windows using the control panel, on Mac via the Audio "
                        "MIDI Setup application), switch back to the old device or restart Qorta.",
                        qaudio::ErrorString(result));
    return result;
}

namespace
{
float SourceRolloffCallback(qaudio::Channel* channel, float distance)
{
    AudioSource* source = AudioSource::SourceFromChannel(channel);
    return source != nullptr ? source->EvaluateRolloff(distance) : 0.0f;
}

qaudio::Vector KitVector(const Vector3f& v) { return qaudio::Vector{v.x, v.y, v.z}; }

// The pointers are gathered before the first call, so objects that f creates are not visited, and
// f must not destroy one that is still to come. f is a plain function pointer, so a lambda passed
// here cannot capture.
template<class T>
void ForEachObjectOfClass(ClassID classID, void (*f)(T&))
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(classID, &objects, 0);
    for (Object* object : objects)
        if (T* typed = dynamic_cast<T*>(object))
            f(*typed);
}
} // namespace

bool CheckKitResult(qaudio::Result result, const char* message)
{
    if (result == qaudio::OK)
        return true;
    std::string text = message;
    text += qaudio::ErrorString(result);
    LogString(kLogModeError, text.c_str());
    return false;
}

// Recording decides the category before the music override does: both set gives category 4 with
// mixWithOthers 0, neither gives 1 with mixWithOthers 1.
AudioDriverRecord MakeAudioDriverRecord(bool prepareForRecording, bool overrideIPodMusic)
{
    AudioDriverRecord record;
    record.category = prepareForRecording ? 4u : (overrideIPodMusic ? 2u : 1u);
    record.reserved = 0;
    record.mixWithOthers = overrideIPodMusic ? 0 : 1;
    return record;
}

// The SRS matrix mode is granted whatever the driver reports; otherwise the lower number wins. A
// request for 5 on a driver with 2 then gives 2, and so does a request for 2 on a driver with 5.
int ChooseSpeakerMode(int requested, int driverMode)
{
    return (driverMode >= requested || requested == qaudio::SPEAKERMODE_SRS5_1_MATRIX) ? requested : driverMode;
}

AudioManager::AudioManager(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode)
{
    // An empty ring's head points at itself; ForEachInAudioList ends a walk by meeting the head
    // again, so this has to happen before any member joins.
    m_PlayingSources.MakeEmptyRing();
    m_PausedSources.MakeEmptyRing();
    m_Listeners.MakeEmptyRing();
    m_ScheduledSources.MakeEmptyRing();
    m_ReverbZones.MakeEmptyRing();
}

AudioManager::~AudioManager()
{
    ShutdownAudioKit();
    if (m_System != nullptr)
        KitCall("release", [&] { return m_System->release(); });
    m_System = nullptr;
    // Members still listed keep nodes that point at our heads: take them out.
    for (IntrusiveRingLink* head : {&m_PlayingSources, &m_PausedSources, &m_Listeners, &m_ScheduledSources, &m_ReverbZones})
        while (!head->IsEmptyRing())
            head->next->Unlink();
}

void AudioManager::SetKitOutput(qaudio::OutputType output) { gKitOutput = output; }
qaudio::OutputType AudioManager::GetKitOutput() { return gKitOutput; }

// Brings the kit up in a fixed order: memory callbacks, system, output, speaker mode and buffer
// size before init, then callbacks and channel groups. A step that fails in CheckKitResult is
// logged and ends the start with false. An existing m_System is started again rather than created,
// which is how ReloadAudioKit uses it.
bool AudioManager::InitializeAudioKit()
{
    EngineString level = CommandLineValueForFlag("fmoddebuglevel");
    KitCall("Debug_SetLevel", [&] { return qaudio::Debug_SetLevel((unsigned int)atoi(level.c_str())); });

    if (m_System == nullptr)
    {
        // The callbacks have to be in place before System_Create, so that the system's own memory
        // already comes through KitAlloc.
        qaudio::Result result = KitCall("Memory_Initialize", [&] {
            return qaudio::Memory_Initialize(nullptr, 0, KitAlloc, KitRealloc, KitFree, qaudio::MEMORY_ALL);
        });
        // A second manager in one process finds the callbacks already given.
        if (result == qaudio::ERR_INITIALIZED)
            result = qaudio::OK;
        if (result == qaudio::OK)
            result = KitCall("System_Create", [&] { return qaudio::System_Create(&m_System); });
        if (!CheckKitResult(result, "FMOD failed to initialize ... "))
        {
            m_System = nullptr;
            return false;
        }
    }
    qaudio::System* system = m_System;
    if (gKitOutput != qaudio::OUTPUTTYPE_AUTODETECT)
        system->setOutput(gKitOutput);

    int drivers = 0;
    if (!CheckKitResult(KitCall("getNumDrivers", [&] { return system->getNumDrivers(&drivers); }),
                        "FMOD failed to get number of drivers ... "))
        return false;
    // A machine without a driver still gets a running system with silent output; this comes after
    // the use of gKitOutput and so overrides it.
    if (drivers == 0 &&
        !CheckKitResult(KitCall("setOutput", [&] { return system->setOutput(qaudio::OUTPUTTYPE_NOSOUND); }),
                        "FMOD failed to initialize nosound device ... "))
        return false;

    int driver = 0;
    qaudio::SpeakerMode driverMode = qaudio::SPEAKERMODE_STEREO;
    qaudio::Caps caps = 0;
    qaudio::Result result = KitCall("getDriver", [&] { return system->getDriver(&driver); });
    if (result == qaudio::OK)
        result = KitCall("getDriverCaps", [&] { return system->getDriverCaps(driver, &caps, nullptr, nullptr, &driverMode); });
    if (!CheckKitResult(result, "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverCaps = caps;
    m_DriverSpeakerMode = driverMode;

    int requested = m_Settings.defaultSpeakerMode;
    m_ActiveSpeakerMode = ChooseSpeakerMode(requested, m_DriverSpeakerMode);
    if (KitCall("setSpeakerMode", [&] { return system->setSpeakerMode((qaudio::SpeakerMode)m_ActiveSpeakerMode); }) !=
        qaudio::OK)
    {
        LogString(kLogModeError, "FMOD could not set speaker mode to the one specified in the project settings. "
                                 "Falling back to stereo.");
        if (!CheckKitResult(KitCall("setSpeakerMode", [&] { return system->setSpeakerMode(qaudio::SPEAKERMODE_STEREO); }),
                            "FMOD failed to set speaker mode ... "))
            return false;
    }

    qaudio::InitFlags flags = HasCommandLineFlag("fmodprofiler") ? qaudio::INIT_ENABLE_PROFILE : qaudio::INIT_NORMAL;
    m_InitFlags = flags;
    bool prepareForRecording = false;
    bool overrideIPodMusic = false;
    if (PlayerSettings* settings = dynamic_cast<PlayerSettings*>(GlobalManagerAt(kPlayerSettingsSlot)))
    {
        prepareForRecording = settings->m_PrepareIOSForRecording;
        overrideIPodMusic = settings->m_OverrideIPodMusic;
    }
    AudioDriverRecord record = MakeAudioDriverRecord(prepareForRecording, overrideIPodMusic);

    if (m_Settings.dspBufferSize != 0 &&
        !CheckKitResult(KitCall("setDSPBufferSize", [&] { return system->setDSPBufferSize((unsigned)m_Settings.dspBufferSize, 4); }),
                        "FMOD failed to set DSP Buffer size ... "))
        return false;
    if (!CheckKitResult(KitCall("init", [&] { return system->init(kKitChannelCount, flags, &record); }), kInitFailed))
        return false;
    m_Started = true;
    if (!CheckKitResult(KitCall("setStreamBufferSize", [&] { return system->setStreamBufferSize(kStreamBufferBytes, qaudio::TIMEUNIT_RAWBYTES); }),
                        kInitFailed))
        return false;
    if (!CheckKitResult(KitCall("setCallback", [&] { return system->setCallback(OnDeviceListChanged); }),
                        "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckKitResult(KitCall("set3DRolloffCallback", [&] { return system->set3DRolloffCallback(SourceRolloffCallback); }),
                        "FMOD failed to setup channel callbacks ... "))
        return false;

    if (!CheckKitResult(KitCall("getMasterChannelGroup", [&] { return system->getMasterChannelGroup(&m_Master); }), kGroupsFailed))
        return false;
    struct { const char* name; qaudio::ChannelGroup** group; } groups[] = {
        {"FX_IgnoreVol", &m_FXIgnoreVolume}, {"FX_UseVol", &m_FXUseVolume},
        {"NoFX_IgnoreVol", &m_NoFXIgnoreVolume}, {"NoFX_UseVol", &m_NoFXUseVolume}};
    for (auto& g : groups)
        if (!CheckKitResult(KitCall("createChannelGroup", [&] { return system->createChannelGroup(g.name, g.group); }), kGroupsFailed))
            return false;
    // Builds two chains, master to FX_IgnoreVol to FX_UseVol and the same for NoFX. Volume is set
    // on the two UseVol groups alone, while listener filters hang on FX_IgnoreVol and, through the
    // nesting, also act on what plays in FX_UseVol.
    std::pair<qaudio::ChannelGroup*, qaudio::ChannelGroup*> links[] = {
        {m_Master, m_FXIgnoreVolume}, {m_FXIgnoreVolume, m_FXUseVolume},
        {m_Master, m_NoFXIgnoreVolume}, {m_NoFXIgnoreVolume, m_NoFXUseVolume}};
    for (auto& link : links)
        if (!CheckKitResult(KitCall("addGroup", [&] { return link.first->addGroup(link.second); }), kGroupsFailed))
            return false;
    // Also after the fall-back to stereo: a later awake compares against the
    // requested mode and would restart the kit again and again otherwise.
    m_ActiveSpeakerMode = requested;
    return true;
}

void AudioManager::ForgetGroups()
{
    m_Master = m_FXIgnoreVolume = m_FXUseVolume = m_NoFXIgnoreVolume = m_NoFXUseVolume = nullptr;
}

// Takes down users before what they use: sources, filters and reverbs first, then groups, then the
// clips' sounds, then the system. m_System stays set, closed but ready for another init. The
// master group is not released here, only forgotten, because the kit made it.
void AudioManager::ShutdownAudioKit()
{
    if (m_System != nullptr)
    {
        ForEachObjectOfClass<AudioSource>(kClassAudioSource, [](AudioSource& s) { s.Cleanup(); });
        ForEachObjectOfClass<AudioListener>(kClassAudioListener, [](AudioListener& l) { l.ReleaseListenerFilters(); });
        ForEachObjectOfClass<AudioReverbZone>(kClassAudioReverbZone, [](AudioReverbZone& z) { z.ReleaseReverb(); });
        // Filters whose source or listener went first still hold a DSP of this system.
        ForEachObjectOfClass<AudioFilter>(kClassAudioFilter, [](AudioFilter& f) { f.ReleaseDSP(); });
        ForEachObjectOfClass<MonoBehaviour>(kClassMonoBehaviour, [](MonoBehaviour& b) {
            if (auto* custom = static_cast<AudioCustomFilter*>(b.AudioFilter()))
                custom->ReleaseDSP();
        });
        for (qaudio::ChannelGroup* group : {m_FXIgnoreVolume, m_NoFXIgnoreVolume, m_FXUseVolume, m_NoFXUseVolume})
            if (group != nullptr)
                KitCall("ChannelGroup::release", [&] { return group->release(); });
        ForgetGroups();
        ForEachObjectOfClass<AudioClip>(kClassAudioClip, [](AudioClip& c) { c.ReleaseSounds(); });
        KitCall("close", [&] { return m_System->close(); });
        m_Started = false;
    }
}

// Clips get their sounds back before the sources awake, since a source plays a clip's sound;
// listener filters need the new FX_IgnoreVol group and so wait until InitializeAudioKit has made
// it.
void AudioManager::ReloadAudioKit()
{
    ShutdownAudioKit();
    InitializeAudioKit();
    ForEachObjectOfClass<AudioClip>(kClassAudioClip, [](AudioClip& c) { c.Reload(); });
    ForEachObjectOfClass<AudioSource>(kClassAudioSource, [](AudioSource& s) { s.AwakeAfterLoad(0); });
    ForEachInAudioList<AudioListener>(m_Listeners, [](AudioListener* l) { l->AttachListenerFilters(); });
    ForEachInAudioList<AudioReverbZone>(m_ReverbZones, [](AudioReverbZone* z) { z->ActivateReverb(); });
}

// The format can only be changed while the kit is closed, hence the shutdown ahead of the one in
// ReloadAudioKit. A refused rate is logged and the kit is started again all the same.
void AudioManager::SetOutputSampleRate(int rate)
{
    ShutdownAudioKit();
    if (m_System != nullptr &&
        KitCall("setSoftwareFormat", [&] {
            return m_System->setSoftwareFormat(rate, qaudio::SOUND_FORMAT_PCM16, 0, 8, qaudio::DSP_RESAMPLER_LINEAR);
        }) != qaudio::OK)
        LogStringFormat(kLogModeError, 0, "%dHz is an invalid output samplerate for this platform", rate);
    ReloadAudioKit();
}

void AudioManager::SetSpeakerMode(int mode)
{
    m_Settings.defaultSpeakerMode = mode;
    // After a successful start m_ActiveSpeakerMode holds the requested mode, even if stereo was
    // used, so asking for the same mode again restarts nothing.
    if (mode != m_ActiveSpeakerMode)
        ReloadAudioKit();
}

void AudioManager::ApplyStoredVolumeAndSettings()
{
    m_CurrentVolume = m_Settings.volume;
    for (qaudio::ChannelGroup* group : {m_FXUseVolume, m_NoFXUseVolume})
        if (group != nullptr)
            KitCall("ChannelGroup::setVolume", [&] { return group->setVolume(m_CurrentVolume); });
    KitCall("set3DSettings", [&] { return m_System->set3DSettings(m_Settings.dopplerFactor, 1.0f, m_Settings.rolloffScale); });
}

void AudioManager::AwakeAfterLoad(int)
{
    // The first load starts the kit; a later load finds m_System set and restarts only if the
    // speaker mode differs. Stored volume and 3D settings are applied in both cases.
    if (m_System == nullptr)
    {
        InitializeAudioKit();
        m_IsPaused = false;
    }
    if (m_System == nullptr)
        return;
    if (m_Settings.defaultSpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadAudioKit();
        if (m_System == nullptr)
            return;
    }
    ApplyStoredVolumeAndSettings();
}

// Changes the volume in use but not m_Settings.volume, so the next ApplyStoredVolumeAndSettings
// goes back to the stored one. Ignored while the kit is not started.
void AudioManager::SetVolume(float volume)
{
    if (!IsKitStarted())
        return;
    for (qaudio::ChannelGroup* group : {m_FXUseVolume, m_NoFXUseVolume})
        if (group != nullptr)
            KitCall("ChannelGroup::setVolume", [&] { return group->setVolume(volume); });
    m_CurrentVolume = volume;
}

uint64_t AudioManager::GetDSPClock()
{
    if (m_System == nullptr)
        return 0;
    unsigned int hi = 0, lo = 0;
    KitCall("getDSPClock", [&] { return m_System->getDSPClock(&hi, &lo); });
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. A hi of
    // 1 and a lo of 5 give 4294967301; if the kit writes nothing, the result is 0.
    return (uint64_t)hi << 32 | lo;
}

int AudioManager::GetOutputSampleRate()
{
    int rate = 0;
    if (m_System != nullptr)
        m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// Pausing moves each source that is playing to the paused ring and notes the clock; resuming plays
// them and adds the length of the pause to m_AccumulatedPauseTicks. A call that changes nothing
// returns at once, so a second pause does not overwrite the noted start.
void AudioManager::SetPause(bool paused)
{
    if (paused == m_IsPaused)
        return;
    // Changed before the walks because PlaySound reads it: with the flag still set, a channel made
    // while resuming would start paused.
    m_IsPaused = paused;
    uint64_t clock = GetDSPClock();
    if (paused)
    {
        m_PauseStartTicks = clock;
        ForEachInAudioList<AudioSource>(m_PlayingSources, [&](AudioSource* source) {
            if (source->IsPlaying())
            {
                source->Pause();
                // The walk has already read the next link, so the source can change rings here.
                // What stays in the playing ring has its one-shots paused below.
                AddSource(*source, true);
            }
        });
        ForEachInAudioList<AudioSource>(m_PlayingSources, [](AudioSource* source) { source->PauseOneShots(); });
    }
    else
    {
        // Paused at tick 96000 and resumed at 144000, the delta is 48000. The kit's clock ran on
        // meanwhile, so scheduled times are shifted by the same amount.
        uint64_t delta = clock - m_PauseStartTicks;
        m_AccumulatedPauseTicks += delta;
        ForEachInAudioList<AudioSource>(m_PausedSources, [&](AudioSource* source) {
            source->Play(0.0);
            source->ShiftScheduledTimes(delta);
        });
        ForEachInAudioList<AudioSource>(m_PlayingSources, [](AudioSource* source) { source->ResumeOneShots(); });
    }
}

// Stands still while paused and goes on from the same value afterwards. At 48000 Hz with nothing
// accumulated, pausing at tick 96000 gives 2.0 seconds; on resuming at 144000 the difference is
// 144000 - 48000, again 2.0. Without a known rate the answer is 0.
double AudioManager::GetDSPTime()
{
    uint64_t clock = m_IsPaused ? m_PauseStartTicks : GetDSPClock();
    int rate = GetOutputSampleRate();
    if (rate <= 0)
        return 0.0;
    return (double)(clock - m_AccumulatedPauseTicks) / (double)rate;
}

void AudioManager::AddListener(AudioListener& listener) { listener.ListNode().AppendTo(m_Listeners); }
void AudioManager::AddReverbZone(AudioReverbZone& zone) { zone.ListNode().AppendTo(m_ReverbZones); }
void AudioManager::RemoveReverbZone(AudioReverbZone& zone) { zone.ListNode().Unlink(); }
void AudioManager::RemoveListener(AudioListener& listener) { listener.ListNode().Unlink(); }

AudioListener* AudioManager::GetActiveListener()
{
    if (m_Listeners.IsEmptyRing())
        return nullptr;
    // Members are appended, so the head's previous link is the newest listener. The cast holds
    // because AddListener puts only listener nodes in this ring.
    return static_cast<AudioListNode<AudioListener>*>(m_Listeners.previous)->owner;
}

// One node serves both rings, so a source is in at most one of them; the scheduled ring uses a
// node of its own.
void AudioManager::AddSource(AudioSource& source, bool paused)
{
    source.PlayingNode().AppendTo(paused ? m_PausedSources : m_PlayingSources);
}

// A positive delay is a time on the GetDSPTime scale, a negative one is that many seconds from the
// moment of starting, and 0 starts without delay; StartScheduledSources reads the sign.
void AudioManager::ScheduleSource(AudioSource& source, double delay)
{
    source.SetScheduledDelay(delay);
    source.ScheduledNode().AppendTo(m_ScheduledSources);
}

void AudioManager::RemoveSource(AudioSource& source)
{
    source.ScheduledNode().Unlink();
    source.PlayingNode().Unlink();
}

namespace
{
bool RingContains(const IntrusiveRingLink& head, const IntrusiveRingLink& node)
{
    for (const IntrusiveRingLink* link = head.next; link != &head; link = link->next)
        if (link == &node)
            return true;
    return false;
}
} // namespace

bool AudioManager::IsInPlayingList(const AudioSource& source) const
{
    return RingContains(m_PlayingSources, const_cast<AudioSource&>(source).PlayingNode());
}

bool AudioManager::IsInPausedList(const AudioSource& source) const
{
    return RingContains(m_PausedSources, const_cast<AudioSource&>(source).PlayingNode());
}

namespace
{
// A wrapped sum would turn a start far in the future into one long past, so it stops at the
// highest value.
uint64_t SaturatedAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
} // namespace

uint64_t AudioManager::SecondsToTicks(double seconds, int rate)
{
    double ticks = seconds * rate;
    // Written so that NaN fails the test as well and gives 0, like negative times. 0.5 seconds at
    // 44100 Hz is 22050 ticks; a fraction is cut off.
    if (!(ticks > 0.0))
        return 0;
    // 2^64 itself is not representable: anything from it on saturates.
    if (ticks >= 18446744073709551616.0)
        return UINT64_MAX;
    return (uint64_t)ticks;
}

// The reverse of GetDSPTime: paused ticks are added back to get a kit clock value. 3.0 seconds at
// 48000 Hz with 48000 ticks paused gives 192000.
uint64_t AudioManager::ScheduledClockForTime(double seconds)
{
    return SaturatedAdd(SecondsToTicks(seconds, GetOutputSampleRate()), m_AccumulatedPauseTicks);
}

void AudioManager::StartScheduledSources()
{
    // Read once, so sources with the same relative delay start on the same tick.
    uint64_t clock = GetDSPClock();
    int rate = GetOutputSampleRate();
    ForEachInAudioList<AudioSource>(m_ScheduledSources, [&](AudioSource* source) {
        double delay = source->GetScheduledDelay();
        qaudio::Channel* channel = source->GetChannel();
        if (delay != 0.0 && channel != nullptr)
        {
            // With the clock at 96000 and a rate of 48000, a delay of -0.5 gives 24000 + 96000 =
            // 120000. The start is set before the channel is unpaused below, or it could be heard
            // early.
            uint64_t start = delay > 0.0 ? ScheduledClockForTime(delay) : SaturatedAdd(SecondsToTicks(-delay, rate), clock);
            KitCall("Channel::setDelay", [&] {
                return channel->setDelay(qaudio::DELAYTYPE_DSPCLOCK_START, (unsigned)(start >> 32), (unsigned)start);
            });
            source->SetHasStartDelay(true);
        }
        // The source's own pause wins; the manager's pause comes next, unless the source ignores
        // it. The result also picks the ring.
        bool paused;
        if (source->IsPausedFlag())
            paused = true;
        else if (m_IsPaused)
            paused = !source->GetIgnoreListenerPause();
        else
            paused = false;
        if (channel != nullptr)
            KitCall("Channel::setPaused", [&] { return channel->setPaused(paused); });
        AddSource(*source, paused);
        // Leaving the scheduled ring keeps the next Update from setting the start again.
        source->ScheduledNode().Unlink();
    });
}

void AudioManager::Update()
{
    if (!IsKitStarted())
        return;
    // Scheduled sources go first so that those just put in the playing ring get their FrameUpdate
    // in this same pass; the kit's update goes last and works with the positions set before it.
    StartScheduledSources();
    ForEachInAudioList<AudioListener>(m_Listeners, [](AudioListener* l) { l->FrameUpdate(); });
    ForEachInAudioList<AudioReverbZone>(m_ReverbZones, [](AudioReverbZone* z) { z->FrameUpdate(); });
    ForEachInAudioList<AudioSource>(m_PlayingSources, [](AudioSource* s) { s->FrameUpdate(); });
    KitCall("update", [&] { return m_System->update(); });
}

void AudioManager::FixedUpdate()
{
    if (!IsKitStarted())
        return;
    ForEachInAudioList<AudioListener>(m_Listeners, [](AudioListener* l) { l->FixedStepUpdate(); });
    ForEachInAudioList<AudioSource>(m_PlayingSources, [](AudioSource* s) { s->FixedStepUpdate(); });
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                         const Vector3f& forward)
{
    if (!IsKitStarted())
        return;
    qaudio::Vector p = KitVector(position), v = KitVector(velocity), f = KitVector(forward), u = KitVector(up);
    // The kit takes forward before up, the opposite of this method's parameters.
    KitCall("set3DListenerAttributes", [&] { return m_System->set3DListenerAttributes(0, &p, &v, &f, &u); });
}

// Gives 1, stepped in FixedUpdate, if the object or one of its ancestors has a rigidbody, and 2,
// stepped in Update, otherwise. A null object gives 2.
int AudioManager::ResolveVelocityUpdateMode(Qorta::GameObject* gameObject)
{
    for (Qorta::GameObject* go = gameObject; go != nullptr;)
    {
        if (go->FindComponentDerivedFrom(kClassRigidbody) != nullptr)
            return 1;
        Transform* transform = go->FindTransformComponent();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        go = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return 2;
}

qaudio::Sound* AudioManager::CreateSound(const char* nameOrData, qaudio::CreateSoundExInfo& info, qaudio::Mode mode,
                                         bool useHardwareDecoder)
{
    m_LastError[0] = '\0';
    if (m_System == nullptr)
        return nullptr;
    // Declared out here because name can point into it, and both createSound calls below read
    // that.
    DynamicArray<UTF16> wide;
    const char* name = nameOrData;
    // With one of these flags nameOrData is user data, memory or an already wide name and is
    // passed on untouched; with none it is a path.
    if ((mode & (qaudio::MODE_OPENUSER | qaudio::MODE_OPENMEMORY | qaudio::MODE_OPENMEMORY_POINT | qaudio::MODE_UNICODE)) == 0)
    {
        // A path: the kit takes it as UTF-16 with two zero characters after it.
        UTF8StringToUTF16Array(nameOrData, wide);
        wide.push_back(0);
        wide.push_back(0);
        name = reinterpret_cast<const char*>(wide.data());
        mode |= qaudio::MODE_UNICODE;
    }
    if (mode & qaudio::MODE_CREATESTREAM)
    {
        if (info.suggestedsoundtype == qaudio::SOUND_TYPE_MPEG)
            info.suggestedsoundtype = qaudio::SOUND_TYPE_AUDIOQUEUE;
        info.audioqueuepolicy = useHardwareDecoder ? 0 : 1;
    }
    qaudio::Sound* sound = nullptr;
    qaudio::Result result = KitCall("createSound", [&] { return m_System->createSound(name, mode, &info, &sound); });
    if (result == qaudio::ERR_FORMAT)
    {
        // The platform's codec refused it: the kit's own MPEG decoder then.
        info.suggestedsoundtype = qaudio::SOUND_TYPE_MPEG;
        result = KitCall("createSound", [&] { return m_System->createSound(name, mode, &info, &sound); });
    }
    if (result != qaudio::OK)
    {
        snprintf(m_LastError, sizeof(m_LastError), "%s", qaudio::ErrorString(result));
        return nullptr;
    }
    KitCall("Sound::setMode", [&] { return sound->setMode(qaudio::MODE_LOOP_OFF); });
    return sound;
}

qaudio::Sound* AudioManager::CreateSoundFromStream(WWW* stream, bool threeD, int type, int format, int frequency,
                                                   int channels, bool streamFlag, bool compressed)
{
    m_LastError[0] = '\0';
    if (m_System == nullptr)
        return nullptr;
    qaudio::Mode mode = qaudio::MODE_3D_CUSTOMROLLOFF | qaudio::MODE_LOOP_NORMAL;
    if (type == qaudio::SOUND_TYPE_RAW)
        mode |= qaudio::MODE_OPENRAW;
    mode |= type == qaudio::SOUND_TYPE_MPEG ? qaudio::MODE_MPEGSEARCH : qaudio::MODE_IGNORETAGS;
    mode |= qaudio::MODE_SOFTWARE | (threeD ? qaudio::MODE_3D : qaudio::MODE_2D);
    // compressed counts only when streamFlag is off. An MPEG with both off gets MODE_CREATESAMPLE,
    // with MODE_MPEGSEARCH from above and MODE_ACCURATETIME from below.
    mode |= streamFlag ? qaudio::MODE_CREATESTREAM
                       : (compressed ? qaudio::MODE_CREATECOMPRESSEDSAMPLE : qaudio::MODE_CREATESAMPLE);
    if (type == qaudio::SOUND_TYPE_MPEG && !streamFlag)
        mode |= qaudio::MODE_ACCURATETIME;
    qaudio::CreateSoundExInfo info = {};
    info.cbsize = qaudio::kCreateSoundExInfoSize;
    info.decodebuffersize = 16384;
    info.format = (qaudio::SoundFormat)format;
    info.defaultfrequency = frequency;
    info.numchannels = channels;
    info.suggestedsoundtype = (qaudio::SoundType)type;
    info.userdata = stream;
    AudioWebStreamFile::FillCallbacks(info);
    qaudio::Sound* sound = nullptr;
    // The stream is no text: its pointer goes in the name's place, and again in userdata, for the
    // callbacks that FillCallbacks set.
    qaudio::Result result = KitCall("createSound", [&] {
        return m_System->createSound(reinterpret_cast<const char*>(stream), mode, &info, &sound);
    });
    if (result != qaudio::OK)
    {
        snprintf(m_LastError, sizeof(m_LastError), "%s", qaudio::ErrorString(result));
        return nullptr;
    }
    KitCall("Sound::setMode", [&] { return sound->setMode(qaudio::MODE_LOOP_OFF); });
    return sound;
}

qaudio::Channel* AudioManager::PlaySound(qaudio::Sound* sound, bool paused)
{
    if (m_System == nullptr || sound == nullptr)
        return nullptr;
    qaudio::Channel* channel = nullptr;
    qaudio::Result result = KitCall("playSound", [&] {
        // While the manager is paused, each new channel starts paused; StartScheduledSources later
        // unpauses those whose source ignores that pause.
        return m_System->playSound(qaudio::CHANNEL_FREE, sound, paused || m_IsPaused, &channel);
    });
    return result == qaudio::OK ? channel : nullptr;
}

AudioManager* AudioManagerPointer()
{
    // Null when the slot is empty or holds another type, so the result has to be tested.
    return dynamic_cast<AudioManager*>(GlobalManagerAt(kAudioManagerSlot));
}

// For use where the manager is known to exist; it dereferences the pointer as it is.
AudioManager& AudioManagerInstance() { return *AudioManagerPointer(); }

void AudioManager::RegisterClass()
{
    RegisterClassWithBase(kClassAudioManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass, "AudioManager",
                          sizeof(AudioManager), ProduceObject<AudioManager>, false);
}

void AudioManager::InitializeClass() {}
void AudioManager::CleanupClass() {}

void RegisterClass_AudioManager()
{
    RegisterClassCallbacks(kClassAudioManager, AudioManager::RegisterClass, AudioManager::InitializeClass, nullptr,
                           AudioManager::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AudioManager)
