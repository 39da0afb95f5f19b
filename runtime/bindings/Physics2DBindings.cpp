// Internal calls of the managed Physics2D class: the settings, collision
// ignoring and the queries in their three shapes (one hit into the caller's
// record, a new array of every hit, the caller's array filled). Hit records
// are copied whole; the collider word leaves as the collider's managed
// wrapper. A miss leaves the caller's record untouched; no hit gives an
// empty array, never null. None of these calls raises.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DQueries.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <cstring>

namespace
{
// The stride handed to the array helpers; an int because they take one.
const int kHit2DSize = (int)sizeof(RaycastHit2D);
// The records are copied bytewise between native and managed memory, so padding or an added field
// would shift what the script reads. With 4-byte pointers the size must be 32 + 4 = 36, with
// 8-byte ones 32 + 8 = 40.
static_assert(sizeof(RaycastHit2D) == 8 * sizeof(float) + sizeof(void*), "eight floats and the collider word");

// The shape in which managed code passes a ray by pointer: six floats, origin before direction.
// The order of the fields is part of that contract.
struct Ray3
{
    Vector3f origin;
    Vector3f direction;
};

// Swaps the native pointer for the managed wrapper in the same word. Afterwards hit.collider no
// longer points to a Collider2D and must not be used as one; running this twice on a record would
// take a wrapper for a native collider.
void PublishHit2D(RaycastHit2D& hit)
{
    MonoObject* wrapper = hit.collider != nullptr ? GetOrCreateManagedWrapper(hit.collider) : nullptr;
    // Copied as bytes because the field's type is a native pointer while the value is a managed
    // one; both have the same size.
    memcpy(&hit.collider, &wrapper, sizeof(wrapper));
}

// Gives null while there is no manager, in which case the null is passed on to ScriptArrayNew.
MonoClass* Hit2DClass()
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(kBuiltinRaycastHit2D) : nullptr;
}

// Algorithm of the single-hit form: the record is written only on a hit.
template<class Query>
void SingleHit2D(RaycastHit2D* out, Query query)
{
    // The query fills a local record with room for one hit. Only a result of 1 leads to the copy,
    // and the collider is published first, so the caller's record never holds a native pointer.
    RaycastHit2D hit;
    if (query(&hit, 1) == 1)
    {
        PublishHit2D(hit);
        memcpy(out, &hit, sizeof(hit));
    }
}

// The query runs to its end before the array is made, so the array can have the exact length. The
// query's own return value is not used; the list's size counts.
template<class Query>
MonoArray* AllHits2D(Query query)
{
    RaycastHit2DList hits;
    query(hits);
    MonoArray* array = ScriptArrayNew(Hit2DClass(), kHit2DSize, (int)hits.size());
    // An array without elements has no address for element 0, so it is returned as it is. A failed
    // allocation returns null by the same way.
    if (array == nullptr || hits.empty())
        return array;
    RaycastHit2D* elements = static_cast<RaycastHit2D*>(ScriptArrayElementAddress(array, 0, kHit2DSize));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // Publishing is done in the list, before the copy, so the managed array receives only
        // finished records.
        PublishHit2D(hits[i]);
        memcpy(&elements[i], &hits[i], sizeof(RaycastHit2D));
    }
    return array;
}

// The caller's array takes the records straight from the query.
template<class Query>
int NonAllocHits2D(MonoArray* results, Query query)
{
    // A null array counts as one with no room. In both cases the result is 0 and the query is not
    // run at all.
    const int capacity = results != nullptr ? ScriptArrayLength(results) : 0;
    if (capacity <= 0)
        return 0;
    RaycastHit2D* elements = static_cast<RaycastHit2D*>(ScriptArrayElementAddress(results, 0, kHit2DSize));
    // The capacity is the query's limit, and the loop below relies on the returned count staying
    // within it.
    const int count = query(elements, capacity);
    // Records are published in place. With room for 10 and 3 hits, the first 3 elements are
    // rewritten, the other 7 keep their old contents, and 3 is returned.
    for (int i = 0; i < count; ++i)
        PublishHit2D(elements[i]);
    return count;
}

// The null test that the overlap calls share: no collider found becomes a null reference for the
// script.
MonoObject* Collider2DWrapper(Collider2D* collider)
{
    return collider != nullptr ? GetOrCreateManagedWrapper(collider) : nullptr;
}

