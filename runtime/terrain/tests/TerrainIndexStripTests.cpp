// Patch index strips: for every edge mask the strip's triangles are the
// list's, the list covers every cell once with one winding, stitched sides
// use only even vertices, and the cache hands out one block per mask.
#include "runtime/mesh/TriangleStrips.h"
#include "runtime/terrain/TerrainIndexStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace
{
typedef std::array<uint32_t, 3> Triangle;

// The triangle with its smallest index first (rotation keeps the winding).
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    Triangle t = { a, b, c };
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

std::multiset<Triangle> TrianglesOfList(const std::vector<uint32_t>& list)
{
    std::multiset<Triangle> set;
    for (size_t k = 0; k + 2 < list.size(); k += 3)
        set.insert(Canonical(list[k], list[k + 1], list[k + 2]));
    return set;
}

int I(uint32_t v) { return (int)v / 17; }
int J(uint32_t v) { return (int)v % 17; }

// Twice the signed area in the (i, j) plane.
int SignedArea2(const Triangle& t)
{
    return (I(t[1]) - I(t[0])) * (J(t[2]) - J(t[0])) - (J(t[1]) - J(t[0])) * (I(t[2]) - I(t[0]));
}
} // namespace

TEST(TerrainIndexStrips, EveryMaskCoversEachCellOnceWithOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        std::vector<uint32_t> list;
        BuildPatchIndexList(mask, list);
        const int bits = __builtin_popcount((unsigned)mask);
        EXPECT_EQ((int)list.size(), 1440 + 24 * bits);

        // Area: every triangle winds the same way and the total is the 256 cells.
        int area = 0;
        for (const Triangle& t : TrianglesOfList(list))
        {
            const int signedArea = SignedArea2(t);
            EXPECT_LT(signedArea, 0) << t[0] << " " << t[1] << " " << t[2];
            area -= signedArea;
        }
        EXPECT_EQ(area, 2 * 256);
        // Coverage: the centre of every half cell lies in exactly one triangle.
        for (int ci = 0; ci < 16; ++ci)
            for (int cj = 0; cj < 16; ++cj)
                for (const auto& point : { std::pair<double, double>{ ci + 0.3, cj + 0.6 },
                                           std::pair<double, double>{ ci + 0.6, cj + 0.3 } })
                {
                    int inside = 0;
                    for (const Triangle& t : TrianglesOfList(list))
                    {
                        bool allIn = true;
                        for (int e = 0; e < 3; ++e)
                        {
                            const uint32_t a = t[e], b = t[(e + 1) % 3];
                            const double cross = (I(b) - I(a)) * (point.second - J(a)) - (J(b) - J(a)) * (point.first - I(a));
                            allIn = allIn && cross < 0;
                        }
                        inside += allIn ? 1 : 0;
                    }
                    EXPECT_EQ(inside, 1) << "cell " << ci << ", " << cj;
                }
        // Stitched sides use only the even vertices of that side.
        for (uint32_t v : list)
        {
            const bool odd = (I(v) == 0 && (mask & 1) == 0 && J(v) % 2 == 1) ||
                             (I(v) == 16 && (mask & 2) == 0 && J(v) % 2 == 1) ||
                             (J(v) == 16 && (mask & 4) == 0 && I(v) % 2 == 1) ||
                             (J(v) == 0 && (mask & 8) == 0 && I(v) % 2 == 1);
            EXPECT_FALSE(odd) << "vertex " << I(v) << ", " << J(v);
        }

        // The cached strip holds exactly the list's triangles.
        int count = 0;
        const uint16_t* strip = GetPatchIndexStrip(mask, count);
        ASSERT_NE(strip, nullptr);
        std::vector<uint32_t> fromStrip(count * 3);
        fromStrip.resize(ConvertStrip16ToTriangles32(strip, count, fromStrip.data()));
        EXPECT_EQ(TrianglesOfList(fromStrip), TrianglesOfList(list));
    }
}

TEST(TerrainIndexStrips, TheCacheKeepsOneBlockPerMask)
{
    int first = 0, second = 0, wrapped = 0, full = 0;
    const uint16_t* a = GetPatchIndexStrip(3, first);
    const uint16_t* b = GetPatchIndexStrip(3, second);
    const uint16_t* c = GetPatchIndexStrip(19, wrapped);
    EXPECT_EQ(a, b);
    EXPECT_EQ(first, second);
    EXPECT_EQ(c, a) << "mask 19 is mask 3";
    EXPECT_EQ(wrapped, first);
    const uint16_t* plain = GetPatchIndexStrip(15, full);
    EXPECT_EQ(CountStripTriangles(plain, full), 512) << "the plain 16 x 16 grid";
}
