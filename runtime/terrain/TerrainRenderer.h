// TerrainRenderer: the height-map surface of one terrain as one camera sees
// it. A complete quad tree of square patches (17 x 17 vertices each, the
// spacing doubling per level) is kept in a flat array; every frame the
// coarsest patches whose projected error stays under the pixel error are
// chosen, neighbours (across neighbouring terrains too) are made to differ
// by one level at most, each drawn patch gets the edge mask that stitches
// its sides to coarser neighbours, and one one-frame QuadTreeNodeRenderer is
// queued per patch and material pass: the splat passes near the camera, the
// base map beyond the base-map distance. Patch buffers come from a pool of
// device buffers and are rewritten only when a patch's heights or mask
// changed.
#pragma once
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/render/IntermediateRenderers.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/terrain/Heightmap.h"
#include "runtime/terrain/SplatMaterials.h"

#include <cstdint>
#include <vector>

class Camera;
class TerrainData;
class TerrainRenderer;
class VBO;
struct ChannelAssigns;
namespace Qorta
{
class Material;
}

enum TerrainPatchState : uint8_t
{
    kPatchHidden = 0, // inside a drawn patch, or not reached
    kPatchSplit = 1,  // its children decide
    kPatchDrawn = 2,
};

enum TerrainPatchFlags : uint8_t
{
    kPatchNearerThanBasemap = 1,
    kPatchVerticesDirty = 2,
    kPatchIndicesDirty = 4,
};

struct TerrainPatchDraw
{
    uint32_t firstByte = 0;
    int indexCount = 0;
    int topology = 0;
    uint32_t firstVertex = 0;
    int vertexCount = 0;
};

struct TerrainPatch
{
    VBO* mesh = nullptr;
    TerrainPatchDraw draw;
    AABB localBounds;
    AABB worldBounds;
    float error = 0.0f;
    int x = 0, y = 0, level = 0;
    uint8_t edgeMask = 0;
    uint8_t state = kPatchHidden;
    uint8_t previousState = kPatchHidden;
    uint8_t flags = 0;
};

// One patch drawn with one material for one frame: the camera's list owns
// it; its block comes from the process-wide pool "QuadTreeNodeRenderer".
// Its patch's buffer is filled when it draws, not when it is queued.
class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // Queues a renderer in the camera's list (the scene's, drawn by every
    // camera, without one).
    static QuadTreeNodeRenderer* Create(const Matrix4x4f& matrix, const AABB& localBounds,
                                        PPtr<Qorta::Material> material, int layer, bool castShadows,
                                        bool receiveShadows, Camera* camera);
    void SetPatch(TerrainRenderer* terrain, const TerrainPatch* patch);
    void RenderSubset(int subsetIndex, uint32_t channels) override;
    void RenderSubsetWithChannels(int subsetIndex, const ChannelAssigns& channels) override;
    void OnMeshDeleted() override {}

    // The pool's start-up and shut-down (also made on first use).
    static void CreatePool();
    static void DestroyPool();

private:
    // The terrain renderer by serial and the patch by index: either may be
    // gone by the time the camera draws.
    uint64_t m_Serial = 0;
    int m_PatchIndex = -1;
};

class TerrainRenderer
{
public:
    TerrainRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    // viewportHeight / (2 pixelError tan(fov / 2)), fov in degrees.
    static float ComputeLodFactor(float fieldOfView, float nearClip, float viewportHeight, float pixelError);
    void SetupLOD(Camera& camera, int maxLOD, float pixelError, float basemapDistance);
    // The same from a camera position and a factor already worked out.
    void SetupLOD(const Vector3f& cameraPosition, float lodFactor, int maxLOD, float basemapDistance);
    void EnforceNeighbourLevels();
    void Render(Camera* camera, int layer, bool castShadows, Qorta::Material* templateMaterial);

    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    void RecomputeErrors();
    void RecomputeBounds();
    void Reload();
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice() {}
    VBO* AcquireMesh();

    // The patch's buffer rebuilt as its flags ask (the node renderer's work).
    void UpdatePatchBuffers(TerrainPatch& patch);

    // The renderer of the serial while it lives, else null.
    static TerrainRenderer* FindLive(uint64_t serial);
    uint64_t GetSerial() const { return m_Serial; }
    TerrainPatch& PatchForDrawing(int index) { return m_Patches[size_t(index)]; }

    TerrainData* GetTerrainData() const { return m_TerrainData.Resolve(); }
    int GetLevels() const { return m_Levels; }
    const std::vector<TerrainPatch>& GetPatches() const { return m_Patches; }
    // Null when (x, y, level) is off the tree.
    const TerrainPatch* GetPatch(int x, int y, int level) const;
    TerrainRenderer* GetNeighbor(int direction) const { return m_Neighbors[direction]; }
    const Vector3f& GetPosition() const { return m_Position; }
    int GetFreeMeshCount() const { return (int)m_FreeMeshes.size(); }
    float GetLodFactor() const { return m_LodFactor; }
    int GetMaxLevel() const { return m_MaxLevel; }
    SplatMaterials& GetMaterials() { return *m_Materials; }

private:
    int PatchIndex(int x, int y, int level) const;
    TerrainPatch* PatchAt(int x, int y, int level);
    // The same-level patch in direction d (0 -x, 1 +x, 2 +z, 3 -z), in this
    // terrain or a neighbour; null when there is none.
    TerrainPatch* FindNeighbor(const TerrainPatch& patch, int direction, TerrainRenderer*& owner);
    TerrainPatch* Parent(const TerrainPatch& patch);
    // The four patches one level finer, in visiting order (never called on level 0).
    void Children(const TerrainPatch& patch, TerrainPatch* children[4]);
    void BuildPatches();
    void MarkFrom(TerrainPatch& patch);
    void HideDescendants(TerrainPatch& patch);
    bool NearerThanBasemap(const TerrainPatch& patch) const;
    void Enforce(TerrainPatch& patch);
    void ForceSplit(TerrainPatch& patch);
    int EdgeMask(const TerrainPatch& patch);
    void RenderFrom(TerrainPatch& patch);
    void DrawPatch(TerrainPatch& patch);
    void ReleaseMesh(TerrainPatch& patch);
    void ReleaseFormerDescendants(TerrainPatch& patch);
    void Reset();
    void DestroyPooledMeshes();
    HeightmapNeighbors NeighborHeightmaps() const;

    TerrainRenderer* m_Neighbors[4] = {}; // -x, +x, +z, -z
    Vector3f m_Scale;
    std::vector<TerrainPatch> m_Patches;
    int m_Levels = 0;
    SplatMaterials* m_Materials = nullptr;
    Vector3f m_Position;
    bool m_CastShadows = true;
    Vector3f m_CameraPosition;
    int m_MaxLevel = 0;
    float m_LodFactor = 0.0f;
    float m_BasemapDistanceSqr = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Qorta::Material* m_BasemapMaterial = nullptr;
    Qorta::Material* const* m_SplatMaterials = nullptr;
    int m_SplatMaterialCount = 0;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex = -1;
    std::vector<VBO*> m_FreeMeshes;
    std::vector<float> m_VertexScratch; // kept: no allocation per rebuilt patch
    uint64_t m_Serial = 0;
};
