// The navigation manager: crowd set-up on a loaded mesh, the agent list and
// the per-frame step.
#include "runtime/navigation/NavMeshManager.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/time/TimeManager.h"

#include <cstdlib>

namespace
{
const int kInitialCrowdAgents = 4;
const int kPathQueueBudget = 100;

void NavigationUpdateHook()
{
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->Update();
}
}

NavMeshManager::NavMeshManager()
    : m_Agents(nullptr), m_AgentCount(0), m_AgentCapacity(0), m_Crowd(nullptr), m_Scheduler(nullptr),
      m_HasScheduler(false)
{
}

NavMeshManager::~NavMeshManager()
{
    RemoveAllFromCrowd();
    dtDeleteObject(m_Crowd);
    m_Crowd = nullptr;
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->SetManagerIndex(-1);
    std::free(m_Agents);
}

void NavMeshManager::SetJobScheduler(JobScheduler* scheduler)
{
    m_Scheduler = scheduler;
    m_HasScheduler = true;
    if (m_Crowd)
        m_Crowd->setJobScheduler(scheduler);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& index)
{
    if (index >= 0)
        return;
    if (m_AgentCount == m_AgentCapacity)
    {
        const int capacity = m_AgentCapacity ? m_AgentCapacity * 2 : 1;
        void* grown = std::realloc(m_Agents, sizeof(NavMeshAgent*) * (size_t)capacity);
        if (grown == nullptr)
            return;
        m_Agents = static_cast<NavMeshAgent**>(grown);
        m_AgentCapacity = capacity;
    }
    index = m_AgentCount;
    m_Agents[m_AgentCount++] = &agent;
}

void NavMeshManager::UnregisterAgent(int& index)
{
    if (index < 0 || index >= m_AgentCount)
    {
        index = -1;
        return;
    }
    NavMeshAgent* last = m_Agents[--m_AgentCount];
    m_Agents[index] = last;
    last->SetManagerIndex(index);
    index = -1;
}

void NavMeshManager::SetLayerCostForAll(int layer, float cost)
{
    if (m_Crowd)
        m_Crowd->setLayerCostForAll(layer, cost);
}

bool NavMeshManager::InitCrowd(const dtNavMesh* mesh, const dtHeightQuery* heightQuery, float walkableRadius)
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = dtNewObject<dtCrowd>();
        if (m_Crowd == nullptr)
            return false;
        if (m_HasScheduler)
            m_Crowd->setJobScheduler(m_Scheduler);
        if (!m_Crowd->init(kInitialCrowdAgents, kPathQueueBudget))
            return false;
    }
    if (!m_Crowd->setNavMesh(mesh, 10.0f * walkableRadius))
        return false;
    m_Crowd->setHeightQuery(heightQuery);
    return true;
}

void NavMeshManager::SetupObstacleAvoidance()
{
    static const uint8_t kSets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    const dtObstacleAvoidanceParams base = *m_Crowd->getObstacleAvoidanceParams(0);
    for (int i = 0; i < 4; ++i)
    {
        dtObstacleAvoidanceParams set = base;
        set.adaptiveDivs = kSets[i][0];
        set.adaptiveRings = kSets[i][1];
        set.adaptiveDepth = kSets[i][2];
        m_Crowd->setObstacleAvoidanceParams(i + 1, &set);
    }
}

void NavMeshManager::LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery)
{
    const dtMeshTile* first = mesh && mesh->getMaxTiles() > 0 ? mesh->getTile(0) : nullptr;
    if (first && first->header && InitCrowd(mesh, heightQuery, first->header->walkableRadius))
    {
        SetupObstacleAvoidance();
        OnNavMeshLoaded();
        return;
    }
    UnloadNavMesh();
}

void NavMeshManager::OnNavMeshLoaded()
{
    // An agent that fails to re-place itself leaves the list untouched, so
    // the loop may walk it by index.
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->OnNavMeshChanged();
}

void NavMeshManager::RemoveAllFromCrowd()
{
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->RemoveFromCrowd();
}

void NavMeshManager::UnloadNavMesh()
{
    RemoveAllFromCrowd();
    if (m_Crowd)
    {
        m_Crowd->purge();
        dtDeleteObject(m_Crowd);
        m_Crowd = nullptr;
    }
}

void NavMeshManager::NotifyNavMeshDestroyed(const dtNavMesh* mesh)
{
    if (m_Crowd && mesh && m_Crowd->getNavMesh() == mesh)
        UnloadNavMesh();
}

void NavMeshManager::Update()
{
    if (m_Crowd == nullptr || m_Crowd->getNavMeshQuery() == nullptr)
        return;
    const TimeManager* time = TimeManagerInstance();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    if (dt == 0.0f)
        return;
    m_Crowd->update(dt, &m_Profiler);
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->PreCrowdUpdate();
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->ApplyCrowdResult(dt);
}

void CreateNavMeshManager()
{
    if (NavMeshManagerInstance() != nullptr)
        return;
    SetNavMeshManagerInstance(new NavMeshManager());
    Registered<PlayerLoopHooks>().hooks[kHookNavigationUpdate] = NavigationUpdateHook;
}

void DestroyNavMeshManager()
{
    Registered<PlayerLoopHooks>().hooks[kHookNavigationUpdate] = nullptr;
    NavMeshManager* manager = NavMeshManagerInstance();
    SetNavMeshManagerInstance(nullptr);
    delete manager;
}
