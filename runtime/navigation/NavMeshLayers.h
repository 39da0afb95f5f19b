// NavMeshLayers: the global manager that names the 32 navigation layers (the
// mesh's areas) and holds what crossing each costs. Scene queries and agents
// build their filters' area costs from it.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/TransferFlags.h"

#include <cstdint>
#include <cstdio>

struct NavMeshLayerData
{
    enum : int
    {
        kEditableName = 1,
        kEditableCost = 2,
    };
    EngineString name;
    float cost = 1.0f;
    int32_t editType = 0;

    static const char* GetTypeString() { return "NavMeshLayerData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", (editType & kEditableName) == 0 ? (uint32_t)kMetaFlag10 : 0u);
        transfer.AlignTo4();
        transfer.Transfer(cost, "cost", (editType & kEditableCost) == 0 ? (uint32_t)kMetaFlag10 : 0u);
        transfer.Transfer(editType, "editType", kMetaFlag10 | kMetaFlag1);
    }
};

class NavMeshLayers final : public GlobalGameManager
{
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kBuiltinLayerCount = 3;

    NavMeshLayers(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassNavMeshLayers; }
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(NavMeshLayers)

    static const char* GetClassStringStatic() { return "NavMeshLayers"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Layers at 32 or above (or negative, compared unsigned) log "Index out
    // of bounds": the setter then changes nothing, the getter answers 0.
    void SetLayerCost(unsigned int layer, float cost);
    float GetLayerCost(unsigned int layer) const;
    // The first layer with exactly this name, or -1.
    int GetNavMeshLayerFromName(const EngineString& name) const;

    const NavMeshLayerData& Layer(int layer) const { return m_Layers[layer]; }

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

// The manager in slot 15 of the global manager table, null when there is none.
NavMeshLayers* NavMeshLayersInstance();

void RegisterClass_NavMeshLayers();

// Fields "Built-in Layer 0".."2", then "User Layer 0".."28".
template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    char name[32];
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (i < kBuiltinLayerCount)
            snprintf(name, sizeof(name), "Built-in Layer %d", i);
        else
            snprintf(name, sizeof(name), "User Layer %d", i - kBuiltinLayerCount);
        transfer.Transfer(m_Layers[i], name);
    }
}
