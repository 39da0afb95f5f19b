// The crowd's per-frame step. The agent-wise work runs in four batches over
// slices of the active agents; within a batch a slice writes only its own
// agents and reads of other agents see what they were before the batch, so
// the positions come out the same whatever the number of jobs.
#include "runtime/navigation/core/Crowd.h"

#include "runtime/jobs/JobScheduler.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Stands for an unknown distance as well as an endless one. Infinity passes the remainingDistance
// >= 0 test in getRemainingDistance, so a cached unreachable result is returned as it is, not
// measured again.
const float kUnreachable = std::numeric_limits<float>::infinity();
// Limits how many ids one grid query can hand to findNeighbours, before the agent itself, less
// important agents and agents at other heights are dropped from them.
const int kMaxNeighbourQuery = 64;
const int kMaxIterations = 4;
// Seconds an agent on a longer path must have walked since its last topology pass before it
// becomes a candidate for the next one.
const float kTopologyOptimisationTime = 0.5f;
enum
{
    kTimerProximityGrid = 4,
    kTimerTotal = 6,
};

inline float Len(const float* v) { return std::sqrt(dtVdot(v, v)); }
inline float Len2D(const float* v) { return std::sqrt(v[0] * v[0] + v[2] * v[2]); }
inline float Dist2D(const float* a, const float* b) { return std::sqrt(dtVdist2DSqr(a, b)); }
inline void Zero(float* v) { v[0] = v[1] = v[2] = 0.0f; }
}

// Small crowds stay in one slice, and larger ones get at least kCrowdAgentsPerJob agents per
// slice. With 230 agents and 2 workers, 4 * 2 + 4 = 12 jobs are allowed, but 230 / 50 cuts that to
// 4. The function also accepts 0 agents and then writes a single slice of length 0.
int dtCrowd::splitJobs(int activeAgents, int workers, int* sliceLengths)
{
    int jobs = 1;
    if (workers > 0 && activeAgents >= kCrowdAgentsPerJob)
    {
        jobs = 4 * workers + 4;
        if (jobs > kCrowdMaxJobs)
            jobs = kCrowdMaxJobs;
        if (jobs > activeAgents / kCrowdAgentsPerJob)
            jobs = activeAgents / kCrowdAgentsPerJob;
    }
    // Dividing what is left by the slices still to fill spreads the remainder without losing an
    // agent: 230 over 4 gives 57, 57, 58 and 58. The last slice divides by 1 and so takes
    // everything that remains.
    int left = activeAgents;
    for (int k = 0; k < jobs; ++k)
    {
        sliceLengths[k] = left / (jobs - k);
        left -= sliceLengths[k];
    }
    return jobs;
}

// Slots are scanned in ascending order, so the position of an agent in the active list depends
// only on which slots are in use. Neighbour ids, slices and the tie-break in resolveCollisions are
// all built on these positions, so the lists must stay unchanged until the update ends.
int dtCrowd::collectActive()
{
    m_numActiveAgents = 0;
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            m_activeAgents[m_numActiveAgents++] = i;
    m_numActiveObstacles = 0;
    for (int i = 0; i < m_obstacleCapacity; ++i)
        if (m_obstacleUsed[i])
            m_activeObstacles[m_numActiveObstacles++] = i;
    return m_numActiveAgents;
}

// Puts every listed agent and obstacle into the grid as the box it sweeps in the next two seconds.
// Ids are 16 bits wide and shared: agents take 0 to nA - 1 and obstacles follow from nA, so both
// counts are cut to fit 65535 together. The other steps recompute the same nA to tell the two
// kinds apart.
void dtCrowd::buildProximityGrid()
{
    const int nA = m_numActiveAgents < 65535 ? m_numActiveAgents : 65535;
    const int nO = m_numActiveObstacles < 65535 - nA ? m_numActiveObstacles : 65535 - nA;
    float csx = 0.0f, csz = 0.0f;
    for (int i = 0; i < nA; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
        // This is the width of the agent's swept box, so a cell as large as the largest of them is
        // never narrower than a box. A radius of 0.5 and a velocity of 3 along x need 1 + 6 = 7
        // units.
        csx = std::fmax(csx, 2.0f * ag.params.radius + 2.0f * std::fabs(ag.vel[0]));
        csz = std::fmax(csz, 2.0f * ag.params.radius + 2.0f * std::fabs(ag.vel[2]));
    }
    for (int j = 0; j < nO; ++j)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacles[j]];
        csx = std::fmax(csx, 2.0f * ob.radius + 2.0f * std::fabs(ob.vel[0]));
        csz = std::fmax(csz, 2.0f * ob.radius + 2.0f * std::fabs(ob.vel[2]));
    }
    // Everything still and without size: any cell size serves, and 0 would
    // make every cell index infinite. Sizes past the float range take the
    // widest finite cell: an inverse of 0 would put every box in one cell and
    // an infinite one on the edge, away from the others.
    if (!(csx > 0.0f))
        csx = 1.0f;
    else if (!std::isfinite(csx))
        csx = FLT_MAX;
    if (!(csz > 0.0f))
        csz = 1.0f;
    else if (!std::isfinite(csz))
        csz = FLT_MAX;
    m_grid->clear(csx, csz);
    auto add = [this](uint16_t id, const float* p, const float* v, float r) {
        // Velocity may point either way, so the two ends of the motion are sorted with fmin and
        // fmax before the radius widens the box.
        const float x0 = p[0], x1 = p[0] + 2.0f * v[0], z0 = p[2], z1 = p[2] + 2.0f * v[2];
        m_grid->addItem(id, std::fmin(x0, x1) - r, std::fmin(z0, z1) - r, std::fmax(x0, x1) + r, std::fmax(z0, z1) + r);
    };
    for (int i = 0; i < nA; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
        add((uint16_t)i, ag.npos, ag.vel, ag.params.radius);
    }
    for (int j = 0; j < nO; ++j)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacles[j]];
        add((uint16_t)(nA + j), ob.pos, ob.vel, ob.radius);
    }
}