// The collider version of AllHits2D. The elements are references, not records, so they are stored
// one by one through the array helper instead of being copied as bytes.
template<class Query>
MonoArray* AllColliders2D(Query query)
{
    Collider2DList colliders;
    query(colliders);
    // An empty list needs no special case here: the array gets length 0 and the loop does not run.
    MonoArray* array = ScriptArrayNew(ManagedClassForClassID(kClassCollider2D), (int)sizeof(void*), (int)colliders.size());
    if (array == nullptr)
        return array;
    for (size_t i = 0; i < colliders.size(); ++i)
        ScriptArraySetElement4(array, (int)i, Collider2DWrapper(colliders[i]));
    return array;
}

// Unlike NonAllocHits2D, this collects the whole result in a list of its own first, so the query
// runs even when the script's array is null or empty.
template<class Query>
int NonAllocColliders2D(MonoArray* results, Query query)
{
    Collider2DList colliders;
    query(colliders);
    const int capacity = results != nullptr ? ScriptArrayLength(results) : 0;
    // With room for 4 and 7 colliders found, the first 4 are stored and 4 is returned, so a script
    // cannot tell a full array from one that was too small. Elements past the count keep their old
    // references.
    const int count = std::min(capacity, (int)colliders.size());
    for (int i = 0; i < count; ++i)
        ScriptArraySetElement4(results, i, Collider2DWrapper(colliders[(size_t)i]));
    return count;
}

// The settings may be absent; callers test the pointer, read zero in that case and drop writes.
Physics2DSettings* Settings2D() { return Physics2DSettingsInstance(); }

// Settings.
#define SETTINGS2D_PROPERTY(NAME, TYPE, GETTER, SETTER)                 \
    TYPE Physics2D_get_##NAME()                                         \
    {                                                                   \
        Physics2DSettings* settings = Settings2D();                     \
        return settings != nullptr ? (TYPE)settings->GETTER() : TYPE(); \
    }                                                                   \
    void Physics2D_set_##NAME(TYPE value)                               \
    {                                                                   \
        if (Physics2DSettings* settings = Settings2D())                 \
            settings->SETTER(value);                                    \
    }
// Flags cross as int32_t and are made exact both ways: storing 5 passes true to the setter, and
// reading a set flag returns 1. In the getter, && binds tighter than ?:, so a missing instance
// gives 0.
#define SETTINGS2D_FLAG(NAME, GETTER, SETTER)                           \
    int32_t Physics2D_get_##NAME()                                      \
    {                                                                   \
        Physics2DSettings* settings = Settings2D();                     \
        return settings != nullptr && settings->GETTER() ? 1 : 0;       \
    }                                                                   \
    void Physics2D_set_##NAME(int32_t value)                            \
    {                                                                   \
        if (Physics2DSettings* settings = Settings2D())                 \
            settings->SETTER(value != 0);                               \
    }
// Each line defines a pair of functions: this one makes Physics2D_get_velocityIterations and
// Physics2D_set_velocityIterations, which PROPERTY_ROWS later finds by the same name.
// deleteStopsCallbacks and changeStopsCallbacks use the same getter and setter, so they are two
// names for one setting, and writing either changes both.
SETTINGS2D_PROPERTY(velocityIterations, int32_t, GetVelocityIterations, SetVelocityIterations)
SETTINGS2D_PROPERTY(positionIterations, int32_t, GetPositionIterations, SetPositionIterations)
SETTINGS2D_FLAG(raycastsHitTriggers, GetRaycastsHitTriggers, SetRaycastsHitTriggers)
SETTINGS2D_FLAG(raycastsStartInColliders, GetRaycastsStartInColliders, SetRaycastsStartInColliders)
SETTINGS2D_FLAG(deleteStopsCallbacks, GetChangeStopsCallbacks, SetChangeStopsCallbacks)
SETTINGS2D_FLAG(changeStopsCallbacks, GetChangeStopsCallbacks, SetChangeStopsCallbacks)
SETTINGS2D_PROPERTY(velocityThreshold, float, GetVelocityThreshold, SetVelocityThreshold)
SETTINGS2D_PROPERTY(maxLinearCorrection, float, GetMaxLinearCorrection, SetMaxLinearCorrection)
SETTINGS2D_PROPERTY(maxAngularCorrection, float, GetMaxAngularCorrection, SetMaxAngularCorrection)
SETTINGS2D_PROPERTY(maxTranslationSpeed, float, GetMaxTranslationSpeed, SetMaxTranslationSpeed)
SETTINGS2D_PROPERTY(maxRotationSpeed, float, GetMaxRotationSpeed, SetMaxRotationSpeed)
SETTINGS2D_PROPERTY(minPenetrationForPenalty, float, GetMinPenetrationForPenalty, SetMinPenetrationForPenalty)
SETTINGS2D_PROPERTY(baumgarteScale, float, GetBaumgarteScale, SetBaumgarteScale)
SETTINGS2D_PROPERTY(baumgarteTOIScale, float, GetBaumgarteTimeOfImpactScale, SetBaumgarteTimeOfImpactScale)
SETTINGS2D_PROPERTY(timeToSleep, float, GetTimeToSleep, SetTimeToSleep)
SETTINGS2D_PROPERTY(linearSleepTolerance, float, GetLinearSleepTolerance, SetLinearSleepTolerance)
SETTINGS2D_PROPERTY(angularSleepTolerance, float, GetAngularSleepTolerance, SetAngularSleepTolerance)

