/*
 * Turns a listener distance into a gain by one of three rolloff shapes, and into a curve time for
 * the other distance curves.
 */
#include "runtime/audio/AudioDistanceModel.h"

#include "runtime/core/curves/AnimationCurve.h"

#include <algorithm>

float EvaluateRolloff(const AudioRolloffSettings& s, float d)
{
    float gain = 1.0f;
    switch (s.mode)
    {
    case kRolloffLogarithmic:
        // The scale stretches only the part beyond minDistance: with a minimum of 1, a scale of 2
        // and d at 3, d becomes 5 and the gain 0.2.
        if (d > s.minDistance && s.rolloffScale != 1.0f)
            d = s.minDistance + s.rolloffScale * (d - s.minDistance);
        gain = s.minDistance / std::max(d, 0.000001f);
        break;
    case kRolloffLinear:
        if (s.maxDistance - s.minDistance > 0.0f)
            gain = (s.maxDistance - d) / (s.maxDistance - s.minDistance);
        break;
    case kRolloffCustom:
        if (s.maxDistance > 0.0f && s.customCurve != nullptr)
            gain = s.customCurve->Evaluate(d / s.maxDistance);
        break;
    default:
        break;
    }
    // Inside minDistance the logarithmic quotient exceeds 1, and past maxDistance the linear one
    // is negative; both are cut here.
    return std::clamp(gain, 0.0f, 1.0f);
}

float CurveTimeForDistance(const AnimationCurve& curve, float distance, float maxDistance)
{
    float t = distance / maxDistance;
    if (curve.GetKeyCount() == 0)
        return t;
    std::pair<float, float> range = curve.TimeRange();
    if (t < range.first)
        t = range.first;
    if (t > range.second)
        t = range.second;
    return t;
}

float EvaluateSingleKeyOrCurve(AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    return curve.Evaluate(t);
}