// Fills neis with what the agent may run into within two seconds, using the same swept box that
// buildProximityGrid stored. It writes only to its own agent and reads position, velocity and size
// of the others, which nothing changes during the batch, so slices can call it side by side. The
// list then serves avoidance, separation and collision resolution for the rest of the update.
void dtCrowd::findNeighbours(int activeIndex)
{
    dtCrowdAgent& ag = m_agents[m_activeAgents[activeIndex]];
    const int nA = m_numActiveAgents < 65535 ? m_numActiveAgents : 65535;
    const float r = ag.params.radius;
    const float x0 = ag.npos[0], x1 = ag.npos[0] + 2.0f * ag.vel[0];
    const float z0 = ag.npos[2], z1 = ag.npos[2] + 2.0f * ag.vel[2];
    uint16_t ids[kMaxNeighbourQuery];
    // Encodes the signs of the x and z velocity, 0 to 3, for the grid query. The order of the
    // returned ids matters below, since equal contact times keep it.
    const int order = (ag.vel[0] < 0.0f ? 1 : 0) | (ag.vel[2] < 0.0f ? 2 : 0);
    const int nids = m_grid->queryItems(std::fmin(x0, x1) - r, std::fmin(z0, z1) - r, std::fmax(x0, x1) + r,
                                        std::fmax(z0, z1) + r, ids, kMaxNeighbourQuery, order);
    ag.nneis = 0;
    for (int i = 0; i < nids; ++i)
    {
        const float* pos;
        const float* vel;
        float rad, bottom, top;
        if (ids[i] < nA)
        {
            if (ids[i] == activeIndex)
                continue;
            const dtCrowdAgent& other = m_agents[m_activeAgents[ids[i]]];
            // An agent ignores those with a lower priority value. The other side of the pair still
            // lists this agent, so the less important one does the yielding; equal priorities list
            // each other.
            if (other.params.priority < ag.params.priority)
                continue;
            pos = other.npos, vel = other.vel, rad = other.params.radius;
            bottom = other.npos[1], top = other.npos[1] + other.params.height;
        }
        else
        {
            const dtCrowdObstacle& ob = m_obstacles[m_activeObstacles[ids[i] - nA]];
            pos = ob.pos, vel = ob.vel, rad = ob.radius;
            bottom = ob.pos[1], top = ob.pos[1] + ob.height;
        }
        // Height ranges that do not overlap cannot collide, for example agents on two floors of a
        // building. Ranges that just touch still count.
        if (ag.npos[1] + ag.params.height < bottom || top < ag.npos[1])
            continue;
        const float dist = Dist2D(ag.npos, pos);
        const float gap = dist - rad - r;
        float key = 0.0f;
        if (gap > 0.00001f)
        {
            // Time is the gap divided by the closing speed, and the closing speed is the dot
            // product of offset and relative velocity divided by dist, which moves dist to the
            // numerator. For radii of 0.5, a still neighbour 5 units ahead and a speed of 2, that
            // is 5 * 4 / 10 = 2 seconds, which is just kept.
            key = dist * gap /
                  ((pos[0] - ag.npos[0]) * (ag.vel[0] - vel[0]) + (pos[2] - ag.npos[2]) * (ag.vel[2] - vel[2]));
            // Pairs moving apart give a negative key and pairs without relative motion an infinite
            // one. Writing the test as a negated range also drops a key that is not a number.
            if (!(key >= 0.0f && key <= 2.0f))
                continue;
        }
        // Keep the 8 soonest, in ascending order (ties keep the query order).
        int at = ag.nneis;
        while (at > 0 && ag.neis[at - 1].dist > key)
            --at;
        if (at >= kCrowdMaxNeighbours)
            continue;
        // In a full list the shift starts at the last entry and overwrites it, so the neighbour
        // with the latest contact falls out. In a shorter list it starts one past the end and the
        // list grows.
        const int last = ag.nneis < kCrowdMaxNeighbours ? ag.nneis : kCrowdMaxNeighbours - 1;
        for (int k = last; k > at; --k)
            ag.neis[k] = ag.neis[k - 1];
        ag.neis[at].idx = ids[i];
        ag.neis[at].dist = key;
        if (ag.nneis < kCrowdMaxNeighbours)
            ++ag.nneis;
    }
}

// Turns the desired velocity into nvel, the velocity integrateAgents will steer towards. It writes
// nothing else on the agent and reads only positions, velocities, sizes and priorities of others,
// so the order in which agents are handled does not matter. The query is scratch space that is
// reset for each agent, so two threads must not share one.
void dtCrowd::computeAvoidance(int activeIndex, dtObstacleAvoidanceQuery* query)
{
    dtCrowdAgent& ag = m_agents[m_activeAgents[activeIndex]];
    if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        return;
    // Without avoidance the desired velocity passes through unchanged. The copy is needed because
    // integrateAgents follows nvel, which would otherwise keep a value from an earlier update.
    if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
    {
        dtVcopy(ag.nvel, ag.dvel);
        return;
    }
    const int nA = m_numActiveAgents < 65535 ? m_numActiveAgents : 65535;
    query->reset();
    for (int j = 0; j < ag.nneis; ++j)
    {
        const int idx = ag.neis[j].idx;
        if (idx >= nA)
        {
            const dtCrowdObstacle& ob = m_obstacles[m_activeObstacles[idx - nA]];
            // An obstacle takes no part in the evasion, so the agent carries the full weight of 1,
            // and the obstacle's actual velocity doubles as its desired one.
            query->addCircle(ob.pos, ob.radius, 1.0f, ob.vel, ob.vel);
            continue;
        }
        const dtCrowdAgent& other = m_agents[m_activeAgents[idx]];
        // The weight is this agent's share of the evasion: half between equals, all of it against
        // a more important agent. Less important ones were already left out by findNeighbours.
        float weight = 0.0f;
        if (ag.params.priority == other.params.priority)
            weight = 0.5f;
        else if (ag.params.priority < other.params.priority)
            weight = 1.0f;
        query->addCircle(other.npos, other.params.radius, weight, other.vel, other.dvel);
    }
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j)
    {
        const float* s = ag.boundary.getSegment(j);
        // Twice the signed area of the triangle formed by the agent and the segment in the xz
        // plane; its sign tells which side of the wall the agent is on. Seen from the origin, a
        // segment from (-1, 1) to (1, 1) gives 1 + 1 = 2 and is kept, while the same segment
        // reversed gives -2 and is skipped.
        const float area = (s[3] - ag.npos[0]) * (s[2] - ag.npos[2]) - (s[0] - ag.npos[0]) * (s[5] - ag.npos[2]);
        if (area >= 0.0f)
            query->addSegment(s, s + 3);
    }
    // A stored or scripted type outside the sets would read past them; the
    // component clamps it, and the crowd does not trust it either.
    int type = ag.params.obstacleAvoidanceType;
    if (type >= kCrowdMaxAvoidanceParams)
        type = kCrowdMaxAvoidanceParams - 1;
    query->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel,
                                  &m_avoidanceParams[type]);
}

