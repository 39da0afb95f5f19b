// Rebuilds one tile of the run-time navigation mesh with the boxes of carving
// obstacles cut out, each grown by the agent size the tile was built for.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/navigation/core/CarvePolygonMesh.h"
#include "runtime/navigation/core/NavMesh.h"

#include <cstdint>

// A carved tile holds at most this many ground polygons.
const int kCarveMaxTilePolygons = 4096;

// The hull of a box (half size halfExtents round the origin of localToWorld,
// world bounds bounds[6] = min x, y, z, max x, y, z), grown by the agent box
// x, z in [-radius, radius], y in [-height, 0], relative to centre.
// False (no hull) when an axis of the matrix has no length.
bool BuildObstacleCarveHull(const Matrix4x4f& localToWorld, const Vector3f& halfExtents, const float* bounds,
                            const Vector3f& centre, float radius, float height, CarveHull& hull);

// 1 on success, 0 when there is no tile or header.
int FillCarveMeshFromTile(const dtMeshTile* tile, CarvePolygonMesh& mesh, const Vector3f& centre);

// A new tile blob (from dtAlloc) of the finalized carve mesh, keeping the
// tile's off-mesh connections; null when there are too many polygons (logged)
// or no memory.
uint8_t* BuildCarvedTileData(int& size, const CarvePolygonMesh& mesh, const dtMeshTile* tile, const Vector3f& centre);

// Cuts the obstacles out of the tile (which holds its baked state) and swaps
// the result into the same slot. bakedSet is the stored tile set the tile came
// from: when the mesh refuses the carved blob after the tile was removed, the
// baked tile is loaded from it again so that the slot never stays empty.
void CarveTile(dtMeshTile* tile, dtNavMesh& mesh, int obstacleCount, const Matrix4x4f* localToWorld,
               const Vector3f* halfExtents, const float* worldBounds, const uint8_t* bakedSet, int bakedSetSize);
