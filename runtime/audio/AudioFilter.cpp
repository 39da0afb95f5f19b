/*
 * Keeps the settings of the audio effect components as plain floats and copies them into kit DSPs.
 * One static table per filter drives defaults, clamping, stored names and pushing, so the shared
 * base needs no code per parameter. The values live in m_Values whether or not a DSP exists;
 * FrameUpdate sends them after BeforePush, where the reverb lays its preset over them. Each
 * derived constructor hands over its table through SetFields. The free functions gather or release
 * the DSPs of a whole game object, script filters included.
 */
#include "runtime/audio/AudioFilter.h"

#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/ReverbPresetTable.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoBehaviour.h"

#include <algorithm>
#include <cmath>

namespace
{
// A row's position is the field index that SetField and the Transfer methods use. The cutoff has
// to stay first, because the low-pass CheckConsistency reads it as m_Values[0].
const AudioFilterField kLowPassFields[] = {
    {"m_CutoffFrequency", 5000.0f, 10.0f, 22000.0f, true, 0},
    {"m_LowpassResonanceQ", 1.0f, 1.0f, 10.0f, true, 1},
};
const AudioFilterField kHighPassFields[] = {
    {"m_CutoffFrequency", 5000.0f, 10.0f, 22000.0f, true, 0},
    {"m_HighpassResonanceQ", 1.0f, 1.0f, 10.0f, true, 1},
};
const AudioFilterField kDistortionFields[] = {
    {"m_DistortionLevel", 0.5f, 0.0f, 1.0f, true, 0},
};
// The delay has to stay in row 0, which Transfer handles apart as a whole number. Wet is stored
// before dry although its DSP index is the higher one, and index 2 is not sent at all.
const AudioFilterField kEchoFields[] = {
    {"m_Delay", 500.0f, 10.0f, 5000.0f, true, 0},
    {"m_DecayRatio", 0.5f, 0.0f, 1.0f, true, 1},
    {"m_WetMix", 1.0f, 0.0f, 1.0f, true, 4},
    {"m_DryMix", 1.0f, 0.0f, 1.0f, true, 3},
};
const AudioFilterField kChorusFields[] = {
    {"m_DryMix", 0.5f, 0.0f, 1.0f, true, 0},   {"m_WetMix1", 0.5f, 0.0f, 1.0f, true, 1},
    {"m_WetMix2", 0.5f, 0.0f, 1.0f, true, 2},  {"m_WetMix3", 0.5f, 0.0f, 1.0f, true, 3},
    {"m_Delay", 40.0f, 0.1f, 100.0f, true, 4}, {"m_Rate", 0.8f, 0.0f, 20.0f, true, 5},
    {"m_Depth", 0.03f, 0.0f, 1.0f, true, 6},
};
// Stored order; the DSP indices differ.
const AudioFilterField kReverbFields[] = {
    {"m_DryLevel", 0.0f, -10000.0f, 0.0f, true, 0},
    {"m_Room", 0.0f, -10000.0f, 0.0f, true, 1},
    {"m_RoomHF", 0.0f, -10000.0f, 0.0f, true, 2},
    {"m_RoomRolloff", 10.0f, -10000.0f, 0.0f, true, -1},
    {"m_DecayTime", 1.0f, 0.1f, 20.0f, true, 3},
    {"m_DecayHFRatio", 0.5f, 0.1f, 2.0f, true, 4},
    {"m_ReflectionsLevel", -10000.0f, -10000.0f, 1000.0f, true, 5},
    {"m_ReverbLevel", 0.0f, -10000.0f, 2000.0f, true, 7},
    {"m_ReverbDelay", 0.04f, 0.0f, 0.1f, true, 8},
    {"m_Diffusion", 100.0f, 0.0f, 100.0f, true, 9},
    {"m_Density", 100.0f, 0.0f, 100.0f, true, 10},
    {"m_HFReference", 5000.0f, 20.0f, 20000.0f, true, 11},
    {"m_RoomLF", 0.0f, -10000.0f, 0.0f, true, 12},
    {"m_LFReference", 250.0f, 20.0f, 10000.0f, true, 13},
    {"m_ReflectionsDelay", 0.0f, 0.0f, 0.0f, false, 6},
};

// Takes the row count from the array type, so a table can grow without a separate number to keep
// in step.
template<size_t N>
constexpr int Count(const AudioFilterField (&)[N])
{
    return int(N);
}
} // namespace

