// Internal calls of the managed AssetBundle and AssetBundleCreateRequest:
// bundles made from bytes (now or on the loading thread) or from an
// uncompressed bundle file, their assets looked up by name (ASCII letters
// lowered) and type, loaded at once or in the background, and unloaded.
#include "runtime/bindings/AsyncOperationBindings.h"
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/AssetBundleUnload.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/AssetBundleManagedLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/AssetBundle.h"

#include <cstdint>
#include <set>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// The instance calls of AssetBundle get their native bundle here and test it for null before use,
// ending with an empty result or no action.
AssetBundle* BundleSelf(MonoObject* self) { return ScriptingObjectToChecked<AssetBundle>(self, kClassAssetBundle); }

// The native request behind a managed request; a disposed one raises as
// every owned-record class does.
AssetBundleCreateRequest* CreateRequestOf(MonoObject* self)
{
    // Of that class only: a field copied from another kind of request reads as none.
    return dynamic_cast<AssetBundleCreateRequest*>(AsyncOperationOfHandle(self));
}

MonoObject* AssetBundleCreateRequest_get_assetBundle(MonoObject* self)
{
    // Null covers several cases alike: a disposed handle, a field that holds no known operation,
    // and an operation of another kind, which the cast turns into null.
    AssetBundleCreateRequest* request = CreateRequestOf(self);
    if (request == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), nullptr);
    // The request hands out an instance ID and not a pointer, so the bundle is looked up afresh at
    // each read. An ID of 0 means that there is no bundle to give, and the script gets null.
    const int bundleID = request->BundleInstanceID();
    return bundleID != 0 ? GetOrCreateManagedWrapper(PPtrResolve(bundleID)) : nullptr;
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(MonoObject* self)
{
    AssetBundleCreateRequest* request = CreateRequestOf(self);
    if (request == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    request->DisableCompatibilityChecks();
}

// An empty array has no element 0 whose address could be taken, so it yields null, which callers
// pass on with a length of 0. Otherwise the pointer leads into the managed array itself, not to a
// copy.
const uint8_t* BytesOf(MonoArray* bytes)
{
    return ScriptArrayLength(bytes) > 0 ? static_cast<const uint8_t*>(ScriptArrayElementAddress(bytes, 0, 1)) : nullptr;
}

// The managed request keeps the native request's first reference.
MonoObject* AssetBundle_CreateFromMemory(MonoArray* bytes)
{
    // A null array ends here, before its length is read, and gives null without an exception. An
    // empty array is not null and goes on to the loader.
    if (bytes == nullptr)
        return nullptr;
    AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(BytesOf(bytes), (size_t)ScriptArrayLength(bytes));
    return WrapAsyncOperationAs(request, BindingBuiltinClass(kBuiltinAssetBundleCreateRequest));
}

MonoObject* AssetBundle_CreateFromMemoryImmediate(MonoArray* bytes)
{
    if (bytes == nullptr)
        return nullptr;
    // No request is involved: the result is the bundle's own wrapper, where the call above returns
    // a handle that has to be asked for its bundle later.
    return GetOrCreateManagedWrapper(
        CreateAssetBundleFromMemoryImmediate(BytesOf(bytes), (size_t)ScriptArrayLength(bytes), true));
}

MonoObject* AssetBundle_CreateFromFile(MonoString* path)
{
    const EngineString text = ScriptingStringToStdString(path);
    // The view is built from pointer and size, so the loader gets the whole converted path.
    return GetOrCreateManagedWrapper(CreateAssetBundleFromFile(std::string_view(text.data(), text.size())));
}

MonoObject* AssetBundle_get_mainAsset(MonoObject* self)
{
    AssetBundle* bundle = BundleSelf(self);
    return bundle != nullptr ? GetOrCreateManagedWrapper(bundle->MainAsset()) : nullptr;
}

bool AssetBundle_Contains(MonoObject* self, MonoString* name)
{
    AssetBundle* bundle = BundleSelf(self);
    // False can thus mean a missing bundle as well as an unknown name.
    if (bundle == nullptr)
        return false;
    const EngineString text = ScriptingStringToStdString(name);
    return bundle->Contains(std::string_view(text.data(), text.size()));
}

MonoObject* AssetBundle_Load(MonoObject* self, MonoString* name, MonoObject* type)
{
    // The type is tested before the bundle, so a null type raises even when the bundle is gone; a
    // missing bundle alone only gives null.
    if (type == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"), nullptr);
    AssetBundle* bundle = BundleSelf(self);
    if (bundle == nullptr)
        return nullptr;
    const EngineString text = ScriptingStringToStdString(name);
    return GetOrCreateManagedWrapper(LoadAssetOfManagedType(*bundle, std::string_view(text.data(), text.size()), type));
}

// A preload of the entry's range, or a finished operation when the name is
// unknown or its asset is loaded already.
PreloadLevelOperation* StartBundleAssetLoad(const AssetBundle& bundle, std::string_view name)
{
    const AssetInfo* entry = bundle.SelectEntry(name);
    // Both cases need no loading, yet they return an operation and not null, so the caller can
    // wrap it like any other and a script waiting on it isn't held up.
    if (entry == nullptr || Object::InstanceIDToObjectLocked(entry->asset.GetInstanceID()) != nullptr)
        return PreloadLevelOperation::CreateFinished();
    std::vector<int> instanceIDs = bundle.PreloadInstanceIDs(*entry);
    // The asset's own ID follows those of its preload range: a range of 11 and 12 with asset 20
    // becomes 11, 12, 20, a count of 3. With an empty range the list still holds the asset itself.
    instanceIDs.push_back(entry->asset.GetInstanceID());
    return PreloadLevelOperation::CreatePreload(instanceIDs.data(), (int)instanceIDs.size(),
                                                PreloadLevelOperation::kLoadAssetBundle);
}

void SetObjectField(MonoObject* object, const char* fieldName, MonoObject* value)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), fieldName);
    // For a field of reference type Mono expects the object itself here, not the address of a
    // variable holding it. A class without the named field is left as it is, with no error.
    if (field != nullptr)
        mono_field_set_value(object, field, value);
}

