// The loads by path that scripts make (Resources.Load, LoadAll, LoadAsync),
// as engine functions over the resource manager. The script bindings supply
// the type test; these functions own which entries are taken, in what order,
// and what is loaded with them.
#pragma once

#include "runtime/scene/object/ClassID.h"

#include <string_view>
#include <vector>

class Object;
class ResourceManager;

// What an entry's object yields for the requested type: the object itself,
// one of its components (a game object asked for a component type), or null
// when it does not qualify.
typedef Object* (*ResourceMatchFunction)(Object& object, const void* userData);

struct ResourceTypeFilter
{
    ResourceMatchFunction match;
    const void* userData;
};

// A filter by engine class: the object when its class derives from the class,
// else, for a game object, its first component that does. The ID must
// outlive the filter.
ResourceTypeFilter ResourceClassFilter(const ClassID* classID);

// Whether a container key lies under a lower-cased load path: the key starts
// with the path (ignoring ASCII case) and either ends there, continues with
// "/", or the path is empty or ends with "/" itself.
bool IsResourceKeyUnderPath(std::string_view key, std::string_view loweredPath);

// The first entry of the path (lower-cased) whose object exists and
// qualifies; each object on the way has its dependencies preloaded. Null when
// none qualifies. Objects that the preloads' awakes destroy are passed over;
// should they destroy the manager, the walk ends with the entry at hand
// (LoadAll alike).
Object* LoadResourceAtPath(const ResourceManager& manager, std::string_view path, const ResourceTypeFilter& filter);

// Every entry under the path, in container order, whose object exists
// (dependencies preloaded) and qualifies; the results are appended.
void LoadAllResourcesUnderPath(const ResourceManager& manager, std::string_view path, const ResourceTypeFilter& filter,
                               std::vector<Object*>& results);

// The instance IDs, ascending, that a background load of the path must bring
// in: each entry of the path (every entry for an empty path) with what it
// depends on. Nothing is loaded here.
std::vector<int> CollectResourceIDsForAsyncLoad(const ResourceManager& manager, std::string_view path);
