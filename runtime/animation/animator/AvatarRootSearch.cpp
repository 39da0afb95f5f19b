// Path hashes and the avatar root search.
#include "runtime/animation/animator/AvatarRootSearch.h"

#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/scene/gameobject/HierarchyWalkStack.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/serialize/StreamHashes.h"

#include <cstring>

// Hashes transform paths step by step and uses the hashes to find the transform under a root that
// fits a skeleton best. FindBestAvatarRoot lists the transforms depth first and scores them with
// one of two counters; the skeleton counter recurses through FindChildByPathHash, which extends
// the parent's register by a child's name. Registers rather than finished hashes travel down,
// because appending continues from the value before the complement: "Hips/Spine" is the register
// of "Hips" continued with "/" and then "Spine".
uint32_t AppendPathHash(uint32_t pathRegister, const char* name)
{
    if (pathRegister != 0xFFFFFFFFu)
        pathRegister = Crc32Update(pathRegister, "/", 1);
    return Crc32Update(pathRegister, name, std::strlen(name));
}

Transform* FindChildByPathHash(const Transform& transform, uint32_t parentRegister, uint32_t hash,
                               uint32_t& childRegister, int firstChild)
{
    const int count = transform.GetChildrenCount();
    if (count == 0)
        return nullptr;
    // Brings any start into range, negative ones included: with 4 children, 5 starts at child 1
    // and -1 at child 3.
    const int start = ((firstChild % count) + count) % count;
    for (int k = 0; k < count; ++k)
    {
        Transform* child = transform.ChildAt((start + k) % count);
        if (child == nullptr)
            continue;
        const uint32_t candidate = AppendPathHash(parentRegister, child->GetObjectName());
        if (~candidate == hash)
        {
            childRegister = candidate;
            return child;
        }
    }
    return nullptr;
}

int CountMatchingSkeletonNodes(const Transform& transform, const tavrine::Skeleton& skeleton, int32_t node,
                               uint32_t pathRegister)
{
    int found = 0;
    int childIndex = 0;
    // The scan begins at the node itself, so a child is found only if it is stored after its
    // parent. A negative node scans from 0 for the nodes whose parent id is that same value.
    for (uint32_t j = node < 0 ? 0u : (uint32_t)node; j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != node)
            continue;
        uint32_t childRegister = 0;
        Transform* child = FindChildByPathHash(transform, pathRegister, skeleton.m_ID[j], childRegister, childIndex);
        if (child == nullptr)
            continue;
        // Counts the children found so far and serves as the next search's start. When skeleton
        // and hierarchy list children in the same order, the next match is tried first; otherwise
        // the wrapping search still reaches it.
        ++childIndex;
        found += 1 + CountMatchingSkeletonNodes(*child, skeleton, (int32_t)j, childRegister);
    }
    return found;
}

int CountChildrenWithNameHashes(const Transform& transform, const uint32_t* hashes, uint32_t count)
{
    int found = 0;
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const Transform* child = transform.ChildAt(c);
        if (child == nullptr)
            continue;
        // Starting from the empty register hashes the name alone, as a path of one name.
        const uint32_t hash = ~AppendPathHash(0xFFFFFFFFu, child->GetObjectName());
        for (uint32_t h = 0; h < count; ++h)
            found += hashes[h] == hash ? 1 : 0;
    }
    return found;
}

void CollectTransformsDepthFirst(Transform& transform, DynamicArray<Transform*>& out)
{
    out.push_back(&transform);
    // Stored hierarchies can be far deeper than the thread's stack.
    WalkDescendantsPreOrder(&transform, 0, [&](Transform* child, const int&, int&) {
        out.push_back(child);
        return true;
    });
}

Transform* FindBestAvatarRoot(const tavrine::Skeleton& skeleton, const uint32_t* hashes, uint32_t count,
                              Transform& root, int mode)
{
    DynamicArray<Transform*> candidates;
    candidates.reserve((size_t)skeleton.m_Count * 2);
    CollectTransformsDepthFirst(root, candidates);
    Transform* best = nullptr;
    int bestScore = 0;
    const size_t total = candidates.size();
    for (size_t i = 0; i < total; ++i)
    {
        // No candidate left can find more nodes below it than there are
        // candidates left.
        if (bestScore >= (int)(total - i))
            break;
        Transform& candidate = *candidates[i];
        // Node 0 stands for the candidate itself and its name is not compared. Paths start empty
        // below it, so the ids of the other nodes have to be hashes of paths relative to node 0.
        const int score = mode == 1 ? CountMatchingSkeletonNodes(candidate, skeleton, 0, 0xFFFFFFFFu)
                                    : CountChildrenWithNameHashes(candidate, hashes, count);
        if (score > bestScore)
        {
            bestScore = score;
            best = &candidate;
        }
    }
    return best;
}
