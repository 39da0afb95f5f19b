// Scriptable objects made by scripts, by name, by type or with "new".
#include "runtime/scripting/ScriptableObjectCreation.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/MonoScriptCache.h" // the script type codes
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// A registered MonoBehaviour of no game object, not yet given a script.
MonoBehaviour* NewScriptableBehaviour()
{
    // The cast fits because this very class ID was asked for; a null result passes through and
    // callers test for it.
    return static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

// Checks everything about the script before making the native object, so a refusal leaves nothing
// behind. Each failed check logs its own error.
MonoObject* CreateScriptableObjectByName(const char* className)
{
    MonoManager* manager = MonoManagerPointer();
    // A missing manager is reported like an unknown name.
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    if (script == nullptr)
    {
        LogStringFormat(kLogModeError, 0, "Instance of %s couldn't be created because there is no script with that name.",
                        className);
        return nullptr;
    }
    // Tested before the class, so a script of another kind gets this message even when it has no
    // class either.
    if (script->GetScriptType() != kScriptTypeScriptableObject)
    {
        LogStringFormat(kLogModeError, 0,
                        "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                        className);
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        LogStringFormat(kLogModeError, 0, "Instance of %s couldn't be created. All script needs to successfully compile first!",
                        className);
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptableBehaviour();
    if (behaviour == nullptr)
        return nullptr;
    // The behaviour was created without a script, so it gets one here, before initialisation. Null
    // means there is no managed object yet to take over.
    behaviour->SetScriptReference(script->GetInstanceID(), nullptr);
    InitializeNewScriptObject(*behaviour);
    return GetOrCreateManagedWrapper(behaviour);
}

// Starts from the managed class instead of a script name. A null type, or one without a class,
// answers null with nothing logged.
MonoObject* CreateScriptableObjectFromType(MonoObject* systemType)
{
    MonoClass* klass = systemType != nullptr ? ScriptTypeObjectGetClass(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptableBehaviour();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptFromClass(klass, nullptr);
    InitializeNewScriptObject(*behaviour);
    // Handed back as it stands, so the caller gets null if the behaviour ended up without an
    // instance.
    return behaviour->GetInstance();
}

// Here the managed object comes first and the native one is made to fit it. A nonzero instance ID
// means it already has its native object, and going on would make a second one.
void CreateScriptableObjectForManagedInstance(MonoObject* instance)
{
    // The engine attaches its object before it runs the constructor.
    if (instance == nullptr || ScriptObjectInstanceIDField(instance) != 0)
        return;
    MonoClass* klass = mono_object_get_class(instance);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    // Only a warning: creation continues below. Class Enemy in namespace Game prints "Game.Enemy"
    // and then "new Enemy"; without a namespace the dot is dropped.
    LogStringFormat(kLogModeWarning, 0, "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                    nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    MonoBehaviour* behaviour = NewScriptableBehaviour();
    if (behaviour == nullptr)
        return;
    // Passing the instance ties the behaviour to the object the script already holds, where the
    // other two paths pass null.
    behaviour->SetScriptFromClass(klass, instance);
    InitializeNewScriptObject(*behaviour);
}
