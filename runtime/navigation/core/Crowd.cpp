// The crowd's storage and the operations the components call between updates.
#include "runtime/navigation/core/Crowd.h"

#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cfloat>
#include <cstring>
#include <initializer_list>
#include <new>

namespace
{
const int kPathQueueMaxPath = 256;
const int kPathQueueMaxNodes = 4096;
const int kCrowdQueryNodes = 512;
// This is both the capacity given to an agent's corridor in addAgent and replaceAgentOnMesh and
// the length setAgentPath cuts a longer path to. The two uses must stay equal, or a path could be
// longer than the corridor that takes it.
const int kMaxCrowdCorridor = 256;

// Grows a block of trivially relocatable records; on failure the old block
// stays where it was.
template<class T>
bool GrowBlock(T*& block, int n)
{
    // A count of zero or less still asks for one element, so a null result can only mean failure.
    // The records are moved as raw bytes and no constructor runs, so the caller has to set up the
    // new tail itself. Pointers and references into the old block are dead after a successful
    // call.
    void* grown = dtRealloc(block, sizeof(T) * (size_t)(n > 0 ? n : 1));
    if (grown == nullptr)
        return false;
    block = static_cast<T*>(grown);
    return true;
}
}

// A new crowd counts as full: m_firstFree equals m_maxAgents, both 0, which is the same test
// addAgent uses to decide that it must grow.
dtCrowd::dtCrowd()
    : m_maxAgents(0), m_pathQueueBudget(0), m_agents(nullptr), m_anims(nullptr), m_filters(nullptr),
      m_moveRequests(nullptr), m_moveRequestCount(0), m_activeAgents(nullptr), m_numActiveAgents(0),
      m_stepPos(nullptr), m_firstFree(0), m_avoidanceQuery(nullptr), m_jobAvoidance{}, m_grid(nullptr),
      m_pathResult(nullptr), m_linksInUse(nullptr), m_linksInUseCapacity(0), m_linksInUseCount(0),
      m_obstacleUsed(nullptr), m_obstacles(nullptr), m_activeObstacles(nullptr), m_numActiveObstacles(0),
      m_obstacleCount(0), m_obstacleCapacity(0), m_recordDebug(0), m_debugRecords(nullptr), m_debugRecordCount(0),
      m_ext{0, 0, 0}, m_nav(nullptr), m_navquery(nullptr), m_jobQueries{}, m_heightQuery(nullptr),
      m_scheduler(nullptr), m_ownScheduler(false), m_jobCount(1), m_sliceStart{}, m_sliceCount{}, m_lastJobCount(0)
{
}

dtCrowd::~dtCrowd() { purge(); }

// Frees everything and puts the pointers and counts back to null and zero, so it can run on a
// fresh, a half-initialised or an already purged crowd. Both init and the destructor rely on that.
// m_heightQuery is not owned and keeps its value, which lets setNavMesh hand it to the next set of
// queries.
void dtCrowd::purge()
{
    // The agents live in a raw block, so their destructors have to be run by hand. This must
    // happen before the block is freed and while m_maxAgents still tells how many slots were
    // constructed.
    for (int i = 0; i < m_maxAgents; ++i)
        m_agents[i].~dtCrowdAgent();
    dtFree(m_agents);
    m_agents = nullptr;
    dtFree(m_anims);
    m_anims = nullptr;
    dtFree(m_filters);
    m_filters = nullptr;
    dtFree(m_moveRequests);
    m_moveRequests = nullptr;
    m_moveRequestCount = 0;
    dtFree(m_activeAgents);
    m_activeAgents = nullptr;
    m_numActiveAgents = 0;
    dtFree(m_stepPos);
    m_stepPos = nullptr;
    m_maxAgents = 0;
    m_firstFree = 0;

    dtDeleteObject(m_avoidanceQuery);
    m_avoidanceQuery = nullptr;
    for (dtObstacleAvoidanceQuery*& q : m_jobAvoidance)
    {
        dtDeleteObject(q);
        q = nullptr;
    }
    dtDeleteObject(m_grid);
    m_grid = nullptr;
    dtFree(m_pathResult);
    m_pathResult = nullptr;
    dtFree(m_linksInUse);
    m_linksInUse = nullptr;
    m_linksInUseCapacity = m_linksInUseCount = 0;

    dtFree(m_obstacleUsed);
    m_obstacleUsed = nullptr;
    dtFree(m_obstacles);
    m_obstacles = nullptr;
    dtFree(m_activeObstacles);
    m_activeObstacles = nullptr;
    m_numActiveObstacles = m_obstacleCount = m_obstacleCapacity = 0;

    // Each record is a separate allocation with contents of its own: first the contents go, then
    // the record, and after the loop the array of pointers.
    for (int i = 0; i < m_debugRecordCount; ++i)
    {
        dtFreePathDebug(*m_debugRecords[i]);
        dtDeleteObject(m_debugRecords[i]);
    }
    dtFree(m_debugRecords);
    m_debugRecords = nullptr;
    m_debugRecordCount = 0;

    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    for (dtNavMeshQuery*& q : m_jobQueries)
    {
        dtFreeNavMeshQuery(q);
        q = nullptr;
    }
    m_nav = nullptr;
}

