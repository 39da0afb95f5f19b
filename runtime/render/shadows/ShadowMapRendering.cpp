// Shadow map rendering: size, format and budget, the pooled target, caster
// culling and collection, then the light's views by light type.
#include "runtime/render/shadows/ShadowMapRendering.h"

#include "runtime/gfx/CachedShaderNames.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/Camera.h"
#include "platform/ios/KeptScratch.h"
#include "runtime/render/RendererScene.h"
#include "runtime/render/SceneCulling.h"
#include "runtime/render/TargetClearing.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/shadows/ScreenSpaceShadows.h"
#include "runtime/render/shadows/ShadowCascades.h"
#include "runtime/render/shadows/ShadowCasterCulling.h"
#include "runtime/render/shadows/ShadowCasterDrawing.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/render/shadows/ShadowMath.h"
#include "runtime/scene/object/Object.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Every back end of this program lacks the screen-space shadow capability.
constexpr bool kDeviceHasScreenSpaceShadows = false;

// Point-light cube faces: the rows of each world-to-face rotation.
const float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Null when there are no quality settings; RenderShadowMap then falls back to the close fit
// projection.
const QualitySetting* CurrentShadowQuality()
{
    QualitySettings* quality = QualitySettingsPointer();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

const CachedPropertyName kLightShadowBias("qorta_LightShadowBias");
const CachedPropertyName kLightPositionRange("_LightPositionRange");
const CachedPropertyName kShadowProjectionParams("_ShadowProjectionParams");

// The near plane goes in y and the far plane in z. It has to be set again for each view whose
// planes differ, before that view's casters are drawn.
void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
    {
        const float value[4] = {0.0f, nearPlane, farPlane, 0.0f};
        sheet->SetVectorProperty(kShadowProjectionParams.Get(), value);
    }
}

// White and depth 1 are what a texel keeps when no caster covers it, the farthest value a depth
// can have.
void ClearShadowTarget()
{
    ClearActiveTarget(kClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
}

// Looks the ID up and compares addresses without reading through the pointer, which may be
// dangling by then. The ID must therefore have been taken while the object was alive.
bool IsLiveObject(const Object* object, int instanceID)
{
    return Object::InstanceIDToObjectNoLock(instanceID) == object;
}

// A box with a negative extent, an infinity or a NaN counts as empty. An extent of zero does not,
// so a flat receiver still gets its shadows.
bool IsEmptyBox(const AABB& box)
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(box.m_Center[a]) || !std::isfinite(box.m_Extent[a]) || box.m_Extent[a] < 0.0f)
            return true;
    return false;
}

// The render loops' form of the call.
RenderTexture* RenderShadowMapSlot(ShadowCascadeInfo& info, const ActiveLight& light, const AABB& receivers,
                                   bool excludeLightmapped, Matrix4x4f matrices[4])
{
    return RenderShadowMap(info, light, receivers, excludeLightmapped, matrices);
}

// Reads the split spheres out of info, so it must be given the same info that RenderShadowMap
// filled for this light.
void SetCascadeShadowParamsSlot(const ShadowCascadeInfo& info, const Matrix4x4f matrices[4])
{
    SetCascadeShadowParams(matrices, info.splitDistances, info.splitSpheres);
}

