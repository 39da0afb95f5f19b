// Stepped segments: a component steps when the left key's outSlope or the
// right key's inSlope for it is +infinity (-infinity does not count); the
// segment then holds the left value until the right key. These helpers serve
// the curve evaluation and code that walks segments itself.
#pragma once

#include "runtime/core/curves/AnimationCurveCache.h"
#include "runtime/core/curves/Keyframe.h"

#include <limits>

template<class T>
inline bool IsComponentStepped(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, int i)
{
    const float kInfinity = std::numeric_limits<float>::infinity();
    return CurveComponents(lhs.outSlope)[i] == kInfinity || CurveComponents(rhs.inSlope)[i] == kInfinity;
}

template<class T>
inline bool IsAnyComponentStepped(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    bool stepped = false;
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        stepped |= IsComponentStepped(lhs, rhs, i);
    return stepped;
}

// Makes the stepped components of a segment's cubic constant at the left
// value: per component, or the whole value for kinds that step as one.
template<class T>
inline void ApplySteppedCoefficients(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, AnimationCurveCache<T>& cache)
{
    const bool whole = CurveValueTraits<T>::kStepWholeValue && IsAnyComponentStepped(lhs, rhs);
    const float* left = CurveComponents(lhs.value);
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
    {
        if (whole || IsComponentStepped(lhs, rhs, i))
        {
            CurveComponents(cache.coeff[0])[i] = 0.0f;
            CurveComponents(cache.coeff[1])[i] = 0.0f;
            CurveComponents(cache.coeff[2])[i] = 0.0f;
            CurveComponents(cache.coeff[3])[i] = left[i];
        }
    }
}

void SteppedValueFloat(const Keyframe& lhs, const Keyframe& rhs, float& value);
void SteppedSlopeFloat(const Keyframe& lhs, const Keyframe& rhs, float& slope);
void SteppedValueVector3(const KeyframeVector3& lhs, const KeyframeVector3& rhs, Vector3f& value);
void SteppedSlopeVector3(const KeyframeVector3& lhs, const KeyframeVector3& rhs, Vector3f& slope);
void SteppedValueQuaternion(const KeyframeQuaternion& lhs, const KeyframeQuaternion& rhs, Quaternionf& value);
void SteppedSlopeQuaternion(const KeyframeQuaternion& lhs, const KeyframeQuaternion& rhs, Quaternionf& slope);
void SteppedCoefficientsVector3(const KeyframeVector3& lhs, const KeyframeVector3& rhs, AnimationCurveCache<Vector3f>& cache);
void SteppedCoefficientsQuaternion(const KeyframeQuaternion& lhs, const KeyframeQuaternion& rhs, AnimationCurveCache<Quaternionf>& cache);