void Physics2D_get_gravity(Vector2f* value)
{
    // Gravity is a struct passed by pointer, which the property macro does not handle, so it is
    // written by hand. Without settings the caller's vector is left as it was.
    if (Physics2DSettings* settings = Settings2D())
        *value = settings->GetGravity();
}
void Physics2D_set_gravity(const Vector2f* value)
{
    // The vector is read only when there are settings to receive it.
    if (Physics2DSettings* settings = Settings2D())
        settings->SetGravity(*value);
}

// Collision switches.
void Physics2D_IgnoreCollision(MonoObject* a, MonoObject* b, int32_t ignore)
{
    // The manager is tested before the handles are looked up. The lookup is the plain
    // ScriptingObjectTo, not a checked one, in keeping with the rule that these calls do not
    // raise; what it returns goes straight to the manager.
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager != nullptr)
        manager->IgnoreCollision(ScriptingObjectTo<Collider2D>(a, kClassCollider2D),
                                 ScriptingObjectTo<Collider2D>(b, kClassCollider2D), ignore != 0);
}
int32_t Physics2D_GetIgnoreCollision(MonoObject* a, MonoObject* b)
{
    Physics2DManager* manager = GetPhysics2DManager();
    // Without a manager the answer is 0, as for a pair that is not ignored, and the short circuit
    // skips both lookups.
    return manager != nullptr && manager->GetIgnoreCollision(ScriptingObjectTo<Collider2D>(a, kClassCollider2D),
                                                             ScriptingObjectTo<Collider2D>(b, kClassCollider2D))
               ? 1
               : 0;
}
void Physics2D_IgnoreLayerCollision(int32_t layer1, int32_t layer2, int32_t ignore)
{
    // Layer pairs belong to the settings, whereas collider pairs belong to the manager. The layer
    // numbers are passed on unchanged, with no range test at this level.
    if (Physics2DSettings* settings = Settings2D())
        settings->IgnoreLayerCollision(layer1, layer2, ignore != 0);
}
int32_t Physics2D_GetIgnoreLayerCollision(int32_t layer1, int32_t layer2)
{
    Physics2DSettings* settings = Settings2D();
    // Missing settings read as layers that do collide.
    return settings != nullptr && settings->GetIgnoreLayerCollision(layer1, layer2) ? 1 : 0;
}

using namespace Physics2DQueries;

// Casts.
void Physics2D_Internal_Linecast(const Vector2f* start, const Vector2f* end, int32_t mask, float minDepth, float maxDepth,
                                 RaycastHit2D* out)
{
    // The lambda may capture by reference because SingleHit2D runs it before returning. The plain
    // name Linecast reaches the query of that name through the using directive above; the size it
    // receives from the helper is 1.
    SingleHit2D(out, [&](RaycastHit2D* hits, int size) { return Linecast(*start, *end, mask, minDepth, maxDepth, hits, size); });
}
MonoArray* Physics2D_LinecastAll(const Vector2f* start, const Vector2f* end, int32_t mask, float minDepth, float maxDepth)
{
    // The list form is a query of its own, LinecastAll, with no limit on the number of hits.
    return AllHits2D([&](RaycastHit2DList& hits) { return LinecastAll(*start, *end, mask, minDepth, maxDepth, hits); });
}
int32_t Physics2D_LinecastNonAlloc(const Vector2f* start, const Vector2f* end, MonoArray* results, int32_t mask,
                                   float minDepth, float maxDepth)
{
    // Uses the same Linecast as the single form, only with the script array's length as the limit
    // instead of 1.
    return NonAllocHits2D(results, [&](RaycastHit2D* hits, int size) {
        return Linecast(*start, *end, mask, minDepth, maxDepth, hits, size);
    });
}

