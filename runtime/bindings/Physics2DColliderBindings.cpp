// Internal calls of the managed 2D colliders: the base, the circle, box, edge
// and polygon shapes. Instance calls find their component with the checked
// lookup of their class; point arrays leave as new arrays of the built-in
// Vector2 class (empty, never null, for an empty path).
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/CircleCollider2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/PhysicsMaterial2D.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstring>
#include <vector>

namespace
{
// Converts a managed object into its native component of type T, or gives null when the lookup
// refuses it. T and classID describe the same class twice and the compiler does not compare them,
// so a mismatched pair would hand back a pointer of the wrong type. The macro below builds both
// from one name; the material calls at the end pass them by hand.
template<class T>
T* Collider2DSelf(MonoObject* self, ClassID classID)
{
    return ScriptingObjectToChecked<T>(self, classID);
}
// Declares the local `collider` from the `self` parameter of the enclosing function.
// COLLIDER2D_SELF(BoxCollider2D) pastes kClassBoxCollider2D, which keeps type and class ID in
// step. It expands to a declaration, so it works once per scope and the null test has to follow
// it.
#define COLLIDER2D_SELF(TYPE) TYPE* collider = Collider2DSelf<TYPE>(self, kClass##TYPE)

// Null stays null, so a collider without a body or material reads as null in managed code instead
// of asking for a wrapper of nothing.
MonoObject* Collider2DWrapperOf(Object* object) { return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr; }

// A new Vector2[] holding a copy of the points.
MonoArray* Vector2ArrayOf(const Vector2f* points, int count)
{
    // The Vector2 class comes from the manager's table of built-in classes, which is why the
    // manager is fetched on each call and tested before use.
    MonoManager* manager = MonoManagerPointer();
    MonoClass* vector2 = manager != nullptr ? manager->GetBuiltins().Class(kBuiltinVector2) : nullptr;
    MonoArray* array = ScriptArrayNew(vector2, (int)sizeof(Vector2f), count);
    // With a count of 0 there is no element whose address could be taken, and `points` may be
    // null, as in the call for a polygon without paths. The null test covers an array that could
    // not be created. The raw copy relies on Vector2f having the same layout as a managed Vector2
    // element.
    if (array != nullptr && count > 0)
        memcpy(ScriptArrayElementAddress(array, 0, (int)sizeof(Vector2f)), points, (size_t)count * sizeof(Vector2f));
    return array;
}

// The elements of a Vector2[]; empty for null.
std::vector<Vector2f> PointsOf(MonoArray* array)
{
    // A null array and an array of length 0 both end as an empty vector, so the setters that call
    // this cannot tell them apart.
    const int count = array != nullptr ? ScriptArrayLength(array) : 0;
    // The vector is sized before the copy because memcpy writes straight into its storage. The
    // result is a native copy, so the setters no longer depend on the managed array once this
    // returns.
    std::vector<Vector2f> points((size_t)count);
    if (count > 0)
        memcpy(points.data(), ScriptArrayElementAddress(array, 0, (int)sizeof(Vector2f)), (size_t)count * sizeof(Vector2f));
    return points;
}

// Collider2D.
int32_t Collider2D_get_isTrigger(MonoObject* self)
{
    COLLIDER2D_SELF(Collider2D);
    return collider != nullptr ? collider->GetIsTrigger() : 0;
}
void Collider2D_set_isTrigger(MonoObject* self, int32_t value)
{
    COLLIDER2D_SELF(Collider2D);
    // Any nonzero word counts as true, so 2 sets the trigger flag just as 1 does.
    if (collider != nullptr)
        collider->SetIsTrigger(value != 0);
}
MonoObject* Collider2D_get_attachedRigidbody(MonoObject* self)
{
    COLLIDER2D_SELF(Collider2D);
    return collider != nullptr ? Collider2DWrapperOf(collider->GetAttachedRigidbody()) : nullptr;
}
int32_t Collider2D_get_shapeCount(MonoObject* self)
{
    COLLIDER2D_SELF(Collider2D);
    // Counts the fixtures the collider holds at this moment, not its points or paths.
    return collider != nullptr ? (int32_t)collider->GetFixtures().size() : 0;
}
void Collider2D_get_bounds(MonoObject* self, Collider2DBounds* value)
{
    COLLIDER2D_SELF(Collider2D);
    // The result goes out through the pointer because it is a struct. After a failed lookup
    // nothing is written and the caller's variable keeps its former contents.
    if (collider != nullptr)
        *value = collider->GetBounds();
}
int32_t Collider2D_get_errorState(MonoObject* self)
{
    COLLIDER2D_SELF(Collider2D);
    return collider != nullptr ? collider->GetErrorState() : 0;
}
int32_t Collider2D_OverlapPoint(MonoObject* self, const Vector2f* point)
{
    COLLIDER2D_SELF(Collider2D);
    // The short circuit keeps a null collider from being used, and the conditional turns the
    // answer into exactly 1 or 0 for the managed side.
    return collider != nullptr && collider->OverlapPoint(*point) ? 1 : 0;
}
MonoObject* Collider2D_get_sharedMaterial(MonoObject* self)
{
    COLLIDER2D_SELF(Collider2D);
    // The collider holds its material as a reference that must be resolved to a pointer first. If
    // that gives null, the managed caller receives null.
    return collider != nullptr ? Collider2DWrapperOf(collider->GetSharedMaterial().Resolve()) : nullptr;
}
void Collider2D_set_sharedMaterial(MonoObject* self, MonoObject* value)
{
    COLLIDER2D_SELF(Collider2D);
    // The material is handed over as a PPtr built from the instance ID, not as a native pointer,
    // so this call does not itself look the material up or check its class.
    if (collider != nullptr)
        collider->SetSharedMaterial(PPtr<PhysicsMaterial2D>(ScriptingObjectToInstanceID(value)));
}

// CircleCollider2D and BoxCollider2D.
void CircleCollider2D_get_center(MonoObject* self, Vector2f* value)
{
    COLLIDER2D_SELF(CircleCollider2D);
    // As with the other struct getters here, `value` is written only when the lookup succeeds.
    if (collider != nullptr)
        *value = collider->GetCenter();
}
void CircleCollider2D_set_center(MonoObject* self, const Vector2f* value)
{
    COLLIDER2D_SELF(CircleCollider2D);
    if (collider != nullptr)
        collider->SetCenter(*value);
}
float CircleCollider2D_get_radius(MonoObject* self)
{
    COLLIDER2D_SELF(CircleCollider2D);
    return collider != nullptr ? collider->GetRadius() : 0.0f;
}
void CircleCollider2D_set_radius(MonoObject* self, float value)
{
    COLLIDER2D_SELF(CircleCollider2D);
    if (collider != nullptr)
        collider->SetRadius(value);
}
void BoxCollider2D_get_center(MonoObject* self, Vector2f* value)
{
    COLLIDER2D_SELF(BoxCollider2D);
    // Circle and box each have their own center calls, since each lookup asks for its own class
    // ID.
    if (collider != nullptr)
        *value = collider->GetCenter();
}
void BoxCollider2D_set_center(MonoObject* self, const Vector2f* value)
{
    COLLIDER2D_SELF(BoxCollider2D);
    if (collider != nullptr)
        collider->SetCenter(*value);
}
void BoxCollider2D_get_size(MonoObject* self, Vector2f* value)
{
    COLLIDER2D_SELF(BoxCollider2D);
    if (collider != nullptr)
        *value = collider->GetSize();
}
void BoxCollider2D_set_size(MonoObject* self, const Vector2f* value)
{
    COLLIDER2D_SELF(BoxCollider2D);
    if (collider != nullptr)
        collider->SetSize(*value);
}

// EdgeCollider2D.
void EdgeCollider2D_Reset(MonoObject* self)
{
    COLLIDER2D_SELF(EdgeCollider2D);
    if (collider != nullptr)
        collider->ResetToDefaults();
}
int32_t EdgeCollider2D_get_edgeCount(MonoObject* self)
{
    COLLIDER2D_SELF(EdgeCollider2D);
    return collider != nullptr ? collider->GetEdgeCount() : 0;
}
int32_t EdgeCollider2D_get_pointCount(MonoObject* self)
{
    COLLIDER2D_SELF(EdgeCollider2D);
    return collider != nullptr ? collider->GetPointCount() : 0;
}
MonoArray* EdgeCollider2D_get_points(MonoObject* self)
{
    COLLIDER2D_SELF(EdgeCollider2D);
    // A failed lookup gives null, while an edge collider without points gives an empty array.
    if (collider == nullptr)
        return nullptr;
    // The pointer and the count come from two separate calls, and the copy reads exactly that many
    // elements, so GetPointCount has to agree with the length of GetPoints. The pointer is used
    // only within this expression.
    return Vector2ArrayOf(collider->GetPoints().data(), collider->GetPointCount());
}
void EdgeCollider2D_set_points(MonoObject* self, MonoArray* value)
{
    COLLIDER2D_SELF(EdgeCollider2D);
    if (collider == nullptr)
        return;
    const std::vector<Vector2f> points = PointsOf(value);
    // A refused point list is reported in the log and raises no exception, so the managed
    // assignment returns normally even when SetPoints answers false.
    if (!collider->SetPoints(points.data(), (int)points.size()))
        LogString(kLogModeError, "Invalid points assigned to 2D edge collider.");
}

// PolygonCollider2D.
MonoArray* PolygonCollider2D_get_points(MonoObject* self)
{
    COLLIDER2D_SELF(PolygonCollider2D);
    if (collider == nullptr)
        return nullptr;
    const Polygon2D& polygon = collider->GetPolygon();
    // Path 0 may be read only if the polygon has at least one path. Without any, the result is an
    // empty array. Further paths are not part of this property; GetPath returns them by index.
    if (polygon.GetPathCount() == 0)
        return Vector2ArrayOf(nullptr, 0);
    return Vector2ArrayOf(polygon.GetPath(0).data(), (int)polygon.GetPath(0).size());
}
void PolygonCollider2D_set_points(MonoObject* self, MonoArray* value)
{
    COLLIDER2D_SELF(PolygonCollider2D);
    if (collider == nullptr)
        return;
    const std::vector<Vector2f> points = PointsOf(value);
    // The polygon is edited in place and OnPolygonChanged follows once the edit is complete. The
    // other polygon setters keep the same order; a new one that left out the second call would
    // change the points without telling the collider.
    collider->GetPolygonForEdit().SetOnePath(points.data(), (int)points.size());
    collider->OnPolygonChanged();
}
MonoArray* PolygonCollider2D_GetPath(MonoObject* self, int32_t index)
{
    COLLIDER2D_SELF(PolygonCollider2D);
    if (collider == nullptr)
        return nullptr;
    const Polygon2D& polygon = collider->GetPolygon();
    // Valid indices run from 0 to the path count minus one. With two paths, 0 and 1 are returned,
    // -1 raises the first message and 2 the second. Both tests come before the path is fetched.
    if (index < 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Path %d does not exist; negative path index is invalid.", index),
                                      nullptr);
    if (index >= polygon.GetPathCount())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Path %d does not exist.", index), nullptr);
    const Polygon2D::Path& path = polygon.GetPath(index);
    return Vector2ArrayOf(path.data(), (int)path.size());
}
// The negative index is refused before the collider is looked up.
void PolygonCollider2D_SetPath(MonoObject* self, int32_t index, MonoArray* value)
{
    // With index -1 on a destroyed collider the caller therefore gets the argument exception,
    // since the lookup never runs. GetPath does it the other way round: it looks up first and then
    // checks the index.
    if (index < 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Path %d does not exist; negative path index is invalid.", index));
    COLLIDER2D_SELF(PolygonCollider2D);
    if (collider == nullptr)
        return;
    const std::vector<Vector2f> points = PointsOf(value);
    // Unlike GetPath, an index at or beyond the path count is not refused here but goes to the
    // polygon's SetPath as it is. A null array arrives as an empty path.
    collider->GetPolygonForEdit().SetPath(index, Polygon2D::Path(points.begin(), points.end()));
    collider->OnPolygonChanged();
}
int32_t PolygonCollider2D_get_pathCount(MonoObject* self)
{
    COLLIDER2D_SELF(PolygonCollider2D);
    return collider != nullptr ? collider->GetPolygon().GetPathCount() : 0;
}
void PolygonCollider2D_set_pathCount(MonoObject* self, int32_t value)
{
    COLLIDER2D_SELF(PolygonCollider2D);
    if (collider == nullptr)
        return;
    // Changing the number of paths is an edit like any other, so the collider is notified
    // afterwards.
    collider->GetPolygonForEdit().SetPathCount(value);
    collider->OnPolygonChanged();
}
int32_t PolygonCollider2D_GetTotalPointCount(MonoObject* self)
{
    COLLIDER2D_SELF(PolygonCollider2D);
    if (collider == nullptr)
        return 0;
    // Sums the points over every path: paths of 4 and 3 points give 7. A polygon without paths
    // gives 0.
    int32_t total = 0;
    for (int i = 0; i < collider->GetPolygon().GetPathCount(); ++i)
        total += (int32_t)collider->GetPolygon().GetPath(i).size();
    return total;
}
// The arguments are checked before the collider is looked up.
void PolygonCollider2D_CreatePrimitive(MonoObject* self, int32_t sides, const Vector2f* scale, const Vector2f* offset)
{
    // Three is the smallest number of sides that passes. A refusal is logged and leaves the
    // collider as it was.
    if (sides <= 2)
    {
        LogString(kLogModeError, "Cannot create a 2D polygon primitive collider with less than two sides.");
        return;
    }
    // Written as a negated "greater than" so that NaN is refused too: every comparison with NaN is
    // false, whereas a plain `<= 0` test would let it through. Both axes must pass, so a scale of
    // (1, 0) is refused.
    if (!(scale->x > 0.0f) || !(scale->y > 0.0f))
    {
        LogString(kLogModeError, "Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return;
    }
    COLLIDER2D_SELF(PolygonCollider2D);
    if (collider != nullptr)
        collider->CreatePrimitive(sides, *scale, *offset);
}

// PhysicsMaterial2D.
float PhysicsMaterial2D_get_bounciness(MonoObject* self)
{
    // The material is no collider, but the same lookup template serves it. The macro is not used
    // because it would name the local `collider`.
    PhysicsMaterial2D* material = Collider2DSelf<PhysicsMaterial2D>(self, kClassPhysicsMaterial2D);
    return material != nullptr ? material->GetBounciness() : 0.0f;
}
void PhysicsMaterial2D_set_bounciness(MonoObject* self, float value)
{
    if (PhysicsMaterial2D* material = Collider2DSelf<PhysicsMaterial2D>(self, kClassPhysicsMaterial2D))
        material->SetBounciness(value);
}
float PhysicsMaterial2D_get_friction(MonoObject* self)
{
    PhysicsMaterial2D* material = Collider2DSelf<PhysicsMaterial2D>(self, kClassPhysicsMaterial2D);
    return material != nullptr ? material->GetFriction() : 0.0f;
}
void PhysicsMaterial2D_set_friction(MonoObject* self, float value)
{
    if (PhysicsMaterial2D* material = Collider2DSelf<PhysicsMaterial2D>(self, kClassPhysicsMaterial2D))
        material->SetFriction(value);
}

// Adjacent string literals join at compile time, so a row for Collider2D and "get_isTrigger"
// yields a name ending in "Collider2D::get_isTrigger". The function name is given separately,
// which lets the managed name differ from the native one.
#define ROW(CLASS, NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine." #CLASS "::" NAME, &FUNCTION)
// Binds each managed name to its native function. The native signature must match the managed
// declaration. In this table the calls that pass vectors or bounds by pointer carry an INTERNAL_
// prefix. A function without a row is not offered to managed code.
const InternalCallRow kCollider2DRows[] = {
    ROW(Collider2D, "get_isTrigger", Collider2D_get_isTrigger),
    ROW(Collider2D, "set_isTrigger", Collider2D_set_isTrigger),
    ROW(Collider2D, "get_attachedRigidbody", Collider2D_get_attachedRigidbody),
    ROW(Collider2D, "get_shapeCount", Collider2D_get_shapeCount),
    ROW(Collider2D, "INTERNAL_get_bounds", Collider2D_get_bounds),
    ROW(Collider2D, "get_errorState", Collider2D_get_errorState),
    ROW(Collider2D, "INTERNAL_CALL_OverlapPoint", Collider2D_OverlapPoint),
    ROW(Collider2D, "get_sharedMaterial", Collider2D_get_sharedMaterial),
    ROW(Collider2D, "set_sharedMaterial", Collider2D_set_sharedMaterial),
    ROW(CircleCollider2D, "INTERNAL_get_center", CircleCollider2D_get_center),
    ROW(CircleCollider2D, "INTERNAL_set_center", CircleCollider2D_set_center),
    ROW(CircleCollider2D, "get_radius", CircleCollider2D_get_radius),
    ROW(CircleCollider2D, "set_radius", CircleCollider2D_set_radius),
    ROW(BoxCollider2D, "INTERNAL_get_center", BoxCollider2D_get_center),
    ROW(BoxCollider2D, "INTERNAL_set_center", BoxCollider2D_set_center),
    ROW(BoxCollider2D, "INTERNAL_get_size", BoxCollider2D_get_size),
    ROW(BoxCollider2D, "INTERNAL_set_size", BoxCollider2D_set_size),
    ROW(EdgeCollider2D, "Reset", EdgeCollider2D_Reset),
    ROW(EdgeCollider2D, "get_edgeCount", EdgeCollider2D_get_edgeCount),
    ROW(EdgeCollider2D, "get_pointCount", EdgeCollider2D_get_pointCount),
    ROW(EdgeCollider2D, "get_points", EdgeCollider2D_get_points),
    ROW(EdgeCollider2D, "set_points", EdgeCollider2D_set_points),
    ROW(PolygonCollider2D, "get_points", PolygonCollider2D_get_points),
    ROW(PolygonCollider2D, "set_points", PolygonCollider2D_set_points),
    ROW(PolygonCollider2D, "GetPath", PolygonCollider2D_GetPath),
    ROW(PolygonCollider2D, "SetPath", PolygonCollider2D_SetPath),
    ROW(PolygonCollider2D, "get_pathCount", PolygonCollider2D_get_pathCount),
    ROW(PolygonCollider2D, "set_pathCount", PolygonCollider2D_set_pathCount),
    ROW(PolygonCollider2D, "GetTotalPointCount", PolygonCollider2D_GetTotalPointCount),
    ROW(PolygonCollider2D, "INTERNAL_CALL_CreatePrimitive", PolygonCollider2D_CreatePrimitive),
    ROW(PhysicsMaterial2D, "get_bounciness", PhysicsMaterial2D_get_bounciness),
    ROW(PhysicsMaterial2D, "set_bounciness", PhysicsMaterial2D_set_bounciness),
    ROW(PhysicsMaterial2D, "get_friction", PhysicsMaterial2D_get_friction),
    ROW(PhysicsMaterial2D, "set_friction", PhysicsMaterial2D_set_friction),
};
#undef ROW
} // namespace

// The one function here visible outside the file. The table is a namespace-scope constant that
// lives as long as the program, so a group that refers to it stays valid.
InternalCallGroup Collider2DBindingRows() { return MakeInternalCallGroup(kCollider2DRows); }