// Starts from an empty crowd each time, dropping the agents, obstacles and mesh it had. setNavMesh
// therefore has to come after it, since addAgent refuses to place anyone while m_navquery is null.
// On failure the parts already made stay in their members until the next purge collects them.
bool dtCrowd::init(int maxAgents, int pathQueueBudget)
{
    purge();
    m_pathQueueBudget = pathQueueBudget;
    for (dtObstacleAvoidanceParams& p : m_avoidanceParams)
        p = dtObstacleAvoidanceParams();
    m_avoidanceQuery = dtNewObject<dtObstacleAvoidanceQuery>();
    if (m_avoidanceQuery == nullptr)
        return false;
    for (dtObstacleAvoidanceQuery*& q : m_jobAvoidance)
        if ((q = dtNewObject<dtObstacleAvoidanceQuery>()) == nullptr)
            return false;
    m_grid = dtNewObject<dtProximityGrid>();
    if (m_grid == nullptr || !m_grid->init(0))
        return false;
    // growAgents returns false both when it fails and when there is nothing to grow. After the
    // purge the capacity is 0, so the second case arises only for maxAgents of 0 or less, which is
    // accepted: the first addAgent then grows the crowd.
    if (!growAgents(maxAgents) && maxAgents > 0)
        return false;
    if (!growObstacles(maxAgents))
        return false;
    m_pathResult = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * kCrowdMaxPathResult));
    return m_pathResult != nullptr;
}

bool dtCrowd::setNavMesh(const dtNavMesh* nav, float placementRadius)
{
    if (!m_pathq.init(kPathQueueMaxPath, kPathQueueMaxNodes, nav))
        return false;
    dtNavMeshQuery* query = dtAllocNavMeshQuery(nav, kCrowdQueryNodes);
    if (query == nullptr)
        return false;
    // The array starts as nulls so that the cleanup loop can walk all of it, whichever allocation
    // failed. The new queries are all made before an old one is freed, so running out of memory
    // here leaves the crowd's own queries and m_nav as they were.
    dtNavMeshQuery* jobs[kCrowdMaxJobs] = {};
    for (dtNavMeshQuery*& q : jobs)
        if ((q = dtAllocNavMeshQuery(nav, 0)) == nullptr)
        {
            for (dtNavMeshQuery* made : jobs)
                dtFreeNavMeshQuery(made);
            dtFreeNavMeshQuery(query);
            return false;
        }
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = query;
    for (int i = 0; i < kCrowdMaxJobs; ++i)
    {
        dtFreeNavMeshQuery(m_jobQueries[i]);
        m_jobQueries[i] = jobs[i];
    }
    m_nav = nav;
    // Search extents that addAgent and replaceAgentOnMesh pass to findNearestPoly. They are wider
    // sideways than upwards: a placement radius of 0.5 gives 1.0, 0.75 and 1.0.
    m_ext[0] = placementRadius * 2.0f;
    m_ext[1] = placementRadius * 1.5f;
    m_ext[2] = placementRadius * 2.0f;
    // The queries were just created and do not know the height query yet, so the stored one is
    // pushed to them again.
    setHeightQuery(m_heightQuery);
    return true;
}

// Stores the pointer and passes it to each query that exists: the main one, the ones for the jobs
// and the one inside the path queue. It may be called before setNavMesh, because the stored
// pointer is applied again there.
void dtCrowd::setHeightQuery(const dtHeightQuery* heightQuery)
{
    m_heightQuery = heightQuery;
    if (m_navquery)
        m_navquery->setHeightQuery(heightQuery);
    for (dtNavMeshQuery* q : m_jobQueries)
        if (q)
            q->setHeightQuery(heightQuery);
    if (m_pathq.getNavQuery())
        const_cast<dtNavMeshQuery*>(m_pathq.getNavQuery())->setHeightQuery(heightQuery);
}

