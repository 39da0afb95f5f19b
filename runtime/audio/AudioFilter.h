// The built-in filter components: each owns one effect DSP of the kit, which
// the source or listener on the same game object chains into its sound (the
// source's wet group, the listener's "FX_IgnoreVol"). The filter creates its
// DSP, keeps it bypassed while disabled and pushes its stored values into it
// by a table of fields (default, range, DSP parameter index); ranges are kept
// only by CheckConsistency, so a script's value reaches the DSP unclamped.
#pragma once

#include "runtime/audio/AudioClassIDs.h"
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/AnimationCurveTransfer.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include "platform/audio/AudioKit.h"

#include <cstdint>

struct AudioFilterField
{
    const char* name;
    float defaultValue;
    float low, high;
    bool clamped;
    int dspIndex; // -1: never sent
};

class AudioFilter : public Behaviour
{
public:
    static constexpr int kNoDSP = 0x10000;
    AudioFilter(MemoryLabel label, int creationMode, int dspType);
    ~AudioFilter() override;
    int DynamicClassID() const override { return kClassAudioFilter; }

    void CreateDSP();
    qaudio::DSP* GetOrCreateDSP();
    qaudio::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();

    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void AwakeAfterLoad(int mode) override;
    // Pushes every field with a DSP index, in index order.
    void FrameUpdate() override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // Fields by index (their table order), for scripts and tests.
    int FieldCount() const { return m_FieldCount; }
    float GetField(int index) const { return index >= 0 && index < m_FieldCount ? m_Values[index] : 0.0f; }
    // Stores the value as given and pushes the fields.
    void SetField(int index, float value);

    static const char* GetClassStringStatic() { return "AudioFilter"; }
    static void RegisterClass();

protected:
    void SetFields(const AudioFilterField* fields, int count);
    template<class TransferFunction>
    void TransferField(TransferFunction& transfer, int index)
    {
        transfer.Transfer(m_Values[index], m_Fields[index].name);
    }
    // Runs before each push (the reverb's preset).
    virtual void BeforePush() {}

    static constexpr int kMaxFields = 16;
    float m_Values[kMaxFields] = {};
    const AudioFilterField* m_Fields = nullptr;
    int m_FieldCount = 0;
    int m_DSPType;
    qaudio::DSP* m_DSP = nullptr;
};

class AudioLowPassFilter final : public AudioFilter
{
public:
    AudioLowPassFilter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassAudioLowPassFilter; }
    void CheckConsistency() override;
    void ResetToDefaults() override;
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    static const char* GetClassStringStatic() { return "AudioLowPassFilter"; }
    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(AudioLowPassFilter)

private:
    AnimationCurve m_LowpassLevelCustomCurve{kMemAudio};
};

class AudioHighPassFilter final : public AudioFilter
{
public:
    AudioHighPassFilter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassAudioHighPassFilter; }
    static const char* GetClassStringStatic() { return "AudioHighPassFilter"; }
    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(AudioHighPassFilter)
};

class AudioDistortionFilter final : public AudioFilter
{
public:
    AudioDistortionFilter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassAudioDistortionFilter; }
    static const char* GetClassStringStatic() { return "AudioDistortionFilter"; }
    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(AudioDistortionFilter)
};

class AudioEchoFilter final : public AudioFilter
{
public:
    AudioEchoFilter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassAudioEchoFilter; }
    static const char* GetClassStringStatic() { return "AudioEchoFilter"; }
    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(AudioEchoFilter)
};

class AudioChorusFilter final : public AudioFilter
{
public:
    AudioChorusFilter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassAudioChorusFilter; }
    static const char* GetClassStringStatic() { return "AudioChorusFilter"; }
    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(AudioChorusFilter)
};

class AudioReverbFilter final : public AudioFilter
{
public:
    enum Field
    {
        kDryLevel, kRoom, kRoomHF, kRoomRolloff, kDecayTime, kDecayHFRatio, kReflectionsLevel, kReverbLevel,
        kReverbDelay, kDiffusion, kDensity, kHFReference, kRoomLF, kLFReference, kReflectionsDelay,
    };
    AudioReverbFilter(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassAudioReverbFilter; }
    void ResetToDefaults() override;
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset);
    // Copies a preset's values for presets 0..26; any other value keeps the fields.
    void ApplyPreset();
    static const char* GetClassStringStatic() { return "AudioReverbFilter"; }
    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(AudioReverbFilter)

protected:
    void BeforePush() override { ApplyPreset(); }

private:
    int m_ReverbPreset = 27;
};

void RegisterClass_AudioFilters();

// The DSPs of the filter components of a game object, in component order,
// created when asked (components without one give nothing otherwise).
namespace Qorta
{
class GameObject;
}
void CollectFilterDSPs(Qorta::GameObject& gameObject, bool create, qaudio::DSP** dsps, int* count, int capacity);
void ReleaseFilterDSPs(Qorta::GameObject& gameObject);

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    TransferField(transfer, 0);
    TransferField(transfer, 1);
    TransferAnimationCurve(transfer, m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    TransferField(transfer, 0);
    TransferField(transfer, 1);
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    TransferField(transfer, 0);
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // The delay is stored as whole milliseconds.
    uint32_t delay = m_Values[0] >= 4294967295.0f ? 0xFFFFFFFFu : (m_Values[0] > 0.0f ? uint32_t(m_Values[0]) : 0u);
    transfer.Transfer(delay, "m_Delay");
    m_Values[0] = float(delay);
    for (int i = 1; i < 4; ++i)
        TransferField(transfer, i);
}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    for (int i = 0; i < 7; ++i)
        TransferField(transfer, i);
}

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    for (int i = 0; i <= kReflectionsDelay; ++i)
        TransferField(transfer, i);
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
