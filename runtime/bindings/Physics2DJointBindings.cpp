// Internal calls of the managed 2D joints. Every instance call finds its
// component with the checked lookup of its class (an empty
// NullReferenceException for a null, destroyed or wrongly classed object);
// getters return the stored fields, setters go through the components'
// setters, which clamp and update or rebuild the library joint. Managed bools
// arrive as 32-bit words: any nonzero word is true.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Turns the managed `self` into a native joint pointer, or null if the lookup fails. T and classID
// must name the same class, because the compiler cannot check one against the other; the macro
// below derives both from a single name.
template<class T>
T* Joint2DSelf(MonoObject* self, ClassID classID)
{
    return ScriptingObjectToChecked<T>(self, classID);
}

// Declares the local `joint` and expects a parameter called `self`. JOINT2D_SELF(HingeJoint2D)
// asks for kClassHingeJoint2D. The class named is the one that declares the call, so connectedBody
// is looked up as Joint2D and the anchors as AnchoredJoint2D, whatever the concrete joint is. Each
// user has to test `joint` for null before touching it.
#define JOINT2D_SELF(TYPE) TYPE* joint = Joint2DSelf<TYPE>(self, kClass##TYPE)

// Joint2D.
MonoObject* Joint2D_get_connectedBody(MonoObject* self)
{
    JOINT2D_SELF(Joint2D);
    if (joint == nullptr)
        return nullptr;
    // The connected body is stored as a reference and resolved on each read. If it resolves to
    // nothing, the answer is null and no wrapper is requested.
    Rigidbody2D* body = joint->GetConnectedBody().Resolve();
    return body != nullptr ? GetOrCreateManagedWrapper(body) : nullptr;
}
void Joint2D_set_connectedBody(MonoObject* self, MonoObject* value)
{
    JOINT2D_SELF(Joint2D);
    // Only the instance ID of the body travels to the joint. The body is not resolved here, which
    // matches the getter, where resolving happens at the time of reading.
    if (joint != nullptr)
        joint->SetConnectedBody(PPtr<Rigidbody2D>(ScriptingObjectToInstanceID(value)));
}
int32_t Joint2D_get_collideConnected(MonoObject* self)
{
    JOINT2D_SELF(Joint2D);
    // The 0 after a failed lookup is only a filler return value; the lookup has already raised the
    // exception.
    return joint != nullptr ? joint->GetCollideConnected() : 0;
}
void Joint2D_set_collideConnected(MonoObject* self, int32_t value)
{
    JOINT2D_SELF(Joint2D);
    if (joint != nullptr)
        joint->SetCollideConnected(value != 0);
}

// AnchoredJoint2D.
void AnchoredJoint2D_get_anchor(MonoObject* self, Vector2f* value)
{
    JOINT2D_SELF(AnchoredJoint2D);
    // Vectors leave through a pointer supplied by the caller. When the lookup fails nothing is
    // written, so the caller's variable keeps what it held.
    if (joint != nullptr)
        *value = joint->GetAnchor();
}
void AnchoredJoint2D_set_anchor(MonoObject* self, const Vector2f* value)
{
    JOINT2D_SELF(AnchoredJoint2D);
    // The anchor is read through the pointer only after the lookup has succeeded, and the setter
    // is given the whole vector. Changing one coordinate from managed code thus means reading the
    // anchor, altering it and writing it back.
    if (joint != nullptr)
        joint->SetAnchor(*value);
}
void AnchoredJoint2D_get_connectedAnchor(MonoObject* self, Vector2f* value)
{
    JOINT2D_SELF(AnchoredJoint2D);
    if (joint != nullptr)
        *value = joint->GetConnectedAnchor();
}
void AnchoredJoint2D_set_connectedAnchor(MonoObject* self, const Vector2f* value)
{
    JOINT2D_SELF(AnchoredJoint2D);
    if (joint != nullptr)
        joint->SetConnectedAnchor(*value);
}

