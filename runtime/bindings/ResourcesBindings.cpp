// Internal calls of the managed Resources class: every loaded object of a
// type, hidden ones included, loads from the build's resources by path and
// the engine's own builtin resources.
#include "runtime/bindings/AsyncOperationBindings.h"
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/ResourceAsyncLoad.h"
#include "runtime/player/UnloadUnusedAssetsOperation.h"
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

#include <vector>

#include <mono/metadata/class.h>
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

// Every entry under the path (the path a takes a and a/b, not ab), in key
// order, that is or has an object of the type.
MonoArray* Resources_CUSTOM_LoadAll(MonoString* path, MonoObject* systemTypeInstance)
{
    if (systemTypeInstance == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"), nullptr);
    MonoClass* klass = ScriptingClassFromSystemType(systemTypeInstance);
    const ResourceManager* manager = ResourceManagerInstance();
    std::vector<Object*> found;
    if (klass != nullptr && manager != nullptr)
    {
        ResourceTypeFilter filter{MatchManagedClass, klass};
        LoadAllResourcesUnderPath(*manager, ScriptStringToUTF8String(path), filter, found);
    }
    return ObjectVectorToScriptArray(found);
}

MonoObject* Resources_CUSTOM_LoadAsync(MonoString* path, MonoObject* type)
{
    PreloadLevelOperation* operation = LoadResourcesAtPathAsync(ScriptStringToUTF8String(path));
    MonoObject* request = WrapAsyncOperationAs(operation, BindingBuiltinClass(kBuiltinResourceRequest));
    if (request == nullptr)
        return nullptr;
    MonoClass* klass = mono_object_get_class(request);
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Path"))
        mono_field_set_value(request, field, path);
    if (MonoClassField* field = mono_class_get_field_from_name(klass, "m_Type"))
        mono_field_set_value(request, field, type);
    return request;
}

// Only the editor loads assets by their project path.
MonoObject* Resources_CUSTOM_LoadAssetAtPath(MonoString*, MonoObject*) { return nullptr; }

// Only an asset is deleted: a game object or component is refused, since its
// game object, components and hierarchy would keep pointing at it.
void Resources_CUSTOM_UnloadAsset(MonoObject* assetToUnload)
{
    Object* object = ScriptingObjectToObject(assetToUnload);
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(kClassGameObject) || object->IsDerivedFrom(kClassComponent))
    {
        LogString(kLogModeError, "UnloadAsset only unloads assets; game objects and components are destroyed with Destroy.",
                  object->GetInstanceID());
        return;
    }
    UnloadObjectFromScript(object);
}

MonoObject* Resources_CUSTOM_UnloadUnusedAssets() { return WrapAsyncOperation(UnloadUnusedAssetsOperation::Create()); }

const InternalCallRow kRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Resources::FindObjectsOfTypeAll", &Resources_CUSTOM_FindObjectsOfTypeAll),
    INTERNAL_CALL_ROW("QortaEngine.Resources::Load", &Resources_CUSTOM_Load),
    INTERNAL_CALL_ROW("QortaEngine.Resources::GetBuiltinResource", &Resources_CUSTOM_GetBuiltinResource),
    INTERNAL_CALL_ROW("QortaEngine.Resources::LoadAll", &Resources_CUSTOM_LoadAll),
    INTERNAL_CALL_ROW("QortaEngine.Resources::LoadAsync", &Resources_CUSTOM_LoadAsync),
    INTERNAL_CALL_ROW("QortaEngine.Resources::LoadAssetAtPath", &Resources_CUSTOM_LoadAssetAtPath),
    INTERNAL_CALL_ROW("QortaEngine.Resources::UnloadAsset", &Resources_CUSTOM_UnloadAsset),
    INTERNAL_CALL_ROW("QortaEngine.Resources::UnloadUnusedAssets", &Resources_CUSTOM_UnloadUnusedAssets),
};
} // namespace

InternalCallGroup ResourcesBindingRows() { return MakeInternalCallGroup(kRows); }
