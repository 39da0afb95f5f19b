// Internal calls of the managed Rigidbody2D, and the constructor of the
// managed PhysicsMaterial2D. Every Rigidbody2D call finds its component with
// the checked lookup (an empty NullReferenceException for a null, destroyed
// or wrongly classed object) and runs one operation of the component, which
// clamps its input and answers zero values where the body has none. Managed
// bools arrive as 32-bit words (any nonzero word is true) and leave as 0 or 1;
// vectors travel by address.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/physics2d/PhysicsMaterial2D.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
#define RIGIDBODY2D_SELF Rigidbody2D* body = ScriptingObjectToChecked<Rigidbody2D>(self, kClassRigidbody2D)

#define RIGIDBODY2D_FLOAT(NAME, GETTER, SETTER)                     \
    float Rigidbody2D_get_##NAME(MonoObject* self)                  \
    {                                                               \
        RIGIDBODY2D_SELF;                                           \
        return body != nullptr ? body->GETTER() : 0.0f;             \
    }                                                               \
    void Rigidbody2D_set_##NAME(MonoObject* self, float value)      \
    {                                                               \
        RIGIDBODY2D_SELF;                                           \
        if (body != nullptr)                                        \
            body->SETTER(value);                                    \
    }
#define RIGIDBODY2D_BOOL(NAME, GETTER, SETTER)                      \
    int32_t Rigidbody2D_get_##NAME(MonoObject* self)                \
    {                                                               \
        RIGIDBODY2D_SELF;                                           \
        return body != nullptr && body->GETTER() ? 1 : 0;           \
    }                                                               \
    void Rigidbody2D_set_##NAME(MonoObject* self, int32_t value)    \
    {                                                               \
        RIGIDBODY2D_SELF;                                           \
        if (body != nullptr)                                        \
            body->SETTER(value != 0);                               \
    }
#define RIGIDBODY2D_INT(NAME, GETTER, SETTER)                       \
    int32_t Rigidbody2D_get_##NAME(MonoObject* self)                \
    {                                                               \
        RIGIDBODY2D_SELF;                                           \
        return body != nullptr ? body->GETTER() : 0;                \
    }                                                               \
    void Rigidbody2D_set_##NAME(MonoObject* self, int32_t value)    \
    {                                                               \
        RIGIDBODY2D_SELF;                                           \
        if (body != nullptr)                                        \
            body->SETTER(value);                                    \
    }
#define RIGIDBODY2D_VECTOR_GET(NAME, GETTER)                        \
    void Rigidbody2D_get_##NAME(MonoObject* self, Vector2f* value)  \
    {                                                               \
        RIGIDBODY2D_SELF;                                           \
        if (body != nullptr)                                        \
            *value = body->GETTER();                                \
    }
#define RIGIDBODY2D_VECTOR(NAME, GETTER, SETTER)                          \
    RIGIDBODY2D_VECTOR_GET(NAME, GETTER)                                  \
    void Rigidbody2D_set_##NAME(MonoObject* self, const Vector2f* value)  \
    {                                                                     \
        RIGIDBODY2D_SELF;                                                 \
        if (body != nullptr)                                              \
            body->SETTER(*value);                                         \
    }
// A point or vector in, its conversion out.
#define RIGIDBODY2D_CONVERSION(NAME)                                                                  \
    void Rigidbody2D_##NAME(MonoObject* self, const Vector2f* input, Vector2f* value)                \
    {                                                                                                 \
        RIGIDBODY2D_SELF;                                                                             \
        if (body != nullptr)                                                                          \
            *value = body->NAME(*input);                                                              \
    }

RIGIDBODY2D_VECTOR(position, GetPosition, SetPosition)
RIGIDBODY2D_FLOAT(rotation, GetRotation, SetRotation)
RIGIDBODY2D_VECTOR(velocity, GetVelocity, SetVelocity)
RIGIDBODY2D_FLOAT(angularVelocity, GetAngularVelocity, SetAngularVelocity)
RIGIDBODY2D_FLOAT(mass, GetMass, SetMass)
RIGIDBODY2D_VECTOR(centerOfMass, GetCenterOfMass, SetCenterOfMass)
RIGIDBODY2D_VECTOR_GET(worldCenterOfMass, GetWorldCenterOfMass)
RIGIDBODY2D_FLOAT(inertia, GetInertia, SetInertia)
RIGIDBODY2D_FLOAT(drag, GetDrag, SetDrag)
RIGIDBODY2D_FLOAT(angularDrag, GetAngularDrag, SetAngularDrag)
RIGIDBODY2D_FLOAT(gravityScale, GetGravityScale, SetGravityScale)
RIGIDBODY2D_BOOL(isKinematic, GetIsKinematic, SetIsKinematic)
RIGIDBODY2D_BOOL(fixedAngle, GetFixedAngle, SetFixedAngle)
RIGIDBODY2D_BOOL(simulated, GetSimulated, SetSimulated)
RIGIDBODY2D_INT(interpolation, GetInterpolation, SetInterpolation)
RIGIDBODY2D_INT(sleepMode, GetSleepMode, SetSleepMode)
RIGIDBODY2D_INT(collisionDetectionMode, GetCollisionDetectionMode, SetCollisionDetectionMode)

void Rigidbody2D_MovePosition(MonoObject* self, const Vector2f* position)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->MovePosition(*position);
}
void Rigidbody2D_MoveRotation(MonoObject* self, float angle)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->MoveRotation(angle);
}

