// Joint hierarchies of the animation runtime: a skeleton's nodes with their
// parents, joint axes and identifiers, and poses of one xform per node.
#pragma once

#include "runtime/animation/tavrine/Blob.h"

#include <cstdint>

namespace tavrine
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static const char* GetTypeString() { return "Node"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

struct Limit
{
    math::float4 m_Min{ 1, 1, 1, 1 };
    math::float4 m_Max{ -1, -1, -1, -1 };

    static const char* GetTypeString() { return "Limit"; }
    static constexpr size_t kMinStoredSize = 32;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// A joint frame with its limits: the frame in which muscle values are taken.
// A new one is the identity frame with limits that map angles unchanged.
struct Axes
{
    math::float4 m_PreQ{ 0, 0, 0, 1 };
    math::float4 m_PostQ{ 0, 0, 0, 1 };
    math::float4 m_Sgn{ 1, 1, 1, 1 };
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    static constexpr size_t kMinStoredSize = 88;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

struct SkeletonPose;
struct DefaultAxes;

struct Skeleton
{
    uint32_t m_Count = 0; // counts both m_Node and m_ID
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static Skeleton* Create(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
    static void Destroy(Skeleton* skeleton, memory::Allocator& allocator);

    static int32_t IndexOfNodeID(const Skeleton& skeleton, uint32_t id);
    // result[i] = the node of b with a's identifier of node i.
    static void BuildIndexMap(int32_t* result, const Skeleton& a, const Skeleton& b);
    // result (b's count entries) = the node of a that maps to each node of b,
    // −1 for none; the highest such node of a wins.
    static void InvertIndexMap(int32_t* result, const int32_t* map, const Skeleton& a, const Skeleton& b);
    // Copies each source node's xform to the first destination node with the
    // same identifier.
    static void CopyPoseByID(const Skeleton& sourceSkeleton, const SkeletonPose& source,
                             const Skeleton& destinationSkeleton, SkeletonPose& destination);

    // The axes of a node, null when it has none (or the index leads nowhere).
    static const Axes* NodeAxes(const Skeleton& skeleton, int32_t node);

    // Muscle space: per node up to three normalised joint angles (lanes x, y, z
    // for the node's axes 0, 1, 2; 0 the reference orientation, −1 and 1 the
    // limits), measured in the frame of the node's Axes.
    static void RotationToMuscles(math::float4& result, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
    // Sets the node's local rotation from muscle values; translation and scale stay.
    static void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const math::float4& muscles, int32_t node);

    // Writes the node's Axes from a default axes record and the global reference
    // pose: mirror 1 uses the record as it is, 0 mirrors it (the right hand's
    // fingers); a negative length factor measures towards a reference node on the
    // far side. A node without axes is left alone.
    static void SetupAxes(Skeleton& skeleton, const SkeletonPose& global, const DefaultAxes& record, int32_t node,
                          int32_t referenceNode, int mirror, float lengthFactor);

    // Turns b so that the x axis of b ⊗ m_PostQ points along the x axis of
    // a ⊗ m_PostQ (the node's own bone axis); a node without axes, or axes
    // shorter than 1e-5, leave b as it was.
    static void AlignBoneAxis(const Skeleton& skeleton, const math::float4& a, math::float4& b, int32_t node);
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<math::xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_Count, m_X, "m_X");
    }

    // The pose has an xform for the node.
    static bool Holds(const SkeletonPose& pose, int32_t node) { return node >= 0 && (uint32_t)node < pose.m_Count && !pose.m_X.IsNull(); }

    static SkeletonPose* Create(const Skeleton& skeleton, memory::Allocator& allocator);
    static SkeletonPose* Create(uint32_t count, memory::Allocator& allocator);
    static void Destroy(SkeletonPose* pose, memory::Allocator& allocator);
    static void CopyFrom(const SkeletonPose& source, SkeletonPose& destination);
    // destination[map[i]] = source[i] for i below count; entries of the map
    // outside the destination are passed over.
    static void CopyByIndexMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map);

    // Space conversion. The whole-pose forms may run in place (same pose in
    // and out); they visit nodes in index order (or reverse) and so rely on
    // parents coming before their nodes. A node whose parent is −1 or not
    // below it is taken as a root, so nothing reads outside the poses.
    static void LocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
    static void GlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
    // The node and its ancestors up to the stop node (or the root when the
    // stop node is no ancestor), top-down.
    static void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                   int32_t node, int32_t stop);
    static void LocalToGlobalChainRotations(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                            int32_t node, int32_t stop);
    static void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                   int32_t node, int32_t stop);
    static void GlobalToLocalChainRotations(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                            int32_t node, int32_t stop);

    // Limb solvers over the chain top → middle → end (the middle node a child
    // of top, the end a child of middle; not checked beyond the poses' range).
    // StretchLimb lengthens the middle and end translations of the local pose
    // by up to 1 + k as the goal nears and passes the limb's reach; the global
    // pose is left for the caller to refresh.
    static void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal,
                            const math::float4& stretch, SkeletonPose& local, SkeletonPose& global);
    // Bends the middle joint to the goal's distance and aims the top joint at
    // it, blended from the rotations before the call by the weight. Lengths or
    // directions shorter than 1e-5 leave the rotation they would set as it was.
    static void SolveTwoBoneIK(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal,
                               float weight, SkeletonPose& local, SkeletonPose& global);
};


// What every operation on a skeleton read from stored bytes relies on: node 0
// the only root, every parent below its node, axes indices −1 or inside the
// axes array, the arrays present for their counts. False names the fault.
bool ValidateSkeleton(const Skeleton& skeleton, const char** fault = nullptr);

template<class TransferFunction>
void Skeleton::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_Count, m_Node, "m_Node");
    // The identifiers share the node count; a stored form whose two counts
    // differ keeps the shorter one so neither array is read past its end.
    uint32_t idCount = m_Count;
    TransferBlobArray(transfer, idCount, m_ID, "m_ID", false);
    if constexpr (TransferFunction::kIsReading)
    {
        if (idCount < m_Count)
            m_Count = idCount;
    }
    TransferBlobArray(transfer, m_AxesCount, m_AxesArray, "m_AxesArray");
}
} // namespace tavrine
