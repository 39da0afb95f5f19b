// NavMeshSettings: loading the scene's mesh into the navigation manager.
#include "runtime/navigation/NavMeshSettings.h"

#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

NavMeshSettings::NavMeshSettings(MemoryLabel label, int creationMode) : LevelGameManager(label, creationMode) {}

// Unloading is decided by comparing mesh pointers, so settings that are neither current nor owners
// of the running mesh leave the manager untouched.
NavMeshSettings::~NavMeshSettings()
{
    // A scene change awakes the next scene before it destroys the last one's
    // settings: those must leave the crowd the new mesh brought alone. Only
    // the current settings, or those whose mesh the crowd runs on, unload.
    NavMeshManager* manager = NavMeshManagerInstance();
    // The manager lives from the class's initialize callback to its cleanup callback, so settings
    // destroyed outside that span find nothing to unload.
    if (manager == nullptr)
        return;
    const NavMeshSettings* current = NavMeshSettingsInstance();
    const dtNavMesh* running = manager->GetNavMesh();
    // This lookup differs from the one in GetNavMeshAsset, which goes through
    // InstanceIDToObjectOrLoad: an asset being let go should not be loaded just to compare
    // pointers. An id that yields no NavMesh leaves own null.
    const NavMesh* own = m_NavMesh.IsNull() ? nullptr
                                            : dynamic_cast<NavMesh*>(Object::InstanceIDToObjectNoLock(m_NavMesh.GetInstanceID()));
    if (current == this || running == nullptr || (own && own->GetInternalNavMesh() == running))
        manager->UnloadNavMesh();
}

NavMesh* NavMeshSettings::GetNavMeshAsset() const
{
    if (m_NavMesh.IsNull())
        return nullptr;
    return dynamic_cast<NavMesh*>(InstanceIDToObjectOrLoad(m_NavMesh.GetInstanceID()));
}

dtNavMesh* NavMeshSettings::GetRuntimeNavMesh() const
{
    NavMesh* asset = GetNavMeshAsset();
    return asset ? asset->GetInternalNavMesh() : nullptr;
}

// True needs a status of exactly DT_SUCCESS. OffMeshLink::AwakeAfterLoad relies on this answer
// before it hands the connection its cost and state.
bool NavMeshSettings::SetOffMeshConnectionUserId(dtPolyRef ref, uint32_t userId)
{
    dtNavMesh* mesh = GetRuntimeNavMesh();
    return mesh != nullptr && mesh->setOffMeshConnectionUserId(ref, userId) == DT_SUCCESS;
}

dtStatus NavMeshSettings::SetOffMeshLinkCostOverride(dtPolyRef ref, float cost)
{
    dtNavMesh* mesh = GetRuntimeNavMesh();
    return mesh ? mesh->setOffMeshLinkCostOverride(ref, cost) : 0;
}

dtStatus NavMeshSettings::SetOffMeshConnectionActive(dtPolyRef ref, bool active)
{
    dtNavMesh* mesh = GetRuntimeNavMesh();
    return mesh ? mesh->setOffMeshConnectionActive(ref, active ? 1 : 0) : 0;
}

void NavMeshSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    NavMeshManager* manager = NavMeshManagerInstance();
    if (manager == nullptr)
        return;
    if (NavMesh* asset = GetNavMeshAsset())
    {
        // Create must come before the two getters, because LoadNavMesh is handed whatever the
        // asset holds at that moment.
        asset->Create();
        manager->LoadNavMesh(asset->GetInternalNavMesh(), asset->GetHeightMeshQuery());
        return;
    }
    // Without an asset the mesh of the scene before must not stay in service, so it is unloaded
    // before the manager is given an empty load.
    manager->UnloadNavMesh();
    manager->LoadNavMesh(nullptr, nullptr);
}

Object* NavMeshSettings::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<NavMeshSettings>(label, creationMode);
}

void NavMeshSettings::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassLevelGameManager, LevelGameManager::RegisterClass, "NavMeshSettings",
                          sizeof(NavMeshSettings), Factory, false);
}

namespace
{
// The manager's life is tied to this class: it is created when the class is initialized and
// destroyed at its cleanup, not with any one scene's settings.
void InitializeNavMeshSettingsClass() { CreateNavMeshManager(); }
void CleanupNavMeshSettingsClass() { DestroyNavMeshManager(); }
}

void RegisterClass_NavMeshSettings()
{
    RegisterClassCallbacks(NavMeshSettings::kClassID, NavMeshSettings::RegisterClass, InitializeNavMeshSettingsClass,
                           nullptr, CleanupNavMeshSettingsClass);
}

NavMeshSettings* NavMeshSettingsInstance()
{
    // The cast gives null both for an empty slot and for an object of another type, so callers
    // need one null test.
    return dynamic_cast<NavMeshSettings*>(GlobalManagerAt(kNavMeshSettingsSlot));
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
