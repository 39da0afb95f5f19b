// TreeBinaryTree: the trees of one terrain in a two-way space partition, so
// that the tree renderer rejects whole groups by distance and frustum and
// draws a far group as one billboard batch.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector3f.h"

#include <memory>
#include <vector>

class Mesh;
class TreeDatabase;

class TreeBinaryTree
{
public:
    struct Node
    {
        Node() = default;
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        TreeDatabase* database = nullptr;
        std::vector<int> instances; // only in leaves
        AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); // world space, every tree below
        Mesh* batch = nullptr;      // owned billboard batch
        int lastSortCell = -1;      // camera cell the batch's order was built for
        int sortCell = 0;
        int batchState = 0;         // 0 none, 1 used this frame, -1 unused and due to go
        Vector3f planeNormal = Vector3f(0, 0, 0);
        float planeDistance = 0.0f; // front: planeDistance + planeNormal . p > 0
        std::vector<int> prototypes; // distinct prototype indices, ascending
        std::unique_ptr<Node> front;
        std::unique_ptr<Node> back;

        bool IsLeaf() const { return !front; }
        void DestroyBatch();
    };

    // The renderer's leaf limit: a built leaf holds at most this many trees,
    // one grown by insertions fewer than twice as many.
    static constexpr int kLeafLimit = 500;

    static std::unique_ptr<TreeBinaryTree> Build(TreeDatabase& database, const Vector3f& terrainPosition,
                                                 const Vector3f& terrainSize, int leafLimit);
    // Takes in the database's last instance; false: rebuild the tree.
    static bool Insert(Node& root, const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit);

    TreeDatabase* database = nullptr;
    Node root;
};
