// The per-curve cache of one segment's cubic: the key index the next search
// starts from, the time interval it answers for and the polynomial in
// x = t - time, highest power first.
#pragma once

#include "runtime/core/curves/CurveValueTypes.h"

#include <cstdint>
#include <limits>

template<class T>
struct AnimationCurveCache
{
    int32_t index;
    float time;
    float timeEnd;
    T coeff[4];

    AnimationCurveCache() : index(0), time(std::numeric_limits<float>::infinity()), timeEnd(0.0f)
    {
        for (T& c : coeff)
            c = CurveValueTraits<T>::Zero();
    }

    // An invalid cache starts at +infinity, so no finite query falls inside it;
    // timeEnd is left as it was.
    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }

    bool Contains(float t) const { return time <= t && t < timeEnd; }

    void EvaluateAt(float t, T& value) const
    {
        const float x = t - time;
        float* out = CurveComponents(value);
        const float* c0 = CurveComponents(coeff[0]);
        const float* c1 = CurveComponents(coeff[1]);
        const float* c2 = CurveComponents(coeff[2]);
        const float* c3 = CurveComponents(coeff[3]);
        for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
            out[i] = ((c0[i] * x + c1[i]) * x + c2[i]) * x + c3[i];
    }

    // A constant piece: holds value over [start, end).
    void SetConstant(float start, float end, const T& value)
    {
        time = start;
        timeEnd = end;
        coeff[0] = CurveValueTraits<T>::Zero();
        coeff[1] = CurveValueTraits<T>::Zero();
        coeff[2] = CurveValueTraits<T>::Zero();
        coeff[3] = value;
    }
};

static_assert(sizeof(AnimationCurveCache<float>) == 28, "index, interval and 4 x 1 coefficients");
static_assert(sizeof(AnimationCurveCache<Vector3f>) == 60, "index, interval and 4 x 3 coefficients");
static_assert(sizeof(AnimationCurveCache<Quaternionf>) == 76, "index, interval and 4 x 4 coefficients");
