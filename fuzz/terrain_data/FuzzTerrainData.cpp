// Stored terrain data: a TerrainData reads its stored form from the input,
// passes its consistency check and wakes (on the loading thread then the main
// thread, or on the main thread alone), then answers height, normal, patch,
// detail and tree queries and takes a small height edit. Only the reader's
// own repairs may change the data; nothing may read or write outside it.
//
// Input: a mode byte (bit 0: main-thread wake-up only), then the object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/terrain/TerrainData.h"

#include <vector>

namespace
{
// The harness wakes only small splat maps: a stored resolution may ask for
// up to 2048 texels a side, and every wake-up fills and blends maps of that
// size. Larger ones are still read and repaired.
constexpr int kFuzzSplatResolution = 64;

TerrainData* NewTerrain()
{
    TerrainData* terrain =
        static_cast<TerrainData*>(Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    terrain->ResetToDefaults();
    return terrain;
}

void Query(TerrainData& terrain)
{
    Heightmap& map = terrain.GetHeightmap();
    for (float t : { -0.5f, 0.0f, 0.37f, 1.0f, 2.0f })
    {
        map.GetInterpolatedHeight(t, 1.0f - t);
        map.GetSteepness(t, t);
        map.GetNormal((int)(t * map.GetWidth()), 3);
    }
    for (int level = 0; level <= map.GetLevels(); ++level)
        map.GetPatchBounds(0, 0, level);
    const float values[6] = { 0.1f, 0.9f, -3.0f, 2.0f, 0.5f, 0.25f };
    map.SetHeights(map.GetWidth() - 2, 1, 3, 2, values, true);
    std::vector<int> patches;
    map.RecomputeDelayedPatches(patches);

    DetailDatabase& details = terrain.GetDetailDatabase();
    const int side = details.GetResolution();
    if (side > 0 && side <= 256)
    {
        std::vector<int> layer((size_t)side * side, 0);
        const int layers = details.GetSupportedLayers(0, 0, side, side, nullptr);
        std::vector<int> found((size_t)layers);
        details.GetSupportedLayers(0, 0, side, side, found.data());
        for (int index : found)
            details.GetLayer(0, 0, side, side, index, layer.data());
        if (!details.GetDetailPrototypes().empty())
            details.SetLayers(-1, -1, side, side, 0, layer.data());
    }
    TreeDatabase& trees = terrain.GetTreeDatabase();
    trees.RecalculateTreePositions();
    trees.RemoveTrees(0.5f, 0.5f, 0.1f, -1);
}
} // namespace

void WriteFuzzSeeds()
{
    TerrainData* empty = NewTerrain();
    empty->GetHeightmap().SetResolution(33);
    empty->GetSplatDatabase().SetAlphamapResolution(32);
    empty->GetSplatDatabase().SetBaseMapResolution(32);
    FuzzSeeds::Add("empty-33", StoredObjectSeed(*empty, 0, 0));

    TerrainData* full = NewTerrain();
    full->SetObjectName("full");
    Heightmap& map = full->GetHeightmap();
    map.SetResolution(65);
    map.SetSize(Vector3f(100.0f, 20.0f, 100.0f));
    std::vector<float> hills(65 * 65);
    for (size_t k = 0; k < hills.size(); ++k)
        hills[k] = (float)((k * 37) % 101) / 100.0f;
    map.SetHeights(0, 0, 65, 65, hills.data(), false);
    DetailDatabase& details = full->GetDetailDatabase();
    details.GetDetailPrototypes().resize(3);
    details.SetDetailResolution(16, 8);
    std::vector<int> densities(16 * 16, 4);
    for (int layer = 0; layer < 3; ++layer)
        details.SetLayers(0, 0, 16 - 4 * layer, 16, layer, densities.data());
    full->GetTreeDatabase().SetTreePrototypes(std::vector<TreePrototype>(2));
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.0f, 0.5f);
    tree.index = 1;
    tree.color = ColorRGBA32(10, 20, 30, 40);
    full->GetTreeDatabase().AddTree(tree);
    full->GetSplatDatabase().SetAlphamapResolution(16);
    full->GetSplatDatabase().SetBaseMapResolution(16);
    full->GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(5));
    FuzzSeeds::Add("full-65", StoredObjectSeed(*full, 1, 0));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!HasCurrentGfxDevice())
        SetCurrentGfxDevice(CreateNullGfxDevice());
    if (Registered<ImageBlitterSlots>().BlitPixels == nullptr)
        RegisterImageBlitter();
    FuzzInput input(data, size);
    const bool mainThreadOnly = (input.Take<uint8_t>() & 1) != 0;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    TerrainData* terrain = NewTerrain();
    ReadObjectFromMemory(*terrain, bytes, 0);
    terrain->CheckConsistency();
    const SplatDatabase& splats = terrain->GetSplatDatabase();
    if (splats.GetAlphamapResolution() > kFuzzSplatResolution || splats.GetBaseMapResolution() > kFuzzSplatResolution)
    {
        DestroyAllObjects();
        return -1; // not kept: its mutations would mostly ask for big maps too
    }
    if (mainThreadOnly)
        terrain->AwakeAfterLoad(0);
    else
    {
        terrain->AwakeOnLoadingThread();
        terrain->AwakeAfterLoad(2);
    }
    Query(*terrain);
    DestroyAllObjects();
    return 0;
}
