// The tree partition: leaf limits, the split plane, trees on one spot,
// insertion into a full leaf, and trees on the plane.
#include "runtime/terrain/TreeBinaryTree.h"
#include "runtime/terrain/TreeDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Instance positions are fractions of the terrain, so a tree stands at origin + fraction * size.
// An x of 0.25 becomes 10 + 0.25 * 100 = 35 m. The non-zero origin makes a plane worked out
// without it miss the expected distance.
const Vector3f kTreeTerrainPosition(10, 0, 20);
const Vector3f kTreeTerrainSize(100, 10, 100);

// Appends to the list, so a second call adds trees behind those a partition was already built
// from. It writes to the instance list directly instead of through AddTree, which would seat the
// tree on the ground. The callback gets an index that starts at 0 again for each call.
void PlantTrees(TreeDatabase& database, int count, const std::function<Vector3f(int)>& position)
{
    for (int i = 0; i < count; ++i)
    {
        TreeInstance tree;
        tree.position = position(i);
        database.GetInstances().push_back(tree);
    }
}

// Adds to trees without resetting it, so callers start it at 0. Both children of an inner node are
// followed unchecked, and instances left on an inner node are not counted, so a stranded tree
// shows up as a shortfall.
int CountLeaves(const TreeBinaryTree::Node& node, int& trees)
{
    if (node.IsLeaf())
    {
        trees += (int)node.instances.size();
        return 1;
    }
    return CountLeaves(*node.front, trees) + CountLeaves(*node.back, trees);
}
} // namespace

