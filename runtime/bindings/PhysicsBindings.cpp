// Internal calls of the managed Physics class, of the collider's attached
// rigid body and of RaycastHit's texture coordinate. Queries normalise their
// direction here (a direction of length 1e-5 or less finds nothing without
// asking the manager); hit records leave the engine with their collider
// turned into its managed wrapper.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cmath>
#include <cstring>

namespace
{
// Bridges script calls to the one PhysicsManager: each entry fetches the manager afresh and has a
// fallback (zero, false, an empty array or no action) for when there is none. Casts first pass
// their direction through PhysicsRayDirection, then ask the manager, then hand hits back through
// PublishCollider, singly or as an array built by HitsToManagedArray. A hit's collider field
// therefore has two meanings: an engine pointer until it is published, a managed object
// afterwards. The table at the end ties each function to its script name, and PhysicsBindingRows
// gives that table out.
const float kPhysicsShortestDirection = 0.00001f;
const int kHitSize = (int)sizeof(RaycastHit);

// The ray rule: false when the direction is too short (or not a number),
// else the direction divided by its length.
bool PhysicsRayDirection(const Vector3f& direction, Vector3f& normalized)
{
    // The plain Euclidean length: (0, 3, 4) gives 5 and so the direction (0, 0.6, 0.8). Because of
    // the division, the distance given to a cast is measured in world units and not in multiples
    // of the script's vector.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The test is written as a negated "greater than" because every comparison with NaN is false;
    // "length <= shortest" would let a NaN direction through. (0.000003, 0.000004, 0) has length
    // 0.000005 and is refused. On refusal the output is left unwritten, so callers must test the
    // result before using it.
    if (!(length > kPhysicsShortestDirection))
        return false;
    normalized = direction / length;
    return true;
}

// Null stays null, so a script sees a null reference where the engine has no object, for instance
// a collider without an attached rigid body.
MonoObject* PhysicsWrapperOf(Object* object) { return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr; }

// The collider word of a record that leaves the engine.
void PublishCollider(RaycastHit& hit)
{
    // The wrapper's address replaces the engine pointer in the same field, copied as raw bytes
    // because the field's declared type is still Collider. After this the record is for scripts
    // only: engine code must not follow the field, and publishing the same record twice would
    // treat a managed object as an engine one.
    MonoObject* wrapper = PhysicsWrapperOf(hit.collider);
    memcpy(&hit.collider, &wrapper, sizeof(wrapper));
}

void ClearCollider(RaycastHit* hit)
{
    // Only the collider is reset; the other fields keep whatever the caller's record held. A null
    // record is accepted.
    if (hit != nullptr)
        hit->collider = nullptr;
}

MonoClass* PhysicsBuiltinClass(BuiltinClass entry)
{
    // Null while there is no script manager; callers pass that on, and HitLayoutMatches takes it
    // as "not known yet".
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// The engine's and the scripts' records must agree byte for byte; an
// assembly with another layout gets no hits rather than torn ones.
bool HitLayoutMatches(MonoClass* hitClass)
{
    // Zero means that the size has not been asked for. The answer is kept for later calls, so a
    // mismatch is normally logged once and not at every query. A null class leaves the zero in
    // place: that call reports no match, and a later call with a class does the check.
    static int checkedSize = 0;
    if (checkedSize == 0 && hitClass != nullptr)
    {
        checkedSize = ScriptClassArrayElementSize(hitClass);
        if (checkedSize != kHitSize)
            LogStringFormat(kLogModeError, 0, "RaycastHit is %d bytes in the scripts and %d in the engine",
                            checkedSize, kHitSize);
    }
    return checkedSize == kHitSize;
}

MonoArray* HitsToManagedArray(const PhysicsManager::HitList* hits)
{
    MonoClass* hitClass = PhysicsBuiltinClass(kBuiltinRaycastHit);
    // No list and a layout mismatch both come down to a count of zero, so the caller still asks
    // for an array of length zero. The layout test must come before the copy below, which relies
    // on equal element sizes.
    const int count = hits != nullptr && HitLayoutMatches(hitClass) ? (int)hits->size() : 0;
    MonoArray* array = ScriptArrayNew(hitClass, kHitSize, count);
    if (count == 0 || array == nullptr)
        return array;
    // The elements lie one after another in the array, so the whole list is copied as a single
    // block: 3 hits are 3 * kHitSize bytes. The copy still holds engine pointers, which the loop
    // then replaces one by one. Publishing in the array and not in the list leaves the manager's
    // own records untouched.
    RaycastHit* elements = static_cast<RaycastHit*>(ScriptArrayElementAddress(array, 0, kHitSize));
    memcpy(elements, hits->data(), (size_t)count * kHitSize);
    for (int i = 0; i < count; ++i)
        PublishCollider(elements[i]);
    return array;
}

// --- settings

void Physics_get_gravity(Vector3f* value)
{
    // Without a manager gravity reads as the zero vector, so the output is written on both paths.
    const PhysicsManager* manager = GetPhysicsManager();
    *value = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Physics_set_gravity(const Vector3f* value)
{
    // The value is dropped when there is no manager; nothing is kept for a later one.
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SetGravity(*value);
}

// Makes a getter and a setter from one name. The name is pasted after Get and Set as well, so it
// must be spelled exactly as in the manager's methods. Without a manager the getter gives 0 and
// the setter does nothing.
#define QORTA_PHYSICS_FLOAT_PROPERTY(Name)                                                                       \
    float Physics_get_##Name()                                                                                   \
    {                                                                                                            \
        const PhysicsManager* manager = GetPhysicsManager();                                                    \
        return manager != nullptr ? manager->Get##Name() : 0.0f;                                                 \
    }                                                                                                            \
    void Physics_set_##Name(float value)                                                                         \
    {                                                                                                            \
        if (PhysicsManager* manager = GetPhysicsManager())                                                       \
            manager->Set##Name(value);                                                                           \
    }
// This line yields Physics_get_MinPenetrationForPenalty and Physics_set_MinPenetrationForPenalty.
// The capital comes from the manager's method names; the table below maps them to the script's
// lower-case property.
QORTA_PHYSICS_FLOAT_PROPERTY(MinPenetrationForPenalty)
QORTA_PHYSICS_FLOAT_PROPERTY(BounceThreshold)
QORTA_PHYSICS_FLOAT_PROPERTY(SleepVelocity)
QORTA_PHYSICS_FLOAT_PROPERTY(SleepAngularVelocity)
QORTA_PHYSICS_FLOAT_PROPERTY(MaxAngularVelocity)
#undef QORTA_PHYSICS_FLOAT_PROPERTY

int Physics_get_solverIterationCount()
{
    // Written out by hand because the macro above handles float properties only.
    const PhysicsManager* manager = GetPhysicsManager();
    return manager != nullptr ? manager->GetSolverIterationCount() : 0;
}

void Physics_set_solverIterationCount(int value)
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SetSolverIterationCount(value);
}

// This property has no engine value behind it: it reads as 0 whatever was set, while scripts that
// use it still find both calls.
float Physics_get_penetrationPenaltyForce() { return 0.0f; }
void Physics_set_penetrationPenaltyForce(float) {}

// --- queries

MonoBoolean Physics_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, RaycastHit* hit, float distance,
                              int layerMask)
{
    // Done before any return, so that a miss, a short direction or an absent manager all leave a
    // null collider and not one from an earlier query.
    ClearCollider(hit);
    Vector3f normalized;
    PhysicsManager* manager = GetPhysicsManager();
    if (!PhysicsRayDirection(*direction, normalized) || manager == nullptr)
        return false;
    // The manager fills a local record, so a miss changes nothing but the collider in the script's
    // own.
    RaycastHit found;
    // The mask is a set of bits, and the cast keeps them all: -1 becomes 0xFFFFFFFF, every layer
    // bit set.
    if (!manager->Raycast(Ray(*origin, normalized), distance, found, (uint32_t)layerMask))
        return false;
    // Publish first, then copy: the script's record never holds an engine pointer.
    PublishCollider(found);
    memcpy(hit, &found, sizeof(found));
    return true;
}

MonoBoolean Physics_Internal_CapsuleCast(const Vector3f* point1, const Vector3f* point2, float radius,
                                  const Vector3f* direction, RaycastHit* hit, float distance, int layerMask)
{
    // The same order as in Physics_Internal_Raycast: clear, check, cast into a local, publish,
    // copy. Only the direction is normalised; both points and the radius go to the manager as
    // given.
    ClearCollider(hit);
    Vector3f normalized;
    PhysicsManager* manager = GetPhysicsManager();
    if (!PhysicsRayDirection(*direction, normalized) || manager == nullptr)
        return false;
    RaycastHit found;
    if (!manager->CapsuleCast(*point1, *point2, radius, normalized, distance, found, (uint32_t)layerMask))
        return false;
    PublishCollider(found);
    memcpy(hit, &found, sizeof(found));
    return true;
}

MonoBoolean Physics_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
{
    Vector3f normalized;
    PhysicsManager* manager = GetPhysicsManager();
    // The order of the operands matters: normalized has a value only once PhysicsRayDirection has
    // returned true, and the manager is used only after its null test.
    return PhysicsRayDirection(*direction, normalized) && manager != nullptr &&
           manager->RaycastTest(Ray(*origin, normalized), distance, (uint32_t)layerMask);
}

MonoArray* Physics_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
{
    Vector3f normalized;
    PhysicsManager* manager = GetPhysicsManager();
    // A refused query takes the same route as one without hits, with a null list standing for zero
    // elements, so scripts need no separate case.
    if (!PhysicsRayDirection(*direction, normalized) || manager == nullptr)
        return HitsToManagedArray(nullptr);
    // The manager returns its list by reference, and the hits are copied into a managed array
    // before this call ends, so the script holds nothing that belongs to the manager.
    return HitsToManagedArray(&manager->RaycastAll(Ray(*origin, normalized), distance, (uint32_t)layerMask));
}

MonoArray* Physics_CapsuleCastAll(const Vector3f* point1, const Vector3f* point2, float radius,
                                  const Vector3f* direction, float distance, int layerMask)
{
    Vector3f normalized;
    PhysicsManager* manager = GetPhysicsManager();
    // Follows Physics_RaycastAll: a null list stands for a query that was never made.
    if (!PhysicsRayDirection(*direction, normalized) || manager == nullptr)
        return HitsToManagedArray(nullptr);
    return HitsToManagedArray(
        &manager->CapsuleCastAll(*point1, *point2, radius, normalized, distance, (uint32_t)layerMask));
}

MonoArray* Physics_OverlapSphere(const Vector3f* center, float radius, int layerMask)
{
    MonoManager* scripting = MonoManagerPointer();
    // The element class is looked up before the manager is tested, because the empty array needs
    // it too.
    MonoClass* colliderClass = scripting != nullptr ? scripting->BuiltinClassAt(kClassCollider) : nullptr;
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        return ScriptArrayNew(colliderClass, sizeof(void*), 0);
    const PhysicsManager::ColliderList& colliders = manager->OverlapSphere(*center, radius, (uint32_t)layerMask);
    MonoArray* array = ScriptArrayNew(colliderClass, sizeof(void*), (int)colliders.size());
    // The null test in the loop condition covers an array that could not be made: no element is
    // written and null is returned. Elements are references to wrappers, not hit records, so each
    // is stored singly.
    for (size_t i = 0; i < colliders.size() && array != nullptr; ++i)
        ScriptArraySetElement4(array, (int)i, PhysicsWrapperOf(colliders[i]));
    return array;
}

MonoBoolean Physics_CheckSphere(const Vector3f* center, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManager();
    // There is no direction to check here; the absent manager is the one case answered without a
    // query, and it counts as "nothing touched".
    return manager != nullptr && manager->CheckSphere(*center, radius, (uint32_t)layerMask);
}

MonoBoolean Physics_CheckCapsule(const Vector3f* start, const Vector3f* end, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManager();
    return manager != nullptr && manager->CheckCapsule(*start, *end, radius, (uint32_t)layerMask);
}

// --- collision switches

void Physics_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, MonoBoolean ignore)
{
    // Both colliders must resolve before the manager is told anything. If the first fails, the
    // second is not even looked up.
    Collider* first = ScriptingObjectToChecked<Collider>(collider1, kClassCollider);
    if (first == nullptr)
        return;
    Collider* second = ScriptingObjectToChecked<Collider>(collider2, kClassCollider);
    if (second == nullptr)
        return;
    // MonoBoolean is a byte, so the comparison turns any non-zero value into true.
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->IgnoreCollision(first, second, ignore != 0);
}

