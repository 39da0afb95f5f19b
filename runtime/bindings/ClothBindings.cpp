// Internal calls of the managed Cloth, InteractiveCloth, SkinnedCloth and
// ClothRenderer. Each call tests its object's class itself
// (NullReferenceException for a null, destroyed or differently classed
// object); vectors travel by address; vertex, normal and coefficient arrays
// leave as new managed arrays.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/ClothRenderer.h"
#include "runtime/physics/SkinnedCloth.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstring>
#include <vector>

namespace
{
// Connects the managed cloth classes to their native objects: settings, forces, collider
// attachment, simulated vertices and skinning coefficients. Self finds the native object, tests
// its class and raises the exception if it does not fit; four small wrappers fix the type for each
// class, and the calls go through one of them. Plain float settings come from CLOTH_FLOAT, the
// rest is written by hand. Arrays are copied byte for byte between native vectors and managed
// arrays, so both sides must lay out their elements alike. ROW then builds the table from the same
// names.
template<class T>
T* Self(MonoObject* self, ClassID classID)
{
    Object* object = ScriptingObjectToObjectOfClass(self, classID);
    // This test is what makes the static_cast below valid. It accepts derived classes too, so an
    // object of a class derived from the requested one passes.
    if (object == nullptr || !object->IsDerivedFrom(classID))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowEmptyNullReferenceException(), nullptr);
    return static_cast<T*>(object);
}
// T and the class ID are separate arguments, and nothing checks that they belong together. Pairing
// them once in these wrappers keeps the calls below from mixing them up.
Cloth* ClothSelf(MonoObject* self) { return Self<Cloth>(self, kClassCloth); }
InteractiveCloth* InteractiveSelf(MonoObject* self) { return Self<InteractiveCloth>(self, kClassInteractiveCloth); }
SkinnedCloth* SkinnedSelf(MonoObject* self) { return Self<SkinnedCloth>(self, kClassSkinnedCloth); }
ClothRenderer* ClothRendererSelf(MonoObject* self) { return Self<ClothRenderer>(self, kClassClothRenderer); }

// Builds a fresh managed Vector3 array with the same length and order as the vector. An empty
// vector gives an empty array, not null; null comes back only if the array could not be made.
MonoArray* Vector3Array(const std::vector<Vector3f>& values)
{
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinVector3), sizeof(Vector3f), (int)values.size());
    // The copy is skipped for an empty vector because there is no element 0 to take the address
    // of.
    if (array != nullptr && !values.empty())
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(Vector3f)), values.data(), values.size() * sizeof(Vector3f));
    return array;
}

// Looks the class up by assembly, namespace and name on each call, with no caching here. Renaming
// or moving the managed struct breaks the lookup without a compile error.
MonoClass* CoefficientClass()
{
    return FindScriptClassByName("QortaEngine.dll", "QortaEngine", "ClothSkinningCoefficient");
}

// Makes the getter and setter for one float setting. Kind and Name form the function names, SelfOf
// picks the wrapper that resolves and checks the object, and auto takes over the type it returns,
// so one macro serves several classes.
#define CLOTH_FLOAT(Kind, SelfOf, Name, Getter, Setter)                                   \
    float Kind##_get_##Name(MonoObject* self)                                             \
    {                                                                                     \
        auto* cloth = SelfOf(self);                                                       \
        return cloth != nullptr ? cloth->Getter() : 0.0f;                                 \
    }                                                                                     \
    void Kind##_set_##Name(MonoObject* self, float value)                                 \
    {                                                                                     \
        if (auto* cloth = SelfOf(self))                                                   \
            cloth->Setter(value);                                                         \
    }

