// The tiled mesh: slots and cells, joins across borders, landing of baked
// connections, box queries, and tiles coming and going.
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

namespace
{
// Drives a tiled mesh through adding, joining, querying and removing tiles, and checks the links
// and counts each step leaves. Writers are built into blobs and handed to the mesh. A join puts
// links in both neighbouring tiles, so the tests count them on each side or compare the free links
// before and after. Tests that compare free links take their baseline once the first tile is in
// and before the second comes. The query callback adds up the polygons a box query reports.
class CountingQuery : public dtQueryCallback
{
public:
    // Adds to the sum instead of storing the count, so a query that reports in several batches
    // still gives the total.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef*, int count) override { polygons += count; }
    int polygons = 0;
};

TEST(NavMeshTiledMesh, OccupiedCellAndBusySlotAreRefused)
{
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
    dtTileRef first = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FloorWithoutCentre().Build(), &first));
    // Same column, row and layer as the tile already in place, so it is refused although three
    // slots are free.
    EXPECT_EQ(DT_FAILURE, AddTile(*mesh, FloorWithoutCentre().Build()));
    NavMeshTileWriter other = FloorWithoutCentre();
    other.x = 1;
    other.bmin[0] = 3, other.bmax[0] = 6;
    // This cell is free, but the last argument asks for the slot the first tile holds, which gives
    // another status than an occupied cell. The same tile goes in below when no slot is asked for.
    EXPECT_EQ(DT_FAILURE | DT_OUT_OF_MEMORY, AddTile(*mesh, other.Build(), nullptr, first));
    EXPECT_EQ(1, mesh->getTileCount());
    EXPECT_EQ(nullptr, mesh->getTileAt(1, 0, 0));
    EXPECT_EQ(DT_SUCCESS, AddTile(*mesh, other.Build()));

    int tx, ty;
    // 1e30 divided by the tile width fits no int, and casting such a float is undefined in C++.
    // The cell is held to 2^24 = 16777216 either way, the range in which a float holds whole
    // numbers exactly.
    const float far[3] = {1e30f, 0, -1e30f};
    mesh->calcTileLoc(far, &tx, &ty);
    EXPECT_EQ(16777216, tx);
    EXPECT_EQ(-16777216, ty);
}

TEST(NavMeshTiledMesh, BorderJoinsNeedCloseHeightsAndEnoughOverlap)
{
    struct Case
    {
        const char* name;
        float height;
        float nearZ; // where the second tile's first quad starts along the border
        int links;
    };
    // The cases sit on either side of two limits. A step of 0.9 joins and 1.2 does not. The first
    // tile's border quad ends at z = 1, so a start at 0.97 shares 1 - 0.97 = 0.03 with it and
    // joins, while 0.985 shares 0.015, too little for a link.
    const Case cases[] = {
        {"level", 0.0f, 0.0f, 1},
        {"step within twice the climb", 0.9f, 0.0f, 1},
        {"step beyond twice the climb", 1.2f, 0.0f, 0},
        {"overlap 0.03", 0.0f, 0.97f, 1},
        {"overlap 0.015", 0.0f, 0.985f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshPtr mesh = MakeMesh(NavParams(4, 4, 4, 16), 4);
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, CorridorTile(0, 0.0f).Build()));
        NavMeshTileWriter second = CorridorTile(1, c.height);
        // The edge from the first to the second vertex lies on x = 4, the border between the
        // tiles. Dropping the other quads afterwards leaves this one as the sole candidate for a
        // join.
        second.polygons[0].verts = {{4, c.height, c.nearZ}, {4, c.height, 2}, {5, c.height, 2}, {5, c.height, c.nearZ}};
        second.polygons.resize(1);
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, second.Build()));
        EXPECT_EQ(c.links, CountExternalLinks(mesh->getTileAt(0, 0, 0), 3));
        EXPECT_EQ(c.links, CountExternalLinks(mesh->getTileAt(1, 0, 0), 0));
    }
}

