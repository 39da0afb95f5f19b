// Scene node culling: the entry filter and the frustum-only cull.
#include "runtime/render/SceneCulling.h"

bool IsSceneNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullSetup& setup)
{
    if (node.renderer == nullptr || (setup.cullingMask & (1u << (uint32_t(node.layer) & 31))) == 0)
        return false;
    if (node.pendingRemoval)
        return false;
    if (node.lodMask != 0 && (setup.lodMasks == nullptr || (setup.lodMasks[node.lodGroup] & node.lodMask) == 0))
        return false;
    const float distance = setup.layerCullDistances[node.layer & 31];
    if (setup.layerCullMode == kLayerCullSpherical)
    {
        if (distance == 0.0f)
            return true;
        const Vector3f offset = bounds.m_Center - setup.eyePosition;
        return Dot(offset, offset) <= distance * distance;
    }
    if (setup.layerCullMode == kLayerCullPlanar)
    {
        Plane far = setup.planes[5];
        far.distance = distance;
        return IntersectAABBPlanes(bounds, &far, 1);
    }
    return true;
}

void FilterVisibleNodes(IndexList& list, const SceneNode* nodes, const AABB* bounds, const SceneCullSetup& setup)
{
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (IsSceneNodeVisible(nodes[index], bounds[index], setup))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

void CullSceneFrustum(const SceneCullSetup& setup, IndexList* output)
{
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        const SceneEntryList& entries = setup.lists[l];
        IndexList& list = output[l];
        int count = 0;
        for (int i = 0; i < entries.count && count < list.capacity; ++i)
            if (IntersectAABBPlanes(entries.bounds[i], setup.planes, setup.planeCount))
                list.indices[count++] = i;
        list.size = count;
        FilterVisibleNodes(list, entries.nodes, entries.bounds, setup);
    }
}
