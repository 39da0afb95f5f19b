// Internal calls of the managed 3D colliders (the base, box, sphere, mesh,
// capsule, raycast and wheel colliders) and of PhysicMaterial. Value records
// travel by address, whole; references to materials and meshes are stored
// by instance ID; hit records leave with the managed collider they were
// asked of.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/RaycastCollider.h"
#include "runtime/physics/WheelCollider.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstddef>
#include <cstring>

namespace
{
MonoObject* WrapperOf(Object* object) { return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr; }

// --- Collider

#define SELF(TYPE, ID)                                                                                           \
    TYPE* self = ScriptingObjectToChecked<TYPE>(selfObject, ID);                                                 \
    if (self == nullptr)                                                                                         \
        return {};
#define SELF_VOID(TYPE, ID)                                                                                      \
    TYPE* self = ScriptingObjectToChecked<TYPE>(selfObject, ID);                                                 \
    if (self == nullptr)                                                                                         \
        return;

MonoBoolean Collider_get_enabled(MonoObject* selfObject)
{
    SELF(Collider, kClassCollider);
    return self->GetEnabled() ? 1 : 0;
}
void Collider_set_enabled(MonoObject* selfObject, MonoBoolean value)
{
    SELF_VOID(Collider, kClassCollider);
    self->SetEnabled(value != 0);
}
MonoBoolean Collider_get_isTrigger(MonoObject* selfObject)
{
    SELF(Collider, kClassCollider);
    return self->GetIsTrigger() ? 1 : 0;
}
void Collider_set_isTrigger(MonoObject* selfObject, MonoBoolean value)
{
    SELF_VOID(Collider, kClassCollider);
    self->SetIsTrigger(value != 0);
}

// The collider's own copy of its material, made on the first read and
// stored, so later reads give the same one.
MonoObject* Collider_get_material(MonoObject* selfObject)
{
    SELF(Collider, kClassCollider);
    PhysicMaterial* stored = self->GetMaterialPPtr().Resolve();
    PhysicMaterial* own = PhysicMaterial::GetInstanceForCollider(stored, *self);
    if (own != stored)
        self->SetSharedMaterial(PPtr<PhysicMaterial>(own));
    return WrapperOf(own);
}
void Collider_set_material(MonoObject* selfObject, MonoObject* material)
{
    SELF_VOID(Collider, kClassCollider);
    self->SetSharedMaterial(PPtr<PhysicMaterial>(ScriptingObjectToInstanceID(material)));
}
MonoObject* Collider_get_sharedMaterial(MonoObject* selfObject)
{
    SELF(Collider, kClassCollider);
    return WrapperOf(self->GetMaterialPPtr().Resolve());
}
void Collider_ClosestPointOnBounds(Vector3f* result, MonoObject* selfObject, const Vector3f* position)
{
    *result = Vector3f(0.0f, 0.0f, 0.0f);
    SELF_VOID(Collider, kClassCollider);
    float squaredDistance = 0.0f;
    self->ClosestPointOnBounds(*position, *result, squaredDistance);
}
void Collider_get_bounds(MonoObject* selfObject, AABB* bounds)
{
    SELF_VOID(Collider, kClassCollider);
    *bounds = self->ReadBounds();
}
MonoBoolean Collider_Internal_Raycast(MonoObject* selfObject, const Ray* ray, RaycastHit* hit, float distance)
{
    hit->collider = nullptr;
    SELF(Collider, kClassCollider);
    RaycastHit found;
    if (!self->Raycast(*ray, distance, found))
        return 0;
    // The hit's collider is the very object asked.
    memcpy(&found.collider, &selfObject, sizeof(selfObject));
    memcpy(hit, &found, sizeof(found));
    return 1;
}

// --- shape colliders: get and set pairs over the collider's accessors.

#define VECTOR_PAIR(TYPE, NAME, GETTER, SETTER)                                                                  \
    void TYPE##_get_##NAME(MonoObject* selfObject, Vector3f* value)                                              \
    {                                                                                                            \
        SELF_VOID(TYPE, kClass##TYPE);                                                                                \
        *value = self->GETTER();                                                                                 \
    }                                                                                                            \
    void TYPE##_set_##NAME(MonoObject* selfObject, const Vector3f* value)                                        \
    {                                                                                                            \
        SELF_VOID(TYPE, kClass##TYPE);                                                                                \
        self->SETTER(*value);                                                                                    \
    }
#define VALUE_PAIR(TYPE, VALUE, NAME, GETTER, SETTER)                                                            \
    VALUE TYPE##_get_##NAME(MonoObject* selfObject)                                                              \
    {                                                                                                            \
        SELF(TYPE, kClass##TYPE);                                                                                \
        return self->GETTER();                                                                                   \
    }                                                                                                            \
    void TYPE##_set_##NAME(MonoObject* selfObject, VALUE value)                                                  \
    {                                                                                                            \
        SELF_VOID(TYPE, kClass##TYPE);                                                                                \
        self->SETTER(value);                                                                                     \
    }
#define BOOL_PAIR(TYPE, NAME, GETTER, SETTER)                                                                    \
    MonoBoolean TYPE##_get_##NAME(MonoObject* selfObject)                                                        \
    {                                                                                                            \
        SELF(TYPE, kClass##TYPE);                                                                                \
        return self->GETTER() ? 1 : 0;                                                                           \
    }                                                                                                            \
    void TYPE##_set_##NAME(MonoObject* selfObject, MonoBoolean value)                                            \
    {                                                                                                            \
        SELF_VOID(TYPE, kClass##TYPE);                                                                                \
        self->SETTER(value != 0);                                                                                \
    }
#define RECORD_PAIR(TYPE, RECORD, NAME, GETTER, SETTER)                                                          \
    void TYPE##_get_##NAME(MonoObject* selfObject, RECORD* value)                                                \
    {                                                                                                            \
        SELF_VOID(TYPE, kClass##TYPE);                                                                                \
        *value = self->GETTER();                                                                                 \
    }                                                                                                            \
    void TYPE##_set_##NAME(MonoObject* selfObject, const RECORD* value)                                          \
    {                                                                                                            \
        SELF_VOID(TYPE, kClass##TYPE);                                                                                \
        self->SETTER(*value);                                                                                    \
    }

VECTOR_PAIR(BoxCollider, center, GetCenter, SetCenter)
VECTOR_PAIR(BoxCollider, size, GetSize, SetSize)
VECTOR_PAIR(SphereCollider, center, GetCenter, SetCenter)
VALUE_PAIR(SphereCollider, float, radius, GetRadius, SetRadius)
BOOL_PAIR(MeshCollider, convex, GetConvex, SetConvex)
BOOL_PAIR(MeshCollider, smoothSphereCollisions, GetSmoothSphereCollisions, SetSmoothSphereCollisions)
VECTOR_PAIR(CapsuleCollider, center, GetCenter, SetCenter)
VALUE_PAIR(CapsuleCollider, float, radius, GetRadius, SetRadius)
VALUE_PAIR(CapsuleCollider, float, height, GetHeight, SetHeight)
VALUE_PAIR(CapsuleCollider, int, direction, GetDirection, SetDirection)
VECTOR_PAIR(RaycastCollider, center, GetCenter, SetCenter)
VALUE_PAIR(RaycastCollider, float, length, GetLength, SetLength)
VECTOR_PAIR(WheelCollider, center, GetCenter, SetCenter)
VALUE_PAIR(WheelCollider, float, radius, GetRadius, SetRadius)
VALUE_PAIR(WheelCollider, float, suspensionDistance, GetSuspensionDistance, SetSuspensionDistance)
RECORD_PAIR(WheelCollider, JointSpring, suspensionSpring, GetSuspensionSpring, SetSuspensionSpring)
VALUE_PAIR(WheelCollider, float, mass, GetMass, SetMass)
RECORD_PAIR(WheelCollider, WheelFrictionCurve, forwardFriction, GetForwardFriction, SetForwardFriction)
RECORD_PAIR(WheelCollider, WheelFrictionCurve, sidewaysFriction, GetSidewaysFriction, SetSidewaysFriction)
VALUE_PAIR(WheelCollider, float, motorTorque, GetMotorTorque, SetMotorTorque)
VALUE_PAIR(WheelCollider, float, brakeTorque, GetBrakeTorque, SetBrakeTorque)
VALUE_PAIR(WheelCollider, float, steerAngle, GetSteerAngle, SetSteerAngle)

MonoObject* MeshCollider_get_sharedMesh(MonoObject* selfObject)
{
    SELF(MeshCollider, kClassMeshCollider);
    return WrapperOf(self->GetSharedMeshPPtr().Resolve());
}
void MeshCollider_set_sharedMesh(MonoObject* selfObject, MonoObject* mesh)
{
    SELF_VOID(MeshCollider, kClassMeshCollider);
    self->SetSharedMesh(PPtr<Mesh>(ScriptingObjectToInstanceID(mesh)));
}

MonoBoolean WheelCollider_get_isGrounded(MonoObject* selfObject)
{
    SELF(WheelCollider, kClassWheelCollider);
    return self->IsGrounded() ? 1 : 0;
}
float WheelCollider_get_rpm(MonoObject* selfObject)
{
    SELF(WheelCollider, kClassWheelCollider);
    return self->GetRpm();
}
// Without ground the caller's record is left as it was.
MonoBoolean WheelCollider_GetGroundHit(MonoObject* selfObject, WheelGroundHit* hit)
{
    SELF(WheelCollider, kClassWheelCollider);
    WheelGroundHit found{};
    if (!self->GetGroundHit(found))
        return 0;
    MonoObject* wrapper = WrapperOf(found.collider);
    memcpy(hit, &found, offsetof(WheelGroundHit, collider));
    memcpy(&hit->collider, &wrapper, sizeof(wrapper));
    return 1;
}

// --- PhysicMaterial

void PhysicMaterial_Internal_CreateDynamicsMaterial(MonoObject* selfObject, MonoString* name)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    if (material == nullptr)
        return;
    material->ResetToDefaults();
    material->AwakeAfterLoad(kDefaultAwakeFromLoad);
    material->SetObjectName(name != nullptr ? ScriptingStringToStdString(name).c_str() : "");
    AttachManagedWrapper(selfObject, material);
}

VALUE_PAIR(PhysicMaterial, float, dynamicFriction, GetDynamicFriction, SetDynamicFriction)
VALUE_PAIR(PhysicMaterial, float, staticFriction, GetStaticFriction, SetStaticFriction)
VALUE_PAIR(PhysicMaterial, float, bounciness, GetBounciness, SetBounciness)
VECTOR_PAIR(PhysicMaterial, frictionDirection2, GetFrictionDirection2, SetFrictionDirection2)
VALUE_PAIR(PhysicMaterial, float, dynamicFriction2, GetDynamicFriction2, SetDynamicFriction2)
VALUE_PAIR(PhysicMaterial, float, staticFriction2, GetStaticFriction2, SetStaticFriction2)
VALUE_PAIR(PhysicMaterial, int, frictionCombine, GetFrictionCombine, SetFrictionCombine)
VALUE_PAIR(PhysicMaterial, int, bounceCombine, GetBounceCombine, SetBounceCombine)

#undef SELF
#undef SELF_VOID
#undef VECTOR_PAIR
#undef VALUE_PAIR
#undef BOOL_PAIR
#undef RECORD_PAIR

#define ROW(TYPE, NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine." #TYPE "::" NAME, &FUNCTION)
#define PAIR_ROWS(TYPE, NAME) ROW(TYPE, "get_" #NAME, TYPE##_get_##NAME), ROW(TYPE, "set_" #NAME, TYPE##_set_##NAME)
#define INTERNAL_PAIR_ROWS(TYPE, NAME)                                                                           \
    ROW(TYPE, "INTERNAL_get_" #NAME, TYPE##_get_##NAME), ROW(TYPE, "INTERNAL_set_" #NAME, TYPE##_set_##NAME)

const InternalCallRow kColliderRows[] = {
    PAIR_ROWS(Collider, enabled),
    PAIR_ROWS(Collider, isTrigger),
    ROW(Collider, "get_material", Collider_get_material),
    ROW(Collider, "set_material", Collider_set_material),
    ROW(Collider, "INTERNAL_CALL_ClosestPointOnBounds", Collider_ClosestPointOnBounds),
    ROW(Collider, "get_sharedMaterial", Collider_get_sharedMaterial),
    ROW(Collider, "set_sharedMaterial", Collider_set_material),
    ROW(Collider, "INTERNAL_get_bounds", Collider_get_bounds),
    ROW(Collider, "INTERNAL_CALL_Internal_Raycast", Collider_Internal_Raycast),
    INTERNAL_PAIR_ROWS(BoxCollider, center),
    INTERNAL_PAIR_ROWS(BoxCollider, size),
    INTERNAL_PAIR_ROWS(SphereCollider, center),
    PAIR_ROWS(SphereCollider, radius),
    PAIR_ROWS(MeshCollider, sharedMesh),
    PAIR_ROWS(MeshCollider, convex),
    PAIR_ROWS(MeshCollider, smoothSphereCollisions),
    INTERNAL_PAIR_ROWS(CapsuleCollider, center),
    PAIR_ROWS(CapsuleCollider, radius),
    PAIR_ROWS(CapsuleCollider, height),
    PAIR_ROWS(CapsuleCollider, direction),
    INTERNAL_PAIR_ROWS(RaycastCollider, center),
    PAIR_ROWS(RaycastCollider, length),
    INTERNAL_PAIR_ROWS(WheelCollider, center),
    PAIR_ROWS(WheelCollider, radius),
    PAIR_ROWS(WheelCollider, suspensionDistance),
    INTERNAL_PAIR_ROWS(WheelCollider, suspensionSpring),
    PAIR_ROWS(WheelCollider, mass),
    INTERNAL_PAIR_ROWS(WheelCollider, forwardFriction),
    INTERNAL_PAIR_ROWS(WheelCollider, sidewaysFriction),
    PAIR_ROWS(WheelCollider, motorTorque),
    PAIR_ROWS(WheelCollider, brakeTorque),
    PAIR_ROWS(WheelCollider, steerAngle),
    ROW(WheelCollider, "get_isGrounded", WheelCollider_get_isGrounded),
    ROW(WheelCollider, "GetGroundHit", WheelCollider_GetGroundHit),
    ROW(WheelCollider, "get_rpm", WheelCollider_get_rpm),
    ROW(PhysicMaterial, "Internal_CreateDynamicsMaterial", PhysicMaterial_Internal_CreateDynamicsMaterial),
    PAIR_ROWS(PhysicMaterial, dynamicFriction),
    PAIR_ROWS(PhysicMaterial, staticFriction),
    PAIR_ROWS(PhysicMaterial, bounciness),
    INTERNAL_PAIR_ROWS(PhysicMaterial, frictionDirection2),
    PAIR_ROWS(PhysicMaterial, dynamicFriction2),
    PAIR_ROWS(PhysicMaterial, staticFriction2),
    PAIR_ROWS(PhysicMaterial, frictionCombine),
    PAIR_ROWS(PhysicMaterial, bounceCombine),
};
} // namespace

InternalCallGroup ColliderBindingRows() { return MakeInternalCallGroup(kColliderRows); }
