// Internal calls of the managed CharacterController: moves, the state of the
// last move and the capsule's settings. Each call tests its object's class
// itself (NullReferenceException for a null, destroyed or differently classed
// object); vectors travel by address.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/physics/CharacterController.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Drives a native character controller from script: it moves the capsule, reports how the last
// move ended and edits the capsule's settings. ControllerSelf stands in front of each call and
// either yields a controller of the right class or raises the exception and yields null. Callers
// still have to test for null, because raising does not leave the native function by itself; they
// then return 0 or skip the work. Vectors come in and go out through pointers, which are touched
// only once the controller is known.
CharacterController* ControllerSelf(MonoObject* self)
{
    Object* object = ScriptingObjectToObjectOfClass(self, kClassCharacterController);
    // The class is tested here even though the lookup was given it, because the static_cast below
    // does no check of its own and would be undefined on another type.
    if (object == nullptr || !object->IsDerivedFrom(kClassCharacterController))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowEmptyNullReferenceException(), nullptr);
    return static_cast<CharacterController*>(object);
}

// Returns only whether SimpleMove reported true, while Move below returns an int result. The speed
// is dereferenced after the null test, since && stops at the first false operand.
MonoBoolean CharacterController_SimpleMove(MonoObject* self, const Vector3f* speed)
{
    CharacterController* controller = ControllerSelf(self);
    // && binds tighter than ?:, so both conditions together choose between 1 and 0, the values
    // used for a MonoBoolean.
    return controller != nullptr && controller->SimpleMove(*speed) ? 1 : 0;
}

int CharacterController_Move(MonoObject* self, const Vector3f* motion)
{
    CharacterController* controller = ControllerSelf(self);
    // The controller's int is passed through unchanged; 0 is also what a failed lookup returns.
    return controller != nullptr ? controller->Move(*motion) : 0;
}

MonoBoolean CharacterController_get_isGrounded(MonoObject* self)
{
    CharacterController* controller = ControllerSelf(self);
    return controller != nullptr && controller->IsGrounded() ? 1 : 0;
}

// The result goes through the caller's pointer, so a failed lookup leaves the caller's vector
// unwritten.
void CharacterController_get_velocity(MonoObject* self, Vector3f* value)
{
    if (CharacterController* controller = ControllerSelf(self))
        *value = controller->GetVelocity();
}

int CharacterController_get_collisionFlags(MonoObject* self)
{
    CharacterController* controller = ControllerSelf(self);
    // Asks the controller for its stored flags, so a script can read them later without moving
    // again.
    return controller != nullptr ? controller->GetCollisionFlags() : 0;
}

float CharacterController_get_radius(MonoObject* self)
{
    CharacterController* controller = ControllerSelf(self);
    return controller != nullptr ? controller->GetRadius() : 0.0f;
}

void CharacterController_set_radius(MonoObject* self, float value)
{
    // The value is handed on as it came. Any limit on a radius would have to be applied by the
    // controller, as nothing here rejects zero or negative numbers; the other float setters work
    // the same way.
    if (CharacterController* controller = ControllerSelf(self))
        controller->SetRadius(value);
}

float CharacterController_get_height(MonoObject* self)
{
    CharacterController* controller = ControllerSelf(self);
    return controller != nullptr ? controller->GetHeight() : 0.0f;
}

void CharacterController_set_height(MonoObject* self, float value)
{
    if (CharacterController* controller = ControllerSelf(self))
        controller->SetHeight(value);
}

void CharacterController_get_center(MonoObject* self, Vector3f* value)
{
    // Same pattern as the velocity getter: the caller's vector changes only if the controller was
    // found.
    if (CharacterController* controller = ControllerSelf(self))
        *value = controller->GetCenter();
}

void CharacterController_set_center(MonoObject* self, const Vector3f* value)
{
    // The center is read through the pointer during the call, and only when there is a controller
    // to receive it.
    if (CharacterController* controller = ControllerSelf(self))
        controller->SetCenter(*value);
}

float CharacterController_get_slopeLimit(MonoObject* self)
{
    CharacterController* controller = ControllerSelf(self);
    return controller != nullptr ? controller->GetSlopeLimit() : 0.0f;
}

void CharacterController_set_slopeLimit(MonoObject* self, float value)
{
    if (CharacterController* controller = ControllerSelf(self))
        controller->SetSlopeLimit(value);
}

float CharacterController_get_stepOffset(MonoObject* self)
{
    CharacterController* controller = ControllerSelf(self);
    // The 0 is a filler after a failed lookup, not a step offset read from a controller.
    return controller != nullptr ? controller->GetStepOffset() : 0.0f;
}

void CharacterController_set_stepOffset(MonoObject* self, float value)
{
    if (CharacterController* controller = ControllerSelf(self))
        controller->SetStepOffset(value);
}

MonoBoolean CharacterController_get_detectCollisions(MonoObject* self)
{
    CharacterController* controller = ControllerSelf(self);
    return controller != nullptr && controller->GetDetectCollisions() ? 1 : 0;
}

void CharacterController_set_detectCollisions(MonoObject* self, MonoBoolean value)
{
    // MonoBoolean is an integer type, so it is compared with 0 to get a real bool; any non-zero
    // value counts as true.
    if (CharacterController* controller = ControllerSelf(self))
        controller->SetDetectCollisions(value != 0);
}

// The managed names of calls that pass vectors by address carry an INTERNAL_CALL_ or INTERNAL_
// prefix which the C++ names drop: INTERNAL_CALL_Move maps to CharacterController_Move. Renaming
// one side means editing the row, or the managed method no longer finds its function.
const InternalCallRow kCharacterControllerRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::INTERNAL_CALL_SimpleMove", &CharacterController_SimpleMove),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::INTERNAL_CALL_Move", &CharacterController_Move),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::get_isGrounded", &CharacterController_get_isGrounded),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::INTERNAL_get_velocity", &CharacterController_get_velocity),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::get_collisionFlags", &CharacterController_get_collisionFlags),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::get_radius", &CharacterController_get_radius),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::set_radius", &CharacterController_set_radius),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::get_height", &CharacterController_get_height),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::set_height", &CharacterController_set_height),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::INTERNAL_get_center", &CharacterController_get_center),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::INTERNAL_set_center", &CharacterController_set_center),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::get_slopeLimit", &CharacterController_get_slopeLimit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::set_slopeLimit", &CharacterController_set_slopeLimit),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::get_stepOffset", &CharacterController_get_stepOffset),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::set_stepOffset", &CharacterController_set_stepOffset),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::get_detectCollisions",
                      &CharacterController_get_detectCollisions),
    INTERNAL_CALL_ROW("QortaEngine.CharacterController::set_detectCollisions",
                      &CharacterController_set_detectCollisions),
};
} // namespace

// Has external linkage, unlike everything above it, so that the registration code can collect this
// group.
InternalCallGroup CharacterControllerBindingRows() { return MakeInternalCallGroup(kCharacterControllerRows); }
