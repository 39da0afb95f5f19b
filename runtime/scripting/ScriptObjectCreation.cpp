/*
 * Makes game objects for scripts and adds components to them, handing back the managed wrapper or
 * logging why there is none. Both ways of adding end in the same helper, which chooses between
 * wrapper and log. Adding can run script code that destroys the game object, so each notes the
 * instance ID first and checks it before touching the object again after a failure.
 */
#include "runtime/scripting/ScriptObjectCreation.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingConversions.h"

#include <mono/metadata/class.h>

namespace
{
const char* const kDefaultGameObjectName = "New Game Object";

// On a null component the error must already hold the reason, and the game object must still be
// alive because its ID is read for the log.
MonoObject* WrapperOrLoggedError(Qorta::GameObject& gameObject, Qorta::Component* component, const EngineString& error)
{
    if (component != nullptr)
        return GetOrCreateManagedWrapper(component);
    LogString(kLogModeMessage, error.c_str(), gameObject.GetInstanceID());
    return nullptr;
}
} // namespace

Qorta::GameObject* CreateGameObjectFromScript(const char* name)
{
    // Only null gets the default name; an empty string is kept.
    return NewGameObjectWithComponents(name != nullptr ? name : kDefaultGameObjectName, "Transform", nullptr);
}

MonoObject* AddComponentFromScriptByName(Qorta::GameObject& gameObject, const char* className)
{
    EngineString error;
    // Read before the add, since afterwards the reference may no longer point to a live object.
    const int gameObjectID = gameObject.GetInstanceID();
    Qorta::Component* component = AddComponentByName(gameObject, className, error);
    // A script's Awake may have destroyed the game object meanwhile.
    if (component == nullptr && Object::InstanceIDToObjectNoLock(gameObjectID) != &gameObject)
    {
        // Logged with context 0, as there is no game object left to name; the helper below would
        // read its ID.
        LogString(kLogModeMessage, error.c_str(), 0);
        return nullptr;
    }
    return WrapperOrLoggedError(gameObject, component, error);
}

MonoObject* AddComponentFromScriptByType(Qorta::GameObject& gameObject, MonoObject* systemType)
{
    MonoClass* klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    const int gameObjectID = gameObject.GetInstanceID();
    EngineString error;
    Qorta::Component* component = nullptr;
    MonoClass* behaviourClass = ManagedClassForClassID(kClassMonoBehaviour);
    // When the behaviour class cannot be found, every type takes the engine class branch.
    if (behaviourClass != nullptr && mono_class_is_subclass_of(klass, behaviourClass, false))
    {
        // Script components all share one class ID, so the script's class is passed along to say
        // which one to run.
        MonoScript* script = FindOrCreateMonoScriptForClass(klass);
        if (script != nullptr)
            component = AddComponentAndRequired(gameObject, kClassMonoBehaviour,
                                                reinterpret_cast<ScriptingClass*>(script->GetClass()), error);
        else
            error = FormatToString("Can't add component because class '%s' doesn't exist!", mono_class_get_name(klass));
    }
    else
    {
        // The bare name, without namespace: a type Game.Light would be looked up as "Light".
        const char* name = mono_class_get_name(klass);
        ClassID classID = Object::ClassIDForName(name);
        if (classID == kClassIDNone)
            error = FormatToString("Can't add component because class '%s' doesn't exist!", name);
        else if (!Object::IsDerivedFromClassID(classID, kClassComponent))
            error = FormatToString("Can't add component because '%s' is not derived from Component.", name);
        else
            component = AddComponentAndRequired(gameObject, classID, nullptr, error);
    }
    // The refusals above also pass through here; their game object is still registered, so they go
    // on to the log with context.
    if (component == nullptr && Object::InstanceIDToObjectNoLock(gameObjectID) != &gameObject)
    {
        LogString(kLogModeMessage, error.c_str(), 0);
        return nullptr;
    }
    return WrapperOrLoggedError(gameObject, component, error);
}
