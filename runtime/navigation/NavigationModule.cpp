// The navigation module's class list and the navigation manager's slot.
#include "runtime/navigation/NavigationModule.h"

#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/OffMeshLink.h"

namespace
{
// Null until SetNavMeshManagerInstance is called. The pointer is stored without taking ownership,
// so whoever destroys the manager must also clear it here.
NavMeshManager* gNavMeshManager = nullptr;
}

NavMeshManager* NavMeshManagerInstance() { return gNavMeshManager; }
void SetNavMeshManagerInstance(NavMeshManager* manager) { gNavMeshManager = manager; }

void RegisterNavigationClassCallbacks(void*)
{
    RegisterClass_NavMeshLayers();
    RegisterClass_NavMesh();
    RegisterClass_NavMeshAgent();
    // This entry also carries the callbacks that create and destroy the navigation manager;
    // OffMeshLink's entry passes none.
    RegisterClass_NavMeshSettings();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObstacle();
}
