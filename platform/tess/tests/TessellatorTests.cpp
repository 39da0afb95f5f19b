// The tessellator: holes by winding, crossings that make new vertices, and
// contours that cannot be tessellated.
#include "platform/tess/Tessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Sum of the triangles' unsigned areas; every element must name a vertex.
double TriangleArea(const Tessellator* tess)
{
    // Vertices are packed as x, y pairs, so vertex i starts at float 2 * i; the index triples are
    // turned into pointers that way below.
    const float* v = TessGetVertices(tess);
    const int* e = TessGetElements(tess);
    double area = 0;
    for (int t = 0; t < TessGetElementCount(tess); ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(e[t * 3 + k], 0);
            EXPECT_LT(e[t * 3 + k], TessGetVertexCount(tess));
        }
        const float* a = v + e[t * 3] * 2;
        const float* b = v + e[t * 3 + 1] * 2;
        const float* c = v + e[t * 3 + 2] * 2;
        // The cross product of two sides is twice the triangle's signed area. Taking its absolute
        // value per triangle means that overlapping triangles add up instead of cancelling. For
        // (0,0), (4,0), (4,4) it gives |4 * 4 - 0 * 4| / 2 = 8, half of the 4 x 4 square.
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    }
    return area;
}

TEST(TessellatorTest, TrianglesCoverTheNonZeroRegion)
{
    struct Case
    {
        const char* name;
        // Each contour is a flat x, y list, so eight floats are four points.
        std::vector<std::vector<float>> contours;
        double area;
        // Vertices expected beyond the input points, that is, those made where edges cross.
        int addedVertices;
    } const cases[] = {
        { "square", { { 0, 0, 4, 0, 4, 4, 0, 4 } }, 16, 0 },
        { "square with a reversed hole", { { 0, 0, 4, 0, 4, 4, 0, 4 }, { 1, 1, 1, 3, 3, 3, 3, 1 } }, 12, 0 },
        // Same winding inside: non-zero fills the inner square too.
        { "square with a same-way inner square", { { 0, 0, 4, 0, 4, 4, 0, 4 }, { 1, 1, 3, 1, 3, 3, 1, 3 } }, 16, 0 },
        // A bow tie crosses itself once: one vertex is combined in.
        { "bow tie", { { 0, 0, 2, 2, 2, 0, 0, 2 } }, 2, 1 },
    };
    // One tessellator serves all the cases, so contours or output left over from one case would
    // show up in the next.
    Tessellator* tess = NewTessellator();
    ASSERT_NE(tess, nullptr);
    for (const Case& c : cases)
    {
        int points = 0;
        for (const std::vector<float>& contour : c.contours)
        {
            // The cast binds before the division: eight floats become 8 / 2 = 4 points. The stride
            // of two floats means that the points are tightly packed.
            TessAddContour(tess, contour.data(), 2 * sizeof(float), (int)contour.size() / 2);
            points += (int)contour.size() / 2;
        }
        ASSERT_TRUE(TessTessellate(tess)) << c.name;
        // The bow tie's diagonals cross at (1, 1) and leave two triangles of area 1 with opposite
        // windings. Both windings are non-zero, so both are filled and the sum is 2.
        EXPECT_NEAR(TriangleArea(tess), c.area, 1e-4) << c.name;
        // Input points are kept and crossings are added: the bow tie has 4 + 1 = 5 vertices, the
        // square with a hole 8 + 0.
        EXPECT_EQ(TessGetVertexCount(tess), points + c.addedVertices) << c.name;
    }
    DeleteTessellator(tess);
}

TEST(TessellatorTest, StrideSkipsTheFieldsBetweenPoints)
{
    struct Point
    {
        // Six floats follow x and y, so points lie 32 bytes apart. Reading them as packed pairs
        // would take the zeros in between and yield no triangle of area 3.
        float x, y, other[6];
    } const points[3] = { { 0, 0, {} }, { 3, 0, {} }, { 0, 2, {} } };
    Tessellator* tess = NewTessellator();
    TessAddContour(tess, points, sizeof(Point), 3);
    ASSERT_TRUE(TessTessellate(tess));
    EXPECT_EQ(TessGetElementCount(tess), 1);
    // The legs are 3 and 2 long, so the area is 3 * 2 / 2 = 3.
    EXPECT_NEAR(TriangleArea(tess), 3, 1e-6);
    // The contours are consumed: a second run has nothing to do.
    ASSERT_TRUE(TessTessellate(tess));
    // An empty polygon counts as success with no elements, not as an error.
    EXPECT_EQ(TessGetElementCount(tess), 0);
    DeleteTessellator(tess);
}

