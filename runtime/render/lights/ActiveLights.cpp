// Active lights of a camera: the walk of the light list, sphere culling, the
// occlusion kit's say, the main light, screen rectangles and the shadow
// decision; and the per-renderer culling of the result.
#include "runtime/render/lights/ActiveLights.h"

#include "platform/occlusion/OcclusionKit.h"
#include "runtime/core/log/Log.h"
#include "platform/ios/KeptScratch.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/shadows/ShadowCullData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Builds a camera's ordered light list and then picks from it, per renderer, the indices of the
// lights that reach it. FindActiveLights filters the manager's lights, sorts point and spot lights
// by bounding sphere into in view, just outside and dropped, lets the occlusion query thin out the
// first set, and writes the groups one after another. CullActiveLightsForRenderer relies on that
// order, taking directionalCount as the border between lights without a volume and lights with
// one. Entries point at the lights without owning them.
const char kUnsupportedActiveLightType[] = "Unsupported light type";
constexpr float kInf = std::numeric_limits<float>::infinity();

// A spot light's sphere is centred on its apex, with the range times the inverse cosine as radius,
// so it reaches further than the range along the axis.
struct LightSphere
{
    Light* light;
    Vector3f center;
    float radius;
};

struct OffScreenCandidate
{
    // Index into the spheres list of the same search, not into the final light list.
    int sphere;
    float fade;
};

float Brightness(const Light& light)
{
    // Zero can't beat the starting score in FindActiveLights, so such a light doesn't become the
    // main light.
    if (light.GetRenderMode() == kLightRenderNotImportant)
        return 0.0f;
    const ColorRGBAf& c = light.GetColor();
    float b = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
    // Shadows outweigh moderate differences in intensity: a white light of intensity 0.1 with
    // shadows scores 1.6 and beats one of 1.5 without.
    if (light.GetShadowType() != 0)
        b *= 16.0f;
    return b;
}

void FillCommon(ActiveLight& a, Light& light)
{
    a.light = &light;
    a.lightmapping = light.GetEffectiveLightmapping();
    a.cullingMask = light.GetCullingMask();
    a.hasCookie = light.GetCookie() != nullptr;
    a.renderMode = light.GetRenderMode();
    a.type = light.GetType();
}

void SetupDirectionalActiveLight(Light& light, ActiveLight& a)
{
    FillCommon(a, light);
    // Says only that the view doesn't rule shadows out; ActiveLightRendersShadows still checks the
    // light's shadow type.
    a.castsShadows = true;
    a.onScreen = true;
    a.bounds = AABB(Vector3f(0, 0, 0), Vector3f(kInf, kInf, kInf));
    a.screenRect = Rectf(0, 0, 1, 1);
    a.offScreen = false;
    a.fade = 1.0f;
}

Matrix4x4f LightToWorldNoScale(const Light& light)
{
    Matrix4x4f out;
    // Inverting the light's own matrix keeps the pyramid corners in the same space that
    // IsSpotLightCulledForRenderer uses for its planes.
    Matrix4x4f::InvertAffinePart(light.GetWorldToLightMatrix(), out);
    return out;
}

