// ResourceManager: path ranges, the dependency walks and registration.
#include "runtime/player/ResourceManager.h"

#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

namespace
{
bool RecordIDLess(const ResourceManagerDependency& record, int instanceID)
{
    return record.m_Object.GetInstanceID() < instanceID;
}

// One level of the preload walk: a record (its index: awakes run by the
// loads may change the records) and the next dependency to visit.
struct PreloadFrame
{
    size_t record;
    size_t next;
};
} // namespace

ResourceManager::ResourceManager(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode) {}

ResourceManager::range ResourceManager::GetPathRange(std::string_view path) const
{
    EngineString key(path);
    for (char& c : key)
        c = ToLowerAscii(c);
    return m_Container.equal_range(key);
}

const ResourceManagerDependency* ResourceManager::FindRecord(int instanceID) const
{
    DependencyRecords::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID, RecordIDLess);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::PreloadDependencies(int instanceID) const
{
    // Depth first in record order, as a recursion would go, but on an explicit
    // stack: stored chains can be deeper than the thread's stack. Only IDs
    // with a record enter the visited set; the others are loaded and end there.
    std::set<int> visited;
    std::vector<PreloadFrame> stack;
    const ResourceManagerDependency* first = FindRecord(instanceID);
    if (first == nullptr)
        return;
    const int managerID = GetInstanceID();
    visited.insert(instanceID);
    stack.push_back(PreloadFrame{(size_t)(first - m_DependentAssets.data()), 0});
    while (!stack.empty())
    {
        PreloadFrame& frame = stack.back();
        if (frame.record >= m_DependentAssets.size() ||
            frame.next >= m_DependentAssets[frame.record].m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const PPtr<Object> dependency = m_DependentAssets[frame.record].m_Dependencies[frame.next++];
        // A dependency that cannot be loaded is skipped; its record, if any,
        // is still walked.
        dependency.Resolve();
        // The load's awakes may have destroyed this manager: nothing of it
        // may be read any more.
        if (Object::InstanceIDToObjectNoLock(managerID) != this)
            return;
        int dependencyID = dependency.GetInstanceID();
        if (visited.count(dependencyID) != 0)
            continue;
        const ResourceManagerDependency* record = FindRecord(dependencyID);
        if (record == nullptr)
            continue;
        visited.insert(dependencyID);
        stack.push_back(PreloadFrame{(size_t)(record - m_DependentAssets.data()), 0});
    }
}

void ResourceManager::CollectDependencies(int instanceID, std::set<int>& instanceIDs) const
{
    std::vector<int> pending(1, instanceID);
    while (!pending.empty())
    {
        int id = pending.back();
        pending.pop_back();
        if (!instanceIDs.insert(id).second)
            continue;
        const ResourceManagerDependency* record = FindRecord(id);
        if (record == nullptr)
            continue;
        // Reversed so that the first dependency is taken first.
        for (size_t i = record->m_Dependencies.size(); i-- > 0;)
            pending.push_back(record->m_Dependencies[i].GetInstanceID());
    }
}

void ResourceManager::AddResource(std::string_view path, int instanceID)
{
    m_Container.emplace_hint(m_Container.end(), EngineString(path), PPtr<Object>(instanceID));
}

void ResourceManager::AddDependencyRecord(int instanceID, const std::vector<int>& dependencies)
{
    ResourceManagerDependency record;
    record.m_Object.SetInstanceID(instanceID);
    for (int dependency : dependencies)
        record.m_Dependencies.emplace_back(dependency);
    m_DependentAssets.push_back(std::move(record));
}

void ResourceManager::SortDependencyRecords()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(),
              [](const ResourceManagerDependency& a, const ResourceManagerDependency& b) {
                  return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
              });
}

Object* ResourceManager::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<ResourceManager>(label, creationMode);
}

void ResourceManager::RegisterClass()
{
    RegisterClassWithBase(kClassResourceManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "ResourceManager", sizeof(ResourceManager), Factory, false);
}

void RegisterClass_ResourceManager()
{
    RegisterClassCallbacks(kClassResourceManager, ResourceManager::RegisterClass, nullptr, nullptr, nullptr);
}

ResourceManager* ResourceManagerInstance()
{
    return dynamic_cast<ResourceManager*>(GlobalManagerAt(kResourceManagerSlot));
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