// A float property: the stored value and the component's setter.
#define JOINT2D_FLOAT(TYPE, NAME, GETTER, SETTER)                   \
    float TYPE##_get_##NAME(MonoObject* self)                       \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        return joint != nullptr ? joint->GETTER() : 0.0f;           \
    }                                                               \
    void TYPE##_set_##NAME(MonoObject* self, float value)           \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        if (joint != nullptr)                                       \
            joint->SETTER(value);                                   \
    }
// A bool property, defined as a getter and setter pair. Both directions use a 32-bit word, and the
// setter compares with zero first, so that 2 or -1 reaches the component as true.
#define JOINT2D_BOOL(TYPE, NAME, GETTER, SETTER)                    \
    int32_t TYPE##_get_##NAME(MonoObject* self)                     \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        return joint != nullptr ? joint->GETTER() : 0;              \
    }                                                               \
    void TYPE##_set_##NAME(MonoObject* self, int32_t value)         \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        if (joint != nullptr)                                       \
            joint->SETTER(value != 0);                              \
    }
// A property whose value is a struct, VALUE, passed by pointer in both directions. The managed
// struct must have the same layout as the native one, since the pointer is used directly. The
// setter replaces the struct as a whole: to alter one field of a motor, a caller reads the motor,
// changes the field and assigns it back.
#define JOINT2D_VALUE(TYPE, NAME, VALUE, GETTER, SETTER)            \
    void TYPE##_get_##NAME(MonoObject* self, VALUE* value)          \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        if (joint != nullptr)                                       \
            *value = joint->GETTER();                               \
    }                                                               \
    void TYPE##_set_##NAME(MonoObject* self, const VALUE* value)    \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        if (joint != nullptr)                                       \
            joint->SETTER(*value);                                  \
    }
// A read-only value. NAME is pasted in unchanged, so it must include any "get_" prefix:
// HingeJoint2D with get_jointAngle defines HingeJoint2D_get_jointAngle. RESULT() is a
// value-initialized result, which is 0 for int32_t and 0.0f for float, so one macro serves both
// types after a failed lookup.
#define JOINT2D_QUERY(TYPE, NAME, RESULT, CALL)                     \
    RESULT TYPE##_##NAME(MonoObject* self)                          \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        return joint != nullptr ? joint->CALL() : RESULT();         \
    }
// A float query that depends on a time step. The step is handed to the joint as the caller gave
// it, with no check for zero or negative values here.
#define JOINT2D_STEP_QUERY(TYPE, NAME, CALL)                        \
    float TYPE##_##NAME(MonoObject* self, float timeStep)           \
    {                                                               \
        JOINT2D_SELF(TYPE);                                         \
        return joint != nullptr ? joint->CALL(timeStep) : 0.0f;     \
    }
// Separate from the step query above because the force is a vector and goes out through `value`,
// while torques fit in a float return value. The function name is fixed, so a joint class can use
// this macro only once.
#define JOINT2D_REACTION_FORCE(TYPE)                                                       \
    void TYPE##_GetReactionForce(MonoObject* self, float timeStep, Vector2f* value)       \
    {                                                                                      \
        JOINT2D_SELF(TYPE);                                                                \
        if (joint != nullptr)                                                              \
            *value = joint->GetReactionForce(timeStep);                                    \
    }

// Each line expands to complete function definitions, so none needs a semicolon. The spring's
// distance line defines SpringJoint2D_get_distance and SpringJoint2D_set_distance, the very names
// that PROPERTY_ROWS(SpringJoint2D, distance) pastes together in the table further down. A new
// property therefore needs both a line here and a row there: a row without functions does not
// compile, and functions without a row stay out of reach of managed code. VALUE_ROWS goes with the
// struct properties and adds the INTERNAL_ prefix to their managed names.
JOINT2D_FLOAT(SpringJoint2D, distance, GetDistance, SetDistance)
JOINT2D_FLOAT(SpringJoint2D, dampingRatio, GetDampingRatio, SetDampingRatio)
JOINT2D_FLOAT(SpringJoint2D, frequency, GetFrequency, SetFrequency)
JOINT2D_REACTION_FORCE(SpringJoint2D)
JOINT2D_STEP_QUERY(SpringJoint2D, GetReactionTorque, GetReactionTorque)

