/*
 * Turns obstacle boxes into convex sets of planes, cuts them out of a working copy of one tile's
 * ground polygons and packs the result as a new tile blob. CarveTile drives the steps: hulls,
 * working mesh, cut, Finalize, blob, then the swap inside the navigation mesh. Hulls and working
 * mesh share one frame, relative to the tile's centre, and world positions return when the blob is
 * written. The old tile stays in place until the blob is complete, because areas, detail meshes
 * and off-mesh connections are still read from it.
 */
#include "runtime/navigation/NavMeshCarveTile.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"

#include <cmath>
#include <cstring>

namespace
{
// cos 10°: a box axis this close to a world axis bounds the hull along it.
const float kAxisCovered = 0.9848077f;

// Planes face outward: a point lies in the hull when normal · point + offset is zero or less for
// each plane.
void AddPlane(CarveHull& hull, const Vector3f& normal, float offset)
{
    hull.push_back({normal.x, normal.y, normal.z, offset});
}

// Hands out the next count elements of the blob and moves the cursor past them without padding.
// Calls must follow the section order of the tile format, and a count that differs from the
// header's would shift the sections after it.
template<class T>
T* ArrayAt(uint8_t*& cursor, int count)
{
    T* array = reinterpret_cast<T*>(cursor);
    cursor += sizeof(T) * (size_t)count;
    return array;
}

// A height-mesh tile may carry no detail meshes at all: its polygons then add none.
dtPolyDetail SourceDetail(const dtMeshTile* tile, int sourceIndex)
{
    if (sourceIndex < 0 || sourceIndex >= tile->header->detailMeshCount)
        return dtPolyDetail{};
    return tile->detailMeshes[sourceIndex];
}

bool Near(float a, float b)
{
    return std::fabs(a - b) <= 0.01f;
}
}

// Emits two planes for each box axis, then two for each world axis that no box axis nearly
// follows: 6 planes for an upright box, 10 for one turned 45° about y.
bool BuildObstacleCarveHull(const Matrix4x4f& m, const Vector3f& e, const float* bounds, const Vector3f& c, float r, float height,
                            CarveHull& hull)
{
    hull.clear();
    const Vector3f p = m.GetPosition() - c;
    Vector3f normals[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f a = m.GetAxis(k);
        // An axis shorter than about 0.0001 gives no usable direction, and the division below
        // would blow up.
        if (SqrMagnitude(a) < 1e-8f)
        {
            hull.clear();
            return false;
        }
        const Vector3f n = a / Magnitude(a);
        // The axis is not normalised here, so the matrix's scale enters the size: an axis of
        // length 2 with a half extent of 0.5 reaches 1 unit.
        const Vector3f h = a * e[k];
        normals[k] = n;
        // Picks the corner of the agent box that reaches furthest against n, so the plane moves
        // out by exactly the agent's reach. With n = (1, 0, 0), p.x = 0, h.x = 1 and r = 0.5,
        // lower.x is -1.5 and the plane keeps x >= -1.5.
        const Vector3f lower = p - h + Vector3f(n.x > 0 ? -r : r, n.y > 0 ? -height : 0.0f, n.z > 0 ? -r : r);
        AddPlane(hull, -n, Dot(n, lower));
        const Vector3f upper = p + h + Vector3f(n.x < 0 ? -r : r, n.y < 0 ? -height : 0.0f, n.z < 0 ? -r : r);
        AddPlane(hull, n, -Dot(n, upper));
    }
    const Vector3f minimum = Vector3f(bounds[0], bounds[1], bounds[2]) - c;
    const Vector3f maximum = Vector3f(bounds[3], bounds[4], bounds[5]) - c;
    // On a turned box the grown faces meet in corners that stick out too far, and the grown world
    // bounds trim them. For half extents of 1 turned 45° about y with r = 0.5, the faces lie at
    // 1.707 and meet at x = 2.414, while the world plane cuts at 1.414 + 0.5 = 1.914.
    for (int w = 0; w < 3; ++w)
    {
        Vector3f axis;
        axis[w] = 1.0f;
        bool covered = false;
        for (const Vector3f& n : normals)
            covered |= std::fabs(Dot(n, axis)) > kAxisCovered;
        if (covered)
            continue;
        // Positions are the agent's feet, so an obstacle blocks ground up to height below it but
        // adds nothing above its top.
        const float below = w == 1 ? height : r, above = w == 1 ? 0.0f : r;
        AddPlane(hull, -axis, Dot(axis, minimum - axis * below));
        AddPlane(hull, axis, -Dot(axis, maximum + axis * above));
    }
    return true;
}

