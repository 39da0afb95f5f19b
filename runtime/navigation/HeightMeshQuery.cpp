// The height query: the nearer of the height-mesh and terrain heights.
#include "runtime/navigation/HeightMeshQuery.h"

#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/Object.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
// Keeps h when it is the first height found or lies strictly nearer to y.
void KeepNearer(float h, float y, bool& found, float& nearest)
{
    if (!found || std::fabs(h - y) < std::fabs(nearest - y))
        nearest = h;
    found = true;
}

// Among the polygon's detail triangles under the point, the height nearest
// to the point's y (the first on ties).
bool HeightMeshCandidate(const dtMeshTile* tile, const dtPoly* poly, const float* point, float& height)
{
    const int index = (int)(poly - tile->polys);
    // A tile flagged as height-mesh backed may carry no detail records at all,
    // and the mesh does not hold such a tile's records to its tables when it
    // is added: every range and index is checked here before it is read.
    const dtMeshHeader& header = *tile->header;
    if (tile->detailMeshes == nullptr || index < 0 || index >= header.detailMeshCount)
        return false;
    const dtPolyDetail* detail = dtTileDetailOf(tile, poly);
    if ((int64_t)detail->vertBase + detail->vertCount > header.detailVertCount ||
        (int64_t)detail->triBase + detail->triCount > header.detailTriCount)
        return false;
    const int vertexLimit = poly->vertCount + detail->vertCount;
    bool found = false;
    float nearest = 0.0f;
    for (int j = 0; j < detail->triCount; ++j)
    {
        const uint16_t* indices = &tile->detailTris[((size_t)detail->triBase + (size_t)j) * 4];
        if (indices[0] >= vertexLimit || indices[1] >= vertexLimit || indices[2] >= vertexLimit)
            continue;
        const float* v[3];
        dtDetailTriangleVerts(tile, poly, j, v);
        float h;
        if (closestHeightPointTriangle(point, v[0], v[1], v[2], h))
            KeepNearer(h, point[1], found, nearest);
    }
    height = nearest;
    return found;
}

bool TerrainCandidate(const std::vector<HeightmapData>* heightmaps, const float* point, float& height)
{
    ITerrainManager* terrains = ITerrainManagerInstance();
    if (heightmaps == nullptr || heightmaps->empty() || terrains == nullptr)
        return false;
    const Vector3f sample(point[0], point[1], point[2]);
    bool found = false;
    float nearest = 0.0f;
    for (const HeightmapData& heightmap : *heightmaps)
    {
        Object* terrain = InstanceIDToObjectAnyThread(heightmap.terrainData.GetInstanceID());
        float h = 0.0f;
        if (terrain != nullptr && terrains->GetInterpolatedHeight(terrain, heightmap.position, sample, h))
            KeepNearer(h, point[1], found, nearest);
    }
    height = nearest;
    return found;
}
} // namespace

dtStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    const float point[3] = {pos[0], pos[1] + m_VerticalRayOffset, pos[2]};
    float meshHeight = 0.0f, terrainHeight = 0.0f;
    const bool fromMesh = HeightMeshCandidate(tile, poly, point, meshHeight);
    const bool fromTerrain = TerrainCandidate(m_Heightmaps, point, terrainHeight);
    if (fromMesh && fromTerrain)
        *height = std::fabs(meshHeight - point[1]) < std::fabs(terrainHeight - point[1]) ? meshHeight : terrainHeight;
    else if (fromMesh)
        *height = meshHeight;
    else if (fromTerrain)
        *height = terrainHeight;
    else
    {
        *height = pos[1];
        return DT_FAILURE;
    }
    return DT_SUCCESS;
}