// Distance in the xz plane to the end of the path, capped at range. The cap is also the answer
// when the end is not among the known corners, so a caller must read a result equal to range as
// "not closer than this".
float dtCrowd::distanceToGoal(const dtCrowdAgent& ag, float range) const
{
    if (ag.ncorners == 0)
        return std::fmin(Dist2D(ag.npos, ag.corridor.getTarget()), range);
    if (ag.cornerFlags[ag.ncorners - 1] & 2)
        return std::fmin(Dist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
    return range;
}

// Adds up the legs from the agent through its corners, but only if the last corner carries bit 2;
// otherwise the corners stop short of the goal and the length is unknown. From (0, 0, 0) through
// (3, 0, 4) to (3, 0, 10) the result is 5 + 6 = 11. With no corners, the straight distance is used
// only when the path is a single polygon.
float dtCrowd::measureCorners(const dtCrowdAgent& ag, const float* verts, const uint8_t* flags, int n) const
{
    if (n == 0)
        return ag.corridor.getPathCount() == 1 ? dtVdist(ag.npos, ag.corridor.getTarget()) : kUnreachable;
    if (!(flags[n - 1] & 2))
        return kUnreachable;
    float d = dtVdist(ag.npos, verts);
    for (int i = 1; i < n; ++i)
        d += dtVdist(&verts[(i - 1) * 3], &verts[i * 3]);
    return d;
}

float dtCrowd::getRemainingDistance(int idx) const
{
    if (!isValidAgent(idx))
        return kUnreachable;
    const dtCrowdAgent& ag = m_agents[idx];
    // A negative value means there is no cached distance, and the corners are then searched on the
    // spot into local arrays, leaving the agent's own corners untouched.
    if (ag.remainingDistance >= 0.0f)
        return ag.remainingDistance;
    if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        return kUnreachable;
    float verts[kCrowdMaxCorners * 3];
    uint8_t flags[kCrowdMaxCorners];
    dtPolyRef polys[kCrowdMaxCorners];
    int n = 0;
    if (m_navquery)
        ag.corridor.findCorners(verts, flags, polys, &n, kCrowdMaxCorners, m_navquery);
    return measureCorners(ag, verts, flags, n);
}

// Carries each request through its states: apply a changed target, queue the search, run the queue
// for its budget, then join finished results to the corridors and drop settled requests. All of it
// shares the request list, the path queue and m_pathResult, so it runs on the calling thread
// before any batch.
void dtCrowd::updateMoveRequests()
{
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtMoveRequest& req = m_moveRequests[i];
        // Marking the request as failed here also protects the loop after the queue update, which
        // indexes m_agents with req.idx without checking it again.
        if (!isValidAgent(req.idx) || !m_agents[req.idx].requestPending)
        {
            req.state = DT_MOVEREQUEST_FAILED;
            continue;
        }
        dtCrowdAgent& ag = m_agents[req.idx];
        // A non-zero aref signals a target change that has not been applied yet. An agent whose
        // state is ADJUSTING_TARGET moves the end of its corridor directly. Otherwise there is no
        // final corridor to move, so the shift is walked from the last polygon in temp and
        // remembered there, to be merged into the search result later.
        if (req.aref)
        {
            if (req.state == DT_MOVEREQUEST_ADJUSTING_TARGET)
            {
                ag.corridor.moveTargetPosition(req.apos, m_navquery, &m_filters[req.idx]);
                req.state = DT_MOVEREQUEST_VALID;
            }
            else
            {
                static const int kMaxVisited = 16;
                dtPolyRef visited[kMaxVisited];
                int nvisited = 0;
                float reached[3];
                const dtStatus status =
                    m_navquery->moveAlongSurface(req.temp[req.ntemp - 1], req.pos, req.apos, &m_filters[req.idx],
                                                 reached, visited, &nvisited, kMaxVisited);
                if (dtStatusSucceed(status))
                {
                    req.ntemp = dtMergeCorridorEndMoved(req.temp, req.ntemp, 32, visited, nvisited);
                    dtVcopy(req.pos, reached);
                }
            }
            req.aref = 0;
            Zero(req.apos);
        }
        if (req.state == DT_MOVEREQUEST_REQUESTING)
        {
            const dtPathQueueRef ref = m_pathq.request(ag.corridor.getFirstPoly(), req.ref, ag.corridor.getPos(),
                                                       req.pos, &m_filters[req.idx], m_recordDebug != 0);
            // A refused request keeps its REQUESTING state and is offered to the queue again on
            // the next update.
            if (ref != DT_PATHQ_INVALID)
            {
                req.pathqRef = ref;
                const dtPolyRef first = ag.corridor.getFirstPoly();
                // While the search runs, the corridor is cut down to the polygon the search
                // started from. That gives the result a known polygon to connect to when it
                // arrives.
                ag.corridor.setCorridor(ag.npos, &first, 1, false, m_navquery);
                req.state = DT_MOVEREQUEST_WAITING_FOR_PATH;
            }
        }
    }

    m_pathq.update(m_pathQueueBudget);

    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtMoveRequest& req = m_moveRequests[i];
        if (req.state != DT_MOVEREQUEST_WAITING_FOR_PATH)
            continue;
        dtCrowdAgent& ag = m_agents[req.idx];
        const dtStatus status = m_pathq.getRequestStatus(req.pathqRef);
        if (dtStatusFailed(status))
        {
            req.pathqRef = DT_PATHQ_INVALID;
            req.state = DT_MOVEREQUEST_FAILED;
            ag.corridor.setValid(false);
            continue;
        }
        if (!dtStatusSucceed(status))
            continue;

        dtPathDebugRecord* holder = m_recordDebug ? debugHolderFor(req.idx, true) : nullptr;
        dtPolyRef* res = m_pathResult;
        int nres = 0;
        uint32_t stamp = 0;
        const dtStatus got = m_pathq.getPathResult(req.pathqRef, res, &nres, &stamp, holder, kCrowdMaxPathResult);
        req.pathqRef = DT_PATHQ_INVALID;
        // Recorded before the result is checked, so a result that is rejected below still leaves
        // its stamp on the corridor.
        ag.corridor.setStamp(stamp);
        bool valid = dtStatusSucceed(got) && nres > 0;
        // More than one polygon in temp means the target moved to another polygon during the
        // search, so the end of the result is led along that trail.
        if (valid && req.ntemp > 1)
            nres = dtMergeCorridorEndMoved(res, nres, kCrowdMaxPathResult, req.temp, req.ntemp);
        // The result must begin where the present corridor ends, or the two cannot be joined
        // without a gap.
        valid = valid && nres > 0 && res[0] == ag.corridor.getLastPoly();
        float target[3];
        dtVcopy(target, req.pos);
        if (valid)
        {
            // The agent may have crossed polygons while it waited, so all but the last polygon of
            // its corridor are placed in front of the result. The last one is shared and must not
            // appear twice: corridor A B C and result C D E have m = 3, the result moves up by 2
            // and the joined path is A B C D E.
            const int m = ag.corridor.getPathCount();
            if (m > 1)
            {
                // Trims the tail so that the m - 1 polygons in front still fit into the buffer.
                // This must happen before the memmove, which would otherwise write past its end.
                if (nres > kCrowdMaxPathResult + 1 - m)
                    nres = kCrowdMaxPathResult + 1 - m;
                memmove(res + (m - 1), res, sizeof(dtPolyRef) * (size_t)nres);
                memcpy(res, ag.corridor.getPath(), sizeof(dtPolyRef) * (size_t)(m - 1));
                nres += m - 1;
            }
            // The path can end on a polygon other than the requested one, for example with a
            // partial result. The target is then pulled to the closest point on that last polygon,
            // and if this fails the request fails too.
            if (res[nres - 1] != req.ref)
                valid = dtStatusSucceed(m_navquery->closestPointOnPoly(res[nres - 1], req.pos, target));
        }
        if (valid)
        {
            ag.corridor.setCorridor(target, res, nres, (status & DT_PARTIAL_RESULT) != 0, m_navquery);
            ag.corridor.setStamp(stamp);
            req.state = DT_MOVEREQUEST_VALID;
        }
        else
            req.state = DT_MOVEREQUEST_FAILED;
    }

    // Compacts the list in place and keeps the order of the open requests. Settled ones clear
    // requestPending on their agent.
    int kept = 0;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtMoveRequest& req = m_moveRequests[i];
        if (req.state == DT_MOVEREQUEST_FAILED || req.state == DT_MOVEREQUEST_VALID)
        {
            if (isValidAgent(req.idx))
                m_agents[req.idx].requestPending = 0;
            continue;
        }
        if (kept != i)
            m_moveRequests[kept] = req;
        ++kept;
    }
    m_moveRequestCount = kept;
}