// Draws the casters six times, once per cube face, overwriting each item's splitMask for the face
// at hand. After the call the masks describe the last face only.
void RenderPointLightFaces(RenderTexture& texture, const Light& light, const ShadowLightFrame& frame,
                           ShadowCasterItems& items, const ShadowCasterDraws& draws, const ShadowCullData& data)
{
    GfxDevice& device = CurrentGfxDevice();
    const float range = light.GetRange();
    const Vector3f& p = frame.position;
    // The w component carries the inverse range, or 0 for a light without range, so no division by
    // zero takes place.
    SetBuiltinVectorByName(device.GetBuiltinParamValues(), kLightPositionRange,
                           Vector4f(p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 0.0f));
    // The near plane shrinks with small lights: range 10 gives 0.01, range 0.5 gives 0.005. The
    // far plane lies one percent beyond the range, 10.1 for range 10.
    const float nearPlane = std::min(0.01f, 0.01f * range);
    const float farPlane = 1.01f * range;
    Matrix4x4f projection;
    // Ninety degrees at an aspect of 1 makes the six faces meet without gaps.
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    // The face views are rotations where the engine's cameras mirror z:
    // without reversed winding the casters' culled faces would swap, and a
    // receiver would find its own lit side in the map.
    device.SetRevertBackfacing(true);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&texture, 0, face, kShadowTargetFlags);
        ClearShadowTarget();
        const float(*rows)[3] = kCubeFaceRows[face];
        Matrix4x4f rotation;
        rotation.SetBasisRows(Vector3f(rows[0][0], rows[0][1], rows[0][2]), Vector3f(rows[1][0], rows[1][1], rows[1][2]),
                              Vector3f(rows[2][0], rows[2][1], rows[2][2]));
        // The world is first moved so that the light sits at the origin and then rotated; the
        // other order would rotate around the world's origin.
        const Matrix4x4f view = ShadowMatrixProduct(rotation, Matrix4x4f::FromTranslation(p * -1.0f));
        device.AssignProjectionMatrix(projection.m_Data);
        device.AssignViewMatrix(view.m_Data);
        UpdateCameraWorldClipPlanes(device);
        SetShadowProjectionParams(nearPlane, farPlane);
        Plane planes[6];
        ExtractFrustumPlanesFromMatrix(ShadowMatrixProduct(projection, view), planes);
        // Mask 15 selects the first four planes, the sides of the face's pyramid. Near and far are
        // left out, and a caster that crosses a side plane is drawn into each face it touches.
        for (ShadowCasterItem& item : items)
            item.splitMask = IntersectAABBPlaneMask(*item.worldAABB, planes, 15) ? 1u : 0u;
        // Each face is drawn as region 0, which matches the mask values of 1 and 0 set just above.
        DrawShadowCasters(0, items.data(), int(items.size()), draws.data(), int(draws.size()), data);
    }
    // A camera drawing a cube face keeps its reversed winding.
    device.SetRevertBackfacing(data.camera != nullptr && data.camera->GetCurrentCubeFace() >= 0);
}

// One view covers the whole map, so unlike the other light types the items are not changed here.
void RenderSpotLight(RenderTexture& texture, const Light& light, const ShadowLightFrame& frame,
                     const ShadowCasterItems& items, const ShadowCasterDraws& draws, const ShadowCullData& data,
                     Matrix4x4f matrices[4])
{
    GfxDevice& device = CurrentGfxDevice();
    RenderTexture::SetActive(&texture, 0, -1, kShadowTargetFlags);
    ClearShadowTarget();
    const Matrix4x4f view = ShadowMatrixProduct(ShadowFlipZ(), frame.worldToLocalNoScale);
    const float range = light.GetRange();
    // The near plane is a fixed share of the range, 0.4 for a range of 10, so the ratio of far to
    // near stays 25 for any light.
    const float nearPlane = 0.04f * range;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetSpotCotangent(), nearPlane, range);
    device.AssignProjectionMatrix(projection.m_Data);
    device.AssignViewMatrix(view.m_Data);
    UpdateCameraWorldClipPlanes(device);
    SetBuiltinVectorByName(device.GetBuiltinParamValues(), kLightShadowBias,
                           Vector4f(light.GetShadowSettings().m_Bias, 0, 0, 0));
    // Read from right to left: world to light view, view to clip space, then clip space to texture
    // lookup coordinates.
    matrices[0] = ShadowMatrixProduct(ShadowTextureBiasMatrix(), ShadowMatrixProduct(projection, view));
    SetShadowProjectionParams(nearPlane, range);
    // Region 0 matches the splitMask of 1 that an item starts with.
    DrawShadowCasters(0, items.data(), int(items.size()), draws.data(), int(draws.size()), data);
}

