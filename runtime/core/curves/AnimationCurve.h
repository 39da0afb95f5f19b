// The float curve: the engine side of the scripts' AnimationCurve. Besides the
// clamped evaluation it honours its pre- and post-infinity modes (repeat,
// ping-pong, clamp) for times outside its keys.
#pragma once

#include "runtime/core/curves/AnimationCurveTpl.h"

class AnimationCurve : public AnimationCurveTpl<float>
{
public:
    explicit AnimationCurve(MemoryLabel label = kMemAnimation) : AnimationCurveTpl<float>(label) {}

    // Value at a time with the wrap modes; a hit in the evaluation cache costs
    // a comparison and a cubic. No keys give 0, one key its value.
    float Evaluate(float time)
    {
        if (m_Cache.Contains(time))
        {
            float value;
            m_Cache.EvaluateAt(time, value);
            return value;
        }
        return EvaluateSlow(time);
    }

    using AnimationCurveTpl<float>::EvaluateClamped;
    float EvaluateClamped(float time)
    {
        float value;
        EvaluateClamped(time, value);
        return value;
    }

    // Wrapped Hermite evaluation that reads the evaluation cache's index as a
    // search hint and writes no cache.
    void EvaluateUncached(float time, float& value) const;
    // The time mapped into the key range by the wrap modes.
    float WrapTime(float time) const;

    // Removes the keys in [first, last) (clipped to the keys); the new count.
    int RemoveKeys(int first, int last);
    // Stretches the curve in time: times times factor, slopes over factor.
    void ScaleTime(float factor);

    // 2 for repeat, 4 for ping-pong, 8 for clamp.
    int PreInfinityWrapValue() const { return CodeToWrapValue(m_PreInfinity); }
    int PostInfinityWrapValue() const { return CodeToWrapValue(m_PostInfinity); }

private:
    static int CodeToWrapValue(int code);
    float EvaluateSlow(float time);
};
