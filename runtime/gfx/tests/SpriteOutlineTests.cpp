// Sprite outlines: what tracing keeps (small contours, holes, automatic
// detail), how far simplification goes, the tight mode's outward moves, the
// distance field, triangulation and bounds, and random bitmaps.
#include "runtime/gfx/sprite/SpriteOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// Checks sprite outline generation on small bitmaps built in memory. Text drawings, rings and
// notched discs become RGBA pictures, Generate traces them into an outline set, and the tests then
// look at point counts, signed areas, bounds or triangles. Signed area ties several tests
// together: outer outlines count positive and holes negative, so a plain sum gives the filled
// area. The tests share no state, and the random one uses a fixed seed so that its bitmaps repeat
// from run to run.
struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Opaque(int x, int y) const { return rgba[((size_t)y * width + x) * 4 + 3] > 0; }
};

// '#' is opaque (alpha 255), anything else clear.
Picture Draw(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and no later row may be
    // shorter than it. Row 0 becomes y = 0, with no vertical flip.
    Picture p;
    p.height = (int)rows.size();
    p.width = (int)rows[0].size();
    p.rgba.assign((size_t)p.width * p.height * 4, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.rgba[((size_t)y * p.width + x) * 4 + 3] = rows[y][x] == '#' ? 255 : 0;
    return p;
}

// A filled square of side `size` with a square hole of side `hole` centred.
Picture Ring(int size, int hole)
{
    std::vector<std::string> rows((size_t)size, std::string((size_t)size, '#'));
    // Integer division puts an odd difference on the far side: Ring(8, 3) starts at 2 and clears 2
    // to 4, leaving a border of two pixels before the hole and three after it.
    const int from = (size - hole) / 2;
    for (int y = from; y < from + hole; ++y)
        for (int x = from; x < from + hole; ++x)
            rows[y][x] = '.';
    return Draw(rows);
}

Picture Disc(int size, float radius)
{
    std::vector<std::string> rows((size_t)size, std::string((size_t)size, '.'));
    // Distances are measured from the picture's centre to pixel centres, hence the half added to x
    // and y, which keeps the disc symmetric for an even size.
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c) <= radius * radius)
                rows[y][x] = '#';
    // A notch, so the outline has dents as well as corners.
    for (int y = 0; y < size / 3; ++y)
        rows[y][size / 2] = '.';
    return Draw(rows);
}

float SignedArea(const std::vector<OutlinePoint>& points)
{
    // Shoelace sum with the last point joined to the first. The square (1, 1), (3, 1), (3, 3), (1,
    // 3) gives -1 + 3 + 3 - 1 = 4; the reverse order gives -4, and no points give 0.
    float area = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const OutlinePoint& a = points[i];
        const OutlinePoint& b = points[(i + 1) % points.size()];
        area += (a.x * b.y - b.x * a.y) / 2;
    }
    return area;
}

SpriteOutlineSet Generate(const Picture& p, float amount, int holes, int dilation = 0, float push = 0, int mode = 0)
{
    SpriteOutlineSet set;
    GenerateSpriteOutlines(set, p.rgba.data(), p.width, p.height, amount, 0, holes, dilation, push, mode);
    return set;
}

TEST(SpriteOutlineTest, WhatTracingKeeps)
{
    // An amount of -1 asks for automatic detail. There Ring(8, 4), with 16 of its 64 pixels
    // cleared, loses its hole, while Ring(16, 12), with 144 of 256 cleared, keeps it. With an
    // amount of 0 the smaller ring keeps its hole too, unless holes are switched off.
    struct Case
    {
        const char* name;
        Picture picture;
        float amount;
        int holes, dilation;
        int outers, holesKept;
    } const cases[] = {
        { "single pixel: area 1", Draw({ "...", ".#.", "..." }), 0, 1, 0, 0, 0 },
        { "single pixel dilated to a cross", Draw({ "...", ".#.", "..." }), 0, 1, 1, 1, 0 },
        { "2 x 2 block: area 4", Draw({ "....", ".##.", ".##.", "...." }), 0, 1, 0, 1, 0 },
        { "two islands", Draw({ "##..##", "##..##" }), 0, 1, 0, 2, 0 },
        { "ring with holes", Ring(8, 4), 0, 1, 0, 1, 1 },
        { "ring without holes", Ring(8, 4), 0, 0, 0, 1, 0 },
        { "ring, hole below a quarter, automatic", Ring(8, 4), -1, 1, 0, 1, 0 },
        { "ring, hole above a quarter, automatic", Ring(16, 12), -1, 1, 0, 1, 1 },
        { "hole of 3 pixels closes on the corners", Ring(8, 3), 0, 1, 0, 1, 0 },
    };
    for (const Case& c : cases)
    {
        const SpriteOutlineSet set = Generate(c.picture, c.amount, c.holes, c.dilation);
        int outers = 0, holes = 0;
        for (const SpriteOutline& o : set.outlines)
        {
            (o.sign == '+' ? outers : holes)++;
            // Four is the smallest area an outline may have, which is why the lone pixel yields
            // nothing until dilation turns it into a cross of five.
            EXPECT_GE(o.area, 4) << c.name;
            // Outer outlines run one way, holes the other.
            EXPECT_EQ(SignedArea(o.points) > 0, o.sign == '+') << c.name;
        }
        EXPECT_EQ(outers, c.outers) << c.name;
        EXPECT_EQ(holes, c.holesKept) << c.name;
    }
}

