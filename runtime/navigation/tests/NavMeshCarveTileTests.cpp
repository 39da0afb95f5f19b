// Rebuilding a tile with obstacles cut out: the grown hulls, the written
// blob (checked against the tile writer's baked tile), the polygon limit and
// a refused blob putting the baked tile back.
#include "runtime/navigation/NavMeshCarveTile.h"

#include "runtime/core/tests/LogCapture.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"
#include "runtime/navigation/tests/NavMeshTestMeshes.h"
#include "tools/writers/NavMeshTileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The planes face outwards, so a positive distance to one of them puts the point outside; a point
// exactly on a plane counts as inside. An empty hull contains every point, so a failed build has
// to be detected through empty() and not with this function.
bool InsideHull(const CarveHull& hull, const Vector3f& p)
{
    for (const CarvePlane& plane : hull)
        if (plane.nx * p.x + plane.ny * p.y + plane.nz * p.z + plane.d > 0)
            return false;
    return true;
}

// A rotation about Y with a translation. The scale applies only to the first column, the local X
// axis, so a scale of 0 flattens the box along one axis and leaves the other two usable.
Matrix4x4f TurnedAboutY(float degrees, const Vector3f& position, float scale = 1.0f)
{
    const float a = degrees * 3.14159265f / 180.0f;
    Matrix4x4f m = Matrix4x4f::FromTranslation(position);
    m.Get(0, 0) = std::cos(a) * scale;
    m.Get(2, 0) = -std::sin(a) * scale;
    m.Get(0, 2) = std::sin(a);
    m.Get(2, 2) = std::cos(a);
    return m;
}

TEST(NavMeshCarveTile, ObstacleHulls)
{
    // Minimum corner first, then maximum. The hull is built relative to the centre passed with it,
    // which is why the probes below lie around the origin and not around (2, 0, 2).
    const float bounds[6] = {1.5f, -0.5f, 1.5f, 2.5f, 0.5f, 2.5f};
    const Vector3f half(0.5f, 0.5f, 0.5f), centre(2, 0, 2);
    CarveHull hull;
    ASSERT_TRUE(BuildObstacleCarveHull(TurnedAboutY(0, {2, 0, 2}), half, bounds, centre, 0.5f, 2.0f, hull));
    EXPECT_EQ(6u, hull.size()) << "an axis-aligned box needs no world planes";
    // Grown by the radius sideways and by the agent's height below, not above.
    struct Probe
    {
        Vector3f p;
        bool inside;
    } probes[] = {{{0.99f, 0, 0}, true}, {{1.01f, 0, 0}, false}, {{0, 0, -0.99f}, true}, {{0, 0, -1.01f}, false},
                  {{0, -2.49f, 0}, true}, {{0, -2.51f, 0}, false}, {{0, 0.49f, 0}, true}, {{0, 0.51f, 0}, false}};
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.inside, InsideHull(hull, probe.p)) << probe.p.x << " " << probe.p.y << " " << probe.p.z;

    ASSERT_TRUE(BuildObstacleCarveHull(TurnedAboutY(45, {2, 0, 2}), half, bounds, centre, 0.5f, 2.0f, hull));
    EXPECT_EQ(10u, hull.size()) << "its own six, then the X and Z pairs";
    // The turned box alone would contain this point: its grown faces are 1.0 from the centre and
    // the point is only about 0.71 along their normals. It is the world X plane, also at 1.0, that
    // cuts it off.
    EXPECT_FALSE(InsideHull(hull, {1.01f, 0, 0})) << "the world bounds grown by the radius";

    EXPECT_FALSE(BuildObstacleCarveHull(TurnedAboutY(0, {2, 0, 2}, 0.0f), half, bounds, centre, 0.5f, 2.0f, hull));
    // The hull still held ten planes from the previous call, so this also checks that a refusal
    // clears it.
    EXPECT_TRUE(hull.empty()) << "zero scale on an axis: no hull";
}