void dtCrowd::initSlot(int i)
{
    // The slot is raw memory from GrowBlock, so the object is constructed in place; assigning to
    // it would treat garbage as a live agent. The filter below is built the same way.
    new (&m_agents[i]) dtCrowdAgent();
    dtCrowdAgent& ag = m_agents[i];
    ag.params = dtCrowdAgentParams();
    memset(ag.neis, 0, sizeof(ag.neis));
    ag.nneis = 0;
    memset(ag.cornerPolys, 0, sizeof(ag.cornerPolys));
    memset(ag.cornerVerts, 0, sizeof(ag.cornerVerts));
    memset(ag.cornerFlags, 0, sizeof(ag.cornerFlags));
    ag.ncorners = 0;
    for (float* v : {ag.npos, ag.disp, ag.dvel, ag.vel, ag.nvel, ag.measuredVel})
        v[0] = v[1] = v[2] = 0.0f;
    ag.remainingDistance = 0.0f;
    ag.topologyOptTime = 0.0f;
    ag.desiredSpeed = 0.0f;
    ag.state = DT_CROWDAGENT_STATE_IDLE;
    ag.active = 0;
    ag.stopped = 0;
    ag.braking = 0;
    ag.requestPending = 0;
    new (&m_filters[i]) dtQueryFilter();
    memset(&m_anims[i], 0, sizeof(dtCrowdAgentAnimation));
}

// Enlarges all per-agent arrays to n slots and puts the new slots on the free list. The list has
// no storage of its own: an inactive slot keeps the index of the next free one in nneis, and an
// index equal to the capacity ends it. Growing a full crowd from 4 to 8 links 4 to 5, 5 to 6, 6 to
// 7 and 7 to 8, with m_firstFree at 4. Unlike growObstacles, it returns false when n is no larger
// than the capacity.
bool dtCrowd::growAgents(int n)
{
    if (n <= m_maxAgents)
        return false;
    // Every block grows before the capacity does: a failure part-way leaves
    // larger blocks behind, which the old capacity still fits.
    if (!GrowBlock(m_agents, n) || !GrowBlock(m_moveRequests, n) || !GrowBlock(m_filters, n) ||
        !GrowBlock(m_anims, n) || !GrowBlock(m_activeAgents, n) || !GrowBlock(m_stepPos, n * 3))
        return false;
    // Only slots from the old capacity upwards are initialised. The ones below hold live agents or
    // free list links and must not be touched.
    const int first = m_maxAgents;
    for (int i = first; i < n; ++i)
    {
        initSlot(i);
        m_agents[i].nneis = i + 1;
    }
    m_agents[n - 1].nneis = n;
    // The new slots go in front of whatever was still free (nothing, when
    // the crowd grows because it is full).
    if (m_firstFree < first)
        m_agents[n - 1].nneis = m_firstFree;
    m_firstFree = first;
    m_maxAgents = n;
    rebuildGrid();
    return true;
}

bool dtCrowd::growObstacles(int n)
{
    if (n <= m_obstacleCapacity)
        return true;
    if (!GrowBlock(m_obstacleUsed, n) || !GrowBlock(m_obstacles, n) || !GrowBlock(m_activeObstacles, n))
        return false;
    for (int i = m_obstacleCapacity; i < n; ++i)
    {
        m_obstacleUsed[i] = 0;
        memset(&m_obstacles[i], 0, sizeof(dtCrowdObstacle));
    }
    m_obstacleCapacity = n;
    rebuildGrid();
    return true;
}

bool dtCrowd::rebuildGrid()
{
    if (m_grid == nullptr)
        return false;
    // Four grid items for each agent and obstacle slot, summed in 64 bits so that large capacities
    // cannot overflow before the clamp. 100 agents and 100 obstacles give 800 items; 10000 of each
    // would give 80000 and are held to 65535.
    const long long items = 4ll * ((long long)m_maxAgents + (long long)m_obstacleCapacity);
    return m_grid->init(items > 65535 ? 65535 : (int)items);
}

