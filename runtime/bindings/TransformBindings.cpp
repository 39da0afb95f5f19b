// Internal calls of the managed Transform: local and world pose, the
// hierarchy, matrices, space conversions and turning. Each resolves self with
// the checked lookup first (a dead transform raises an empty
// NullReferenceException and the call returns having changed nothing), then
// forwards to the engine's Transform; only LookAt keeps logic of its own.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/RotationHelpers.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Used on two scales: Transform_RotateAroundLocal compares it with a squared length, which refuses
// axes up to about 0.0032 long, while Transform_LookAt compares it with a plain length, 0.00001.
// Changing it moves both limits.
constexpr float kAxisEpsilon = 1e-5f;
// SetParent's option for keeping the local values instead of the world pose.
constexpr int kLocalValuesStay = 2;
// Passed as the argument of a "%s" format, not as the format itself, so its text may hold a
// percent sign.
constexpr const char* kChildOutOfBoundsMessage = "Transform child out of bounds";

// A null result means that the exception has already been raised, so the callers only have to
// return a default and must not raise again.
Transform* Self(MonoObject* self) { return ScriptingObjectToTransformChecked(self); }

// --- pose

void Transform_get_position(MonoObject* self, Vector3f* value)
{
    // The result goes out through the pointer, which is written only for a live transform; after
    // the exception the caller's variable still holds what it held before.
    if (Transform* transform = Self(self))
        *value = transform->WorldPosition();
}

void Transform_set_position(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetWorldPosition(*value);
}

void Transform_get_localPosition(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalPosition();
}

void Transform_set_localPosition(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalPosition(*value);
}

void Transform_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->LocalEulerAngles();
}

void Transform_set_localEulerAngles(MonoObject* self, const Vector3f* degrees)
{
    if (Transform* transform = Self(self))
        transform->SetLocalEulerAngles(*degrees);
}

void Transform_get_rotation(MonoObject* self, Quaternionf* value)
{
    if (Transform* transform = Self(self))
        *value = transform->WorldRotation();
}

// The world rotation goes through SetWorldRotationNormalized, whereas Transform_set_localRotation
// hands its quaternion to SetLocalRotation; the two setters do not share a path.
void Transform_set_rotation(MonoObject* self, const Quaternionf* value)
{
    if (Transform* transform = Self(self))
        transform->SetWorldRotationNormalized(*value);
}

void Transform_get_localRotation(MonoObject* self, Quaternionf* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalRotation();
}

void Transform_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalRotation(*value);
}

void Transform_get_localScale(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->GetLocalScale();
}

void Transform_set_localScale(MonoObject* self, const Vector3f* value)
{
    if (Transform* transform = Self(self))
        transform->SetLocalScale(*value);
}

// Three numbers cannot hold the skew that arises when a rotated child hangs under an unevenly
// scaled parent, so this is a reduced view of the world scale. There is no setter for it.
void Transform_get_lossyScale(MonoObject* self, Vector3f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->WorldScaleDiagonal();
}

void Transform_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    if (Transform* transform = Self(self))
        *value = transform->WorldToLocalMatrix();
}

void Transform_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    // The engine fills the caller's matrix in place here; the opposite matrix above is returned by
    // value and then assigned.
    if (Transform* transform = Self(self))
        transform->LocalToWorldMatrix(*value);
}

// --- hierarchy

MonoObject* Transform_get_parentInternal(MonoObject* self)
{
    Transform* transform = Self(self);
    // Whatever GetParent gives goes straight to the wrapper function, with no null test in
    // between.
    return transform != nullptr ? GetOrCreateManagedWrapper(transform->GetParent()) : nullptr;
}

// A dead parent handle means no parent. Refusals are logged by SetParent.
void Transform_set_parentInternal(MonoObject* self, MonoObject* parent)
{
    // Only self is looked up with the checked call. The parent uses the unchecked one, because a
    // missing parent is a valid request here and must not raise.
    if (Transform* transform = Self(self))
        transform->SetParent(ScriptingObjectToTransform(parent), Transform::kWorldPoseStays);
}

void Transform_SetParent(MonoObject* self, MonoObject* parent, MonoBoolean worldPositionStays)
{
    // Any nonzero flag keeps the world pose. Zero picks option 2, which keeps the local values, so
    // the object may jump in the world when the parents differ. The parent is looked up unchecked,
    // as in Transform_set_parentInternal, and SetParent's result is not passed on to the script.
    if (Transform* transform = Self(self))
        transform->SetParent(ScriptingObjectToTransform(parent), worldPositionStays ? Transform::kWorldPoseStays : kLocalValuesStay);
}

MonoObject* Transform_get_root(MonoObject* self)
{
    Transform* transform = Self(self);
    return transform != nullptr ? GetOrCreateManagedWrapper(transform->FindRoot()) : nullptr;
}

