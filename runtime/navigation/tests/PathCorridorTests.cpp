// The path corridor: its three splices, the corner list it hands the crowd,
// shortcuts, links and staleness, on the floor round a missing centre cell.
#include "runtime/navigation/core/PathCorridor.h"
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Exercises the path corridor, a list of polygon references with a position at its head and a
// target at its tail. The merges are checked alone on plain numbers, the rest on a small floor.
// The fixture adds the tile, creates the query and then resets the corridor to the start; Set
// later gives a target and polygons but leaves the position as it was. Polygons are numbered row
// by row round the hole: 0 1 2, then 3 and 4 on either side of it, then 5 6 7, with the connection
// from 0 to 7 as 8.
typedef std::vector<dtPolyRef> Refs;
// Path, its length, its capacity, then the visited polygons and their count; the result is the new
// length.
typedef int (*Merge)(dtPolyRef*, int, int, const dtPolyRef*, int);

TEST(PathCorridorMerges, SpliceVisitedPolygonsIntoThePath)
{
    struct Case
    {
        const char* name;
        Merge merge;
        Refs path;
        int capacity;
        Refs visited;
        Refs expected;
    };
    // A start move looks for the last visited polygon that is in the path and puts the rest before
    // it in reverse: {1, 9} on {1, 2, 3, 4} gives 9, 1, 2, 3, 4. An end move cuts the path after
    // the shared polygon and appends what follows, so {2, 5} on {1, 2, 3} gives 1, 2, 5. A
    // shortcut keeps the visited order and joins the tail after the shared polygon. Whatever
    // exceeds the capacity is cut from the end.
    const Case cases[] = {
        {"start moved along the path", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 2}, {2, 3, 4}},
        {"start moved off the path", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 9}, {9, 1, 2, 3, 4}},
        {"start moved, capacity cut", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 4, {1, 9}, {9, 1, 2, 3}},
        {"start moved nowhere known", dtMergeCorridorStartMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"end moved", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {3, 7, 8}, {1, 2, 3, 7, 8}},
        {"end moved back", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {2, 5}, {1, 2, 5}},
        {"end moved, capacity cut", dtMergeCorridorEndMoved, {1, 2, 3}, 4, {3, 7, 8}, {1, 2, 3, 7}},
        {"shortcut", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 8, {1, 9, 4}, {1, 9, 4, 5}},
        {"shortcut at the first entry", dtMergeCorridorStartShortcut, {1, 2, 3}, 8, {1, 9}, {1, 2, 3}},
        {"shortcut, capacity cut", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 5, {1, 9, 8, 7, 4}, {1, 9, 8, 7, 4}},
    };
    for (const Case& c : cases)
    {
        Refs path = c.path;
        // The buffer is as long as the capacity, and the filler shows up in the result if a merge
        // reads past the path's own length.
        path.resize((size_t)c.capacity, 0xdead);
        const int n = c.merge(path.data(), (int)c.path.size(), c.capacity, c.visited.data(), (int)c.visited.size());
        // These have to stop the test, as a length out of range would make the iterators below
        // invalid.
        ASSERT_GE(n, 0) << c.name;
        ASSERT_LE(n, c.capacity) << c.name;
        EXPECT_EQ(c.expected, Refs(path.begin(), path.begin() + n)) << c.name;
    }
}

class Corridor : public testing::Test
{
protected:
    void SetUp() override
    {
        NavMeshTileWriter tile = FloorWithoutCentre();
        NavMeshTileWriter::Connection jump;
        jump.start = {0.5f, 0, 0.5f};
        jump.end = {2.5f, 0, 2.5f};
        tile.connections.push_back(jump); // polygon 8
        tile.polygons[1].area = 1;        // flags 2
        mesh = MakeMesh(NavParams(3, 3, 4, 64), 4);
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, tile.Build(), &base));
        query.reset(dtAllocNavMeshQuery(mesh.get(), 256));
        ASSERT_TRUE(corridor.init(mesh.get(), 16));
        // The tile reference alone names polygon 0, where the start lies. Resetting after the tile
        // is added gives the corridor the stamp of the finished mesh, so a test does not begin
        // with a stale one.
        corridor.reset(base, start);
    }
    Refs Polys(std::initializer_list<int> indices) const
    {
        Refs refs;
        for (int i : indices)
            refs.push_back(base | (dtPolyRef)i);
        return refs;
    }
    Refs Path() const { return Refs(corridor.getPath(), corridor.getPath() + corridor.getPathCount()); }
    void Set(const float* target, std::initializer_list<int> polys)
    {
        const Refs refs = Polys(polys);
        corridor.setCorridor(target, refs.data(), (int)refs.size(), false, query.get());
    }
    // Declared before the query and the corridor, which hold pointers to it, so it is destroyed
    // after them.
    NavMeshPtr mesh;
    NavMeshQueryPtr query;
    dtTileRef base = 0;
    dtQueryFilter filter;
    dtPathCorridor corridor;
    const float start[3] = {0.5f, 0, 0.5f};
};