TEST(SpriteOutlineTest, BlockOutlineRunsOnPixelCorners)
{
    const SpriteOutlineSet set = Generate(Draw({ "....", ".##.", ".##.", "...." }), 0, 0);
    ASSERT_EQ(set.outlines.size(), 1u);
    const SpriteOutline& o = set.outlines[0];
    EXPECT_EQ(o.area, 4);
    ASSERT_EQ(o.points.size(), 4u);
    // Corners lie on the pixel grid, not on pixel centres: the block fills pixels 1 and 2, so its
    // far edge is at 3. The starting corner and the direction are part of the expectation, and
    // whole coordinates allow exact comparison.
    const float expected[4][2] = { { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(o.points[i].x, expected[i][0]) << i;
        EXPECT_EQ(o.points[i].y, expected[i][1]) << i;
    }
    Rectf bounds;
    ASSERT_TRUE(SpriteOutlinesBounds(set.outlines, bounds));
    EXPECT_EQ(bounds, Rectf(1, 1, 2, 2));

    // Pushed out by one, the corners move along their diagonals and the
    // bounds stay within the rectangle.
    const SpriteOutlineSet pushed = Generate(Draw({ "##", "##" }), 0, 0, 0, 1);
    ASSERT_EQ(pushed.outlines.size(), 1u);
    // A move of length 1 along the diagonal from (0, 0) is sqrt(0.5), about 0.707, on each axis,
    // so this point lies outside the picture while the bounds below still start at 0.
    EXPECT_NEAR(pushed.outlines[0].cleanedPoints[0].x, -std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(pushed.outlines[0].cleanedPoints[0].y, -std::sqrt(0.5f), 1e-5);
    ASSERT_TRUE(SpriteOutlinesBounds(pushed.outlines, bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 2, 2));
}

TEST(SpriteOutlineTest, AmountSetsHowManyPointsStay)
{
    const Picture disc = Disc(40, 17);
    // Starts at the largest value so the first count passes. The amounts must stay in rising
    // order, since each count is compared with the one before; equal counts are accepted.
    size_t previous = SIZE_MAX;
    for (float amount : { 0.0f, 0.5f, 0.9f, 1.0f })
    {
        const SpriteOutlineSet set = Generate(disc, amount, 0);
        ASSERT_EQ(set.outlines.size(), 1u);
        const size_t n = set.outlines[0].points.size();
        EXPECT_LE(n, previous) << amount;
        previous = n;
        if (amount == 1.0f)
        {
            EXPECT_LE(n, 4u);
        }
    }
    // Out-of-range amounts are clamped; a NaN one keeps every point, as 0 does.
    for (int mode : { kSpriteOutlinePlain, kSpriteOutlineTight })
    {
        const size_t most = Generate(disc, 0, 0, 0, 0, mode).outlines[0].points.size();
        EXPECT_EQ(Generate(disc, NAN, 0, 0, 0, mode).outlines[0].points.size(), most) << mode;
        EXPECT_EQ(Generate(disc, 2, 0, 0, 0, mode).outlines[0].points.size(),
                  Generate(disc, 1, 0, 0, 0, mode).outlines[0].points.size())
            << mode;
    }
}

// Inside or within `slack` of the polygon's edges (even-odd rule).
bool Covers(const std::vector<OutlinePoint>& poly, float x, float y, float slack)
{
    // Each edge crossed by a ray towards larger x flips the answer. A point close to an edge
    // returns early as covered, even when it lies outside.
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const OutlinePoint& a = poly[i];
        const OutlinePoint& b = poly[j];
        // The first test is true only when the edge's ends lie on different sides of y, so a
        // horizontal edge never reaches the division by b.y - a.y.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
        const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // Position of the nearest point along the edge, held to 0 to 1 so it stays on the segment.
        // An edge of zero length uses its one point instead of dividing by zero.
        const float t = len2 > 0 ? std::fmax(0.0f, std::fmin(1.0f, ((x - a.x) * dx + (y - a.y) * dy) / len2)) : 0;
        if (std::hypot(a.x + t * dx - x, a.y + t * dy - y) <= slack)
            return true;
    }
    return inside;
}

TEST(SpriteOutlineTest, TightModeKeepsEveryOpaquePixelInside)
{
    for (float amount : { 0.0f, 0.5f, 1.0f })
    {
        const Picture disc = Disc(40, 17);
        const SpriteOutlineSet set = Generate(disc, amount, 0, 0, 1, kSpriteOutlineTight);
        ASSERT_EQ(set.outlines.size(), 1u);
        const std::vector<OutlinePoint>& poly = set.outlines[0].points;
        // Strictly fewer points, even at amount 0, shows that simplification took place; the
        // coverage check alone would also pass for an outline left as it was.
        EXPECT_LT(poly.size(), set.outlines[0].cleanedPoints.size()) << amount;
        for (int y = 0; y < disc.height; ++y)
            for (int x = 0; x < disc.width; ++x)
                if (disc.Opaque(x, y))
                {
                    ASSERT_TRUE(Covers(poly, x + 0.5f, y + 0.5f, 0.5f))
                        << "amount " << amount << " pixel " << x << "," << y;
                }
    }
}

TEST(SpriteOutlineTest, DistanceFieldIsCityBlock)
{
    const int w = 5, h = 3;
    std::vector<uint8_t> set((size_t)w * h, 0);
    // Seeds sit at (1, 1) and (4, 0), and each cell holds the steps to the nearer one. Cell (3, 2)
    // is 2 + 1 = 3 from the first and 1 + 2 = 3 from the second, so it expects 3.
    set[1 * w + 1] = 1;
    set[0 * w + 4] = 1;
    const std::vector<int> d = ComputeL1DistanceField(set, w, h);
    const int expected[3][5] = { { 2, 1, 2, 1, 0 }, { 1, 0, 1, 2, 1 }, { 2, 1, 2, 3, 2 } };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(d[(size_t)y * w + x], expected[y][x]) << x << "," << y;

    // With no seed every cell gets width + height, here 3 + 2 = 5, which is more than the longest
    // real distance in the grid, 2 + 1 = 3.
    const std::vector<int> empty = ComputeL1DistanceField(std::vector<uint8_t>(6, 0), 3, 2);
    EXPECT_EQ(empty, std::vector<int>(6, 5));
}

TEST(SpriteOutlineTest, TrianglesCoverTheOutlinesExactly)
{
    struct Case
    {
        const char* name;
        Picture picture;
        float amount;
        int mode;
    } const cases[] = {
        { "ring", Ring(12, 6), 0, kSpriteOutlinePlain },
        { "disc", Disc(32, 13), 0.3f, kSpriteOutlinePlain },
        { "disc, tight", Disc(32, 13), 0.3f, kSpriteOutlineTight },
        { "islands", Draw({ "###...##", "###...##", "......##", "##......", "##......" }), 0, kSpriteOutlinePlain },
    };
    for (const Case& c : cases)
    {
        const SpriteOutlineSet set = Generate(c.picture, c.amount, 1, 0, 0, c.mode);
        ASSERT_FALSE(set.outlines.empty()) << c.name;
        // Holes run the other way and so subtract themselves, leaving the area that the triangles
        // have to fill.
        float outlineArea = 0;
        for (const SpriteOutline& o : set.outlines)
            outlineArea += SignedArea(o.points);
        std::vector<float> vertices;
        std::vector<int> indices;
        TriangulateSpriteOutlines(set.outlines, vertices, indices);
        ASSERT_EQ(indices.size() % 3, 0u) << c.name;
        ASSERT_FALSE(indices.empty()) << c.name;
        float triangleArea = 0;
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            const float* a = &vertices[indices[t] * 2];
            const float* b = &vertices[indices[t + 1] * 2];
            const float* d = &vertices[indices[t + 2] * 2];
            // Absolute areas are summed so that a flipped or overlapping triangle raises the total
            // instead of cancelling against another.
            triangleArea += std::fabs((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0])) / 2;
        }
        EXPECT_NEAR(triangleArea, outlineArea, 1e-3) << c.name;
        // Shared corners are shared vertices.
        for (size_t i = 0; i < vertices.size(); i += 2)
            for (size_t j = i + 2; j < vertices.size(); j += 2)
                EXPECT_FALSE(vertices[i] == vertices[j] && vertices[i + 1] == vertices[j + 1]) << c.name;
    }
}

