// Path queue slots and search-tree snapshots.
#include "runtime/navigation/core/PathQueue.h"

#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cstring>
#include <new>

// Leaves the agent index, the polygon refs and the end points as they were; just the arrays and
// the count go. Nulling the pointers lets a record be freed again or refilled.
void dtFreePathDebug(dtPathDebugRecord& record)
{
    dtFree(record.parents);
    dtFree(record.positions);
    record.parents = nullptr;
    record.positions = nullptr;
    record.nodeCount = 0;
}

// Numbers the pool's nodes in hash-bucket order, then writes positions and parents in a second
// walk. Two walks are needed because a parent may sit in a later bucket than its child and would
// have no snapshot index yet. With an empty pool or a failed allocation the record still names the
// search but holds 0 nodes.
void dtRecordPathDebug(dtPathDebugRecord& record, dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                       const float* endPos, const dtNavMeshQuery& query)
{
    dtFreePathDebug(record);
    record.startRef = startRef;
    record.endRef = endRef;
    dtVcopy(record.startPos, startPos);
    dtVcopy(record.endPos, endPos);
    const dtNodePool* pool = query.getNodePool();
    const int count = pool->getNodeCount();
    if (count <= 0)
        return;
    record.parents = static_cast<int32_t*>(dtAlloc(sizeof(int32_t) * (size_t)count));
    record.positions = static_cast<float*>(dtAlloc(sizeof(float) * 3 * (size_t)count));
    // Snapshot index of each pool node, to turn parent numbers into indices.
    int32_t* slotOf = static_cast<int32_t*>(dtAlloc(sizeof(int32_t) * (size_t)pool->getMaxNodes()));
    if (record.parents == nullptr || record.positions == nullptr || slotOf == nullptr)
    {
        dtFree(slotOf);
        dtFreePathDebug(record);
        return;
    }
    // -1 marks a slot no bucket leads to, so a parent number pointing there reads as "no parent".
    for (int i = 0; i < pool->getMaxNodes(); ++i)
        slotOf[i] = -1;
    int n = 0;
    // The n < count bound keeps the numbering within the two arrays sized by count; a node past it
    // stays at -1 and the second walk skips it.
    for (int bucket = 0; bucket < pool->getHashSize(); ++bucket)
        for (uint16_t i = pool->getFirst(bucket); i != DT_NULL_IDX && n < count; i = pool->getNext(i))
            slotOf[i] = n++;
    for (int bucket = 0; bucket < pool->getHashSize(); ++bucket)
        for (uint16_t i = pool->getFirst(bucket); i != DT_NULL_IDX; i = pool->getNext(i))
        {
            const int k = slotOf[i];
            if (k < 0)
                continue;
            // Buckets link nodes from 0, while getNodeAtIdx and pidx count from 1 with 0 for none.
            // Pool slot 5 is therefore node 6, and a child whose pidx is 6 looks up slotOf[5].
            const dtNode* node = pool->getNodeAtIdx((uint32_t)i + 1);
            dtVcopy(&record.positions[k * 3], node->pos);
            const uint32_t parent = node->pidx();
            record.parents[k] = parent != 0 && parent <= (uint32_t)pool->getMaxNodes() ? slotOf[parent - 1] : -1;
        }
    // Set last, so the early exits above leave a count of 0 that matches their missing arrays.
    record.nodeCount = n;
    dtFree(slotOf);
}

// Deep copy: dest gets arrays of its own, and both records must be freed separately. If an
// allocation fails, dest keeps the refs and end points with 0 nodes.
void dtCopyPathDebug(dtPathDebugRecord& dest, const dtPathDebugRecord& source)
{
    // Freeing dest first would destroy the source's arrays if both were the same record.
    if (&dest == &source)
        return;
    dtFreePathDebug(dest);
    dest.agentIndex = source.agentIndex;
    dest.startRef = source.startRef;
    dest.endRef = source.endRef;
    dtVcopy(dest.startPos, source.startPos);
    dtVcopy(dest.endPos, source.endPos);
    if (source.nodeCount <= 0)
        return;
    dest.parents = static_cast<int32_t*>(dtAlloc(sizeof(int32_t) * (size_t)source.nodeCount));
    dest.positions = static_cast<float*>(dtAlloc(sizeof(float) * 3 * (size_t)source.nodeCount));
    if (dest.parents == nullptr || dest.positions == nullptr)
    {
        dtFreePathDebug(dest);
        return;
    }
    memcpy(dest.parents, source.parents, sizeof(int32_t) * (size_t)source.nodeCount);
    memcpy(dest.positions, source.positions, sizeof(float) * 3 * (size_t)source.nodeCount);
    dest.nodeCount = source.nodeCount;
}