// Serves two managed names, get_childCount and GetChildCount, so a change here is seen by both.
int Transform_get_childCount(MonoObject* self)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->GetChildrenCount() : 0;
}

// A child whose re-parenting is refused (its parent is being activated)
// stays first: the walk ends there rather than asking again forever.
void Transform_DetachChildren(MonoObject* self)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return;
    // The first child is taken on every pass, because a detached child leaves the list and the
    // next one moves to place 0. With A, B and C, a rising index would detach A, then find C at
    // place 1 and leave B behind. If B is refused, A is already detached while B and C stay.
    while (transform->GetChildrenCount() > 0)
    {
        Transform* child = transform->ChildAt(0);
        // The null test stops the walk as well, since a missing child could not shorten the list
        // and the loop would not end.
        if (child == nullptr || !child->SetParent(nullptr, Transform::kWorldPoseStays))
            return;
    }
}

void Transform_SetAsFirstSibling(MonoObject* self)
{
    if (Transform* transform = Self(self))
        transform->SetAsFirstSibling();
}

void Transform_SetAsLastSibling(MonoObject* self)
{
    if (Transform* transform = Self(self))
        transform->SetAsLastSibling();
}

// The index is passed on unchecked, unlike in Transform_GetChild; SetSiblingIndex has to deal with
// one that is out of range.
void Transform_SetSiblingIndex(MonoObject* self, int index)
{
    if (Transform* transform = Self(self))
        transform->SetSiblingIndex(index);
}

int Transform_GetSiblingIndex(MonoObject* self)
{
    Transform* transform = Self(self);
    // The 0 returned for a dead transform is also the index of a first sibling; only the raised
    // exception tells the two apart.
    return transform != nullptr ? transform->GetSiblingIndex() : 0;
}

MonoObject* Transform_Find(MonoObject* self, MonoString* name)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return nullptr;
    // Held in a local because FindByPath receives a bare pointer into it; the text has to live
    // until the search returns.
    EngineString path = ScriptingStringToStdString(name);
    return GetOrCreateManagedWrapper(transform->FindByPath(path.c_str()));
}

MonoBoolean Transform_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return 0;
    // Looked up only once self is known to be alive, so at most one exception is raised. The
    // lookup is the checked one, so a dead parent raises here, where Transform_SetParent would
    // take it as no parent.
    Transform* ancestor = ScriptingObjectToTransformChecked(parent);
    if (ancestor == nullptr)
        return 0;
    // The test includes the transform itself, so asking whether a transform is a child of itself
    // gives 1.
    return transform->IsDescendantOrSelfOf(ancestor) ? 1 : 0;
}

MonoBoolean Transform_get_hasChanged(MonoObject* self)
{
    Transform* transform = Self(self);
    // The && binds tighter than the ?:, so the whole condition picks between 1 and 0 and the flag
    // is not read on a null transform.
    return transform != nullptr && transform->GetHasChanged() ? 1 : 0;
}

// Where a field of the transform lies from the address the wrapper caches:
// the same for every transform, so the managed property asks once and then
// reads the field itself, a live wrapper's pointer being the engine's own
// object. 0 (never a field's place) when the wrapper holds no pointer to
// this transform.
template<class FieldOf>
int OffsetFromWrapper(MonoObject* self, FieldOf fieldOf)
{
    // Two lookups of the same object are compared: the checked one and the raw pointer in the
    // wrapper. An offset means something only if both give the same address, because the managed
    // side will add it to the cached pointer.
    Transform* transform = Self(self);
    const void* cached = ScriptObjectCachedPtr(self);
    if (transform == nullptr || cached != transform)
        return 0;
    // Both addresses are treated as byte pointers, so the difference counts bytes. For a transform
    // at 0x1000 whose field lies at 0x1048 the result is 0x48, or 72.
    const auto* field = reinterpret_cast<const char*>(fieldOf(*transform));
    return static_cast<int>(field - static_cast<const char*>(cached));
}

int Transform_ChangedFlagOffset(MonoObject* self)
{
    // The lambda only names the field by returning its address; the lookup, the comparison and the
    // subtraction are shared with Transform_ChangeCountOffset through the template.
    return OffsetFromWrapper(self, [](const Transform& t) -> const void* { return t.HasChangedByte(); });
}

int Transform_ChangeCountOffset(MonoObject* self)
{
    return OffsetFromWrapper(self, [](const Transform& t) -> const void* { return t.ChangeCountWord(); });
}

int Transform_GetChangeCount(MonoObject* self)
{
    Transform* transform = Self(self);
    return transform != nullptr ? static_cast<int>(transform->GetChangeCount()) : 0;
}

