// NavMeshSettings: the per-scene manager naming the scene's baked navigation
// mesh. Awake, it brings that mesh into service through the navigation
// manager; destroyed with its scene, it unloads navigation.
#pragma once

#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

class dtNavMesh;

class NavMeshSettings final : public LevelGameManager
{
public:
    static constexpr ClassID kClassID = 196;

    NavMeshSettings(MemoryLabel label, int creationMode);
    ~NavMeshSettings() override;
    int DynamicClassID() const override { return kClassID; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override {}

    QORTA_DECLARE_OBJECT_SERIALIZE(NavMeshSettings)

    static const char* GetClassStringStatic() { return "NavMeshSettings"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    NavMesh* GetNavMeshAsset() const;
    dtNavMesh* GetRuntimeNavMesh() const;
    void SetNavMesh(NavMesh* asset) { m_NavMesh = PPtr<NavMesh>(asset); }

    // The scene mesh's baked connections; false (0) without a run-time mesh.
    bool SetOffMeshConnectionUserId(dtPolyRef ref, uint32_t userId);
    dtStatus SetOffMeshLinkCostOverride(dtPolyRef ref, float cost);
    dtStatus SetOffMeshConnectionActive(dtPolyRef ref, bool active);

private:
    PPtr<NavMesh> m_NavMesh;
};

// The current scene's settings (slot 21), null when there are none.
NavMeshSettings* NavMeshSettingsInstance();

void RegisterClass_NavMeshSettings();

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}
