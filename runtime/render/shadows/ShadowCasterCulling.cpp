// Shadow caster culling: cull planes from the camera frustum and the light,
// the scene cull through them, the per-light filters and the draw lists.
#include "runtime/render/shadows/ShadowCasterCulling.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SceneCulling.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/shadows/ShadowCascades.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/render/shadows/ShadowMath.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"

#include <cmath>

namespace
{
// Clip-space axis of each frustum plane.
const Vector3f kPlaneAxis[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes around the frustum: neighbours share an edge.
const int kSideRing[4] = {0, 2, 1, 3};
// Indices into the six-plane arrays; 0 to 3 are the side planes that kSideRing walks.
enum
{
    kPlaneNear = 4,
    kPlaneFar = 5
};

// Returns true once the array is full, which callers take as the signal to stop; the plane that
// fills the last slot is still stored. Stopping early loses no caster, since fewer planes only
// make the cull keep more.
bool AppendCasterPlane(ShadowCasterPlanes& out, const Plane& plane)
{
    if (out.count < kMaxShadowCasterPlanes)
        out.planes[out.count++] = plane;
    return out.count >= kMaxShadowCasterPlanes;
}
} // namespace

ShadowLightFrame ShadowLightFrameOf(const Light& light)
{
    ShadowLightFrame frame;
    Qorta::GameObject* gameObject = light.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    // The scale-free matrix is what lets its rows serve as unit axes below. A light without a
    // transform supplies its own position and matrix.
    if (transform != nullptr)
    {
        frame.position = transform->WorldPosition();
        frame.worldToLocalNoScale = transform->WorldToLocalMatrixNoScale();
    }
    else
    {
        frame.position = light.GetWorldPosition();
        frame.worldToLocalNoScale = light.GetWorldToLightMatrix();
    }
    // The rows of the world-to-light rotation are the light's axes.
    const Matrix4x4f& m = frame.worldToLocalNoScale;
    frame.axisX = Vector3f(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2));
    frame.axisY = Vector3f(m.Get(1, 0), m.Get(1, 1), m.Get(1, 2));
    frame.axisZ = Vector3f(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
    return frame;
}

// Builds the plane that contains the edge shared by frustum planes a and b and follows the light.
// lightVector is the light's direction for a directional light and its position for the others.
// Returns false when a directional light runs along the edge, because the two directions then span
// no plane.
bool MakeShadowSilhouettePlane(const Plane frustum[6], const Matrix4x4f& inverseViewProjection,
                               const Vector3f& cameraPosition, float nearFraction, float farFraction, int a, int b,
                               int c, int lightType, const Vector3f& lightVector, Plane& out)
{
    // Planes a and b fix two clip coordinates, and c supplies the third with both signs. For a =
    // 0, b = 2 and c = 5 the ends are (-1, -1, -1) and (-1, -1, 1).
    const Vector3f ends[2] = {kPlaneAxis[a] + kPlaneAxis[b] - kPlaneAxis[c],
                              kPlaneAxis[a] + kPlaneAxis[b] + kPlaneAxis[c]};
    Vector3f q[2];
    for (int i = 0; i < 2; ++i)
    {
        const Vector3f p = ShadowProjectPoint(inverseViewProjection, ends[i]);
        // A negative clip z marks the near end. The fraction scales the corner's offset from the
        // camera, so 0.5 puts it halfway between the camera and the frustum corner.
        const float t = ends[i].z < 0.0f ? nearFraction : farFraction;
        q[i] = cameraPosition + (p - cameraPosition) * t;
    }
    // Both frustum normals point inwards, so their sum tells which way the new plane has to face;
    // it is flipped when it disagrees.
    const Vector3f sides = frustum[a].normal + frustum[b].normal;
    if (lightType == kLightDirectional)
    {
        Vector3f edge = q[1] - q[0];
        const float length = Magnitude(edge);
        edge = length > 0.0f ? edge / length : Vector3f(0, 0, 0);
        Vector3f n = Cross(edge, lightVector);
        const float nLength = Magnitude(n);
        if (nLength < 0.001f)
            return false;
        n = n / nLength;
        if (Dot(n, sides) < 0.0f)
            n = n * -1.0f;
        out = Plane{n, -Dot(n, q[0])};
        return true;
    }
    Vector3f n = Cross(q[1] - q[0], lightVector - q[0]);
    // The plane passes through three points here: the two edge ends and the light's position.
    const float nLength = Magnitude(n);
    n = nLength > 0.0f ? n / nLength : n;
    out = Plane{n, -Dot(n, q[0])};
    if (Dot(sides, n) < 0.0f)
        out = Plane{n * -1.0f, -out.distance};
    return true;
}

// Encloses the space from which a caster can shadow the frustum. Planes with the light on their
// inner side are kept, the others are dropped so that casters between them and the light stay in,
// and silhouette planes close the gaps along the edges where a kept plane meets a dropped one. A
// skipped plane is not added itself, but its kept flag still counts when a neighbour's edge is
// tested.
void BuildShadowCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& inverseViewProjection,
                                 const Vector3f& cameraPosition, float nearFraction, float farFraction, int lightType,
                                 const Vector3f& lightVector, ShadowCasterPlanes& out, const bool skip[6])
{
    out.count = 0;
    bool usable[6], kept[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustum[i];
        usable[i] = true;
        // A negative product means that the light leaves the frustum through this plane, so
        // nothing beyond it can throw a shadow back inside.
        if (lightType == kLightDirectional)
            kept[i] = Dot(plane.normal, lightVector) < 0.0f;
        else
        {
            // s is the light's signed distance from the plane. At 0.005 the plane is kept but
            // barred from silhouettes, as the light nearly lies in it; at -0.005 it is also
            // shifted; at -0.5 it is dropped.
            const float s = Dot(plane.normal, lightVector) + plane.distance;
            kept[i] = s > -0.01f;
            if (kept[i] && s < 0.01f)
                usable[i] = false;
            // A light just outside the plane: shift the plane onto the light.
            if (kept[i] && s < 0.0f)
                plane.distance -= s;
        }
        if (kept[i] && !skip[i] && AppendCasterPlane(out, plane))
            return;
    }
    Plane silhouette;
    // Edges between neighbouring side planes, running from near to far. An edge lies on the
    // silhouette only when exactly one of its two planes was kept.
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideRing[k], b = kSideRing[(k + 1) % 4];
        if (skip[a] || kept[a] == kept[b] || !usable[a] || !usable[b])
            continue;
        if (MakeShadowSilhouettePlane(frustum, inverseViewProjection, cameraPosition, nearFraction, farFraction, a, b,
                                      kPlaneFar, lightType, lightVector, silhouette) &&
            AppendCasterPlane(out, silhouette))
            return;
    }
    for (int p : {int(kPlaneNear), int(kPlaneFar)})
    {
        if (skip[p])
            continue;
        for (int l = 0; l < 4; ++l)
        {
            // The ring alternates between x and y planes, so the next side plane c gives the axis
            // along the edge that p and b share.
            const int b = kSideRing[l], c = kSideRing[(l + 1) % 4];
            if (kept[p] == kept[b] || !usable[p] || !usable[b])
                continue;
            if (MakeShadowSilhouettePlane(frustum, inverseViewProjection, cameraPosition, nearFraction, farFraction, p,
                                          b, c, lightType, lightVector, silhouette) &&
                AppendCasterPlane(out, silhouette))
                return;
        }
    }
}