// This line yields Cloth_get_bendingStiffness and Cloth_set_bendingStiffness, the names that the
// rows at the end refer to.
CLOTH_FLOAT(Cloth, ClothSelf, bendingStiffness, GetBendingStiffness, SetBendingStiffness)
CLOTH_FLOAT(Cloth, ClothSelf, stretchingStiffness, GetStretchingStiffness, SetStretchingStiffness)
CLOTH_FLOAT(Cloth, ClothSelf, damping, GetDamping, SetDamping)
CLOTH_FLOAT(Cloth, ClothSelf, thickness, GetThickness, SetThickness)
CLOTH_FLOAT(InteractiveCloth, InteractiveSelf, friction, GetFriction, SetFriction)
CLOTH_FLOAT(InteractiveCloth, InteractiveSelf, density, GetDensity, SetDensity)
CLOTH_FLOAT(InteractiveCloth, InteractiveSelf, pressure, GetPressure, SetPressure)
CLOTH_FLOAT(InteractiveCloth, InteractiveSelf, collisionResponse, GetCollisionResponse, SetCollisionResponse)
CLOTH_FLOAT(InteractiveCloth, InteractiveSelf, tearFactor, GetTearFactor, SetTearFactor)
CLOTH_FLOAT(InteractiveCloth, InteractiveSelf, attachmentTearFactor, GetAttachmentTearFactor, SetAttachmentTearFactor)
CLOTH_FLOAT(InteractiveCloth, InteractiveSelf, attachmentResponse, GetAttachmentResponse, SetAttachmentResponse)
CLOTH_FLOAT(SkinnedCloth, SkinnedSelf, worldVelocityScale, GetWorldVelocityScale, SetWorldVelocityScale)
CLOTH_FLOAT(SkinnedCloth, SkinnedSelf, worldAccelerationScale, GetWorldAccelerationScale, SetWorldAccelerationScale)

void Cloth_INTERNAL_get_externalAcceleration(MonoObject* self, Vector3f* value)
{
    // The caller's vector is written only when the cloth was found; otherwise it keeps its old
    // content.
    if (Cloth* cloth = ClothSelf(self))
        *value = cloth->GetExternalAcceleration();
}
void Cloth_INTERNAL_set_externalAcceleration(MonoObject* self, const Vector3f* value)
{
    if (Cloth* cloth = ClothSelf(self))
        cloth->SetExternalAcceleration(*value);
}
void Cloth_INTERNAL_get_randomAcceleration(MonoObject* self, Vector3f* value)
{
    if (Cloth* cloth = ClothSelf(self))
        *value = cloth->GetRandomAcceleration();
}
void Cloth_INTERNAL_set_randomAcceleration(MonoObject* self, const Vector3f* value)
{
    if (Cloth* cloth = ClothSelf(self))
        cloth->SetRandomAcceleration(*value);
}
MonoBoolean Cloth_get_useGravity(MonoObject* self)
{
    Cloth* cloth = ClothSelf(self);
    // Gives 0 both for a setting that is off and for a failed lookup; in the second case the
    // exception is already raised.
    return cloth != nullptr && cloth->GetUseGravity() ? 1 : 0;
}
void Cloth_set_useGravity(MonoObject* self, MonoBoolean value)
{
    if (Cloth* cloth = ClothSelf(self))
        cloth->SetUseGravity(value != 0);
}
MonoBoolean Cloth_get_selfCollision(MonoObject* self)
{
    Cloth* cloth = ClothSelf(self);
    return cloth != nullptr && cloth->GetSelfCollision() ? 1 : 0;
}
void Cloth_set_selfCollision(MonoObject* self, MonoBoolean value)
{
    if (Cloth* cloth = ClothSelf(self))
        cloth->SetSelfCollision(value != 0);
}
MonoBoolean Cloth_get_enabled(MonoObject* self)
{
    Cloth* cloth = ClothSelf(self);
    return cloth != nullptr && cloth->GetEnabled() ? 1 : 0;
}
void Cloth_set_enabled(MonoObject* self, MonoBoolean value)
{
    // Goes through ChangeEnabled, not a plain setter like its neighbours.
    if (Cloth* cloth = ClothSelf(self))
        cloth->ChangeEnabled(value != 0);
}
MonoArray* Cloth_get_vertices(MonoObject* self)
{
    Cloth* cloth = ClothSelf(self);
    // Each read allocates a new array and copies all vertices, so scripts should keep the result
    // instead of reading the property in a loop. Changes made to the array do not reach the cloth.
    return cloth != nullptr ? Vector3Array(cloth->GetVertices()) : nullptr;
}
MonoArray* Cloth_get_normals(MonoObject* self)
{
    Cloth* cloth = ClothSelf(self);
    return cloth != nullptr ? Vector3Array(cloth->GetNormals()) : nullptr;
}

