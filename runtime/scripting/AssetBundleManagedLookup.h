// The bundle lookups as the scripts ask them, with the requested type as a
// System.Type: an asset matches when its wrapper's class is that class or
// derives from it; a game object that does not match gives its component of
// that type instead. A null or foreign type matches nothing. A match's
// preload range is loaded first.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"
#include "runtime/serialize/AssetBundle.h"

#include <string_view>
#include <vector>

void CollectAssetsOfManagedType(const AssetBundle& bundle, AssetBundle::Range range, MonoObject* systemType,
                                std::vector<Object*>& result, bool firstOnly);
Object* LoadAssetOfManagedType(const AssetBundle& bundle, std::string_view path, MonoObject* systemType);
void LoadAllAssetsOfManagedType(const AssetBundle& bundle, MonoObject* systemType, std::vector<Object*>& result);
