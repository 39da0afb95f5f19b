// The loads by path over the resource manager's container and records.
#include "runtime/player/ResourceLookup.h"

#include "runtime/core/utility/StringUtility.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"

#include <set>

namespace
{
Object* MatchClass(Object& object, const void* userData)
{
    ClassID classID = *static_cast<const ClassID*>(userData);
    if (object.IsDerivedFrom(classID))
        return &object;
    // Reached only when the object's own class fails the test, so a request for game objects
    // yields the object itself, not a component.
    if (object.IsDerivedFrom(kClassGameObject))
        return static_cast<Qorta::GameObject&>(object).FindComponentDerivedFrom(classID);
    return nullptr;
}

// The entry's object with its dependencies loaded, or null when it is gone
// (awakes run by the preload may destroy it). Clears the manager pointer when
// they destroyed the manager: its entries may not be walked any further.
Object* ResolveWithDependencies(const ResourceManager*& manager, int managerID, const PPtr<Object>& reference)
{
    Object* object = reference.Resolve();
    if (object == nullptr)
        return nullptr;
    // The ID is taken before the preload, as the object may not outlive it. Afterwards object and
    // manager are looked up by ID, and the old manager pointer is only compared, not followed.
    const int instanceID = object->GetInstanceID();
    manager->PreloadDependencies(instanceID);
    if (Object::InstanceIDToObjectNoLock(managerID) != manager)
        manager = nullptr;
    return Object::InstanceIDToObjectNoLock(instanceID);
}
} // namespace

ResourceTypeFilter ResourceClassFilter(const ClassID* classID) { return ResourceTypeFilter{MatchClass, classID}; }

bool IsResourceKeyUnderPath(std::string_view key, std::string_view loweredPath)
{
    // For the path "ui/icons", the key "ui/icons/a" qualifies because its character 8 is "/",
    // while "ui/icons2" fails. The tests below rely on their order: the character is read only
    // when the key is longer than the path, and back() only when the path is not empty.
    if (key.size() < loweredPath.size() || !EqualStringsIgnoreCase(key.substr(0, loweredPath.size()), loweredPath))
        return false;
    return key.size() == loweredPath.size() || loweredPath.empty() || key[loweredPath.size()] == '/' ||
           loweredPath.back() == '/';
}

Object* LoadResourceAtPath(const ResourceManager& manager, std::string_view path, const ResourceTypeFilter& filter)
{
    const ResourceManager* live = &manager;
    const int managerID = manager.GetInstanceID();
    // Several entries can share one key; the filter decides which of them is returned.
    ResourceManager::range entries = manager.GetPathRange(path);
    for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
    {
        Object* object = ResolveWithDependencies(live, managerID, it->second);
        if (object != nullptr)
        {
            if (Object* result = filter.match(*object, filter.userData))
                return result;
        }
        // Tested before the iterator advances: it points into the container of the destroyed
        // manager. A match found with this entry has already been returned.
        if (live == nullptr)
            break;
    }
    return nullptr;
}

void LoadAllResourcesUnderPath(const ResourceManager& manager, std::string_view path, const ResourceTypeFilter& filter,
                               std::vector<Object*>& results)
{
    EngineString loweredPath(path);
    for (char& c : loweredPath)
        c = ToLowerAscii(c);
    const ResourceManager* live = &manager;
    const int managerID = manager.GetInstanceID();
    // Kept as IDs until the end: a later entry's preload may destroy what an
    // earlier one yielded.
    std::vector<int> collected;
    // Walks the whole container, since GetPathRange finds only entries whose key equals the path
    // and not those below it.
    ResourceManager::range entries = manager.GetAll();
    for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
    {
        if (!IsResourceKeyUnderPath(it->first, loweredPath))
            continue;
        Object* object = ResolveWithDependencies(live, managerID, it->second);
        if (object != nullptr)
        {
            // Not made unique: two entries that yield the same object give two results.
            if (Object* result = filter.match(*object, filter.userData))
                collected.push_back(result->GetInstanceID());
        }
        if (live == nullptr)
            break;
    }
    // Objects destroyed in the meantime are left out; the others keep container order.
    for (int instanceID : collected)
        if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
            results.push_back(object);
}

std::vector<int> CollectResourceIDsForAsyncLoad(const ResourceManager& manager, std::string_view path)
{
    // A path that is not empty takes only entries with exactly that key, unlike
    // LoadAllResourcesUnderPath, which also takes the keys below it.
    ResourceManager::range entries = path.empty() ? manager.GetAll() : manager.GetPathRange(path);
    // One set serves all entries: CollectDependencies adds the entry's own ID and stops at IDs
    // already present, so shared or circular dependencies are walked once. Entries 10 and 20 that
    // both depend on 30 give 10, 20, 30.
    std::set<int> instanceIDs;
    for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
        manager.CollectDependencies(it->second.GetInstanceID(), instanceIDs);
    return std::vector<int>(instanceIDs.begin(), instanceIDs.end());
}
