// Building the tree partition and inserting one new tree into it.
#include "runtime/terrain/TreeBinaryTree.h"

#include "runtime/mesh/Mesh.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/object/Object.h"
#include "runtime/terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cuts a terrain's trees into a binary tree of world-space boxes and can add one more tree later
// without a full rebuild. Build lists all instance indices in the root, and SplitTreeNode hands
// the lists down until a node is small enough or cannot be cut. Insert applies the same plane test
// from the root, so a new tree lands on the side those planes would have given it. Nodes store
// indices into the database's instance list, so the partition holds only while that list keeps its
// order.
struct TreePlacement
{
    // References to the caller's vectors: a placement must not outlive them.
    const Vector3f& position;
    const Vector3f& size;
};

Vector3f TreeBase(const TreeInstance& tree, const TreePlacement& placement)
{
    // Stored positions are fractions of the terrain: x 0.25 on a terrain 1000 wide that starts at
    // -500 gives 0.25 * 1000 - 500 = -250.
    return Vector3f(tree.position.x * placement.size.x + placement.position.x,
                    tree.position.y * placement.size.y + placement.position.y,
                    tree.position.z * placement.size.z + placement.position.z);
}

// The tree's world box corners from its base and its prototype's mesh bounds.
void TreeCorners(const TreeDatabase& database, const TreeInstance& tree, const TreePlacement& placement,
                 Vector3f& low, Vector3f& high)
{
    const Vector3f base = TreeBase(tree, placement);
    const std::vector<TreeDatabase::Prototype*>& prototypes = database.GetPrototypes();
    // A tree without a prototype record keeps this zero box, so both corners fall on its base.
    AABB mesh(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (tree.index >= 0 && (size_t)tree.index < prototypes.size() && prototypes[(size_t)tree.index] != nullptr)
        mesh = prototypes[(size_t)tree.index]->bounds;
    const Vector3f& c = mesh.m_Center;
    const Vector3f& e = mesh.m_Extent;
    const float sw = tree.widthScale, sh = tree.heightScale;
    low = Vector3f(base.x + sw * (c.x - e.x), base.y + sh * (c.y - e.y), base.z + sw * (c.z - e.z));
    high = Vector3f(base.x + sw * (c.x + e.x), base.y + sh * (c.y + e.y), base.z + sw * (c.z + e.z));
}

void GrowByTree(AABB& box, const TreeDatabase& database, const TreeInstance& tree, const TreePlacement& placement)
{
    Vector3f low, high;
    TreeCorners(database, tree, placement, low, high);
    AABBGrowToInclude(box, low);
    AABBGrowToInclude(box, high);
}

// Flags each used index, then reads the flags in order, which drops duplicates and sorts: 3, 0, 3
// gives 0, 3.
void ComputePrototypes(TreeBinaryTree::Node& node)
{
    const std::vector<TreeInstance>& trees = node.database->GetInstances();
    std::vector<bool> used;
    for (int index : node.instances)
    {
        const TreeInstance& tree = trees[(size_t)index];
        if (tree.index >= 0)
        {
            if ((size_t)tree.index >= used.size())
                used.resize((size_t)tree.index + 1, false);
            used[(size_t)tree.index] = true;
        }
    }
    node.prototypes.clear();
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i])
            node.prototypes.push_back((int)i);
}

void ComputeBoundsAndPrototypes(TreeBinaryTree::Node& node, const TreePlacement& placement)
{
    const std::vector<TreeInstance>& trees = node.database->GetInstances();
    // Starts at the first tree's base, since a box started at the world origin would stretch to
    // it. The node must hold at least one tree.
    node.bounds = AABB(TreeBase(trees[(size_t)node.instances[0]], placement), Vector3f(0, 0, 0));
    for (int index : node.instances)
        GrowByTree(node.bounds, *node.database, trees[(size_t)index], placement);
    ComputePrototypes(node);
}

