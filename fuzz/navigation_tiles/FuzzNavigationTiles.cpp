// Navigation tile sets and tile blobs from stored meshes, bundles and the
// carving builder: loading must refuse what does not fit and never read or
// patch past the bytes; a loaded mesh must answer box queries, nearest
// polygons, a path search and run-time links, and give its tiles back, without
// touching memory outside its arrays. The first byte picks a tile set (even)
// or a single tile blob (odd).
#include "fuzz/FuzzProcess.h"

#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "tools/writers/NavMeshTileWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
NavMeshTileWriter Floor(int x, bool tree)
{
    NavMeshTileWriter tile;
    tile.x = x;
    tile.bmin = {4.0f * (float)x, -1, 0};
    tile.bmax = {4.0f * (float)(x + 1), 1, 4};
    tile.bvTree = tree;
    tile.AddQuadGrid(4, 4, 0.0f, [](int c, int r) { return c == 2 && r == 1; });
    NavMeshTileWriter::Connection con;
    con.start = {tile.bmin[0] + 0.5f, 0, 0.5f};
    con.end = {tile.bmin[0] + 3.5f, 0, 3.5f};
    tile.connections.push_back(con);
    return tile;
}

void CheckRef(const dtNavMesh& mesh, dtPolyRef ref)
{
    if (ref != 0 && !mesh.isValidPolyRef(ref) && mesh.getDynamicOffMeshLink(ref) == nullptr)
    {
        fprintf(stderr, "navigation fault: reference %u names nothing\n", ref);
        abort();
    }
}

void Exercise(dtNavMesh& mesh)
{
    dtNavMeshQuery* query = dtAllocNavMeshQuery(&mesh, 128);
    if (query == nullptr)
        return;
    dtQueryFilter filter;
    const float extents[3] = {2, 4, 2};
    dtPolyRef refs[2] = {0, 0};
    float points[2][3] = {{0.5f, 0, 0.5f}, {7.5f, 0, 3.5f}};
    for (int i = 0; i < 2; ++i)
    {
        float nearest[3];
        query->findNearestPoly(points[i], extents, &filter, &refs[i], nearest);
        CheckRef(mesh, refs[i]);
    }
    const dtPolyRef link = mesh.AddDynamicOffMeshLink(points[0], points[1], 1, 1, 0);
    CheckRef(mesh, link);
    if (refs[0] && refs[1])
    {
        dtStatus status = query->initSlicedFindPath(refs[0], refs[1], points[0], points[1], &filter);
        while (dtStatusInProgress(status))
            status = query->updateSlicedFindPath(16, nullptr);
        dtPolyRef path[32];
        int count = 0;
        if (dtStatusSucceed(query->finalizeSlicedFindPath(path, &count, 32)))
            for (int i = 0; i < count; ++i)
                CheckRef(mesh, path[i]);
    }
    mesh.RemoveDynamicOffMeshLink(link);
    dtFreeNavMeshQuery(query);
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile->header)
            (void)mesh.removeTile(mesh.getTileRef(tile), nullptr, nullptr);
}
} // namespace

void WriteFuzzSeeds()
{
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 4;
    set.maxTiles = 4;
    set.maxPolys = 32;
    set.records = {{1u << 7, Floor(0, true).Build()}, {(1u << 7) | (1u << 5), Floor(1, false).Build()}};
    FuzzSeeds::Add("two-tile-set", std::string(1, '\0') + set.Build());
    FuzzSeeds::Add("tree-tile", std::string(1, '\1') + Floor(0, true).Build());
    NavMeshTileWriter heights = Floor(0, false);
    heights.heightMesh = true;
    FuzzSeeds::Add("height-mesh-tile", std::string(1, '\1') + heights.Build());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const bool single = (data[0] & 1) != 0;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (single)
    {
        dtNavMeshParams params = {{0, 0, 0}, 4, 4, 4, 256};
        // Blobs are used in place: hand the mesh an aligned copy it owns.
        uint8_t* copy = static_cast<uint8_t*>(dtAlloc(size - 1));
        if (copy && size > 1)
            memcpy(copy, data + 1, size - 1);
        if (copy && dtStatusSucceed(mesh->init(&params, 4)) &&
            dtStatusSucceed(mesh->AddNavMeshTile(copy, (int)(size - 1), DT_TILE_FREE_DATA, 0, nullptr)))
            Exercise(*mesh);
        else
            dtFree(copy);
    }
    else if (dtStatusSucceed(mesh->initFromTileSet(data + 1, (int)(size - 1))))
        Exercise(*mesh);
    dtFreeNavMesh(mesh);
    return 0;
}