// Optimises at most one path per update to keep the cost level: the one that has waited longest
// beyond the threshold. With timers at 0.6 and 0.9 the second agent goes first and the other keeps
// its time for a later update. Timers only run for walking agents with more than two polygons.
void dtCrowd::updateTopologyOptimization(float dt)
{
    int best = -1;
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
        if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.corridor.getPathCount() <= 2)
            continue;
        ag.topologyOptTime += dt;
        if (ag.topologyOptTime > kTopologyOptimisationTime &&
            (best < 0 || ag.topologyOptTime > m_agents[best].topologyOptTime))
            best = m_activeAgents[i];
    }
    if (best < 0)
        return;
    dtCrowdAgent& ag = m_agents[best];
    ag.corridor.optimizePathTopology(m_navquery, &m_filters[best]);
    ag.topologyOptTime = 0.0f;
    if (m_recordDebug)
        if (dtPathDebugRecord* holder = debugHolderFor(best, false))
            dtRecordPathDebug(*holder, ag.corridor.getFirstPoly(), ag.corridor.getLastPoly(), ag.corridor.getPos(),
                              ag.corridor.getTarget(), *m_navquery);
}

// First batch: neighbours, walls and corners for each agent in the range. Agents without the
// avoidance flag or on a link get an empty neighbour list, which also switches off separation and
// collision resolution on their side.
void dtCrowd::batchNeighboursAndCorners(int first, int count, dtNavMeshQuery* query)
{
    for (int i = first; i < first + count; ++i)
    {
        const int idx = m_activeAgents[i];
        dtCrowdAgent& ag = m_agents[idx];
        const dtQueryFilter* filter = &m_filters[idx];
        if (ag.state != DT_CROWDAGENT_STATE_OFFMESH && (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
        {
            findNeighbours(i);
            const dtPathCorridor& c = ag.corridor;
            // Walls are dropped when the path stays in one polygon or the next corner has bit 2 or
            // 4 set, so they cannot hold the agent off its goal or link. The corners tested here
            // still date from the end of the previous update, because the new search only comes
            // further down.
            if (c.getPathCount() == 0 || c.getFirstPoly() == c.getLastPoly() ||
                (ag.ncorners > 0 && (ag.cornerFlags[0] & (2 | 4))))
                ag.boundary.reset();
            else
            {
                // The walls cover two seconds of travel and are fetched again once the agent has
                // moved a quarter of that range from their centre. With a radius of 0.5 and a
                // speed of 3 the range is 6.5 and the refresh comes after 1.625 units.
                const float range = ag.params.radius + 2.0f * Len(ag.vel);
                const float updateThr = range * 0.25f;
                if (!(dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) < updateThr * updateThr))
                    ag.boundary.update(c.getFirstPoly(), ag.npos, range, query, filter);
            }
        }
        else
            ag.nneis = 0;

        if (ag.state == DT_CROWDAGENT_STATE_WALKING)
        {
            ag.ncorners = 0;
            const dtStatus status = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys,
                                                            &ag.ncorners, 3, query);
            const float* pos = ag.corridor.getPos();
            if (ag.ncorners == 1)
            {
                if (status & DT_PARTIAL_RESULT)
                    ag.corridor.setValid(false);
                else if (dtVdist2DSqr(ag.cornerVerts, pos) >= 0.0001f)
                    ag.corridor.optimizePathVisibility(ag.cornerVerts, query, filter);
            }
            else if (ag.ncorners >= 2)
            {
                const float* second = &ag.cornerVerts[3];
                // Corners within 0.01 units are skipped, since there is practically no line left
                // to shorten.
                if (dtVdist2DSqr(second, pos) >= 0.0001f)
                {
                    float t = 0, normal[3], direct = 0, toFirst = 0, onward = 0;
                    uint32_t mask = 0;
                    query->raycastWithCost(ag.corridor.getFirstPoly(), pos, second, filter, &t, normal, &mask, &direct,
                                           nullptr);
                    // The shortcut past the first corner is considered only if the ray gets all
                    // the way to the second one. It must also be cheaper than the two legs,
                    // because a straight line can cross costly ground: a direct cost of 12 against
                    // 5 + 6 keeps the corner.
                    if (t == 1.0f)
                    {
                        float t1 = 0, t2 = 0;
                        query->raycastWithCost(ag.corridor.getFirstPoly(), pos, ag.cornerVerts, filter, &t1, normal,
                                               &mask, &toFirst, nullptr);
                        query->raycastWithCost(ag.cornerPolys[0], ag.cornerVerts, second, filter, &t2, normal, &mask,
                                               &onward, nullptr);
                        if (direct < toFirst + onward)
                            ag.corridor.optimizePathVisibility(second, query, filter);
                    }
                }
            }
        }
        ag.corridor.checkLookahead(ag.ncorners > 0 ? ag.cornerPolys[0] : 0, query, filter);
    }
}

