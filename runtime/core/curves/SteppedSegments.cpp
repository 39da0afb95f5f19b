// Stepped value and slope helpers for each curve value kind.
#include "runtime/core/curves/SteppedSegments.h"

namespace
{
// Stepped components take the left value; a whole-value kind takes all of it
// as soon as one component steps.
template<class T>
void SteppedValue(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& value)
{
    if (CurveValueTraits<T>::kStepWholeValue)
    {
        if (IsAnyComponentStepped(lhs, rhs))
            value = lhs.value;
        return;
    }
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        if (IsComponentStepped(lhs, rhs, i))
            CurveComponents(value)[i] = CurveComponents(lhs.value)[i];
}

// A step's slope is +infinity per stepped component, for every kind.
template<class T>
void SteppedSlope(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& slope)
{
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        if (IsComponentStepped(lhs, rhs, i))
            CurveComponents(slope)[i] = std::numeric_limits<float>::infinity();
}
}

void SteppedValueFloat(const Keyframe& lhs, const Keyframe& rhs, float& value) { SteppedValue(lhs, rhs, value); }
void SteppedSlopeFloat(const Keyframe& lhs, const Keyframe& rhs, float& slope) { SteppedSlope(lhs, rhs, slope); }
void SteppedValueVector3(const KeyframeVector3& lhs, const KeyframeVector3& rhs, Vector3f& value) { SteppedValue(lhs, rhs, value); }
void SteppedSlopeVector3(const KeyframeVector3& lhs, const KeyframeVector3& rhs, Vector3f& slope) { SteppedSlope(lhs, rhs, slope); }
void SteppedValueQuaternion(const KeyframeQuaternion& lhs, const KeyframeQuaternion& rhs, Quaternionf& value) { SteppedValue(lhs, rhs, value); }
void SteppedSlopeQuaternion(const KeyframeQuaternion& lhs, const KeyframeQuaternion& rhs, Quaternionf& slope) { SteppedSlope(lhs, rhs, slope); }

void SteppedCoefficientsVector3(const KeyframeVector3& lhs, const KeyframeVector3& rhs, AnimationCurveCache<Vector3f>& cache)
{
    ApplySteppedCoefficients(lhs, rhs, cache);
}

void SteppedCoefficientsQuaternion(const KeyframeQuaternion& lhs, const KeyframeQuaternion& rhs, AnimationCurveCache<Quaternionf>& cache)
{
    ApplySteppedCoefficients(lhs, rhs, cache);
}