TEST(SpriteOutlineTest, EmptyPictureHasNothing)
{
    const SpriteOutlineSet set = Generate(Draw({ "....", "...." }), -1, 1);
    EXPECT_TRUE(set.outlines.empty());
    std::vector<float> vertices;
    std::vector<int> indices;
    TriangulateSpriteOutlines(set.outlines, vertices, indices);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
    // Filled with a recognisable value to show that a failed bounds query leaves the caller's
    // rectangle untouched.
    Rectf bounds(7, 7, 7, 7);
    EXPECT_FALSE(SpriteOutlinesBounds(set.outlines, bounds));
    EXPECT_EQ(bounds, Rectf(7, 7, 7, 7));
}

TEST(SpriteOutlineTest, CopyDropsCollinearPoints)
{
    SpriteOutlineSet set;
    SpriteOutline o;
    // A 4 x 4 square with two extra points on its sides. (0, 2) comes last, so dropping it
    // requires looking past the end of the list to (0, 0).
    for (auto [x, y] : { std::pair{ 0, 0 }, { 2, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 }, { 0, 2 } })
        o.points.push_back(OutlinePoint{ (float)x, (float)y, 0, 0, 1, 0, -1, 0 });
    set.outlines.push_back(o);
    const SpriteOutline copy = CopySpriteOutline(set, 0);
    ASSERT_EQ(copy.points.size(), 4u);
    // A positive 16 shows that the copy kept both the shape and the direction; the source set
    // still has its six points.
    EXPECT_EQ(SignedArea(copy.points), 16);
    EXPECT_EQ(set.outlines[0].points.size(), 6u);
}

