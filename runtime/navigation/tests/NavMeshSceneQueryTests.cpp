// The scene's navigation questions on the mesh asset, over the 3 x 3 floor
// without its centre (polygons by column and row: 0 (0,0), 1 (1,0), 2 (2,0),
// 3 (0,1), 4 (2,1), 5 (0,2), 6 (1,2), 7 (2,2); extents 0.5, 2, 0.5).
#include "runtime/navigation/tests/NavMeshAssetFixture.h"

#include <cmath>
#include <cstring>

namespace
{
// Checks the asset's path, corner, raycast, sampling, edge and triangulation answers against
// points worked out by hand. Floor turns a tile into an asset with a query, and Poly gives the
// reference that a path should hold for a polygon index. Path tests fill a record with
// CalculatePolygonPath and may then pass that record to CalculatePathCorners. Area costs come from
// a layers object that InstallLayers puts in a global slot, which TearDown empties again before
// the base class cleans up.
class NavMeshSceneQueryTest : public NavMeshAssetTest
{
protected:
    void TearDown() override
    {
        SetGlobalManagerSlot(kNavMeshLayersSlot, nullptr);
        NavMeshAssetTest::TearDown();
    }
    NavMesh* Floor(const NavMeshTileWriter& tile = FloorWithoutCentre())
    {
        NavMesh* asset = NewAsset(SetOf(tile));
        // This is an EXPECT because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_NE(asset->GetInternalNavMeshQuery(), nullptr);
        return asset;
    }
    dtPolyRef Poly(NavMesh& asset, int index)
    {
        // The base reference has polygon index 0 in its low bits, so OR-ing in an index names that
        // polygon. It works for the first tile only, which is enough for these single-tile meshes.
        return asset.GetInternalNavMesh()->getPolyRefBase(asset.GetInternalNavMesh()->getTile(0)) | (dtPolyRef)index;
    }
    NavMeshLayers* InstallLayers()
    {
        NavMeshLayers* layers = NewTestObject<NavMeshLayers>(kClassNavMeshLayers);
        layers->ResetToDefaults();
        SetGlobalManagerSlot(kNavMeshLayersSlot, layers);
        return layers;
    }
    dtQueryFilter filter;
};

// The tolerance is absolute, 1e-5 on each axis, which suits the small coordinates used here.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A reset hit has an infinite position and distance and zeroes elsewhere. The infinity keeps it
// apart from a real hit at the origin.
bool IsReset(const NavMeshHit& hit)
{
    return std::isinf(hit.position.x) && std::isinf(hit.distance) && hit.normal == Vector3f(0, 0, 0) && hit.mask == 0 &&
           hit.hit == 0;
}
} // namespace

TEST_F(NavMeshSceneQueryTest, PolygonPathStatus)
{
    // An island inside the hole that no portal reaches.
    NavMeshTileWriter tile = FloorWithoutCentre();
    NavMeshTileWriter::Polygon island;
    // The square spans 1.25 to 1.75, a quarter unit clear of the hole's sides, so it shares no
    // edge with the floor. It is added after the eight floor polygons and gets index 8.
    island.verts = {{1.25f, 0, 1.25f}, {1.25f, 0, 1.75f}, {1.75f, 0, 1.75f}, {1.75f, 0, 1.25f}};
    tile.polygons.push_back(island);
    NavMesh* asset = Floor(tile);

    NavMeshPath path;
    const Vector3f start(0.5f, 0.25f, 0.5f), end(2.5f, 0.0f, 2.5f);
    // Both ways round the hole take five polygons, 0-1-2-4-7 or 0-3-5-6-7, so only the first and
    // last are checked below.
    ASSERT_EQ(asset->CalculatePolygonPath(path, start, end, filter), 5);
    EXPECT_EQ(path.status, kPathComplete);
    EXPECT_EQ(path.polygons[0], Poly(*asset, 0));
    EXPECT_EQ(path.polygons[4], Poly(*asset, 7));
    EXPECT_EQ(path.timeStamp, (uint32_t)asset->GetInternalNavMesh()->getChangeCounter());
    // The start was given at height 0.25; the record keeps the point moved onto the floor, at
    // height 0.
    ExpectNear(path.sourcePosition, Vector3f(0.5f, 0.0f, 0.5f));
    ExpectNear(path.targetPosition, end);

    // The island is found but not reached: the end moves onto the last
    // polygon, 0.5 from the island's centre across the hole's side.
    const Vector3f islandCentre(1.5f, 0.0f, 1.5f);
    const int partial = asset->CalculatePolygonPath(path, start, islandCentre, filter);
    ASSERT_GT(partial, 0);
    EXPECT_EQ(path.status, kPathPartial);
    Vector3f onLast;
    // The expected end is worked out through the query itself, because any of the four polygons
    // beside the hole would be an equally good last one. Passing the address of x relies on x, y
    // and z lying next to each other.
    asset->GetInternalNavMeshQuery()->closestPointOnPoly(path.polygons[partial - 1], &islandCentre.x, &onLast.x);
    ExpectNear(path.targetPosition, onLast);
    EXPECT_NEAR(std::hypot(onLast.x - 1.5f, onLast.z - 1.5f), 0.5f, 1e-5f);
}