struct ViewPlane
{
    Vector3f normal;
    float distance;
    // Depth of the point along the view direction, measured from the camera position; negative
    // behind the camera.
    float At(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

// Fills the entry of a point or spot light. The steps depend on each other: the depth range gives
// the plane crossings and the nearest depth, the nearest depth decides on shadows, and the shadow
// result decides whether an auto-lightmapped light stays on screen.
void SetupActiveLight(const LightSphere& sphere, const Rectf& rect, bool onScreen, float fade, const ViewPlane& view,
                      const ActiveLightsCullParameters& parameters, const ShadowCullData& data, bool shadowsPossible,
                      ActiveLight& a)
{
    Light& light = *sphere.light;
    FillCommon(a, light);
    a.onScreen = onScreen;
    a.offScreen = !onScreen;
    a.fade = fade;
    a.screenRect = rect;
    const float dist = view.At(sphere.center);
    const float nearClip = parameters.nearClip;
    const float farClip = parameters.farClip;
    const float radius = sphere.radius;
    float nearest;
    if (light.GetType() == kLightPoint)
    {
        a.bounds = AABB(sphere.center, Vector3f(radius, radius, radius));
        // The widened radius and the 0.1 percent margins make a near miss count as crossing. With
        // radius 10, depth 12 and near clip 0.3, 12 - 12.7 = -0.7 lies below 0.3003, so the flag
        // is set although the sphere itself starts at depth 2.
        a.crossesNearPlane = dist - 1.27f * radius <= nearClip * 1.001f;
        a.crossesFarPlane = dist + 1.27f * radius >= farClip * 0.999f;
        nearest = dist - radius;
    }
    else
    {
        Vector3f corners[5];
        PyramidCornersFromMatrix(light.GetRange(), light.GetSpotCotangent(), LightToWorldNoScale(light), corners);
        // Starting from the infinities lets the first corner set both ends of the depth range.
        float minimum = kInf, maximum = -kInf;
        for (const Vector3f& c : corners)
        {
            const float d = view.At(c);
            minimum = std::min(minimum, d);
            maximum = std::max(maximum, d);
        }
        MinMaxAABB bounds;
        for (const Vector3f& c : corners)
        {
            bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, c.x), std::min(bounds.m_Min.y, c.y), std::min(bounds.m_Min.z, c.z));
            bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, c.x), std::max(bounds.m_Max.y, c.y), std::max(bounds.m_Max.z, c.z));
        }
        a.bounds = AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
        a.crossesNearPlane = minimum <= nearClip * 1.001f;
        a.crossesFarPlane = maximum >= farClip * 0.999f;
        // Both values are estimates of where the light begins, one from the pyramid and one from
        // the sphere; the larger is the tighter one.
        nearest = std::max(minimum, dist - radius);
        // The entry keeps its place in the on-screen group and its offScreen stays as set above;
        // only the flag and the rectangle show that nothing is visible.
        if (nearest > farClip)
        {
            a.onScreen = false;
            a.screenRect = Rectf(0, 0, 0, 0);
        }
    }
    if (nearest >= data.shadowDistance)
        a.castsShadows = false;
    else
    {
        a.castsShadows = shadowsPossible;
        if (a.castsShadows && data.useSphere)
        {
            // Two spheres touch when their centres are no further apart than the sum of the radii.
            // With radii 10 and 30 and a distance of 45, 2025 exceeds 1600, so the light casts no
            // shadows and the receiver test is skipped.
            const float reach = radius + data.sphereRadius;
            a.castsShadows = SqrMagnitude(sphere.center - data.sphereCenter) <= reach * reach &&
                             IsShadowReceiverInRange(data, a.bounds);
        }
    }
    // Must follow the shadow decision: an auto-lightmapped light counts as on screen only while it
    // can cast shadows in this view.
    if (a.lightmapping == kLightmappingAuto && !a.castsShadows)
    {
        a.onScreen = false;
        a.screenRect = Rectf(0, 0, 0, 0);
    }
}

// Clips one face of a light volume, projects what is left and widens the bounds by it. Clipping
// comes before the divide because points behind the camera would project mirrored.
void GrowScreenBounds(const ShadowCullData& data, const Vector3f* polygon, int count, const Plane& clip,
                      MinMaxAABB& bounds)
{
    // Cutting a convex polygon with one plane adds at most one corner, so the faces of three or
    // four corners passed in here fit easily.
    Vector3f clipped[16];
    Vector3f cut[16];
    uint8_t cutCount = 0;
    const int n = ClipPolygonByPlane(polygon, count, clip, clipped, 16, cut, cutCount, 16);
    const Matrix4x4f& m = data.cameraViewProjection;
    for (int i = 0; i < n; ++i)
    {
        const Vector3f& p = clipped[i];
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        // A point with w of exactly 0 has no projection and would divide by zero.
        if (!(w != 0.0f))
            continue;
        const Vector3f projected = m.MultiplyPoint3(p) * (1.0f / w);
        // Clamping keeps the bounds inside the view. A face wholly beyond the right edge lands on
        // x = 1 throughout and adds no width, which FindActiveLights later uses to drop the light.
        const float x = std::clamp(projected.x, -1.0f, 1.0f);
        const float y = std::clamp(projected.y, -1.0f, 1.0f);
        bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, x), std::min(bounds.m_Min.y, y), 0.0f);
        bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, x), std::max(bounds.m_Max.y, y), 0.0f);
    }
}

bool PassesLightmapRule(const ActiveLight& a, bool bakedLit, bool dualLightmaps)
{
    // Rejects only the combination of a baked-lit renderer, no dual lightmaps and an
    // auto-lightmapped light.
    return !(bakedLit && !dualLightmaps && a.lightmapping == kLightmappingAuto);
}

