// The navigation manager: crowd set-up on a loaded mesh, the agent list and
// the per-frame step.
#include "runtime/navigation/NavMeshManager.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshCarving.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/OffMeshLink.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/time/TimeManager.h"

#include <cstdlib>

namespace
{
// Both values go to the crowd's init once, when InitCrowd creates it. A later load that reuses the
// crowd does not pass them again.
const int kInitialCrowdAgents = 4;
const int kPathQueueBudget = 100;

// The manager is looked up on each call, so a hook that fires while no instance is set does
// nothing.
void NavigationUpdateHook()
{
    if (NavMeshManager* manager = NavMeshManagerInstance())
        manager->Update();
}

// The three component lists: doubling from 1, swap-removal, each component
// holding its own index.
template<class T>
bool GrowManagerList(T*& items, int& capacity, int count)
{
    if (count < capacity)
        return true;
    // Capacity runs 0, 1, 2, 4, 8, so repeated registration seldom reallocates.
    const int grown = capacity ? capacity * 2 : 1;
    void* block = std::realloc(items, sizeof(T) * (size_t)grown);
    // A failed realloc leaves the old block valid. Items and capacity are written only after this
    // test, so the list stays usable at its old size.
    if (block == nullptr)
        return false;
    items = static_cast<T*>(block);
    capacity = grown;
    return true;
}

// Adds a component at the end and writes its place through index, which is the component's own
// field. An index of 0 or more means it is already listed, so a second registration is ignored. If
// the list can't grow, index stays -1 and the component counts as unlisted.
template<class T>
void ListComponent(T** & items, int& count, int& capacity, T& component, int& index)
{
    if (index >= 0 || !GrowManagerList(items, capacity, count))
        return;
    index = count;
    items[count++] = &component;
}

// Removes in constant time by moving the last entry into the gap, so list order is not kept. With
// three entries and index 0, entry 2 moves to slot 0 and is told its new index, and the count
// becomes 2. An index out of range, -1 included, removes nothing and is set to -1.
template<class T>
void UnlistComponent(T** items, int& count, int& index)
{
    if (index < 0 || index >= count)
    {
        index = -1;
        return;
    }
    T* last = items[--count];
    items[index] = last;
    last->SetManagerIndex(index);
    // This must come last: index refers to the leaving component's own field, and when that
    // component is also the last entry, SetManagerIndex has just written the old place back into
    // it.
    index = -1;
}
}

NavMeshManager::NavMeshManager()
    : m_Agents(nullptr), m_AgentCount(0), m_AgentCapacity(0), m_Obstacles(nullptr), m_ObstacleCount(0),
      m_ObstacleCapacity(0), m_Links(nullptr), m_LinkCount(0), m_LinkCapacity(0), m_Carving(nullptr),
      m_LinkRecords(nullptr), m_LinkRecordCount(0), m_LinkRecordCapacity(0), m_Crowd(nullptr), m_Scheduler(nullptr),
      m_HasScheduler(false)
{
}

// Takes the components off the crowd while the lists and the crowd still exist, then frees both.
// The components are not owned here and may live on, so each listed one gets index -1, which turns
// its later unregister call into a no-op.
NavMeshManager::~NavMeshManager()
{
    RemoveAllFromCrowd();
    dtDeleteObject(m_Crowd);
    m_Crowd = nullptr;
    delete m_Carving;
    m_Carving = nullptr;
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->SetManagerIndex(-1);
    for (int i = 0; i < m_ObstacleCount; ++i)
        m_Obstacles[i]->SetManagerIndex(-1);
    for (int i = 0; i < m_LinkCount; ++i)
        m_Links[i]->SetManagerIndex(-1);
    std::free(m_Agents);
    std::free(m_Obstacles);
    std::free(m_Links);
    std::free(m_LinkRecords);
}

void NavMeshManager::SetJobScheduler(JobScheduler* scheduler)
{
    m_Scheduler = scheduler;
    // Null is a valid scheduler, so a separate flag records that one was chosen. InitCrowd reads
    // it to decide whether a new crowd gets m_Scheduler or keeps its own default.
    m_HasScheduler = true;
    if (m_Crowd)
        m_Crowd->setJobScheduler(scheduler);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& index)
{
    ListComponent(m_Agents, m_AgentCount, m_AgentCapacity, agent, index);
}