JOINT2D_FLOAT(DistanceJoint2D, distance, GetDistance, SetDistance)
JOINT2D_BOOL(DistanceJoint2D, maxDistanceOnly, GetMaxDistanceOnly, SetMaxDistanceOnly)
JOINT2D_REACTION_FORCE(DistanceJoint2D)
JOINT2D_STEP_QUERY(DistanceJoint2D, GetReactionTorque, GetReactionTorque)

JOINT2D_BOOL(HingeJoint2D, useMotor, GetUseMotor, SetUseMotor)
JOINT2D_BOOL(HingeJoint2D, useLimits, GetUseLimits, SetUseLimits)
JOINT2D_VALUE(HingeJoint2D, motor, JointMotor2D, GetMotor, SetMotor)
JOINT2D_VALUE(HingeJoint2D, limits, JointAngleLimit2D, GetLimits, SetLimits)
JOINT2D_QUERY(HingeJoint2D, get_limitState, int32_t, GetLimitState)
JOINT2D_QUERY(HingeJoint2D, get_referenceAngle, float, GetReferenceAngle)
JOINT2D_QUERY(HingeJoint2D, get_jointAngle, float, GetJointAngle)
JOINT2D_QUERY(HingeJoint2D, get_jointSpeed, float, GetJointSpeed)
JOINT2D_REACTION_FORCE(HingeJoint2D)
JOINT2D_STEP_QUERY(HingeJoint2D, GetReactionTorque, GetReactionTorque)
JOINT2D_STEP_QUERY(HingeJoint2D, GetMotorTorque, GetMotorTorque)

JOINT2D_FLOAT(SliderJoint2D, angle, GetAngle, SetAngle)
JOINT2D_BOOL(SliderJoint2D, useMotor, GetUseMotor, SetUseMotor)
JOINT2D_BOOL(SliderJoint2D, useLimits, GetUseLimits, SetUseLimits)
JOINT2D_VALUE(SliderJoint2D, motor, JointMotor2D, GetMotor, SetMotor)
JOINT2D_VALUE(SliderJoint2D, limits, JointTranslationLimits2D, GetLimits, SetLimits)
JOINT2D_QUERY(SliderJoint2D, get_limitState, int32_t, GetLimitState)
JOINT2D_QUERY(SliderJoint2D, get_referenceAngle, float, GetReferenceAngle)
JOINT2D_QUERY(SliderJoint2D, get_jointTranslation, float, GetJointTranslation)
JOINT2D_QUERY(SliderJoint2D, get_jointSpeed, float, GetJointSpeed)
JOINT2D_STEP_QUERY(SliderJoint2D, GetMotorForce, GetMotorForce)

JOINT2D_VALUE(WheelJoint2D, suspension, JointSuspension2D, GetSuspension, SetSuspension)
JOINT2D_BOOL(WheelJoint2D, useMotor, GetUseMotor, SetUseMotor)
JOINT2D_VALUE(WheelJoint2D, motor, JointMotor2D, GetMotor, SetMotor)
JOINT2D_QUERY(WheelJoint2D, get_jointTranslation, float, GetJointTranslation)
JOINT2D_QUERY(WheelJoint2D, get_jointSpeed, float, GetJointSpeed)
JOINT2D_STEP_QUERY(WheelJoint2D, GetMotorTorque, GetMotorTorque)