TEST(SpriteOutlineTest, RandomBitmapsGiveClosedOutlines)
{
    std::mt19937 random(22);
    for (int round = 0; round < 300; ++round)
    {
        const int w = 1 + (int)(random() % 24), h = 1 + (int)(random() % 24);
        // Percentage of opaque pixels, from 0, which leaves the bitmap clear, to 99. Rounds
        // without outlines are valid and skip the checks on points.
        const int density = (int)(random() % 100);
        Picture p;
        p.width = w, p.height = h;
        p.rgba.assign((size_t)w * h * 4, 0);
        for (size_t i = 0; i < (size_t)w * h; ++i)
            p.rgba[i * 4 + 3] = (int)(random() % 100) < density ? 200 : 0;
        // Gives 0 to 1 in quarter steps, and in about one round of four shifts that down by 2, to
        // between -2 and -1, so negative amounts are covered as well.
        const float amount = (int)(random() % 5) / 4.0f - (random() % 4 == 0 ? 2 : 0);
        const int mode = (int)(random() % 2), dilation = (int)(random() % 3);
        SCOPED_TRACE(testing::Message() << "round " << round << " " << w << "x" << h << " amount " << amount
                                        << " mode " << mode << " dilation " << dilation);
        SpriteOutlineSet set;
        GenerateSpriteOutlines(set, p.rgba.data(), w, h, amount, 100, 1, dilation, 1.0f, mode);
        for (const SpriteOutline& o : set.outlines)
        {
            ASSERT_GE(o.cleanedPoints.size(), 3u);
            ASSERT_GE(o.points.size(), 3u);
            ASSERT_GE(o.area, 4);
            for (size_t i = 0; i < o.cleanedPoints.size(); ++i)
            {
                const OutlinePoint& a = o.cleanedPoints[i];
                const OutlinePoint& b = o.cleanedPoints[(i + 1) % o.cleanedPoints.size()];
                // The modulo also compares the last point with the first, so an outline must not
                // repeat its starting point to close itself.
                ASSERT_FALSE(a.x == b.x && a.y == b.y) << "repeated point " << i;
            }
        }
        std::vector<float> vertices;
        std::vector<int> indices;
        TriangulateSpriteOutlines(set.outlines, vertices, indices);
        // Vertices are stored as x, y pairs, so an index is doubled before it is compared with the
        // array's size.
        for (int index : indices)
            ASSERT_TRUE(index >= 0 && (size_t)index * 2 < vertices.size());
    }
}
} // namespace