void NavMeshManager::UnregisterAgent(int& index) { UnlistComponent(m_Agents, m_AgentCount, index); }

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& index)
{
    ListComponent(m_Obstacles, m_ObstacleCount, m_ObstacleCapacity, obstacle, index);
}

void NavMeshManager::UnregisterObstacle(int& index) { UnlistComponent(m_Obstacles, m_ObstacleCount, index); }

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& index)
{
    ListComponent(m_Links, m_LinkCount, m_LinkCapacity, link, index);
}

void NavMeshManager::UnregisterOffMeshLink(int& index) { UnlistComponent(m_Links, m_LinkCount, index); }

// Reaches only a crowd that exists now; with none, the call has no effect and nothing is stored
// here for a later crowd.
void NavMeshManager::SetLayerCostForAll(int layer, float cost)
{
    if (m_Crowd)
        m_Crowd->setLayerCostForAll(layer, cost);
}

// Creates the crowd on first use and otherwise points the existing one at the new mesh. On false
// the crowd may be left half set up, so the caller has to discard it, as LoadNavMesh does through
// UnloadNavMesh.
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
    // The second argument scales with the mesh's walkable radius: a radius of 0.5 passes 5.0.
    if (!m_Crowd->setNavMesh(mesh, 10.0f * walkableRadius))
        return false;
    m_Crowd->setHeightQuery(heightQuery);
    return true;
}

void NavMeshManager::SetupObstacleAvoidance()
{
    static const uint8_t kSets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    // Set 0 is copied by value and never written here, so sets 1 to 4 differ from it only in
    // divisions, rings and depth. Set 1, for instance, gets 5, 2 and 1. The crowd must exist,
    // which InitCrowd has ensured by this point.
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

// The walkable radius comes from tile 0, so a mesh whose first tile has no header is treated like
// no mesh at all. Any failure ends in UnloadNavMesh, which leaves no crowd behind. The carving is
// created before the components hear of the mesh and is reused by later loads.
void NavMeshManager::LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery)
{
    if (m_Carving == nullptr)
        m_Carving = new NavMeshCarving();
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
    for (int i = 0; i < m_ObstacleCount; ++i)
        m_Obstacles[i]->OnNavMeshLoaded();
    for (int i = 0; i < m_LinkCount; ++i)
        m_Links[i]->MarkForRebuild();
}

