// Value types of the vector and quaternion curves and the per-kind facts the
// curve code needs: how many float components a value has and whether a step
// applies to one component or to the whole value.
#pragma once

#include <type_traits>

// Three and four packed floats in the order x, y, z(, w): the layout of the
// math library's Vector3f and Quaternionf, so keys and caches keep their sizes
// whichever of the two stands behind a curve.
struct CurveVector3f
{
    float x, y, z;
};

struct CurveQuaternionf
{
    float x, y, z, w;
};

static_assert(sizeof(CurveVector3f) == 12 && std::is_standard_layout_v<CurveVector3f>, "three packed floats");
static_assert(sizeof(CurveQuaternionf) == 16 && std::is_standard_layout_v<CurveQuaternionf>, "four packed floats");

template<class T> struct CurveValueTraits;

template<> struct CurveValueTraits<float>
{
    static constexpr int kComponents = 1;
    static constexpr bool kStepWholeValue = false;
};

template<> struct CurveValueTraits<CurveVector3f>
{
    static constexpr int kComponents = 3;
    static constexpr bool kStepWholeValue = false;
};

// A rotation cannot hold some of its components and blend the others, so one
// stepped component steps the whole quaternion.
template<> struct CurveValueTraits<CurveQuaternionf>
{
    static constexpr int kComponents = 4;
    static constexpr bool kStepWholeValue = true;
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
