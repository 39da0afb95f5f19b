// Scene node culling: the entry filter and the frustum-only cull.
#include "runtime/render/SceneCulling.h"

#include "platform/occlusion/OcclusionKit.h"
#include "platform/occlusion/OcclusionShadowCuller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Decides which scene entries a camera or a directional light's shadow view keeps, and writes
// their indices into lists sized by the caller. The frustum cull tests planes and entry rules in
// one pass. The two occlusion culls ask the occlusion layer first and then run the same entry
// rules over its answers through FilterVisibleNodes, and both fall back to the frustum cull when
// that layer cannot answer. List 0 holds the static entries and takes object indices from the
// occlusion data; lists 1 to 4 are tested by their boxes.
static_assert(sizeof(Plane) == 4 * sizeof(float), "planes are handed to the occlusion layer as four floats");

// Applies the rules that do not depend on the frustum or occlusion, cheapest first. Placeholders
// and entries awaiting removal fail here, so callers may read the renderer of whatever passes.
bool IsSceneNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullSetup& setup)
{
    // The & 31 keeps the shift below the width of the mask; layer 33 would test bit 1.
    if (node.renderer == nullptr || (setup.cullingMask & (1u << (uint32_t(node.layer) & 31))) == 0)
        return false;
    if (node.pendingRemoval)
        return false;
    // A zero lodMask means no LOD rule. Otherwise the group's current mask must share a bit with
    // the node's, and without a table such nodes are hidden.
    if (node.lodMask != 0 && (setup.lodMasks == nullptr || (setup.lodMasks[node.lodGroup] & node.lodMask) == 0))
        return false;
    const float distance = setup.layerCullDistances[node.layer & 31];
    if (setup.layerCullMode == kLayerCullSpherical)
    {
        // In spherical mode zero stands for no limit.
        if (distance == 0.0f)
            return true;
        const Vector3f offset = bounds.m_Center - setup.eyePosition;
        // Comparing squares saves a root. With distance 10 and offset (6, 8, 0), 100 <= 100 keeps
        // the entry. Only the centre counts, so a large box can vanish while part of it is still
        // in range.
        return Dot(offset, offset) <= distance * distance;
    }
    if (setup.layerCullMode == kLayerCullPlanar)
    {
        // Works on a copy, so the setup's own plane stays as it was. The layer's value becomes the
        // plane's constant term, not a length measured from the eye.
        Plane far = setup.planes[5];
        far.distance = distance;
        return IntersectAABBPlanes(bounds, &far, 1);
    }
    return true;
}

// Compacts the list in place and keeps its order: from 2, 5, 7 with 5 rejected it leaves 2, 7 and
// size 2. Writing cannot overtake reading, since kept is at most i. Indices are used unchecked, so
// they must lie within nodes and bounds.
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

namespace
{
// The planes of a cull in groups of four lanes, each lane summed in the same
// order as IntersectAABBPlanes (n.x c.x + n.y c.y + n.z c.z + d + |n.x| e.x +
// |n.y| e.y + |n.z| e.z, left to right), so both give the same answers.
// Unused lanes are all zero: their sum is 0, which never rejects.
struct PlaneLanes
{
    // Indexed by group, term and lane. Three groups give 12 lanes, enough for the 10 planes
    // allowed, and the alignment is required by the aligned loads in Inside.
    alignas(16) float values[3][7][4];
    int groups = 0;

    explicit PlaneLanes(const SceneCullSetup& setup)
    {
        // The clamp keeps a bad plane count from writing past the lanes.
        const int count = std::min(std::max(setup.planeCount, 0), int(kSceneCullMaxPlanes));
        // Rounds up: 6 planes need 2 groups, which leaves two lanes of the second unused.
        groups = (count + 3) / 4;
        std::memset(values, 0, sizeof(values));
        for (int p = 0; p < count; ++p)
        {
            const Plane& plane = setup.planes[p];
            float* lane[7];
            // Plane 5 lands in group 1, lane 1, with its seven terms spread over the seven rows.
            for (int k = 0; k < 7; ++k)
                lane[k] = &values[p / 4][k][p % 4];
            *lane[0] = plane.normal.x;
            *lane[1] = plane.normal.y;
            *lane[2] = plane.normal.z;
            *lane[3] = plane.distance;
            *lane[4] = std::fabs(plane.normal.x);
            *lane[5] = std::fabs(plane.normal.y);
            *lane[6] = std::fabs(plane.normal.z);
        }
    }

    // Adding the extent along the absolute normal gives the box corner farthest inside a plane, so
    // a negative sum means the whole box is outside. A box outside near a frustum corner, yet
    // behind no single plane, is kept. With no planes everything passes.
    bool Inside(const AABB& box) const
    {
#if defined(__SSE2__)
        const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
        const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
        for (int g = 0; g < groups; ++g)
        {
            const float(*v)[4] = values[g];
            __m128 sum = _mm_mul_ps(_mm_load_ps(v[0]), cx);
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(v[1]), cy));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(v[2]), cz));
            sum = _mm_add_ps(sum, _mm_load_ps(v[3]));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(v[4]), ex));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(v[5]), ey));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(v[6]), ez));
            // One negative lane is enough to reject. A NaN sum compares false and does not reject,
            // just as in the scalar branch.
            if (_mm_movemask_ps(_mm_cmplt_ps(sum, _mm_setzero_ps())) != 0)
                return false;
        }
        return true;
