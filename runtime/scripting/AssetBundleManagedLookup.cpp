// The bundle lookups as the scripts ask them: by managed type, matched
// against each asset's wrapper class, so that script classes and their base
// classes find what an engine class ID cannot name.
#include "runtime/scripting/AssetBundleManagedLookup.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ScriptingWrapperBinding.h"
#include "runtime/scripting/ComponentLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

void CollectAssetsOfManagedType(const AssetBundle& bundle, AssetBundle::Range range, MonoObject* systemType,
                                std::vector<Object*>& result, bool firstOnly)
{
    MonoClass* requested = ScriptingClassFromSystemType(systemType);
    // Asking a game object with no type would raise a script exception.
    if (requested == nullptr)
        return;
    for (AssetBundle::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        Object* object = PPtrResolve(entry->second.asset.GetInstanceID());
        if (object == nullptr)
            continue;
        MonoObject* wrapper = GetOrCreateManagedWrapper(object);
        if (wrapper != nullptr && ScriptClassIsSubclassOf(ScriptObjectGetClass(wrapper), requested))
        {
            bundle.PreloadRange(entry->second);
            result.push_back(object);
            if (firstOnly)
                return;
            // A game object taken as itself is not also taken for its components.
            continue;
        }
        if (!Object::IsDerivedFromClassID(object->DynamicClassID(), kClassGameObject))
            continue;
        Qorta::GameObject* gameObject = Qorta::AsGameObject(object);
        MonoObject* component = gameObject != nullptr ? GetByManagedType(*gameObject, systemType, false) : nullptr;
        Object* native = ManagedObjectToNative2(ToScriptingObject(component));
        if (native == nullptr)
            continue;
        bundle.PreloadRange(entry->second);
        result.push_back(native);
        if (firstOnly)
            return;
    }
}

Object* LoadAssetOfManagedType(const AssetBundle& bundle, std::string_view path, MonoObject* systemType)
{
    std::vector<Object*> found;
    CollectAssetsOfManagedType(bundle, bundle.FindContainerEntries(path), systemType, found, true);
    return found.empty() ? nullptr : found.front();
}

void LoadAllAssetsOfManagedType(const AssetBundle& bundle, MonoObject* systemType, std::vector<Object*>& result)
{
    CollectAssetsOfManagedType(bundle, bundle.AllContainerEntries(), systemType, result, false);
}
