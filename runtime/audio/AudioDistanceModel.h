// The gain a source gets by its distance from the listener, and the curve
// time that the per-step 3D update reads its pan-level, spread and low-pass
// curves at.
#pragma once

class AnimationCurve;

enum AudioRolloffMode
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

struct AudioRolloffSettings
{
    int mode = kRolloffLogarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float rolloffScale = 1.0f;    // the manager's "Rolloff Scale"
    AnimationCurve* customCurve = nullptr; // read in custom mode
};

// Gain in 0 to 1; an unknown mode gives full gain.
float EvaluateRolloff(const AudioRolloffSettings& settings, float distance);

// distance / maxDistance held inside the curve's key times.
float CurveTimeForDistance(const AnimationCurve& curve, float distance, float maxDistance);

// A one-key curve's value, else the curve at time t.
float EvaluateSingleKeyOrCurve(AnimationCurve& curve, float t);
