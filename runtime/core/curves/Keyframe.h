// Curve keys: a time and, per value kind, the value with the tangent arriving
// at the key (inSlope) and the one leaving it (outSlope), in value units per
// second. The field order and packing are the stored key layouts.
#pragma once

#include "runtime/core/curves/CurveValueTypes.h"

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() : time(0.0f), value(CurveValueTraits<T>::Zero()), inSlope(CurveValueTraits<T>::Zero()), outSlope(CurveValueTraits<T>::Zero()) {}
    KeyframeTpl(float keyTime, const T& keyValue) : time(keyTime), value(keyValue), inSlope(CurveValueTraits<T>::Zero()), outSlope(CurveValueTraits<T>::Zero()) {}
    KeyframeTpl(float keyTime, const T& keyValue, const T& keyInSlope, const T& keyOutSlope)
        : time(keyTime), value(keyValue), inSlope(keyInSlope), outSlope(keyOutSlope) {}
};

typedef KeyframeTpl<float> Keyframe;
typedef KeyframeTpl<Vector3f> KeyframeVector3;
typedef KeyframeTpl<Quaternionf> KeyframeQuaternion;

static_assert(sizeof(Keyframe) == 16, "float key: time, value, inSlope, outSlope");
static_assert(sizeof(KeyframeVector3) == 40, "vector key: time and three 3-float fields");
static_assert(sizeof(KeyframeQuaternion) == 52, "quaternion key: time and three 4-float fields");
