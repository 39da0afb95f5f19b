// The add-component checks, creation of the collected components and game
// objects made from component names.
#include "runtime/scene/gameobject/AddComponent.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using Qorta::Component;
using Qorta::GameObject;

namespace
{
const char kEnginePrefix[] = "QortaEngine.";

const char* NameOf(ClassID classID) { return Object::ClassNameForID(classID); }

bool IsAbstractClass(ClassID classID)
{
    const ClassRecord* record = Object::FindClassRecord(classID);
    return record == nullptr || record->isAbstract;
}

bool PendingDerivesFrom(const AddComponentLists& lists, ClassID base)
{
    for (const ComponentToAdd& entry : lists.pending)
        if (Object::IsDerivedFromClassID(entry.classID, base))
            return true;
    return false;
}

int RefuseAbstractRequirement(GameObject& gameObject, ClassID required, EngineString& error)
{
    std::vector<ClassID> concrete;
    Object::CollectDerivedClassIDs(required, concrete, 1);
    EngineString names;
    for (ClassID classID : concrete)
    {
        if (!names.empty())
            names += " or ";
        names += "'";
        names += NameOf(classID);
        names += "'";
    }
    error = FormatToString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                           names.c_str(), gameObject.GetObjectName());
    return 0;
}

GameObject* CreateGameObject(const char* name, int hideFlags, bool applyHideFlags, bool activate, va_list names,
                             const char* firstComponent)
{
    GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (gameObject == nullptr)
        return nullptr;
    if (applyHideFlags)
        gameObject->ApplyHideFlags(hideFlags);
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (activate)
        gameObject->Activate();

    std::vector<const char*> list;
    for (const char* component = firstComponent; component != nullptr; component = va_arg(names, const char*))
        list.push_back(component);
    list.push_back(nullptr);
    AddComponentsByNames(*gameObject, list.data());
    return gameObject;
}
} // namespace

int CollectComponentsToAdd(GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass, AddComponentLists& lists,
                           EngineString& error)
{
    const char* name = NameOf(classID);
    const char* objectName = gameObject.GetObjectName();
    if (!Object::IsDerivedFromClassID(classID, kClassComponent))
    {
        error = FormatToString("Can't add component because '%s' is not derived from Component.", name);
        return 0;
    }
    if (Component* existing = gameObject.FindConflictingComponent(classID))
    {
        error = FormatToString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                               name, objectName, Object::ClassName(existing));
        return 0;
    }
    const ClassIDList conflicts = ComponentConflictClasses(classID);
    for (const ComponentToAdd& entry : lists.pending)
        for (ClassID conflict : conflicts)
            if (Object::IsDerivedFromClassID(entry.classID, conflict))
            {
                error = FormatToString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                       name, objectName, NameOf(conflict));
                return 0;
            }
    if (gameObject.CountComponentsDerivedFrom(classID) > 0 && !IsMultipleInclusionAllowed(classID))
    {
        error = FormatToString("Can't add component '%s' to %s because such a component is already added to the game object!",
                               name, objectName);
        return 0;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
    {
        error = FormatToString(
            "Can't add component '%s' to %s because the game object is a generated prefab and can only be "
            "modified through an AssetPostprocessor.",
            name, objectName);
        return 0;
    }
    if (IsAbstractClass(classID))
    {
        error = FormatToString(
            "Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
            "from '%s' instead.",
            name, name);
        return 0;
    }

    lists.pending.push_back(ComponentToAdd{classID, scriptClass});
    const ClassIDList required = FindRequiredComponents(classID);
    for (ClassID requiredID : required)
    {
        if (gameObject.CountComponentsDerivedFrom(requiredID) > 0 || PendingDerivesFrom(lists, requiredID))
            continue;
        if (IsAbstractClass(requiredID))
            return RefuseAbstractRequirement(gameObject, requiredID, error);
        if (!CollectComponentsToAdd(gameObject, requiredID, nullptr, lists, error))
            return 0;
    }

    if (classID == kClassMonoBehaviour)
    {
        const ComponentScriptHooks& hooks = GetComponentScriptHooks();
        if (hooks.collectScriptRequirements != nullptr &&
            !hooks.collectScriptRequirements(gameObject, scriptClass, lists, error, CollectComponentsToAdd))
            return 0;
    }
    lists.toAdd.push_back(ComponentToAdd{classID, scriptClass});
    return 1;
}