// The pointers are dereferenced inside the lambda, so the origin and direction must be valid; the
// other arguments arrive by value.
void Physics2D_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance, int32_t mask,
                                float minDepth, float maxDepth, RaycastHit2D* out)
{
    SingleHit2D(out, [&](RaycastHit2D* hits, int size) {
        return Raycast(*origin, *direction, distance, mask, minDepth, maxDepth, hits, size);
    });
}
MonoArray* Physics2D_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance, int32_t mask,
                                float minDepth, float maxDepth)
{
    // The arguments keep the order of the single form; only the destination changes, from a
    // bounded buffer to a growing list.
    return AllHits2D([&](RaycastHit2DList& hits) {
        return RaycastAll(*origin, *direction, distance, mask, minDepth, maxDepth, hits);
    });
}
// The results array stands before the distance here, while the query takes the distance right
// after the direction. The parameter order follows the managed declaration, so the two lists must
// not be aligned with each other.
int32_t Physics2D_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, MonoArray* results, float distance,
                                  int32_t mask, float minDepth, float maxDepth)
{
    return NonAllocHits2D(results, [&](RaycastHit2D* hits, int size) {
        return Raycast(*origin, *direction, distance, mask, minDepth, maxDepth, hits, size);
    });
}

void Physics2D_Internal_CircleCast(const Vector2f* origin, float radius, const Vector2f* direction, float distance,
                                   int32_t mask, float minDepth, float maxDepth, RaycastHit2D* out)
{
    // The radius sits between origin and direction in the managed call and in the query alike.
    SingleHit2D(out, [&](RaycastHit2D* hits, int size) {
        return CircleCast(*origin, radius, *direction, distance, mask, minDepth, maxDepth, hits, size);
    });
}
MonoArray* Physics2D_CircleCastAll(const Vector2f* origin, float radius, const Vector2f* direction, float distance,
                                   int32_t mask, float minDepth, float maxDepth)
{
    return AllHits2D([&](RaycastHit2DList& hits) {
        return CircleCastAll(*origin, radius, *direction, distance, mask, minDepth, maxDepth, hits);
    });
}
int32_t Physics2D_CircleCastNonAlloc(const Vector2f* origin, float radius, const Vector2f* direction, MonoArray* results,
                                     float distance, int32_t mask, float minDepth, float maxDepth)
{
    // As with the ray, the array moves ahead of the distance in the parameters but is not part of
    // the query's arguments.
    return NonAllocHits2D(results, [&](RaycastHit2D* hits, int size) {
        return CircleCast(*origin, radius, *direction, distance, mask, minDepth, maxDepth, hits, size);
    });
}

void Physics2D_Internal_BoxCast(const Vector2f* origin, const Vector2f* boxSize, float angle, const Vector2f* direction,
                                float distance, int32_t mask, float minDepth, float maxDepth, RaycastHit2D* out)
{
    // The angle is passed to the query as the script gave it; no unit conversion takes place here.
    SingleHit2D(out, [&](RaycastHit2D* hits, int size) {
        return BoxCast(*origin, *boxSize, angle, *direction, distance, mask, minDepth, maxDepth, hits, size);
    });
}
MonoArray* Physics2D_BoxCastAll(const Vector2f* origin, const Vector2f* boxSize, float angle, const Vector2f* direction,
                                float distance, int32_t mask, float minDepth, float maxDepth)
{
    // Hits arrive in the order BoxCastAll puts them in the list; nothing is sorted on the way to
    // the managed array.
    return AllHits2D([&](RaycastHit2DList& hits) {
        return BoxCastAll(*origin, *boxSize, angle, *direction, distance, mask, minDepth, maxDepth, hits);
    });
}
int32_t Physics2D_BoxCastNonAlloc(const Vector2f* origin, const Vector2f* boxSize, float angle, const Vector2f* direction,
                                  MonoArray* results, float distance, int32_t mask, float minDepth, float maxDepth)
{
    // An array with no room skips the whole cast, so the call costs almost nothing then.
    return NonAllocHits2D(results, [&](RaycastHit2D* hits, int size) {
        return BoxCast(*origin, *boxSize, angle, *direction, distance, mask, minDepth, maxDepth, hits, size);
    });
}