// A strip of unit quads along x, one tile of n polygons: a path longer than
// the record's 256 polygons is cut there and reports partial, its end on the
// last polygon kept; one of 256 that reaches its goal is complete.
TEST_F(NavMeshSceneQueryTest, PathsCutAtTheRecordsLengthArePartial)
{
    // Quad i covers x from i to i + 1. With 300 quads and a goal at 299.5, the last polygon kept
    // is number 255, whose far edge is x 256, so the end lands there. With 256 quads the goal at
    // 255.5 lies in polygon 255 and just fits. A goal at 200.5 lies in polygon 200, which makes
    // 201 polygons.
    struct Case
    {
        int quads;
        float endX;
        int count;
        int status;
        float reachedX;
    } const cases[] = {
        { 300, 299.5f, NavMeshPath::kMaxPolygons, kPathPartial, 256.0f },
        { 256, 255.5f, NavMeshPath::kMaxPolygons, kPathComplete, 255.5f },
        { 300, 200.5f, 201, kPathComplete, 200.5f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.quads << " quads to x " << c.endX);
        NavMeshTileWriter tile;
        tile.bmin = { 0, -1, 0 };
        tile.bmax = { (float)c.quads, 1, 1 };
        tile.AddQuadGrid(c.quads, 1, 0.0f, [](int, int) { return false; });
        NavMeshSetWriter set;
        set.tileWidth = (float)c.quads;
        set.tileHeight = 1.0f;
        set.maxTiles = 1;
        set.maxPolys = 512;
        // 512 polygons need nine bits of a reference, so 1u << 9 sets the lowest bit above the
        // polygon index. Changing maxPolys means changing this shift too.
        set.records = { { 1u << 9, tile.Build() } };
        NavMesh* asset = NewAsset(set.Build());
        ASSERT_NE(asset->GetInternalNavMeshQuery(), nullptr);
        NavMeshPath path;
        ASSERT_EQ(asset->CalculatePolygonPath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(c.endX, 0, 0.5f), filter), c.count);
        EXPECT_EQ(path.status, c.status);
        ExpectNear(path.targetPosition, Vector3f(c.reachedX, 0, 0.5f));
        Vector3f corners[4];
        const int n = asset->CalculatePathCorners(corners, 4, path);
        // A straight strip has nothing to turn round, so the corners are just the start and the
        // end, even when the path was cut. Four slots leave room to spare.
        ASSERT_EQ(n, 2);
        ExpectNear(corners[1], Vector3f(c.reachedX, 0, 0.5f));
    }
}

TEST_F(NavMeshSceneQueryTest, RefusedPointsLeaveThePathUntouched)
{
    NavMesh* asset = Floor();
    struct Case
    {
        const char* name;
        Vector3f start, end;
    };
    // The first two points are not finite. The third is 2.5 above the floor, past the vertical
    // extent of 2. The fourth is at x 4, one unit past the floor's edge and beyond the extent of
    // 0.5.
    const Case cases[] = {
        {"NaN start", Vector3f(NAN, 0, 0.5f), Vector3f(2.5f, 0, 2.5f)},
        {"infinite end", Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, INFINITY, 2.5f)},
        {"start beyond the extents", Vector3f(0.5f, 2.5f, 0.5f), Vector3f(2.5f, 0, 2.5f)},
        {"end beyond the extents", Vector3f(0.5f, 0, 0.5f), Vector3f(4.0f, 0, 2.5f)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        NavMeshPath path, before;
        // Filling the record with a byte pattern and comparing all of it afterwards shows up a
        // write to any field, not just to the count or status.
        memset(static_cast<void*>(&path), 0x5a, sizeof(path));
        memcpy(static_cast<void*>(&before), &path, sizeof(path));
        EXPECT_EQ(asset->CalculatePolygonPath(path, test.start, test.end, filter), 0);
        EXPECT_EQ(memcmp(&path, &before, sizeof(path)), 0);
    }
}