// Returns true when the spot's pyramid touches the renderer. The planes are taken from a matrix
// that starts in the renderer's local space, so its local box can be tested directly instead of
// the looser world box.
bool IsSpotLightCulledForRenderer(const ActiveLight& a, const LightCullRenderer& r)
{
    const Light& light = *a.light;
    const float k = light.GetSpotCotangent();
    const float farPlane = light.GetRange();
    // Keeps the near plane above zero for short ranges: range 20 gives 0.0002, range 5 gives
    // 0.0001 rather than 0.00005.
    const float nearPlane = std::max(farPlane * 1e-5f, 1e-4f);
    Matrix4x4f p;
    for (float& v : p.m_Data)
        v = 0.0f;
    p.Get(0, 0) = k;
    p.Get(1, 1) = k;
    p.Get(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.Get(3, 2) = -1.0f;
    p.Get(2, 3) = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    // The projection looks down negative z while the light shines along positive z, so z is
    // mirrored before the light matrix is applied.
    p.Scale(Vector3f(1, 1, -1));
    p *= light.GetWorldToLightMatrix();
    // Multiplied on the right, so a point goes from renderer to world to light to clip space.
    p *= r.localToWorld;
    Plane planes[6];
    ExtractFrustumPlanesFromMatrix(p, planes);
    return IntersectAABBFrustum(r.localBounds, planes);
}

bool IsPointLightCulledForRenderer(const ActiveLight& a, const LightCullRenderer& r)
{
    // For sprites the world box overlap checked by the caller is enough.
    if (r.rendererKind == kRendererSprite)
        return true;
    const Light& light = *a.light;
    const Vector3f offset = light.GetWorldPosition() - r.localToWorld.GetPosition();
    const float s = r.inverseScale;
    // Each axis carries the renderer's scale, and so does the offset, hence the inverse scale
    // twice. At scale 2, an offset of 6 along an axis gives 12, times 0.25 makes 3 local units.
    // This needs a uniform scale.
    const Vector3f local(Dot(offset, r.localToWorld.GetAxis(0)) * s * s, Dot(offset, r.localToWorld.GetAxis(1)) * s * s,
                         Dot(offset, r.localToWorld.GetAxis(2)) * s * s);
    // The range is a length, so it takes the inverse scale once: range 10 at scale 2 becomes 5.
    return IntersectSphereAABB(r.localBounds, local, light.GetRange() * s);
}
} // namespace

bool ActiveLightRendersShadows(const ActiveLight& active)
{
    // The pointer test covers entries whose light was destroyed during the frame.
    return active.castsShadows && active.light != nullptr && active.light->GetShadowType() != 0;
}

void PyramidCornersFromMatrix(float range, float cotangent, const Matrix4x4f& lightToWorld, Vector3f corners[5])
{
    // Half the width of the far face: range 10 with cotangent 2 gives 5. The cotangent must not be
    // zero. Corners 1 to 4 run around the face in order, which CalculateLightScreenRect needs to
    // build the sides.
    const float half = range / cotangent;
    corners[0] = lightToWorld.MultiplyPoint3(Vector3f(0, 0, 0));
    corners[1] = lightToWorld.MultiplyPoint3(Vector3f(-half, -half, range));
    corners[2] = lightToWorld.MultiplyPoint3(Vector3f(half, -half, range));
    corners[3] = lightToWorld.MultiplyPoint3(Vector3f(half, half, range));
    corners[4] = lightToWorld.MultiplyPoint3(Vector3f(-half, half, range));
}