// Copies the tile's vertices and ground polygons into the working mesh, relative to the centre. It
// also returns 0 when the mesh refuses a vertex, so the caller must not use a partly filled mesh.
int FillCarveMeshFromTile(const dtMeshTile* tile, CarvePolygonMesh& mesh, const Vector3f& c)
{
    if (tile == nullptr || tile->header == nullptr)
        return 0;
    const dtMeshHeader& header = *tile->header;
    mesh.Reserve(header.vertCount, header.polyCount);
    // The polygons below pass their tile indices on unchanged, so mesh vertex i has to be tile
    // vertex i; skipping or merging one here would bend the polygons after it.
    for (int i = 0; i < header.vertCount; ++i)
        if (mesh.AddVertexNoSearch(Vector3f(tile->verts[i * 3], tile->verts[i * 3 + 1], tile->verts[i * 3 + 2]) - c) == nullptr)
            return 0;
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        // The two high bits of areaAndType hold the polygon type, so values below 64 are ground
        // and off-mesh connections are left out. The index i goes along as the source, by which
        // the blob builder later finds the area and detail.
        if (poly.areaAndType < 64)
            mesh.AddPolygonByIndices(poly.verts, i, poly.vertCount);
    }
    return 1;
}

// Works in two passes: the first counts links and detail data to size the blob, the second writes
// them. Both must choose the same detail branch for a polygon, or the writes leave their sections.
uint8_t* BuildCarvedTileData(int& size, const CarvePolygonMesh& mesh, const dtMeshTile* tile, const Vector3f& c)
{
    size = 0;
    const int polygonCount = (int)mesh.polygons.size();
    if (polygonCount > kCarveMaxTilePolygons)
    {
        LogString(kLogModeError, FormatTempString("NavMesh carving failed. Too many polygons created (%i where maximum is %i)",
                                                  polygonCount, kCarveMaxTilePolygons).c_str());
        return nullptr;
    }
    const dtMeshHeader& source = *tile->header;
    const int meshVertices = (int)mesh.vertices.size();
    const int connections = source.offMeshConCount;
    const bool heightMesh = (source.flags & kDtTileFlagHeightMesh) != 0;

    // Room for one link per polygon edge plus four per off-mesh connection.
    int linkCount = 4 * connections, detailVerts = 0, detailTris = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const CarvePolygon& polygon = mesh.polygons[p];
        const dtPolyDetail detail = SourceDetail(tile, mesh.sourceIndices[p]);
        linkCount += polygon.vertexCount;
        if (!heightMesh && polygon.carved)
            detailTris += polygon.vertexCount - 2;
        else
        {
            detailVerts += detail.vertCount;
            detailTris += detail.triCount;
        }
    }

    // Starting from the source header keeps the fields not set below, such as bounds and agent
    // size. The counts must be final before the size is computed from them.
    dtMeshHeader header = source;
    header.polyCount = polygonCount + connections;
    header.vertCount = meshVertices + 2 * connections;
    header.maxLinkCount = linkCount;
    header.detailMeshCount = polygonCount;
    header.detailVertCount = detailVerts;
    header.detailTriCount = detailTris;
    header.bvNodeCount = 0;
    header.offMeshConCount = connections;
    header.offMeshBase = polygonCount;
    // The connections' end points follow the carved vertices; all must stay within 16-bit indices.
    if (header.vertCount > 0xFFFF)
        return nullptr;
    const int64_t bytes = dtTileDataSizeForHeader(header);
    if (bytes <= 0 || bytes > 0x7FFFFFFF)
        return nullptr;
    uint8_t* data = static_cast<uint8_t*>(dtAlloc((size_t)bytes));
    if (data == nullptr)
        return nullptr;
    // Zeroes what the second pass leaves unwritten, such as the links and the vertex range of
    // fan-shaped details.
    std::memset(data, 0, (size_t)bytes);

    uint8_t* cursor = data;
    std::memcpy(ArrayAt<dtMeshHeader>(cursor, 1), &header, sizeof(header));
    float* verts = ArrayAt<float>(cursor, 3 * header.vertCount);
    dtPoly* polys = ArrayAt<dtPoly>(cursor, header.polyCount);
    // The link section is only stepped over here; its entries stay zero.
    ArrayAt<dtLink>(cursor, header.maxLinkCount);
    dtPolyDetail* details = ArrayAt<dtPolyDetail>(cursor, header.detailMeshCount);
    float* outDetailVerts = ArrayAt<float>(cursor, 3 * header.detailVertCount);
    uint16_t* outDetailTris = ArrayAt<uint16_t>(cursor, 4 * header.detailTriCount);
    dtOffMeshConnection* cons = ArrayAt<dtOffMeshConnection>(cursor, connections);

    for (int v = 0; v < meshVertices; ++v)
    {
        const Vector3f world = mesh.vertices[v] + c;
        verts[v * 3] = world.x;
        verts[v * 3 + 1] = world.y;
        verts[v * 3 + 2] = world.z;
    }

    int vertBase = 0, triBase = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const CarvePolygon& polygon = mesh.polygons[p];
        const int sourceIndex = mesh.sourceIndices[p];
        const dtPoly& from = tile->polys[sourceIndex];
        dtPoly& poly = polys[p];
        const int n = polygon.vertexCount;
        std::memcpy(poly.verts, polygon.vertices, sizeof(poly.verts));
        std::memcpy(poly.neis, polygon.neighbours, sizeof(poly.neis));
        poly.vertCount = (uint8_t)n;
        const uint8_t area = from.getArea();
        poly.areaAndType = area;
        // The flag is one bit per area: area 2 gives 4. Areas from 32 up have no bit in this
        // scheme and get 0.
        poly.flags = area < 32 ? 1u << area : 0u;
        for (int e = 0; e < n; ++e)
        {
            // Zero marks an edge with no neighbour inside the tile. If both its ends lie on the
            // same tile border it becomes an external link with that side's code (0 for +x, 2 for
            // +z, 4 for -x, 6 for -z); otherwise it stays 0 and acts as a wall, as the rim of a
            // carved hole does.
            if (poly.neis[e] != 0)
                continue;
            const float* a = &verts[poly.verts[e] * 3];
            const float* b = &verts[poly.verts[(e + 1) % n] * 3];
            if (Near(a[0], source.bmax[0]) && Near(b[0], source.bmax[0]))
                poly.neis[e] = kDtExtLink | 0;
            else if (Near(a[2], source.bmax[2]) && Near(b[2], source.bmax[2]))
                poly.neis[e] = kDtExtLink | 2;
            else if (Near(a[0], source.bmin[0]) && Near(b[0], source.bmin[0]))
                poly.neis[e] = kDtExtLink | 4;
            else if (Near(a[2], source.bmin[2]) && Near(b[2], source.bmin[2]))
                poly.neis[e] = kDtExtLink | 6;
        }

        const dtPolyDetail fromDetail = SourceDetail(tile, sourceIndex);
        dtPolyDetail& detail = details[p];
        // A carved polygon no longer matches its source's detail triangles, so without a height
        // mesh it gets a flat fan around corner 0 and no detail vertices.
        if (!heightMesh && polygon.carved)
        {
            detail.triBase = (uint32_t)triBase;
            detail.triCount = (uint16_t)(n - 2);
            for (int j = 0; j < n - 2; ++j)
            {
                uint16_t* tri = &outDetailTris[(triBase + j) * 4];
                tri[0] = 0;
                tri[1] = (uint16_t)(j + 1);
                tri[2] = (uint16_t)(j + 2);
                // The bits mark which triangle edges lie on the polygon's outline. The edge
                // opposite corner 0 does so each time (4), the first edge just in the first
                // triangle (1), the last edge just in the last (16). Five corners give 5, 4 and
                // 20; a lone triangle gives 21.
                tri[3] = (uint16_t)(4 | (j == 0 ? 1 : 0) | (j == n - 3 ? 16 : 0));
            }
            triBase += n - 2;
            continue;
        }
        detail.vertBase = (uint32_t)vertBase;
        detail.vertCount = fromDetail.vertCount;
        detail.triBase = (uint32_t)triBase;
        detail.triCount = fromDetail.triCount;
        if (fromDetail.vertCount > 0)
            std::memcpy(&outDetailVerts[vertBase * 3], &tile->detailVerts[fromDetail.vertBase * 3], sizeof(float) * 3 * fromDetail.vertCount);
        const uint16_t* fromTris = fromDetail.triCount > 0 ? &tile->detailTris[fromDetail.triBase * 4] : nullptr;
        uint16_t* tris = &outDetailTris[triBase * 4];
        if (fromTris != nullptr)
            std::memcpy(tris, fromTris, sizeof(uint16_t) * 4 * fromDetail.triCount);
        // Detail indices count the polygon's corners first and its detail vertices after them, so
        // a new corner count moves the detail vertices. If a source with 4 corners becomes a piece
        // with 6, index 4 turns into 6. Each piece carries a full copy of its source's detail.
        if (heightMesh)
            for (int t = 0; t < fromDetail.triCount; ++t)
            {
                for (int k = 0; k < 3; ++k)
                    tris[t * 4 + k] = (uint16_t)(fromTris[t * 4 + k] + (n - from.vertCount));
                tris[t * 4 + 3] = 0;
            }
        vertBase += fromDetail.vertCount;
        triBase += fromDetail.triCount;
    }

    // Connections go after the ground polygons, and their end points after the carved vertices.
    // With 100 carved vertices, connection 1 uses vertices 102 and 103. The polygon's vertex
    // indices and the connection's polygon index must both be renumbered to match.
    for (int i = 0; i < connections; ++i)
    {
        dtPoly& poly = polys[polygonCount + i];
        poly = tile->polys[source.offMeshBase + i];
        poly.verts[0] = (uint16_t)(meshVertices + 2 * i);
        poly.verts[1] = (uint16_t)(meshVertices + 2 * i + 1);
        cons[i] = tile->offMeshCons[i];
        cons[i].poly = (uint16_t)(polygonCount + i);
    }
    // In the source tile the end points are the last 2 * connections vertices; six floats cover
    // one pair.
    if (connections > 0)
        std::memcpy(&verts[meshVertices * 3], &tile->verts[(source.vertCount - 2 * connections) * 3], sizeof(float) * 6 * connections);

    size = (int)bytes;
    return data;
}

