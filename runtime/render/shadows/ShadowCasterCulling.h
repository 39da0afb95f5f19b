// Which renderers cast shadows for one light and one camera: the planes that
// bound the region from which a shadow can reach the camera's shadowed view,
// the scene cull through them, the per-light filters, and the draw lists (one
// item per casting entry, one draw per material slot with a caster pass).
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/RendererScene.h"

#include <cstdint>

class Light;
class Shader;
struct SceneCullSetup;
struct ShadowCullData;
struct ShadowLightFrame;
struct ShadowSplit;
namespace Qorta
{
class Material;
}

constexpr int kMaxShadowCasterPlanes = 10;

struct ShadowCasterPlanes
{
    Plane planes[kMaxShadowCasterPlanes];
    int count = 0;
};

struct ShadowCasterFilter
{
    const ShadowCullData* data = nullptr;
    bool skipLightmapped = false;
    uint32_t layerMask = 0;
};

struct ShadowCasterItem
{
    const SceneNode* node = nullptr;
    const AABB* worldAABB = nullptr;
    int firstDraw = 0;
    int endDraw = 0;
    uint32_t splitMask = 1;
};

struct ShadowCasterDraw
{
    int subsetIndex = 0;
    int subShaderIndex = 0;
    Shader* shader = nullptr;
    Qorta::Material* material = nullptr;
};

typedef DynamicArray<ShadowCasterItem> ShadowCasterItems;
typedef DynamicArray<ShadowCasterDraw> ShadowCasterDraws;

// lightVector: the direction of a directional light, else its position.
// skip[i] keeps frustum plane i (left, right, bottom, top, near, far) and
// its silhouettes out of the output.
void BuildShadowCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& inverseViewProjection,
                                 const Vector3f& cameraPosition, float nearFraction, float farFraction, int lightType,
                                 const Vector3f& lightVector, ShadowCasterPlanes& out, const bool skip[6]);
// The plane through the frustum edge shared by planes a and b (its ends
// where plane c cuts it) and the light; false when the light runs along it.
bool MakeShadowSilhouettePlane(const Plane frustum[6], const Matrix4x4f& inverseViewProjection,
                               const Vector3f& cameraPosition, float nearFraction, float farFraction, int a, int b,
                               int c, int lightType, const Vector3f& lightVector, Plane& out);

// Five index lists with room for the set-up's five entry lists (temporary
// memory); free them with FreeShadowNodeLists.
void InitShadowNodeLists(const SceneCullSetup& setup, IndexList lists[5]);
void FreeShadowNodeLists(IndexList lists[5]);

bool PassesShadowCasterFilters(const ShadowCasterFilter& filter, const SceneNode& node, const AABB& box);
void CullShadowCasters(const Light& light, const ShadowLightFrame& frame, const ShadowCullData& data,
                       bool skipLightmapped, IndexList lists[5]);
// Appends the items and draws of the culled entries; grows casterBounds by
// the entries the camera sees (directional lights only).
void CollectShadowCasters(const Light& light, const ShadowCullData& data, const IndexList lists[5],
                          MinMaxAABB& casterBounds, ShadowCasterItems& items, ShadowCasterDraws& draws);
// Gives each item the mask of the fitted splits it can throw a shadow into.
void AssignShadowCasterSplits(ShadowCasterItems& items, const ShadowSplit* splits, int splitCount,
                              const ShadowLightFrame& frame, const ShadowCullData& data, int projectionMode);