// Makes every component drop its slot or reference. It has to run before the crowd is deleted, or
// they would keep slot numbers that mean nothing in the next crowd.
void NavMeshManager::RemoveAllFromCrowd()
{
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->RemoveFromCrowd();
    for (int i = 0; i < m_ObstacleCount; ++i)
        m_Obstacles[i]->RemoveFromCrowd();
    for (int i = 0; i < m_LinkCount; ++i)
        m_Links[i]->ClearRef();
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

// Acts only if the crowd runs on this very mesh; the end of some other mesh leaves the current one
// in place.
void NavMeshManager::NotifyNavMeshDestroyed(const dtNavMesh* mesh)
{
    if (m_Crowd && mesh && m_Crowd->getNavMesh() == mesh)
        UnloadNavMesh();
}

// Notes, for each agent now on a link, enough to find that link again after a carve: tile and
// connection index for a link built into the mesh, the user id for a run-time one. Agents are
// noted by list index.
void NavMeshManager::CollectAgentOffMeshLinks()
{
    m_LinkRecordCount = 0;
    const dtNavMesh* mesh = GetNavMesh();
    if (mesh == nullptr)
        return;
    for (int i = 0; i < m_AgentCount; ++i)
    {
        const dtPolyRef ref = m_Agents[i]->GetCurrentOffMeshLinkRef();
        if (ref == 0)
            continue;
        const int connection = mesh->getOffMeshConnectionIndex(ref);
        uint32_t userId = 0;
        if (connection == -1)
            mesh->getOffMeshLinkUserId(ref, &userId);
        // With neither a connection nor a user id there is nothing to look the link up by
        // afterwards, so the agent gets no record.
        if (connection == -1 && userId == 0)
            continue;
        // If the record list can't grow, the records gathered so far stay usable and the remaining
        // agents go without.
        if (!GrowManagerList(m_LinkRecords, m_LinkRecordCapacity, m_LinkRecordCount))
            return;
        m_LinkRecords[m_LinkRecordCount++] = {i, (int)mesh->decodePolyIdTile(ref), connection, userId};
    }
}

// Turns each record back into a fresh reference. A user id is tried first, through the owning
// OffMeshLink, then the connection within its tile. If neither yields one, the agent's reference
// is left alone.
void NavMeshManager::RestoreAgentOffMeshLinks()
{
    const dtNavMesh* mesh = GetNavMesh();
    for (int k = 0; k < m_LinkRecordCount; ++k)
    {
        const AgentLinkRecord& record = m_LinkRecords[k];
        // The agent list may have shrunk since the records were taken, so an index past its end is
        // skipped.
        if (record.agent >= m_AgentCount)
            continue;
        dtPolyRef ref = 0;
        Object* owner = record.userId != 0 ? Object::InstanceIDToObjectNoLock((int)record.userId) : nullptr;
        // The id is only a number, and its object may be gone or of another class, so the type is
        // checked before the cast.
        if (owner && owner->IsDerivedFrom(OffMeshLink::kClassID))
            ref = static_cast<OffMeshLink*>(owner)->GetRuntimeLink();
        else if (mesh && record.connection >= 0)
            ref = mesh->encodeOffMeshConnectionRef(record.tileIndex, record.connection);
        if (ref != 0)
            m_Agents[record.agent]->SetCurrentOffMeshLinkRef(ref);
    }
    m_LinkRecordCount = 0;
}

// Empties the mesh's run-time link stores and marks all links together, because none of their old
// entries remain. UpdateOffMeshLinks follows in the same frame.
void NavMeshManager::OnNavMeshCarved()
{
    if (NavMeshSettings* settings = NavMeshSettingsInstance())
        if (dtNavMesh* mesh = settings->GetRuntimeNavMesh())
            mesh->resetDynamicLinkStores();
    for (int i = 0; i < m_LinkCount; ++i)
        m_Links[i]->MarkForRebuild();
}

void NavMeshManager::UpdateCarving()
{
    if (m_Carving == nullptr || !m_Carving->Update())
        return;
    // The links are marked before the agents are told of the changed mesh. This happens only in
    // frames where the carving reports a change.
    OnNavMeshCarved();
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->OnNavMeshChanged();
}

void NavMeshManager::UpdateOffMeshLinks()
{
    // A link's update may unlist it (swap-removal), so the loop re-reads the count.
    for (int i = 0; i < m_LinkCount; ++i)
        m_Links[i]->AutoUpdate();
}

// The order matters: link references are recorded before carving can invalidate them, and restored
// only after the links have had their update, so GetRuntimeLink can answer with the new reference.
void NavMeshManager::Update()
{
    if (m_Crowd == nullptr || m_Crowd->getNavMeshQuery() == nullptr)
        return;
    CollectAgentOffMeshLinks();
    UpdateCarving();
    UpdateOffMeshLinks();
    RestoreAgentOffMeshLinks();
    const TimeManager* time = TimeManagerInstance();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    // With no time step, as when paused, carving and link repair above have still run, but the
    // crowd and the agents stand still.
    if (dt == 0.0f)
        return;
    m_Crowd->update(dt, &m_Profiler);
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->PreCrowdUpdate();
    // A separate loop, so every agent has finished PreCrowdUpdate before the first one applies its
    // result.
    for (int i = 0; i < m_AgentCount; ++i)
        m_Agents[i]->ApplyCrowdResult(dt);
}

// Calling it twice is harmless: an existing manager is kept along with its lists.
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
    // The instance is cleared before the delete, so obstacles called from the destructor find no
    // crowd through it and simply forget their slots.
    SetNavMeshManagerInstance(nullptr);
    delete manager;
}