// Lets agents close to a link start crossing it, one agent per link. It changes the shared list of
// links in use, so it runs on the calling thread, and when two agents arrive together the one
// earlier in the active list goes first. It needs the corners of the first batch and must come
// before steering, which treats the new states differently.
void dtCrowd::triggerOffMeshLinks()
{
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        const int idx = m_activeAgents[i];
        dtCrowdAgent& ag = m_agents[idx];
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        bool qualifies = false;
        if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & 4))
        {
            // The trigger distance grows with the agent: a radius of 0.5 starts the crossing
            // within 1.125 units of the link corner.
            const float r = 2.25f * ag.params.radius;
            qualifies = dtVdist2DSqr(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]) < r * r;
        }
        if (!qualifies)
        {
            if (ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
                ag.state = DT_CROWDAGENT_STATE_WALKING;
            continue;
        }
        // The agent waits by default and stays in this state while the link is taken. Each update
        // tests it again, and it returns to walking if it is pushed out of reach or its corners
        // change.
        ag.state = DT_CROWDAGENT_STATE_WAITING_OFFMESH;
        const dtPolyRef link = ag.cornerPolys[ag.ncorners - 1];
        if (linkInUse(link))
            continue;
        dtCrowdAgentAnimation& anim = m_anims[idx];
        if (ag.corridor.moveOverOffmeshConnection(link, anim.startPos, anim.endPos, m_navquery))
        {
            addLinkInUse(link);
            dtVcopy(anim.initPos, ag.npos);
            anim.polyRef = link;
            anim.t = 0.0f;
            // Progress along the link is measured as distance in the xz plane, not as time, so t
            // runs from 0 to this length.
            anim.tmax = Dist2D(anim.startPos, anim.endPos);
            ag.state = DT_CROWDAGENT_STATE_OFFMESH;
            ag.ncorners = 0;
            ag.nneis = 0;
        }
        else
            ag.corridor.setValid(false);
    }
}