AudioFilter::AudioFilter(MemoryLabel label, int creationMode, int dspType)
    : Behaviour(label, creationMode), m_DSPType(dspType)
{
    SetEnabledStored(true);
}

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

// Keeps the pointer and does not copy the rows, so the table must outlive the filter. The cap
// protects m_Values, which has 16 slots; the longest table here, the reverb's, fills 15.
void AudioFilter::SetFields(const AudioFilterField* fields, int count)
{
    m_Fields = fields;
    m_FieldCount = std::min(count, kMaxFields);
    for (int i = 0; i < m_FieldCount; ++i)
        m_Values[i] = fields[i].defaultValue;
}

void AudioFilter::CreateDSP()
{
    // Makes repeated calls harmless: an existing DSP is kept rather than replaced and leaked.
    if (m_DSP != nullptr || m_DSPType == kNoDSP)
        return;
    AudioManager* manager = AudioManagerPointer();
    // Without an audio system the filter simply stays without a DSP; a later GetOrCreateDSP or
    // JoinUpdateLists tries again.
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    manager->GetSystem()->createDSPByType(qaudio::DSPType(m_DSPType), &m_DSP);
    if (m_DSP != nullptr)
        m_DSP->setBypass(!GetEnabled());
}

qaudio::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
    {
        // CreateDSP sets only the bypass, so the stored values have to be pushed before the new
        // DSP is handed out.
        CreateDSP();
        FrameUpdate();
    }
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
        m_DSP->release();
    // Clearing the pointer lets a later GetOrCreateDSP build a new DSP; the settings survive in
    // m_Values and are pushed into that one.
    m_DSP = nullptr;
}

void AudioFilter::JoinUpdateLists()
{
    if (m_DSP == nullptr)
        CreateDSP();
    // The values go in before the bypass is lifted, so the effect is not heard with outdated
    // parameters.
    FrameUpdate();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::LeaveUpdateLists()
{
    // Only bypassed, not released: the DSP keeps its parameters for the next time the filter is
    // enabled.
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Creates no DSP. It refreshes one that already exists, and for a reverb it applies the loaded
    // preset to the fields even when there is none.
    FrameUpdate();
}

void AudioFilter::FrameUpdate()
{
    // Runs ahead of the null check, so a reverb's fields follow its preset even while no DSP
    // exists.
    BeforePush();
    if (m_DSP == nullptr)
        return;
    // In index order, as the DSP numbers them.
    for (int index = 0; index < kMaxFields; ++index)
        for (int field = 0; field < m_FieldCount; ++field)
            if (m_Fields[field].dspIndex == index)
                m_DSP->setParameter(index, m_Values[field]);
}

// Brings loaded values into their table ranges: a low-pass cutoff of 5 becomes 10, and one of
// 30000 becomes 22000. Nothing is pushed here; the DSP sees the result at the next FrameUpdate.
void AudioFilter::CheckConsistency()
{
    Behaviour::CheckConsistency();
    for (int i = 0; i < m_FieldCount; ++i)
    {
        const AudioFilterField& field = m_Fields[i];
        // Stored bytes that are no number take the default (a clamp keeps NaN).
        if (std::isnan(m_Values[i]))
            m_Values[i] = field.defaultValue;
        // A row with clamped false, such as the reverb's m_ReflectionsDelay, keeps its value; its
        // low and high are not consulted.
        if (field.clamped)
            m_Values[i] = m_Values[i] < field.low ? field.low : std::min(m_Values[i], field.high);
    }
}

// Changes the stored values only; an existing DSP keeps its old parameters until the next
// FrameUpdate.
void AudioFilter::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    for (int i = 0; i < m_FieldCount; ++i)
        m_Values[i] = m_Fields[i].defaultValue;
}

// An index outside the table is ignored. On a reverb whose preset has a row, the push first
// applies that row again, so a value set for a field the preset covers is replaced at once.
void AudioFilter::SetField(int index, float value)
{
    if (index < 0 || index >= m_FieldCount)
        return;
    m_Values[index] = value;
    FrameUpdate();
}

void AudioFilter::RegisterClass()
{
    // Passes no factory, where the concrete filters pass ProduceObject.
    RegisterClassWithBase(kClassAudioFilter, kClassBehaviour, Behaviour::RegisterClass, "AudioFilter",
                          sizeof(AudioFilter), nullptr, true);
}

