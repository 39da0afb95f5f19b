// The destroy rules for components, game objects and other objects, the
// dependency check and the hierarchy batch.
#include "runtime/scene/gameobject/DestroyRules.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/ComponentScriptHooks.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/HierarchyWalkStack.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ObjectPersistence.h"

#include <algorithm>

using Qorta::Component;
using Qorta::GameObject;

namespace
{
const ClassID kClassAssetBundle = 142;

const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectMidActivation[] = "Cannot destroy GameObject while it is being activated or deactivated.";

bool gAssetDestroyImmediateForbidden = false;

// True, with the refusal logged, while assets may not go at once.
bool RefusedWhileAssetsForbidden(const char* message, int instanceID)
{
    if (!gAssetDestroyImmediateForbidden)
        return false;
    LogString(kLogModeError, message, instanceID);
    return true;
}

bool IsAlive(const Object* object, int instanceID) { return Object::InstanceIDToObjectNoLock(instanceID) == object; }

// The game object a child transform stands for: the one it names, when that
// game object also holds it as its transform. Stored data can have a
// transform name a game object that does not hold it; such a child stands
// for nothing, and the walks do not follow the back reference alone.
GameObject* ChildGameObject(Transform* transform, int index, Transform** child)
{
    *child = transform->ChildAt(index);
    GameObject* gameObject = *child != nullptr ? (*child)->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->FindTransformComponent() == *child ? gameObject : nullptr;
}

// A transform that goes while its links stay elsewhere (one its game object
// does not hold as its transform, one without a game object): nothing may be
// left pointing at it.
void DetachStrayTransform(Transform& transform)
{
    if (Transform* parent = transform.GetParent())
        parent->RemoveChild(&transform);
    transform.FatherReference().SetObject(nullptr);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.ChildAt(i))
            if (child->GetParent() == &transform)
                child->FatherReference().SetObject(nullptr);
    transform.ChildrenReferences().clear();
}

struct HierarchyFrame
{
    GameObject* gameObject;
    Transform* transform;
    int next;
};

// Pre-order: each game object is told and marked before its children.
void PrepareHierarchyForDestroy(GameObject& root, int& count)
{
    HierarchyWalkStack<HierarchyFrame> stack;
    GameObject* entering = &root;
    for (;;)
    {
        if (entering != nullptr)
        {
            if (entering->IsActivating())
            {
                LogString(kLogModeError, kGameObjectMidActivation, entering->GetInstanceID());
            }
            else
            {
                InvokeGameObjectDestroyCallback(*entering);
                entering->MarkBeingDestroyed();
                count += entering->GetComponentCount() + 1;
                stack.Push(HierarchyFrame{entering, entering->FindTransformComponent(), 0});
            }
            entering = nullptr;
        }
        if (stack.Empty())
            return;
        HierarchyFrame& frame = stack.Top();
        if (frame.transform == nullptr || frame.next >= frame.transform->GetChildrenCount())
        {
            stack.Pop();
            continue;
        }
        Transform* child = nullptr;
        entering = ChildGameObject(frame.transform, frame.next++, &child);
        if (entering != nullptr && entering->IsBeingDestroyed())
        {
            // A destroy of this child is running its scripts, and one of them
            // destroys this ancestor ("the last piece destroys the whole
            // enemy"): the child is left out, as a root, for that destroy to
            // free. Unlinked without messages: no script may run here.
            frame.transform->RemoveChild(child);
            child->FatherReference().SetObject(nullptr);
            --frame.next;
            entering = nullptr;
        }
    }
}

void CollectGameObject(GameObject& gameObject, Transform* transform, DestroyBatch& batch)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.ComponentAtIndex(i);
        // A component that names another game object stays with it. A
        // stored list not yet checked by the game object's awake can name a
        // component twice; it goes once.
        if (component == nullptr || component->GetGameObjectPtr() != &gameObject ||
            gameObject.FindComponentIndex(component) < i)
            continue;
        if (component != transform && component->IsDerivedFrom(kClassTransform))
            DetachStrayTransform(*static_cast<Transform*>(component));
        batch.Add(component);
    }
    batch.Add(&gameObject);
}