void Physics2D_Internal_GetRayIntersection(const Ray3* ray, float distance, int32_t mask, RaycastHit2D* out)
{
    // The ray is three-dimensional and carries its own depth, so this family takes no minimum and
    // maximum depth.
    SingleHit2D(out, [&](RaycastHit2D* hits, int size) {
        return GetRayIntersection(ray->origin, ray->direction, distance, mask, hits, size);
    });
}
MonoArray* Physics2D_GetRayIntersectionAll(const Ray3* ray, float distance, int32_t mask)
{
    return AllHits2D([&](RaycastHit2DList& hits) {
        return GetRayIntersectionAll(ray->origin, ray->direction, distance, mask, hits);
    });
}
int32_t Physics2D_GetRayIntersectionNonAlloc(const Ray3* ray, MonoArray* results, float distance, int32_t mask)
{
    // Shares GetRayIntersection with the single form; the two differ only in the room they offer.
    return NonAllocHits2D(results, [&](RaycastHit2D* hits, int size) {
        return GetRayIntersection(ray->origin, ray->direction, distance, mask, hits, size);
    });
}

// Overlaps.
MonoObject* Physics2D_OverlapPoint(const Vector2f* point, int32_t mask, float minDepth, float maxDepth)
{
    // The single form returns the collider itself instead of filling a record, so a miss is seen
    // as a null reference.
    return Collider2DWrapper(OverlapPoint(*point, mask, minDepth, maxDepth));
}
MonoArray* Physics2D_OverlapPointAll(const Vector2f* point, int32_t mask, float minDepth, float maxDepth)
{
    return AllColliders2D([&](Collider2DList& list) { return OverlapPointAll(*point, mask, minDepth, maxDepth, list); });
}
int32_t Physics2D_OverlapPointNonAlloc(const Vector2f* point, MonoArray* results, int32_t mask, float minDepth,
                                       float maxDepth)
{
    // Runs the same OverlapPointAll as the array form, and the helper cuts the result to the room
    // there is. It saves the managed allocation, not the work of the query.
    return NonAllocColliders2D(results,
                               [&](Collider2DList& list) { return OverlapPointAll(*point, mask, minDepth, maxDepth, list); });
}
MonoObject* Physics2D_OverlapCircle(const Vector2f* point, float radius, int32_t mask, float minDepth, float maxDepth)
{
    // OverlapCircle yields one collider at most; the circle needs no direction or distance, as
    // nothing is moved.
    return Collider2DWrapper(OverlapCircle(*point, radius, mask, minDepth, maxDepth));
}
MonoArray* Physics2D_OverlapCircleAll(const Vector2f* point, float radius, int32_t mask, float minDepth, float maxDepth)
{
    return AllColliders2D(
        [&](Collider2DList& list) { return OverlapCircleAll(*point, radius, mask, minDepth, maxDepth, list); });
}
int32_t Physics2D_OverlapCircleNonAlloc(const Vector2f* point, float radius, MonoArray* results, int32_t mask,
                                        float minDepth, float maxDepth)
{
    // The radius comes before the results array in the parameters, the array before the mask; the
    // order must stay that of the managed declaration.
    return NonAllocColliders2D(
        results, [&](Collider2DList& list) { return OverlapCircleAll(*point, radius, mask, minDepth, maxDepth, list); });
}
MonoObject* Physics2D_OverlapArea(const Vector2f* a, const Vector2f* b, int32_t mask, float minDepth, float maxDepth)
{
    // The two points are handed over as they come, without being sorted into a lower and an upper
    // one here.
    return Collider2DWrapper(OverlapArea(*a, *b, mask, minDepth, maxDepth));
}
MonoArray* Physics2D_OverlapAreaAll(const Vector2f* a, const Vector2f* b, int32_t mask, float minDepth, float maxDepth)
{
    return AllColliders2D([&](Collider2DList& list) { return OverlapAreaAll(*a, *b, mask, minDepth, maxDepth, list); });
}
int32_t Physics2D_OverlapAreaNonAlloc(const Vector2f* a, const Vector2f* b, MonoArray* results, int32_t mask,
                                      float minDepth, float maxDepth)
{
    // OverlapAreaAll fills the helper's list, so the script's array is touched only after the
    // query has ended.
    return NonAllocColliders2D(results,
                               [&](Collider2DList& list) { return OverlapAreaAll(*a, *b, mask, minDepth, maxDepth, list); });
}

