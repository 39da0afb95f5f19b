/*
 * Gives an audio source its default settings and pulls loaded values back into range.
 * SetDefaults() runs from the constructor and leaves the rolloff curve empty; CheckConsistency()
 * supplies its keys, so code that needs a key in every curve must run after it. Both edit curve
 * keys in place, and each such edit has to be followed by InvalidateCache().
 */
#include "runtime/audio/AudioSourceSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
void OneKey(AnimationCurve& curve, float value)
{
    curve.GetKeys().clear();
    curve.GetKeys().push_back(Keyframe(0.0f, value));
    curve.InvalidateCache();
}

// A lone key makes the curve a constant, which is held to 0..1: a stored 2.5 becomes 1. Curves
// with several keys pass unchanged.
void ClampSingleKey(AnimationCurve& curve)
{
    if (curve.GetKeyCount() == 1)
    {
        Keyframe& key = curve.GetKeys()[0];
        key.value = std::clamp(key.value, 0.0f, 1.0f);
        curve.InvalidateCache();
    }
}
} // namespace

AudioSourceSettings::AudioSourceSettings()
{
    SetDefaults();
}

void AudioSourceSettings::SetDefaults()
{
    clip = PPtr<AudioClip>();
    playOnAwake = true;
    volume = 1.0f;
    pitch = 1.0f;
    loop = false;
    mute = false;
    priority = 128;
    dopplerLevel = 1.0f;
    minDistance = 1.0f;
    maxDistance = 500.0f;
    pan = 0.0f;
    rolloffMode = 0;
    bypassEffects = bypassListenerEffects = bypassReverbZones = false;
    rolloffCustomCurve.GetKeys().clear();
    rolloffCustomCurve.InvalidateCache();
    OneKey(panLevelCustomCurve, 1.0f);
    OneKey(spreadCustomCurve, 0.0f);
}

void AudioSourceSettings::CheckConsistency()
{
    // Stored bytes that are no number would pass every clamp below (and reach
    // the kit, which refuses them, leaving the channel at its own values).
    auto orDefault = [](float& value, float fallback, bool finiteOnly) {
        // std::clamp hands NaN back, since its comparisons are all false. Infinity is replaced
        // just where no two-sided clamp follows: an infinite volume ends at 1 through its clamp,
        // an infinite pan falls back to 0.
        if (std::isnan(value) || (finiteOnly && !std::isfinite(value)))
            value = fallback;
    };
    orDefault(volume, 1.0f, false);
    orDefault(pitch, 1.0f, false);
    orDefault(dopplerLevel, 1.0f, false);
    orDefault(pan, 0.0f, true);
    orDefault(minDistance, 1.0f, true);
    orDefault(maxDistance, 500.0f, true);
    volume = std::clamp(volume, 0.0f, 1.0f);
    pitch = std::clamp(pitch, -3.0f, 3.0f);
    priority = std::clamp(priority, 0, 255);
    dopplerLevel = std::clamp(dopplerLevel, 0.0f, 5.0f);
    minDistance = std::max(minDistance, 0.0f);
    // Needs minDistance clamped first: a stored minimum of -2 and maximum of -5 give 0 and
    // 0.000001.
    maxDistance = std::max(maxDistance, minDistance + 0.000001f);
    if (rolloffCustomCurve.GetKeyCount() == 0)
    {
        rolloffCustomCurve.GetKeys().push_back(Keyframe(0.0f, 1.0f));
        rolloffCustomCurve.GetKeys().push_back(Keyframe(1.0f, 0.0f));
        rolloffCustomCurve.InvalidateCache();
    }
    if (panLevelCustomCurve.GetKeyCount() == 0)
        OneKey(panLevelCustomCurve, 1.0f);
    if (spreadCustomCurve.GetKeyCount() == 0)
        OneKey(spreadCustomCurve, 0.0f);
    ClampSingleKey(rolloffCustomCurve);
    ClampSingleKey(panLevelCustomCurve);
    ClampSingleKey(spreadCustomCurve);
}
