// The component walk of a message sent by name. A receiver may add, remove or
// destroy components, or destroy the game object itself: the component count
// is re-read for every step, and the object is looked up again by its
// instance ID after every call that reached a script.
#include "runtime/scripting/SendScriptMessage.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <vector>

// Nothing is filtered here by class or by activity: each component goes to the registered call,
// whose answer alone decides whether it counts as a receiver. SendMessageToScripts below does both
// tests itself.
bool SendScriptMessageToGameObject(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    bool (*const call)(Qorta::Component&, const char*, MonoObject*) = Registered<MonoBehaviourSlots>().callMethodByName;
    if (call == nullptr)
        return false;
    // Copied out while the object surely exists; after a call the reference may point to freed
    // memory, but the number can still be looked up.
    const int instanceID = gameObject.GetInstanceID();
    bool received = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Qorta::Component* component = gameObject.ComponentAtIndex(i);
        if (component == nullptr || !call(*component, methodName, argument))
            continue;
        received = true;
        // Must come before the loop goes round, because the loop condition reads the component
        // count from gameObject again.
        if (Object::InstanceIDToObjectNoLock(instanceID) == nullptr)
            break;
    }
    return received;
}

bool SendMessageToScripts(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    if (!gameObject.IsActiveInHierarchy())
        return false;
    const int instanceID = gameObject.GetInstanceID();
    bool received = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // An exact class comparison, while GetComponentByClassName also takes classes derived from
        // MonoBehaviour.
        if (gameObject.ComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoBehaviour* behaviour = AsMonoBehaviour(gameObject.ComponentAtIndex(i));
        // A component without its managed object has nothing to call the method on.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethod method = behaviour->MethodByName(methodName);
        if (method.IsNull())
            continue;
        behaviour->CallMethodOrStartCoroutine(method, argument);
        received = true;
        // The answer is true even though the object is gone, so a caller that goes on must look
        // the object up by its ID, as the two walks below do.
        if (Object::InstanceIDToObjectNoLock(instanceID) == nullptr)
            return true;
    }
    return received;
}

// An inactive object gets nothing itself, but its children are still visited and each tests its
// own state.
bool BroadcastMessageToScripts(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    const int instanceID = gameObject.GetInstanceID();
    bool received = SendMessageToScripts(gameObject, methodName, argument);
    // The object's own scripts have just run and may have destroyed it; then there is no child
    // list left to read and only the answer so far is returned.
    Qorta::GameObject* self = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
    Transform* transform = self != nullptr ? self->FindTransformComponent() : nullptr;
    if (transform == nullptr)
        return received;
    // The snapshot is of direct children only; each recursion takes its own when it reaches that
    // child. A child moved away in the meantime is still called, one added later is not, and a
    // destroyed one no longer resolves to an object and is skipped.
    std::vector<int, StlAllocator<int, kMemTempAlloc>> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->ChildAt(i);
        Qorta::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject != nullptr)
            children.push_back(childObject->GetInstanceID());
    }
    for (int childID : children)
        if (Qorta::GameObject* child = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(childID)))
            received = BroadcastMessageToScripts(*child, methodName, argument) || received;
    return received;
}

bool SendMessageUpwardsToScripts(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    int currentID = gameObject.GetInstanceID();
    bool received = false;
    // An object that gets nothing, for instance because it is inactive, does not end the walk;
    // only a missing object, transform or parent does.
    while (Qorta::GameObject* current = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(currentID)))
    {
        received = SendMessageToScripts(*current, methodName, argument) || received;
        // Looked up a second time because the call may have destroyed the object. The parent is
        // read only now, so if a script has moved the object, the walk goes on along the new
        // ancestors.
        current = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(currentID));
        Transform* transform = current != nullptr ? current->FindTransformComponent() : nullptr;
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        Qorta::GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject == nullptr)
            break;
        currentID = parentObject->GetInstanceID();
    }
    return received;
}

MonoObject* GetComponentByClassName(Qorta::GameObject& gameObject, const char* name)
{
    const ClassID classID = Object::ClassIDForName(name != nullptr ? name : "");
    // An engine component name wins over a script class of the same name, and the search ends here
    // even when the object has no such component. Names of engine classes that are not components
    // go on to the script search.
    if (classID != kClassIDNone && Object::IsDerivedFromClassID(classID, kClassComponent))
        return GetOrCreateManagedWrapper(gameObject.FindComponentDerivedFrom(classID));

    MonoManager* manager = MonoManagerPointer();
    MonoScript* script = manager != nullptr && name != nullptr ? manager->FindScriptByClassName(name) : nullptr;
    MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
    // The search by full class name runs only when no script asset was found. An asset that was
    // found but has no class leaves klass null and the answer is null.
    if (script == nullptr)
    {
        if (name == nullptr || name[0] == '\0')
            return nullptr;
        // The last script component whose full class name matches names the class.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!Object::IsDerivedFromClassID(gameObject.ComponentClassIDAtIndex(i), kClassMonoBehaviour))
                continue;
            MonoBehaviour* behaviour = AsMonoBehaviour(gameObject.ComponentAtIndex(i));
            // There is no break, so a later match replaces an earlier one, even with a null class.
            if (behaviour != nullptr && behaviour->ScriptFullClassName() == name)
                klass = behaviour->CachedScriptClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.ComponentClassIDAtIndex(i), kClassMonoBehaviour))
            continue;
        MonoBehaviour* behaviour = AsMonoBehaviour(gameObject.ComponentAtIndex(i));
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        // An instance test instead of a comparison of classes, so asking for a base script class
        // also finds a component of a derived one. The first in component order wins.
        if (instance != nullptr && mono_object_isinst(instance, klass) != nullptr)
            return instance;
    }
    return nullptr;
}