// Post-order: children's game objects first, each game object after its
// components. A game object in the middle of its activation is kept with its
// whole subtree: the first walk did not prepare (or count) any of it. A
// child transform that stands for no game object is kept too, as a root.
void CollectHierarchyForDestroy(GameObject& root, DestroyBatch& batch)
{
    HierarchyWalkStack<HierarchyFrame> stack;
    GameObject* entering = &root;
    for (;;)
    {
        if (entering != nullptr)
        {
            Transform* transform = entering->FindTransformComponent();
            if (entering->IsActivating())
            {
                // Kept as a root: detaching leaves the father link, which
                // would name the parent freed with the rest of the batch.
                if (transform != nullptr)
                {
                    transform->DetachFromParent(true);
                    transform->FatherReference().SetObject(nullptr);
                }
                LogString(kLogModeError, kGameObjectMidActivation, entering->GetInstanceID());
            }
            else
            {
                stack.Push(HierarchyFrame{entering, transform, 0});
            }
            entering = nullptr;
        }
        if (stack.Empty())
            return;
        HierarchyFrame& frame = stack.Top();
        if (frame.transform == nullptr || frame.next >= frame.transform->GetChildrenCount())
        {
            HierarchyFrame finished = frame;
            stack.Pop();
            CollectGameObject(*finished.gameObject, finished.transform, batch);
            continue;
        }
        Transform* child = nullptr;
        entering = ChildGameObject(frame.transform, frame.next++, &child);
        if (entering == nullptr && child != nullptr)
            child->FatherReference().SetObject(nullptr);
    }
}