// Works in two passes: the first fits all splits, the second draws them. The casters' masks need
// the complete set of fitted splits, so they are assigned in between.
void RenderDirectionalSplits(RenderTexture& texture, const Light& light, const ShadowLightFrame& frame,
                             ShadowCasterItems& items, const ShadowCasterDraws& draws, ShadowCascadeInfo& info,
                             const MinMaxAABB& receivers, const MinMaxAABB& casters, int projectionMode,
                             Matrix4x4f matrices[4])
{
    GfxDevice& device = CurrentGfxDevice();
    RenderTexture::SetActive(&texture, 0, -1, kShadowTargetFlags);
    ClearShadowTarget();
    const int n = info.cascadeCount;
    int columns = 1, rows = 1;
    ShadowSplitGrid(n, columns, rows);
    // Whole texels per tile; a remainder of the division stays unused at the right or top edge.
    const int tileWidth = texture.GetWidth() / columns;
    const int tileHeight = texture.GetHeight() / rows;
    ShadowSplit splits[4];
    for (int s = 0; s < n; ++s)
    {
        FitShadowSplit(info, frame, receivers, casters, tileWidth, tileHeight, s, projectionMode, splits[s]);
        matrices[s] = splits[s].worldToShadow;
        const Vector3f& c = splits[s].sphereCenter;
        const float r = splits[s].sphereRadius;
        info.splitSpheres[s][0] = c.x;
        info.splitSpheres[s][1] = c.y;
        info.splitSpheres[s][2] = c.z;
        // The radius is stored squared, so it can be compared with a squared distance without a
        // root.
        info.splitSpheres[s][3] = r * r;
    }
    AssignShadowCasterSplits(items, splits, n, frame, info, projectionMode);
    for (int s = 0; s < n; ++s)
    {
        const ShadowSplit& split = splits[s];
        if (!split.fitted)
        {
            // Replaces the matrix stored by the fitting loop. The tile of such a split keeps its
            // cleared depth, as nothing is drawn into it.
            matrices[s] = Matrix4x4f();
            continue;
        }
        // Tiles fill row by row: with two columns, split 3 lands in column 1 of row 1.
        const int column = s % columns, row = s / columns;
        device.AssignProjectionMatrix(split.projection.m_Data);
        device.AssignViewMatrix(split.view.m_Data);
        UpdateCameraWorldClipPlanes(device);
        // The projection is read back because the device may hold it in a different form from the
        // one assigned, and the bias must match what is really used.
        Matrix4x4f deviceProjection;
        device.ReadDeviceProjectionMatrix(deviceProjection.m_Data);
        // Multiplying by the projection's z scale turns the bias into depth units of this split,
        // whose depth range can differ from its neighbours'.
        SetBuiltinVectorByName(device.GetBuiltinParamValues(), kLightShadowBias,
                               Vector4f(-light.GetShadowSettings().m_Bias * deviceProjection.Get(2, 2), 1, 0, 0));
        SetShadowProjectionParams(split.lightNear, split.lightFar);
        Matrix4x4f tile;
        tile.Get(0, 0) = 1.0f / float(columns);
        tile.Get(1, 1) = 1.0f / float(rows);
        tile.Get(0, 3) = float(column) / float(columns);
        tile.Get(1, 3) = float(row) / float(rows);
        // The split's own matrix covers 0..1 and the tile matrix squeezes that into its part of
        // the map. In column 1 of two, an x of 0.5 becomes 0.5 * 0.5 + 0.5 = 0.75.
        matrices[s] = ShadowMatrixProduct(tile, split.worldToShadow);
        const int x = column * tileWidth, y = row * tileHeight;
        // One split keeps a one-texel border at the cleared depth, so that
        // lookups past the map's edge read as unshadowed.
        if (n == 1)
            device.AssignViewport(x + 1, y + 1, tileWidth - 2, tileHeight - 2);
        else
            device.AssignViewport(x, y, tileWidth, tileHeight);
        // The region number is the split's index, so only items with bit s in their mask are
        // drawn.
        DrawShadowCasters(s, items.data(), int(items.size()), draws.data(), int(draws.size()), info);
    }
}

// A shadow map's caster lists, kept between maps (one set a nesting depth:
// the casters' scripts, told they became visible, may render another camera's
// shadows).
struct ShadowCasterScratch
{
    ShadowCasterItems items{kMemRenderer};
    ShadowCasterDraws draws{kMemRenderer};
    std::vector<int> listStorage[kSceneCullListCount];
};

// Holds one scratch set for the length of a shadow map. The lists are emptied when the lease is
// taken, so entries left by an earlier map are never seen, while the storage can be used again.
class ShadowCasterScratchLease
{
public:
    ShadowCasterScratchLease()
    {
        m_Scratch->items.clear();
        m_Scratch->draws.clear();
    }