// One 4 x 4 tile of unit quads over x, z 0..4 with two baked connections.
std::string LinkedTileSet(int maxPolys, float radius, bool heightMesh = false)
{
    NavMeshTileWriter tile = TileAt(0, 0, 4.0f);
    tile.walkableRadius = radius;
    tile.heightMesh = heightMesh;
    tile.AddQuadGrid(4, 4, 0.0f, [](int, int) { return false; });
    NavMeshTileWriter::Connection a, b;
    a.start = {0.5f, 0, 0.5f};
    a.end = {3.5f, 0, 0.5f};
    b.start = {0.5f, 0, 3.5f};
    b.end = {3.5f, 0, 3.5f};
    // Marked one-way, so the later comparison of flags covers that setting too.
    b.bidirectional = false;
    tile.connections = {a, b};
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 4.0f;
    set.maxTiles = 1;
    set.maxPolys = maxPolys;
    // A single slot needs no slot bits, so with 64 polygons the salt begins at bit 6 and this
    // reference is salt 1, slot 0.
    set.records.push_back({1u << 6, tile.Build()});
    return set.Build();
}

// Keeps a mesh together with the set it was loaded from. The blob has to stay available, since
// CarveTile is handed the baked bytes again on each carve. A carve can replace the tile's data, so
// pointers into the tile must be fetched anew afterwards.
struct CarvedTile
{
    explicit CarvedTile(int maxPolys = 64, float radius = 0.5f, bool heightMesh = false) : set(LinkedTileSet(maxPolys, radius, heightMesh))
    {
        // An EXPECT, because the fatal ASSERT macros return from the function and can't be used in
        // a constructor.
        EXPECT_TRUE(dtStatusSucceed(mesh.initFromTileSet(reinterpret_cast<const uint8_t*>(set.data()), (int)set.size())));
    }
    void Carve(const Vector3f& at, const Vector3f& half) { Carve({{at, half}}); }
    // Boxes (centre, half size) with no turn.
    void Carve(const std::vector<std::pair<Vector3f, Vector3f>>& boxes)
    {
        // Three parallel arrays with one entry per box: a matrix, a half size and six bounds, the
        // minimum corner before the maximum.
        std::vector<Matrix4x4f> matrices;
        std::vector<Vector3f> halves;
        std::vector<float> bounds;
        for (const auto& box : boxes)
        {
            const Vector3f& at = box.first;
            const Vector3f& half = box.second;
            matrices.push_back(Matrix4x4f::FromTranslation(at));
            halves.push_back(half);
            bounds.insert(bounds.end(), {at.x - half.x, at.y - half.y, at.z - half.z, at.x + half.x, at.y + half.y, at.z + half.z});
        }
        CarveTile(mesh.getTile(0), mesh, (int)matrices.size(), matrices.data(), halves.data(), bounds.data(),
                  reinterpret_cast<const uint8_t*>(set.data()), (int)set.size());
    }
    std::string set;
    dtNavMesh mesh;
};

// Sums the ground polygons as triangle fans from their first vertex, seen from above; connections
// are skipped. The sign follows the winding: (0,0), (0,1), (1,1) in x, z gives +0.5. A polygon
// wound the other way would subtract, so the total checks orientation as well as coverage.
float GroundArea(const dtMeshTile& tile)
{
    float area = 0;
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const dtPoly& poly = tile.polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND)
            continue;
        for (int k = 1; k + 1 < poly.vertCount; ++k)
        {
            const float* a = &tile.verts[poly.verts[0] * 3];
            const float* b = &tile.verts[poly.verts[k] * 3];
            const float* c = &tile.verts[poly.verts[k + 1] * 3];
            area += 0.5f * ((b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]));
        }
    }
    return area;
}

