// Internal calls of the managed Rigidbody and ConstantForce. The managed
// object is looked up with the throwing lookup (NullReferenceException for a
// null, destroyed or foreign object); the sweeps answer a too-short
// direction before any lookup.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConstantForce.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cmath>
#include <cstring>

namespace
{
const float kSweepShortestDirection = 0.00001f;

Rigidbody* Self(MonoObject* self)
{
    Rigidbody* body = ScriptingObjectToChecked<Rigidbody>(self, kClassRigidbody);
    // A body wakes with an actor; one without (no kit) answers nothing.
    return body != nullptr && body->GetActor() != nullptr ? body : nullptr;
}

ConstantForce* ForceSelf(MonoObject* self) { return ScriptingObjectToChecked<ConstantForce>(self, kClassConstantForce); }

bool SweepDirection(const Vector3f& direction, Vector3f& normalized)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > kSweepShortestDirection))
        return false;
    normalized = direction / length;
    return true;
}

float Rigidbody_get_drag(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (float)body->GetDrag() : 0;
}

void Rigidbody_set_drag(MonoObject* self, float value)
{
    if (Rigidbody* body = Self(self))
        body->SetDrag(value);
}

float Rigidbody_get_angularDrag(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (float)body->GetAngularDrag() : 0;
}

void Rigidbody_set_angularDrag(MonoObject* self, float value)
{
    if (Rigidbody* body = Self(self))
        body->SetAngularDrag(value);
}

float Rigidbody_get_mass(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (float)body->GetMass() : 0;
}

void Rigidbody_set_mass(MonoObject* self, float value)
{
    if (Rigidbody* body = Self(self))
        body->SetMass(value);
}

MonoBoolean Rigidbody_get_useGravity(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr && body->GetUseGravity();
}

void Rigidbody_set_useGravity(MonoObject* self, MonoBoolean value)
{
    if (Rigidbody* body = Self(self))
        body->SetUseGravity(value != 0);
}

MonoBoolean Rigidbody_get_isKinematic(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr && body->GetIsKinematic();
}

void Rigidbody_set_isKinematic(MonoObject* self, MonoBoolean value)
{
    if (Rigidbody* body = Self(self))
        body->SetIsKinematic(value != 0);
}

MonoBoolean Rigidbody_get_freezeRotation(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr && body->GetFreezeRotation();
}

void Rigidbody_set_freezeRotation(MonoObject* self, MonoBoolean value)
{
    if (Rigidbody* body = Self(self))
        body->SetFreezeRotation(value != 0);
}

int Rigidbody_get_constraints(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (int)body->GetConstraints() : 0;
}

void Rigidbody_set_constraints(MonoObject* self, int value)
{
    if (Rigidbody* body = Self(self))
        body->SetConstraints(value);
}

int Rigidbody_get_collisionDetectionMode(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (int)body->GetCollisionDetectionMode() : 0;
}

void Rigidbody_set_collisionDetectionMode(MonoObject* self, int value)
{
    if (Rigidbody* body = Self(self))
        body->SetCollisionDetectionMode(value);
}

MonoBoolean Rigidbody_get_detectCollisions(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr && body->GetDetectCollisions();
}

void Rigidbody_set_detectCollisions(MonoObject* self, MonoBoolean value)
{
    if (Rigidbody* body = Self(self))
        body->SetDetectCollisions(value != 0);
}

MonoBoolean Rigidbody_get_useConeFriction(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr && body->GetUseConeFriction();
}

void Rigidbody_set_useConeFriction(MonoObject* self, MonoBoolean value)
{
    if (Rigidbody* body = Self(self))
        body->SetUseConeFriction(value != 0);
}

int Rigidbody_get_interpolation(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (int)body->GetInterpolation() : 0;
}

void Rigidbody_set_interpolation(MonoObject* self, int value)
{
    if (Rigidbody* body = Self(self))
        body->SetInterpolation(value);
}

int Rigidbody_get_solverIterationCount(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (int)body->GetSolverIterationCount() : 0;
}

void Rigidbody_set_solverIterationCount(MonoObject* self, int value)
{
    if (Rigidbody* body = Self(self))
        body->SetSolverIterationCount(value);
}

float Rigidbody_get_sleepVelocity(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (float)body->GetSleepVelocity() : 0;
}