namespace
{
// The record has no destructor, so its arrays must be freed before the holder is deleted. The
// pointer is taken by reference to be nulled in the slot itself.
void FreeDebugHolder(dtPathDebugRecord*& debug)
{
    if (debug)
    {
        dtFreePathDebug(*debug);
        dtDeleteObject(debug);
        debug = nullptr;
    }
}
} // namespace

// The pointers must start null because init() begins with purge(), which frees whatever the slots
// hold. A maximum path size of 0 makes request() refuse until init() has succeeded.
dtPathQueue::dtPathQueue() : m_nextHandle(1), m_maxPathSize(0), m_queueHead(0), m_navquery(nullptr), m_nav(nullptr)
{
    for (PathQuery& q : m_queue)
    {
        q.ref = DT_PATHQ_INVALID;
        q.path = nullptr;
        q.npath = 0;
        q.status = 0;
        q.keepAlive = 0;
        q.stamp = 0;
        q.staleBeforeStart = 0;
        q.recordDebug = 0;
        q.debug = nullptr;
    }
}

dtPathQueue::~dtPathQueue() { purge(); }

// Shared by the destructor, init() and init()'s failure path, so it must cope with slots that are
// partly filled. The handle counter is left running: a handle given out before a new init() does
// not match a request made after it.
void dtPathQueue::purge()
{
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    for (PathQuery& q : m_queue)
    {
        dtFree(q.path);
        q.path = nullptr;
        q.ref = DT_PATHQ_INVALID;
        q.status = 0;
        FreeDebugHolder(q.debug);
    }
}

bool dtPathQueue::init(int maxPathSize, int maxSearchNodes, const dtNavMesh* nav)
{
    purge();
    m_nav = nav;
    // Stays 0 until every slot has its buffer, so a failed init() leaves a queue that turns
    // requests away.
    m_maxPathSize = 0;
    if (maxPathSize <= 0)
        return false;
    m_navquery = dtAllocNavMeshQuery(nav, maxSearchNodes);
    if (m_navquery == nullptr)
        return false;
    for (PathQuery& q : m_queue)
    {
        q.ref = DT_PATHQ_INVALID;
        q.path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * (size_t)maxPathSize));
        if (q.path == nullptr)
        {
            purge();
            return false;
        }
    }
    m_maxPathSize = maxPathSize;
    m_queueHead = 0;
    return true;
}

