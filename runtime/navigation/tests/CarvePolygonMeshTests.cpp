// Cutting convex hulls out of polygons: the remaining area, the pieces'
// shape, the merges, the welding and the vertex limit.
#include "runtime/navigation/core/CarvePolygonMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
// Box hull x in [x0, x1], z in [z0, z1], y in [-1, 1].
CarveHull BoxHull(float x0, float x1, float z0, float z1)
{
    // A plane is nx, ny, nz, d with its normal pointing out, so points inside give a negative
    // value on all six: for x1 = 2, the point x = 1 gives 1 - 2 = -1.
    CarveHull hull;
    hull.push_back({1, 0, 0, -x1});
    hull.push_back({-1, 0, 0, x0});
    hull.push_back({0, 0, 1, -z1});
    hull.push_back({0, 0, -1, z0});
    hull.push_back({0, 1, 0, -1});
    hull.push_back({0, -1, 0, -1});
    return hull;
}

// The unit square (x, z in [0, 1]) as one polygon with source index 7.
void AddUnitSquare(CarvePolygonMesh& mesh)
{
    // This winding gives a positive CarveCross2D, which the area sums and the convexity checks
    // below depend on.
    const Vector3f corners[4] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    uint16_t indices[4];
    for (int i = 0; i < 4; ++i)
        indices[i] = mesh.AddWeldedVertex(corners[i]);
    mesh.AddPolygonByIndices(indices, 7, 4);
}

// Sums a fan of triangles from v[0]. The result is signed, negative for the opposite winding, and
// 0 for fewer than three points.
float Area(const Vector3f* v, int count)
{
    float twice = 0;
    for (int i = 1; i + 1 < count; ++i)
        twice += CarveCross2D(v[0], v[i], v[i + 1]);
    return 0.5f * twice;
}

// A mesh with no polygons gives 0, the expected value when a hull swallows the whole square.
float MeshArea(const CarvePolygonMesh& mesh)
{
    float area = 0;
    CarvePositions positions;
    for (const CarvePolygon& polygon : mesh.polygons)
    {
        mesh.GetPolygonVertices(polygon, positions);
        area += Area(positions.data(), (int)positions.size());
    }
    return area;
}

// The margin of 1e-4 means a point on or just behind a face does not count as inside, so rounding
// at the rim of the hole cannot fail a test.
bool InsideStrict(const CarveHull& hull, const Vector3f& p)
{
    for (const CarvePlane& plane : hull)
        if (plane.nx * p.x + plane.ny * p.y + plane.nz * p.z + plane.d >= -1e-4f)
            return false;
    return true;
}

