// Value types of the vector and quaternion curves and the per-kind facts the
// curve code needs: how many float components a value has and whether a step
// applies to one component or to the whole value.
#pragma once

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"

#include <type_traits>

template<class T> struct CurveValueTraits;

// Zero() is the all-zero value: slopes, coefficients and the empty curve's
// value start from it (a value-initialised Quaternionf is the identity).
template<> struct CurveValueTraits<float>
{
    static constexpr int kComponents = 1;
    static constexpr bool kStepWholeValue = false;
    static constexpr float Zero() { return 0.0f; }
};

template<> struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static constexpr bool kStepWholeValue = false;
    static constexpr Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
};

// A rotation cannot hold some of its components and blend the others, so one
// stepped component steps the whole quaternion.
template<> struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static constexpr bool kStepWholeValue = true;
    static constexpr Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
};

// The curve arithmetic runs per component over the packed floats of a value.
template<class T>
inline float* CurveComponents(T& value)
{
    static_assert(sizeof(T) == CurveValueTraits<T>::kComponents * sizeof(float), "values are packed floats");
    return reinterpret_cast<float*>(&value);
}

template<class T>
inline const float* CurveComponents(const T& value)
{
    static_assert(sizeof(T) == CurveValueTraits<T>::kComponents * sizeof(float), "values are packed floats");
    return reinterpret_cast<const float*>(&value);
}