// Sizes each list for one index per node of the matching scene list, so setup must describe the
// same lists that the cull will walk. Release the memory with FreeShadowNodeLists.
void InitShadowNodeLists(const SceneCullSetup& setup, IndexList lists[5])
{
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        const int capacity = setup.lists[l].count;
        lists[l].size = 0;
        lists[l].capacity = capacity;
        lists[l].indices = capacity > 0 ? static_cast<int*>(QORTA_MALLOC(kMemTempAlloc, sizeof(int) * size_t(capacity)))
                                        : nullptr;
    }
}

void FreeShadowNodeLists(IndexList lists[5])
{
    // Temporary memory pops best from the top: the last list first.
    for (int l = kSceneCullListCount - 1; l >= 0; --l)
    {
        if (lists[l].indices != nullptr)
            QORTA_FREE(kMemTempAlloc, lists[l].indices);
        lists[l] = IndexList();
    }
}

bool PassesShadowCasterFilters(const ShadowCasterFilter& filter, const SceneNode& node, const AABB& box)
{
    const BaseRenderer* renderer = node.renderer;
    // A renderer destroyed by a script since culling has its removal waiting.
    if (renderer == nullptr || node.pendingRemoval || !renderer->GetCastShadows())
        return false;
    if (filter.skipLightmapped && renderer->HasLightmapIndex())
        return false;
    // The range test has to come before the shift, since shifting a 32-bit value by a negative
    // count or by 32 and more is undefined.
    if (node.layer < 0 || node.layer >= 32 || (filter.layerMask & (1u << node.layer)) == 0)
        return false;
    const ShadowCullData& data = *filter.data;
    const float distance = data.layerCullDistances[node.layer];
    // Zero means that the layer has no distance limit of its own, not that it is culled at once.
    if (distance == 0.0f)
        return true;
    // Measured to the box centre and compared squared. With a limit of 50, a centre exactly 50
    // away still passes, and the size of the box plays no part.
    if (data.layerCullSpherical)
        return SqrMagnitude(box.m_Center - data.position) <= distance * distance;
    // Without spherical culling the limit is a plane: the far plane's normal with this layer's own
    // distance.
    const Plane plane{data.shadowCullPlanes[5].normal, distance + data.farPlaneOffset};
    return IntersectAABBPlanes(box, &plane, 1);
}