TEST_F(NavMeshSceneQueryTest, PathsTakeTheLayerCostsAndPullToTheHoleCorners)
{
    // Polygon 1 in area 4; across the hole from polygon 3 to polygon 4 the
    // two ways round (by 1 or by 6) are equally long otherwise.
    NavMeshTileWriter tile = FloorWithoutCentre();
    tile.polygons[1].area = 4;
    NavMesh* asset = Floor(tile);
    // The filter is never changed in this test, so a change of route can only come from the layers
    // in the slot. The cost is set again before each query, which must pick up the new value.
    NavMeshLayers* layers = InstallLayers();
    const Vector3f start(0.5f, 0, 1.5f), end(2.5f, 0, 1.5f);
    struct Case
    {
        float cost;
        int middle;
        float cornerZ;
    };
    // At cost 10 the path avoids polygon 1 and goes 3-5-6-7-4, bending at the hole's corners with
    // z 2. At 0.1 it goes 3-0-1-2-4 and bends at z 1. In both, the entry at index 2 tells the
    // routes apart.
    for (const Case& test : {Case{10.0f, 6, 2.0f}, Case{0.1f, 1, 1.0f}})
    {
        SCOPED_TRACE(test.cost);
        layers->SetLayerCost(4, test.cost);
        NavMeshPath path;
        ASSERT_EQ(asset->CalculatePolygonPath(path, start, end, filter), 5);
        EXPECT_EQ(path.polygons[2], Poly(*asset, test.middle));
        Vector3f corners[8];
        ASSERT_EQ(asset->CalculatePathCorners(corners, 8, path), 4);
        ExpectNear(corners[0], start);
        ExpectNear(corners[1], Vector3f(1.0f, 0, test.cornerZ));
        ExpectNear(corners[2], Vector3f(2.0f, 0, test.cornerZ));
        ExpectNear(corners[3], end);
        // A buffer too small is not a success: no corners.
        EXPECT_EQ(asset->CalculatePathCorners(corners, 3, path), 0);
    }
}

TEST_F(NavMeshSceneQueryTest, RaycastStopsAtWallsAndTakesTheMeshHeight)
{
    NavMesh* asset = Floor();
    NavMeshHit hit;
    // Along row 0 to a target above the floor: not blocked, the position is
    // the target at the mesh's height.
    EXPECT_FALSE(asset->Raycast(hit, Vector3f(0.5f, 0.2f, 0.5f), Vector3f(2.5f, 0.3f, 0.5f), filter));
    EXPECT_EQ(hit.hit, 0);
    ExpectNear(hit.position, Vector3f(2.5f, 0.0f, 0.5f));
    // The distance runs from the source as given, at height 0.2, to the hit position at height 0:
    // 2 along x and 0.2 down. The target's own height of 0.3 plays no part.
    EXPECT_NEAR(hit.distance, std::sqrt(4.0f + 0.04f), 1e-5f);

    // From polygon 3 into the hole: blocked at x 1.
    EXPECT_TRUE(asset->Raycast(hit, Vector3f(0.5f, 0, 1.5f), Vector3f(2.5f, 0, 1.5f), filter));
    EXPECT_EQ(hit.hit, 1);
    ExpectNear(hit.position, Vector3f(1.0f, 0, 1.5f));
    // The normal points out of the wall, back towards the source.
    ExpectNear(hit.normal, Vector3f(-1.0f, 0, 0));
    EXPECT_NEAR(hit.distance, 0.5f, 1e-5f);
    EXPECT_EQ(hit.mask, 0) << "a wall has no polygon behind it";

    // A source off the mesh: a reset hit.
    EXPECT_FALSE(asset->Raycast(hit, Vector3f(-5, 0, 0), Vector3f(2.5f, 0, 1.5f), filter));
    EXPECT_TRUE(IsReset(hit));
}