TEST(NavMeshTiledMesh, BakedConnectionsLandWithinTheirRadius)
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    NavMeshTileWriter::Connection landing;
    landing.start = {0.5f, 0.2f, 0.5f};
    landing.end = {2.5f, 0.2f, 2.6f};
    landing.radius = 0.4f;
    NavMeshTileWriter::Connection intoTheHole = landing;
    // The middle of the missing cell is 0.5 from the nearest floor, outside the copied radius of
    // 0.4.
    intoTheHole.end = {1.5f, 0, 1.5f};
    intoTheHole.bidirectional = false;
    tile.connections = {landing, intoTheHole};
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
    dtTileRef base = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, tile.Build(), &base));
    const dtMeshTile* t = mesh->getTileByRef(base);
    // Eight ground polygons come first, so the two connections are polygons 8 and 9. The polygon
    // bits of a tile reference are 0, which makes base | 8 the reference of polygon 8.
    ASSERT_EQ(8, t->header->offMeshBase);

    auto links = [&](int poly) {
        std::vector<std::pair<dtPolyRef, int>> found;
        for (uint32_t i = t->polys[poly].firstLink; i != kDtNullLink; i = t->links[i].next)
            found.push_back({t->links[i].ref, t->links[i].edge});
        return found;
    };
    using Links = std::vector<std::pair<dtPolyRef, int>>;
    // Edge 0 marks the link at a connection's start and edge 1 the one at its end. The comparison
    // includes the order of the list, where the end's link comes first.
    EXPECT_EQ((Links{{base | 7, 1}, {base | 0, 0}}), links(8));
    EXPECT_EQ((Links{{base | 0, 0}}), links(9)) << "the end in the hole stays unlinked";
    // The second vertex of polygon 8 is the connection's end. Landing writes the point found on
    // the floor back into the tile's own vertices, so the height drops from 0.2 to 0.
    const float* moved = &t->verts[t->polys[8].verts[1] * 3];
    EXPECT_FLOAT_EQ(2.5f, moved[0]);
    EXPECT_FLOAT_EQ(0.0f, moved[1]) << "moved onto the floor";
    EXPECT_FLOAT_EQ(2.6f, moved[2]);
    // Both connections can be entered at their start; only the bidirectional
    // one at its end.
    int intoConnections = 0;
    for (auto link : links(0))
        intoConnections += link.first == (base | 8) || link.first == (base | 9);
    EXPECT_EQ(2, intoConnections);
    EXPECT_EQ((base | 8), links(7).front().first);
    // A link from the ground into a connection starts at no polygon edge and carries 0xFF instead.
    EXPECT_EQ(0xFF, links(7).front().second);
}

TEST(NavMeshTiledMesh, BoxQueriesStayWithinTheTileBounds)
{
    // Runs the same boxes with and without the tree, as both ways of finding polygons have to give
    // the same counts.
    for (bool tree : {false, true})
    {
        SCOPED_TRACE(tree ? "BV tree" : "no tree");
        NavMeshTileWriter tile = FloorWithoutCentre();
        tile.bvTree = tree;
        NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, tile.Build()));
        struct Box
        {
            float center[3], extents[3];
            int polygons;
        };
        // Each box is a centre and half sizes. The first two lie in cells without a tile and still
        // succeed with 0. The fourth spans 1.3 to 1.7, wholly inside the hole, and the last
        // reaches from -0.5 to 3.5 over all eight quads.
        const Box boxes[] = {
            {{10, 0, 10}, {0.5f, 1, 0.5f}, 0},
            {{-5, 0, 1.5f}, {1, 1, 1}, 0},
            {{0.5f, 0, 0.5f}, {0.2f, 1, 0.2f}, 1},
            {{1.5f, 0, 1.5f}, {0.2f, 1, 0.2f}, 0},
            {{1.5f, 0, 1.5f}, {2, 1, 2}, 8},
        };
        for (const Box& box : boxes)
        {
            CountingQuery query;
            EXPECT_EQ(DT_SUCCESS, mesh->queryPolygons(box.center, box.extents, &query));
            EXPECT_EQ(box.polygons, query.polygons) << box.center[0] << ", " << box.center[2];
        }
    }
}

TEST(NavMeshTiledMesh, AddingAndRemovingATileReturnsLinksAndMemory)
{
    NavMeshPtr mesh = MakeMesh(NavParams(4, 4, 4, 16), 4);
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, CorridorTile(1, 0.0f).Build()));
    const dtMeshTile* kept = mesh->getTileAt(1, 0, 0);
    // The baseline covers the mesh with the kept tile alone. A link or a block lost in each round
    // would add up a hundredfold by the end of the loop.
    const int freeLinks = CountFree(kept);
    const size_t bytes = dtAllocatedBytes();
    const std::string blob = CorridorTile(0, 0.0f).Build();
    for (int i = 0; i < 100; ++i)
    {
        dtTileRef ref = 0;
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, blob, &ref));
        ASSERT_EQ(1, CountExternalLinks(kept, 0));
        ASSERT_EQ(DT_SUCCESS, mesh->removeTile(ref, nullptr, nullptr));
        ASSERT_EQ(0, CountExternalLinks(kept, 0));
    }
    EXPECT_EQ(freeLinks, CountFree(kept));
    EXPECT_EQ(bytes, dtAllocatedBytes());
}