    ShadowCasterScratch& operator*() const { return *m_Scratch; }

    // Empty lists with room for each entry list of the set-up.
    void InitLists(const SceneCullSetup& setup, IndexList lists[kSceneCullListCount]) const
    {
        for (int l = 0; l < kSceneCullListCount; ++l)
        {
            std::vector<int>& storage = m_Scratch->listStorage[l];
            // A negative count is taken as zero; converted to size_t it would ask for an enormous
            // block.
            storage.resize(size_t(std::max(setup.lists[l].count, 0)));
            // The list starts with size 0 and the storage's size as its capacity. It points into
            // the scratch, so it is valid only while the lease lives and the storage is not
            // resized.
            lists[l] = {storage.empty() ? nullptr : storage.data(), 0, int(storage.size())};
        }
    }

private:
    KeptScratchLease<ShadowCasterScratch> m_Scratch;
};
} // namespace

// Rounds up: 5 becomes 8 and 8 stays 8, while zero and negative values give 0. It stops at 2^30,
// because one more shift would overflow an int; larger inputs return 2^30 as well.
int ShadowNextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

// Estimates how many pixels the light covers on screen, rounds up to a power of two, applies the
// shift and clamps by light type. A directional light on a view 1000 wide gives 3800, then 4096,
// and with a shift of 2 it gets 1024.
int ShadowMapSizeFor(int lightType, float viewportWidth, float viewportHeight, float rectWidth, float rectHeight,
                     int shift)
{
    const GfxCaps& caps = GetGfxCaps();
    const bool bigMemory = caps.graphicsMemoryMB >= 480.0f;
    // Without a device the texture size limit from the capabilities stands in for the device's
    // own.
    const int maxRenderTexture = HasCurrentGfxDevice() ? CurrentGfxDevice().GetMaxRenderTextureSize()
                                                       : caps.maxTextureSize;
    // A positive shift makes the map smaller, a negative one up to eight times larger. The left
    // shift runs in 64 bits and is capped at 2^30, since 2^30 shifted by 3 does not fit an int.
    const auto shifted = [shift](int v) {
        const int p = ShadowNextPowerOfTwo(v);
        return shift >= 0 ? p >> std::min(shift, 30)
                          : int(std::min<int64_t>(int64_t(p) << std::min(-shift, 3), int64_t(1) << 30));
    };
    // The minimum is tested first, so a size shifted down to 0 still yields a usable map.
    const auto clampSize = [](int size, int minimum, int maximum) {
        return size < minimum ? minimum : std::min(size, maximum);
    };
    // Pixel counts as whole numbers: a screen too large for an int (or a
    // rectangle that is not a number) would not convert; the largest power
    // of two is far above every cap anyway.
    const auto pixels = [](float v) { return v >= 1073741824.0f ? 1 << 30 : v > 0.0f ? int(v) : 0; };
    switch (lightType)
    {
    case kLightDirectional:
    {
        const int m = pixels(std::max(viewportWidth, viewportHeight));
        return clampSize(shifted(pixels(float(m) * 3.8f)), 32, std::min(bigMemory ? 4096 : 2048, maxRenderTexture));
    }
    case kLightSpot:
    {
        // The rectangle is a share of the viewport. A quarter of a view 1024 wide gives 512 here,
        // and 256 for a point light, which has no factor of 2 but six faces to fill.
        const int v = pixels(2.0f * std::max(rectWidth * viewportWidth, rectHeight * viewportHeight));
        return clampSize(shifted(v), 16, std::min(bigMemory ? 2048 : 1024, maxRenderTexture));
    }
    case kLightPoint:
    {
        const int v = pixels(std::max(rectWidth * viewportWidth, rectHeight * viewportHeight));
        // Cube maps have a size limit of their own, so the render texture limit is not used here.
        return clampSize(shifted(v), 16, std::min(bigMemory ? 1024 : 512, caps.maxCubeMapSize));
    }
    default:
        // Other light types get a fixed size, without shift or clamp.
        return 128;
    }
}

