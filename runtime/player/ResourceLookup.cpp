// The loads by path over the resource manager's container and records.
#include "runtime/player/ResourceLookup.h"

#include "runtime/core/gameobject/Component.h"
#include "runtime/core/gameobject/GameObject.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/player/ResourceManager.h"

#include <set>

namespace
{
Object* MatchClass(Object& object, const void* userData)
{
    ClassID classID = *static_cast<const ClassID*>(userData);
    if (object.IsDerivedFrom(classID))
        return &object;
    if (object.IsDerivedFrom(kClassGameObject))
        return static_cast<Qorta::GameObject&>(object).FindComponentDerivedFrom(classID);
    return nullptr;
}

// The entry's object with its dependencies loaded, or null when it is gone.
Object* ResolveWithDependencies(const ResourceManager& manager, const PPtr<Object>& reference)
{
    Object* object = reference.Resolve();
    if (object != nullptr)
        manager.PreloadDependencies(object->GetInstanceID());
    return object;
}
} // namespace

ResourceTypeFilter ResourceClassFilter(const ClassID* classID) { return ResourceTypeFilter{MatchClass, classID}; }

bool IsResourceKeyUnderPath(std::string_view key, std::string_view loweredPath)
{
    if (key.size() < loweredPath.size() || !EqualStringsIgnoreCase(key.substr(0, loweredPath.size()), loweredPath))
        return false;
    return key.size() == loweredPath.size() || loweredPath.empty() || key[loweredPath.size()] == '/' ||
           loweredPath.back() == '/';
}

Object* LoadResourceAtPath(const ResourceManager& manager, std::string_view path, const ResourceTypeFilter& filter)
{
    ResourceManager::range entries = manager.GetPathRange(path);
    for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
    {
        Object* object = ResolveWithDependencies(manager, it->second);
        if (object == nullptr)
            continue;
        if (Object* result = filter.match(*object, filter.userData))
            return result;
    }
    return nullptr;
}

void LoadAllResourcesUnderPath(const ResourceManager& manager, std::string_view path, const ResourceTypeFilter& filter,
                               std::vector<Object*>& results)
{
    EngineString loweredPath(path);
    for (char& c : loweredPath)
        c = ToLowerAscii(c);
    ResourceManager::range entries = manager.GetAll();
    for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
    {
        if (!IsResourceKeyUnderPath(it->first, loweredPath))
            continue;
        Object* object = ResolveWithDependencies(manager, it->second);
        if (object == nullptr)
            continue;
        if (Object* result = filter.match(*object, filter.userData))
            results.push_back(result);
    }
}

std::vector<int> CollectResourceIDsForAsyncLoad(const ResourceManager& manager, std::string_view path)
{
    ResourceManager::range entries = path.empty() ? manager.GetAll() : manager.GetPathRange(path);
    std::set<int> instanceIDs;
    for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
        manager.CollectDependencies(it->second.GetInstanceID(), instanceIDs);
    return std::vector<int>(instanceIDs.begin(), instanceIDs.end());
}
