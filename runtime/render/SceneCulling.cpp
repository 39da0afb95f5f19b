// Scene node culling: the entry filter and the frustum-only cull.
#include "runtime/render/SceneCulling.h"

#include "platform/occlusion/OcclusionKit.h"

static_assert(sizeof(Plane) == 4 * sizeof(float), "planes are handed to the occlusion layer as four floats");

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

void CullSceneOcclusion(SceneCullSetup& setup, IndexList* output, OcclusionVisibility& visibility)
{
    OcclusionFrustum frustum;
    OcclusionFrustumInit(frustum, reinterpret_cast<const float(*)[4]>(setup.planes));
    if (setup.planeCount > 6)
        OcclusionFrustumAddExtraPlanes(frustum, reinterpret_cast<const float(*)[4]>(setup.planes + 6), setup.planeCount - 6);
    OcclusionFrustumSetMatrix(frustum, setup.worldToClip.GetPtr());
    const float eye[3] = {setup.eyePosition.x, setup.eyePosition.y, setup.eyePosition.z};
    OcclusionFrustumSetEye(frustum, eye);

    int answer = kOcclusionQueryUnusable;
    if (setup.occlusionQuery != nullptr)
    {
        OcclusionSetQuerySettings(setup.occlusionQuery, setup.occlusionSettings);
        visibility.staticIndices = output[0].indices;
        visibility.staticCapacity = output[0].capacity;
        answer = OcclusionQueryPortalVisibility(setup.occlusionQuery, setup.occlusionQueryFlags | 2, frustum, visibility);
    }
    if (answer == kOcclusionQueryUnusable)
    {
        setup.useOcclusionCulling = false;
        setup.useShadowOcclusionCulling = false;
        CullSceneFrustum(setup, output);
        return;
    }
    output[0].size = visibility.staticCount;
    FilterVisibleNodes(output[0], setup.lists[0].nodes, setup.lists[0].bounds, setup);
    visibility.staticCount = output[0].size;
    for (int l = 1; l < kSceneCullListCount; ++l)
    {
        const SceneEntryList& entries = setup.lists[l];
        IndexList& list = output[l];
        int count = 0;
        for (int i = 0; i < entries.count && count < list.capacity; ++i)
        {
            const Vector3f minimum = entries.bounds[i].GetMin(), maximum = entries.bounds[i].GetMax();
            const float lo[3] = {minimum.x, minimum.y, minimum.z}, hi[3] = {maximum.x, maximum.y, maximum.z};
            if (OcclusionBufferTestBox(visibility, lo, hi))
                list.indices[count++] = i;
        }
        list.size = count;
        FilterVisibleNodes(list, entries.nodes, entries.bounds, setup);
    }
}