// Leaves the tile untouched on each early return, so a failed carve shows the baked ground. The
// tile must be freshly restored, or holes from an earlier carve would be cut again.
void CarveTile(dtMeshTile* tile, dtNavMesh& navMesh, int obstacleCount, const Matrix4x4f* localToWorld, const Vector3f* halfExtents,
               const float* worldBounds, const uint8_t* bakedSet, int bakedSetSize)
{
    if (obstacleCount <= 0 || tile == nullptr || tile->header == nullptr)
        return;
    const dtMeshHeader& header = *tile->header;
    const Vector3f centre = (Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]) + Vector3f(header.bmax[0], header.bmax[1], header.bmax[2])) * 0.5f;

    CarveArray<CarveHull> hulls;
    CarveHull hull;
    // An obstacle with a collapsed axis yields no hull and is passed over; the others are still
    // cut.
    for (int i = 0; i < obstacleCount; ++i)
        if (BuildObstacleCarveHull(localToWorld[i], halfExtents[i], worldBounds + 6 * i, centre, header.walkableRadius,
                                   header.walkableHeight, hull))
            hulls.push_back(hull);

    CarvePolygonMesh mesh;
    mesh.Init((header.bmax[0] - header.bmin[0]) / 16384.0f);
    // Past 16-bit vertex indices the carve is given up and the restored baked tile stays.
    if (FillCarveMeshFromTile(tile, mesh, centre) == 0 || mesh.Overflowed())
        return;
    if (!mesh.CarveByHulls(hulls) || mesh.Overflowed())
        return;
    mesh.Finalize();
    int size = 0;
    uint8_t* data = BuildCarvedTileData(size, mesh, tile, centre);
    if (data == nullptr)
        return;

    // Reference and slot must be read before the removal. Passing the old reference back asks the
    // mesh to put the new tile where the old one was.
    const dtTileRef ref = navMesh.getTileRef(tile);
    const int slot = (int)(tile - navMesh.getTile(0));
    navMesh.removeTile(ref, nullptr, nullptr);
    // With DT_TILE_FREE_DATA the mesh owns the blob once it accepts it. After a refusal it still
    // belongs to this function, which has to free it.
    if (dtStatusFailed(navMesh.AddNavMeshTile(data, size, DT_TILE_FREE_DATA, ref, nullptr)))
    {
        dtFree(data);
        navMesh.ReloadNavMeshSetTile(bakedSet, bakedSetSize, slot);
    }
}
