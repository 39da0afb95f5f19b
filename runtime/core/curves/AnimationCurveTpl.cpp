// Segment search, segment cache and clamped evaluation shared by the three
// curve value kinds. The float operation order is part of the results and is
// kept as written (the engine builds without fused multiply-adds).
#include "runtime/core/curves/AnimationCurveTpl.h"

#include "runtime/core/curves/SteppedSegments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A zero or tiny key span is widened instead of dividing by it.
const float kMinimumSegmentSpan = 0.0001f;
// A clamped interval before the first key reaches this far back from the query.
const float kPreClampCacheReach = 1000.0f;

template<class Key>
const Key* LowerBoundTime(const Key* first, const Key* last, float time)
{
    return std::lower_bound(first, last, time, [](const Key& key, float t) { return key.time < t; });
}

template<class Key>
const Key* UpperBoundTime(const Key* first, const Key* last, float time)
{
    return std::upper_bound(first, last, time, [](float t, const Key& key) { return t < key.time; });
}
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl(MemoryLabel label)
    : m_Curve(label), m_PreInfinity(kCurveClamp), m_PostInfinity(kCurveClamp)
{
}

template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    InvalidateCache();
    // A NaN time has no place in the time order; taking it would unsort the keys.
    if (std::isnan(key.time))
        return -1;
    const Key* found = LowerBoundTime(m_Curve.begin(), m_Curve.end(), key.time);
    if (found != m_Curve.end() && found->time == key.time)
        return -1;
    size_t index = (size_t)(found - m_Curve.begin());
    if (m_Curve.insert(m_Curve.begin() + index, key) == nullptr)
        return -1;
    return (int)index;
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::TimeRange() const
{
    if (m_Curve.empty())
        return std::make_pair(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    return std::make_pair(m_Curve[0].time, m_Curve[m_Curve.size() - 1].time);
}

template<class T>
int AnimationCurveTpl<T>::WrapValueToCode(int wrapValue)
{
    if (wrapValue == kCurveWrapRepeat)
        return kCurveRepeat;
    if (wrapValue == kCurveWrapPingPong)
        return kCurvePingPong;
    return kCurveClamp;
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapValue)
{
    m_PreInfinity = WrapValueToCode(wrapValue);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapValue)
{
    m_PostInfinity = WrapValueToCode(wrapValue);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetInfinityCodes(int preCode, int postCode)
{
    m_PreInfinity = preCode;
    m_PostInfinity = postCode;
    InvalidateCache();
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(float time) const
{
    const int n = GetKeyCount();
    if (n == 0 || time <= m_Curve[0].time || time >= m_Curve[n - 1].time)
        return -1;
    int p = (int)(LowerBoundTime(m_Curve.begin(), m_Curve.end(), time) - m_Curve.begin());
    return std::clamp(p - 1, 0, n - 2);
}

template<class T>
int AnimationCurveTpl<T>::FindIndexCached(int hint, float time) const
{
    const int n = GetKeyCount();
    if (n < 2)
        return -1;
    // The hint is the caller's; one outside the keys only means "search".
    if (hint >= 0 && hint < n)
    {
        const int i = hint;
        if (m_Curve[i].time < time && i + 3 < n)
        {
            for (int k = 0; k < 3; ++k)
                if (m_Curve[i + k + 1].time > time)
                    return i + k;
        }
        else if (m_Curve[i].time >= time && i - 3 >= 0)
        {
            for (int k = 0; k < 3; ++k)
                if (m_Curve[i - 1 - k].time < time)
                    return i - 1 - k;
        }
    }
    int p = (int)(LowerBoundTime(m_Curve.begin(), m_Curve.end(), time) - m_Curve.begin());
    return std::clamp(p - 1, 0, n - 2);
}

template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const
{
    const int n = GetKeyCount();
    const int hint = cache.index;
    // Frame-to-frame sampling moves by a key or two: look three keys ahead or
    // back before a binary search. A hint outside the keys (a cache left from
    // before a direct write) is not trusted.
    if (hint >= 0 && hint < n)
    {
        if (time > m_Curve[hint].time)
        {
            for (int k = 0; k < 3; ++k)
            {
                const int i = hint + k;
                if (i + 1 < n && time < m_Curve[i + 1].time)
                {
                    lhs = i;
                    rhs = std::min(i + 1, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int k = 0; k < 3; ++k)
            {
                const int i = hint - k;
                if (i >= 0 && time >= m_Curve[i].time)
                {
                    lhs = i;
                    rhs = std::min(i + 1, n - 1);
                    return;
                }
            }
        }
    }
    const int p = (int)(UpperBoundTime(m_Curve.begin(), m_Curve.end(), time) - m_Curve.begin());
    // A time before the first key (the repeat mapping can round just below it)
    // takes the first segment rather than a key before the array.
    lhs = std::max(p - 1, 0);
    rhs = std::min(lhs + 1, n - 1);
}

template<class T>
void AnimationCurveTpl<T>::BuildSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const int n = GetKeyCount();
    if (lhs < 0 || rhs < 0 || lhs >= n || rhs >= n)
    {
        cache.Invalidate();
        return;
    }
    const Key& left = m_Curve[lhs];
    const Key& right = m_Curve[rhs];
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;
    cache.index = lhs;

    const float dx = std::max(right.time - left.time, kMinimumSegmentSpan);
    const float k = 1.0f / (dx * dx);
    const float* leftValue = CurveComponents(left.value);
    const float* rightValue = CurveComponents(right.value);
    const float* leftOut = CurveComponents(left.outSlope);
    const float* rightIn = CurveComponents(right.inSlope);
    float* c0 = CurveComponents(cache.coeff[0]);
    float* c1 = CurveComponents(cache.coeff[1]);
    float* c2 = CurveComponents(cache.coeff[2]);
    float* c3 = CurveComponents(cache.coeff[3]);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        const float dv = rightValue[i] - leftValue[i];
        const float m1 = leftOut[i] * dx;
        const float m2 = rightIn[i] * dx;
        c0[i] = (k * (((m1 + m2) - dv) - dv)) / dx;
        c1[i] = k * ((((dv + (dv + dv)) - m1) - m1) - m2);
        c2[i] = leftOut[i];
        c3[i] = leftValue[i];
    }
    ApplySteppedCoefficients(left, right, cache);
}

template<class T>
void AnimationCurveTpl<T>::EvaluateClampedSlow(float time, T& value)
{
    const int n = GetKeyCount();
    if (n == 0)
    {
        value = CurveValueTraits<T>::Zero();
        return;
    }
    if (time > m_Curve[n - 1].time)
        HoldLastKey(m_ClampCache);
    else if (time < m_Curve[0].time)
        HoldFirstKey(m_ClampCache, time);
    else
        BuildCacheForTime(m_ClampCache, time, 0.0f);
    m_ClampCache.EvaluateAt(time, value);
}

template<class T>
void AnimationCurveTpl<T>::HoldLastKey(Cache& cache) const
{
    const Key& last = m_Curve[m_Curve.size() - 1];
    cache.SetConstant(last.time, std::numeric_limits<float>::infinity(), last.value);
}

template<class T>
void AnimationCurveTpl<T>::HoldFirstKey(Cache& cache, float time) const
{
    const Key& first = m_Curve[0];
    cache.SetConstant(time - kPreClampCacheReach, first.time, first.value);
}

template<class T>
void AnimationCurveTpl<T>::BuildCacheForTime(Cache& cache, float time, float timeOffset) const
{
    int lhs, rhs;
    FindIndexForSampling(cache, time, lhs, rhs);
    BuildSegmentCache(cache, lhs, rhs, timeOffset);
}

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