void Rigidbody_set_sleepVelocity(MonoObject* self, float value)
{
    if (Rigidbody* body = Self(self))
        body->SetSleepVelocity(value);
}

float Rigidbody_get_sleepAngularVelocity(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (float)body->GetSleepAngularVelocity() : 0;
}

void Rigidbody_set_sleepAngularVelocity(MonoObject* self, float value)
{
    if (Rigidbody* body = Self(self))
        body->SetSleepAngularVelocity(value);
}

float Rigidbody_get_maxAngularVelocity(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr ? (float)body->GetMaxAngularVelocity() : 0;
}

void Rigidbody_set_maxAngularVelocity(MonoObject* self, float value)
{
    if (Rigidbody* body = Self(self))
        body->SetMaxAngularVelocity(value);
}

void Rigidbody_get_velocity(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetVelocity();
}

void Rigidbody_set_velocity(MonoObject* self, const Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        body->SetVelocity(*value);
}

void Rigidbody_get_angularVelocity(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetAngularVelocity();
}

void Rigidbody_set_angularVelocity(MonoObject* self, const Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        body->SetAngularVelocity(*value);
}

void Rigidbody_get_centerOfMass(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetCenterOfMass();
}

void Rigidbody_set_centerOfMass(MonoObject* self, const Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        body->SetCenterOfMass(*value);
}

void Rigidbody_get_worldCenterOfMass(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetWorldCenterOfMass();
}

void Rigidbody_get_inertiaTensorRotation(MonoObject* self, Quaternionf* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetInertiaTensorRotation();
}

void Rigidbody_set_inertiaTensorRotation(MonoObject* self, const Quaternionf* value)
{
    if (Rigidbody* body = Self(self))
        body->SetInertiaTensorRotation(*value);
}

void Rigidbody_get_inertiaTensor(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetInertiaTensor();
}

void Rigidbody_set_inertiaTensor(MonoObject* self, const Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        body->SetInertiaTensor(*value);
}

void Rigidbody_get_position(MonoObject* self, Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetPosition();
}

void Rigidbody_set_position(MonoObject* self, const Vector3f* value)
{
    if (Rigidbody* body = Self(self))
        body->SetPosition(*value);
}

void Rigidbody_get_rotation(MonoObject* self, Quaternionf* value)
{
    if (Rigidbody* body = Self(self))
        *value = body->GetRotation();
}

void Rigidbody_set_rotation(MonoObject* self, const Quaternionf* value)
{
    if (Rigidbody* body = Self(self))
        body->SetRotation(*value);
}

void Rigidbody_AddForce(MonoObject* self, const Vector3f* vector, int mode)
{
    if (Rigidbody* body = Self(self))
        body->AddForce(*vector, mode);
}

void Rigidbody_AddRelativeForce(MonoObject* self, const Vector3f* vector, int mode)
{
    if (Rigidbody* body = Self(self))
        body->AddRelativeForce(*vector, mode);
}

void Rigidbody_AddTorque(MonoObject* self, const Vector3f* vector, int mode)
{
    if (Rigidbody* body = Self(self))
        body->AddTorque(*vector, mode);
}

void Rigidbody_AddRelativeTorque(MonoObject* self, const Vector3f* vector, int mode)
{
    if (Rigidbody* body = Self(self))
        body->AddRelativeTorque(*vector, mode);
}

void Rigidbody_SetDensity(MonoObject* self, float density)
{
    if (Rigidbody* body = Self(self))
        body->SetDensity(density);
}

void Rigidbody_AddForceAtPosition(MonoObject* self, const Vector3f* force, const Vector3f* position, int mode)
{
    if (Rigidbody* body = Self(self))
        body->AddForceAtPosition(*force, *position, mode);
}

void Rigidbody_AddExplosionForce(MonoObject* self, float force, const Vector3f* position, float radius, float upwards,
                                 int mode)
{
    if (Rigidbody* body = Self(self))
        body->AddExplosionForce(force, *position, radius, upwards, mode);
}

void Rigidbody_ClosestPointOnBounds(MonoObject* self, const Vector3f* position, Vector3f* result)
{
    *result = Vector3f(0.0f, 0.0f, 0.0f);
    if (Rigidbody* body = Self(self))
        *result = body->ClosestPointOnBounds(*position);
}