// Takes the first free slot, looks for a polygon near pos and returns the slot's index, or -1 when
// memory, the position or the mesh does not allow it. Growth doubles the capacity (0, 1, 2, 4 and
// so on) and may move the agent arrays, so pointers to agents held across this call can go stale.
int dtCrowd::addAgent(const float* pos, const dtCrowdAgentParams* params)
{
    if (m_agents == nullptr && m_maxAgents > 0)
        return -1;
    if (m_firstFree >= m_maxAgents && !growAgents(m_maxAgents > 0 ? m_maxAgents * 2 : 1))
        return -1;
    const int idx = m_firstFree;
    dtCrowdAgent& ag = m_agents[idx];
    // Read before anything else writes to the slot: until the agent is set up, nneis is the free
    // list link and not a neighbour count. The failure path below needs it to put the slot back.
    const int nextFree = ag.nneis;
    m_firstFree = nextFree;

    bool placed = m_navquery != nullptr && dtVisfinite(pos);
    dtPolyRef ref = 0;
    float nearest[3] = {pos[0], pos[1], pos[2]};
    if (placed)
    {
        // The slot's own filter still holds the mask from earlier use, since updateAgentParameters
        // runs only after placement succeeds. The search therefore builds a temporary filter from
        // the new parameters.
        dtQueryFilter filter;
        filter.setIncludeFlags(params->walkableMask);
        m_navquery->findNearestPoly(pos, m_ext, &filter, &ref, nearest);
        placed = ref != 0;
    }
    if (placed)
        placed = ag.corridor.init(m_nav, kMaxCrowdCorridor);
    if (!placed)
    {
        // Undoes the removal from the free list, so a failed add leaves the list as it was, apart
        // from a possible growth.
        ag.nneis = nextFree;
        m_firstFree = idx;
        return -1;
    }
    ag.corridor.reset(ref, nearest);
    ag.boundary.reset();
    ag.active = 1; // the parameter push addresses an active slot
    updateAgentParameters(idx, params);

    // From here on nneis is a neighbour count again, so the old link has to be cleared or it would
    // be read as that many neighbours.
    ag.nneis = 0;
    ag.ncorners = 0;
    for (float* v : {ag.disp, ag.dvel, ag.vel, ag.nvel, ag.measuredVel})
        v[0] = v[1] = v[2] = 0.0f;
    dtVcopy(ag.npos, nearest);
    ag.remainingDistance = -1.0f;
    ag.topologyOptTime = 0.0f;
    ag.desiredSpeed = 0.0f;
    ag.state = DT_CROWDAGENT_STATE_IDLE;
    ag.stopped = 0;
    ag.braking = 0;
    ag.requestPending = 0;
    memset(&m_anims[idx], 0, sizeof(dtCrowdAgentAnimation));
    return idx;
}

// Frees the slot and sets the caller's index to -1, also when the index was not valid. The slot
// goes to the front of the free list, so the next addAgent reuses it first and an index kept
// elsewhere would then name another agent.
void dtCrowd::removeAgent(int& idx)
{
    if (!isValidAgent(idx))
    {
        idx = -1;
        return;
    }
    // Has to run while the agent is still active, because completeOffMeshLink ignores invalid
    // agents. Skipping it would leave the link listed as in use with nobody on it.
    completeOffMeshLink(idx);
    dtCrowdAgent& ag = m_agents[idx];
    ag.active = 0;
    ag.requestPending = 0;
    // The request goes with the agent: the slot's next owner would find it
    // and inherit its pending adjustment (the search left in the queue
    // expires uncollected).
    for (int i = 0; i < m_moveRequestCount; ++i)
        if (m_moveRequests[i].idx == idx)
        {
            memmove(&m_moveRequests[i], &m_moveRequests[i + 1],
                    sizeof(dtMoveRequest) * (size_t)(m_moveRequestCount - i - 1));
            --m_moveRequestCount;
            break;
        }
    ag.corridor.release();
    ag.nneis = m_firstFree;
    m_firstFree = idx;
    idx = -1;
}

void dtCrowd::updateAgentParameters(int idx, const dtCrowdAgentParams* params)
{
    if (!isValidAgent(idx) || params == nullptr)
        return;
    m_agents[idx].params = *params;
    // The filter is touched only when the mask really differs, so pushing the same parameters
    // repeatedly does not make the agent's path stale.
    if (m_filters[idx].getIncludeFlags() != params->walkableMask)
    {
        m_filters[idx].setIncludeFlags(params->walkableMask);
        filterChanged(idx);
    }
}

// Marks as outdated whatever was computed with the old filter: the corridor the agent walks and a
// search still in the path queue.
void dtCrowd::filterChanged(int idx)
{
    dtCrowdAgent& ag = m_agents[idx];
    // A complete corridor of one polygon without corners has no route that the new filter could
    // change, so it is left alone.
    if (ag.ncorners > 0 || ag.corridor.getPathCount() > 1 || ag.corridor.isPartial())
        ag.corridor.markStale();
    if (!ag.requestPending)
        return;
    for (int i = 0; i < m_moveRequestCount; ++i)
        if (m_moveRequests[i].idx == idx)
        {
            if (m_moveRequests[i].pathqRef != DT_PATHQ_INVALID)
                m_pathq.markStale(m_moveRequests[i].pathqRef);
            break;
        }
}

