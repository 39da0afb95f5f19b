// The crowd: every navigation agent of the scene and the dynamic obstacles
// they avoid, addressed by slot index (-1 for none). Move requests become
// sliced path searches in the path queue; each update steers, avoids,
// integrates and resolves collisions, spreading the per-agent work over the
// job scheduler's workers in a way whose results do not depend on how many
// workers there are.
#pragma once

#include "runtime/navigation/core/LocalBoundary.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/navigation/core/ObstacleAvoidance.h"
#include "runtime/navigation/core/PathCorridor.h"
#include "runtime/navigation/core/PathQueue.h"
#include "runtime/navigation/core/ProximityGrid.h"

#include <cstdint>

class JobScheduler;

static const int kCrowdMaxNeighbours = 8;
static const int kCrowdMaxCorners = 4;
static const int kCrowdMaxAvoidanceParams = 5;
static const int kCrowdMaxJobs = 16;
static const int kCrowdAgentsPerJob = 50;
static const int kCrowdMaxPathResult = 256;
static const float kCrowdSeparationWeight = 0.7f;
static const float kCollisionResolveFactor = 0.7f;

// What the update reports its phases to; the timer hooks run only when
// timers are enabled.
class dtContext
{
public:
    virtual ~dtContext() {}
    virtual void resetLog() {}
    virtual void log(int) {}
    virtual void resetTimers() {}
    virtual void startTimer(int) {}
    virtual void stopTimer(int) {}
    virtual int getAccumulatedTime(int) const { return -1; }
    bool logEnabled = true;
    bool timerEnabled = true;
};

enum dtCrowdAgentState : uint8_t
{
    DT_CROWDAGENT_STATE_IDLE = 0,
    DT_CROWDAGENT_STATE_WALKING = 1,
    DT_CROWDAGENT_STATE_OFFMESH = 2,
    DT_CROWDAGENT_STATE_WAITING_OFFMESH = 3,
};

enum dtUpdateFlags : uint8_t
{
    DT_CROWD_OBSTACLE_AVOIDANCE = 1,
    DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK = 2,
    DT_CROWD_AUTO_BRAKING = 4,
};

enum dtMoveRequestState : uint8_t
{
    DT_MOVEREQUEST_FAILED = 0,
    DT_MOVEREQUEST_VALID = 1,
    DT_MOVEREQUEST_REQUESTING = 2,
    DT_MOVEREQUEST_WAITING_FOR_PATH = 3,
    DT_MOVEREQUEST_ADJUSTING_TARGET = 4,
};

struct dtCrowdNeighbour
{
    int32_t idx; // into the active agents, then the active obstacles
    float dist;  // time to contact in seconds, 0 when touching
};

struct dtCrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    int32_t priority = 49; // lower values are less important
    uint8_t updateFlags = 0;
    uint8_t obstacleAvoidanceType = 0;
    uint32_t walkableMask = 0xffffffffu;
};

struct dtCrowdAgent
{
    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNeighbour neis[kCrowdMaxNeighbours];
    int32_t nneis; // while the slot is free: the next free slot
    dtPolyRef cornerPolys[kCrowdMaxCorners];
    float cornerVerts[kCrowdMaxCorners * 3];
    uint8_t cornerFlags[kCrowdMaxCorners];
    int32_t ncorners;
    float npos[3];
    float disp[3];
    float dvel[3];
    float vel[3];
    float nvel[3];
    float measuredVel[3];
    float remainingDistance;
    float topologyOptTime;
    float desiredSpeed;
    uint8_t state;
    uint8_t active;
    uint8_t stopped;
    uint8_t braking;
    uint8_t requestPending;
};

struct dtCrowdAgentAnimation
{
    float initPos[3], startPos[3], endPos[3];
    dtPolyRef polyRef;
    float t, tmax;
};

struct dtCrowdObstacle
{
    float pos[3];
    float vel[3];
    float radius;
    float height;
};

struct dtMoveRequest
{
    uint8_t state;
    int32_t idx;
    dtPolyRef ref;
    float pos[3];
    dtPathQueueRef pathqRef;
    dtPolyRef aref;
    float apos[3];
    dtPolyRef temp[32];
    int32_t ntemp;
};