TEST_F(Corridor, CornersSkipWhereTheAgentStandsAndStopAtALink)
{
    float verts[8 * 3];
    unsigned char flags[8];
    dtPolyRef polys[8];
    int count = -1;

    const float right[3] = {2.5f, 0, 1.5f};
    // The straight line from (0.5, 0.5) to (2.5, 1.5) crosses the hole, so the route bends at its
    // corner (2, 1). That corner and the target make two entries, and flag 2 marks the end of the
    // path.
    Set(right, {0, 1, 2, 4});
    EXPECT_EQ(DT_SUCCESS, corridor.findCorners(verts, flags, polys, &count, 8, query.get()));
    ASSERT_EQ(2, count) << "the start corner is dropped";
    EXPECT_EQ(2.0f, verts[0]);
    EXPECT_EQ(1.0f, verts[2]);
    EXPECT_EQ(2, flags[1]);

    // A corner 0.007 away from the agent is dropped too.
    const float nearCorner[3] = {1.995f, 0, 0.995f}, beyond[3] = {2.2f, 0, 1.8f};
    corridor.reset(base | 1, nearCorner);
    Set(beyond, {1, 2, 4});
    EXPECT_EQ(DT_SUCCESS, corridor.findCorners(verts, flags, polys, &count, 8, query.get()));
    ASSERT_EQ(1, count);
    EXPECT_EQ(2, flags[0]);

    // Over the link: the agent stands 0.005 from its entry, which is kept,
    // and the list ends there.
    const float byTheLink[3] = {0.505f, 0, 0.5f};
    corridor.reset(base, byTheLink);
    const float top[3] = {2.8f, 0, 2.2f};
    Set(top, {0, 8, 7});
    EXPECT_EQ(DT_SUCCESS, corridor.findCorners(verts, flags, polys, &count, 8, query.get()));
    ASSERT_EQ(1, count);
    // Flag 4 marks the entry of a connection, and the reference beside it is the connection's own
    // polygon. The target in polygon 7 lies beyond the link and is not listed.
    EXPECT_EQ(4, flags[0]);
    EXPECT_EQ(base | 8, polys[0]);
    EXPECT_EQ(0.5f, verts[0]);
}

TEST_F(Corridor, MovesKeepBothEndsOnTheMesh)
{
    const float end[3] = {2.5f, 0, 0.5f};
    Set(end, {0, 1, 2});
    const float yOnly[3] = {0.5f, 5, 0.5f};
    // The height of 5 is replaced by the floor's, and as x and z stay put the polygons do too.
    corridor.movePosition(yOnly, query.get(), &filter);
    EXPECT_EQ(0.0f, corridor.getPos()[1]);
    EXPECT_EQ(Polys({0, 1, 2}), Path());

    const float along[3] = {1.5f, 0, 0.5f};
    // The move visits 0 and then 1; the start merge finds 1 in the path and drops what lies before
    // it.
    corridor.movePosition(along, query.get(), &filter);
    EXPECT_EQ(Polys({1, 2}), Path());
    EXPECT_EQ(1.5f, corridor.getPos()[0]);

    // The target slides up into polygon 4 and stops at the hole.
    const float up[3] = {2.5f, 0, 1.5f};
    corridor.moveTargetPosition(up, query.get(), &filter);
    EXPECT_EQ(Polys({1, 2, 4}), Path());
    EXPECT_EQ(1.5f, corridor.getTarget()[2]);
    EXPECT_TRUE(corridor.isValid());

    dtQueryFilter none;
    // No polygon passes this filter, not even the one the agent stands in.
    none.setIncludeFlags(0);
    corridor.movePosition(start, query.get(), &none);
    EXPECT_FALSE(corridor.isValid()) << "a move that cannot start leaves the corridor for replanning";
}

