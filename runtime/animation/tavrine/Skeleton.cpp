// Skeleton and pose records: creation, copies, identifier lookups and the
// consistency check of stored skeletons.
#include "runtime/animation/tavrine/Skeleton.h"

#include <algorithm>

namespace tavrine
{
// Builds and frees skeletons and poses, maps nodes between skeletons by identifier, and checks
// that a skeleton's indices can be followed. A skeleton owns three arrays and a pose owns one, so
// each Destroy frees the arrays before the record that points at them. Lookups run through
// IndexOfNodeID, whose −1 for "not found" is carried in the index maps and skipped by the copies.
// The copies clamp to the smaller count, so poses of different sizes can be mixed.
// ValidateSkeleton establishes the parent order that passes over the nodes rely on.
Skeleton* Skeleton::Create(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = CreateRecords<Skeleton>(allocator, 1);
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Count = nodeCount;
    skeleton->m_Node.Set(CreateRecords<Node>(allocator, nodeCount));
    skeleton->m_ID.Set(CreateRecords<uint32_t>(allocator, nodeCount));
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Set(CreateRecords<Axes>(allocator, axesCount));
    return skeleton;
}

void Skeleton::Destroy(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    allocator.Deallocate(skeleton->m_AxesArray.Get());
    allocator.Deallocate(skeleton->m_ID.Get());
    allocator.Deallocate(skeleton->m_Node.Get());
    allocator.Deallocate(skeleton);
}

// Scans from node 0, so the first of several nodes with the same identifier is returned.
int32_t Skeleton::IndexOfNodeID(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.m_ID.Get();
    if (ids == nullptr)
        return -1;
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (ids[i] == id)
            return (int32_t)i;
    return -1;
}

// The result needs room for a's node count. Each entry costs a scan of b, so build the map once
// and keep it.
void Skeleton::BuildIndexMap(int32_t* result, const Skeleton& a, const Skeleton& b)
{
    const uint32_t* ids = a.m_ID.Get();
    for (uint32_t i = 0; i < a.m_Count; ++i)
        result[i] = ids != nullptr ? IndexOfNodeID(b, ids[i]) : -1;
}

void Skeleton::InvertIndexMap(int32_t* result, const int32_t* map, const Skeleton& a, const Skeleton& b)
{
    std::fill(result, result + b.m_Count, -1);
    // Ascending order makes the highest node win: with map {2, −1, 2}, result[2] is first 0 and
    // then 2.
    for (uint32_t i = 0; i < a.m_Count; ++i)
        if (map[i] >= 0 && (uint32_t)map[i] < b.m_Count)
            result[map[i]] = (int32_t)i;
}

SkeletonPose* SkeletonPose::Create(uint32_t count, memory::Allocator& allocator)
{
    SkeletonPose* pose = CreateRecords<SkeletonPose>(allocator, 1);
    if (pose == nullptr)
        return nullptr;
    pose->m_Count = count;
    pose->m_X.Set(CreateRecords<math::xform>(allocator, count));
    return pose;
}

SkeletonPose* SkeletonPose::Create(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return Create(skeleton.m_Count, allocator);
}

void SkeletonPose::Destroy(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

void SkeletonPose::CopyFrom(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    if (count > 0)
        std::copy(source.m_X.Get(), source.m_X.Get() + count, destination.m_X.Get());
}

// Nodes of the destination that no map entry names keep the xform they had.
void SkeletonPose::CopyByIndexMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map)
{
    count = std::min(count, source.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        if (map[i] >= 0 && (uint32_t)map[i] < destination.m_Count)
            destination.m_X[map[i]] = source.m_X[i];
}

void Skeleton::CopyPoseByID(const Skeleton& sourceSkeleton, const SkeletonPose& source, const Skeleton& destinationSkeleton,
                  SkeletonPose& destination)
{
    const uint32_t* ids = sourceSkeleton.m_ID.Get();
    const uint32_t count = std::min(sourceSkeleton.m_Count, source.m_Count);
    // When two source nodes share an identifier, both write the same destination node and the
    // later one stays.
    for (uint32_t i = 0; ids != nullptr && i < count; ++i)
    {
        const int32_t j = Skeleton::IndexOfNodeID(destinationSkeleton, ids[i]);
        if (j >= 0 && (uint32_t)j < destination.m_Count)
            destination.m_X[j] = source.m_X[i];
    }
}

bool ValidateSkeleton(const Skeleton& skeleton, const char** fault)
{
    const char* found = nullptr;
    const Node* nodes = skeleton.m_Node.Get();
    if (skeleton.m_Count > 0 && (nodes == nullptr || skeleton.m_ID.IsNull()))
        found = "a skeleton's node arrays are missing";
    else if (skeleton.m_AxesCount > 0 && skeleton.m_AxesArray.IsNull())
        found = "a skeleton's axes array is missing";
    // Stops at the first fault, so the message describes the lowest faulty node.
    for (uint32_t i = 0; found == nullptr && i < skeleton.m_Count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        const int32_t axes = nodes[i].m_AxesId;
        // A parent must have a smaller index than its node; this also rules out cycles and lets
        // one forward pass see parents first.
        if (i == 0 ? parent != -1 : (parent < 0 || (uint32_t)parent >= i))
            found = i == 0 ? "a skeleton's first node is not its root" : "a skeleton node's parent does not come before it";
        else if (axes < -1 || (axes >= 0 && (uint32_t)axes >= skeleton.m_AxesCount))
            found = "a skeleton node's axes index is out of range";
    }
    // Written on success too, where it becomes null.
    if (fault != nullptr)
        *fault = found;
    return found == nullptr;
}
} // namespace tavrine
