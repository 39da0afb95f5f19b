// TerrainInstance: a terrain placed in a scene (the native side of the
// Terrain script): its render settings, the asset it draws, its neighbours,
// and one renderer set per camera that draws it. It turns the asset's change
// notices into work on those renderers and drops sets cameras stopped using.
#pragma once
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class DetailRenderer;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;
namespace Qorta
{
class GameObject;
class Material;
} // namespace Qorta

// The renderers of one camera. Members go in reverse order: trees, the
// patch renderer, details.
struct TerrainRendererSet
{
    TerrainRendererSet();
    ~TerrainRendererSet();
    TerrainRendererSet(TerrainRendererSet&&) noexcept;
    TerrainRendererSet& operator=(TerrainRendererSet&&) noexcept;

    PPtr<Camera> camera; // compared only; resolves to null once the camera is gone
    std::unique_ptr<DetailRenderer> detail;
    std::unique_ptr<TerrainRenderer> terrain;
    std::unique_ptr<TreeRenderer> tree;
    int lastUsedFrame = 0;
};

class TerrainInstance
{
public:
    // Sets unused for more frames than this are destroyed.
    static constexpr int kMaxUnusedFrames = 100;

    explicit TerrainInstance(Qorta::GameObject* gameObject);
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    Vector3f GetPosition() const;
    void OnEnable();
    void OnDisable();
    void Flush();
    void OnTerrainChanged(int flags);
    void ApplyPendingChanges();
    // The current camera's set, made when missing; null when the camera does
    // not see the terrain's layer or the asset is gone.
    TerrainRendererSet* GetOrCreateRendererSet();
    TerrainRenderer* FindTerrainRenderer();
    void CollectGarbageRenderers();
    void SetLightmapIndex(int index);
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    void ApplyDelayedHeightmapModification();
    // The terrain-space height under the world point (p.y not added).
    float SampleHeight(const Vector3f& worldPoint) const;
    // The first tree replaces the tree renderers; later ones are injected.
    void AddTreeInstance(const struct TreeInstance& tree);
    void RemoveTrees(float x, float z, float radius, int prototypeIndex);

    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    // Clears every link to the instance (it is going away).
    void ForgetNeighbor(const TerrainInstance* instance);
    TerrainInstance* GetNeighbor(int direction) const { return m_Neighbors[direction]; } // -x, +z, +x, -z

    Qorta::GameObject* GetGameObject() const { return m_GameObject; }
    int GetLayer() const;
    const std::vector<TerrainRendererSet>& GetRendererSets() const { return m_RendererSets; }

    // Settings read by the manager each frame.
    PPtr<TerrainData> terrainData;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float heightmapPixelError = 5.0f;
    int heightmapMaximumLOD = 0;
    float basemapDistance = 1000.0f;
    int lightmapSize = 1024;
    float treeDistance = 5000.0f;
    float treeBillboardDistance = 50.0f;
    float treeCrossFadeLength = 5.0f;
    int treeMaximumFullLODCount = 50;
    float detailObjectDistance = 80.0f;
    bool castShadows = true;
    bool drawTreesAndFoliage = true;
    bool collectDetailPatches = true;
    PPtr<Qorta::Material> materialTemplate;
    int editorRenderFlags = 7;
    int pendingChanges = 0;

private:
    void DropSet(size_t index);
    // Flushes when a set was made for an asset other than the given one (the
    // script replaced the asset): its tree renderer holds that asset's trees.
    void DropSetsOfAnotherAsset(const TerrainData* terrain);
    // The current camera when it sees the terrain's layer, else null.
    Camera* SeeingCamera() const;

    Qorta::GameObject* m_GameObject;
    int m_LightmapIndex = -1;
    float m_DetailObjectDensity = 1.0f;
    TerrainInstance* m_Neighbors[4] = {}; // left, top, right, bottom
    std::vector<TerrainRendererSet> m_RendererSets;
};

// The frame count the renderer sets age by, and the camera they are for.
int TerrainFrameCount();
Camera* TerrainCurrentCamera();