// The count of changed flags raised on any transform, read in place.
void* Transform_ChangedFlagRaiseCountAddress()
{
    // The const is cast away only to fit the void* that the call returns. The address belongs to
    // the class and not to one transform, so there is no self to look up and the call cannot raise
    // for a dead object.
    return const_cast<void*>(Transform::ChangedFlagRaiseCountAddress());
}

void Transform_set_hasChanged(MonoObject* self, MonoBoolean value)
{
    // The comparison turns any nonzero MonoBoolean into true, so the engine is handed a proper
    // bool.
    if (Transform* transform = Self(self))
        transform->SetHasChanged(value != 0);
}

MonoObject* Transform_GetChild(MonoObject* self, int index)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return nullptr;
    // Valid indexes run from 0 to the count less one: with three children 0, 1 and 2 pass while -1
    // and 3 raise, and without children every index raises. The macro also returns null, so the
    // ChildAt below is reached only with a valid index.
    if (index < 0 || index >= transform->GetChildrenCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", kChildOutOfBoundsMessage), nullptr);
    return GetOrCreateManagedWrapper(transform->ChildAt(index));
}

// --- turning

void Transform_RotateAroundInternal(MonoObject* self, const Vector3f* axis, float angle)
{
    // Bound to two managed names, RotateAroundInternal and RotateAround. The axis is passed on
    // with its length unchanged; the refusal and scaling done in Transform_RotateAroundLocal do
    // not apply here.
    if (Transform* transform = Self(self))
        transform->RotateAround(*axis, angle);
}

// The engine's local turn takes the axis as given: a short axis is refused
// and a long one normalised here, so that its length does not scale the turn.
void Transform_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle)
{
    // The squared length is tested, which saves a square root. An axis of (0.003, 0, 0) squares to
    // 0.000009 and is refused without an exception; (0.004, 0, 0) squares to 0.000016 and passes.
    Transform* transform = Self(self);
    if (transform == nullptr || SqrMagnitude(*axis) <= kAxisEpsilon)
        return;
    // The test above has to come first, since an axis of zero length has no direction to
    // normalise. The accepted (0.004, 0, 0) becomes (1, 0, 0).
    transform->RotateAroundLocal(Normalize(*axis), angle);
}

// Turns the transform to face a world point and leaves its position alone. The look rotation built
// from direction and up is tried first; if that fails, the shortest answer is a turn of the Z axis
// onto the direction, and if the point is too close to give a direction nothing changes.
void Transform_LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Transform* transform = Self(self);
    if (transform == nullptr)
        return;
    // Both points are in world space, so the result is a world direction and is applied as a world
    // rotation below, whatever the parents' rotation is.
    const Vector3f forward = *worldPosition - transform->WorldPosition();
    // Only a starting value for the output argument; it reaches the transform only if the call
    // below succeeds and so has filled it.
    Quaternionf rotation = Quaternionf::Identity();
    if (LookRotationToQuaternion(forward, *worldUp, rotation))
    {
        transform->SetWorldRotationNormalized(rotation);
        return;
    }
    // Up parallel to forward: any rotation that looks along forward will do.
    const float length = Magnitude(forward);
    // Written as a negated comparison so that a length that is not a number returns too, since
    // every comparison with NaN is false. A target at the transform's own position gives length 0
    // and also ends here. Either way the division below gets a usable length.
    if (!(length > kAxisEpsilon))
        return;
    Matrix3x3f turn;
    // Z is the axis that faces forward, and dividing by the length makes the direction a unit
    // vector. For a target 5 straight above with up (0, 1, 0), forward is (0, 5, 0), the unit
    // direction is (0, 1, 0) and the matrix turns (0, 0, 1) onto it. The up vector has no part in
    // this, so the roll is whatever the shortest turn leaves.
    turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
    transform->SetWorldRotationNormalized(turn.ToQuaternion());
}

// --- space conversions

Vector3f Transform_TransformDirection(MonoObject* self, const Vector3f* value)
{
    Transform* transform = Self(self);
    // The conversions return their vector by value instead of filling a pointer as the pose
    // getters do. For a dead transform a default vector is returned only because something must
    // be; the raised exception is the real answer.
    return transform != nullptr ? transform->TransformDirection(*value) : Vector3f();
}

Vector3f Transform_InverseTransformDirection(MonoObject* self, const Vector3f* value)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->InverseTransformDirection(*value) : Vector3f();
}

Vector3f Transform_TransformVector(MonoObject* self, const Vector3f* value)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->TransformVector(*value) : Vector3f();
}

Vector3f Transform_InverseTransformVector(MonoObject* self, const Vector3f* value)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->InverseTransformVector(*value) : Vector3f();
}

Vector3f Transform_TransformPoint(MonoObject* self, const Vector3f* value)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->TransformPoint(*value) : Vector3f();
}