// Works out the desired velocity: direction to the next corner, speed after braking, then a push
// away from neighbours. Braking may move npos of its own agent, so positions of neighbours come
// from m_stepPos; reading npos instead would make the result depend on which slice ran first.
void dtCrowd::batchSteering(int first, int count, float dt)
{
    const int nA = m_numActiveAgents < 65535 ? m_numActiveAgents : 65535;
    for (int i = first; i < first + count; ++i)
    {
        const int idx = m_activeAgents[i];
        dtCrowdAgent& ag = m_agents[idx];
        ag.braking = 0;
        if (ag.state == DT_CROWDAGENT_STATE_IDLE || ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            ag.desiredSpeed = 0.0f;
            Zero(ag.dvel);
            continue;
        }
        float dir[3] = {0.0f, 0.0f, 0.0f};
        if (ag.state == DT_CROWDAGENT_STATE_WALKING)
        {
            // With no corners but a path, the agent heads straight for the target. The direction
            // ignores height and stays zero when the agent is already there.
            const float* toward = nullptr;
            if (ag.ncorners > 0)
                toward = ag.cornerVerts;
            else if (ag.corridor.getPathCount() > 0)
                toward = ag.corridor.getTarget();
            if (toward)
            {
                dir[0] = toward[0] - ag.npos[0];
                dir[2] = toward[2] - ag.npos[2];
                const float len = Len2D(dir);
                if (len > 0.0f)
                    dir[0] /= len, dir[2] /= len;
            }
        }
        ag.desiredSpeed =
            (ag.stopped || ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH) ? 0.0f : ag.params.maxSpeed;

        if (ag.params.updateFlags & DT_CROWD_AUTO_BRAKING)
        {
            const float r2 = 2.0f * ag.params.radius;
            const float d = distanceToGoal(ag, r2);
            const float speed = Len(ag.vel);
            const float step = speed * dt;
            // The agent stops on the target when this step would reach it. Distances are first
            // capped at r2, so a step longer than that needs a second measurement with the step
            // itself as the range, or a fast agent would run past the goal.
            if ((d < step + 0.0001f && d < r2) || (r2 < step && distanceToGoal(ag, step) < step))
            {
                ag.desiredSpeed = 0.0f;
                ag.corridor.snapToTarget();
                dtVcopy(ag.npos, ag.corridor.getPos());
                Zero(ag.vel);
                ag.boundary.reset();
                ag.braking = 1;
            }
            else if (d < r2 && d * ag.params.maxSpeed < r2 * speed)
            {
                ag.desiredSpeed = speed - speed * speed * dt / (2.0f * d);
                ag.boundary.reset();
                ag.braking = 1;
            }
        }
        ag.dvel[0] = dir[0] * ag.desiredSpeed;
        ag.dvel[1] = 0.0f;
        ag.dvel[2] = dir[2] * ag.desiredSpeed;

        const float separationDist = 2.5f * ag.params.radius;
        const float invSeparationDist = 1.0f / separationDist;
        float disp[3] = {0.0f, 0.0f, 0.0f};
        float w = 0.0f;
        const float* ownPos = &m_stepPos[idx * 3];
        // Each agent neighbour within 2.5 radii adds a push that fades with the square of the
        // distance. For a radius of 0.5 the limit is 1.25; at 0.625 the fade is 0.75, which times
        // 0.7 gives 0.525 for an equal priority and double that for a more important neighbour.
        // Obstacles are skipped, and nearly coincident positions too, as they offer no usable
        // direction.
        for (int j = 0; j < ag.nneis; ++j)
        {
            if (ag.neis[j].idx >= nA)
                continue;
            const int other = m_activeAgents[ag.neis[j].idx];
            const float* otherPos = &m_stepPos[other * 3];
            float diff[3] = {ownPos[0] - otherPos[0], 0.0f, ownPos[2] - otherPos[2]};
            const float distSqr = diff[0] * diff[0] + diff[2] * diff[2];
            if (distSqr < 0.00001f || distSqr > separationDist * separationDist)
                continue;
            const int otherPriority = m_agents[other].params.priority;
            float factor = 0.0f;
            if (otherPriority == ag.params.priority)
                factor = 1.0f;
            else if (otherPriority > ag.params.priority)
                factor = 2.0f;
            const float dist = std::sqrt(distSqr);
            const float s = 1.0f - (dist * invSeparationDist) * (dist * invSeparationDist);
            const float weight = s * kCrowdSeparationWeight * factor;
            disp[0] += diff[0] * weight / dist;
            disp[2] += diff[2] * weight / dist;
            w += 1.0f;
        }
        if (w > 0.0001f)
        {
            // The pushes are averaged, so a dense group does not push harder merely by its number.
            // An agent whose desired speed is 0 is scaled back to 0 below and is not moved by
            // separation.
            ag.dvel[0] += disp[0] / w;
            ag.dvel[2] += disp[2] / w;
            const float speedSqr = dtVdot(ag.dvel, ag.dvel);
            const float desiredSqr = ag.desiredSpeed * ag.desiredSpeed;
            // Cut back to the desired speed: the ratio of the squares would
            // shorten it to desiredSpeed^2 / |dvel|, slowing an agent the
            // harder its neighbours push.
            if (speedSqr > desiredSqr)
            {
                const float scale = std::sqrt(desiredSqr / speedSqr);
                ag.dvel[0] *= scale, ag.dvel[1] *= scale, ag.dvel[2] *= scale;
            }
        }
    }
}

void dtCrowd::batchAvoidance(int first, int count, dtObstacleAvoidanceQuery* query)
{
    for (int i = first; i < first + count; ++i)
        computeAvoidance(i, query);
}

// Moves each agent with its present velocity and only then changes that velocity for the next
// step. Agents on a link are left to traverseOffMeshLinks.
void dtCrowd::integrateAgents(float dt)
{
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
        // Until batchFinalMove, measuredVel holds the position before the move. It is stored
        // before the link test so that agents on a link get a measured velocity as well.
        dtVcopy(ag.measuredVel, ag.npos);
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        dtVmad(ag.npos, ag.npos, ag.vel, dt);
        const float maxDelta = ag.params.maxAcceleration * dt;
        // Changes a velocity by at most maxAcceleration * dt. With an acceleration of 8 and dt =
        // 0.02 the limit is 0.16, so a wanted change of 0.8 is carried out to one fifth.
        auto approach = [maxDelta](float* vel, const float* toward) {
            float dv[3];
            dtVsub(dv, toward, vel);
            const float ds = Len(dv);
            if (ds > maxDelta)
                dtVmad(vel, vel, dv, maxDelta / ds);
            else
                dtVcopy(vel, toward);
        };
        // A braking agent follows dvel and ignores the avoidance result. Speeding up is still
        // limited by the acceleration, but slowing down takes effect at once, because a limited
        // one could carry it past the goal.
        if (ag.braking)
        {
            if (dtVdot(ag.dvel, ag.dvel) > dtVdot(ag.vel, ag.vel))
            {
                approach(ag.vel, ag.dvel);
                dtVcopy(ag.dvel, ag.vel);
                dtVcopy(ag.nvel, ag.vel);
            }
            else
            {
                dtVcopy(ag.vel, ag.dvel);
                dtVcopy(ag.nvel, ag.dvel);
            }
        }
        else
            approach(ag.vel, ag.nvel);
    }
}