// NAME must be a string literal, since it is joined to the class prefix by literal concatenation:
// "get_" and "timeToSleep" end up in one string.
#define ROW(NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine.Physics2D::" NAME, &FUNCTION)
// Depends on the naming of the settings macros: PROPERTY_ROWS(timeToSleep) looks for
// Physics2D_get_timeToSleep and its set_ twin, and a missing one stops the build.
#define PROPERTY_ROWS(NAME) ROW("get_" #NAME, Physics2D_get_##NAME), ROW("set_" #NAME, Physics2D_set_##NAME)
// CAST_ROWS(Raycast) makes three rows: INTERNAL_CALL_Internal_Raycast, INTERNAL_CALL_RaycastAll
// and INTERNAL_CALL_RaycastNonAlloc. Only the first has the inner Internal_, and it is the one
// that fills a record.
#define CAST_ROWS(KIND)                                                                              \
    ROW("INTERNAL_CALL_Internal_" #KIND, Physics2D_Internal_##KIND), ROW("INTERNAL_CALL_" #KIND "All", \
                                                                         Physics2D_##KIND##All),     \
        ROW("INTERNAL_CALL_" #KIND "NonAlloc", Physics2D_##KIND##NonAlloc)
// Same three shapes, but the single form has no Internal_ in either name, because it returns its
// collider directly; hence a macro apart from CAST_ROWS.
#define OVERLAP_ROWS(KIND)                                                                         \
    ROW("INTERNAL_CALL_" #KIND, Physics2D_##KIND), ROW("INTERNAL_CALL_" #KIND "All", Physics2D_##KIND##All), \
        ROW("INTERNAL_CALL_" #KIND "NonAlloc", Physics2D_##KIND##NonAlloc)

// Gravity has rows of its own because its names begin with INTERNAL_. The four collision switches
// take only plain arguments and are bound without a prefix.
const InternalCallRow kPhysics2DRows[] = {
    PROPERTY_ROWS(velocityIterations),
    PROPERTY_ROWS(positionIterations),
    ROW("INTERNAL_get_gravity", Physics2D_get_gravity),
    ROW("INTERNAL_set_gravity", Physics2D_set_gravity),
    PROPERTY_ROWS(raycastsHitTriggers),
    PROPERTY_ROWS(raycastsStartInColliders),
    PROPERTY_ROWS(deleteStopsCallbacks),
    PROPERTY_ROWS(changeStopsCallbacks),
    PROPERTY_ROWS(velocityThreshold),
    PROPERTY_ROWS(maxLinearCorrection),
    PROPERTY_ROWS(maxAngularCorrection),
    PROPERTY_ROWS(maxTranslationSpeed),
    PROPERTY_ROWS(maxRotationSpeed),
    PROPERTY_ROWS(minPenetrationForPenalty),
    PROPERTY_ROWS(baumgarteScale),
    PROPERTY_ROWS(baumgarteTOIScale),
    PROPERTY_ROWS(timeToSleep),
    PROPERTY_ROWS(linearSleepTolerance),
    PROPERTY_ROWS(angularSleepTolerance),
    ROW("IgnoreCollision", Physics2D_IgnoreCollision),
    ROW("GetIgnoreCollision", Physics2D_GetIgnoreCollision),
    ROW("IgnoreLayerCollision", Physics2D_IgnoreLayerCollision),
    ROW("GetIgnoreLayerCollision", Physics2D_GetIgnoreLayerCollision),
    CAST_ROWS(Linecast),
    CAST_ROWS(Raycast),
    CAST_ROWS(CircleCast),
    CAST_ROWS(BoxCast),
    CAST_ROWS(GetRayIntersection),
    OVERLAP_ROWS(OverlapPoint),
    OVERLAP_ROWS(OverlapCircle),
    OVERLAP_ROWS(OverlapArea),
};
#undef ROW
#undef PROPERTY_ROWS
#undef CAST_ROWS
#undef OVERLAP_ROWS
} // namespace

// The row macros are gone by this point, but the table they built has static storage and outlives
// the call.
InternalCallGroup Physics2DBindingRows() { return MakeInternalCallGroup(kPhysics2DRows); }