TEST(NavMeshCarveTile, CarvedTileKeepsConnectionsAndBorders)
{
    CarvedTile fixture;
    const dtMeshTile* tile = fixture.mesh.getTile(0);
    const dtTileRef bakedRef = fixture.mesh.getTileRef(tile);
    // Copied before the carve, as the tile's memory may be gone once the carved blob takes its
    // place.
    dtOffMeshConnection bakedCons[2];
    std::memcpy(bakedCons, tile->offMeshCons, sizeof(bakedCons));
    // Grown by the radius 0.5: x 1.2..2.8, z 1.4..2.6 is cut out.
    fixture.Carve({2, 0, 2}, {0.3f, 0.5f, 0.1f});
    tile = fixture.mesh.getTile(0);
    ASSERT_NE(nullptr, tile->header) << "the carved blob took the slot";
    const dtMeshHeader& h = *tile->header;
    // An unchanged tile reference means that the swap did not raise the salt.
    EXPECT_EQ(bakedRef, fixture.mesh.getTileRef(tile)) << "same slot, same salt";
    EXPECT_EQ(dtTileDataSizeForHeader(h), tile->dataSize);
    EXPECT_EQ(0, h.bvNodeCount);
    // The hole is 2 x (0.3 + 0.5) = 1.6 by 2 x (0.1 + 0.5) = 1.2, which leaves 16 - 1.92 = 14.08.
    EXPECT_NEAR(16.0f - 1.6f * 1.2f, GroundArea(*tile), 1e-3f);

    ASSERT_EQ(2, h.offMeshConCount);
    // The two connection polygons come last, after all ground polygons, so the loops below can
    // stop at offMeshBase.
    EXPECT_EQ(h.polyCount - 2, h.offMeshBase);
    for (int i = 0; i < 2; ++i)
    {
        const dtOffMeshConnection& con = tile->offMeshCons[i];
        EXPECT_EQ(h.offMeshBase + i, con.poly);
        EXPECT_EQ(bakedCons[i].flags, con.flags);
        const dtPoly& poly = tile->polys[con.poly];
        EXPECT_EQ(DT_POLYTYPE_OFFMESH_CONNECTION, poly.getType());
        for (int end = 0; end < 2; ++end)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(bakedCons[i].pos[end * 3 + k], tile->verts[poly.verts[end] * 3 + k]) << "connection " << i << " end " << end;
    }

    // Open edges on the tile's bounds are portals by side; every portal lies on its side.
    int portals[8] = {};
    for (int i = 0; i < h.offMeshBase; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const float* a = &tile->verts[poly.verts[e] * 3];
            const float* b = &tile->verts[poly.verts[(e + 1) % poly.vertCount] * 3];
            const uint16_t nei = poly.neis[e];
            if (!(nei & kDtExtLink))
                continue;
            // The low three bits hold the side. Sides 0 and 4 lie on the x bounds at 4 and 0,
            // sides 2 and 6 on the z bounds at 4 and 0.
            const int side = nei & 7;
            ++portals[side];
            const int axis = side == 0 || side == 4 ? 0 : 2;
            const float at = side == 0 ? 4.0f : side == 2 ? 4.0f : 0.0f;
            EXPECT_EQ(at, a[axis]);
            EXPECT_EQ(at, b[axis]);
        }
    }
    // The hole spans 1.2 to 2.8 at its widest and does not touch the border, so each side keeps
    // the edges of its four unit quads.
    for (int side : {0, 2, 4, 6})
        EXPECT_EQ(4, portals[side]) << "side " << side << ": the four unit edges of the border";

    // Carved polygons carry a fan with the outline bits; untouched ones keep the writer's detail.
    for (int i = 0; i < h.offMeshBase; ++i)
    {
        const dtPolyDetail& d = tile->detailMeshes[i];
        // Base plus count must stay within the tables, also for the polygons whose detail was
        // taken over from the baked tile.
        ASSERT_LE(d.triBase + d.triCount, (uint32_t)h.detailTriCount);
        ASSERT_LE(d.vertBase + d.vertCount, (uint32_t)h.detailVertCount);
    }
}