void dtCrowd::setAgentLayerCost(int idx, int layer, float cost)
{
    if (!isValidAgent(idx) || layer < 0 || layer >= kDtMaxAreas)
        return;
    if (m_filters[idx].getAreaCost(layer) == cost)
        return;
    m_filters[idx].setAreaCost(layer, cost);
    filterChanged(idx);
}

void dtCrowd::setLayerCostForAll(int layer, float cost)
{
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            setAgentLayerCost(i, layer, cost);
}

// Writes the costs straight into the filter without calling filterChanged, so the current corridor
// and a running search are kept. setAgentLayerCost is the variant that marks them stale.
void dtCrowd::setAgentLayerCosts(int idx, const float* costs, int n)
{
    if (!isValidAgent(idx))
        return;
    for (int i = 0; i < n && i < kDtMaxAreas; ++i)
        m_filters[idx].setAreaCost(i, costs[i]);
}

// Keeps at most one request per agent, which is why an array of m_maxAgents records is enough.
// newState applies only to a record created here; an existing one comes back with its state and
// target untouched. The pointer holds until the array is grown or compacted.
dtMoveRequest* dtCrowd::findOrAppendRequest(int idx, uint8_t newState)
{
    for (int i = 0; i < m_moveRequestCount; ++i)
        if (m_moveRequests[i].idx == idx)
            return &m_moveRequests[i];
    if (m_moveRequestCount >= m_maxAgents)
        return nullptr;
    dtMoveRequest* req = &m_moveRequests[m_moveRequestCount++];
    memset(req, 0, sizeof(*req));
    req->idx = idx;
    req->state = newState;
    return req;
}

void dtCrowd::markRequestPending(int idx)
{
    // An agent on a link finishes crossing it before it walks the new path.
    dtCrowdAgent& ag = m_agents[idx];
    if (ag.state != DT_CROWDAGENT_STATE_OFFMESH)
        ag.state = DT_CROWDAGENT_STATE_WALKING;
    ag.requestPending = 1;
}

bool dtCrowd::requestMoveTarget(int idx, dtPolyRef ref, const float* pos)
{
    if (!isValidAgent(idx) || ref == 0)
        return false;
    dtMoveRequest* req = findOrAppendRequest(idx, DT_MOVEREQUEST_REQUESTING);
    if (req == nullptr)
        return false;
    req->ref = ref;
    dtVcopy(req->pos, pos);
    req->pathqRef = DT_PATHQ_INVALID;
    req->state = DT_MOVEREQUEST_REQUESTING;
    // A new target replaces an adjustment made before it; kept, it would
    // move the new target towards the old one.
    req->aref = 0;
    req->apos[0] = req->apos[1] = req->apos[2] = 0.0f;
    req->temp[0] = ref;
    req->ntemp = 1;
    markRequestPending(idx);
    return true;
}

bool dtCrowd::adjustMoveTarget(int idx, dtPolyRef ref, const float* pos)
{
    if (!isValidAgent(idx) || ref == 0)
        return false;
    // If a move request is already waiting, it keeps its state and its target, and the adjustment
    // is only noted beside it in aref and apos. The adjusting state is used when the agent has no
    // request.
    dtMoveRequest* req = findOrAppendRequest(idx, DT_MOVEREQUEST_ADJUSTING_TARGET);
    if (req == nullptr)
        return false;
    req->aref = ref;
    dtVcopy(req->apos, pos);
    markRequestPending(idx);
    return true;
}

void dtCrowd::resetMove(int idx)
{
    if (!isValidAgent(idx))
        return;
    // Comes first because it moves npos to the link's end and sets the walking state. The corridor
    // reset below needs the final npos, and the idle state must be written after it.
    completeOffMeshLink(idx);
    dtCrowdAgent& ag = m_agents[idx];
    ag.ncorners = 0;
    ag.requestPending = 0;
    ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
    ag.state = DT_CROWDAGENT_STATE_IDLE;
    ag.remainingDistance = -1.0f;
    ag.dvel[0] = ag.dvel[1] = ag.dvel[2] = 0.0f;
}

