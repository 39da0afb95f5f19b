// From a managed reference to the engine object it wraps, as every internal
// call does it. The plain lookup answers null for a null reference or ID 0
// (a cached pointer does not count then), else the cached pointer, else the
// object of the ID (loaded when stored), accepted only when its class derives
// from the wanted one. The checked lookup raises an empty NullReferenceException
// where the plain one answers null: the exception is pending, so the caller
// returns its neutral value at once, having changed nothing:
//     Transform* transform = ScriptingObjectToTransformChecked(self);
//     if (transform == nullptr)
//         return Vector3f();
#pragma once

#include "runtime/scene/object/ClassID.h"
#include "runtime/scripting/ScriptingTypes.h"

class Object;
class Behaviour;
class MonoBehaviour;
class Transform;
namespace Qorta
{
class Component;
class GameObject;
} // namespace Qorta

Object* ScriptingObjectToObjectOfClass(MonoObject* reference, ClassID classID);
Object* ScriptingObjectToObjectOfClassChecked(MonoObject* reference, ClassID classID);

// For a class T with a static ClassID T::GetClassIDStatic() or a known ID.
template<class T>
T* ScriptingObjectTo(MonoObject* reference, ClassID classID)
{
    return static_cast<T*>(ScriptingObjectToObjectOfClass(reference, classID));
}
template<class T>
T* ScriptingObjectToChecked(MonoObject* reference, ClassID classID)
{
    return static_cast<T*>(ScriptingObjectToObjectOfClassChecked(reference, classID));
}

Object* ScriptingObjectToObject(MonoObject* reference);
Object* ScriptingObjectToObjectChecked(MonoObject* reference);
Qorta::GameObject* ScriptingObjectToGameObject(MonoObject* reference);
Qorta::GameObject* ScriptingObjectToGameObjectChecked(MonoObject* reference);
// The pair for Component.
Qorta::Component* ManagedObjectToNative(MonoObject* reference);
Qorta::Component* ManagedObjectToNativeOrThrow(MonoObject* reference);
Transform* ScriptingObjectToTransform(MonoObject* reference);
Transform* ScriptingObjectToTransformChecked(MonoObject* reference);
Behaviour* ScriptingObjectToBehaviour(MonoObject* reference);
Behaviour* ScriptingObjectToBehaviourChecked(MonoObject* reference);
MonoBehaviour* ScriptingObjectToMonoBehaviour(MonoObject* reference);
MonoBehaviour* ScriptingObjectToMonoBehaviourChecked(MonoObject* reference);

// The wrapper's instance ID; 0 for null.
int ScriptingObjectToInstanceID(MonoObject* reference);
