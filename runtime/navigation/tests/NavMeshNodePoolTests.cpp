// The search node pool and open list.
#include "runtime/navigation/core/NavMeshNode.h"

#include <gtest/gtest.h>

namespace
{
TEST(NavMeshNodePool, FullPoolGivesNoneAndKeepsItsNodes)
{
    dtNodePool pool;
    // Two nodes over four buckets. A third reference gets null, but asking again for one already
    // held must still give its node, full or not.
    ASSERT_EQ(DT_SUCCESS, pool.init(2, 4));
    dtNode* a = pool.getNode(10);
    dtNode* b = pool.getNode(11);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(nullptr, pool.getNode(12));
    EXPECT_EQ(2, pool.getNodeCount());
    EXPECT_EQ(a, pool.findNode(10));
    EXPECT_EQ(b, pool.getNode(11));
    EXPECT_EQ(nullptr, pool.findNode(12));
    pool.clear();
    EXPECT_EQ(nullptr, pool.findNode(10));
}

TEST(NavMeshNodePool, OneBucketHoldsBothReferencesNewestFirst)
{
    dtNodePool pool;
    ASSERT_EQ(DT_SUCCESS, pool.init(8, 4));
    const dtPolyRef first = 1;
    dtPolyRef second = 2;
    // Four buckets use the low two bits of the hash, so this looks for another reference that
    // lands in the first one's bucket.
    while ((dtHashRef(second) & 3) != (dtHashRef(first) & 3))
        ++second;
    dtNode* older = pool.getNode(first);
    dtNode* newer = pool.getNode(second);
    EXPECT_EQ(older, pool.findNode(first));
    EXPECT_EQ(newer, pool.findNode(second));
    const uint16_t head = pool.getFirst((int)(dtHashRef(first) & 3));
    // Nodes are numbered from 0 in the order they are made, so the chain runs from 1 to 0.
    EXPECT_EQ(1, head) << "the newer node heads the chain";
    EXPECT_EQ(0, pool.getNext(head));
}

TEST(NavMeshNodePool, RelaxOnlyOpenNodesWithASmallerTotal)
{
    dtNodePool pool;
    dtNodeQueue open;
    ASSERT_EQ(DT_SUCCESS, pool.init(8, 8));
    ASSERT_EQ(DT_SUCCESS, open.init(8));
    pushOrRelaxNode(pool, open, 1, 5.0f, nullptr, 3);
    dtNode* node = pool.findNode(1);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(3.0f, node->pos[0]);
    // Equality, not a bit test: a node without a parent has parent index 0 next to its flag.
    EXPECT_EQ(DT_NODE_OPEN, node->pidxAndFlags);
    pushOrRelaxNode(pool, open, 2, 4.0f, node, 4);
    EXPECT_EQ(pool.findNode(2), open.top());

    pushOrRelaxNode(pool, open, 1, 5.0f, nullptr, 9);
    EXPECT_EQ(5.0f, node->total) << "an equal total changes nothing";
    EXPECT_EQ(3.0f, node->pos[0]);
    pushOrRelaxNode(pool, open, 1, 1.0f, pool.findNode(2), 7);
    EXPECT_EQ(1.0f, node->total);
    EXPECT_EQ(7.0f, node->pos[0]);
    // Relaxing replaces the parent too, kept as an index into the pool.
    EXPECT_EQ(pool.getNodeIdx(pool.findNode(2)), node->pidx());
    EXPECT_EQ(node, open.top()) << "moved up the heap";

    node->pidxAndFlags |= DT_NODE_CLOSED;
    // The total of 0.5 would win, so the closed bit alone stops it, though the node still sits in
    // the queue.
    pushOrRelaxNode(pool, open, 1, 0.5f, nullptr, 8);
    EXPECT_EQ(1.0f, node->total) << "a closed node is not relaxed";

    EXPECT_EQ(node, open.pop());
    EXPECT_EQ(pool.findNode(2), open.pop());
    EXPECT_TRUE(open.empty());
    open.push(node);
    EXPECT_EQ(node, open.pop()) << "a heap of one";
}
} // namespace