// Pushes overlapping agents apart in several passes over the neighbour lists found at the start of
// the update. Each pass first computes all displacements and then applies them, so every agent
// sees the same positions and the order of the list has no influence.
void dtCrowd::resolveCollisions()
{
    const int nA = m_numActiveAgents < 65535 ? m_numActiveAgents : 65535;
    for (int iter = 0; iter < kMaxIterations; ++iter)
    {
        for (int i = 0; i < m_numActiveAgents; ++i)
        {
            dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            Zero(ag.disp);
            float w = 0.0f;
            for (int j = 0; j < ag.nneis; ++j)
            {
                const int n = ag.neis[j].idx;
                const float* otherPos;
                float otherRad;
                int otherPriority;
                if (n < nA)
                {
                    const dtCrowdAgent& other = m_agents[m_activeAgents[n]];
                    otherPos = other.npos, otherRad = other.params.radius, otherPriority = other.params.priority;
                }
                else
                {
                    const dtCrowdObstacle& ob = m_obstacles[m_activeObstacles[n - nA]];
                    // Counts an obstacle as more important than any agent with a priority below
                    // 255, so such an agent makes the whole correction itself.
                    otherPos = ob.pos, otherRad = ob.radius, otherPriority = 255;
                }
                float diff[3] = {ag.npos[0] - otherPos[0], 0.0f, ag.npos[2] - otherPos[2]};
                const float distSqr = diff[0] * diff[0] + diff[2] * diff[2];
                const float sumRad = ag.params.radius + otherRad;
                if (distSqr > sumRad * sumRad)
                    continue;
                const float dist = std::sqrt(distSqr);
                float pen;
                // Coincident centres give no direction, so the agent sidesteps at right angles to
                // its desired velocity. The list index picks the side, which sends two agents with
                // the same heading in opposite directions. Obstacles share the index nA, above
                // that of any agent listed as a neighbour.
                if (dist < 0.0001f)
                {
                    const int own = i < nA ? i : nA;
                    const int theirs = n < nA ? n : nA;
                    if (own > theirs)
                        diff[0] = -ag.dvel[2], diff[2] = ag.dvel[0];
                    else
                        diff[0] = ag.dvel[2], diff[2] = -ag.dvel[0];
                    pen = 0.01f;
                }
                else
                {
                    float factor = 0.0f;
                    if (otherPriority == ag.params.priority)
                        factor = 0.5f;
                    else if (otherPriority > ag.params.priority)
                        factor = 1.0f;
                    // Dividing by dist turns diff into a unit direction. Two equal agents of
                    // radius 0.5 at a distance of 0.8 overlap by 0.2; each moves 0.2 * 0.5 * 0.7 =
                    // 0.07, which leaves 0.06 for the next pass.
                    pen = (sumRad - dist) * factor * kCollisionResolveFactor / dist;
                }
                ag.disp[0] += diff[0] * pen;
                ag.disp[2] += diff[2] * pen;
                w += 1.0f;
            }
            if (w > 0.0001f)
            {
                const float iw = 1.0f / w;
                ag.disp[0] *= iw, ag.disp[2] *= iw;
            }
        }
        for (int i = 0; i < m_numActiveAgents; ++i)
        {
            dtCrowdAgent& ag = m_agents[m_activeAgents[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            dtVadd(ag.npos, ag.npos, ag.disp);
        }
    }
}

// Advances agents on a link, first from where they stood to the start of the link, then across it.
// It runs after integration and collisions, which skip these agents, so nothing else moves them in
// the same step. Without the auto-traverse flag, or while stopped, the progress stands still.
void dtCrowd::traverseOffMeshLinks(float dt)
{
    for (int i = 0; i < m_numActiveAgents; ++i)
    {
        const int idx = m_activeAgents[i];
        dtCrowdAgent& ag = m_agents[idx];
        dtCrowdAgentAnimation& anim = m_anims[idx];
        if (ag.stopped || anim.polyRef == 0 || !(ag.params.updateFlags & DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK))
            continue;
        anim.t += dt * 2.0f * ag.params.maxSpeed;
        // Ends that meet in xz leave no length to travel: the agent steps
        // straight to the far end.
        if (!(anim.tmax > 0.0f))
        {
            completeOffMeshLink(idx);
            dtVcopy(ag.npos, anim.endPos);
            Zero(ag.vel);
            continue;
        }
        if (anim.t > anim.tmax)
            completeOffMeshLink(idx);
        // The approach takes up to 2.25 radii but no more than 15 percent of the length. For a
        // radius of 0.5 and a length of 4 that is min(1.125, 0.6) = 0.6, and the crossing itself
        // uses the remaining 3.4.
        const float ta = std::fmin(2.25f * ag.params.radius, 0.15f * anim.tmax);
        const float* from;
        const float* to;
        if (anim.t < ta)
        {
            from = anim.initPos, to = anim.startPos;
            dtVlerp(ag.npos, from, to, anim.t / ta);
        }
        else
        {
            from = anim.startPos, to = anim.endPos;
            dtVlerp(ag.npos, from, to, (anim.t - ta) / (anim.tmax - ta));
        }
        float dir[3] = {to[0] - from[0], 0.0f, to[2] - from[2]};
        const float len = Len2D(dir);
        if (len > 0.0f)
            dir[0] /= len, dir[2] /= len;
        ag.vel[0] = dir[0] * ag.params.maxSpeed;
        ag.vel[1] = 0.0f;
        ag.vel[2] = dir[2] * ag.params.maxSpeed;
    }
}

// Last batch: puts the moved agents back onto the mesh through their corridors and refreshes
// corners and remaining distance. The next update reads these corners before it searches for new
// ones, and waiting agents rely on them alone, since the first batch searches only for walking
// agents.
void dtCrowd::batchFinalMove(int first, int count, float dt, dtNavMeshQuery* query)
{
    for (int i = first; i < first + count; ++i)
    {
        const int idx = m_activeAgents[i];
        dtCrowdAgent& ag = m_agents[idx];
        // Replaces the stored start position with the velocity actually covered, collision pushes
        // included. It is taken before the corridor corrects the position, and a dt of 0 gives 0
        // instead of a division by zero.
        for (int k = 0; k < 3; ++k)
            ag.measuredVel[k] = dt > 0.0f ? (ag.npos[k] - ag.measuredVel[k]) / dt : 0.0f;
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            ag.remainingDistance = kUnreachable;
            continue;
        }
        ag.corridor.movePosition(ag.npos, query, &m_filters[idx]);
        dtVcopy(ag.npos, ag.corridor.getPos());
        ag.ncorners = 0;
        ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners, kCrowdMaxCorners, query);
        ag.remainingDistance = measureCorners(ag, ag.cornerVerts, ag.cornerFlags, ag.ncorners);
    }
}

