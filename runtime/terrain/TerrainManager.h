// TerrainManager: the terrain module behind ITerrainManager. It keeps the
// enabled terrains and the active one, runs each camera's terrain pass and
// answers height questions for physics and navigation.
#pragma once
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <vector>

class Light;

class TerrainManager : public ITerrainManager
{
public:
    qphys::HeightField* GetHeightfield(Heightmap& heightmap) override;
    int GetDefaultMaterialIndex(const Heightmap& heightmap) override;
    Vector3f GetTerrainSize(const Heightmap& heightmap) override;
    bool GetInterpolatedHeight(Object* object, const Vector3f& position, const Vector3f& point,
                               float& height) override;
    void CullAllTerrains(uint32_t cullingMask) override;
    void CollectTreeRenderers(std::vector<AABB>& bounds, std::vector<SceneNode>& nodes) override;
    void SetLightmapIndexOfAllTerrains(int index) override;
    void AddTerrainAndSetActive(TerrainInstance* instance) override;
    void RemoveTerrain(TerrainInstance* instance) override;
    TerrainInstance* GetActiveTerrain() override { return m_ActiveTerrain; }
    const std::vector<TerrainInstance*>& GetActiveTerrains() override { return m_Terrains; }
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;

private:
    std::vector<TerrainInstance*> m_Visible; // of the current pass; its storage kept between passes
    std::vector<Light*> m_TreeLights;        // the trees' lights of the terrain drawn; storage kept too
    std::vector<TerrainInstance*> m_Terrains;
    TerrainInstance* m_ActiveTerrain = nullptr;
};

// TerrainData's class initialise and clean-up: the manager's life.
void CreateTerrainManager();
void DestroyTerrainManager();