TEST(TreeBinaryTree, LeafLimitsAndTheSplitPlane)
{
    struct Case { const char* name; int count; bool sameSpot; int leaves; };
    // The limit is inclusive: 500 trees stay in one leaf and 501 make two. No plane can separate
    // trees on one spot, so 1000 of them must end in a single leaf beyond the limit.
    const Case cases[] = {
        { "500 along x", 500, false, 1 },
        { "501 along x", 501, false, 2 },
        { "1000 on one spot", 1000, true, 1 },
        { "none", 0, false, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeDatabase database;
        PlantTrees(database, c.count, [&c](int i) {
            return c.sameSpot ? Vector3f(0.25f, 0, 0.75f) : Vector3f(i / 1000.0f, 0, 0.5f);
        });
        auto tree = TreeBinaryTree::Build(database, kTreeTerrainPosition, kTreeTerrainSize, TreeBinaryTree::kLeafLimit);
        int trees = 0;
        EXPECT_EQ(CountLeaves(tree->root, trees), c.leaves);
        EXPECT_EQ(trees, c.count);
        if (c.leaves == 2)
        {
            // A point p lies on the plane where Dot(planeNormal, p) + planeDistance is 0, which is
            // why the distance is negative for a plane at x = 35.
            EXPECT_EQ(tree->root.planeNormal, Vector3f(1, 0, 0));
            // Through the centre of the bases: x from 10 to 10 + 50 (500 / 1000 of 100 m).
            EXPECT_FLOAT_EQ(tree->root.planeDistance, -(10.0f + 25.0f));
            EXPECT_TRUE(tree->root.instances.empty());
            EXPECT_EQ(tree->root.front->instances.size() + tree->root.back->instances.size(), 501u);
        }
        if (c.count > 0)
        {
            // With two leaves the front child is itself a leaf. An empty tree is left out because
            // its leaf has no prototype to list.
            const TreeBinaryTree::Node& leaf = tree->root.IsLeaf() ? tree->root : *tree->root.front;
            EXPECT_EQ(leaf.prototypes, std::vector<int>{ 0 });
            EXPECT_TRUE(tree->root.IsLeaf() || tree->root.prototypes.empty()) << "inner nodes list none";
        }
    }
}

TEST(TreeBinaryTree, InsertingIntoAFullLeafAsksForARebuild)
{
    TreeDatabase database;
    PlantTrees(database, 1000, [](int) { return Vector3f(0.5f, 0, 0.5f); });
    auto tree = TreeBinaryTree::Build(database, kTreeTerrainPosition, kTreeTerrainSize, TreeBinaryTree::kLeafLimit);
    PlantTrees(database, 1, [](int) { return Vector3f(0.5f, 0, 0.5f); });
    // Insert answers false when the caller has to build anew. The new tree is already in the
    // database by then, so the rebuild below finds it.
    EXPECT_FALSE(TreeBinaryTree::Insert(tree->root, kTreeTerrainPosition, kTreeTerrainSize, TreeBinaryTree::kLeafLimit));
    EXPECT_EQ(tree->root.instances.size(), 1000u) << "the full leaf is left as it was";
    tree = TreeBinaryTree::Build(database, kTreeTerrainPosition, kTreeTerrainSize, TreeBinaryTree::kLeafLimit);
    int trees = 0;
    CountLeaves(tree->root, trees);
    EXPECT_EQ(trees, 1001) << "the rebuilt tree holds the new tree";
}

TEST(TreeBinaryTree, TreesOnThePlaneGoBack)
{
    // Three trees, leaf limit 2: the plane runs through the middle one.
    TreeDatabase database;
    // World x is 10, 60 and 110, so the plane stands at 60. Tree 1 is at distance 0 and joins tree
    // 0 behind it.
    PlantTrees(database, 3, [](int i) { return Vector3f(0.5f * i, 0, 0.5f); });
    auto tree = TreeBinaryTree::Build(database, kTreeTerrainPosition, kTreeTerrainSize, 2);
    ASSERT_FALSE(tree->root.IsLeaf());
    EXPECT_EQ(tree->root.back->instances, (std::vector<int>{ 0, 1 }));
    EXPECT_EQ(tree->root.front->instances, std::vector<int>{ 2 });

    PlantTrees(database, 1, [](int) { return Vector3f(0.5f, 0.2f, 0.5f); });
    // The new tree is on the plane too and joins a back leaf that already holds 2, the limit
    // given, and Insert still succeeds.
    ASSERT_TRUE(TreeBinaryTree::Insert(tree->root, kTreeTerrainPosition, kTreeTerrainSize, 2));
    EXPECT_EQ(tree->root.back->instances, (std::vector<int>{ 0, 1, 3 }));
    EXPECT_EQ(tree->root.back->lastSortCell, -1);
    // The extent is half the size: bounds from y 0 to 2 give 1.
    EXPECT_FLOAT_EQ(tree->root.bounds.m_Extent.y, 1.0f) << "the root grew to the new tree (2 m up)";
}

// Hostile lists: every tree is kept exactly once in a finite number of
// leaves whatever the positions (not a number, infinite, spread
// geometrically so that each split peels off a few trees).
TEST(TreeBinaryTree, DegeneratePositionsKeepEveryTreeOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; int count; std::function<Vector3f(int)> position; };
    // NaN compares false with everything, so a side test has to send such a tree to exactly one
    // side. In the last case 1200 trees share 150 spots, eight on each, at x = 1, 1/2, 1/4 and so
    // on down to 2^-149, the smallest positive float.
    const Case cases[] = {
        { "all not a number", 1200, [nan](int) { return Vector3f(nan, nan, nan); } },
        { "half not a number", 1200, [nan](int i) { return Vector3f(i % 2 ? nan : i / 1200.0f, 0, 0.5f); } },
        { "infinite", 1200, [inf](int i) { return Vector3f(i % 3 ? inf : -inf, 0, i / 1200.0f); } },
        { "geometric", 1200, [](int i) { return Vector3f(std::ldexp(1.0f, -(i % 150)), 0, 0.5f); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeDatabase database;
        PlantTrees(database, c.count, c.position);
        auto tree = TreeBinaryTree::Build(database, kTreeTerrainPosition, kTreeTerrainSize, TreeBinaryTree::kLeafLimit);
        int trees = 0;
        EXPECT_GE(CountLeaves(tree->root, trees), 1);
        EXPECT_EQ(trees, c.count);
        database.GetInstances().push_back(TreeInstance());
        database.GetInstances().back().position = Vector3f(nan, 0, nan);
        // Either answer is accepted here; the call has to come back for a tree that is not a
        // number.
        TreeBinaryTree::Insert(tree->root, kTreeTerrainPosition, kTreeTerrainSize, TreeBinaryTree::kLeafLimit);
    }
}
