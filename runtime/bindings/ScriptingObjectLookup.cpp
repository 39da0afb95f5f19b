// The lookups every binding file uses to reach the engine object behind a
// managed reference.
#include "runtime/bindings/ScriptingObjectLookup.h"

#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingGlue.h"

// Tries the cheapest source first: the cached pointer needs no lookup, and only without one is the
// ID resolved, which may load the object. classID takes part in that last step only.
Object* ScriptingObjectToObjectOfClass(MonoObject* reference, ClassID classID)
{
    if (reference == nullptr)
        return nullptr;
    // A wrapper without an ID never stood for an engine object, whatever its
    // pointer field holds.
    int instanceID = ScriptObjectInstanceIDField(reference);
    if (instanceID == 0)
        return nullptr;
    if (void* cached = ScriptObjectCachedPtr(reference))
        return static_cast<Object*>(cached);
    Object* object = PPtrResolve(instanceID);
    return object != nullptr && object->IsDerivedFrom(classID) ? object : nullptr;
}

// A null reference, a wrapper with ID 0, an ID that resolves to nothing and an object of another
// class all end in the same exception, so the script can't tell them apart.
Object* ScriptingObjectToObjectOfClassChecked(MonoObject* reference, ClassID classID)
{
    Object* object = ScriptingObjectToObjectOfClass(reference, classID);
    if (object == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowEmptyNullReferenceException(), nullptr);
    return object;
}

// These ask for the base class, so they suit calls that work on any engine object.
Object* ScriptingObjectToObject(MonoObject* reference) { return ScriptingObjectToObjectOfClass(reference, kClassObject); }
Object* ScriptingObjectToObjectChecked(MonoObject* reference) { return ScriptingObjectToObjectOfClassChecked(reference, kClassObject); }

// The typed lookups are defined here and not in the header because the downcast from Object needs
// the full class definitions, which the header only declares by name.
Qorta::GameObject* ScriptingObjectToGameObject(MonoObject* reference)
{
    return ScriptingObjectTo<Qorta::GameObject>(reference, kClassGameObject);
}
Qorta::GameObject* ScriptingObjectToGameObjectChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<Qorta::GameObject>(reference, kClassGameObject);
}

// Objects of classes derived from Component pass as well, since the class test asks for derivation
// and not for equality.
Qorta::Component* ManagedObjectToNative(MonoObject* reference)
{
    return ScriptingObjectTo<Qorta::Component>(reference, kClassComponent);
}
Qorta::Component* ManagedObjectToNativeOrThrow(MonoObject* reference)
{
    return ScriptingObjectToChecked<Qorta::Component>(reference, kClassComponent);
}

// The plain form suits optional arguments where null has a meaning; the checked form suits self
// and required arguments, and its caller must return at once on null.
Transform* ScriptingObjectToTransform(MonoObject* reference) { return ScriptingObjectTo<Transform>(reference, kClassTransform); }
Transform* ScriptingObjectToTransformChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<Transform>(reference, kClassTransform);
}

Behaviour* ScriptingObjectToBehaviour(MonoObject* reference) { return ScriptingObjectTo<Behaviour>(reference, kClassBehaviour); }
Behaviour* ScriptingObjectToBehaviourChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<Behaviour>(reference, kClassBehaviour);
}

MonoBehaviour* ScriptingObjectToMonoBehaviour(MonoObject* reference)
{
    return ScriptingObjectTo<MonoBehaviour>(reference, kClassMonoBehaviour);
}
// Null here means that an exception is pending, not merely that there is no script object.
MonoBehaviour* ScriptingObjectToMonoBehaviourChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<MonoBehaviour>(reference, kClassMonoBehaviour);
}

// Reads the wrapper's field and resolves nothing, so it loads no object and still answers when the
// engine object is gone.
int ScriptingObjectToInstanceID(MonoObject* reference) { return ScriptObjectInstanceIDField(reference); }