void Rigidbody_GetRelativePointVelocity(MonoObject* self, const Vector3f* point, Vector3f* result)
{
    if (Rigidbody* body = Self(self))
        *result = body->GetRelativePointVelocity(*point);
}

void Rigidbody_GetPointVelocity(MonoObject* self, const Vector3f* point, Vector3f* result)
{
    if (Rigidbody* body = Self(self))
        *result = body->GetPointVelocity(*point);
}

void Rigidbody_MovePosition(MonoObject* self, const Vector3f* position)
{
    if (Rigidbody* body = Self(self))
        body->MovePosition(*position);
}

void Rigidbody_MoveRotation(MonoObject* self, const Quaternionf* rotation)
{
    if (Rigidbody* body = Self(self))
        body->MoveRotation(*rotation);
}

void Rigidbody_Sleep(MonoObject* self)
{
    if (Rigidbody* body = Self(self))
        body->Sleep();
}

MonoBoolean Rigidbody_IsSleeping(MonoObject* self)
{
    Rigidbody* body = Self(self);
    return body != nullptr && body->IsSleeping();
}

void Rigidbody_WakeUp(MonoObject* self)
{
    if (Rigidbody* body = Self(self))
        body->WakeUp();
}

// A too-short direction answers at once, without looking the body up.
MonoBoolean Rigidbody_SweepTest(MonoObject* self, const Vector3f* direction, RaycastHit* hit, float distance)
{
    if (hit != nullptr)
        hit->collider = nullptr;
    Vector3f normalized;
    if (!SweepDirection(*direction, normalized))
        return false;
    Rigidbody* body = Self(self);
    RaycastHit found;
    if (body == nullptr || !body->SweepTest(normalized, distance, found))
        return false;
    MonoObject* wrapper = found.collider != nullptr ? GetOrCreateManagedWrapper(found.collider) : nullptr;
    memcpy(&found.collider, &wrapper, sizeof(wrapper));
    memcpy(hit, &found, sizeof(found));
    return true;
}

MonoArray* Rigidbody_SweepTestAll(MonoObject* self, const Vector3f* direction, float distance)
{
    MonoManager* manager = MonoManagerPointer();
    MonoClass* hitClass = manager != nullptr ? manager->GetBuiltins().Class(kBuiltinRaycastHit) : nullptr;
    Vector3f normalized;
    if (!SweepDirection(*direction, normalized))
        return ScriptArrayNew(hitClass, (int)sizeof(RaycastHit), 0);
    Rigidbody* body = Self(self);
    if (body == nullptr)
        return nullptr;
    const std::vector<RaycastHit>& hits = body->SweepTestAll(normalized, distance);
    MonoArray* array = ScriptArrayNew(hitClass, (int)sizeof(RaycastHit), (int)hits.size());
    for (size_t i = 0; i < hits.size() && array != nullptr; ++i)
    {
        RaycastHit published = hits[i];
        MonoObject* wrapper = published.collider != nullptr ? GetOrCreateManagedWrapper(published.collider) : nullptr;
        memcpy(&published.collider, &wrapper, sizeof(wrapper));
        memcpy(ScriptArrayElementAddress(array, (int)i, (int)sizeof(RaycastHit)), &published, sizeof(published));
    }
    return array;
}

void ConstantForce_get_force(MonoObject* self, Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        *value = force->m_Force;
}

void ConstantForce_set_force(MonoObject* self, const Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        force->m_Force = *value;
}

void ConstantForce_get_relativeForce(MonoObject* self, Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        *value = force->m_RelativeForce;
}

void ConstantForce_set_relativeForce(MonoObject* self, const Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        force->m_RelativeForce = *value;
}

void ConstantForce_get_torque(MonoObject* self, Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        *value = force->m_Torque;
}

void ConstantForce_set_torque(MonoObject* self, const Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        force->m_Torque = *value;
}

void ConstantForce_get_relativeTorque(MonoObject* self, Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        *value = force->m_RelativeTorque;
}

void ConstantForce_set_relativeTorque(MonoObject* self, const Vector3f* value)
{
    if (ConstantForce* force = ForceSelf(self))
        force->m_RelativeTorque = *value;
}

