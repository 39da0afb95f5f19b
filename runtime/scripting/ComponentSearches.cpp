/*
 * Answers component queries by class ID or by managed script class, returning the first match or
 * appending all matches to the caller's vector. The two collectors share one hierarchy walk and
 * differ in the test they run on each visited object; neither clears the output first. The parent
 * search climbs transforms instead, and the script search stays on a single object. Null
 * components, transforms and owners are skipped, not reported.
 */
#include "runtime/scripting/ComponentSearches.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"

using Qorta::Component;
using Qorta::GameObject;

namespace
{
// Pre-order over the hierarchy with a stack of its own: stored hierarchies can
// be deeper than the thread's stack.
template<class Visit>
void VisitHierarchy(GameObject& root, Visit visit)
{
    std::vector<GameObject*> pending{&root};
    while (!pending.empty())
    {
        GameObject* gameObject = pending.back();
        pending.pop_back();
        visit(*gameObject);
        Transform* transform = gameObject->FindTransformComponent();
        if (transform == nullptr)
            continue;
        // Pushed last to first because the stack pops from the back: children A, B, C go in as C,
        // B, A, so A comes out next and its whole subtree is finished before B.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->ChildAt(i))
                if (GameObject* childObject = child->GetGameObjectPtr())
                    pending.push_back(childObject);
    }
}
} // namespace

Component* FindComponentInParents(GameObject& gameObject, ClassID classID)
{
    // Starts at the object's own transform, so its own components win over a parent's.
    for (Transform* transform = gameObject.FindTransformComponent(); transform != nullptr; transform = transform->GetParent())
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (Component* found = owner->FindComponentExactClass(classID))
                return found;
    return nullptr;
}

void CollectComponentsInChildren(GameObject& gameObject, bool includeInactive, ClassID classID, std::vector<Component*>& output)
{
    VisitHierarchy(gameObject, [&](GameObject& visited) {
        // Leaves only this visit; the walk still goes on to the object's children.
        if (!includeInactive && !visited.IsActiveInHierarchy())
            return;
        for (int i = 0; i < visited.GetComponentCount(); ++i)
            if (Object::IsDerivedFromClassID(visited.ComponentClassIDAtIndex(i), classID))
                if (Component* component = visited.ComponentAtIndex(i))
                    output.push_back(component);
    });
}

void CollectComponentsOfExactClassInChildren(GameObject& gameObject, ClassID classID, std::vector<Component*>& output)
{
    VisitHierarchy(gameObject, [&](GameObject& visited) {
        for (int i = 0; i < visited.GetComponentCount(); ++i)
            if (visited.ComponentClassIDAtIndex(i) == classID)
                if (Component* component = visited.ComponentAtIndex(i))
                    output.push_back(component);
    });
}

Component* FindComponentOfClassOrScript(GameObject& gameObject, ClassID classID, MonoScript* script)
{
    // For any other class ID the script argument is ignored.
    if (classID != kClassMonoBehaviour)
        return gameObject.FindComponentDerivedFrom(classID);
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // This test is what makes the static_cast below valid.
        if (!Object::IsDerivedFromClassID(gameObject.ComponentClassIDAtIndex(i), kClassMonoBehaviour))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.ComponentAtIndex(i));
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        // The class itself also counts as a subclass here; the 0 leaves interfaces out of the
        // check.
        if (instance != nullptr && mono_class_is_subclass_of(mono_object_get_class(instance), scriptClass, 0))
            return behaviour;
    }
    return nullptr;
}