TEST(NavMeshCarveTile, HeightMeshTileTakesItsSourcesDetail)
{
    // A height-mesh tile keeps each source polygon's detail, shifted to the new polygon's vertex count.
    CarvedTile fixture(64, 0.5f, true);
    // Copied by value for the same reason as the connections above: a pointer would not survive
    // the carve.
    const dtMeshHeader baked = *fixture.mesh.getTile(0)->header;
    fixture.Carve({2, 0, 2}, {0.3f, 0.5f, 0.1f});
    const dtMeshTile* tile = fixture.mesh.getTile(0);
    ASSERT_NE(nullptr, tile->header);
    EXPECT_NE(baked.polyCount, tile->header->polyCount) << "carved";
    EXPECT_EQ(kDtTileFlagHeightMesh, tile->header->flags & kDtTileFlagHeightMesh);
    EXPECT_NEAR(16.0f - 1.6f * 1.2f, GroundArea(*tile), 1e-3f);
}

TEST(NavMeshCarveTile, DetailEdgeFlags)
{
    CarvedTile fixture;
    const dtMeshTile* tile = fixture.mesh.getTile(0);
    // The flags give two bits to each triangle edge, with 1 for an edge on the outline. A lone
    // triangle has 1 + 4 + 16 = 21. In a longer fan the first triangle has edges 0 and 1 outside
    // (5), the last has edges 1 and 2 (20), and those between have only edge 1 (4).
    struct Case
    {
        int n;
        uint16_t flags[4];
    } cases[] = {{3, {21}}, {4, {5, 20}}, {5, {5, 4, 20}}, {6, {5, 4, 4, 20}}};
    for (const Case& c : cases)
    {
        CarvePolygonMesh mesh;
        mesh.Init(1.0f / 4096);
        Vector3f ring[6];
        for (int i = 0; i < c.n; ++i)
        {
            // The minus sign gives the ring the same winding that GroundArea counts as positive.
            const float a = -6.2831853f * (float)i / (float)c.n;
            ring[i] = Vector3f(std::cos(a), 0, std::sin(a));
        }
        mesh.AddCarvedPolygon(ring, c.n, 0, 1);
        mesh.Finalize();
        int size = 0;
        uint8_t* data = BuildCarvedTileData(size, mesh, tile, Vector3f(2, 0, 2));
        ASSERT_NE(nullptr, data);
        const dtMeshHeader* h = reinterpret_cast<const dtMeshHeader*>(data);
        ASSERT_EQ(c.n - 2, h->detailTriCount);
        EXPECT_EQ(0, h->detailVertCount);
        EXPECT_EQ(size, dtTileDataSizeForHeader(*h));
        EXPECT_TRUE(dtStatusSucceed(dtCheckTileData(data, size, 1u << 16)));
        // Found from the end of the blob, where the triangles (8 bytes each) are followed only by
        // the connections (40 bytes each). With two connections and a five-sided ring that is 80 +
        // 24 = 104 bytes back.
        const uint8_t* tris = data + size - 40 * h->offMeshConCount - 8 * h->detailTriCount;
        for (int j = 0; j < c.n - 2; ++j)
        {
            const uint16_t* tri = reinterpret_cast<const uint16_t*>(tris) + j * 4;
            // A fan from corner 0: triangle j joins corners 0, j + 1 and j + 2, so n corners give
            // n - 2 triangles.
            EXPECT_EQ(0, tri[0]);
            EXPECT_EQ(j + 1, tri[1]);
            EXPECT_EQ(j + 2, tri[2]);
            EXPECT_EQ(c.flags[j], tri[3]) << c.n << " vertices, triangle " << j;
        }
        // The built block belongs to the caller until a mesh takes it, so the test frees it.
        dtFree(data);
    }
}

