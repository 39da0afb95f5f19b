// Run-time off-mesh links: placement between neighbouring tiles, removal,
// record reuse, references that outlive their link, and the cost override.
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
// The predicate marks cells to leave out, so returning false for each one gives a solid 3 x 3
// floor. Tiles are 3 units wide: tile (1, 0) covers x 3..6.
NavMeshTileWriter FullFloor(int x, int y)
{
    NavMeshTileWriter tile = TileAt(x, y, 3.0f);
    tile.AddQuadGrid(3, 3, 0.0f, [](int, int) { return false; });
    return tile;
}

class DynamicOffMeshLinks : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh = MakeMesh(NavParams(3, 3, 8, 64), 8);
        // The three tiles form an L. Nothing lies at negative coordinates or from x = 6 on, and
        // the placement test relies on those gaps.
        for (auto cell : {std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(1, 1)})
            ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FullFloor(cell.first, cell.second).Build()));
    }
    // Every link made here carries user id 42 and area 3, values the tests read back later. A
    // result of 0 means that no link was made.
    dtPolyRef Add(float sx, float sz, float ex, float ez, int bidirectional = 1)
    {
        const float start[3] = {sx, 0, sz}, end[3] = {ex, 0, ez};
        return mesh->AddDynamicOffMeshLink(start, end, 42, bidirectional, 3);
    }
    NavMeshPtr mesh;
};

TEST_F(DynamicOffMeshLinks, EndsMayLieOneCellAwayAtMost)
{
    // With 3-unit tiles, 2.5 falls in cell 0 and 3.5 in cell 1 on both axes, so this link runs
    // from tile (0, 0) to tile (1, 1).
    const dtPolyRef diagonal = Add(2.5f, 2.5f, 3.5f, 3.5f);
    ASSERT_NE(0u, diagonal);
    const dtDynamicOffMeshLink* record = mesh->getDynamicOffMeshLink(diagonal);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1, record->side);
    EXPECT_EQ(1u << 3, record->areaMask);
    // -1 stands for "no override", the state of a new link.
    EXPECT_EQ(-1.0f, record->costOverride);
    const dtMeshTile* start = mesh->getTileAt(0, 0, 0);
    // A dynamic link is numbered after the tile's own polygons. The floor has nine, at indices
    // 0..8, so the first record gets index 9.
    EXPECT_EQ(mesh->getPolyRefBase(start) | (uint32_t)(start->header->polyCount), diagonal);
    // The end polygon in the diagonal tile holds the back link, on the opposite side.
    const dtMeshTile* end = mesh->getTileAt(1, 1, 0);
    const dtLink* back = mesh->getFirstDynamicLink(end, mesh->getPolyRefBase(end) | 0);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(diagonal, back->ref);
    // Sides count eight directions round the tile, so the opposite of side 1 is 1 + 4 = 5.
    EXPECT_EQ(5, back->side);

    EXPECT_EQ(0u, Add(2.5f, 1.5f, 7.5f, 1.5f)) << "two cells away";
    EXPECT_EQ(0u, Add(2.5f, 1.5f, 2.5f, -1.5f)) << "no tile there";
    EXPECT_EQ(0u, Add(20.0f, 1.5f, 2.5f, 1.5f)) << "no start tile";

    float a[3], b[3];
    // The first reference is the polygon one comes from. Here it is the one at the link's end, so
    // a receives the stored end point and b the start.
    EXPECT_EQ(DT_SUCCESS, mesh->getOffMeshConnectionPolyEndPoints(mesh->getPolyRefBase(end) | 0, diagonal, a, b));
    EXPECT_FLOAT_EQ(3.5f, a[0]) << "arriving from the end swaps the points";
    EXPECT_FLOAT_EQ(2.5f, b[0]);
}

TEST_F(DynamicOffMeshLinks, RemovingTwiceFreesTheRecordOnce)
{
    // Both ends lie in tile (0, 0), with the start on polygon 0, whose link list is checked before
    // and after the removal.
    const dtPolyRef first = Add(0.5f, 0.5f, 2.5f, 2.5f);
    ASSERT_NE(0u, first);
    const dtMeshTile* start = mesh->getTileAt(0, 0, 0);
    const dtPolyRef startPoly = mesh->getPolyRefBase(start) | 0;
    ASSERT_NE(nullptr, mesh->getFirstDynamicLink(start, startPoly));

    const int32_t counter = mesh->getChangeCounter();
    mesh->RemoveDynamicOffMeshLink(first);
    EXPECT_EQ(nullptr, mesh->getDynamicOffMeshLink(first)) << "a removed link no longer resolves";
    EXPECT_EQ(nullptr, mesh->getFirstDynamicLink(start, startPoly));
    uint32_t userId = 0;
    EXPECT_EQ(DT_FAILURE, mesh->getOffMeshLinkUserId(first, &userId));
    // The reference is already dead here. The call must not release the record again, and the
    // counter ends exactly two higher after both calls.
    mesh->RemoveDynamicOffMeshLink(first);
    EXPECT_EQ(counter + 2, mesh->getChangeCounter());

    // Had the record been released twice, these two adds could both be given it. Different
    // references, different record addresses and each link's own end z show that they were not.
    const dtPolyRef second = Add(0.5f, 0.5f, 2.5f, 2.5f);
    const dtPolyRef third = Add(0.5f, 1.5f, 2.5f, 1.5f);
    ASSERT_NE(0u, second);
    ASSERT_NE(0u, third);
    EXPECT_NE(second, third);
    EXPECT_NE(mesh->getDynamicOffMeshLink(second), mesh->getDynamicOffMeshLink(third));
    // pos holds the start point followed by the end point, so index 5 is the end's z.
    EXPECT_EQ(2.5f, mesh->getDynamicOffMeshLink(second)->pos[5]);
    EXPECT_EQ(1.5f, mesh->getDynamicOffMeshLink(third)->pos[5]);
}

