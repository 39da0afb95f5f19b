// The crowd's queue of sliced path searches: 8 slots run under one iteration
// budget per update, and finished results wait (two further updates) for the
// crowd to collect them. A search can leave a snapshot of its search tree.
#pragma once

#include "runtime/navigation/core/NavMeshQuery.h"

#include <cstdint>

typedef uint32_t dtPathQueueRef;
static const dtPathQueueRef DT_PATHQ_INVALID = 0;

// A snapshot of one search's tree: node positions and, per node, the index of
// its parent in the snapshot (-1 for none).
struct dtPathDebugRecord
{
    int32_t agentIndex = -1;
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3] = {0, 0, 0}, endPos[3] = {0, 0, 0};
    int32_t* parents = nullptr;
    float* positions = nullptr;
    int32_t nodeCount = 0;
};

// Keeps the agent index; replaces the rest by the search the query holds.
void dtRecordPathDebug(dtPathDebugRecord& record, dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                       const float* endPos, const dtNavMeshQuery& query);
void dtCopyPathDebug(dtPathDebugRecord& dest, const dtPathDebugRecord& source);
void dtFreePathDebug(dtPathDebugRecord& record);
inline void dtSetPathDebugAgent(dtPathDebugRecord& record, int agentIndex) { record.agentIndex = agentIndex; }

class dtPathQueue
{
public:
    static const int kMaxQueue = 8;
    static const int kMaxKeepAlive = 2;

    dtPathQueue();
    ~dtPathQueue();
    bool init(int maxPathSize, int maxSearchNodes, const dtNavMesh* nav);
    void update(int maxIters);
    dtPathQueueRef request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                           const dtQueryFilter* filter, bool recordDebug = false);
    dtStatus getRequestStatus(dtPathQueueRef ref) const;
    // Frees the slot; holder (may be null) receives the search's snapshot.
    dtStatus getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, uint32_t* stamp, dtPathDebugRecord* holder,
                           int maxPath);
    void markStale(dtPathQueueRef ref);
    const dtNavMeshQuery* getNavQuery() const { return m_navquery; }

private:
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    struct PathQuery
    {
        dtPathQueueRef ref;
        float startPos[3], endPos[3];
        dtPolyRef startRef, endRef;
        dtPolyRef* path;
        int32_t npath;
        dtStatus status;
        int32_t keepAlive;
        uint32_t stamp;
        // Marked stale before its search began: the filter copy is already
        // out of date, so the result keeps stamp 0.
        uint8_t staleBeforeStart;
        dtQueryFilter filter;
        uint8_t recordDebug;
        dtPathDebugRecord* debug;
    };
    void purge();

    PathQuery m_queue[kMaxQueue];
    dtPathQueueRef m_nextHandle;
    int m_maxPathSize;
    int m_queueHead;
    dtNavMeshQuery* m_navquery;
    const dtNavMesh* m_nav;
};