// Visits up to 8 slots round-robin from m_queueHead, spending one shared budget of iterations. A
// single query object carries the running search, so one search has to end before the next slot
// may start its own.
void dtPathQueue::update(int maxIters)
{
    if (m_navquery == nullptr)
        return;
    int iterCount = maxIters;
    for (int i = 0; i < kMaxQueue; ++i)
    {
        PathQuery& q = m_queue[m_queueHead % kMaxQueue];
        if (q.ref == DT_PATHQ_INVALID)
        {
            m_queueHead++;
            continue;
        }
        // keepAlive counts visits after the finish: at 0 and 1 the result stays, at 2 the third
        // visit frees the slot. Failed searches wait in the same way, so that their status can
        // still be read.
        if (dtStatusFailed(q.status) || dtStatusSucceed(q.status))
        {
            // Results nobody collects do not hold a slot for ever.
            if (q.keepAlive++ >= kMaxKeepAlive)
            {
                q.ref = DT_PATHQ_INVALID;
                q.status = 0;
            }
            m_queueHead++;
            continue;
        }
        // Status 0 means queued but not begun. The stamp is taken here, at the start of the
        // search, so mesh changes made while it runs over several updates show up as a different
        // counter.
        if (q.status == 0)
        {
            q.status = m_navquery->initSlicedFindPath(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
            q.stamp = m_nav && !q.staleBeforeStart ? (uint32_t)m_nav->getChangeCounter() : 0;
        }
        if (dtStatusInProgress(q.status))
        {
            int iters = 0;
            q.status = m_navquery->updateSlicedFindPath(iterCount, &iters);
            iterCount -= iters;
        }
        // Tested separately from the step above, since a search can begin and end in the same
        // update. Finalizing replaces the status, and that value is what the requester sees.
        if (dtStatusSucceed(q.status))
        {
            q.status = m_navquery->finalizeSlicedFindPath(q.path, &q.npath, m_maxPathSize);
            if (q.recordDebug)
            {
                if (q.debug == nullptr)
                    q.debug = dtNewObject<dtPathDebugRecord>();
                if (q.debug)
                {
                    // Has to happen before the next slot starts, because the tree lives in the
                    // node pool of the shared query.
                    dtRecordPathDebug(*q.debug, q.startRef, q.endRef, q.startPos, q.endPos, *m_navquery);
                    // A search within one polygon leaves the pool to the search
                    // before it, whose tree is not this one's.
                    if (q.startRef == q.endRef)
                        dtFreePathDebug(*q.debug);
                }
            }
        }
        // Leaves without moving the head, so an unfinished search is the first one resumed by the
        // next update.
        if (iterCount <= 0)
            break;
        m_queueHead++;
    }
}

dtPathQueueRef dtPathQueue::request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                    const dtQueryFilter* filter, bool recordDebug)
{
    if (m_maxPathSize == 0)
        return DT_PATHQ_INVALID;
    int slot = -1;
    for (int i = 0; i < kMaxQueue; ++i)
        if (m_queue[i].ref == DT_PATHQ_INVALID)
        {
            slot = i;
            break;
        }
    if (slot < 0)
        return DT_PATHQ_INVALID;
    // Handles wrap around past 0, the invalid value: after 0xFFFFFFFF comes 1.
    const dtPathQueueRef ref = m_nextHandle++;
    if (m_nextHandle == DT_PATHQ_INVALID)
        m_nextHandle++;
    PathQuery& q = m_queue[slot];
    q.ref = ref;
    dtVcopy(q.startPos, startPos);
    q.startRef = startRef;
    dtVcopy(q.endPos, endPos);
    q.endRef = endRef;
    // Makes update() start the search; from here on the slot works with its own copies of the
    // points and the filter.
    q.status = 0;
    q.npath = 0;
    q.keepAlive = 0;
    q.staleBeforeStart = 0;
    q.filter = filter ? *filter : dtQueryFilter();
    q.recordDebug = recordDebug ? 1 : 0;
    // A result that timed out or was collected without a holder leaves its snapshot in the slot.
    FreeDebugHolder(q.debug);
    return ref;
}

dtStatus dtPathQueue::getRequestStatus(dtPathQueueRef ref) const
{
    if (ref != DT_PATHQ_INVALID)
        for (const PathQuery& q : m_queue)
            if (q.ref == ref)
                return q.status;
    return DT_FAILURE;
}

// Does not look at the status: a request still waiting or running is dropped and reported as a
// success with 0 polygons, so callers ask getRequestStatus() first.
dtStatus dtPathQueue::getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, uint32_t* stamp,
                                    dtPathDebugRecord* holder, int maxPath)
{
    if (ref == DT_PATHQ_INVALID)
        return DT_FAILURE;
    for (PathQuery& q : m_queue)
        if (q.ref == ref)
        {
            q.ref = DT_PATHQ_INVALID;
            q.status = 0;
            // Cuts a long path to its first polygons: 10 found with maxPath 4 gives 4, and a
            // negative maxPath gives 0.
            const int n = q.npath < maxPath ? q.npath : (maxPath > 0 ? maxPath : 0);
            if (n > 0)
                memcpy(path, q.path, sizeof(dtPolyRef) * (size_t)n);
            *pathSize = n;
            *stamp = q.stamp;
            if (holder && q.debug)
            {
                // Also overwrites the holder's agent index with the slot record's, which stays at
                // -1 here, so the agent is to be set after this call.
                dtCopyPathDebug(*holder, *q.debug);
                FreeDebugHolder(q.debug);
            }
            return DT_SUCCESS;
        }
    return DT_FAILURE;
}

// A finished result keeps its stamp. A running search gets 0 at once, but one still waiting needs
// the flag as well, because update() would otherwise stamp it afresh when it starts.
void dtPathQueue::markStale(dtPathQueueRef ref)
{
    if (ref == DT_PATHQ_INVALID)
        return;
    for (PathQuery& q : m_queue)
        if (q.ref == ref && !dtStatusFailed(q.status) && !dtStatusSucceed(q.status))
        {
            q.stamp = 0;
            if (q.status == 0)
                q.staleBeforeStart = 1;
        }
}