// Starts the load by name alone; the type plays no part in it and is only stored in the request
// beside the bundle and the name.
MonoObject* AssetBundle_LoadAsync(MonoObject* self, MonoString* name, MonoObject* type)
{
    AssetBundle* bundle = BundleSelf(self);
    if (bundle == nullptr)
        return nullptr;
    const EngineString text = ScriptingStringToStdString(name);
    PreloadLevelOperation* operation = StartBundleAssetLoad(*bundle, std::string_view(text.data(), text.size()));
    MonoObject* request = WrapAsyncOperationAs(operation, BindingBuiltinClass(kBuiltinAssetBundleRequest));
    // Nothing to release here: when no handle could be made, the wrapper has already dropped the
    // operation's reference.
    if (request == nullptr)
        return nullptr;
    // Being fields of a managed object, these three references also keep the bundle's wrapper, the
    // name and the type from being collected while the request is alive.
    SetObjectField(request, "m_AssetBundle", GetOrCreateManagedWrapper(ScriptingObjectTo<AssetBundle>(self, kClassAssetBundle)));
    SetObjectField(request, "m_Path", (MonoObject*)name);
    SetObjectField(request, "m_Type", type);
    return request;
}

MonoArray* AssetBundle_LoadAll(MonoObject* self, MonoObject* type)
{
    if (type == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"), nullptr);
    AssetBundle* bundle = BundleSelf(self);
    if (bundle == nullptr)
        return nullptr;
    // When nothing matches, the list stays empty and is still turned into an array; the null above
    // is for a missing bundle.
    std::vector<Object*> found;
    LoadAllAssetsOfManagedType(*bundle, type, found);
    return ObjectVectorToScriptArray(found);
}

// With the flag false the layout check isn't even made and the bundle is unloaded. With it true
// and the check refusing, the whole call is dropped: neither the loaded objects nor the bundle go,
// and the script has to ask again later.
void AssetBundle_Unload(MonoObject* self, bool unloadAllLoadedObjects)
{
    AssetBundle* bundle = BundleSelf(self);
    // Its loaded objects may be what a layout in progress uses (a font's
    // texture-rebuilt callback); the bundle alone may go.
    if (bundle != nullptr && !(unloadAllLoadedObjects && RefuseAssetUnloadWhenForbidden(bundle->GetInstanceID())))
        UnloadAssetBundle(*bundle, unloadAllLoadedObjects);
}

// Rows of two managed classes share this table. Instance methods take the managed object as their
// first parameter; the three CreateFrom calls are static and start with their own argument.
const InternalCallRow kAssetBundleRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.AssetBundleCreateRequest::get_assetBundle", &AssetBundleCreateRequest_get_assetBundle),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundleCreateRequest::DisableCompatibilityChecks", &AssetBundleCreateRequest_DisableCompatibilityChecks),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::CreateFromMemory", &AssetBundle_CreateFromMemory),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::CreateFromMemoryImmediate", &AssetBundle_CreateFromMemoryImmediate),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::CreateFromFile", &AssetBundle_CreateFromFile),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::get_mainAsset", &AssetBundle_get_mainAsset),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::Contains", &AssetBundle_Contains),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::Load", &AssetBundle_Load),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::LoadAsync", &AssetBundle_LoadAsync),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::LoadAll", &AssetBundle_LoadAll),
    INTERNAL_CALL_ROW("QortaEngine.AssetBundle::Unload", &AssetBundle_Unload),
};
} // namespace

InternalCallGroup AssetBundleBindingRows() { return MakeInternalCallGroup(kAssetBundleRows); }
