// The navigation manager as the mesh asset and the layers reach it. The
// crowd's manager publishes itself here when it exists; until then there is
// none and both callers skip it.
#pragma once

class dtNavMesh;

class NavMeshManager
{
public:
    virtual ~NavMeshManager() = default;
    // The mesh is about to be freed: whatever runs on it lets go.
    virtual void CleanupMeshDependencies(const dtNavMesh* mesh) = 0;
    // A layer's cost changed: every agent's filter takes it at once.
    virtual void SetLayerCostForAll(int layer, float cost) = 0;
};

NavMeshManager* NavMeshManagerInstance();
void SetNavMeshManagerInstance(NavMeshManager* manager);
