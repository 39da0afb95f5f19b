// The terrain pass of each camera and the terrain questions of other modules.
#include "runtime/terrain/TerrainManager.h"

#include "runtime/render/Camera.h"
#include "runtime/shaders/Material.h"
#include "runtime/terrain/Heightmap.h"
#include "runtime/terrain/SplatDatabase.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainInstance.h"
#include "runtime/terrain/DetailRenderer.h"
#include "runtime/terrain/TerrainRenderer.h"
#include "runtime/terrain/TreeRenderer.h"
#include "runtime/render/lights/Light.h"

#include <algorithm>

namespace
{
// Runs the terrain pass for the current camera and answers height, size and physics questions
// about terrains for other modules. Instances enter and leave m_Terrains through
// AddTerrainAndSetActive and RemoveTerrain. CullAllTerrains picks the visible ones, refreshes
// their renderer sets and levels of detail, links neighbouring renderers, evens out their levels
// and then draws; each of these steps needs the one before it finished for all visible terrains.
// gManager owns the single manager, which others reach through ITerrainManagerInstance.
TerrainManager* gManager = nullptr;

bool Sees(uint32_t mask, const TerrainInstance& terrain) { return (mask & (1u << (terrain.GetLayer() & 31))) != 0; }
} // namespace

void CreateTerrainManager()
{
    // A second call keeps the existing manager and its list of terrains.
    if (gManager != nullptr)
        return;
    gManager = new TerrainManager();
    SetITerrainManagerInstance(gManager);
}

void DestroyTerrainManager()
{
    // Unpublished before the delete, so terrains disabled or destroyed later find no manager
    // rather than a dangling one. A different manager published meanwhile is left in place.
    if (ITerrainManagerInstance() == gManager)
        SetITerrainManagerInstance(nullptr);
    delete gManager;
    gManager = nullptr;
    TreeRenderer::ReleaseRetiredRenderers(true);
}

qphys::HeightField* TerrainManager::GetHeightfield(Heightmap& heightmap) { return heightmap.GetPhysicsHeightField(); }

int TerrainManager::GetDefaultMaterialIndex(const Heightmap& heightmap) { return heightmap.GetPhysicsMaterialIndex(); }

Vector3f TerrainManager::GetTerrainSize(const Heightmap& heightmap)
{
    const Vector3f& scale = heightmap.GetScale();
    // There is one interval fewer than samples: 129 samples spaced 4 apart span 512. The y scale
    // is taken as the full height and is not multiplied.
    return Vector3f(scale.x * float(heightmap.GetWidth() - 1), scale.y, scale.z * float(heightmap.GetHeight() - 1));
}