void Physics_IgnoreLayerCollision(int layer1, int layer2, MonoBoolean ignore)
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->IgnoreLayerCollision(layer1, layer2, ignore != 0);
}

MonoBoolean Physics_GetIgnoreLayerCollision(int layer1, int layer2)
{
    const PhysicsManager* manager = GetPhysicsManager();
    // Without a manager no pair of layers counts as ignored.
    return manager != nullptr && manager->GetIgnoreLayerCollision(layer1, layer2);
}

// --- Collider and RaycastHit

MonoObject* Collider_get_attachedRigidbody(MonoObject* self)
{
    // Null has two sources here: the collider did not resolve, or it has no attached rigid body.
    Collider* collider = ScriptingObjectToChecked<Collider>(self, kClassCollider);
    return collider != nullptr ? PhysicsWrapperOf(collider->GetAttachedRigidbody()) : nullptr;
}

void RaycastHit_CalculateRaycastTexCoord(Vector2f* result, MonoObject* collider, const Vector2f* uv,
                                         const Vector3f* point, int face, int texcoord)
{
    *result = Vector2f(0.0f, 0.0f);
    *result = CalculateRaycastTexCoord(ScriptingObjectTo<Collider>(collider, kClassCollider), *uv, *point,
                                       (uint32_t)face, texcoord);
}

