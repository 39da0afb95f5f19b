// The records a clip keeps its animation in: rotation, position and scale
// curves by transform path, float and object-reference curves by path,
// attribute, component class and script, and the events it fires. The float,
// position, rotation and scale records cache the hash of the key the legacy
// binder makes from them (0: not computed yet).
#pragma once

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/curves/AnimationCurveQuaternion.h"
#include "runtime/core/curves/AnimationCurveVector3.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>
#include <vector>

class AnimationState;
class MonoScript;

struct QuaternionCurve
{
    AnimationCurveQuaternion curve{kMemAnimation};
    EngineString path;
    uint32_t hash = 0;
};

struct Vector3Curve
{
    AnimationCurveVector3 curve{kMemAnimation};
    EngineString path;
    uint32_t hash = 0;
};

struct FloatCurve
{
    AnimationCurve curve{kMemAnimation};
    EngineString attribute;
    EngineString path;
    int classID = 0;
    PPtr<MonoScript> script;
    uint32_t hash = 0;
};

// A key of an object-reference curve: from its time on, the property holds
// the referenced object.
struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;
};

struct PPtrCurve
{
    DynamicArray<PPtrKeyframe> curve{kMemAnimation};
    EngineString attribute;
    EngineString path;
    int classID = 0;
    PPtr<MonoScript> script;
};

// A script call at a clip time: the method's name and the arguments it may
// take. While the call runs, stateSender names the state that fires it.
struct AnimationEvent
{
    float time = 0.0f;
    EngineString functionName;
    EngineString data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    int messageOptions = 0;
    AnimationState* stateSender = nullptr;
};

typedef std::vector<QuaternionCurve, StlAllocator<QuaternionCurve, kMemAnimation>> QuaternionCurves;
typedef std::vector<Vector3Curve, StlAllocator<Vector3Curve, kMemAnimation>> Vector3Curves;
typedef std::vector<FloatCurve, StlAllocator<FloatCurve, kMemAnimation>> FloatCurves;
typedef std::vector<PPtrCurve, StlAllocator<PPtrCurve, kMemAnimation>> PPtrCurves;
typedef std::vector<AnimationEvent, StlAllocator<AnimationEvent, kMemAnimation>> AnimationEvents;