int32_t Rigidbody2D_IsSleeping(MonoObject* self)
{
    RIGIDBODY2D_SELF;
    return body != nullptr && body->IsSleeping() ? 1 : 0;
}
// The lookup's failure answers 0 too: the pending exception ends the call.
int32_t Rigidbody2D_IsAwake(MonoObject* self)
{
    RIGIDBODY2D_SELF;
    return body != nullptr && body->IsAwake() ? 1 : 0;
}
void Rigidbody2D_Sleep(MonoObject* self)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->Sleep();
}
void Rigidbody2D_WakeUp(MonoObject* self)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->WakeUp();
}

void Rigidbody2D_AddForce(MonoObject* self, const Vector2f* force, int32_t mode)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->AddForce(*force, mode);
}
void Rigidbody2D_AddRelativeForce(MonoObject* self, const Vector2f* force, int32_t mode)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->AddRelativeForce(*force, mode);
}
void Rigidbody2D_AddForceAtPosition(MonoObject* self, const Vector2f* force, const Vector2f* position, int32_t mode)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->AddForceAtPosition(*force, *position, mode);
}
void Rigidbody2D_AddTorque(MonoObject* self, float torque, int32_t mode)
{
    RIGIDBODY2D_SELF;
    if (body != nullptr)
        body->AddTorque(torque, mode);
}

RIGIDBODY2D_CONVERSION(GetPoint)
RIGIDBODY2D_CONVERSION(GetRelativePoint)
RIGIDBODY2D_CONVERSION(GetVector)
RIGIDBODY2D_CONVERSION(GetRelativeVector)
RIGIDBODY2D_CONVERSION(GetPointVelocity)
RIGIDBODY2D_CONVERSION(GetRelativePointVelocity)

#undef RIGIDBODY2D_SELF
#undef RIGIDBODY2D_FLOAT
#undef RIGIDBODY2D_BOOL
#undef RIGIDBODY2D_INT
#undef RIGIDBODY2D_VECTOR_GET
#undef RIGIDBODY2D_VECTOR
#undef RIGIDBODY2D_CONVERSION

// A new run-time material (a negative instance ID) with its defaults, awake,
// named after the string (a null string gives the empty name) and bound to
// the managed object being constructed.
void PhysicsMaterial2D_Internal_Create(MonoObject* self, MonoString* name)
{
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(
        Object::CreateByClassID(kClassPhysicsMaterial2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (material == nullptr)
        return;
    material->ResetToDefaults();
    material->AwakeAfterLoad(kDefaultAwakeFromLoad);
    material->SetObjectName(name != nullptr ? ScriptingStringToStdString(name).c_str() : "");
    AttachManagedWrapper(self, material);
}

#define ROW(NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine.Rigidbody2D::" NAME, &FUNCTION)
#define PROPERTY_ROWS(NAME) ROW("get_" #NAME, Rigidbody2D_get_##NAME), ROW("set_" #NAME, Rigidbody2D_set_##NAME)
#define VECTOR_ROWS(NAME) ROW("INTERNAL_get_" #NAME, Rigidbody2D_get_##NAME), ROW("INTERNAL_set_" #NAME, Rigidbody2D_set_##NAME)
#define CONVERSION_ROW(NAME) ROW("INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_" #NAME, Rigidbody2D_##NAME)

const InternalCallRow kRigidbody2DRows[] = {
    VECTOR_ROWS(position),
    PROPERTY_ROWS(rotation),
    ROW("INTERNAL_CALL_MovePosition", Rigidbody2D_MovePosition),
    ROW("INTERNAL_CALL_MoveRotation", Rigidbody2D_MoveRotation),
    VECTOR_ROWS(velocity),
    PROPERTY_ROWS(angularVelocity),
    PROPERTY_ROWS(mass),
    VECTOR_ROWS(centerOfMass),
    ROW("INTERNAL_get_worldCenterOfMass", Rigidbody2D_get_worldCenterOfMass),
    PROPERTY_ROWS(inertia),
    PROPERTY_ROWS(drag),
    PROPERTY_ROWS(angularDrag),
    PROPERTY_ROWS(gravityScale),
    PROPERTY_ROWS(isKinematic),
    PROPERTY_ROWS(fixedAngle),
    ROW("IsSleeping", Rigidbody2D_IsSleeping),
    ROW("IsAwake", Rigidbody2D_IsAwake),
    ROW("Sleep", Rigidbody2D_Sleep),
    ROW("WakeUp", Rigidbody2D_WakeUp),
    PROPERTY_ROWS(simulated),
    PROPERTY_ROWS(interpolation),
    PROPERTY_ROWS(sleepMode),
    PROPERTY_ROWS(collisionDetectionMode),
    ROW("INTERNAL_CALL_AddForce", Rigidbody2D_AddForce),
    ROW("INTERNAL_CALL_AddRelativeForce", Rigidbody2D_AddRelativeForce),
    ROW("INTERNAL_CALL_AddForceAtPosition", Rigidbody2D_AddForceAtPosition),
    ROW("AddTorque", Rigidbody2D_AddTorque),
    CONVERSION_ROW(GetPoint),
    CONVERSION_ROW(GetRelativePoint),
    CONVERSION_ROW(GetVector),
    CONVERSION_ROW(GetRelativeVector),
    CONVERSION_ROW(GetPointVelocity),
    CONVERSION_ROW(GetRelativePointVelocity),
    INTERNAL_CALL_ROW("QortaEngine.PhysicsMaterial2D::Internal_Create", &PhysicsMaterial2D_Internal_Create),
};
#undef ROW
#undef PROPERTY_ROWS
#undef VECTOR_ROWS
#undef CONVERSION_ROW
} // namespace

InternalCallGroup Rigidbody2DBindingRows() { return MakeInternalCallGroup(kRigidbody2DRows); }