// Mono binds an internal call by its full name, so each string must match the managed declaration
// exactly, and the function's parameters must match that method's. Rows with an INTERNAL_ prefix
// take their vectors by address; the others pass numbers, booleans and object references directly.
const InternalCallRow kPhysicsRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_get_gravity", &Physics_get_gravity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_set_gravity", &Physics_set_gravity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::get_minPenetrationForPenalty", &Physics_get_MinPenetrationForPenalty),
    INTERNAL_CALL_ROW("QortaEngine.Physics::set_minPenetrationForPenalty", &Physics_set_MinPenetrationForPenalty),
    INTERNAL_CALL_ROW("QortaEngine.Physics::get_bounceThreshold", &Physics_get_BounceThreshold),
    INTERNAL_CALL_ROW("QortaEngine.Physics::set_bounceThreshold", &Physics_set_BounceThreshold),
    INTERNAL_CALL_ROW("QortaEngine.Physics::get_sleepVelocity", &Physics_get_SleepVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::set_sleepVelocity", &Physics_set_SleepVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::get_sleepAngularVelocity", &Physics_get_SleepAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::set_sleepAngularVelocity", &Physics_set_SleepAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::get_maxAngularVelocity", &Physics_get_MaxAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::set_maxAngularVelocity", &Physics_set_MaxAngularVelocity),
    INTERNAL_CALL_ROW("QortaEngine.Physics::get_solverIterationCount", &Physics_get_solverIterationCount),
    INTERNAL_CALL_ROW("QortaEngine.Physics::set_solverIterationCount", &Physics_set_solverIterationCount),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_Internal_Raycast", &Physics_Internal_Raycast),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", &Physics_Internal_CapsuleCast),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", &Physics_Internal_RaycastTest),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_RaycastAll),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_OverlapSphere", &Physics_OverlapSphere),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_CapsuleCastAll", &Physics_CapsuleCastAll),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_CheckSphere", &Physics_CheckSphere),
    INTERNAL_CALL_ROW("QortaEngine.Physics::INTERNAL_CALL_CheckCapsule", &Physics_CheckCapsule),
    INTERNAL_CALL_ROW("QortaEngine.Physics::get_penetrationPenaltyForce", &Physics_get_penetrationPenaltyForce),
    INTERNAL_CALL_ROW("QortaEngine.Physics::set_penetrationPenaltyForce", &Physics_set_penetrationPenaltyForce),
    INTERNAL_CALL_ROW("QortaEngine.Physics::IgnoreCollision", &Physics_IgnoreCollision),
    INTERNAL_CALL_ROW("QortaEngine.Physics::IgnoreLayerCollision", &Physics_IgnoreLayerCollision),
    INTERNAL_CALL_ROW("QortaEngine.Physics::GetIgnoreLayerCollision", &Physics_GetIgnoreLayerCollision),
    INTERNAL_CALL_ROW("QortaEngine.Collider::get_attachedRigidbody", &Collider_get_attachedRigidbody),
    INTERNAL_CALL_ROW("QortaEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord", &RaycastHit_CalculateRaycastTexCoord),
};
} // namespace

// The functions and the table have internal linkage, so this is the way for other code to reach
// them.
InternalCallGroup PhysicsBindingRows() { return MakeInternalCallGroup(kPhysicsRows); }