bool CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld,
                              Rectf& out)
{
    const Vector3f n = data.viewDirection;
    const float u = Dot(n, data.position + n * data.projectionNear);
    // Puts the clip plane slightly beyond the near plane, in proportion to its offset from the
    // world origin: for u = 50 clipping starts at 50.005.
    const Plane clip{n, -u - 0.0001f * std::fabs(u)};
    MinMaxAABB bounds;
    if (light.GetType() == kLightSpot)
    {
        Vector3f c[5];
        PyramidCornersFromMatrix(light.GetRange(), light.GetSpotCotangent(), lightToWorld, c);
        const Vector3f base[4] = {c[4], c[3], c[2], c[1]};
        GrowScreenBounds(data, base, 4, clip, bounds);
        for (int i = 1; i <= 4; ++i)
        {
            // The last side wraps around, joining corner 4 to corner 1.
            const Vector3f side[3] = {c[0], c[i], c[i == 4 ? 1 : i + 1]};
            GrowScreenBounds(data, side, 3, clip, bounds);
        }
    }
    else if (light.GetType() == kLightPoint)
    {
        const float r = light.GetRange();
        const Vector3f center = light.GetWorldPosition();
        MinMaxAABB cube;
        // The cube around the sphere is projected, so the rectangle can be larger than the lit
        // area but doesn't cut it off.
        cube.m_Min = center - Vector3f(r, r, r);
        cube.m_Max = center + Vector3f(r, r, r);
        Vector3f c[8];
        MinMaxAABBComputeCorners(cube, c);
        // The index sets depend on the corner order that MinMaxAABBComputeCorners produces; a
        // change there breaks the faces.
        static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                         {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
        for (const auto& face : kFaces)
        {
            const Vector3f polygon[4] = {c[face[0]], c[face[1]], c[face[2]], c[face[3]]};
            GrowScreenBounds(data, polygon, 4, clip, bounds);
        }
    }
    // Maps -1..1 to 0..1: bounds from -0.5 to 0.5 give an origin of 0.25 and a size of 0.5.
    out = Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f,
                (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
    // One side with some extent is enough for true, so callers must check width and height
    // themselves. Bounds that received no point give false.
    return bounds.m_Max.x > bounds.m_Min.x || bounds.m_Max.y > bounds.m_Min.y;
}

void ActiveLights::Clear()
{
    lights.clear();
    hasMainLight = false;
    // The counts are offsets into the list, so they have to be reset together with it.
    directionalCount = spotCount = pointCount = offScreenSpotCount = offScreenPointCount = 0;
    lightDestroyed = false;
}

void FindActiveLights(const ActiveLightsCullParameters& parameters, const ShadowCullData& data, ActiveLights& out)
{
    out.Clear();
    LightManager* manager = LightManagerInstance();
    // Without a light manager the result is the empty list.
    if (manager == nullptr)
        return;
    const ViewPlane view{data.viewDirection, -Dot(data.position, data.viewDirection)};
    const bool shadowsPossible = data.shadowDistance > parameters.nearClip;

    // Kept between cameras and frames. The walk logs a light of a type it
    // does not know, and a script's log callback may render another camera:
    // a search started meanwhile takes lists of its own.
    struct Scratch
    {
        std::vector<Light*> directional;
        std::vector<LightSphere> spheres;
        std::vector<int> inView;
        std::vector<OffScreenCandidate> offScreen;
        std::vector<float> packed;
    };
    const KeptScratchLease<Scratch> lease;
    Scratch& scratch = *lease;
    std::vector<Light*>& directional = scratch.directional;
    std::vector<LightSphere>& spheres = scratch.spheres;
    // The scratch still holds the previous search's entries, including light pointers that may no
    // longer be valid.
    directional.clear();
    spheres.clear();
    directional.reserve(size_t(manager->Count()));
    spheres.reserve(size_t(manager->Count()));
    manager->ForEach([&](Light& light) {
        const int type = light.GetType();
        // Area lights leave before the type check at the end, so they aren't logged as
        // unsupported.
        if (type == kLightArea)
            return;
        if (light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly)
            return;
        if ((light.GetCullingMask() & parameters.cullingMask) == 0 || light.GetIntensity() < 0.01f ||
            !light.IsValidToRender())
            return;
        if (type == kLightDirectional)
            directional.push_back(&light);
        else if (type == kLightPoint || type == kLightSpot)
            spheres.push_back({&light, light.GetWorldPosition(),
                               type == kLightPoint ? light.GetRange() : light.GetRange() * light.GetSpotInverseCosine()});
        else
            LogString(1, kUnsupportedActiveLightType, light.GetInstanceID());
    });

    std::vector<int>& inView = scratch.inView;
    std::vector<OffScreenCandidate>& offScreen = scratch.offScreen;
    inView.clear();
    offScreen.clear();
    inView.reserve(spheres.size());
    offScreen.reserve(spheres.size());
    for (int i = 0; i < int(spheres.size()); ++i)
    {
        const float e = NearestPlaneDepthBehind(spheres[size_t(i)].center, parameters.planes, parameters.planeCount);
        const float radius = spheres[size_t(i)].radius;
        // With radius 10, a depth of 4 behind the planes is in view, 13 is off screen with fade 1
        // - 3 / 10 = 0.7, and 20 or more is dropped. A zero radius can't reach the division.
        if (e < radius)
            inView.push_back(i);
        else if (e < 2.0f * radius)
            offScreen.push_back({i, 1.0f - (e - radius) / radius});
    }

    if (parameters.useOcclusionCulling && parameters.occlusion != nullptr && !inView.empty())
    {
        std::vector<float>& packed = scratch.packed;
        // All spheres are packed, not just those in view, because inView holds indices into the
        // full list.
        packed.assign(spheres.size() * 4, 0.0f);
        for (size_t i = 0; i < spheres.size(); ++i)
        {
            packed[4 * i] = spheres[i].center.x;
            packed[4 * i + 1] = spheres[i].center.y;
            packed[4 * i + 2] = spheres[i].center.z;
            packed[4 * i + 3] = spheres[i].radius;
        }
        // The query compacts the index list in place and returns how many remain. Off-screen
        // candidates aren't tested.
        inView.resize(size_t(
            OcclusionQueryLightVisibility(*parameters.occlusion, packed.data(), inView.data(), int(inView.size()))));
    }

    // Enough for the worst case, since a light ends up in at most one entry.
    out.lights.reserve(directional.size() + inView.size() + offScreen.size());

    // The main light: the brightest directional light, the first on ties.
    int main = -1;
    float best = 0.0f;
    for (int i = 0; i < int(directional.size()); ++i)
    {
        const float b = Brightness(*directional[size_t(i)]);
        // The strict comparison against a start of 0 means lights without brightness can leave the
        // camera with no main light.
        if (b > best)
        {
            best = b;
            main = i;
        }
    }
    if (main >= 0)
    {
        out.lights.emplace_back();
        SetupDirectionalActiveLight(*directional[size_t(main)], out.lights.back());
        out.hasMainLight = true;
    }
    for (int i = 0; i < int(directional.size()); ++i)
        if (i != main)
        {
            out.lights.emplace_back();
            SetupDirectionalActiveLight(*directional[size_t(i)], out.lights.back());
        }
    // Taken before spot and point lights are added, so it counts the main light and the other
    // directional ones.
    out.directionalCount = int(out.lights.size());

    const int types[2] = {kLightSpot, kLightPoint};
    int* onScreenCounts[2] = {&out.spotCount, &out.pointCount};
    // Looping over types outside and lights inside is what makes the groups contiguous, spots
    // before points.
    for (int t = 0; t < 2; ++t)
        for (int index : inView)
        {
            const LightSphere& sphere = spheres[size_t(index)];
            if (sphere.light->GetType() != types[t])
                continue;
            Rectf rect;
            if (!CalculateLightScreenRect(data, *sphere.light, LightToWorldNoScale(*sphere.light), rect))
            {
                // Nothing of the volume could be projected, yet its sphere touches the view, so it
                // joins the off-screen lights at full weight.
                offScreen.push_back({index, 1.0f});
                continue;
            }
            // A light with a rectangle too thin in either direction is dropped altogether and
            // doesn't become an off-screen light.
            if (rect.width > 1e-5f && rect.height > 1e-5f)
            {
                out.lights.emplace_back();
                SetupActiveLight(sphere, rect, true, 1.0f, view, parameters, data, shadowsPossible, out.lights.back());
                ++*onScreenCounts[t];
            }
        }
    // Has to run after the on-screen pass, which may still add candidates.
    int* offScreenCounts[2] = {&out.offScreenSpotCount, &out.offScreenPointCount};
    for (int t = 0; t < 2; ++t)
        for (const OffScreenCandidate& candidate : offScreen)
        {
            const LightSphere& sphere = spheres[size_t(candidate.sphere)];
            if (sphere.light->GetType() != types[t])
                continue;
            out.lights.emplace_back();
            SetupActiveLight(sphere, Rectf(0, 0, 0, 0), false, candidate.fade, view, parameters, data, shadowsPossible,
                             out.lights.back());
            ++*offScreenCounts[t];
        }
}

void CullActiveLightsForRenderer(const ActiveLights& lights, const LightCullRenderer& renderer, bool dualLightmaps,
                                 std::vector<int>& out)
{
    // Directional lights have no volume to test, so the layer mask and the lightmap rule decide
    // alone.
    const int directionalEnd = lights.directionalCount;
    for (int i = 0; i < directionalEnd; ++i)
    {
        const ActiveLight& a = lights.lights[size_t(i)];
        if ((a.cullingMask & renderer.layerMask) != 0 && PassesLightmapRule(a, renderer.bakedLit, dualLightmaps))
            out.push_back(i);
    }
    const int total = int(lights.lights.size());
    for (int i = directionalEnd; i < total; ++i)
    {
        const ActiveLight& a = lights.lights[size_t(i)];
        // The cheap checks and the world box overlap come first, sparing most work of the exact
        // volume tests below. The onScreen flag isn't consulted, so off-screen lights can reach a
        // renderer too.
        if (!PassesLightmapRule(a, renderer.bakedLit, dualLightmaps) || (a.cullingMask & renderer.layerMask) == 0 ||
            !AABBOverlapsStrict(renderer.worldBounds, a.bounds))
            continue;
        const bool hit = a.type == kLightSpot ? IsSpotLightCulledForRenderer(a, renderer)
                                              : IsPointLightCulledForRenderer(a, renderer);
        if (hit)
            out.push_back(i);
    }
}