const InternalCallRow kRigidbodyRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_velocity", &Rigidbody_get_velocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_set_velocity", &Rigidbody_set_velocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_angularVelocity", &Rigidbody_get_angularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_set_angularVelocity", &Rigidbody_set_angularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_drag", &Rigidbody_get_drag),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_drag", &Rigidbody_set_drag),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_angularDrag", &Rigidbody_get_angularDrag),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_angularDrag", &Rigidbody_set_angularDrag),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_mass", &Rigidbody_get_mass),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_mass", &Rigidbody_set_mass),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_SetDensity", &Rigidbody_SetDensity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_useGravity", &Rigidbody_get_useGravity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_useGravity", &Rigidbody_set_useGravity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_isKinematic", &Rigidbody_get_isKinematic),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_isKinematic", &Rigidbody_set_isKinematic),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_freezeRotation", &Rigidbody_get_freezeRotation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_freezeRotation", &Rigidbody_set_freezeRotation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_constraints", &Rigidbody_get_constraints),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_constraints", &Rigidbody_set_constraints),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_collisionDetectionMode", &Rigidbody_get_collisionDetectionMode),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_collisionDetectionMode", &Rigidbody_set_collisionDetectionMode),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_AddForce", &Rigidbody_AddForce),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", &Rigidbody_AddRelativeForce),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_AddTorque", &Rigidbody_AddTorque),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", &Rigidbody_AddRelativeTorque),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", &Rigidbody_AddForceAtPosition),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", &Rigidbody_AddExplosionForce),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds", &Rigidbody_ClosestPointOnBounds),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity", &Rigidbody_GetRelativePointVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity", &Rigidbody_GetPointVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_centerOfMass", &Rigidbody_get_centerOfMass),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_set_centerOfMass", &Rigidbody_set_centerOfMass),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_worldCenterOfMass", &Rigidbody_get_worldCenterOfMass),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation", &Rigidbody_get_inertiaTensorRotation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation", &Rigidbody_set_inertiaTensorRotation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_inertiaTensor", &Rigidbody_get_inertiaTensor),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_set_inertiaTensor", &Rigidbody_set_inertiaTensor),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_detectCollisions", &Rigidbody_get_detectCollisions),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_detectCollisions", &Rigidbody_set_detectCollisions),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_useConeFriction", &Rigidbody_get_useConeFriction),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_useConeFriction", &Rigidbody_set_useConeFriction),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_position", &Rigidbody_get_position),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_set_position", &Rigidbody_set_position),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_get_rotation", &Rigidbody_get_rotation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_set_rotation", &Rigidbody_set_rotation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_MovePosition", &Rigidbody_MovePosition),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_MoveRotation", &Rigidbody_MoveRotation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_interpolation", &Rigidbody_get_interpolation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_interpolation", &Rigidbody_set_interpolation),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_Sleep", &Rigidbody_Sleep),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_IsSleeping", &Rigidbody_IsSleeping),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_WakeUp", &Rigidbody_WakeUp),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_solverIterationCount", &Rigidbody_get_solverIterationCount),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_solverIterationCount", &Rigidbody_set_solverIterationCount),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_sleepVelocity", &Rigidbody_get_sleepVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_sleepVelocity", &Rigidbody_set_sleepVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_sleepAngularVelocity", &Rigidbody_get_sleepAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_sleepAngularVelocity", &Rigidbody_set_sleepAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::get_maxAngularVelocity", &Rigidbody_get_maxAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::set_maxAngularVelocity", &Rigidbody_set_maxAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_SweepTest", &Rigidbody_SweepTest),
    INTERNAL_CALL_ROW("QortaEngine.Rigidbody::INTERNAL_CALL_SweepTestAll", &Rigidbody_SweepTestAll),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_get_force", &ConstantForce_get_force),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_set_force", &ConstantForce_set_force),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_get_relativeForce", &ConstantForce_get_relativeForce),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_set_relativeForce", &ConstantForce_set_relativeForce),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_get_torque", &ConstantForce_get_torque),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_set_torque", &ConstantForce_set_torque),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_get_relativeTorque", &ConstantForce_get_relativeTorque),
    INTERNAL_CALL_ROW("QortaEngine.ConstantForce::INTERNAL_set_relativeTorque", &ConstantForce_set_relativeTorque),
};
} // namespace

InternalCallGroup RigidbodyBindingRows() { return MakeInternalCallGroup(kRigidbodyRows); }