TEST_F(DynamicOffMeshLinks, CostOverrideAndStaleReferences)
{
    const dtPolyRef link = Add(0.5f, 0.5f, 3.5f, 0.5f);
    ASSERT_NE(0u, link);
    EXPECT_EQ(DT_SUCCESS, mesh->setOffMeshLinkCostOverride(link, 2.5f));
    EXPECT_EQ(2.5f, mesh->getDynamicOffMeshLink(link)->costOverride);
    // Any negative cost clears the override: -3 is stored as -1, not kept as given.
    EXPECT_EQ(DT_SUCCESS, mesh->setOffMeshLinkCostOverride(link, -3.0f));
    EXPECT_EQ(-1.0f, mesh->getDynamicOffMeshLink(link)->costOverride);
    uint32_t userId = 0;
    // The outputs start with values the call should not return, so the checks below prove that
    // each was written.
    uint16_t linkType = 7;
    int activated = 0;
    EXPECT_TRUE(mesh->getOffMeshLinkInfo(link, &userId, &linkType, &activated));
    EXPECT_EQ(42u, userId);
    EXPECT_EQ(0, linkType);
    EXPECT_EQ(1, activated);
    // Index 1 is an ordinary floor polygon, and a cost override is accepted only for an off-mesh
    // link.
    EXPECT_EQ(DT_FAILURE, mesh->setOffMeshLinkCostOverride(mesh->getPolyRefBase(mesh->getTileAt(0, 0, 0)) | 1, 1.0f));

    // The start tile goes and comes back into its slot with a new salt: the
    // old reference names nothing, and the end tile lost its back link.
    const dtMeshTile* end = mesh->getTileAt(1, 0, 0);
    // The reference has to be taken while the tile is still in place, since removal needs it.
    dtTileRef startRef = mesh->getTileRef(mesh->getTileAt(0, 0, 0));
    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(startRef, nullptr, nullptr));
    EXPECT_EQ(nullptr, mesh->getFirstDynamicLink(end, mesh->getPolyRefBase(end) | 0));
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FullFloor(0, 0).Build()));
    EXPECT_EQ(nullptr, mesh->getDynamicOffMeshLink(link));
    uint32_t tileIndex, recordIndex;
    EXPECT_FALSE(mesh->decodeDynamicLinkRef(link, tileIndex, recordIndex));
}
} // namespace

// Records stay with the slot when its tile goes; a later tile with more
// polygons must not hand out references that spill into the tile field.
TEST(DynamicOffMeshLinkReferences, RecordsKeptFromASmallerTileStayInThePolygonField)
{
    // The tile may hold 16 polygon indices, 0..15, shared by its own polygons and the link
    // records.
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 8, 16), 8);
    NavMeshTileWriter small = TileAt(0, 0, 3.0f);
    small.AddQuadGrid(1, 1, 0.0f, [](int, int) { return false; });
    dtTileRef tileRef = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, small.Build(), &tileRef));
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {2.5f, 0, 2.5f};
    int added = 0;
    // The bound of 16 only keeps the loop finite. The add is expected to fail after eight links:
    // one polygon plus eight records makes nine, which fits in 16.
    while (added < 16 && mesh->AddDynamicOffMeshLink(start, end, 1, 1, 0) != 0)
        ++added;
    ASSERT_EQ(8, added) << "the pool grows while polyCount + capacity fits";

    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(tileRef, nullptr, nullptr));
    NavMeshTileWriter big = TileAt(0, 0, 3.0f);
    big.AddQuadGrid(3, 3, 0.0f, [](int, int) { return false; });
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, big.Build(), &tileRef));
    const uint32_t slot = mesh->decodePolyIdTile(tileRef);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const dtPolyRef link = mesh->AddDynamicOffMeshLink(start, end, 1, 1, 0);
        // The new tile has nine polygons, so kept records 0..6 become indices 9..15. Record 7
        // would be index 16, one past the polygon field, so the eighth add may return 0 but must
        // not return a reference to another tile.
        if (i < 7)
        {
            ASSERT_NE(0u, link);
        }
        if (link == 0)
            continue;
        EXPECT_EQ(slot, mesh->decodePolyIdTile(link));
        EXPECT_NE(nullptr, mesh->getDynamicOffMeshLink(link));
    }
}

// Landing looks at every polygon of the tile, whatever its flags: a polygon
// switched off for every filter still takes a link's end.
TEST(DynamicOffMeshLinkLanding, DisabledPolygonsStillTakeTheEnds)
{
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 8, 64), 8);
    std::string blob = FloorWithoutCentre().Build();
    dtMeshHeader header;
    // The header is copied out because the string's bytes need not be aligned for the struct.
    memcpy(&header, blob.data(), sizeof(header));
    const uint32_t noFlags = 0;
    // The polygons follow the header and the vertices, which take three floats or 12 bytes each.
    // The offset therefore reaches the flags of polygon 0, the one under the link's start.
    const size_t firstPolyFlags = sizeof(dtMeshHeader) + 12 * (size_t)header.vertCount + offsetof(dtPoly, flags);
    memcpy(&blob[firstPolyFlags], &noFlags, 4);
    dtTileRef base = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, blob, &base));
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {2.5f, 0, 2.5f};
    const dtPolyRef link = mesh->AddDynamicOffMeshLink(start, end, 1, 0, 0);
    ASSERT_NE(0u, link);
    // The base reference with index 0 is the polygon whose flags were cleared. Finding the link in
    // its list shows that the start landed there and not on a neighbour.
    const dtLink* first = mesh->getFirstDynamicLink(mesh->getTileByRef(base), base | 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(link, first->ref);
}
