// Binding an animator's float and object-reference curves to live objects:
// a curve names a class, an attribute hash and, for scripts, the script; the
// binder finds the component on the transform's game object and the place of
// the value there, through the registry's custom bindings or a per-class
// table of the plain fields that curves can drive. Reads and writes go
// through the bound target afterwards.
#pragma once

#include "runtime/scene/animation/AnimationBinding.h"

#include <cstdint>

class Object;
class Transform;

// Bound kinds of a CurveTarget besides the custom binding types.
enum CurveTargetKind : int
{
    kCurveTargetUnbound = 0,
    kCurveTargetFloatField = 5,
    kCurveTargetBoolField = 6,
    kCurveTargetGameObjectActive = 7,
    kCurveTargetObjectReferenceField = 9,
};

// The caller zeroes the target's kind and object first; a failed binding
// leaves them so. Returns a value kind code (kBindingFailed on failure).
int BindFloatCurve(AnimationBindingRegistry& registry, const GenericBinding& binding, Transform& transform,
                   CurveTarget& target);
int BindObjectReferenceCurve(AnimationBindingRegistry& registry, const GenericBinding& binding, Transform& transform,
                             CurveTarget& target);

float GetBoundFloatValue(const CurveTarget& target);
// True when a plain field's stored value changed; writes through custom
// bindings and to the active flag report no change.
bool SetBoundFloatValue(const CurveTarget& target, float value);
int GetBoundObjectReference(const CurveTarget& target);
bool SetBoundObjectReference(const CurveTarget& target, int instanceID);

// Tells an object that animation wrote its plain fields (awake mode 16).
void NotifyAnimatedTarget(Object& object);
bool IsTransformClassID(int classID);

// Frees the cached field tables (class tables and script tables).
void ReleaseCurvePropertyTables();