// --- the six filters

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, int creationMode)
    : AudioFilter(label, creationMode, qaudio::DSP_TYPE_LOWPASS)
{
    SetFields(kLowPassFields, Count(kLowPassFields));
    m_LowpassLevelCustomCurve.SetPreInfinity(2);
    m_LowpassLevelCustomCurve.SetPostInfinity(2);
}

void AudioLowPassFilter::CheckConsistency()
{
    // The base has to run first: it brings the cutoff into 10 to 22000, which keeps the key
    // computed below between 0 and 1.
    AudioFilter::CheckConsistency();
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        // An empty curve gets one flat key derived from the cutoff: 5000 gives 1 - 5000 / 22000,
        // about 0.773. A curve that already has keys is left alone, even if the cutoff has changed
        // since.
        Keyframe key(0.0f, 1.0f - m_Values[0] / 22000.0f);
        key.inSlope = key.outSlope = 0.0f;
        m_LowpassLevelCustomCurve.AddKey(key);
    }
}

void AudioLowPassFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    m_LowpassLevelCustomCurve.GetKeys().clear();
    // The keys were cleared directly in the container, so the curve has to be told to drop what it
    // cached from them.
    m_LowpassLevelCustomCurve.InvalidateCache();
    // Puts a key back into the emptied curve, now computed from the default cutoff.
    CheckConsistency();
}

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, int creationMode)
    : AudioFilter(label, creationMode, qaudio::DSP_TYPE_HIGHPASS)
{
    SetFields(kHighPassFields, Count(kHighPassFields));
}

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, int creationMode)
    : AudioFilter(label, creationMode, qaudio::DSP_TYPE_DISTORTION)
{
    SetFields(kDistortionFields, Count(kDistortionFields));
}

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, int creationMode)
    : AudioFilter(label, creationMode, qaudio::DSP_TYPE_ECHO)
{
    SetFields(kEchoFields, Count(kEchoFields));
}

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, int creationMode)
    : AudioFilter(label, creationMode, qaudio::DSP_TYPE_CHORUS)
{
    SetFields(kChorusFields, Count(kChorusFields));
}

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, int creationMode)
    : AudioFilter(label, creationMode, qaudio::DSP_TYPE_SFXREVERB)
{
    SetFields(kReverbFields, Count(kReverbFields));
}

void AudioReverbFilter::ResetToDefaults()
{
    AudioFilter::ResetToDefaults();
    // Has to leave the old preset as well, or the next push would write its row over the defaults
    // just restored.
    m_ReverbPreset = kReverbPresetUser;
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    m_ReverbPreset = preset;
    ApplyPreset();
    FrameUpdate();
}

void AudioReverbFilter::ApplyPreset()
{
    // A preset without a row leaves the fields as they are, which is how individually set values
    // survive a push.
    const qaudio::ReverbProperties* row = ReverbPreset(m_ReverbPreset);
    if (row == nullptr)
        return;
    // The row covers twelve of the fifteen fields; dry level, room rolloff and reflections delay
    // keep their own values. Nothing is clamped here.
    m_Values[kRoom] = float(row->Room);
    m_Values[kRoomHF] = float(row->RoomHF);
    m_Values[kRoomLF] = float(row->RoomLF);
    m_Values[kReflectionsLevel] = float(row->Reflections);
    m_Values[kReverbLevel] = float(row->Reverb);
    m_Values[kDecayTime] = row->DecayTime;
    m_Values[kDecayHFRatio] = row->DecayHFRatio;
    m_Values[kReverbDelay] = row->ReverbDelay;
    m_Values[kDiffusion] = row->Diffusion;
    m_Values[kDensity] = row->Density;
    m_Values[kHFReference] = row->HFReference;
    m_Values[kLFReference] = row->LFReference;
}

// --- the game object's filter DSPs