MonoObject* InteractiveCloth_get_mesh(MonoObject* self)
{
    InteractiveCloth* cloth = InteractiveSelf(self);
    // The cloth holds a reference to its mesh, which is resolved to an object only at this point,
    // before its wrapper is fetched.
    return cloth != nullptr ? GetOrCreateManagedWrapper(cloth->GetMesh().Resolve()) : nullptr;
}
void InteractiveCloth_set_mesh(MonoObject* self, MonoObject* mesh)
{
    // Only the mesh's instance ID is handed over. The mesh is not resolved and its class is not
    // tested here, unlike the colliders below.
    if (InteractiveCloth* cloth = InteractiveSelf(self))
        cloth->SetMesh(PPtr<Mesh>(ScriptingObjectToInstanceID(mesh)));
}
MonoBoolean InteractiveCloth_get_isTeared(MonoObject* self)
{
    InteractiveCloth* cloth = InteractiveSelf(self);
    // The managed name says isTeared while the native method is IsTorn; the row needs the managed
    // spelling, so the function keeps it.
    return cloth != nullptr && cloth->IsTorn() ? 1 : 0;
}
void InteractiveCloth_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f* force, const Vector3f* position,
                                                       float radius, int mode)
{
    // The mode travels as the raw int from script, and no range is checked on this side.
    if (InteractiveCloth* cloth = InteractiveSelf(self))
        cloth->AddForceAtPosition(*force, *position, radius, mode);
}
// A null or gone collider does nothing.
Collider* ColliderOrNull(MonoObject* collider)
{
    // Uses the same lookup and class test as Self but raises nothing, since a collider is an
    // argument and may be absent. An object of another class also gives null.
    Object* object = ScriptingObjectToObjectOfClass(collider, kClassCollider);
    return object != nullptr && object->IsDerivedFrom(kClassCollider) ? static_cast<Collider*>(object) : nullptr;
}
void InteractiveCloth_AttachToCollider(MonoObject* self, MonoObject* collider, MonoBoolean tearable, MonoBoolean twoWay)
{
    // The cloth is called even when the collider is null, so AttachToCollider itself has to cope
    // with null.
    if (InteractiveCloth* cloth = InteractiveSelf(self))
        cloth->AttachToCollider(ColliderOrNull(collider), tearable != 0, twoWay != 0);
}
void InteractiveCloth_DetachFromCollider(MonoObject* self, MonoObject* collider)
{
    // Here too a collider that did not resolve is passed on as null.
    if (InteractiveCloth* cloth = InteractiveSelf(self))
        cloth->DetachFromCollider(ColliderOrNull(collider));
}

MonoArray* SkinnedCloth_get_coefficients(MonoObject* self)
{
    SkinnedCloth* cloth = SkinnedSelf(self);
    if (cloth == nullptr)
        return nullptr;
    const std::vector<ClothConstrainCoefficients>& list = cloth->GetCoefficients();
    // The managed struct must have the size and field order of ClothConstrainCoefficients, because
    // the elements are copied as raw bytes. A field added on one side alone would shift the values
    // that follow it.
    MonoArray* array = ScriptArrayNew(CoefficientClass(), sizeof(ClothConstrainCoefficients), (int)list.size());
    // Skips the copy when the array could not be made or the list is empty, as there would be no
    // first element to copy to.
    if (array != nullptr && !list.empty())
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(ClothConstrainCoefficients)), list.data(),
               list.size() * sizeof(ClothConstrainCoefficients));
    return array;
}
void SkinnedCloth_set_coefficients(MonoObject* self, MonoArray* coefficients)
{
    // A null array counts as length 0, so it is treated like an empty one in the checks below.
    const int length = coefficients != nullptr ? ScriptArrayLength(coefficients) : 0;
    SkinnedCloth* cloth = SkinnedSelf(self);
    if (cloth == nullptr)
        return;
    // The lengths must be equal because SetCoefficients receives only a pointer and no count. With
    // 100 coefficients in the cloth, an array of 99 would be read past its end; instead an error
    // is logged and the old coefficients stay.
    if ((size_t)length != cloth->GetCoefficients().size())
    {
        LogString(kLogModeError, kClothCoefficientCountMismatch);
        return;
    }
    // Reached with length 0 only when the cloth has no coefficients either. It also catches the
    // null array, which must not get as far as the element address below.
    if (length == 0)
        return;
    cloth->SetCoefficients(static_cast<const ClothConstrainCoefficients*>(
        ScriptArrayElementAddress(coefficients, 0, sizeof(ClothConstrainCoefficients))));
}
void SkinnedCloth_SetEnabledFading(MonoObject* self, MonoBoolean enabled, float fadeTime)
{
    // The fade time is passed on unchanged, and the enabled byte is turned into a bool first.
    if (SkinnedCloth* cloth = SkinnedSelf(self))
        cloth->SetEnabledFading(enabled != 0, fadeTime);
}