TEST(TessellatorTest, ErrorsLeaveNoOutput)
{
    // An infinite coordinate is beyond what GLU accepts; a NaN one crashed
    // GLU's sweep, wherever it sits in the contour.
    struct Case
    {
        const char* name;
        // Four x, y points per case, with the bad coordinate at a different place in each.
        float points[8];
    } const cases[] = {
        { "infinite x", { 0, 0, INFINITY, 0, 0, 1, 0, 1 } },
        { "NaN x", { 0, 0, NAN, 0, 1, 1, 0, 1 } },
        { "NaN y of the last point", { 0, 0, 1, 0, 1, 1, 0, NAN } },
    };
    Tessellator* tess = NewTessellator();
    for (const Case& c : cases)
    {
        TessAddContour(tess, c.points, 2 * sizeof(float), 4);
        // The same bad contour goes in twice, so that a failed run has to drop more than one
        // pending contour. One left behind would spoil the good triangle that follows.
        TessAddContour(tess, c.points, 2 * sizeof(float), 4);
        EXPECT_FALSE(TessTessellate(tess)) << c.name;
        EXPECT_EQ(TessGetVertexCount(tess), 0) << c.name;
        EXPECT_EQ(TessGetElementCount(tess), 0) << c.name;
        // The tessellator stays usable.
        const float triangle[] = { 0, 0, 1, 0, 0, 1 };
        TessAddContour(tess, triangle, 2 * sizeof(float), 3);
        EXPECT_TRUE(TessTessellate(tess)) << c.name;
        // Exactly one element shows that the triangle was tessellated alone, without remains of
        // the failed polygon.
        EXPECT_EQ(TessGetElementCount(tess), 1) << c.name;
    }
    DeleteTessellator(tess);
}
} // namespace

// Convex pieces by the odd rule: every piece counter-clockwise and convex,
// padded with -1, and the pieces together cover exactly the region.
TEST(TessellatorTest, ConvexPiecesCoverTheOddRegion)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> contours;
        // Also the number of index places that each piece takes in the element array, which the
        // reading code below relies on.
        int maxVertices;
        double area;
        // A range, because the number of pieces left depends on which triangles the greedy merge
        // joins first. The ring between the squares has 8 triangles before merging, hence its
        // upper bound of 8.
        int minPieces, maxPieces;
    } const cases[] = {
        { "pentagon", { { 0, 1, 0.951f, 0.309f, 0.588f, -0.809f, -0.588f, -0.809f, -0.951f, 0.309f } }, 8, 2.3776, 1, 1 },
        { "L", { { 0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2 } }, 8, 3, 2, 3 },
        // Same winding inside: the odd rule still leaves the hole.
        { "square with a same-way inner square", { { 0, 0, 4, 0, 4, 4, 0, 4 }, { 1, 1, 3, 1, 3, 3, 1, 3 } }, 8, 12, 2, 8 },
        // A 12-gon cannot be one piece of at most 8.
        { "dodecagon in pieces of 8", { {} }, 8, 0, 2, 3 },
        { "square as triangles", { { 0, 0, 1, 0, 1, 1, 0, 1 } }, 3, 1, 2, 2 },
    };
    Tessellator* tess = NewTessellator();
    ASSERT_NE(tess, nullptr);
    // Taken by value because the dodecagon's points and area are filled into the copy.
    for (Case c : cases)
    {
        // An empty first contour stands for the dodecagon, whose corners are computed here rather
        // than listed.
        if (c.contours[0].empty())
        {
            for (int i = 0; i < 12; ++i)
            {
                // Steps of 0.5235988 radians are 30 degrees, so twelve of them go once round the
                // unit circle counter-clockwise.
                c.contours[0].push_back(std::cos(i * 0.5235988f));
                c.contours[0].push_back(std::sin(i * 0.5235988f));
            }
            // Twelve triangles from the centre, each of area sin(30 degrees) / 2 = 0.25, make 3.
            c.area = 3.0;
        }
        for (const std::vector<float>& contour : c.contours)
            TessAddContour(tess, contour.data(), 2 * sizeof(float), (int)contour.size() / 2);
        ASSERT_TRUE(TessTessellatePolygons(tess, kTessWindingOdd, c.maxVertices)) << c.name;
        const float* v = TessGetVertices(tess);
        const int* e = TessGetElements(tess);
        const int pieces = TessGetElementCount(tess);
        EXPECT_GE(pieces, c.minPieces) << c.name;
        EXPECT_LE(pieces, c.maxPieces) << c.name;
        double area = 0;
        for (int p = 0; p < pieces; ++p)
        {
            // Pieces sit at fixed intervals whatever their corner count: with maxVertices 8, piece
            // 2 starts at index 16.
            const int* loop = e + p * c.maxVertices;
            int n = 0;
            // The corner count is not stored; it is the number of entries before the first -1, or
            // maxVertices when the piece is full.
            while (n < c.maxVertices && loop[n] >= 0)
                ++n;
            ASSERT_GE(n, 3) << c.name;
            for (int k = n; k < c.maxVertices; ++k)
                EXPECT_EQ(loop[k], -1) << c.name;
            for (int k = 0; k < n; ++k)
            {
                // The wrap goes by n, not maxVertices, so that the last corners continue at the
                // first one and never at the -1 padding.
                const float* a = v + loop[k] * 2;
                const float* b = v + loop[(k + 1) % n] * 2;
                const float* d = v + loop[(k + 2) % n] * 2;
                // The turn from edge a-b to edge b-d must not go right. The small tolerance admits
                // collinear corners, whose cross product is zero up to rounding.
                EXPECT_GE((b[0] - a[0]) * (d[1] - b[1]) - (b[1] - a[1]) * (d[0] - b[0]), -1e-6) << c.name;
                // Shoelace sum with its sign kept: a clockwise piece would subtract. The pentagon
                // is given clockwise, so its positive expected area also shows that the output was
                // turned round. For the unit square the four edges give 0 + 0.5 + 0.5 + 0 = 1.
                area += 0.5 * ((double)a[0] * b[1] - (double)a[1] * b[0]);
            }
        }
        EXPECT_NEAR(area, c.area, 1e-3) << c.name;
    }
    DeleteTessellator(tess);
}