// Narrows the casters in two steps: a scene cull through planes built for this light, then a
// per-node pass for flags, layers, distances and the light's own shape. The lists need room
// reserved by InitShadowNodeLists. What they hold on return are indices into the scene lists of
// data.sceneCullSetup, which CollectShadowCasters looks up again.
void CullShadowCasters(const Light& light, const ShadowLightFrame& frame, const ShadowCullData& data,
                       bool skipLightmapped, IndexList lists[5])
{
    const int type = light.GetType();
    const Vector3f lightVector = type == kLightDirectional ? frame.axisZ : frame.position;
    ShadowCasterPlanes planes;
    const bool noSkip[6] = {};
    // A near fraction of 1 leaves the near corners where they are, while the far corners are
    // pulled towards the camera by distanceFraction.
    BuildShadowCasterCullPlanes(data.shadowCullPlanes, data.inverseCullingMatrix, data.position, 1.0f,
                                data.distanceFraction, type, lightVector, planes, noSkip);

    // A copy, so the planes and the direction set for this light do not reach the shared setup
    // that the next light starts from.
    SceneCullSetup setup = *data.sceneCullSetup;
    if (data.camera != nullptr)
        data.camera->CalculateFrustumCullingParameters(setup, planes.planes, planes.count);
    else
    {
        std::copy(planes.planes, planes.planes + planes.count, setup.planes);
        setup.planeCount = planes.count;
        // Per-layer distances still apply without a camera, because PassesShadowCasterFilters
        // tests them for each node.
        setup.layerCullMode = kLayerCullNone;
    }
    if (type == kLightDirectional)
    {
        // axisZ is the way the light travels, so the negated vector points back towards the light.
        setup.lightDirection = frame.axisZ * -1.0f;
        if (setup.useShadowOcclusionCulling)
            CullShadowCastersOcclusion(setup, lists);
        else
            CullSceneFrustum(setup, lists);
    }
    else
        CullSceneFrustum(setup, lists);

    // Without a camera all bits are set, which leaves the light's own mask to decide.
    const uint32_t cameraMask = data.camera != nullptr ? data.camera->GetCullingMask() : 0xFFFFFFFFu;
    const ShadowCasterFilter filter{&data, skipLightmapped, light.GetCullingMask() & cameraMask};
    Plane spotPlanes[6];
    Matrix4x4f spotFrustum;
    if (type == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0001f, light.GetRange());
        // Reads from right to left: world to light space, then the z flip, then the spot's
        // perspective. The planes taken from the product are therefore in world space.
        spotFrustum = ShadowMatrixProduct(ShadowMatrixProduct(projection, ShadowFlipZ()), frame.worldToLocalNoScale);
        ExtractFrustumPlanesFromMatrix(spotFrustum, spotPlanes);
    }
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        const SceneEntryList& entries = setup.lists[l];
        IndexList& list = lists[l];
        int keptCount = 0;
        // Compacts the list in place. keptCount never passes i, so no unread index is overwritten:
        // 4, 7, 9 with 7 rejected becomes 4, 9.
        for (int i = 0; i < list.size; ++i)
        {
            const int index = list.indices[i];
            const SceneNode& node = entries.nodes[index];
            const AABB& box = entries.bounds[index];
            bool keep = PassesShadowCasterFilters(filter, node, box);
            if (keep && type == kLightSpot)
            {
                keep = IntersectAABBFrustum(box, spotPlanes);
                if (keep)
                {
                    // The world box of a rotated object is larger than the object, so a box that
                    // passes is tested again in the object's own space. Multiplying by the world
                    // matrix gives planes in local coordinates, which suit localAABB.
                    AABB world;
                    const TransformInfo& info = node.renderer->GetWorldAABB(world);
                    Plane localPlanes[6];
                    ExtractFrustumPlanesFromMatrix(ShadowMatrixProduct(spotFrustum, info.worldMatrix), localPlanes);
                    keep = IntersectAABBFrustum(info.localAABB, localPlanes);
                }
            }
            else if (keep && type == kLightPoint)
                keep = IntersectSphereAABB(box, frame.position, light.GetRange());
            if (keep)
                list.indices[keptCount++] = index;
        }
        list.size = keptCount;
    }
}