// Allows one map 30 percent of the graphics memory not yet in use: with 512 MB in total and 112 MB
// taken, about 122880 KB. The result is negative when more is in use than the device reports, and
// then no map fits.
int64_t ShadowMapBudgetKB()
{
    int64_t usedBytes = 0;
    if (HasCurrentGfxDevice())
    {
        const GfxDeviceStats& stats = CurrentGfxDevice().GetFrameStats();
        usedBytes = stats.m_ScreenBytes + stats.m_RenderTextureBytes;
    }
    const double freeKB = double(GetGfxCaps().graphicsMemoryMB) * 1024.0 - double(usedBytes / 1024);
    return int64_t(freeKB * 0.3);
}

// Halves both sides until the estimate is below the budget. The sides are changed even when it
// returns false, so they are only meaningful on success.
bool FitShadowMapToBudget(int& width, int& height, int format, bool cube, int64_t budgetKB)
{
    for (;;)
    {
        const int bytes = EstimateRenderTextureMemory(width, height, 1, format, kDepthFormat16,
                                                      cube ? kTexDimCube : kTexDim2D, false, 1);
        if (bytes / 1024 < budgetKB)
            break;
        // Taken before the halving. A side below 10 becomes 4 or less, so leaving the loop this
        // way ends in false; a map of 16 that is too big is tried at 8 and then given up.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last)
            break;
    }
    return width >= 5 && height >= 5;
}

