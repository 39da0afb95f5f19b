// DetailRenderer: the grass and detail meshes of one terrain for one camera.
// It caches one mesh per detail patch and render mode, picks each frame the
// near and visible ones, and queues them as one-frame draws with the waving
// and billboard properties.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>
#include <map>
#include <memory>

class Camera;
class MaterialPropertyBlock;
class Mesh;
class TerrainData;
namespace Qorta
{
class Material;
}

struct DetailPatchRender
{
    Mesh* mesh = nullptr; // owned
    bool visible = false;
    bool empty = false;       // building gave no mesh
    bool initialised = false; // a build was attempted
    int lastUsedFrame = 0;
    int x = 0;
    int z = 0;
};

class DetailRenderer
{
public:
    static constexpr int kRenderModeCount = 3;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera* camera, float viewDistance, int layer, float density, bool collectPatches);
    DetailPatchRender& GetOrCreatePatch(int x, int z, int renderMode, float density);
    void ReloadAllDetails();
    // While the database's dirty marks are still set.
    void ReloadDirtyDetails();
    void Cleanup();
    void SetLightmapIndex(int index) { m_LightmapIndex = (uint8_t)index; }

    const std::map<int, DetailPatchRender>& GetPatches(int renderMode) const { return m_Patches[renderMode]; }
    Qorta::Material* GetMaterial(int renderMode) const;
    float GetWavePhase() const { return m_WavePhase; }
    int GetFrameCounter() const { return m_FrameCounter; }

private:
    void RemoveEntry(std::map<int, DetailPatchRender>& map, std::map<int, DetailPatchRender>::iterator entry);

    PPtr<Qorta::Material> m_Materials[kRenderModeCount];
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    uint8_t m_LightmapIndex;
    std::map<int, DetailPatchRender> m_Patches[kRenderModeCount];
    Vector3f m_Position;
    int m_FrameCounter = 0;
    float m_WavePhase = 0.0f;
    // Refilled for each mode every frame; each draw takes a copy.
    std::unique_ptr<MaterialPropertyBlock> m_Properties;
};
