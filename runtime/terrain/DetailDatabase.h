// DetailDatabase: the grid of detail patches that says how many grass blades
// or detail meshes of each detail prototype stand on each detail sample, the
// detail prototypes and the waving-grass settings. Its stored record also
// carries the tree database's instances and prototypes.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/terrain/TreeDatabase.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

class TerrainData;

struct DetailPatch
{
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint8_t dirty = 0; // not stored
    std::vector<uint8_t> layerIndices;
    // One block of samples x samples densities per layer, in layer order.
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    static constexpr size_t kMinStoredSize = 32;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(layerIndices, "layerIndices");
        transfer.AlignTo4();
        transfer.Transfer(numberOfObjects, "numberOfObjects");
        transfer.AlignTo4();
    }
};

enum DetailRenderMode
{
    kDetailBillboardWaving = 0,
    kDetailVertexLit = 1,
    kDetailWaving = 2,
};

// A prototype's plain mesh arrays, rebuilt on every refresh; the patch
// generator copies them per instance. No vertices: the prototype makes
// nothing.
struct DetailPrototypeMeshData
{
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs; // in atlas space after a refresh
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;
};

struct DetailPrototype
{
    PPtr<Qorta::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = kDetailWaving;
    int usePrototypeMesh = 0;
    DetailPrototypeMeshData meshData; // not stored

    static const char* GetTypeString() { return "DetailPrototype"; }
    static constexpr size_t kMinStoredSize = 84;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(prototypeTexture, "prototypeTexture");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        transfer.Transfer(healthyColor, "healthyColor");
        transfer.Transfer(dryColor, "dryColor");
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }
};

class DetailDatabase
{
public:
    static constexpr int kMinPatchSamples = 8;
    static constexpr int kMaxPatchSamples = 1000;
    static constexpr int kMaxPatchCount = 10000;
    // The most detail samples a side: the height map's largest side. A table
    // for more (10,000 patches a side is 8 GB of records before one density)
    // is more than a device can hold, so it is refused instead.
    static constexpr int kMaxDetailResolution = 4096;

    DetailDatabase(TerrainData* owner, TreeDatabase& trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // False, with an error and the details as they were, for a resolution past kMaxDetailResolution.
    bool SetDetailResolution(int resolution, int resolutionPerPatch);
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    int GetResolution() const { return m_PatchCount * m_PatchSamples; }
    // Rectangles in detail samples; arrays hold totalHeight rows of totalWidth.
    int GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* out) const;
    void GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int layer, int* out) const;
    void SetLayers(int xBase, int yBase, int totalWidth, int totalHeight, int layer, const int* in);
    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchDirty(int x, int y) const;
    void ResetDirtyDetails();
    void SetDetailPrototypesDirty() { m_PrototypesDirty = true; }
    bool ArePrototypesDirty() const { return m_PrototypesDirty; }
    int AddLayerIndex(int prototypeIndex, DetailPatch& patch);
    void RemoveLayerIndex(int position, DetailPatch& patch);

    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    // Plain stores: the renderer reads them at its next draw, nobody is told.
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }
    const std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() const { return m_PreloadTextureAtlasData; }
    std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }

    // Prototypes and the atlas (DetailPrototypes.cpp).
    void RefreshPrototypes();
    void UpdateDetailPrototypesIfDirty()
    {
        if (m_PrototypesDirty)
            RefreshPrototypes();
    }
    // False when a user destroyed the owner on the flush notice.
    bool SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    // Prototypes are removed only by the editor: logs and changes nothing.
    void RemoveDetailPrototype(int index);
    // Loading thread: packs the stored atlas list into an unregistered atlas.
    void SetupPreloadedAtlas();
    // One texture per prototype into out (null for those that make nothing).
    void ExtractPrototypeMeshes(Texture2D** out);
    Texture2D* GetAtlasTexture() { return LiveAtlas(); }
    const std::vector<Rectf>& GetAtlasRects() const { return m_AtlasRects; }

    // Patch meshes (DetailMesh.cpp).
    static constexpr int kMaxDetailVerticesPerPatch = 50000;
    void CountPatchVerticesAndIndices(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                                      int& indexCount) const;
    class Mesh* BuildPatchMesh(int px, int pz, const Vector3f& terrainSize, int renderMode, float density);
    void GeneratePatchMesh(class Mesh& mesh, int px, int pz, const Vector3f& terrainSize, int renderMode,
                           float density, int vertexCount, int indexCount);

private:
    // Patch grids and density blocks from a file that disagree with the
    // patch figures are rebuilt empty or cut to size.
    void RepairAfterRead();
    // Calls visit(patch, px, py, lx0, lx1, ly0, ly1) for every patch the
    // rectangle touches, clipped to the terrain.
    template<class Visit>
    void WalkPatches(int xBase, int yBase, int totalWidth, int totalHeight, Visit visit) const;
    bool Notify(int flags) const; // false when a user destroyed the owner
    Texture2D* LiveAtlas(); // null once something else destroyed the atlas

    bool m_PrototypesDirty = true;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    TerrainData* m_Owner;
    TreeDatabase& m_TreeDatabase;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    // The atlas is owned; it may exist before it is registered (built on the
    // loading thread), so it is held by pointer, not by reference.
    Texture2D* m_AtlasTexture = nullptr;
    int m_AtlasID = 0; // 0 until registered on the main thread
    std::vector<Rectf> m_AtlasRects;
    uint32_t m_Random[4] = { 0, 0, 0, 0 }; // the placement generator
};

// The texture's sRGB flag becomes set when any non-null texture of the list
// has it, cleared otherwise.
void CopyAtlasColorSpace(Texture2D& texture, Texture2D* const* textures, int count);

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_TreeDatabase.GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase.GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    if constexpr (TransferFunction::kIsReading)
        RepairAfterRead();
}