// Writes one item for each renderer with at least one shadow-caster draw, holding the range of its
// entries in draws. Items point into the scene's node and bounds arrays, so those must not move
// while the items are in use. casterBounds is only grown here; the caller sets its starting value.
void CollectShadowCasters(const Light& light, const ShadowCullData& data, const IndexList lists[5],
                          MinMaxAABB& casterBounds, ShadowCasterItems& items, ShadowCasterDraws& draws)
{
    const SceneCullSetup& setup = *data.sceneCullSetup;
    const bool directional = light.GetType() == kLightDirectional;
    Shader* replacement = data.replacementShader;
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        const SceneEntryList& entries = setup.lists[l];
        for (int i = 0; i < lists[l].size; ++i)
        {
            const int index = lists[l].indices[i];
            const SceneNode& node = entries.nodes[index];
            const AABB& box = entries.bounds[index];
            BaseRenderer* renderer = node.renderer;
            // Scripts told of newly visible casters may have destroyed this
            // one meanwhile: its removal waits and its renderer may be gone.
            if (renderer == nullptr || node.pendingRemoval)
                continue;
            // Only casters inside the camera's own planes widen the bounds, and only for
            // directional lights. Casters outside still become items, as their shadows may fall
            // into view.
            const bool visible = directional && IntersectAABBFrustum(box, data.cameraCullPlanes);
            const int before = int(draws.size());
            const int materialCount = renderer->ReadMaterialCount();
            for (int m = 0; m < materialCount; ++m)
            {
                Qorta::Material* material = renderer->ReadMaterial(m);
                if (material == nullptr)
                    continue;
                Shader* shader = nullptr;
                int subShader = 0;
                if (replacement == nullptr)
                {
                    shader = material->GetShaderOrError();
                    if (shader == nullptr)
                        continue;
                    subShader = shader->GetActiveSubShaderIndex();
                }
                else if (data.replacementHasTag)
                {
                    // The tag value of the material's own shader picks the replacement's
                    // subshader. A material without the tag, or with a value the replacement does
                    // not offer, casts nothing.
                    Shader* own = material->GetShaderOrError();
                    const Tintwork::RuntimeShader* form = own != nullptr ? own->GetRuntimeShader() : nullptr;
                    const int value = form != nullptr ? form->GetTag(data.replacementTag, true) : -1;
                    if (value < 0)
                        continue;
                    subShader = replacement->FindSubShaderIndexByTag(data.replacementTag, value);
                    if (subShader == -1)
                        continue;
                    shader = replacement;
                }
                else
                    shader = replacement;
                // Subshaders without a shadow-caster pass add no draw, so one renderer may cast
                // with some of its materials and not with others.
                if (subShader < 0 || shader->GetShadowCasterPass(subShader) == nullptr)
                    continue;
                draws.push_back(ShadowCasterDraw{renderer->ReadSubsetIndex(m), subShader, shader, material});
            }
            // Nothing was added for this renderer, so it gets no item and does not widen the
            // bounds either.
            if (int(draws.size()) == before)
                continue;
            // The range is half-open: draws from 5 up to 8 are entries 5, 6 and 7. The closing 1u
            // selects split 0 alone, which is already right when AssignShadowCasterSplits returns
            // early.
            items.push_back(ShadowCasterItem{&node, &box, before, int(draws.size()), 1u});
            if (visible)
            {
                casterBounds.Encapsulate(box.m_Center - box.m_Extent);
                casterBounds.Encapsulate(box.m_Center + box.m_Extent);
            }
        }
    }
}