// Hostile outlines (duplicate and collinear points on a grid, crossing
// edges, stars, several contours at once): every piece names existing
// vertices, is padded with -1 after 3 to maxVertices corners, has no reflex
// corner, and the pieces cover what the triangles of the same rule cover.
TEST(TessellatorTest, ConvexPiecesHoldOnHostileOutlines)
{
    struct Pieces
    {
        double area = 0;
        // Starts true and is only ever combined with &=, so one failed check sticks.
        bool sound = true;
    };
    auto read = [](const Tessellator* tess, int maxVertices) {
        Pieces pieces;
        const float* v = TessGetVertices(tess);
        const int* e = TessGetElements(tess);
        for (int p = 0; p < TessGetElementCount(tess); ++p)
        {
            const int* loop = e + p * maxVertices;
            int n = 0;
            // The index is compared before n moves on; n ends as the number of corners.
            while (n < maxVertices && loop[n] >= 0)
                pieces.sound &= loop[n++] < TessGetVertexCount(tess);
            pieces.sound &= n >= 3;
            for (int k = n; k < maxVertices; ++k)
                pieces.sound &= loop[k] == -1;
            // The coordinates are read only after the indices have proved to be in range; a bad
            // piece ends the reading here.
            if (!pieces.sound)
                return pieces;
            for (int k = 0; k < n; ++k)
            {
                const float* a = v + loop[k] * 2;
                const float* b = v + loop[(k + 1) % n] * 2;
                const float* c = v + loop[(k + 2) % n] * 2;
                // Computed in double with a wider tolerance than the test above, since the
                // coordinates here reach almost 10 and nearly collinear corners are common.
                pieces.sound &= ((double)b[0] - a[0]) * ((double)c[1] - b[1]) - ((double)b[1] - a[1]) * ((double)c[0] - b[0]) > -1e-3;
                pieces.area += 0.5 * ((double)a[0] * b[1] - (double)a[1] * b[0]);
            }
        }
        return pieces;
    };
    // The fixed seed gives the same outlines on each run, so a reported round number can be
    // reproduced.
    std::mt19937 generator(7);
    Tessellator* tess = NewTessellator();
    ASSERT_NE(tess, nullptr);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<std::vector<float>> contours(1 + generator() % 3);
        for (std::vector<float>& contour : contours)
        {
            // From 0 to 39 points: empty contours and those of one or two points, which enclose
            // nothing, are part of the test. With a count of 0 the loop below does not run, so
            // nothing is divided by it.
            const int count = (int)(generator() % 40);
            const int shape = (int)(generator() % 3);
            for (int i = 0; i < count; ++i)
            {
                const float angle = (float)i * 6.2831853f / (float)count, radius = i % 2 ? 1.0f : 3.0f;
                // Shape 0 picks from a 5 x 5 integer grid, which makes duplicates and collinear
                // runs likely; shape 1 alternates between radius 3 and 1 for a star; shape 2
                // scatters points between 0 and 9.999.
                contour.push_back(shape == 0 ? (float)(generator() % 5) : shape == 1 ? radius * std::cos(angle) : (float)(generator() % 10000) / 1000.0f);
                contour.push_back(shape == 0 ? (float)(generator() % 5) : shape == 1 ? radius * std::sin(angle) : (float)(generator() % 10000) / 1000.0f);
            }
        }
        Pieces triangles;
        // Size 3 must come first: its unmerged triangles give the area that sizes 5 and 8 are
        // compared with.
        for (int maxVertices : {3, 5, 8})
        {
            // A run clears the contours, so they are added again for each size.
            for (const std::vector<float>& contour : contours)
                TessAddContour(tess, contour.data(), 2 * sizeof(float), (int)contour.size() / 2);
            ASSERT_TRUE(TessTessellatePolygons(tess, kTessWindingOdd, maxVertices)) << round;
            const Pieces pieces = read(tess, maxVertices);
            ASSERT_TRUE(pieces.sound) << "round " << round << ", at most " << maxVertices;
            if (maxVertices == 3)
                triangles = pieces;
            // The tolerance grows with the area: at an area of 100 it is 1e-3 * 101 = 0.101.
            EXPECT_NEAR(pieces.area, triangles.area, 1e-3 * (1 + triangles.area)) << round;
        }
    }
    DeleteTessellator(tess);
}