#else
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        for (int g = 0; g < groups; ++g)
            for (int lane = 0; lane < 4; ++lane)
            {
                const float(*v)[4] = values[g];
                const float sum = v[0][lane] * c.x + v[1][lane] * c.y + v[2][lane] * c.z + v[3][lane] +
                                  v[4][lane] * e.x + v[5][lane] * e.y + v[6][lane] * e.z;
                if (sum < 0.0f)
                    return false;
            }
        return true;
#endif
    }
};
} // namespace

void CullSceneFrustum(const SceneCullSetup& setup, IndexList* output)
{
    // The plane test and the entry filter in one pass: the same indices, in
    // the same order, as filtering the frustum's list afterwards.
    const PlaneLanes planes(setup);
    const uint32_t mask = setup.cullingMask;
    const uint8_t* lodMasks = setup.lodMasks;
    const int mode = setup.layerCullMode;
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        const SceneEntryList& entries = setup.lists[l];
        IndexList& list = output[l];
        int* indices = list.indices;
        // Limiting the walk to the capacity means the writes below cannot overflow. Entries past
        // it are not looked at, so each list needs room for its full entry count.
        const int end = std::min(entries.count, list.capacity);
        int count = 0;
        for (int i = 0; i < end; ++i)
        {
            if (!planes.Inside(entries.bounds[i]))
                continue;
            // The entry filter's cheap rules first, the distance rules only
            // when a mode asks for them.
            const SceneNode& node = entries.nodes[i];
            if (node.renderer == nullptr || ((mask >> (uint32_t(node.layer) & 31)) & 1) == 0 || node.pendingRemoval)
                continue;
            if (node.lodMask != 0 && (lodMasks == nullptr || (lodMasks[node.lodGroup] & node.lodMask) == 0))
                continue;
            // Repeats the cheap rules, which have passed already, to reach the distance test.
            if (mode != kLayerCullNone && !IsSceneNodeVisible(node, entries.bounds[i], setup))
                continue;
            indices[count++] = i;
        }
        list.size = count;
    }
}

namespace
{
// Describes the view to the occlusion layer. The first six planes go in as a block and the rest as
// extras: with 8 planes, two extras starting at planes[6]. The casts rely on the plane layout
// asserted above.
void SetupOcclusionFrustum(const SceneCullSetup& setup, OcclusionFrustum& frustum)
{
    OcclusionFrustumInit(frustum, reinterpret_cast<const float(*)[4]>(setup.planes));
    if (setup.planeCount > 6)
        OcclusionFrustumAddExtraPlanes(frustum, reinterpret_cast<const float(*)[4]>(setup.planes + 6), setup.planeCount - 6);
    OcclusionFrustumSetMatrix(frustum, setup.worldToClip.GetPtr());
    const float eye[3] = {setup.eyePosition.x, setup.eyePosition.y, setup.eyePosition.z};
    OcclusionFrustumSetEye(frustum, eye);
}

// Memory from std::aligned_alloc must go back through std::free, not through delete.
struct AlignedFree
{
    void operator()(void* block) const { std::free(block); }
};
} // namespace

void CullSceneOcclusion(SceneCullSetup& setup, IndexList* output, OcclusionVisibility& visibility)
{
    OcclusionFrustum frustum;
    SetupOcclusionFrustum(setup, frustum);

    // Starting from unusable sends a missing query down the same fallback as a failed one.
    int answer = kOcclusionQueryUnusable;
    if (setup.occlusionQuery != nullptr)
    {
        OcclusionSetQuerySettings(setup.occlusionQuery, setup.occlusionSettings);
        // The query writes its static indices straight into output[0], so no copy is needed
        // afterwards.
        visibility.staticIndices = output[0].indices;
        visibility.staticCapacity = output[0].capacity;
        answer = OcclusionQueryPortalVisibility(setup.occlusionQuery, setup.occlusionQueryFlags | 2, frustum, visibility);
    }
    if (answer == kOcclusionQueryUnusable)
    {
        // The setup is changed so that the caller can tell that no occlusion result stands behind
        // these lists.
        setup.useOcclusionCulling = false;
        setup.useShadowOcclusionCulling = false;
        CullSceneFrustum(setup, output);
        return;
    }
    output[0].size = visibility.staticCount;
    FilterVisibleNodes(output[0], setup.lists[0].nodes, setup.lists[0].bounds, setup);
    // The visibility result shares its index array with output[0], which was just compacted, so
    // its count must shrink with it.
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
            // Uses the result the query left in visibility, so this loop can only follow a
            // successful query.
            if (OcclusionBufferTestBox(visibility, lo, hi))
                list.indices[count++] = i;
        }
        list.size = count;
        FilterVisibleNodes(list, entries.nodes, entries.bounds, setup);
    }
}

