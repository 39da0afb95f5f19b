// BuildScriptCollision: the managed Collision and its ContactPoint array
// (point, normal, this collider, other collider: 40 bytes on 64-bit).
#include "runtime/physics/ScriptCollision.h"

#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsReports.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

namespace
{
// The managed ContactPoint, as its fields lie in memory.
struct ManagedContactPoint
{
    // The field order and sizes must match the managed struct, because BuildScriptCollision copies
    // whole values of this type into the managed array.
    Vector3f point;
    Vector3f normal;
    MonoObject* thisCollider;
    MonoObject* otherCollider;
};
static_assert(sizeof(ManagedContactPoint) == 24 + 2 * sizeof(void*));

MonoClass* ScriptCollisionClass(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    // Null while there is no manager yet; BuildScriptCollision passes that null on to its caller.
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

void SetCollisionField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
    // A field name the class lacks is skipped silently. Mono wants the address of the data for a
    // value-type field but the object pointer itself for a reference field, so the velocity goes
    // in as an address and the wrappers go in directly.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
        mono_field_set_value(object, field, value);
}

MonoObject* WrapperOrNull(Object* object) { return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr; }
} // namespace

MonoObject* BuildScriptCollision(const void* data)
{
    const ContactRecord& record = *static_cast<const ContactRecord*>(data);
    MonoClass* collisionClass = ScriptCollisionClass(kBuiltinCollision);
    MonoClass* pointClass = ScriptCollisionClass(kBuiltinContactPoint);
    // Both classes are checked before anything managed is created, so a failure leaves no
    // half-built object.
    if (collisionClass == nullptr || pointClass == nullptr)
        return nullptr;
    const int side = record.side;
    const ScriptCollisionView view = CollisionSeenBy(record, side);
    // A contact record without points gives an array of length 0. If the array itself is null, the
    // loop is skipped and m_Contacts is set to null.
    MonoArray* contacts = ScriptArrayNew(pointClass, sizeof(ManagedContactPoint), (int)record.points.size());
    for (size_t i = 0; i < record.points.size() && contacts != nullptr; ++i)
    {
        // The same side is used for the view and for each point, so the point's normal and
        // collider order agree with the body and collider set below.
        const ContactPointRecord seen = ContactPointSeenBy(record.points[i], side);
        ManagedContactPoint point{seen.point, seen.normal, WrapperOrNull(seen.colliders[0]),
                                  WrapperOrNull(seen.colliders[1])};
        void* slot = ScriptArrayElementAddress(contacts, (int)i, sizeof(ManagedContactPoint));
        // The value holds two object references, so it is stored through the collector's write
        // barrier; a plain memcpy would hide those references from a generational collector.
        mono_gc_wbarrier_value_copy(slot, &point, 1, pointClass);
    }
    MonoObject* collision = ScriptObjectNew(collisionClass);
    // A copy is needed because the view is const and the field setter takes a non-const pointer.
    Vector3f relative = view.relativeVelocity;
    SetCollisionField(collision, collisionClass, "m_RelativeVelocity", &relative);
    SetCollisionField(collision, collisionClass, "m_Rigidbody", WrapperOrNull(view.rigidbody));
    SetCollisionField(collision, collisionClass, "m_Collider", WrapperOrNull(view.collider));
    SetCollisionField(collision, collisionClass, "m_Contacts", contacts);
    return collision;
}
