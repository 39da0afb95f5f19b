// The stored settings of an audio source (type version 3), their defaults and
// the ranges its consistency check keeps.
#pragma once

#include "runtime/scene/transfer/AnimationCurveTransfer.h"
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>

class AudioClip;

// AudioSource hands this struct out by reference through Settings(), so a value written there, or
// read by Transfer(), stays as it is until CheckConsistency() runs. The ranges given below hold
// after that call.
struct AudioSourceSettings
{
    PPtr<AudioClip> clip;
    bool playOnAwake = true;
    // Kept in 0..1; the pitch below is kept in -3..3, so a stored 4 becomes 3.
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    int32_t priority = 128;
    float dopplerLevel = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    // Has no clamp; NaN and infinity become 0.
    float pan = 0.0f;
    int32_t rolloffMode = 0;
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    // Empty after construction; CheckConsistency() then gives it two keys, 1 at time 0 and 0 at
    // time 1.
    AnimationCurve rolloffCustomCurve{kMemAudio};
    AnimationCurve panLevelCustomCurve{kMemAudio};
    AnimationCurve spreadCustomCurve{kMemAudio};

    AudioSourceSettings();
    // The construction defaults: one-key pan-level (0, 1) and spread (0, 0)
    // curves, an empty rolloff curve.
    void SetDefaults();
    // Clamps the ranges and fills empty curves with their defaults.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The calls run in stored order under names that may differ from the fields (pan is "Pan2D"), so
// moving a call or editing a string changes the stored form.
template<class TransferFunction>
void AudioSourceSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(clip, "m_audioClip");
    transfer.Transfer(playOnAwake, "m_PlayOnAwake", kMetaFlag800);
    transfer.AlignTo4();
    // Decided at compile time: the other branch is not instantiated for a remapping transfer,
    // which therefore needs no support for floats or curves.
    if constexpr (TransferFunction::kIsRemapping)
        return; // the clip is the only reference
    else
    {
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(loop, "Loop");
        transfer.Transfer(mute, "Mute");
        transfer.AlignTo4();
        transfer.Transfer(priority, "Priority");
        transfer.Transfer(dopplerLevel, "DopplerLevel");
        transfer.Transfer(minDistance, "MinDistance");
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(pan, "Pan2D");
        transfer.Transfer(rolloffMode, "rolloffMode");
        transfer.Transfer(bypassEffects, "BypassEffects");
        transfer.Transfer(bypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(bypassReverbZones, "BypassReverbZones");
        transfer.AlignTo4();
        TransferAnimationCurve(transfer, rolloffCustomCurve, "rolloffCustomCurve");
        TransferAnimationCurve(transfer, panLevelCustomCurve, "panLevelCustomCurve");
        TransferAnimationCurve(transfer, spreadCustomCurve, "spreadCustomCurve");
    }
}
