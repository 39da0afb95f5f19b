// Meshes the navigation tests build from the tile writer: a mesh owned for
// the length of a test, blobs added as the mesh's own copies, and the small
// floors the search and link tests walk.
#pragma once

#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "tools/writers/NavMeshTileWriter.h"

#include <cstring>
#include <memory>
#include <string>

struct NavMeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct NavMeshQueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
typedef std::unique_ptr<dtNavMesh, NavMeshDeleter> NavMeshPtr;
typedef std::unique_ptr<dtNavMeshQuery, NavMeshQueryDeleter> NavMeshQueryPtr;

inline dtNavMeshParams NavParams(float tileWidth, float tileHeight, int maxTiles, int maxPolys)
{
    dtNavMeshParams params;
    params.orig[0] = params.orig[1] = params.orig[2] = 0.0f;
    params.tileWidth = tileWidth;
    params.tileHeight = tileHeight;
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;
    return params;
}

inline NavMeshPtr MakeMesh(const dtNavMeshParams& params, int capacity)
{
    NavMeshPtr mesh(dtAllocNavMesh());
    if (dtStatusFailed(mesh->init(&params, capacity)))
        mesh.reset();
    return mesh;
}

// Adds a copy of the blob that the mesh owns; the copy is freed on failure.
inline dtStatus AddTile(dtNavMesh& mesh, const std::string& blob, dtTileRef* ref = nullptr, dtTileRef lastRef = 0)
{
    uint8_t* copy = static_cast<uint8_t*>(dtAlloc(blob.size()));
    memcpy(copy, blob.data(), blob.size());
    const dtStatus status = mesh.AddNavMeshTile(copy, (int)blob.size(), DT_TILE_FREE_DATA, lastRef, ref);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

inline NavMeshTileWriter TileAt(int x, int y, float size, float height = 0.0f)
{
    NavMeshTileWriter tile;
    tile.x = x;
    tile.y = y;
    tile.bmin = {size * (float)x, height - 1.0f, size * (float)y};
    tile.bmax = {size * (float)(x + 1), height + 1.0f, size * (float)(y + 1)};
    return tile;
}

// A 3 x 3 floor of unit quads without its centre; polygons by (column, row):
// 0 (0,0), 1 (1,0), 2 (2,0), 3 (0,1), 4 (2,1), 5 (0,2), 6 (1,2), 7 (2,2).
inline NavMeshTileWriter FloorWithoutCentre()
{
    NavMeshTileWriter tile = TileAt(0, 0, 3.0f);
    tile.AddQuadGrid(3, 3, 0.0f, [](int c, int r) { return c == 1 && r == 1; });
    return tile;
}

// A corridor of four unit quads along x in a 4 x 1 tile at the given height.
inline NavMeshTileWriter CorridorTile(int x, float height)
{
    NavMeshTileWriter tile;
    tile.x = x;
    tile.bmin = {4.0f * (float)x, -2.0f, 0.0f};
    tile.bmax = {4.0f * (float)(x + 1), 2.0f, 4.0f};
    tile.AddQuadGrid(4, 4, height, [](int, int r) { return r != 0; });
    return tile;
}

inline int CountFree(const dtMeshTile* tile)
{
    int n = 0;
    for (uint32_t i = tile->linksFreeList; i != kDtNullLink; i = tile->links[i].next)
        ++n;
    return n;
}

// Links of a polygon that lead out of its tile.
inline int CountExternalLinks(const dtMeshTile* tile, int poly)
{
    int n = 0;
    for (uint32_t i = tile->polys[poly].firstLink; i != kDtNullLink; i = tile->links[i].next)
        if (tile->links[i].side != 0xff)
            ++n;
    return n;
}