#define ROW(CLASS, NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine." #CLASS "::" NAME, &FUNCTION)
#define PROPERTY_ROWS(CLASS, NAME) ROW(CLASS, "get_" #NAME, CLASS##_get_##NAME), ROW(CLASS, "set_" #NAME, CLASS##_set_##NAME)
#define VALUE_ROWS(CLASS, NAME)                                  \
    ROW(CLASS, "INTERNAL_get_" #NAME, CLASS##_get_##NAME), ROW(CLASS, "INTERNAL_set_" #NAME, CLASS##_set_##NAME)

const InternalCallRow kJoint2DRows[] = {
    PROPERTY_ROWS(Joint2D, connectedBody),
    PROPERTY_ROWS(Joint2D, collideConnected),
    VALUE_ROWS(AnchoredJoint2D, anchor),
    VALUE_ROWS(AnchoredJoint2D, connectedAnchor),
    PROPERTY_ROWS(SpringJoint2D, distance),
    PROPERTY_ROWS(SpringJoint2D, dampingRatio),
    PROPERTY_ROWS(SpringJoint2D, frequency),
    ROW(SpringJoint2D, "SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce", SpringJoint2D_GetReactionForce),
    ROW(SpringJoint2D, "INTERNAL_CALL_GetReactionTorque", SpringJoint2D_GetReactionTorque),
    PROPERTY_ROWS(DistanceJoint2D, distance),
    PROPERTY_ROWS(DistanceJoint2D, maxDistanceOnly),
    ROW(DistanceJoint2D, "DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce", DistanceJoint2D_GetReactionForce),
    ROW(DistanceJoint2D, "INTERNAL_CALL_GetReactionTorque", DistanceJoint2D_GetReactionTorque),
    PROPERTY_ROWS(HingeJoint2D, useMotor),
    PROPERTY_ROWS(HingeJoint2D, useLimits),
    VALUE_ROWS(HingeJoint2D, motor),
    VALUE_ROWS(HingeJoint2D, limits),
    ROW(HingeJoint2D, "get_limitState", HingeJoint2D_get_limitState),
    ROW(HingeJoint2D, "get_referenceAngle", HingeJoint2D_get_referenceAngle),
    ROW(HingeJoint2D, "get_jointAngle", HingeJoint2D_get_jointAngle),
    ROW(HingeJoint2D, "get_jointSpeed", HingeJoint2D_get_jointSpeed),
    ROW(HingeJoint2D, "HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce", HingeJoint2D_GetReactionForce),
    ROW(HingeJoint2D, "INTERNAL_CALL_GetReactionTorque", HingeJoint2D_GetReactionTorque),
    ROW(HingeJoint2D, "INTERNAL_CALL_GetMotorTorque", HingeJoint2D_GetMotorTorque),
    PROPERTY_ROWS(SliderJoint2D, angle),
    PROPERTY_ROWS(SliderJoint2D, useMotor),
    PROPERTY_ROWS(SliderJoint2D, useLimits),
    VALUE_ROWS(SliderJoint2D, motor),
    VALUE_ROWS(SliderJoint2D, limits),
    ROW(SliderJoint2D, "get_limitState", SliderJoint2D_get_limitState),
    ROW(SliderJoint2D, "get_referenceAngle", SliderJoint2D_get_referenceAngle),
    ROW(SliderJoint2D, "get_jointTranslation", SliderJoint2D_get_jointTranslation),
    ROW(SliderJoint2D, "get_jointSpeed", SliderJoint2D_get_jointSpeed),
    ROW(SliderJoint2D, "INTERNAL_CALL_GetMotorForce", SliderJoint2D_GetMotorForce),
    VALUE_ROWS(WheelJoint2D, suspension),
    PROPERTY_ROWS(WheelJoint2D, useMotor),
    VALUE_ROWS(WheelJoint2D, motor),
    ROW(WheelJoint2D, "get_jointTranslation", WheelJoint2D_get_jointTranslation),
    ROW(WheelJoint2D, "get_jointSpeed", WheelJoint2D_get_jointSpeed),
    ROW(WheelJoint2D, "INTERNAL_CALL_GetMotorTorque", WheelJoint2D_GetMotorTorque),
};
#undef ROW
#undef PROPERTY_ROWS
#undef VALUE_ROWS
} // namespace

// Hands the joint table to the code that registers internal calls; everything else here has
// internal linkage. The rows are a namespace-scope constant and last for the whole run, so the
// group can refer to them without owning a copy.
InternalCallGroup Joint2DBindingRows() { return MakeInternalCallGroup(kJoint2DRows); }