void CollectFilterDSPs(Qorta::GameObject& gameObject, bool create, qaudio::DSP** dsps, int* count, int capacity)
{
    *count = 0;
    // Stops once the caller's array is full; DSPs of later components are then left out.
    for (int i = 0; i < gameObject.GetComponentCount() && *count < capacity; ++i)
    {
        Qorta::Component* component = gameObject.ComponentAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(kClassMonoBehaviour))
        {
            // A script with OnAudioFilterRead: its custom filter's DSP.
            MonoBehaviour* script = static_cast<MonoBehaviour*>(component);
            // The script's filter is asked for again below, so one that this call gives it is
            // picked up in the same pass. The bypass starts out matching the script's enabled
            // state.
            if (create && script->AudioFilter() == nullptr)
                script->SetAudioFilterBypass(!script->GetEnabled());
            if (auto* custom = static_cast<AudioCustomFilter*>(script->AudioFilter()))
                if (qaudio::DSP* dsp = create ? custom->GetOrCreateDSP() : custom->GetDSP())
                    dsps[(*count)++] = dsp;
            continue;
        }
        if (component == nullptr || !component->IsDerivedFrom(kClassAudioFilter))
            continue;
        AudioFilter* filter = static_cast<AudioFilter*>(component);
        qaudio::DSP* dsp = create ? filter->GetOrCreateDSP() : filter->GetDSP();
        // Filters without a DSP take no slot, so the first *count entries are all usable.
        if (dsp != nullptr)
            dsps[(*count)++] = dsp;
    }
}

// The components stay and only their DSPs go, so CollectFilterDSPs with create set can build them
// anew. Releasing a script filter's DSP also stops the source recorded as playing it.
void ReleaseFilterDSPs(Qorta::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Qorta::Component* component = gameObject.ComponentAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(kClassAudioFilter))
            static_cast<AudioFilter*>(component)->ReleaseDSP();
        else if (component != nullptr && component->IsDerivedFrom(kClassMonoBehaviour))
            if (auto* custom = static_cast<AudioCustomFilter*>(static_cast<MonoBehaviour*>(component)->AudioFilter()))
                custom->ReleaseDSP();
    }
}

// --- registration

#define QORTA_AUDIO_FILTER_CLASS(Type, Name)                                                                        \
    void Type::RegisterClass()                                                                                      \
    {                                                                                                               \
        RegisterClassWithBase(kClass##Type, kClassAudioFilter, AudioFilter::RegisterClass, Name, sizeof(Type),      \
                              ProduceObject<Type>, false);                                                          \
    }                                                                                                               \
    QORTA_IMPLEMENT_OBJECT_SERIALIZE(Type)

// Each line defines one filter's RegisterClass and its serialization. A new filter type needs a
// line here, a kClass constant of the same name and an entry in RegisterClass_AudioFilters.
QORTA_AUDIO_FILTER_CLASS(AudioLowPassFilter, "AudioLowPassFilter")
QORTA_AUDIO_FILTER_CLASS(AudioHighPassFilter, "AudioHighPassFilter")
QORTA_AUDIO_FILTER_CLASS(AudioDistortionFilter, "AudioDistortionFilter")
QORTA_AUDIO_FILTER_CLASS(AudioEchoFilter, "AudioEchoFilter")
QORTA_AUDIO_FILTER_CLASS(AudioChorusFilter, "AudioChorusFilter")
QORTA_AUDIO_FILTER_CLASS(AudioReverbFilter, "AudioReverbFilter")

#undef QORTA_AUDIO_FILTER_CLASS

namespace
{
void NoFilterStep() {}
} // namespace

void RegisterClass_AudioFilters()
{
    RegisterClassCallbacks(kClassAudioFilter, AudioFilter::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassAudioLowPassFilter, AudioLowPassFilter::RegisterClass, NoFilterStep, nullptr, NoFilterStep);
    RegisterClassCallbacks(kClassAudioHighPassFilter, AudioHighPassFilter::RegisterClass, NoFilterStep, nullptr, NoFilterStep);
    RegisterClassCallbacks(kClassAudioDistortionFilter, AudioDistortionFilter::RegisterClass, NoFilterStep, nullptr,
                           NoFilterStep);
    RegisterClassCallbacks(kClassAudioEchoFilter, AudioEchoFilter::RegisterClass, NoFilterStep, nullptr, NoFilterStep);
    RegisterClassCallbacks(kClassAudioChorusFilter, AudioChorusFilter::RegisterClass, NoFilterStep, nullptr, NoFilterStep);
    RegisterClassCallbacks(kClassAudioReverbFilter, AudioReverbFilter::RegisterClass, NoFilterStep, nullptr, NoFilterStep);
}
