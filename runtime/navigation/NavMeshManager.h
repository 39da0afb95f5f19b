// The navigation manager: the one run-time owner of the scene's crowd, the
// carving and the lists of enabled agents, obstacles and off-mesh links. The
// scene settings load the mesh into it, the mesh asset tells it when a mesh
// goes away, and its per-frame step (the player loop's navigation hook)
// carves, repairs the links and moves the agents.
#pragma once

#include "runtime/navigation/core/Crowd.h"

class dtNavMesh;
class dtHeightQuery;
class dtNavMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;

// The profiler the crowd reports its phases to; it keeps no timings.
class CrowdProfiler final : public dtContext
{
};

class NavMeshManager
{
public:
    NavMeshManager();
    virtual ~NavMeshManager();

    // The mesh is about to be freed: whatever runs on it lets go.
    virtual void CleanupMeshDependencies(const dtNavMesh* mesh) { NotifyNavMeshDestroyed(mesh); }
    // A layer's cost changed: every agent's filter takes it at once.
    virtual void SetLayerCostForAll(int layer, float cost);
    // The per-frame step.
    virtual void Update();

    // index: the agent's place in the list, -1 when not listed.
    void RegisterAgent(NavMeshAgent& agent, int& index);
    void UnregisterAgent(int& index);
    int GetAgentCount() const { return m_AgentCount; }
    void RegisterObstacle(NavMeshObstacle& obstacle, int& index);
    void UnregisterObstacle(int& index);
    int GetObstacleCount() const { return m_ObstacleCount; }
    void RegisterOffMeshLink(OffMeshLink& link, int& index);
    void UnregisterOffMeshLink(int& index);
    int GetOffMeshLinkCount() const { return m_LinkCount; }
    OffMeshLink* GetOffMeshLink(int index) const { return m_Links[index]; }
    // None until the first mesh is loaded; kept when a mesh unloads.
    NavMeshCarving* GetCarving() const { return m_Carving; }

    // A mesh without tiles (or none) unloads.
    void LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery);
    void UnloadNavMesh();
    void NotifyNavMeshDestroyed(const dtNavMesh* mesh);

    dtCrowd* GetCrowd() { return m_Crowd; }
    dtNavMeshQuery* GetCrowdQuery() { return m_Crowd ? m_Crowd->getEditableNavMeshQuery() : nullptr; }
    const dtNavMesh* GetNavMesh() const { return m_Crowd ? m_Crowd->getNavMesh() : nullptr; }
    // The scheduler the crowd's jobs run on (null: the calling thread); until
    // set, the engine-wide one.
    void SetJobScheduler(JobScheduler* scheduler);

    // Steps 1 and 4 of the frame: an agent on a link keeps a reference to it
    // across a carve, which replaces tiles and empties the run-time links.
    void CollectAgentOffMeshLinks();
    void RestoreAgentOffMeshLinks();

private:
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    bool InitCrowd(const dtNavMesh* mesh, const dtHeightQuery* heightQuery, float walkableRadius);
    void SetupObstacleAvoidance();
    void OnNavMeshLoaded();
    void RemoveAllFromCrowd();
    void UpdateCarving();
    void OnNavMeshCarved();
    void UpdateOffMeshLinks();

    NavMeshAgent** m_Agents;
    int m_AgentCount, m_AgentCapacity;
    NavMeshObstacle** m_Obstacles;
    int m_ObstacleCount, m_ObstacleCapacity;
    OffMeshLink** m_Links;
    int m_LinkCount, m_LinkCapacity;
    NavMeshCarving* m_Carving;
    // The agents' link references across a carve, kept between frames.
    struct AgentLinkRecord
    {
        int agent;
        int tileIndex;
        int connection; // -1: a run-time link
        uint32_t userId;
    };
    AgentLinkRecord* m_LinkRecords;
    int m_LinkRecordCount, m_LinkRecordCapacity;
    dtCrowd* m_Crowd;
    CrowdProfiler m_Profiler;
    JobScheduler* m_Scheduler;
    bool m_HasScheduler;
};

NavMeshManager* NavMeshManagerInstance();
void SetNavMeshManagerInstance(NavMeshManager* manager);
// The class initialiser and clean-up of the scene settings: the manager and
// the player loop's navigation hook.
void CreateNavMeshManager();
void DestroyNavMeshManager();