TEST(NavMeshCarveTile, PolygonLimit)
{
    CarvedTile fixture;
    const dtMeshTile* tile = fixture.mesh.getTile(0);
    for (int count : {kCarveMaxTilePolygons, kCarveMaxTilePolygons + 1})
    {
        CarvePolygonMesh mesh;
        mesh.Init(1.0f / 4096);
        for (int i = 0; i < count; ++i)
        {
            // Rows of 64 triangles, 0.04 wide and 0.05 apart. The gaps keep neighbours from
            // sharing vertices or edges, so the number of polygons is exactly the number added.
            const float x = (float)(i % 64) * 0.05f, z = (float)(i / 64) * 0.05f;
            const Vector3f tri[3] = {{x, 0, z}, {x, 0, z + 0.04f}, {x + 0.04f, 0, z}};
            mesh.AddCarvedPolygon(tri, 3, 0, 1);
        }
        mesh.Finalize();
        LogCapture log;
        int size = -1;
        uint8_t* data = BuildCarvedTileData(size, mesh, tile, Vector3f(2, 0, 2));
        // The limit itself is still accepted. It counts the ground polygons only; the tile's two
        // connections come on top, which makes 4098 in the header.
        if (count == kCarveMaxTilePolygons)
        {
            ASSERT_NE(nullptr, data);
            EXPECT_EQ(count + 2, reinterpret_cast<const dtMeshHeader*>(data)->polyCount);
            EXPECT_TRUE(log.Lines().empty());
            dtFree(data);
            continue;
        }
        EXPECT_EQ(nullptr, data);
        // The size starts at -1, so this shows that a refusal writes 0 and does not leave it
        // alone.
        EXPECT_EQ(0, size);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ("NavMesh carving failed. Too many polygons created (4097 where maximum is 4096)",
                  log.Lines()[0].text.substr(0, log.Lines()[0].text.find('\n')));
    }
}

TEST(NavMeshCarveTile, MissOrRefusalKeepsTheBakedTile)
{
    {
        // A hull that misses every polygon leaves the baked blob in place.
        CarvedTile fixture;
        const uint8_t* baked = fixture.mesh.getTile(0)->data;
        // The box lies far above the floor at y 0, so the hull cuts nothing even after growing
        // downwards. The same data pointer afterwards means that the tile was not rebuilt at all.
        fixture.Carve({2, 5, 2}, {0.3f, 0.5f, 0.3f});
        EXPECT_EQ(baked, fixture.mesh.getTile(0)->data);
    }
    {
        // References hold 32 polygons: the carved tile's count does not fit, so the mesh refuses it
        // after the removal and the baked tile comes back into the slot.
        // A small hole in each of eight quads splits them into more pieces than references hold.
        std::vector<std::pair<Vector3f, Vector3f>> holes;
        // The holes sit in the middle of the quads in the rows at z 0 and z 2. Grown by the radius
        // 0.1 they are 0.3 wide, so none reaches the edge of its unit quad and each one has to be
        // split around.
        for (int q = 0; q < 8; ++q)
            holes.push_back({{(float)(q % 4) + 0.5f, 0, (float)(q / 4) * 2 + 0.5f}, {0.05f, 0.5f, 0.05f}});
        // The same carve with room to spare proves that the count really exceeds 32; otherwise the
        // second fixture could pass without a refusal.
        CarvedTile roomy(64, 0.1f);
        roomy.Carve(holes);
        ASSERT_GT(roomy.mesh.getTile(0)->header->polyCount, 32) << "the case needs a carve that does not fit";
        // The baked tile has 16 quads and 2 connections, so 18 is just enough for it. References
        // round that up to 32, or 5 bits.
        CarvedTile fixture(18, 0.1f);
        const int bakedPolys = fixture.mesh.getTile(0)->header->polyCount;
        fixture.Carve(holes);
        const dtMeshTile* tile = fixture.mesh.getTile(0);
        ASSERT_NE(nullptr, tile->header) << "no hole in the mesh";
        EXPECT_EQ(bakedPolys, tile->header->polyCount);
        // The full 16 square units are back, so the restored tile has none of the holes.
        EXPECT_NEAR(16.0f, GroundArea(*tile), 1e-4f);
    }
}
}