// Gives the agent a path computed elsewhere, provided it can be joined to the polygon the agent
// stands on. On failure the agent is left idle on that polygon with an invalid corridor and false
// is returned; the previous path is not restored.
bool dtCrowd::setAgentPath(int idx, const float* endPos, const float* startPos, const dtPolyRef* path, int npath,
                           bool partial)
{
    if (!isValidAgent(idx))
        return false;
    completeOffMeshLink(idx);
    dtCrowdAgent& ag = m_agents[idx];
    ag.ncorners = 0;
    const dtPolyRef first = ag.corridor.getFirstPoly();
    const dtQueryFilter* filter = &m_filters[idx];
    if (npath > kMaxCrowdCorridor)
        npath = kMaxCrowdCorridor;
    bool set = false;
    if (npath > 0 && m_navquery && dtVisfinite(endPos) && dtVisfinite(startPos))
    {
        // Looks for the agent's polygon in the path, so that the part already behind it can be
        // dropped. With path 10, 11, 12, 13 and the agent on 12, at becomes 2 and the corridor
        // receives 12, 13. Only that remaining part has to pass the agent's filter.
        int at = -1;
        for (int i = 0; i < npath && at < 0; ++i)
            if (path[i] == first)
                at = i;
        if (at >= 0)
        {
            bool pass = true;
            for (int i = at; i < npath && pass; ++i)
                pass = (m_navquery->getPolyFlags(path[i]) & filter->getIncludeFlags()) != 0;
            if (pass)
            {
                ag.corridor.setCorridor(endPos, path + at, npath - at, partial, m_navquery);
                set = true;
            }
        }
        else
        {
            // The agent's polygon is not on the path: the corridor is laid from startPos and then
            // dragged to where the agent is. It is accepted only if this leaves it valid and
            // beginning with the agent's own polygon.
            dtPathCorridor& c = ag.corridor;
            c.setCorridor(endPos, path, npath, partial, m_navquery);
            c.setPos(startPos);
            c.movePosition(ag.npos, m_navquery, filter);
            set = c.isValid() && c.getFirstPoly() == first;
        }
    }
    if (set)
    {
        ag.ncorners = 0;
        ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners, kCrowdMaxCorners,
                                m_navquery);
        ag.state = DT_CROWDAGENT_STATE_WALKING;
        ag.remainingDistance = -1.0f;
        return true;
    }
    ag.corridor.reset(first, ag.npos);
    ag.corridor.setValid(false);
    ag.ncorners = 0;
    ag.state = DT_CROWDAGENT_STATE_IDLE;
    ag.remainingDistance = -1.0f;
    return false;
}

// Moves an idle agent along the mesh and shrinks its corridor to the single polygon it ends on.
// For an agent that is not idle only npos changes, and its corridor stays as it is.
void dtCrowd::teleportIdle(int idx, const float* pos)
{
    if (!isValidAgent(idx) || !dtVisfinite(pos))
        return;
    dtCrowdAgent& ag = m_agents[idx];
    dtVcopy(ag.npos, pos);
    ag.remainingDistance = -1.0f;
    if (ag.state != DT_CROWDAGENT_STATE_IDLE || m_navquery == nullptr)
        return;
    ag.corridor.movePosition(pos, m_navquery, &m_filters[idx]);
    // Copied out first, so that reset is not handed a pointer obtained from the corridor it
    // rewrites.
    float at[3];
    dtVcopy(at, ag.corridor.getPos());
    ag.corridor.reset(ag.corridor.getFirstPoly(), at);
    dtVcopy(ag.npos, at);
    ag.ncorners = 0;
}

// Moves the corridor's start towards pos and then takes npos back from the corridor, so the two
// agree even if the move stopped short. Path and state are kept, unlike in teleportIdle.
void dtCrowd::moveAgentPosition(int idx, const float* pos)
{
    if (!isValidAgent(idx) || m_navquery == nullptr || !dtVisfinite(pos))
        return;
    dtCrowdAgent& ag = m_agents[idx];
    ag.corridor.movePosition(pos, m_navquery, &m_filters[idx]);
    dtVcopy(ag.npos, ag.corridor.getPos());
    ag.remainingDistance = -1.0f;
}