void DestroyComponentWithChecks(Component& component, int skipDependencyCheck)
{
    int instanceID = component.GetInstanceID();
    const ComponentScriptHooks& hooks = GetComponentScriptHooks();
    if (component.IsDerivedFrom(kClassMonoBehaviour) && hooks.isBehaviourBeingDestroyed != nullptr &&
        hooks.isBehaviourBeingDestroyed(component))
    {
        LogString(kLogModeError, kDestroyedTwice);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        component.WillBeDestroyed();
        if (!IsAlive(&component, instanceID))
            return;
        if (component.IsDerivedFrom(kClassTransform))
            DetachStrayTransform(static_cast<Transform&>(component));
        DestroyObjectNoChecks(&component);
        return;
    }
    if (IsDestroyImmediateForbidden())
    {
        LogString(kLogModeError,
                  "Destroying components immediately is not permitted during physics trigger/contact, animation event "
                  "callbacks or OnValidate. You must use Destroy instead.",
                  instanceID);
        return;
    }
    if (gameObject->IsBeingDestroyed())
    {
        LogString(kLogModeError, kDestroyedTwice);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogString(kLogModeError, "Cannot destroy Component while GameObject is being activated or deactivated.",
                  gameObject->GetInstanceID());
        return;
    }
    EngineString error;
    if (skipDependencyCheck == 0 && !CanRemoveComponent(component, error))
    {
        if (!error.empty())
            LogString(kLogModeError, error.c_str(), instanceID);
        return;
    }
    if (component.GetClassID() == kClassRectTransform)
    {
        LogStringFormat(kLogModeError, instanceID,
                        "Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please "
                        "call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                        gameObject->GetObjectName());
        return;
    }
    // Script code runs in both calls and may destroy the component itself.
    if (gameObject->IsActiveInHierarchy())
    {
        component.OnDeactivate(2);
        if (!IsAlive(&component, instanceID))
            return;
    }
    component.WillBeDestroyed();
    if (!IsAlive(&component, instanceID))
        return;
    int index = gameObject->FindComponentIndex(&component);
    if (index == -1)
        LogString(kLogModeError, "Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroyObjectNoChecks(&component);
}

void DestroyGameObjectWithChecks(GameObject& gameObject)
{
    int instanceID = gameObject.GetInstanceID();
    if (IsDestroyImmediateForbidden())
    {
        LogString(kLogModeError,
                  "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                  "callbacks or OnValidate. You must use Destroy instead.",
                  instanceID);
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        LogString(kLogModeError, kDestroyedTwice);
        return;
    }
    Transform* transform = gameObject.FindTransformComponent();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (gameObject.IsActivating() || (parentObject != nullptr && parentObject->IsActivating()))
    {
        LogString(kLogModeError, kGameObjectMidActivation, instanceID);
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

void DestroyObjectWithChecks(Object* object, int skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (Component* component = Qorta::AsComponent(object))
        DestroyComponentWithChecks(*component, skipDependencyCheck);
    else if (GameObject* gameObject = Qorta::AsGameObject(object))
        DestroyGameObjectWithChecks(*gameObject);
    else if (object->IsDerivedFrom(kClassAssetBundle))
        LogString(kLogModeError,
                  "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
                  object->GetInstanceID());
    else
        DestroyObjectNoChecks(object);
}

void SetAssetDestroyImmediateForbidden(bool forbidden) { gAssetDestroyImmediateForbidden = forbidden; }
bool IsAssetDestroyImmediateForbidden() { return gAssetDestroyImmediateForbidden; }

bool RefuseAssetDestroyWhenForbidden(Object& object)
{
    if (Component* component = Qorta::AsComponent(&object))
    {
        if (component->GetGameObjectPtr() != nullptr)
            return false;
    }
    else if (Qorta::AsGameObject(&object) != nullptr)
        return false;
    return RefusedWhileAssetsForbidden("Destroying assets immediately is not permitted during a font texture rebuild "
                                       "callback. You must use Destroy instead.",
                                       object.GetInstanceID());
}

bool RefuseAssetUnloadWhenForbidden(int instanceID)
{
    return RefusedWhileAssetsForbidden(
        "Unloading assets is not permitted during a font texture rebuild callback. Unload them after it instead.",
        instanceID);
}

bool CanRemoveComponent(Component& component, EngineString& error)
{
    error.clear();
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->FindComponentIndex(&component) == -1)
        return false;
    ClassID classID = component.GetClassID();
    if (classID == kClassTransform)
    {
        error = "Can't destroy Transform component of '";
        error += gameObject->GetObjectName();
        error += "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. "
                 "Destroying the transform component is not allowed.";
        return false;
    }

    const ComponentScriptHooks& hooks = GetComponentScriptHooks();
    bool isScript = component.IsDerivedFrom(kClassMonoBehaviour);
    ScriptingClass* ownScript = isScript && hooks.scriptClassOf != nullptr ? hooks.scriptClassOf(component) : nullptr;
    std::vector<EngineString> dependents;
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        ClassID entryClass = gameObject->ComponentClassIDAtIndex(i);
        // Exact class: a requirement on a base class does not make this one needed.
        const ClassIDList& required = FindRequiredComponents(entryClass);
        if (std::binary_search(required.begin(), required.end(), classID))
            dependents.push_back(Object::ClassNameForID(entryClass));

        bool entryIsScript = Object::IsDerivedFromClassID(entryClass, kClassMonoBehaviour);
        Component* entry = entryIsScript || isScript ? gameObject->ComponentAtIndex(i) : nullptr;
        if (entry != nullptr && entryIsScript && hooks.appendScriptDependent != nullptr)
            hooks.appendScriptDependent(*gameObject, *entry, component, dependents);

        if (!isScript)
            sameKind += entryClass == classID ? 1 : 0;
        else if (entry != nullptr && entryIsScript && ownScript != nullptr && hooks.scriptClassOf(*entry) == ownScript)
            ++sameKind;
    }
    if (dependents.empty() || sameKind > 1)
        return true;

    EngineString name;
    if (isScript)
    {
        name = hooks.scriptNameText != nullptr ? hooks.scriptNameText(component) : "";
        name += " (Script)";
    }
    else
    {
        name = Object::ClassNameForID(classID);
    }
    EngineString joined;
    for (const EngineString& dependent : dependents)
    {
        if (!joined.empty())
            joined += ", ";
        joined += dependent;
    }
    error = "Can't remove " + name + " because " + joined + " depends on it";
    return false;
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(3);
    int count = 0;
    PrepareHierarchyForDestroy(gameObject, count);
    if (Transform* transform = gameObject.FindTransformComponent())
        transform->DetachFromParent(true);
    DestroyBatch batch(count);
    CollectHierarchyForDestroy(gameObject, batch);
    batch.DestroyAll();
}

void DestroyObjectsByInstanceID(const int* instanceIDs, int count)
{
    DestroyBatch batch(count);
    for (int i = 0; instanceIDs != nullptr && i < count; ++i)
        batch.AddAttached(Object::InstanceIDToObjectNoLock(instanceIDs[i]));
    batch.DestroyAll();
}

// --- the batch

DestroyBatch::DestroyBatch(int capacity) { m_Objects.reserve(capacity > 0 ? (size_t)capacity : 0); }

void DestroyBatch::AddAttached(Object* object)
{
    // The capacity is the caller's count before any callback ran; callbacks
    // can add components to objects already counted, and those go too.
    m_Objects.push_back(object);
}

void DestroyBatch::Add(Object* object)
{
    if (object != nullptr && object->IsPersistent() && GetObjectPersistence() != nullptr)
        GetObjectPersistence()->DetachObjectFromFile(object->GetInstanceID(), 1);
    AddAttached(object);
}

void DestroyBatch::DestroyAll()
{
    LockObjectMap();
    for (Object* object : m_Objects)
    {
        if (object == nullptr)
            continue;
        Object::UnregisterObject(object);
        Object::DestroyWithoutUnregister(object);
    }
    UnlockObjectMap();
    m_Objects.clear();
}

void InvokeGameObjectDestroyCallback(GameObject& gameObject)
{
    if (void (*aboutToDestroy)(GameObject&) = Registered<GameObjectDestroySlots>().aboutToDestroy)
        aboutToDestroy(gameObject);
}

void ObjectDestroyStartupHook(void*) {}
void ObjectDestroyCleanupHook() {}
