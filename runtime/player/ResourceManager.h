// ResourceManager: the global manager that maps the lower-case paths of the
// build's resource assets to their objects, and records for each such object
// the objects it depends on, so that a load by path can bring in what it needs.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

enum : ClassID
{
    kClassResourceManager = 147,
};

// One dependency record: an object and the objects it needs loaded with it.
struct ResourceManagerDependency
{
    typedef std::vector<PPtr<Object>, StlAllocator<PPtr<Object>, kMemResource>> DependencyList;

    PPtr<Object> m_Object;
    DependencyList m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    static constexpr size_t kMinStoredSize = 12;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
public:
    // Keys compare byte for byte (a prefix sorts first); equal keys keep the
    // order they were stored in.
    typedef std::multimap<EngineString, PPtr<Object>, std::less<EngineString>,
                          StlAllocator<std::pair<const EngineString, PPtr<Object>>, kMemResource>>
        Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;
    typedef std::vector<ResourceManagerDependency, StlAllocator<ResourceManagerDependency, kMemResource>>
        DependencyRecords;

    ResourceManager(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassResourceManager; }
    int ClassTraitFlag() const override { return 1; }

    QORTA_DECLARE_OBJECT_SERIALIZE(ResourceManager)

    static const char* GetClassStringStatic() { return "ResourceManager"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Every entry whose key equals the path with A-Z lowered (nothing else
    // changes), in container order.
    range GetPathRange(std::string_view path) const;
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }

    // Loads every object reachable through the dependency records from the
    // object; the object itself is not loaded by this. Stops at once when an
    // awake run by a load destroys the manager.
    void PreloadDependencies(int instanceID) const;
    // Adds the ID and every ID reachable through the records; loads nothing.
    void CollectDependencies(int instanceID, std::set<int>& instanceIDs) const;

    // Filled by stored data (and by tests that build one without a file).
    // Records added by hand are searched only after SortDependencyRecords.
    void AddResource(std::string_view path, int instanceID);
    void AddDependencyRecord(int instanceID, const std::vector<int>& dependencies);
    void SortDependencyRecords();

    const Container& GetContainer() const { return m_Container; }
    const DependencyRecords& GetDependencyRecords() const { return m_DependentAssets; }

private:
    // The record of the object, or null.
    const ResourceManagerDependency* FindRecord(int instanceID) const;

    Container m_Container;
    DependencyRecords m_DependentAssets;
};

// The manager in slot 12 of the global manager table, null when there is none.
ResourceManager* ResourceManagerInstance();

void RegisterClass_ResourceManager();

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Kept unsorted while reading; one sort afterwards makes the lookups
    // binary searches.
    if constexpr (TransferFunction::kIsReading)
        SortDependencyRecords();
}