TEST(CarvePolygonMesh, HullAgainstUnitSquare)
{
    struct Case
    {
        const char* name;
        float x0, x1, z0, z1;
        // What CarveByHulls returns. It is true for a hull that merely touches the square, even
        // though no area is lost.
        bool cut;
        float area;  // square minus the overlap, by hand
    } cases[] = {
        {"touches the corner (1, 1) only", 1, 2, 1, 2, true, 1.0f},
        {"contains the square", -1, 2, -1, 2, true, 0.0f},
        {"misses", 3, 4, 3, 4, false, 1.0f},
        {"centred", 0.25f, 0.75f, 0.25f, 0.75f, true, 0.75f},
        {"over the corner (1, 0)", 0.6f, 2, -1, 0.3f, true, 1.0f - 0.4f * 0.3f},
        {"across the middle", -1, 2, 0.4f, 0.5f, true, 0.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CarvePolygonMesh mesh;
        mesh.Init(1.0f / 4096);
        AddUnitSquare(mesh);
        const CarveArray<Vector3f> before = mesh.vertices;
        CarveArray<CarveHull> hulls;
        hulls.push_back(BoxHull(c.x0, c.x1, c.z0, c.z1));
        EXPECT_EQ(c.cut, mesh.CarveByHulls(hulls));
        EXPECT_FALSE(mesh.Overflowed());
        EXPECT_NEAR(c.area, MeshArea(mesh), 1e-4f);
        // A miss must leave the mesh as it was: one polygon, not marked as carved, and the same
        // vertex array.
        if (!c.cut)
        {
            ASSERT_EQ(1u, mesh.polygons.size());
            EXPECT_EQ(0, mesh.polygons[0].carved);
            EXPECT_TRUE(mesh.vertices == before);
            continue;
        }
        CarvePositions v;
        for (size_t p = 0; p < mesh.polygons.size(); ++p)
        {
            EXPECT_EQ(1, mesh.polygons[p].carved);
            EXPECT_EQ(7, mesh.sourceIndices[p]) << "pieces keep the source polygon";
            mesh.GetPolygonVertices(mesh.polygons[p], v);
            ASSERT_GE(v.size(), 3u);
            ASSERT_LE(v.size(), 6u);
            Vector3f centroid;
            for (size_t i = 0; i < v.size(); ++i)
            {
                // Tests the turn at each corner against its two neighbours. Adding v.size() before
                // subtracting 1 keeps the unsigned index from wrapping at i = 0.
                EXPECT_GT(CarveCross2D(v[(i + v.size() - 1) % v.size()], v[i], v[(i + 1) % v.size()]), 0.0f)
                    << "convex, no zero-area piece";
                centroid += v[i] / (float)v.size();
            }
            // The centroid of a convex piece lies in its interior, so finding it in the hull means
            // that part of the hole was kept. The area check above covers pieces that overlap the
            // hole less plainly.
            EXPECT_FALSE(InsideStrict(hulls[0], centroid)) << "piece " << p << " lies in the hole";
        }
        // Linking after compaction: each shared edge names the polygon across and back.
        mesh.Finalize();
        for (size_t p = 0; p < mesh.polygons.size(); ++p)
        {
            const CarvePolygon& poly = mesh.polygons[p];
            for (int e = 0; e < poly.vertexCount; ++e)
            {
                ASSERT_LT(poly.vertices[e], mesh.vertices.size());
                // Neighbours are stored as polygon index plus 1, with 0 for an open edge; hence
                // the - 1 here and the p + 1 below.
                if (poly.neighbours[e] == 0)
                    continue;
                const CarvePolygon& other = mesh.polygons[poly.neighbours[e] - 1];
                bool back = false;
                // Two polygons of the same winding run along their shared edge in opposite
                // directions, so the other's edge must start where this one ends and end where it
                // starts.
                for (int f = 0; f < other.vertexCount; ++f)
                    back |= other.neighbours[f] == p + 1 && other.vertices[f] == poly.vertices[(e + 1) % poly.vertexCount] &&
                            other.vertices[(f + 1) % other.vertexCount] == poly.vertices[e];
                EXPECT_TRUE(back) << "polygon " << p << " edge " << e;
            }
        }
    }
}

TEST(CarvePolygonMesh, CornerTouchKeepsTheSquareWhole)
{
    // The fan from the touched corner has two zero-area triangles; the other two merge back into the square.
    CarvePolygonMesh mesh;
    mesh.Init(1.0f / 4096);
    AddUnitSquare(mesh);
    CarveArray<CarveHull> hulls;
    hulls.push_back(BoxHull(1, 2, 1, 2));
    ASSERT_TRUE(mesh.CarveByHulls(hulls));
    // The area alone would not show a missed merge, as two triangles also add up to 1.
    ASSERT_EQ(1u, mesh.polygons.size());
    EXPECT_EQ(4, mesh.polygons[0].vertexCount);
}

// The boxes take opposite quarters of the square and meet at (0.5, 0.5). The second has to cut
// what the first left over: 1 - 0.25 - 0.25 = 0.5.
TEST(CarvePolygonMesh, LaterHullsCutEarlierPieces)
{
    CarvePolygonMesh mesh;
    mesh.Init(1.0f / 4096);
    AddUnitSquare(mesh);
    CarveArray<CarveHull> hulls;
    hulls.push_back(BoxHull(-1, 0.5f, -1, 0.5f));
    hulls.push_back(BoxHull(0.5f, 2, 0.5f, 2));
    ASSERT_TRUE(mesh.CarveByHulls(hulls));
    EXPECT_NEAR(0.5f, MeshArea(mesh), 1e-4f);
}

// Relies on a new CarvePiece having count 0, and does not check the number of points against the
// room in v.
CarvePiece Piece(std::initializer_list<Vector3f> points)
{
    CarvePiece piece;
    for (const Vector3f& p : points)
        piece.v[piece.count++] = p;
    return piece;
}

// Pieces are joined along an edge they share, which drops two duplicate vertices: 3 + 3 - 2 = 4
// for the quad. The refusals cover the limits of that rule, and the list part shows which entries
// survive.
TEST(CarvePolygonMesh, Merges)
{
    CarvePiece a = Piece({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    ASSERT_TRUE(TryMergePolygons(a, Piece({{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}))) << "two triangles, one convex quad";
    ASSERT_EQ(4, a.count);
    EXPECT_NEAR(1.0f, Area(a.v, a.count), 1e-6f);

    // In the first two cases the pieces share the diagonal from (0, 0) to (1, 1), and the joint at
    // (1, 1) turns by a cross of 0.001 one way or the other. Even the slightly convex one is
    // refused, so a nearly straight corner does not pass. The third would have 6 + 3 - 2 = 7
    // vertices.
    struct Refusal
    {
        const char* name;
        CarvePiece a, b;
    } refusals[] = {
        {"corner cross 0.001", Piece({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}), Piece({{0, 0, 0}, {1, 0, 1}, {2, 0, 0.999f}})},
        {"concave joint", Piece({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}), Piece({{0, 0, 0}, {1, 0, 1}, {2, 0, 1.001f}})},
        {"seven vertices",
         Piece({{0, 0, 0}, {-1, 0, 1}, {0, 0, 2}, {1, 0, 2}, {2, 0, 1}, {1, 0, 0}}), Piece({{1, 0, 0}, {0.5f, 0, -1}, {0, 0, 0}})},
        {"no shared edge", Piece({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}), Piece({{5, 0, 5}, {5, 0, 6}, {6, 0, 6}})},
    };
    for (Refusal& r : refusals)
    {
        // Kept because the first argument is also the output: a refused merge must not change its
        // vertex count.
        const CarvePiece kept = r.a;
        EXPECT_FALSE(TryMergePolygons(r.a, r.b)) << r.name;
        EXPECT_EQ(kept.count, r.a.count) << r.name;
    }

    // The two halves of the square are put at places 0 and 2 so that the merge has to look past
    // the unrelated triangle. The quad stays in place 0 and the other triangle ends up in place 1.
    CarvePieceList list;
    list.push_back(Piece({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}));
    list.push_back(Piece({{5, 0, 5}, {5, 0, 6}, {6, 0, 6}}));
    list.push_back(Piece({{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}));
    MergePolygonList(list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(4, list[0].count);
    EXPECT_EQ(3, list[1].count);
}

TEST(CarvePolygonMesh, Welding)
{
    CarvePolygonMesh mesh;
    mesh.Init(0.3f);  // trunc(1 / 0.3) = 3: cells of a third
    EXPECT_FLOAT_EQ(1.0f / 3, mesh.WeldCellSize());
    mesh.Init(0.25f);
    // With cells of 0.25 the coordinates round to the nearest multiple: 2.05 / 0.25 = 8.2 gives 8,
    // and 1.9 / 0.25 = 7.6 gives 8 too, both z = 2. Further down, x = 0.2 is 0.8 cells and rounds
    // to 1, a different vertex.
    const uint16_t a = mesh.AddWeldedVertex({0.1f, 0, 2.05f});
    EXPECT_EQ(a, mesh.AddWeldedVertex({0.02f, 0.1f, 1.9f})) << "both snap to (0, 0, 2)";
    EXPECT_NE(a, mesh.AddWeldedVertex({0.2f, 0, 2}));
    EXPECT_EQ(2u, mesh.vertices.size());
    // The mesh stores the snapped position, not the first point that was passed in.
    EXPECT_TRUE(mesh.vertices[0] == Vector3f(0, 0, 2));

    mesh.Init(0.0f);  // a hint that is no fraction welds on a unit grid rather than dividing by zero
    EXPECT_EQ(1.0f, mesh.WeldCellSize());
}

TEST(CarvePolygonMesh, VertexLimit)
{
    // 16-bit indices: the 65536th vertex is refused and marks the mesh, whose carving is then given up.
    CarvePolygonMesh mesh;
    mesh.Init(1.0f);
    // Fills rows of 256 distinct whole-number points on a unit grid, so nothing welds and each
    // index equals i.
    for (int i = 0; i < kCarveMaxVertices; ++i)
        ASSERT_EQ(i, mesh.AddWeldedVertex({(float)(i % 256), 0, (float)(i / 256)}));
    EXPECT_FALSE(mesh.Overflowed());
    // Point 300 is (44, 0, 1), since 300 = 256 + 44.
    EXPECT_EQ(300, mesh.AddWeldedVertex({300 % 256, 0, 300 / 256})) << "a vertex already there is still found";
    // Lies outside the filled rows, so it would need a new vertex. The refusal is the index 0xFFFF
    // here and a null pointer from AddVertexNoSearch, and neither call grows the array.
    EXPECT_EQ(0xFFFF, mesh.AddWeldedVertex({-5, 0, -5}));
    EXPECT_TRUE(mesh.Overflowed());
    EXPECT_EQ(nullptr, mesh.AddVertexNoSearch({-6, 0, -6}));
    EXPECT_EQ((size_t)kCarveMaxVertices, mesh.vertices.size());

    // A carve that needs new vertices on a nearly full mesh stops and reports it.
    CarvePolygonMesh full;
    full.Init(1.0f / 64);
    AddUnitSquare(full);
    // Leaves room for one more vertex, while the centred hole needs at least its four corners. The
    // filler lies at x = 100, away from the square.
    while ((int)full.vertices.size() < kCarveMaxVertices - 1)
        full.AddVertexNoSearch({100, 0, (float)full.vertices.size()});
    CarveArray<CarveHull> hulls;
    hulls.push_back(BoxHull(0.25f, 0.75f, 0.25f, 0.75f));
    full.CarveByHulls(hulls);
    EXPECT_TRUE(full.Overflowed());
}
}