Component* AddComponentAndRequired(GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass, EngineString& error)
{
    AddComponentLists lists;
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, lists, error))
        return nullptr;
    Component* result = nullptr;
    // A script's Awake may destroy the game object: the rest of the list then
    // has nowhere to go.
    const int gameObjectID = gameObject.GetInstanceID();
    for (const ComponentToAdd& entry : lists.toAdd)
    {
        EngineString entryError;
        result = AddComponentWithScript(gameObject, entry.classID, entry.scriptClass, entryError);
        error += entryError;
        if (Object::InstanceIDToObjectNoLock(gameObjectID) != &gameObject)
            return nullptr;
    }
    return result;
}

Component* AddComponentByClassID(GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass, EngineString* error)
{
    EngineString local;
    return AddComponentAndRequired(gameObject, classID, scriptClass, error != nullptr ? *error : local);
}

Component* AddComponentWithScript(GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass, EngineString& error)
{
    return AddComponentUnchecked(gameObject, classID, scriptClass, error);
}

Component* AddComponentUnchecked(GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass, EngineString& error)
{
    if (classID == kClassTransform && gameObject.FindComponentExactClass(kClassTransform) != nullptr)
    {
        error = FormatToString("Can't add a %s component because one is already added.", NameOf(kClassTransform));
        return nullptr;
    }
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    Component* component = Qorta::AsComponent(object);
    if (component == nullptr)
    {
        if (object != nullptr)
            DestroyObjectNoChecks(object);
        error = FormatToString("Can't add component because the component '%s' can't be produced.", NameOf(classID));
        return nullptr;
    }
    component->ResetToDefaults();
    gameObject.AddComponentInternal(component);

    if (Object::IsDerivedFromClassID(classID, kClassMonoBehaviour))
    {
        const ComponentScriptHooks& hooks = GetComponentScriptHooks();
        int instanceID = component->GetInstanceID();
        // Script code runs here and may destroy what was just added.
        if (hooks.attachScript != nullptr && scriptClass != nullptr)
            hooks.attachScript(*component, scriptClass, error);
        if (Object::InstanceIDToObjectNoLock(instanceID) != component)
            return nullptr;
    }

    component->ResetToDefaults();
    component->ResetFromSiblings();
    if (classID == kClassTransform || classID == kClassRectTransform)
    {
        int instanceID = component->GetInstanceID();
        gameObject.EnsureSingleTransformFirst(classID == kClassTransform, true);
        if (Object::InstanceIDToObjectNoLock(instanceID) != component)
            return nullptr;
    }
    const int componentID = component->GetInstanceID();
    component->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Awake may have destroyed it.
    return Object::InstanceIDToObjectNoLock(componentID) == component ? component : nullptr;
}

Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString& error)
{
    if (className == nullptr)
        className = "";
    if (strncmp(className, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0)
        className += sizeof(kEnginePrefix) - 1;
    ClassID classID = Object::ClassIDForName(className);
    if (classID != kClassIDNone && Object::IsDerivedFromClassID(classID, kClassComponent))
        return AddComponentAndRequired(gameObject, classID, nullptr, error);

    const ComponentScriptHooks& hooks = GetComponentScriptHooks();
    ScriptingClass* scriptClass = hooks.scriptClassForName != nullptr ? hooks.scriptClassForName(className) : nullptr;
    if (scriptClass != nullptr)
        return AddComponentAndRequired(gameObject, kClassMonoBehaviour, scriptClass, error);

    if (classID == kClassIDNone)
        error = FormatToString("Can't add component because class '%s' doesn't exist!", className);
    else
        error = FormatToString("Can't add component because '%s' is not derived from Component.", className);
    return nullptr;
}

void AddComponentsByNames(GameObject& gameObject, const char* const* names)
{
    // One text for the whole list: a later failure's log may still carry an
    // earlier failure's creation errors.
    EngineString error;
    for (const char* const* name = names; name != nullptr && *name != nullptr; ++name)
        if (AddComponentByName(gameObject, *name, error) == nullptr)
            LogString(kLogModeError, error.c_str());
}

GameObject* NewGameObjectWithComponents(const char* name, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* gameObject = CreateGameObject(name, 0, false, true, names, firstComponent);
    va_end(names);
    return gameObject;
}

GameObject* NewGameObjectWithFlagsAndComponents(const char* name, bool activate, int hideFlags, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* gameObject = CreateGameObject(name, hideFlags, true, activate, names, firstComponent);
    va_end(names);
    return gameObject;
}