// Returns the filled shadow map, or null when there is nothing to draw or no room for it. On
// success the texture is not given back to the pool here, so that is left to the caller; failures
// after the acquire release it. The light's matrices and the cascade fields of info are written
// along the way, and may have changed even when the result is null.
RenderTexture* RenderShadowMap(ShadowCascadeInfo& info, const ActiveLight& active, const AABB& receiverBounds,
                               bool excludeLightmapped, Matrix4x4f matrices[4])
{
    if (active.light == nullptr || info.sceneCullSetup == nullptr || !HasCurrentGfxDevice() ||
        IsEmptyBox(receiverBounds))
        return nullptr;
    const Light& light = *active.light;
    const GfxCaps& caps = GetGfxCaps();
    const QualitySetting* quality = CurrentShadowQuality();
    const int projectionMode = quality != nullptr ? quality->shadowProjection : kShadowProjectionCloseFit;
    const int type = light.GetType();
    const MinMaxAABB receivers(receiverBounds.GetMin(), receiverBounds.GetMax());

    // A light's own level comes from its file unchecked; the sizes use
    // shifts of -3..30 only, so clamp before the subtraction can overflow.
    info.resolutionShift = int(std::clamp<int64_t>(3 - int64_t(light.GetShadowResolution()), -3, 30));
    const float cameraNear = info.camera != nullptr ? info.camera->GetNear() : info.projectionNear;
    const bool perspective = info.camera == nullptr || !info.camera->GetOrthographic();
    // The constant is false, so one cascade is requested whatever the quality level says.
    const int wantedCascades = kDeviceHasScreenSpaceShadows && quality != nullptr ? quality->shadowCascades : 1;
    SetupShadowSplits(info, type == kLightDirectional && perspective, wantedCascades, cameraNear);
    for (auto& sphere : info.splitSpheres)
    {
        sphere[0] = sphere[1] = sphere[2] = 0.0f;
        // A squared distance is never below minus infinity, so a sphere left in this state
        // contains no point. Directional lights overwrite the ones they use.
        sphere[3] = -std::numeric_limits<float>::infinity();
    }
    // Matrices of unused cascades are zeroed, so nothing from an earlier light remains in them.
    for (int i = info.cascadeCount; i < 4; ++i)
        std::fill(matrices[i].m_Data, matrices[i].m_Data + 16, 0.0f);

    int width = ShadowMapSizeFor(type, info.viewportWidth, info.viewportHeight, active.screenRect.width,
                                 active.screenRect.height, info.resolutionShift);
    int height = width;
    const bool cube = type == kLightPoint;
    // Cube maps keep this colour format; the other light types switch to a depth or shadow format
    // below.
    int format = kRTFormatARGB32;
    if (cube)
    {
        if (!caps.hasRenderToCubeMap)
            return nullptr;
    }
    else
    {
        format = caps.hasShadowSamplers ? kRTFormatShadowMap : kRTFormatDepth;
        // Two cascades need only half the area of a square map, so the height is halved.
        if (info.cascadeCount == 2)
            height = width / 2;
    }
    // May shrink width and height, so it must run before the texture is acquired with them.
    if (!FitShadowMapToBudget(width, height, format, cube, ShadowMapBudgetKB()))
        return nullptr;

    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture =
        pool->Acquire(width, height, kDepthFormat16, format, cube ? kTempRTCubeMap : 0u, kTempRTReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    // Filtering needs the shadow map format and, as the constant is false, a light of shadow type
    // 2. Plain depth is not filtered, because averaged depths are not the result of a comparison.
    const bool filtered = format == kRTFormatShadowMap && (kDeviceHasScreenSpaceShadows || light.GetShadowType() == 2);
    texture->AccessSettings().m_FilterMode = filtered ? 1 : 0;
    texture->PushSamplingSettings();
    // A texture from the pool may already exist on the device, in which case it is not created
    // again.
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->Release(texture);
        return nullptr;
    }

    const ShadowLightFrame frame = ShadowLightFrameOf(light);
    MinMaxAABB casters;
    // Must stay in scope until drawing ends, since items, draws and lists all live in its storage.
    const ShadowCasterScratchLease scratch;
    ShadowCasterItems& items = (*scratch).items;
    ShadowCasterDraws& draws = (*scratch).draws;
    IndexList lists[kSceneCullListCount];
    scratch.InitLists(*info.sceneCullSetup, lists);
    CullShadowCasters(light, frame, info, excludeLightmapped, lists);
    // The IDs are read before the scripts are notified, because afterwards the objects may no
    // longer be there to ask.
    const int lightID = light.GetInstanceID();
    const int cameraID = info.camera != nullptr ? info.camera->GetInstanceID() : 0;
    // Comes before the collection, so that changes the scripts make to their renderers are seen by
    // it.
    if (RendererScene* scene = RendererSceneInstance())
        scene->NotifyVisible(lists[0], lists[1]);
    // The casters' scripts heard that they became visible and may have
    // destroyed the light or the camera there: then nothing is drawn.
    const bool survived =
        IsLiveObject(&light, lightID) && (info.camera == nullptr || IsLiveObject(info.camera, cameraID));
    if (survived)
        CollectShadowCasters(light, info, lists, casters, items, draws);
    // This exit also serves a destroyed light or camera: nothing was collected then, so the items
    // are still empty from the lease.
    if (items.size() == 0)
    {
        pool->Release(texture);
        return nullptr;
    }

    GfxDevice& device = CurrentGfxDevice();
    const bool wireframe = device.GetWireframe();
    // Wireframe is turned off for the map, as casters drawn as lines would let light through their
    // faces. The previous state returns after drawing.
    device.SetWireframe(false);
    // The bounds grow only from casters the camera sees, and only for directional lights. If all
    // casters are out of view, the splits are fitted with the receivers' box instead of an empty
    // one.
    if (MinMaxAABBIsEmpty(casters))
        casters = receivers;

    switch (type)
    {
    case kLightPoint:
        RenderPointLightFaces(*texture, light, frame, items, draws, info);
        break;
    case kLightSpot:
        RenderSpotLight(*texture, light, frame, items, draws, info, matrices);
        break;
    // Any type other than point and spot is drawn as directional.
    default:
        RenderDirectionalSplits(*texture, light, frame, items, draws, info, receivers, casters, projectionMode,
                                matrices);
        break;
    }
    device.SetWireframe(wireframe);
    return texture;
}

// Fills only slots that are still null, so functions installed earlier stay in place and calling
// this again changes nothing.
void InstallShadowMapSlots()
{
    ShadowMapSlots& slots = GetShadowMapSlots();
    if (slots.RenderShadowMap == nullptr)
        slots.RenderShadowMap = RenderShadowMapSlot;
    if (slots.SetCascadeShadowParams == nullptr)
        slots.SetCascadeShadowParams = SetCascadeShadowParamsSlot;
    if (slots.BlurScreenSpaceShadows == nullptr)
        slots.BlurScreenSpaceShadows = BlurScreenSpaceShadows;
}