void CullShadowCastersOcclusion(const SceneCullSetup& setup, IndexList* output)
{
    OcclusionFrustum frustum;
    SetupOcclusionFrustum(setup, frustum);

    // Lists 1 to 4 as one run of boxes; the camera's visible indices of them
    // as indices into that run (still in increasing order).
    int starts[kSceneCullListCount] = {};
    // Counts of 3, 0, 2 and 4 give starts 0, 3, 3 and 5 and 9 boxes in all.
    int boxCount = 0;
    for (int l = 1; l < kSceneCullListCount; ++l)
    {
        starts[l] = boxCount;
        boxCount += std::max(setup.lists[l].count, 0);
    }
    std::vector<int> seen;
    if (setup.cameraVisible != nullptr)
        for (int l = 1; l < kSceneCullListCount; ++l)
            for (int i = 0; i < setup.cameraVisible[l].size; ++i)
            {
                // An index past its list would name an entry of the next one.
                const int index = setup.cameraVisible[l].indices[i];
                // With those counts, index 3 of list 1 would become 3 in the run, which is the
                // first entry of list 3.
                if (index >= 0 && index < setup.lists[l].count)
                    seen.push_back(index + starts[l]);
            }
    std::vector<float> boxes(size_t(boxCount) * 6);
    for (int l = 1; l < kSceneCullListCount; ++l)
        for (int i = 0; i < setup.lists[l].count; ++i)
        {
            const Vector3f minimum = setup.lists[l].bounds[i].GetMin(), maximum = setup.lists[l].bounds[i].GetMax();
            float* box = &boxes[size_t(starts[l] + i) * 6];
            box[0] = minimum.x, box[1] = minimum.y, box[2] = minimum.z;
            box[3] = maximum.x, box[4] = maximum.y, box[5] = maximum.z;
        }

    // One word per box: on the stack up to 124 blocks of 16 bytes.
    alignas(16) int stackScratch[124 * 4];
    std::vector<int> heapScratch;
    int* scratch = stackScratch;
    // 496 boxes fill the 124 blocks exactly; 497 round up to 125 and go to the heap.
    if ((size_t(boxCount) * 4 + 15) / 16 > 124)
    {
        heapScratch.resize(size_t(boxCount));
        scratch = heapScratch.data();
    }

    if (setup.occlusionQuery != nullptr)
        OcclusionSetQuerySettings(setup.occlusionQuery, setup.occlusionSettings);
    // Rounded up because aligned_alloc wants a size that is a multiple of the alignment: 100 would
    // become 112.
    const size_t areaSize = (kOcclusionShadowCullerSize + 15) & ~size_t(15);
    std::unique_ptr<void, AlignedFree> area(std::aligned_alloc(16, areaSize));
    OcclusionShadowCuller* culler = nullptr;
    // A failed allocation or a missing camera result leaves culler null and leads to the fallback
    // below.
    if (area != nullptr && setup.cameraVisibility != nullptr)
    {
        const OcclusionLight light = {{setup.lightDirection.x, setup.lightDirection.y, setup.lightDirection.z}};
        culler = OcclusionCreateShadowCuller(area.get(), areaSize, setup.occlusionData, *setup.cameraVisibility,
                                             light, boxes.data(), boxCount, seen.data(), int(seen.size()));
    }
    // Nothing known of what the camera reached: every caster in the frustum.
    if (culler == nullptr)
    {
        CullSceneFrustum(setup, output);
        return;
    }

    // Static answers are object indices of the data, which name the static
    // entries; one past the entries (data and scene out of step) is dropped.
    IndexList& statics = output[0];
    statics.size = OcclusionQueryStaticShadowCasters(culler, frustum, statics.indices, statics.capacity);
    // remove_if only packs the kept indices to the front; the distance to its returned end is the
    // new size.
    statics.size = int(std::remove_if(statics.indices, statics.indices + statics.size,
                                      [&](int index) { return index >= setup.lists[0].count; }) -
                       statics.indices);
    const int dynamicCount = OcclusionQueryDynamicShadowCasters(culler, frustum, scratch, boxCount);
    // The culler is destroyed while its memory still exists; the area itself is freed when the
    // function returns.
    OcclusionDestroyShadowCuller(culler);
    for (int l = 1; l < kSceneCullListCount; ++l)
        output[l].size = 0;
    for (int k = 0; k < dynamicCount; ++k)
    {
        const int v = scratch[k];
        int l = kSceneCullListCount - 1;
        // Searches from the last list down for the first start not above v. With starts 0, 3, 3
        // and 5, v = 4 gives list 3, index 1. The empty list 2 shares its start with list 3 and is
        // not chosen, because list 3 is met first.
        while (l > 1 && starts[l] > v)
            --l;
        IndexList& list = output[l];
        if (list.size < list.capacity)
            list.indices[list.size++] = v - starts[l];
    }
    // The culler knows only boxes and objects, so layer, LOD, removal and distance rules are
    // applied last.
    for (int l = 0; l < kSceneCullListCount; ++l)
        FilterVisibleNodes(output[l], setup.lists[l].nodes, setup.lists[l].bounds, setup);
}