TEST_F(NavMeshSceneQueryTest, SamplePositionCountsTheDistanceLimit)
{
    NavMesh* asset = Floor();
    struct Case
    {
        const char* name;
        Vector3f source;
        float maxDistance;
        bool found;
        Vector3f position;
    };
    // The first source is 0.75 straight above the floor, so a distance equal to the limit still
    // counts. The second is 0.6 off on each axis, inside a box of 0.7, but its nearest point is
    // the floor's corner at the origin, about 0.85 away. Comparing per axis would wrongly accept
    // it.
    const Case cases[] = {
        {"exactly at the limit", Vector3f(0.5f, 0.75f, 0.5f), 0.75f, true, Vector3f(0.5f, 0, 0.5f)},
        {"in the box, beyond the distance", Vector3f(-0.6f, 0, -0.6f), 0.7f, false, Vector3f()},
        {"NaN limit", Vector3f(0.5f, 0, 0.5f), NAN, false, Vector3f()},
        {"NaN source", Vector3f(NAN, 0, 0.5f), 1.0f, false, Vector3f()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        NavMeshHit hit;
        EXPECT_EQ(asset->SamplePosition(hit, test.source, filter, test.maxDistance), test.found);
        if (!test.found)
        {
            EXPECT_TRUE(IsReset(hit));
            continue;
        }
        EXPECT_EQ(hit.hit, 1);
        // The floor polygons have area 0, and the mask has the bit of that number set: 1 << 0 is
        // 1.
        EXPECT_EQ(hit.mask, 1);
        ExpectNear(hit.position, test.position);
        // 0.75 has an exact float value and the source is straight above, so exact equality is
        // fair here.
        EXPECT_EQ(hit.distance, test.maxDistance);
    }
}

TEST_F(NavMeshSceneQueryTest, ClosestEdgeFromAPointByAWall)
{
    NavMesh* asset = Floor();
    NavMeshHit hit;
    ASSERT_TRUE(asset->FindClosestEdge(hit, Vector3f(0.5f, 0.5f, 0.2f), filter));
    EXPECT_EQ(hit.hit, 1);
    ExpectNear(hit.position, Vector3f(0.5f, 0, 0));
    ExpectNear(hit.normal, Vector3f(0, 0, 1));
    // The nearest wall is the edge z 0, only 0.2 away on the ground. The distance also counts the
    // 0.5 of height, which gives about 0.54. The normal points into the floor.
    EXPECT_NEAR(hit.distance, std::hypot(0.5f, 0.2f), 1e-5f);
    EXPECT_EQ(hit.mask, 0);
}

TEST_F(NavMeshSceneQueryTest, TriangulateFansEveryGroundPolygon)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    tile.polygons[7].area = 5;
    NavMesh* asset = Floor(tile);
    NavMeshTriangulation triangulation;
    // The stale entry has to be gone from the result: an append would leave 17 layers instead of
    // 16.
    triangulation.layers = {9};
    asset->Triangulate(triangulation);
    // Vertices are not shared between polygons: eight quads give 8 x 4 = 32 vertices, 8 x 2 = 16
    // triangles, 48 indices and one layer per triangle.
    ASSERT_EQ(triangulation.vertices.size(), 32u);
    ASSERT_EQ(triangulation.indices.size(), 48u);
    ASSERT_EQ(triangulation.layers.size(), 16u);
    // Polygon 7's fan: its own four vertices, (0, 1, 2) and (0, 2, 3).
    EXPECT_EQ(std::vector<int32_t>(triangulation.indices.begin() + 42, triangulation.indices.end()),
              (std::vector<int32_t>{28, 29, 30, 28, 30, 31}));
    // Polygon 7 owns triangles 14 and 15, as each quad before it took two.
    EXPECT_EQ(triangulation.layers[14], 5);
    EXPECT_EQ(triangulation.layers[0], 0);
    ExpectNear(triangulation.vertices[28], Vector3f(2.0f, 0, 2.0f));

    // Tiles of off-mesh connections alone give empty arrays.
    NavMeshTileWriter links = TileAt(0, 0, 3.0f);
    NavMeshTileWriter::Connection connection;
    connection.start = {0.5f, 0, 0.5f};
    connection.end = {2.5f, 0, 2.5f};
    links.connections.push_back(connection);
    NavMesh* onlyLinks = Floor(links);
    // The arrays are still full from the floor above, so empty ones here mean the call cleared
    // them.
    onlyLinks->Triangulate(triangulation);
    EXPECT_TRUE(triangulation.vertices.empty());
    EXPECT_TRUE(triangulation.indices.empty());
    EXPECT_TRUE(triangulation.layers.empty());
}

TEST_F(NavMeshSceneQueryTest, WithoutAQueryEveryQuestionAnswersNothing)
{
    NavMesh* asset = NewAsset("");
    NavMeshPath path;
    EXPECT_EQ(asset->CalculatePolygonPath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(1, 0, 1), filter), 0);
    Vector3f corners[2];
    EXPECT_EQ(asset->CalculatePathCorners(corners, 2, path), 0);
    NavMeshHit hit;
    // The flag is set before each question so that the reset can be seen; a call that returned
    // early and left the hit alone would fail the check after it.
    hit.hit = 1;
    EXPECT_FALSE(asset->Raycast(hit, Vector3f(0, 0, 0), Vector3f(1, 0, 1), filter));
    EXPECT_TRUE(IsReset(hit));
    hit.hit = 1;
    EXPECT_FALSE(asset->SamplePosition(hit, Vector3f(0, 0, 0), filter, 1.0f));
    EXPECT_TRUE(IsReset(hit));
    hit.hit = 1;
    EXPECT_FALSE(asset->FindClosestEdge(hit, Vector3f(0, 0, 0), filter));
    EXPECT_TRUE(IsReset(hit));
    NavMeshTriangulation triangulation;
    // As with the hits, a leftover index shows whether the arrays are cleared even when there is
    // nothing to triangulate.
    triangulation.indices = {1};
    asset->Triangulate(triangulation);
    EXPECT_TRUE(triangulation.indices.empty());
}
