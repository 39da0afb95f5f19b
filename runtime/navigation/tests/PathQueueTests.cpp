// The path queue: slots, the iteration budget, results left uncollected, and
// the search-tree snapshot.
#include "runtime/navigation/core/PathQueue.h"
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A fresh mesh and queue are built for each test, so handles and slot state start over each time.
// The floor is a three by three grid with its middle cell left out, which leaves eight polygons in
// a ring, numbered row by row. Going from one corner to the opposite one therefore has two equally
// long ways round.
class PathQueue : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh = MakeMesh(NavParams(3, 3, 4, 64), 4);
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FloorWithoutCentre().Build(), &base));
        ASSERT_TRUE(queue.init(32, 256, mesh.get()));
    }
    dtPathQueueRef Request(int from, int to, bool debug = false)
    {
        // Or-ing a polygon index into the tile's reference gives that polygon's reference, so
        // tests can name polygons by the small numbers 0 to 7, which also index the centres.
        return queue.request(base | (dtPolyRef)from, base | (dtPolyRef)to, centres[from], centres[to], &filter, debug);
    }
    // Polygons closed so far by the queue's search: one per iteration.
    int ClosedNodes() const
    {
        const dtNodePool* pool = queue.getNavQuery()->getNodePool();
        int closed = 0;
        // Node indices in the pool start at 1, hence the inclusive upper bound. The pool keeps its
        // nodes until another search uses it, so the count says something only about the search
        // that ran last.
        for (int i = 1; i <= pool->getNodeCount(); ++i)
            if (pool->getNodeAtIdx((uint32_t)i)->flags() & DT_NODE_CLOSED)
                ++closed;
        return closed;
    }
    NavMeshPtr mesh;
    dtTileRef base = 0;
    dtQueryFilter filter;
    dtPathQueue queue;
    const float centres[8][3] = {{0.5f, 0, 0.5f}, {1.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, {0.5f, 0, 1.5f},
                                 {2.5f, 0, 1.5f}, {0.5f, 0, 2.5f}, {1.5f, 0, 2.5f}, {2.5f, 0, 2.5f}};
};

TEST_F(PathQueue, EightSlotsAndHandlesNeverZero)
{
    std::vector<dtPathQueueRef> refs;
    for (int i = 0; i < 8; ++i)
        refs.push_back(Request(0, 4));
    // No update has run, so none of the eight requests has moved on and every slot is still taken.
    EXPECT_EQ(DT_PATHQ_INVALID, Request(0, 4)) << "a ninth request finds no slot";
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ((dtPathQueueRef)(i + 1), refs[(size_t)i]);
        // A status of 0 carries neither success, failure nor in-progress: the request is waiting
        // for its first visit.
        EXPECT_EQ(0u, queue.getRequestStatus(refs[(size_t)i]));
    }
    EXPECT_EQ(DT_FAILURE, queue.getRequestStatus(99));
    EXPECT_EQ(DT_FAILURE, queue.getRequestStatus(DT_PATHQ_INVALID));
}

TEST_F(PathQueue, OnePolygonSearchIsFinishedInItsFirstVisit)
{
    const dtPathQueueRef ref = Request(3, 3);
    queue.update(1);
    EXPECT_EQ(DT_SUCCESS, queue.getRequestStatus(ref));
    dtPolyRef path[4];
    int n = 0;
    uint32_t stamp = 99;
    EXPECT_EQ(DT_SUCCESS, queue.getPathResult(ref, path, &n, &stamp, nullptr, 4));
    ASSERT_EQ(1, n);
    EXPECT_EQ(base | 3, path[0]);
    EXPECT_EQ((uint32_t)mesh->getChangeCounter(), stamp);
    // Collecting a result gives the slot back, so the same handle is unknown from then on.
    EXPECT_EQ(DT_FAILURE, queue.getPathResult(ref, path, &n, &stamp, nullptr, 4)) << "collected once";
}

TEST_F(PathQueue, BudgetBoundsTheWorkAndALongSearchResumes)
{
    const dtPathQueueRef longWay = Request(0, 7), shortWay = Request(2, 4);
    int updates = 0;
    // The limit of 20 only keeps a search that never ends from hanging the test.
    while (!dtStatusSucceed(queue.getRequestStatus(longWay)) && updates < 20)
    {
        queue.update(2);
        ++updates;
        if (!dtStatusSucceed(queue.getRequestStatus(longWay)))
        {
            // With a budget of 2, three updates may close at most 6 polygons. The check stops once
            // the search is done, since it is meant for one still in progress.
            EXPECT_LE(ClosedNodes(), 2 * updates) << "after update " << updates;
        }
    }
    EXPECT_GT(updates, 1) << "the search was spread over several updates";
    EXPECT_TRUE(dtStatusSucceed(queue.getRequestStatus(longWay)));
    EXPECT_EQ(0u, queue.getRequestStatus(shortWay)) << "the second slot waits while the first uses the budget";
    queue.update(100);
    EXPECT_TRUE(dtStatusSucceed(queue.getRequestStatus(shortWay)));

    dtPolyRef path[8];
    int n = 0;
    uint32_t stamp = 0;
    EXPECT_EQ(DT_SUCCESS, queue.getPathResult(longWay, path, &n, &stamp, nullptr, 8));
    // Both ways round the hole cross five polygons, so only the length is checked and not which
    // way was taken.
    EXPECT_EQ(5, n) << "0 1 2 4 7 or 0 3 5 6 7";
    // The path from 2 to 4 has two polygons. A buffer of one still gives plain success, with the
    // count telling how many were stored.
    EXPECT_EQ(DT_SUCCESS, queue.getPathResult(shortWay, path, &n, &stamp, nullptr, 1));
    EXPECT_EQ(1, n) << "cut at the caller's buffer";
}