bool TerrainManager::GetInterpolatedHeight(Object* object, const Vector3f& position, const Vector3f& point,
                                           float& height)
{
    // The class check is what makes the cast below valid. On each false return the caller's height
    // stays untouched.
    if (object == nullptr || !object->IsDerivedFrom(kClassTerrainData))
        return false;
    const Heightmap& heightmap = static_cast<TerrainData*>(object)->GetHeightmap();
    const Vector3f& scale = heightmap.GetScale();
    const float u = (point.x - position.x) / (scale.x * float(heightmap.GetWidth() - 1));
    // Written so that NaN (a zero size or a NaN point) is outside too.
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const float v = (point.z - position.z) / (scale.z * float(heightmap.GetHeight() - 1));
    if (!(v >= 0.0f && v <= 1.0f))
        return false;
    // Adds the terrain's y and so returns a world height, unlike TerrainInstance::SampleHeight.
    height = position.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::AddTerrainAndSetActive(TerrainInstance* instance)
{
    if (instance == nullptr)
        return;
    // Enabling a terrain twice must not list it twice, or it would be drawn twice; it becomes the
    // active one either way.
    if (std::find(m_Terrains.begin(), m_Terrains.end(), instance) == m_Terrains.end())
        m_Terrains.push_back(instance);
    m_ActiveTerrain = instance;
}

void TerrainManager::RemoveTerrain(TerrainInstance* instance)
{
    m_Terrains.erase(std::remove(m_Terrains.begin(), m_Terrains.end(), instance), m_Terrains.end());
    // A pass may be walking the visible list: the entry is emptied, not removed.
    std::replace(m_Visible.begin(), m_Visible.end(), instance, static_cast<TerrainInstance*>(nullptr));
    // No other terrain takes over: there is no active one until the next AddTerrainAndSetActive.
    if (m_ActiveTerrain == instance)
        m_ActiveTerrain = nullptr;
}

void TerrainManager::SetLightmapIndexOfAllTerrains(int index)
{
    for (TerrainInstance* terrain : m_Terrains)
        terrain->SetLightmapIndex(index);
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (TerrainInstance* terrain : m_Terrains)
    {
        // The pointers are gathered first, so the walk over the sets is finished before any
        // renderer is unloaded.
        std::vector<TerrainRenderer*> renderers;
        for (const TerrainRendererSet& set : terrain->GetRendererSets())
            renderers.push_back(set.terrain.get());
        for (TerrainRenderer* renderer : renderers)
            renderer->UnloadFromGfxDevice();
    }
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (TerrainInstance* terrain : m_Terrains)
        for (const TerrainRendererSet& set : terrain->GetRendererSets())
            set.terrain->ReloadToGfxDevice();
}

namespace
{
// Trees are lit by the directional lights.
const int kTerrainTreeLightType = 1;
} // namespace

void TerrainManager::CollectTreeRenderers(std::vector<AABB>& bounds, std::vector<SceneNode>& nodes)
{
    for (TerrainInstance* terrain : m_Terrains)
    {
        // The distance test is negated so that NaN skips the terrain too.
        if ((terrain->editorRenderFlags & 2) == 0 || !terrain->drawTreesAndFoliage || !(terrain->treeDistance > 0.001f))
            continue;
        // May build the set, and returns null when the current camera does not see the terrain's
        // layer.
        TerrainRendererSet* set = terrain->GetOrCreateRendererSet();
        if (set != nullptr && set->tree)
            set->tree->CollectTreeRenderers(bounds, nodes);
    }
}

void TerrainManager::CullAllTerrains(uint32_t cullingMask)
{
    // No cull of an earlier frame is still drawing.
    TreeRenderer::ReleaseRetiredRenderers(false);
    Camera* camera = TerrainCurrentCamera();
    // Emptied before the early return, so terrains of the previous camera do not linger.
    m_Visible.clear();
    if (camera == nullptr)
        return;
    // By index: nothing here should disable a terrain, but a list that
    // changed under the walk is then only walked to its new end.
    for (size_t i = 0; i < m_Terrains.size(); ++i)
    {
        TerrainInstance* terrain = m_Terrains[i];
        // This tests the mask passed in, while GetOrCreateRendererSet tests the camera's own.
        // Where they differ, a listed terrain can have no set, hence the null checks below.
        if (!Sees(cullingMask, *terrain))
            continue;
        m_Visible.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // Renderers keep the position they were made with, so a move discards them and the new
        // sets start at the new place.
        if (!(position == terrain->position))
        {
            terrain->position = position;
            terrain->Flush();
        }
        // Unused sets go first, so no pending work is spent on them. A set is made last, from data
        // that is already current.
        terrain->CollectGarbageRenderers();
        terrain->ApplyPendingChanges();
        TerrainRendererSet* set = terrain->GetOrCreateRendererSet();
        if (set == nullptr)
            continue;
        if (TerrainData* data = terrain->terrainData.Resolve())
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        // Bit 1 stands for the ground. When it is the sole bit, the basemap distance becomes the
        // largest float instead of the terrain's own setting.
        if ((terrain->editorRenderFlags & 1) != 0)
            set->terrain->SetupLOD(*camera, terrain->heightmapMaximumLOD, terrain->heightmapPixelError,
                                   terrain->editorRenderFlags == 1 ? 3.4028235e38f : terrain->basemapDistance);
    }
    const auto rendererOf = [](TerrainInstance* instance) {
        return instance != nullptr ? instance->FindTerrainRenderer() : nullptr;
    };
    // A separate loop, because a neighbour later in the list has no renderer until the first loop
    // has reached it. Links are set again on each pass, since a flush may have replaced the
    // renderers; a neighbour this camera has no set for counts as null.
    for (TerrainInstance* terrain : m_Visible)
        if (terrain != nullptr && (terrain->editorRenderFlags & 1) != 0)
            if (TerrainRenderer* renderer = terrain->FindTerrainRenderer())
                renderer->SetNeighbors(rendererOf(terrain->GetNeighbor(0)), rendererOf(terrain->GetNeighbor(1)),
                                       rendererOf(terrain->GetNeighbor(2)), rendererOf(terrain->GetNeighbor(3)));
    // Waits until all links are set, as a renderer compares its levels with those of its
    // neighbours.
    for (TerrainInstance* terrain : m_Visible)
        if (terrain != nullptr && (terrain->editorRenderFlags & 1) != 0)
            if (TerrainRenderer* renderer = terrain->FindTerrainRenderer())
                renderer->EnforceNeighbourLevels();
    for (size_t i = 0; i < m_Visible.size(); ++i)
    {
        TerrainInstance* terrain = m_Visible[i];
        // Fetched again rather than kept from the first loop, since a flush or removal in between
        // would leave a stale pointer. Removed terrains show up here as null entries.
        TerrainRendererSet* set = terrain != nullptr ? terrain->GetOrCreateRendererSet() : nullptr;
        if (set == nullptr)
            continue;
        if ((terrain->editorRenderFlags & 1) != 0)
            set->terrain->Render(camera, terrain->GetLayer(), terrain->castShadows, terrain->materialTemplate.Resolve());
        // Bit 4 stands for details and bit 2 for trees. The default 7 draws everything, while 5
        // draws ground and details without trees.
        if ((terrain->editorRenderFlags & 4) != 0 && terrain->drawTreesAndFoliage &&
            terrain->detailObjectDistance > 0.001f && set->detail)
            set->detail->Render(camera, terrain->detailObjectDistance, terrain->GetLayer(),
                                terrain->GetDetailObjectDensity(), terrain->collectDetailPatches);
        if ((terrain->editorRenderFlags & 2) != 0 && terrain->drawTreesAndFoliage && terrain->treeDistance > 0.001f &&
            set->tree)
        {
            LightManager* lightManager = LightManagerInstance();
            if (lightManager != nullptr)
                lightManager->CollectLights(kTerrainTreeLightType, terrain->GetLayer(), m_TreeLights);
            else
                m_TreeLights.clear();
            set->tree->Render(*camera, m_TreeLights, terrain->treeBillboardDistance, terrain->treeDistance,
                              terrain->treeCrossFadeLength, terrain->treeMaximumFullLODCount, terrain->GetLayer());
        }
    }
}