// Finds the agent's place again after the mesh under it changed and leaves it with a provisional
// corridor, marked stale and partial. Returns false, with the agent idle, when no polygon is in
// reach or the corridor cannot be allocated.
bool dtCrowd::replaceAgentOnMesh(int idx)
{
    if (!isValidAgent(idx) || m_navquery == nullptr)
        return false;
    dtCrowdAgent& ag = m_agents[idx];
    const dtQueryFilter* filter = &m_filters[idx];
    dtPolyRef ref = 0;
    float nearest[3];
    m_navquery->findNearestPoly(ag.npos, m_ext, filter, &ref, nearest);
    if (ref == 0)
    {
        resetMove(idx);
        ag.corridor.setValid(false);
        ag.ncorners = 0;
        return false;
    }
    dtVcopy(ag.npos, nearest);
    // The crowd may have moved to another mesh: the corridor's stamps and
    // polygons must name this one.
    if (!ag.corridor.init(m_nav, kMaxCrowdCorridor))
    {
        ag.ncorners = 0;
        ag.state = DT_CROWDAGENT_STATE_IDLE;
        return false;
    }
    ag.corridor.reset(ref, nearest);
    ag.corridor.markStale();
    ag.corridor.setPartial(true);
    if (ag.ncorners > 0)
    {
        static const int kMaxVisited = 32;
        dtPolyRef visited[kMaxVisited];
        int nvisited = 0;
        float t = 0, normal[3];
        // Walks straight towards the old first corner, so the agent can keep going that way for
        // now. The polygons crossed, at most 32, become the corridor.
        m_navquery->raycast(ref, nearest, ag.cornerVerts, filter, &t, nullptr, normal, visited, &nvisited,
                            kMaxVisited);
        float end[3];
        if (nvisited > 0)
        {
            // t is the fraction of the way at which the ray was stopped, and it can exceed 1 when
            // nothing stopped it. A t of 0.4 ends 40 percent of the way to the corner; larger
            // values are held to 1, which is the corner itself.
            dtVlerp(end, nearest, ag.cornerVerts, t < 1.0f ? t : 1.0f);
            ag.corridor.setCorridor(end, visited, nvisited, true, m_navquery);
            ag.corridor.markStale();
            dtVcopy(ag.cornerVerts, ag.corridor.getTarget());
            ag.cornerPolys[0] = visited[nvisited - 1];
        }
        else
        {
            dtVcopy(ag.cornerVerts, nearest);
            ag.cornerPolys[0] = ref;
        }
        ag.cornerFlags[0] = 2; // end
        // Any further corners belonged to the old path, so just the one computed here remains.
        ag.ncorners = 1;
    }
    return true;
}

// Ends a link crossing at once by placing the agent at the link's end and releasing the link. A
// zero polyRef means no crossing, so callers can use it unconditionally before they change the
// path. The state becomes walking; a caller that wants another state must set it afterwards.
void dtCrowd::completeOffMeshLink(int idx)
{
    if (!isValidAgent(idx))
        return;
    dtCrowdAgentAnimation& anim = m_anims[idx];
    if (anim.polyRef == 0)
        return;
    removeLinkInUse(anim.polyRef);
    anim.polyRef = 0;
    dtCrowdAgent& ag = m_agents[idx];
    ag.state = DT_CROWDAGENT_STATE_WALKING;
    dtVcopy(ag.npos, anim.endPos);
}

void dtCrowd::setStopped(int idx, bool stopped)
{
    if (isValidAgent(idx))
        m_agents[idx].stopped = stopped ? 1 : 0;
}

void dtCrowd::setAnimationLinkRef(int idx, dtPolyRef ref)
{
    if (isValidAgent(idx))
        m_anims[idx].polyRef = ref;
}

void dtCrowd::setAgentVelocity(int idx, const float* vel)
{
    // A velocity that is not a number (a script's division by zero) would
    // carry the agent off the mesh and its path with it.
    if (isValidAgent(idx) && dtVisfinite(vel))
        dtVcopy(m_agents[idx].vel, vel);
}

// The result points into the crowd's own storage: the first corner if there is one, else the
// corridor's target. Copy it if it is needed after the agent changes or the crowd grows.
const float* dtCrowd::getSteeringTarget(int idx) const
{
    if (!isValidAgent(idx))
        return nullptr;
    const dtCrowdAgent& ag = m_agents[idx];
    return ag.ncorners > 0 ? ag.cornerVerts : ag.corridor.getTarget();
}

bool dtCrowd::linkInUse(dtPolyRef ref) const
{
    for (int i = 0; i < m_linksInUseCount; ++i)
        if (m_linksInUse[i] == ref)
            return true;
    return false;
}

bool dtCrowd::isOffMeshConnectionOccupied(dtPolyRef ref) const { return ref != 0 && linkInUse(ref); }

