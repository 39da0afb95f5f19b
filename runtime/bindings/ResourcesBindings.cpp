// Internal calls of the managed Resources class: every loaded object of a
// type, hidden ones included, loads from the build's resources by path and
// the engine's own builtin resources.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/ResourceLookup.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/ComponentLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ObjectSearch.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

namespace
{
MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoObject* type) { return FindAllObjectsOfType(type, kFindAllObjects); }

// The object when its wrapper is of the class (script classes and interfaces
// included), else a game object's first component of it.
Object* MatchManagedClass(Object& object, const void* userData)
{
    MonoClass* klass = static_cast<MonoClass*>(const_cast<void*>(userData));
    MonoObject* wrapper = GetOrCreateManagedWrapper(&object);
    if (wrapper != nullptr && mono_object_isinst(wrapper, klass) != nullptr)
        return &object;
    if (object.IsDerivedFrom(kClassGameObject))
        return GetComponentByScriptingClass(static_cast<Qorta::GameObject&>(object), klass);
    return nullptr;
}

MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoObject* systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"), nullptr);
    MonoClass* klass = ScriptingClassFromSystemType(systemTypeInstance);
    const ResourceManager* manager = ResourceManagerInstance();
    if (klass == nullptr || manager == nullptr || path == nullptr)
        return nullptr;
    // The manager's path lookup ignores ASCII case itself.
    ResourceTypeFilter filter{MatchManagedClass, klass};
    return GetOrCreateManagedWrapper(LoadResourceAtPath(*manager, ScriptStringToUTF8String(path), filter));
}

MonoObject* Resources_CUSTOM_GetBuiltinResource(MonoObject* type, MonoString* path)
{
    if (type == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"), nullptr);
    return GetBuiltinResourceForScript(type, ScriptStringToUTF8String(path));
}

const InternalCallRow kRows[] = {
    {"QortaEngine.Resources::FindObjectsOfTypeAll", (const void*)&Resources_CUSTOM_FindObjectsOfTypeAll},
    {"QortaEngine.Resources::Load", (const void*)&Resources_CUSTOM_Load},
    {"QortaEngine.Resources::GetBuiltinResource", (const void*)&Resources_CUSTOM_GetBuiltinResource},
};
} // namespace

InternalCallGroup ResourcesBindingRows() { return MakeInternalCallGroup(kRows); }