MonoBoolean ClothRenderer_get_pauseWhenNotVisible(MonoObject* self)
{
    ClothRenderer* renderer = ClothRendererSelf(self);
    // Resolved through ClothRendererSelf, so a cloth object passed here fails the class test
    // unless its class derives from ClothRenderer.
    return renderer != nullptr && renderer->GetPauseWhenNotVisible() ? 1 : 0;
}
void ClothRenderer_set_pauseWhenNotVisible(MonoObject* self, MonoBoolean value)
{
    if (ClothRenderer* renderer = ClothRendererSelf(self))
        renderer->SetPauseWhenNotVisible(value != 0);
}

// Builds the managed name and the function from the same two words: ROW(Cloth, get_damping) gives
// "QortaEngine.Cloth::get_damping" and &Cloth_get_damping. The C++ functions must therefore carry
// the exact managed names, prefixes such as INTERNAL_CALL_ included.
#define ROW(Kind, Name) INTERNAL_CALL_ROW("QortaEngine." #Kind "::" #Name, &Kind##_##Name)

// The float accessors exist only through the macro, so searching for their full names finds
// neither definition nor row; search for the setting's name instead. Leaving out a row leaves the
// managed method without a native function.
const InternalCallRow kClothRows[] = {
    ROW(Cloth, get_bendingStiffness),
    ROW(Cloth, set_bendingStiffness),
    ROW(Cloth, get_stretchingStiffness),
    ROW(Cloth, set_stretchingStiffness),
    ROW(Cloth, get_damping),
    ROW(Cloth, set_damping),
    ROW(Cloth, get_thickness),
    ROW(Cloth, set_thickness),
    ROW(Cloth, INTERNAL_get_externalAcceleration),
    ROW(Cloth, INTERNAL_set_externalAcceleration),
    ROW(Cloth, INTERNAL_get_randomAcceleration),
    ROW(Cloth, INTERNAL_set_randomAcceleration),
    ROW(Cloth, get_useGravity),
    ROW(Cloth, set_useGravity),
    ROW(Cloth, get_selfCollision),
    ROW(Cloth, set_selfCollision),
    ROW(Cloth, get_enabled),
    ROW(Cloth, set_enabled),
    ROW(Cloth, get_vertices),
    ROW(Cloth, get_normals),
    ROW(InteractiveCloth, get_mesh),
    ROW(InteractiveCloth, set_mesh),
    ROW(InteractiveCloth, get_friction),
    ROW(InteractiveCloth, set_friction),
    ROW(InteractiveCloth, get_density),
    ROW(InteractiveCloth, set_density),
    ROW(InteractiveCloth, get_pressure),
    ROW(InteractiveCloth, set_pressure),
    ROW(InteractiveCloth, get_collisionResponse),
    ROW(InteractiveCloth, set_collisionResponse),
    ROW(InteractiveCloth, get_tearFactor),
    ROW(InteractiveCloth, set_tearFactor),
    ROW(InteractiveCloth, get_attachmentTearFactor),
    ROW(InteractiveCloth, set_attachmentTearFactor),
    ROW(InteractiveCloth, get_attachmentResponse),
    ROW(InteractiveCloth, set_attachmentResponse),
    ROW(InteractiveCloth, get_isTeared),
    ROW(InteractiveCloth, INTERNAL_CALL_AddForceAtPosition),
    ROW(InteractiveCloth, AttachToCollider),
    ROW(InteractiveCloth, DetachFromCollider),
    ROW(SkinnedCloth, get_coefficients),
    ROW(SkinnedCloth, set_coefficients),
    ROW(SkinnedCloth, get_worldVelocityScale),
    ROW(SkinnedCloth, set_worldVelocityScale),
    ROW(SkinnedCloth, get_worldAccelerationScale),
    ROW(SkinnedCloth, set_worldAccelerationScale),
    ROW(SkinnedCloth, SetEnabledFading),
    ROW(ClothRenderer, get_pauseWhenNotVisible),
    ROW(ClothRenderer, set_pauseWhenNotVisible),
};
} // namespace

// The single entry point for all four managed classes, which share one table.
InternalCallGroup ClothBindingRows() { return MakeInternalCallGroup(kClothRows); }