// Arguments of one queued slice. The scheduler receives only a pointer to it, so the object must
// outlive the job.
struct CrowdJobRunner
{
    dtCrowd* crowd;
    int batch;
    int slice;
    float dt;

    static int Run(void* userData)
    {
        CrowdJobRunner& job = *static_cast<CrowdJobRunner*>(userData);
        job.crowd->runSlice(job.batch, job.slice, job.dt);
        return 0;
    }
};

// The slice number selects both the range of agents and the query objects, so slices running at
// the same time share neither. The batch numbers are those passed by update.
void dtCrowd::runSlice(int batch, int slice, float dt)
{
    const int first = m_sliceStart[slice], count = m_sliceCount[slice];
    switch (batch)
    {
    case 0: batchNeighboursAndCorners(first, count, m_jobQueries[slice]); break;
    case 1: batchSteering(first, count, dt); break;
    case 2: batchAvoidance(first, count, m_jobAvoidance[slice]); break;
    default: batchFinalMove(first, count, dt, m_jobQueries[slice]); break;
    }
}

// Runs one batch over all slices and returns when it is finished, so the next step can rely on the
// results of every agent. With one slice or no scheduler everything runs in a plain loop on the
// calling thread.
void dtCrowd::runBatch(int batch, float dt)
{
    JobScheduler* scheduler = m_ownScheduler ? m_scheduler : JobSchedulerInstance();
    if (m_jobCount <= 1 || scheduler == nullptr)
    {
        for (int k = 0; k < m_jobCount; ++k)
            runSlice(batch, k, dt);
        return;
    }
    // These arrays live on the stack while workers use them, so the function must not return
    // before the group has been finished.
    CrowdJobRunner jobs[kCrowdMaxJobs];
    int results[kCrowdMaxJobs];
    const JobGroupID group = scheduler->OpenJobGroup(m_jobCount);
    for (int k = 0; k < m_jobCount; ++k)
    {
        jobs[k] = CrowdJobRunner{this, batch, k, dt};
        // No group, or a refused job: the slice runs here, which gives the
        // same result.
        if (group < 0 || scheduler->QueueJob(group, &CrowdJobRunner::Run, &jobs[k], &results[k]) == 0)
            runSlice(batch, k, dt);
    }
    if (group >= 0)
        scheduler->FinishJobGroup(group);
}

// With no active agent it stops before touching anything else, so open requests and the path queue
// also wait until an agent is active again.
bool dtCrowd::beginUpdate(float dt, dtContext* context)
{
    if (m_navquery == nullptr || m_agents == nullptr)
        return false;
    if (collectActive() == 0)
        return false;

    // The list of links in use is rebuilt from the running animations on each update, so links of
    // agents that have finished or been removed become free without further bookkeeping.
    m_linksInUseCount = 0;
    reserveLinksInUse(m_numActiveAgents);
    for (int i = 0; i < m_numActiveAgents; ++i)
        if (const dtPolyRef link = m_anims[m_activeAgents[i]].polyRef)
            addLinkInUse(link);

    const bool timers = context != nullptr && context->timerEnabled;
    if (timers)
        context->startTimer(kTimerTotal);

    updateMoveRequests();
    updateTopologyOptimization(dt);

    if (timers)
    {
        context->stopTimer(kTimerTotal);
        context->startTimer(kTimerProximityGrid);
    }
    // Comes last in the preparation, as the grid stores positions and velocities that the first
    // batch then queries.
    buildProximityGrid();
    if (timers)
        context->stopTimer(kTimerProximityGrid);
    return true;
}

// Entries are addressed by slot, not by position in the active list, which is how batchSteering
// looks them up.
void dtCrowd::snapshotPositions()
{
    for (int i = 0; i < m_numActiveAgents; ++i)
        dtVcopy(&m_stepPos[m_activeAgents[i] * 3], m_agents[m_activeAgents[i]].npos);
}

// Slices are fixed once and reused by all four batches. The order of the steps matters: links need
// fresh corners, the snapshot must precede steering, avoidance needs every dvel, and the final
// move must see positions after collisions and link crossing.
void dtCrowd::update(float dt, dtContext* context)
{
    if (!beginUpdate(dt, context))
        return;

    JobScheduler* scheduler = m_ownScheduler ? m_scheduler : JobSchedulerInstance();
    m_jobCount = splitJobs(m_numActiveAgents, scheduler ? scheduler->GetWorkerCount() : 0, m_sliceCount);
    // Slice starts are running sums of the lengths: 57, 57, 58 and 58 start at 0, 57, 114 and 172,
    // so the slices cover the active list without gap or overlap.
    for (int k = 0, start = 0; k < m_jobCount; ++k)
    {
        m_sliceStart[k] = start;
        start += m_sliceCount[k];
    }
    m_lastJobCount = m_jobCount;

    runBatch(0, dt);
    triggerOffMeshLinks();
    snapshotPositions();
    runBatch(1, dt);
    runBatch(2, dt);
    integrateAgents(dt);
    resolveCollisions();
    traverseOffMeshLinks(dt);
    runBatch(3, dt);
}