void SplitTreeNode(TreeBinaryTree::Node& node, const TreePlacement& placement, int leafLimit)
{
    ComputeBoundsAndPrototypes(node, placement);
    if ((int)node.instances.size() <= leafLimit)
        return;
    std::vector<TreeInstance>& trees = node.database->GetInstances();
    AABB bases(TreeBase(trees[(size_t)node.instances[0]], placement), Vector3f(0, 0, 0));
    for (int index : node.instances)
        AABBGrowToInclude(bases, TreeBase(trees[(size_t)index], placement));
    if (bases.m_Extent.x < 1e-6f && bases.m_Extent.z < 1e-6f)
        return; // all on one spot: no plane separates them
    const Vector3f normal = bases.m_Extent.x > bases.m_Extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    // The plane halves the wider axis: bases from x 0 to 100 give d = -50, so a tree at 70 scores
    // 20 and goes to the front, one at exactly 50 scores 0 and goes to the back.
    const float d = -Dot(normal, bases.m_Center);
    std::vector<int> frontList, backList;
    for (int index : node.instances)
        (d + Dot(normal, TreeBase(trees[(size_t)index], placement)) > 0.0f ? frontList : backList).push_back(index);
    // Rounding can leave one side empty. The node then stays a leaf with its list untouched, as
    // splitting on would never end.
    if (frontList.empty() || backList.empty())
        return;
    node.planeNormal = normal;
    node.planeDistance = d;
    node.instances.clear();
    node.prototypes.clear();
    node.front = std::make_unique<TreeBinaryTree::Node>();
    node.back = std::make_unique<TreeBinaryTree::Node>();
    node.front->database = node.back->database = node.database;
    node.front->instances = std::move(frontList);
    node.back->instances = std::move(backList);
    SplitTreeNode(*node.front, placement, leafLimit);
    SplitTreeNode(*node.back, placement, leafLimit);
}
} // namespace

TreeBinaryTree::Node::~Node() { DestroyBatch(); }

// Clearing the pointer keeps the destructor from destroying the mesh a second time. A caller that
// keeps the node also sets batchState to 0, or PrepareBatch would take the mesh as built.
void TreeBinaryTree::Node::DestroyBatch()
{
    DestroyObjectNoChecks(batch);
    batch = nullptr;
}

std::unique_ptr<TreeBinaryTree> TreeBinaryTree::Build(TreeDatabase& database, const Vector3f& terrainPosition,
                                                      const Vector3f& terrainSize, int leafLimit)
{
    auto tree = std::make_unique<TreeBinaryTree>();
    tree->database = &database;
    tree->root.database = &database;
    const size_t count = database.GetInstances().size();
    if (count == 0)
        return tree;
    tree->root.instances.resize(count);
    for (size_t i = 0; i < count; ++i)
        tree->root.instances[i] = (int)i;
    SplitTreeNode(tree->root, TreePlacement{ terrainPosition, terrainSize }, leafLimit);
    return tree;
}

bool TreeBinaryTree::Insert(Node& root, const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit)
{
    std::vector<TreeInstance>& trees = root.database->GetInstances();
    if (trees.empty())
        return false;
    const TreePlacement placement{ terrainPosition, terrainSize };
    const int newIndex = (int)trees.size() - 1;
    const TreeInstance& added = trees.back();
    const Vector3f base = TreeBase(added, placement);
    Node* node = &root;
    for (;;)
    {
        // All nodes on the path must grow, because the renderer rejects a node by its bounds
        // before it looks below.
        GrowByTree(node->bounds, *root.database, added, placement);
        if (node->IsLeaf())
            break;
        node = node->planeDistance + Dot(node->planeNormal, base) > 0.0f ? node->front.get() : node->back.get();
    }
    node->lastSortCell = -1;
    if (node->batch != nullptr)
    {
        node->DestroyBatch();
        node->batchState = 0;
    }
    // An empty root's bounds began as a zero box at the origin, so they are computed afresh from
    // the one tree.
    if (node->instances.empty())
    {
        node->instances.push_back(newIndex);
        ComputeBoundsAndPrototypes(*node, placement);
        return true;
    }
    // With a limit of 500, a leaf of 999 still takes the tree and one of 1000 refuses it. The
    // bounds have grown and the batch is gone by then, so the caller has to rebuild.
    if ((int)node->instances.size() >= 2 * leafLimit)
        return false;
    node->instances.push_back(newIndex);
    ComputePrototypes(*node); // the bounds grew on the way down
    return true;
}