Vector3f Transform_InverseTransformPoint(MonoObject* self, const Vector3f* value)
{
    Transform* transform = Self(self);
    return transform != nullptr ? transform->InverseTransformPointRecursive(*value) : Vector3f();
}

// The text before the second argument is the exact managed name, prefix included, and has to match
// the managed declaration letter for letter. Rows may share a function: RotateAroundInternal and
// RotateAround do, and so do get_childCount and GetChildCount. When a function's parameters or
// return type change, the managed side has to change with it, for each name that is bound to it.
const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_position", &Transform_get_position),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_set_position", &Transform_set_position),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_localPosition", &Transform_get_localPosition),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_set_localPosition", &Transform_set_localPosition),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_localEulerAngles", &Transform_get_localEulerAngles),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_set_localEulerAngles", &Transform_set_localEulerAngles),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_rotation", &Transform_get_rotation),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_set_rotation", &Transform_set_rotation),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_localRotation", &Transform_get_localRotation),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_set_localRotation", &Transform_set_localRotation),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_localScale", &Transform_get_localScale),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_set_localScale", &Transform_set_localScale),
    INTERNAL_CALL_ROW("QortaEngine.Transform::get_parentInternal", &Transform_get_parentInternal),
    INTERNAL_CALL_ROW("QortaEngine.Transform::set_parentInternal", &Transform_set_parentInternal),
    INTERNAL_CALL_ROW("QortaEngine.Transform::SetParent", &Transform_SetParent),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_worldToLocalMatrix", &Transform_get_worldToLocalMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_localToWorldMatrix", &Transform_get_localToWorldMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_RotateAroundInternal", &Transform_RotateAroundInternal),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_RotateAround", &Transform_RotateAroundInternal),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_RotateAroundLocal", &Transform_RotateAroundLocal),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_LookAt", &Transform_LookAt),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_TransformDirection", &Transform_TransformDirection),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_InverseTransformDirection", &Transform_InverseTransformDirection),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_TransformVector", &Transform_TransformVector),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_InverseTransformVector", &Transform_InverseTransformVector),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_TransformPoint", &Transform_TransformPoint),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_CALL_InverseTransformPoint", &Transform_InverseTransformPoint),
    INTERNAL_CALL_ROW("QortaEngine.Transform::get_root", &Transform_get_root),
    INTERNAL_CALL_ROW("QortaEngine.Transform::get_childCount", &Transform_get_childCount),
    INTERNAL_CALL_ROW("QortaEngine.Transform::GetChildCount", &Transform_get_childCount),
    INTERNAL_CALL_ROW("QortaEngine.Transform::DetachChildren", &Transform_DetachChildren),
    INTERNAL_CALL_ROW("QortaEngine.Transform::SetAsFirstSibling", &Transform_SetAsFirstSibling),
    INTERNAL_CALL_ROW("QortaEngine.Transform::SetAsLastSibling", &Transform_SetAsLastSibling),
    INTERNAL_CALL_ROW("QortaEngine.Transform::SetSiblingIndex", &Transform_SetSiblingIndex),
    INTERNAL_CALL_ROW("QortaEngine.Transform::GetSiblingIndex", &Transform_GetSiblingIndex),
    INTERNAL_CALL_ROW("QortaEngine.Transform::Find", &Transform_Find),
    INTERNAL_CALL_ROW("QortaEngine.Transform::INTERNAL_get_lossyScale", &Transform_get_lossyScale),
    INTERNAL_CALL_ROW("QortaEngine.Transform::IsChildOf", &Transform_IsChildOf),
    INTERNAL_CALL_ROW("QortaEngine.Transform::Internal_GetHasChanged", &Transform_get_hasChanged),
    INTERNAL_CALL_ROW("QortaEngine.Transform::Internal_SetHasChanged", &Transform_set_hasChanged),
    INTERNAL_CALL_ROW("QortaEngine.Transform::Internal_ChangedFlagOffset", &Transform_ChangedFlagOffset),
    INTERNAL_CALL_ROW("QortaEngine.Transform::Internal_ChangedFlagRaiseCountAddress", &Transform_ChangedFlagRaiseCountAddress),
    INTERNAL_CALL_ROW("QortaEngine.Transform::Internal_ChangeCountOffset", &Transform_ChangeCountOffset),
    INTERNAL_CALL_ROW("QortaEngine.Transform::Internal_GetChangeCount", &Transform_GetChangeCount),
    INTERNAL_CALL_ROW("QortaEngine.Transform::GetChild", &Transform_GetChild),
};
} // namespace

// The only name here that other code links to; the unnamed namespace also lets this table share
// the name kRows with the one of another binding source.
InternalCallGroup TransformBindingRows() { return MakeInternalCallGroup(kRows); }