// Starts each item with all splits set and clears those it cannot affect. The splits must have
// been fitted first; an unfitted one is not tested, so its bit stays set.
void AssignShadowCasterSplits(ShadowCasterItems& items, const ShadowSplit* splits, int splitCount,
                              const ShadowLightFrame& frame, const ShadowCullData& data, int projectionMode)
{
    if (projectionMode == kShadowProjectionCloseFit && splitCount == 1)
        return;
    const Vector3f& X = frame.axisX;
    const Vector3f& Y = frame.axisY;
    Vector3f circles[4];
    ShadowCasterPlanes planes[4];
    for (int s = 0; s < splitCount && s < 4; ++s)
    {
        if (!splits[s].fitted)
            continue;
        // Spheres shrink to circles on the light's X and Y axes. Depth is left out because a
        // caster shadows along the light from any distance.
        if (projectionMode == kShadowProjectionStableFit)
            circles[s] = Vector3f(Dot(X, splits[s].sphereCenter), Dot(Y, splits[s].sphereCenter),
                                  splits[s].sphereRadius);
        if (splitCount == 1)
            continue;
        Plane frustum[6];
        // Copied because each split moves the near and far planes its own way, starting from the
        // shared originals.
        std::copy(data.shadowCullPlanes, data.shadowCullPlanes + 6, frustum);
        const float cameraNear = data.camera != nullptr ? data.camera->GetNear() : data.projectionNear;
        frustum[kPlaneNear].distance += splits[s].splitNear - cameraNear;
        frustum[kPlaneFar].distance += splits[s].splitFar - data.shadowDistance;
        // CullShadowCasters has already applied the planes of the whole range, so only the
        // boundaries between splits matter here. The sides are left out, as are the near plane of
        // the first split and the far plane of the last.
        const bool skip[6] = {true, true, true, true, s == 0, s == splitCount - 1};
        BuildShadowCasterCullPlanes(frustum, data.inverseCullingMatrix, data.position,
                                    splits[s].splitNear / data.projectionNear, splits[s].splitFar / data.projectionFar,
                                    kLightDirectional, frame.axisZ, planes[s], skip);
    }
    // Four splits give 15, one gives 1.
    const uint32_t all = (1u << splitCount) - 1u;
    for (ShadowCasterItem& item : items)
    {
        uint32_t mask = all;
        const AABB& box = *item.worldAABB;
        if (projectionMode == kShadowProjectionStableFit)
        {
            // Treats the box as a sphere of its half diagonal. With r = 2 and a circle of 10,
            // centres 13 apart give 169 > 144, so the split is cleared.
            const float r = Magnitude(box.m_Extent);
            const float px = Dot(X, box.m_Center), py = Dot(Y, box.m_Center);
            for (int s = 0; s < splitCount; ++s)
            {
                if (!splits[s].fitted)
                    continue;
                const float dx = px - circles[s].x, dy = py - circles[s].y, reach = r + circles[s].z;
                if (dx * dx + dy * dy > reach * reach)
                    mask &= ~(1u << s);
            }
        }
        // Runs only for splits still set, and drops those whose planes leave the whole box
        // outside.
        if (splitCount >= 2)
            for (int s = 0; s < splitCount; ++s)
                if (splits[s].fitted && (mask & (1u << s)) != 0 &&
                    !IntersectAABBPlanes(box, planes[s].planes, planes[s].count))
                    mask &= ~(1u << s);
        // May end as 0, in which case the item stays in the list but belongs to no split.
        item.splitMask = mask;
    }
}
