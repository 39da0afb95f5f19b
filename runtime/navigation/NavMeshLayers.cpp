// NavMeshLayers: defaults, the checked cost accessors and the name look-up.
#include "runtime/navigation/NavMeshLayers.h"

#include "runtime/core/log/Log.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cstring>

NavMeshLayers::NavMeshLayers(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode) {}

// Sets cost 1 and full editing rights on each layer, then overrides the three built-in ones.
// Layers 3 to 31 end up nameless with both name and cost editable.
void NavMeshLayers::ResetToDefaults()
{
    GlobalGameManager::ResetToDefaults();
    for (NavMeshLayerData& layer : m_Layers)
    {
        layer.name.clear();
        layer.cost = 1.0f;
        layer.editType = NavMeshLayerData::kEditableName | NavMeshLayerData::kEditableCost;
    }
    m_Layers[0].name = "Default";
    // The name of layer 0 is fixed, while its cost may be changed; layer 1 below allows neither.
    m_Layers[0].editType = NavMeshLayerData::kEditableCost;
    m_Layers[1].name = "Not Walkable";
    m_Layers[1].editType = 0;
    m_Layers[2].name = "Jump";
    m_Layers[2].cost = 2.0f;
    m_Layers[2].editType = NavMeshLayerData::kEditableCost;
}

// Stores the cost here first, then passes it on to the manager if there is one. Without a manager
// the stored value is still changed.
void NavMeshLayers::SetLayerCost(unsigned int layer, float cost)
{
    if (layer >= (unsigned int)kLayerCount)
    {
        LogString(kLogModeError, "Index out of bounds");
        return;
    }
    m_Layers[layer].cost = cost;
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->SetLayerCostForAll((int)layer, cost);
}

float NavMeshLayers::GetLayerCost(unsigned int layer) const
{
    if (layer >= (unsigned int)kLayerCount)
    {
        LogString(kLogModeError, "Index out of bounds");
        return 0.0f;
    }
    return m_Layers[layer].cost;
}

// Compares length and then bytes, so case matters and a prefix does not match. An empty name
// matches the first unnamed layer, which is 3 after ResetToDefaults.
int NavMeshLayers::GetNavMeshLayerFromName(const EngineString& name) const
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        const EngineString& layerName = m_Layers[i].name;
        if (layerName.size() == name.size() && memcmp(layerName.data(), name.data(), name.size()) == 0)
            return i;
    }
    return -1;
}

Object* NavMeshLayers::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<NavMeshLayers>(label, creationMode);
}

void NavMeshLayers::RegisterClass()
{
    RegisterClassWithBase(kClassNavMeshLayers, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "NavMeshLayers", sizeof(NavMeshLayers), Factory, false);
}

// Hands RegisterClass over as a callback instead of calling it here.
void RegisterClass_NavMeshLayers()
{
    RegisterClassCallbacks(kClassNavMeshLayers, NavMeshLayers::RegisterClass, nullptr, nullptr, nullptr);
}

// The cast gives null both for an empty slot and for an object of another class, so callers need a
// single test.
NavMeshLayers* NavMeshLayersInstance()
{
    return dynamic_cast<NavMeshLayers*>(GlobalManagerAt(kNavMeshLayersSlot));
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)
