// Wrapped evaluation of the float curve: the cached path for clamp and repeat,
// the uncached Hermite path for ping-pong, and the float-only key edits.
#include "runtime/core/curves/AnimationCurve.h"

#include "runtime/core/curves/SteppedSegments.h"

#include <algorithm>
#include <cmath>

int AnimationCurve::CodeToWrapValue(int code)
{
    if (code == kCurveRepeat)
        return kCurveWrapRepeat;
    if (code == kCurvePingPong)
        return kCurveWrapPingPong;
    return kCurveWrapClamp;
}

float AnimationCurve::EvaluateSlow(float time)
{
    const int n = GetKeyCount();
    if (n < 2)
        return n == 0 ? 0.0f : m_Curve[0].value;

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    int mode;
    if (time >= last)
        mode = m_PostInfinity;
    else if (time < first)
        mode = m_PreInfinity;
    else
    {
        BuildCacheForTime(m_Cache, time, 0.0f);
        float value;
        m_Cache.EvaluateAt(time, value);
        return value;
    }

    if (mode == kCurveRepeat)
    {
        // The cache is built for the repetition the time lies in, so the
        // following frames of that repetition hit it.
        const float span = last - first;
        const float wrapped = first + ((time - first) - span * std::floor((time - first) / span));
        BuildCacheForTime(m_Cache, wrapped, time - wrapped);
    }
    else if (mode == kCurveClamp)
    {
        if (time >= last)
            HoldLastKey(m_Cache);
        else
            HoldFirstKey(m_Cache, time);
    }
    else
    {
        // Ping-pong runs backwards every other span, which one shifted cubic
        // cannot answer for; it is evaluated without the cache.
        float value;
        EvaluateUncached(time, value);
        return value;
    }
    float value;
    m_Cache.EvaluateAt(time, value);
    return value;
}

float AnimationCurve::WrapTime(float time) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return time;
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    int mode;
    float bound;
    if (time < first)
    {
        mode = m_PreInfinity;
        bound = first;
    }
    else if (time > last)
    {
        mode = m_PostInfinity;
        bound = last;
    }
    else
        return time;

    // A single key has no span to repeat over: every time maps onto it.
    if (mode == kCurveClamp || n == 1)
        return bound;
    const float x = time - first;
    const float span = last - first;
    if (mode == kCurveRepeat)
        return first + (x - span * std::floor(x / span));
    return first + (span - std::fabs((x - (2.0f * span) * std::floor(x / (2.0f * span))) - span));
}

void AnimationCurve::EvaluateUncached(float time, float& value) const
{
    const int n = GetKeyCount();
    if (n < 2)
    {
        value = n == 0 ? 0.0f : m_Curve[0].value;
        return;
    }
    const float wrapped = WrapTime(time);
    int lhs, rhs;
    FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];

    const float dx = right.time - left.time;
    float u, m1, m2;
    if (dx == 0.0f)
    {
        u = 0.0f;
        m1 = 0.0f;
        m2 = 0.0f;
    }
    else
    {
        u = (wrapped - left.time) / dx;
        m1 = dx * left.outSlope;
        m2 = dx * right.inSlope;
    }
    const float u2 = u * u;
    const float u3 = u * u2;
    const float h00 = ((u3 + u3) - u2 * 3.0f) + 1.0f;
    const float h10 = u + (u3 - (u2 + u2));
    const float h11 = u3 - u2;
    const float h01 = u2 * 3.0f + u3 * -2.0f;
    value = ((m1 * h10 + left.value * h00) + m2 * h11) + right.value * h01;
    SteppedValueFloat(left, right, value);
}

int AnimationCurve::RemoveKeys(int first, int last)
{
    InvalidateCache();
    const int n = GetKeyCount();
    first = std::clamp(first, 0, n);
    last = std::clamp(last, first, n);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    return GetKeyCount();
}

void AnimationCurve::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time = key.time * factor;
        key.inSlope = key.inSlope / factor;
        key.outSlope = key.outSlope / factor;
    }
    InvalidateCache();
}
