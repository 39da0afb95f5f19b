// Binding managed objects to engine objects for the script behaviours.
#include "runtime/scripting/ScriptInstanceWrappers.h"

#include "runtime/core/object/Object.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/ScriptingGlue.h"

// Links a managed object and an engine object both ways: the managed side gets the instance ID and
// native pointer, the engine side the wrapper, all under the object map lock. The lookup reuses an
// existing wrapper and otherwise creates one and links it here.
void AttachScriptInstance(MonoObject* instance, Object& object)
{
    LockObjectMap();
    ScriptObjectSetInstanceIDField(instance, object.GetInstanceID());
    ScriptObjectSetCachedPtr(instance, &object);
    Object::SetManagedWrapper(&object, ToScriptingObject(instance));
    UnlockObjectMap();
}

MonoObject* ScriptWrapperForObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObject* wrapper = object->GetManagedWrapper())
        return ToMonoObject(wrapper);
    // A behaviour's wrapper is its script instance, made with the script.
    if (object->IsDerivedFrom(kClassMonoBehaviour))
        return nullptr;
    // Climbs from the object's own class to its bases until one yields a managed object, stopping
    // short of the root class.
    for (ClassID classID = object->GetClassID(); classID != kClassIDNone && classID != kClassObject;
         classID = Object::BaseClassIDOf(classID))
    {
        MonoObject* wrapper = ScriptingObjectNewForClassID(classID);
        if (wrapper == nullptr)
            continue;
        AttachScriptInstance(wrapper, *object);
        return wrapper;
    }
    return nullptr;
}