// A ref is entered once at most, which lets removeLinkInUse stop at its first match. The capacity
// runs 4, 8, 16 and so on.
void dtCrowd::addLinkInUse(dtPolyRef ref)
{
    if (linkInUse(ref))
        return;
    if (m_linksInUseCount >= m_linksInUseCapacity)
    {
        const int n = m_linksInUseCapacity > 0 ? m_linksInUseCapacity * 2 : 4;
        if (!GrowBlock(m_linksInUse, n))
            return;
        m_linksInUseCapacity = n;
    }
    m_linksInUse[m_linksInUseCount++] = ref;
}

// Grows the list ahead of time, so that adding links up to a total of n needs no allocation.
void dtCrowd::reserveLinksInUse(int n)
{
    if (m_linksInUseCapacity < n && GrowBlock(m_linksInUse, n))
        m_linksInUseCapacity = n;
}

void dtCrowd::removeLinkInUse(dtPolyRef ref)
{
    for (int i = 0; i < m_linksInUseCount; ++i)
        if (m_linksInUse[i] == ref)
        {
            // The last entry fills the gap, so order is not kept: removing the first of A, B, C
            // leaves C, B.
            m_linksInUse[i] = m_linksInUse[--m_linksInUseCount];
            return;
        }
}

// Uses the lowest free slot and doubles the capacity when there is none; with 4 slots all taken it
// grows to 8 and returns 4. Growth may move the obstacles, so pointers from getObstacle do not
// survive it. The slot is zeroed because it may still hold a removed obstacle's data.
int dtCrowd::addObstacle()
{
    int idx = -1;
    for (int i = 0; i < m_obstacleCapacity && idx < 0; ++i)
        if (!m_obstacleUsed[i])
            idx = i;
    if (idx < 0)
    {
        const int first = m_obstacleCapacity;
        if (!growObstacles(m_obstacleCapacity > 0 ? m_obstacleCapacity * 2 : 1))
            return -1;
        idx = first;
    }
    m_obstacleUsed[idx] = 1;
    memset(&m_obstacles[idx], 0, sizeof(dtCrowdObstacle));
    ++m_obstacleCount;
    return idx;
}

void dtCrowd::removeObstacle(int& idx)
{
    if (idx >= 0 && idx < m_obstacleCapacity && m_obstacleUsed[idx])
    {
        m_obstacleUsed[idx] = 0;
        --m_obstacleCount;
    }
    idx = -1;
}

const dtCrowdObstacle* dtCrowd::getObstacle(int idx) const
{
    return idx >= 0 && idx < m_obstacleCapacity && m_obstacleUsed[idx] ? &m_obstacles[idx] : nullptr;
}

void dtCrowd::setObstaclePosition(int idx, const float* pos)
{
    if (getObstacle(idx))
        dtVcopy(m_obstacles[idx].pos, pos);
}

void dtCrowd::setObstacleVelocity(int idx, const float* vel)
{
    if (getObstacle(idx))
        dtVcopy(m_obstacles[idx].vel, vel);
}

void dtCrowd::setObstacleDimensions(int idx, float radius, float height)
{
    if (getObstacle(idx))
        m_obstacles[idx].radius = radius, m_obstacles[idx].height = height;
}

void dtCrowd::setObstacleAvoidanceParams(int idx, const dtObstacleAvoidanceParams* params)
{
    if (idx >= 0 && idx < kCrowdMaxAvoidanceParams && params)
        m_avoidanceParams[idx] = *params;
}

const dtObstacleAvoidanceParams* dtCrowd::getObstacleAvoidanceParams(int idx) const
{
    return idx >= 0 && idx < kCrowdMaxAvoidanceParams ? &m_avoidanceParams[idx] : nullptr;
}

// Finds the agent's debug record, or makes one if create is set. The array holds pointers, so
// growing it does not move the records and a returned one stays put until purge. The count rises
// only once the record exists, so purge does not meet an unset entry.
dtPathDebugRecord* dtCrowd::debugHolderFor(int idx, bool create)
{
    for (int i = 0; i < m_debugRecordCount; ++i)
        if (m_debugRecords[i]->agentIndex == idx)
            return m_debugRecords[i];
    if (!create || !GrowBlock(m_debugRecords, m_debugRecordCount + 1))
        return nullptr;
    dtPathDebugRecord* holder = dtNewObject<dtPathDebugRecord>();
    if (holder == nullptr)
        return nullptr;
    dtSetPathDebugAgent(*holder, idx);
    m_debugRecords[m_debugRecordCount++] = holder;
    return holder;
}