class dtCrowd
{
public:
    dtCrowd();
    ~dtCrowd();

    bool init(int maxAgents, int pathQueueBudget);
    void purge();
    bool setNavMesh(const dtNavMesh* nav, float placementRadius);
    void setHeightQuery(const dtHeightQuery* heightQuery);
    // Until this is called the engine-wide scheduler runs the jobs; a given
    // null runs every slice on the calling thread.
    void setJobScheduler(JobScheduler* scheduler) { m_scheduler = scheduler; m_ownScheduler = true; }

    int addAgent(const float* pos, const dtCrowdAgentParams* params);
    void removeAgent(int& idx);
    void updateAgentParameters(int idx, const dtCrowdAgentParams* params);
    void setAgentLayerCost(int idx, int layer, float cost);
    void setLayerCostForAll(int layer, float cost);
    void setAgentLayerCosts(int idx, const float* costs, int n);

    bool requestMoveTarget(int idx, dtPolyRef ref, const float* pos);
    bool adjustMoveTarget(int idx, dtPolyRef ref, const float* pos);
    void resetMove(int idx);
    bool setAgentPath(int idx, const float* endPos, const float* startPos, const dtPolyRef* path, int npath,
                      bool partial);
    void teleportIdle(int idx, const float* pos);
    void moveAgentPosition(int idx, const float* pos);
    bool replaceAgentOnMesh(int idx);
    void completeOffMeshLink(int idx);
    void setStopped(int idx, bool stopped);

    int addObstacle();
    void removeObstacle(int& idx);
    void setObstaclePosition(int idx, const float* pos);
    void setObstacleVelocity(int idx, const float* vel);
    void setObstacleDimensions(int idx, float radius, float height);
    const dtCrowdObstacle* getObstacle(int idx) const;
    int getObstacleCount() const { return m_obstacleCount; }
    int getObstacleCapacity() const { return m_obstacleCapacity; }

    void setObstacleAvoidanceParams(int idx, const dtObstacleAvoidanceParams* params);
    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int idx) const;

    void update(float dt, dtContext* context);
    float getRemainingDistance(int idx) const;

    bool isValidAgent(int idx) const { return idx >= 0 && idx < m_maxAgents && m_agents[idx].active; }
    const dtCrowdAgent* getAgent(int idx) const { return isValidAgent(idx) ? &m_agents[idx] : nullptr; }
    dtCrowdAgent* getEditableAgent(int idx) { return isValidAgent(idx) ? &m_agents[idx] : nullptr; }
    const dtQueryFilter* getFilter(int idx) const { return isValidAgent(idx) ? &m_filters[idx] : nullptr; }
    const dtCrowdAgentAnimation* getAnimation(int idx) const { return isValidAgent(idx) ? &m_anims[idx] : nullptr; }
    void setAnimationLinkRef(int idx, dtPolyRef ref);
    void setAgentVelocity(int idx, const float* vel);
    const float* getSteeringTarget(int idx) const;
    bool isOffMeshConnectionOccupied(dtPolyRef ref) const;

    int getAgentCapacity() const { return m_maxAgents; }
    int getActiveAgentCount() const { return m_numActiveAgents; }
    const int* getActiveAgents() const { return m_activeAgents; }
    int getMoveRequestCount() const { return m_moveRequestCount; }
    const dtMoveRequest* getMoveRequests() const { return m_moveRequests; }
    const dtProximityGrid* getGrid() const { return m_grid; }
    dtObstacleAvoidanceQuery* getObstacleAvoidanceQuery() { return m_avoidanceQuery; }
    const float* getQueryExtents() const { return m_ext; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_navquery; }
    dtNavMeshQuery* getEditableNavMeshQuery() { return m_navquery; }
    const dtNavMesh* getNavMesh() const { return m_nav; }
    int getLastJobCount() const { return m_lastJobCount; }
    void setRecordDebug(bool record) { m_recordDebug = record ? 1 : 0; }

    // The slices the update gives the jobs: returns the job count and
    // writes each slice's length (at most kCrowdMaxJobs entries).
    static int splitJobs(int activeAgents, int workers, int* sliceLengths);

    // The per-agent steps with the given partition's query, for the update's
    // jobs and for a plain loop over the same kernels.
    // The active agent and obstacle lists, in slot order; returns the agents.
    int collectActive();
    void buildProximityGrid();
    void findNeighbours(int activeIndex);
    void computeAvoidance(int activeIndex, dtObstacleAvoidanceQuery* query);

    // The update in its parts: the preparation on the calling thread (the
    // requests, the path queue, topology and the grid; false when no agent is
    // active), then the agent-wise batches over a range of the active list
    // and the steps between them, in this order.
    bool beginUpdate(float dt, dtContext* context);
    void batchNeighboursAndCorners(int first, int count, dtNavMeshQuery* query);
    void triggerOffMeshLinks();
    void snapshotPositions();
    void batchSteering(int first, int count, float dt);
    void batchAvoidance(int first, int count, dtObstacleAvoidanceQuery* query);
    void integrateAgents(float dt);
    void resolveCollisions();
    void traverseOffMeshLinks(float dt);
    void batchFinalMove(int first, int count, float dt, dtNavMeshQuery* query);
    dtNavMeshQuery* getJobQuery(int job) { return m_jobQueries[job]; }
    dtObstacleAvoidanceQuery* getJobAvoidanceQuery(int job) { return m_jobAvoidance[job]; }

