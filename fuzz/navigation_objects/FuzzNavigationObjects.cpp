// Stored navigation mesh assets and navigation layers: the selected class
// reads its stored form from the input and wakes as after a load, so a mesh
// asset builds its mesh, query and height query from the blob it read; the
// asset then answers every scene question and the layers their look-ups.
//
// Input: a selector byte (even: a NavMesh, odd: NavMeshLayers), then the
// object's bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "testing/NavMeshTileWriter.h"

#include <cstddef>
#include <string>

namespace
{
// heightMeshFlag: the tile claims a height mesh over its detail records,
// which the mesh then leaves unchecked for the height query to read.
std::string FloorSet(bool heightMeshFlag)
{
    NavMeshTileWriter tile;
    tile.bmin = {0, -1, 0};
    tile.bmax = {3, 1, 3};
    tile.bvTree = true;
    tile.AddQuadGrid(3, 3, 0.0f, [](int c, int r) { return c == 1 && r == 1; });
    NavMeshTileWriter::Connection link;
    link.start = {0.5f, 0, 0.5f};
    link.end = {2.5f, 0, 2.5f};
    tile.connections.push_back(link);
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 3;
    set.maxTiles = 1;
    set.maxPolys = 16;
    std::string blob = tile.Build();
    if (heightMeshFlag)
        blob[offsetof(dtMeshHeader, flags)] |= (char)kDtTileFlagHeightMesh;
    set.records = {{1u << 4, blob}};
    return set.Build();
}

void AskEverything(NavMesh& asset)
{
    dtQueryFilter filter;
    NavMeshPath path;
    asset.CalculatePolygonPath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 2.5f), filter);
    Vector3f corners[16];
    asset.CalculatePathCorners(corners, 16, path);
    NavMeshHit hit;
    asset.Raycast(hit, Vector3f(0.5f, 0, 1.5f), Vector3f(2.5f, 0, 1.5f), filter);
    asset.SamplePosition(hit, Vector3f(1.5f, 0.5f, 1.5f), filter, 2.0f);
    asset.FindClosestEdge(hit, Vector3f(0.5f, 0, 0.2f), filter);
    NavMeshTriangulation triangulation;
    asset.Triangulate(triangulation);
}
} // namespace

void WriteFuzzSeeds()
{
    NavMesh* asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    const std::string blob = FloorSet(false);
    asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    FuzzSeeds::Add("mesh", StoredObjectSeed(*asset, 0, 0));
    const std::string flagged = FloorSet(true);
    asset->SetData(reinterpret_cast<const uint8_t*>(flagged.data()), flagged.size());
    FuzzSeeds::Add("mesh-height-mesh", StoredObjectSeed(*asset, 0, 0));
    asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    asset->Heightmaps().resize(2);
    asset->Heightmaps()[1].position = Vector3f(1, 2, 3);
    FuzzSeeds::Add("mesh-heightmaps", StoredObjectSeed(*asset, 0, 0));
    NavMeshLayers* layers =
        static_cast<NavMeshLayers*>(Object::CreateByClassID(kClassNavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
    layers->ResetToDefaults();
    FuzzSeeds::Add("layers", StoredObjectSeed(*layers, 1, 0));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t selector = input.Take<uint8_t>();
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    NavMeshLayers* layers =
        static_cast<NavMeshLayers*>(Object::CreateByClassID(kClassNavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
    layers->ResetToDefaults();
    SetGlobalManagerSlot(kNavMeshLayersSlot, layers);
    if ((selector & 1) == 0)
    {
        NavMesh* asset =
            static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromMemory(*asset, bytes, 0);
        asset->AwakeAfterLoad(0);
        AskEverything(*asset);
    }
    else
    {
        ReadObjectFromMemory(*layers, bytes, 0);
        layers->AwakeAfterLoad(0);
        layers->GetNavMeshLayerFromName("Jump");
        layers->SetLayerCost(4, layers->GetLayerCost(3));
    }
    DestroyAllObjects();
    SetGlobalManagerSlot(kNavMeshLayersSlot, nullptr);
    return 0;
}