TEST(NavMeshTiledMesh, LinkStoreFailureLeavesNothingAdded)
{
    NavMeshPtr mesh = MakeMesh(NavParams(4, 4, 4, 16), 4);
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, CorridorTile(1, 0.0f).Build()));
    const dtMeshTile* kept = mesh->getTileAt(1, 0, 0);
    const int freeLinks = CountFree(kept);
    const std::string blob = CorridorTile(0, 0.0f).Build();
    // Flags 0 in the first add leave this buffer with the test, so the failed call must not free
    // it. The second add passes DT_TILE_FREE_DATA and hands it to the mesh, after which the test
    // must not free it.
    uint8_t* copy = static_cast<uint8_t*>(dtAlloc(blob.size()));
    memcpy(copy, blob.data(), blob.size());
    // Armed after the buffer is allocated, so that the allocation that fails is one inside the
    // add. It is switched off at once, as the retry below needs memory.
    dtFailAllocAfter(0);
    const dtStatus status = mesh->AddNavMeshTile(copy, (int)blob.size(), 0, 0, nullptr);
    dtFailAllocAfter(-1);
    EXPECT_EQ(DT_FAILURE | DT_OUT_OF_MEMORY, status);
    EXPECT_EQ(1, mesh->getTileCount());
    EXPECT_EQ(nullptr, mesh->getTileAt(0, 0, 0));
    EXPECT_EQ(freeLinks, CountFree(kept));
    dtTileRef ref = 0;
    EXPECT_EQ(DT_SUCCESS, mesh->AddNavMeshTile(copy, (int)blob.size(), DT_TILE_FREE_DATA, 0, &ref));
    // The kept tile has slot 0. Had the failed add put its slot back at the end of the free list,
    // the retry would land in slot 2.
    EXPECT_EQ(1u, mesh->decodePolyIdTile(ref)) << "the slot stayed at the head of the free list";
}
} // namespace

// A connection of one layer landing in another layer of the same cell leaves a
// link in the landing tile that points across; it must go with the tile that
// owns the connection, or every add and remove strands one more link.
TEST(NavMeshTiledMesh, LayerConnectionsReturnTheirLinksWhenTheLayerGoes)
{
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
    NavMeshTileWriter ground = TileAt(0, 0, 3.0f);
    ground.AddQuadGrid(1, 1, 0.0f, [](int, int) { return false; });
    // The link back from the landing point is stored in this tile, so it needs free slots beyond
    // those for its own edges.
    ground.spareLinks = 4;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, ground.Build()));
    const dtMeshTile* kept = mesh->getTileAt(0, 0, 0);
    const int freeLinks = CountFree(kept);

    NavMeshTileWriter upper = TileAt(0, 0, 3.0f);
    upper.layer = 1;
    upper.AddQuadGrid(1, 1, 0.0f, [](int, int) { return false; });
    NavMeshTileWriter::Connection down;
    down.start = {0.5f, 0, 0.5f};
    down.end = {2.5f, 0, 2.5f};
    down.side = 3; // the side a tile of the same cell lands
    upper.connections.push_back(down);
    const std::string blob = upper.Build();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        dtTileRef ref = 0;
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, blob, &ref));
        ASSERT_EQ(freeLinks - 1, CountFree(kept)) << "the bidirectional end links back into the upper layer";
        ASSERT_EQ(DT_SUCCESS, mesh->removeTile(ref, nullptr, nullptr));
        EXPECT_EQ(freeLinks, CountFree(kept));
    }
}

// Joining and unjoining walk at most 32 tiles of a cell; a 33rd would keep
// links to tiles removed beside it, so it is refused.
TEST(NavMeshTiledMesh, ACellHoldsAtMost32Layers)
{
    // Room for 64 tiles, twice what a cell holds, so the last refusal comes from the cell and not
    // from a lack of slots.
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 64, 16), 64);
    NavMeshTileWriter tile = FloorWithoutCentre();
    for (int layer = 0; layer < kDtMaxTilesPerCell; ++layer)
    {
        tile.layer = layer;
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, tile.Build())) << layer;
    }
    tile.layer = kDtMaxTilesPerCell;
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, AddTile(*mesh, tile.Build()));
    EXPECT_EQ(kDtMaxTilesPerCell, mesh->getTileCount());
}