TEST_F(Corridor, VisibilityShortcutNeedsAClearRay)
{
    const float target[3] = {0.5f, 0, 2.5f};
    // Round the hole the long way, although polygon 5 is in sight.
    Set(target, {0, 1, 2, 4, 7, 6, 5});
    const float pastTheWall[3] = {0.5f, 0, 3.03f}; // the wall at z = 3 is hit at t = 0.988
    corridor.optimizePathVisibility(pastTheWall, query.get(), &filter);
    // The ray starts at z = 0.5, so it hits at 2.5 / 2.53 = 0.988, which counts as blocked, while
    // 2.5 / 2.52 = 0.992 passes for clear. The blocked ray is tried first because the clear one
    // rewrites the path.
    EXPECT_EQ(7, corridor.getPathCount());
    const float justPast[3] = {0.5f, 0, 3.02f}; // t = 0.992
    corridor.optimizePathVisibility(justPast, query.get(), &filter);
    EXPECT_EQ(Polys({0, 3, 5}), Path());
}

TEST_F(Corridor, TopologySearchShortensALongWayRound)
{
    const float target[3] = {0.5f, 0, 2.5f};
    Set(target, {0, 1, 2, 4, 7, 6, 5});
    // The search keeps the first and last polygon and replaces the way between them: seven
    // polygons round the far side become three.
    EXPECT_TRUE(corridor.optimizePathTopology(query.get(), &filter));
    EXPECT_EQ(Polys({0, 3, 5}), Path());
    Set(target, {0, 3});
    EXPECT_FALSE(corridor.optimizePathTopology(query.get(), &filter)) << "under three polygons nothing is searched";
    EXPECT_EQ(Polys({0, 3}), Path());
}

TEST_F(Corridor, OffMeshConnectionIsTakenOnlyInsideThePath)
{
    const float top[3] = {2.8f, 0, 2.2f};
    // The connection is last here, with no polygon after it to land on, so the call refuses and
    // leaves the path alone. Polygon 6 is refused because it is not in the path.
    Set(top, {0, 8});
    float a[3], b[3];
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(base | 8, a, b, query.get()));
    EXPECT_EQ(Polys({0, 8}), Path());
    EXPECT_FALSE(corridor.moveOverOffmeshConnection(base | 6, a, b, query.get()));

    Set(top, {0, 8, 7});
    // With 7 behind the connection, 0 and 8 are dropped, a and b receive the entry and exit
    // points, and the agent's position moves to the exit.
    EXPECT_TRUE(corridor.moveOverOffmeshConnection(base | 8, a, b, query.get()));
    EXPECT_EQ(Polys({7}), Path());
    EXPECT_EQ(0.5f, a[0]);
    EXPECT_EQ(2.5f, b[2]);
    EXPECT_EQ(2.5f, corridor.getPos()[0]);
}

TEST_F(Corridor, StaleAfterTheMeshChangesAndInvalidWhenFiltered)
{
    EXPECT_FALSE(corridor.isStale());
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {2.5f, 0, 0.5f};
    // The link is added after the fixture's reset, so the mesh has changed since the corridor took
    // its stamp.
    const dtPolyRef link = mesh->AddDynamicOffMeshLink(a, b, 1, 1, 0);
    ASSERT_NE(0u, link);
    EXPECT_TRUE(corridor.isStale());
    const float end[3] = {2.5f, 0, 0.5f};
    Set(end, {0, 1, 2});
    EXPECT_TRUE(corridor.isStale()) << "setting the polygons keeps the stamp";
    corridor.reset(base, start);
    EXPECT_FALSE(corridor.isStale());
    corridor.markStale();
    EXPECT_TRUE(corridor.isStale());

    Set(end, {0, 1, 2});
    dtQueryFilter noPoly1;
    // Lets through all flags but 2, the one polygon 1 carries.
    noPoly1.setIncludeFlags(~2u);
    corridor.checkLookahead(0, query.get(), &filter);
    EXPECT_TRUE(corridor.isValid());
    // Polygon 1 lies between the agent and polygon 2 and fails this filter, so the corridor turns
    // invalid although its polygons still exist.
    corridor.checkLookahead(base | 2, query.get(), &noPoly1);
    EXPECT_FALSE(corridor.isValid());
}
} // namespace