private:
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    friend struct CrowdJobRunner;

    bool growAgents(int n);
    bool growObstacles(int n);
    bool rebuildGrid();
    void initSlot(int i);
    void filterChanged(int idx);
    dtMoveRequest* findOrAppendRequest(int idx, uint8_t newState);
    void markRequestPending(int idx);
    void updateMoveRequests();
    void updateTopologyOptimization(float dt);
    bool linkInUse(dtPolyRef ref) const;
    void addLinkInUse(dtPolyRef ref);
    void removeLinkInUse(dtPolyRef ref);
    void reserveLinksInUse(int n);
    float distanceToGoal(const dtCrowdAgent& ag, float range) const;
    float measureCorners(const dtCrowdAgent& ag, const float* verts, const uint8_t* flags, int n) const;
    dtPathDebugRecord* debugHolderFor(int idx, bool create);

    void runBatch(int batch, float dt);
    void runSlice(int batch, int slice, float dt);

    int m_maxAgents;
    int m_pathQueueBudget;
    dtCrowdAgent* m_agents;
    dtCrowdAgentAnimation* m_anims;
    dtQueryFilter* m_filters;
    dtMoveRequest* m_moveRequests;
    int m_moveRequestCount;
    int* m_activeAgents;
    int m_numActiveAgents;
    float* m_stepPos; // positions as they were before the steering batch
    int m_firstFree;

    dtPathQueue m_pathq;
    dtObstacleAvoidanceParams m_avoidanceParams[kCrowdMaxAvoidanceParams];
    dtObstacleAvoidanceQuery* m_avoidanceQuery;
    dtObstacleAvoidanceQuery* m_jobAvoidance[kCrowdMaxJobs];
    dtProximityGrid* m_grid;
    dtPolyRef* m_pathResult;

    dtPolyRef* m_linksInUse;
    int m_linksInUseCapacity, m_linksInUseCount;

    uint8_t* m_obstacleUsed;
    dtCrowdObstacle* m_obstacles;
    int* m_activeObstacles;
    int m_numActiveObstacles;
    int m_obstacleCount, m_obstacleCapacity;

    uint8_t m_recordDebug;
    dtPathDebugRecord** m_debugRecords;
    int m_debugRecordCount;

    float m_ext[3];
    const dtNavMesh* m_nav;
    dtNavMeshQuery* m_navquery;
    dtNavMeshQuery* m_jobQueries[kCrowdMaxJobs];
    const dtHeightQuery* m_heightQuery;

    JobScheduler* m_scheduler;
    bool m_ownScheduler;
    int m_jobCount;
    int m_sliceStart[kCrowdMaxJobs];
    int m_sliceCount[kCrowdMaxJobs];
    int m_lastJobCount;
};