TEST_F(PathQueue, UncollectedResultsExpireAndStaleMarksOnlyUnfinishedSearches)
{
    const dtPathQueueRef ref = Request(3, 3);
    queue.update(10);
    queue.markStale(ref);
    queue.update(10);
    queue.update(10);
    EXPECT_EQ(DT_SUCCESS, queue.getRequestStatus(ref)) << "still there two updates after it finished";
    // The first update finishes the search, the next two leave the result in place, and this one,
    // the third after finishing, drops it.
    queue.update(10);
    EXPECT_EQ(DT_FAILURE, queue.getRequestStatus(ref));
    dtPolyRef path[4];
    int n;
    uint32_t stamp;
    EXPECT_EQ(DT_FAILURE, queue.getPathResult(ref, path, &n, &stamp, nullptr, 4));

    const dtPathQueueRef finished = Request(3, 3);
    queue.update(10);
    queue.markStale(finished);
    EXPECT_EQ(DT_SUCCESS, queue.getPathResult(finished, path, &n, &stamp, nullptr, 4));
    EXPECT_NE(0u, stamp) << "marking a finished search stale changes nothing";

    const dtPathQueueRef running = Request(0, 7);
    // One iteration is too few to get from 0 to 7, so the mark below lands on a search that is
    // under way.
    queue.update(1);
    ASSERT_TRUE(dtStatusInProgress(queue.getRequestStatus(running)));
    queue.markStale(running);
    queue.update(100);
    EXPECT_EQ(DT_SUCCESS, queue.getPathResult(running, path, &n, &stamp, nullptr, 4));
    // A stale search still delivers its path. The zero stamp is what tells the caller that it was
    // computed under outdated conditions.
    EXPECT_EQ(0u, stamp);

    // Marked before its search begins: the search still runs on the old
    // filter copy, so the mark must outlast the start.
    const dtPathQueueRef waiting = Request(0, 7);
    queue.markStale(waiting);
    queue.update(100);
    ASSERT_EQ(DT_SUCCESS, queue.getPathResult(waiting, path, &n, &stamp, nullptr, 4));
    EXPECT_EQ(0u, stamp);
    const dtPathQueueRef next = Request(0, 7);
    queue.update(100);
    ASSERT_EQ(DT_SUCCESS, queue.getPathResult(next, path, &n, &stamp, nullptr, 4));
    EXPECT_NE(0u, stamp) << "the slot's next request starts unmarked";
}

TEST_F(PathQueue, DebugRecordSnapshotsTheSearchTree)
{
    const dtPathQueueRef ref = Request(0, 2, true);
    queue.update(100);
    dtPathDebugRecord holder;
    dtSetPathDebugAgent(holder, 5);
    dtPolyRef path[8];
    int n;
    uint32_t stamp;
    ASSERT_EQ(DT_SUCCESS, queue.getPathResult(ref, path, &n, &stamp, &holder, 8));
    EXPECT_EQ(base | 0, holder.startRef);
    EXPECT_EQ(base | 2, holder.endRef);
    ASSERT_GT(holder.nodeCount, 1);
    int roots = 0;
    for (int i = 0; i < holder.nodeCount; ++i)
    {
        // Parents are indices into the same record, with -1 for a node that has none, so each
        // value must lie between -1 and the node count less one.
        ASSERT_GE(holder.parents[i], -1);
        ASSERT_LT(holder.parents[i], holder.nodeCount);
        roots += holder.parents[i] == -1;
    }
    EXPECT_EQ(1, roots) << "every node but the start hangs from another";

    dtPathDebugRecord copy;
    dtCopyPathDebug(copy, holder);
    EXPECT_EQ(holder.nodeCount, copy.nodeCount);
    // This compares the array pointers: the copy has storage of its own, which is why both records
    // are freed below.
    EXPECT_NE(holder.parents, copy.parents);
    EXPECT_EQ(holder.positions[3], copy.positions[3]);
    dtFreePathDebug(holder);
    dtFreePathDebug(copy);
    // Freeing also resets the count, and the same record is filled again by the next collection.
    EXPECT_EQ(0, holder.nodeCount);

    // A search within one polygon never touches the node pool, which still
    // holds the search before it: its record has no tree.
    const dtPathQueueRef inPlace = Request(3, 3, true);
    queue.update(100);
    ASSERT_EQ(DT_SUCCESS, queue.getPathResult(inPlace, path, &n, &stamp, &holder, 8));
    EXPECT_EQ(base | 3, holder.startRef);
    EXPECT_EQ(0, holder.nodeCount);
    dtFreePathDebug(holder);
}
} // namespace
