// Triangle strips: the joined strip, decoded with alternating flips and
// degenerate triangles skipped, gives back every triangle once with its
// winding; the radix sorter's ranks under signed and unsigned keys and
// repeated sorts.
#include "runtime/core/geometry/RadixSorter.h"
#include "runtime/core/geometry/TriangleStripBuilder.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

namespace
{
// An array rather than a struct, because its built-in ordering and equality let a triangle serve
// as a map key and let whole maps be compared.
typedef std::array<uint32_t, 3> Tri;

// The same triangle with the same winding compares equal in any rotation.
Tri Canonical(Tri t)
{
    // Each pass rotates one place to the left, which keeps the winding where a swap would reverse
    // it. {2, 1, 3} becomes {1, 3, 2} and stops. The comparisons are strict, so a repeated
    // smallest index such as {5, 1, 1} also ends, at {1, 1, 5}.
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

std::vector<uint32_t> Strip(const std::vector<uint32_t>& indices, bool* ok = nullptr)
{
    TriangleStripBuilder builder;
    TriangleStripResult result;
    const bool built = builder.Init((uint32_t)(indices.size() / 3), indices.data()) && builder.Compute(result);
    // Set before the early return, because an empty strip alone is ambiguous: a mesh without
    // triangles gives one with ok true, a refused mesh gives one with ok false.
    if (ok != nullptr)
        *ok = built;
    if (!built || result.stripCount != 1 || result.vertices == nullptr)
        return {};
    return std::vector<uint32_t>(result.vertices, result.vertices + result.lengths[0]);
}

// Slides a window of three over the strip and counts the triangles it finds. {3, 2, 1, 0} gives
// {3, 2, 1} at 0, and {2, 1, 0} at 1, which is swapped to {1, 2, 0}; in canonical form these are
// {1, 3, 2} and {0, 1, 2}.
std::map<Tri, int> DecodeStrip(const std::vector<uint32_t>& strip)
{
    std::map<Tri, int> triangles;
    // Written as i + 2 < size because size is unsigned: size - 2 would wrap for strips shorter
    // than two.
    for (size_t i = 0; i + 2 < strip.size(); ++i)
    {
        Tri t = {strip[i], strip[i + 1], strip[i + 2]};
        if (i & 1)
            std::swap(t[0], t[1]);
        // A skipped window still advances i, so degenerates change the parity of what follows. In
        // {2, 0, 1, 1, 3, 3, 3, 0, 1} the windows 1 to 5 are degenerate, and {3, 0, 1} lands on
        // the even position 6 and keeps its order.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        // Counted rather than just recorded, so a triangle emitted twice does not compare equal to
        // one listed once.
        ++triangles[Canonical(t)];
    }
    return triangles;
}

// Keeps degenerate input triangles, which DecodeStrip drops; a caller whose list may hold some
// must filter them out before comparing the two.
std::map<Tri, int> TriangleSet(const std::vector<uint32_t>& indices)
{
    std::map<Tri, int> triangles;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        ++triangles[Canonical({indices[i], indices[i + 1], indices[i + 2]})];
    return triangles;
}

// A grid patch of cells with two triangles each; some triangles left out,
// some flipped.
std::vector<uint32_t> GridPatch(std::mt19937& random, int width, int height, double holes, double flips)
{
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<uint32_t> indices;
    auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        // The draws lie in [0, 1), so a chance of 0.0 never removes or flips a triangle.
        if (chance(random) < holes)
            return;
        if (chance(random) < flips)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    };
    // A row of width cells has width + 1 vertices. With width 2, the cell at v = 1 gives {1, 4, 2}
    // and {2, 4, 5}; they run along their shared edge in opposite directions, so an unflipped
    // patch has one consistent winding.
    const uint32_t row = (uint32_t)width + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v = (uint32_t)y * row + (uint32_t)x;
            add(v, v + row, v + 1);
            add(v + 1, v + row, v + row + 1);
        }
    return indices;
}
} // namespace

TEST(TriangleStripTest, SmallMeshesGiveTheirKnownStrips)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> strip;
    };
    const Case cases[] = {
        {"two triangles on one edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"one triangle", {4, 5, 6}, {6, 4, 5}},
        {"opposite windings on one edge", {0, 1, 2, 0, 1, 3}, {2, 0, 1, 1, 3, 3, 3, 0, 1}},
        {"no triangles", {}, {}},
    };
    for (const Case& c : cases)
    {
        bool ok = false;
        EXPECT_EQ(Strip(c.indices, &ok), c.strip) << c.what;
        EXPECT_TRUE(ok) << c.what;
        // Decodes the expected strip, not the built one, so a wrong entry in the table fails here
        // even if the builder agrees with it.
        EXPECT_EQ(DecodeStrip(c.strip), TriangleSet(c.indices)) << c.what;
    }
}

TEST(TriangleStripTest, AnEdgeOfThreeTrianglesFailsAndLeavesNoTable)
{
    // All three triangles use the edge between 0 and 1. Init refuses the list, and Compute on the
    // same builder must then fail as well.
    const uint32_t indices[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    TriangleStripBuilder builder;
    EXPECT_FALSE(builder.Init(3, indices));
    TriangleStripResult result;
    EXPECT_FALSE(builder.Compute(result));

    // The builder that has just failed must work again after a new Init, and 16-bit indices must
    // give the same strip as the 32-bit ones in the table above.
    const uint16_t shortIndices[] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(builder.Init(2, shortIndices));
    ASSERT_TRUE(builder.Compute(result));
    EXPECT_EQ(std::vector<uint32_t>(result.vertices, result.vertices + result.lengths[0]),
              (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(TriangleStripTest, RandomGridPatchesComeBackWhole)
{
    std::mt19937 random(2026);
    TriangleStripBuilder reused; // gives what a new builder gives
    for (int round = 0; round < 60; ++round)
    {
        std::uniform_int_distribution<int> size(1, 12);
        // Holes are off in every third round and flips in every second, so both are off in rounds
        // 0, 6, 12 and so on; only those whole grids are held to the length check below.
        const double holes = round % 3 == 0 ? 0.0 : 0.25;
        const double flips = round % 2 == 0 ? 0.0 : 0.2;
        const std::vector<uint32_t> indices = GridPatch(random, size(random), size(random), holes, flips);
        bool ok = false;
        const std::vector<uint32_t> strip = Strip(indices, &ok);
        ASSERT_TRUE(ok) << "round " << round;
        EXPECT_EQ(DecodeStrip(strip), TriangleSet(indices)) << "round " << round;
        TriangleStripResult again;
        ASSERT_TRUE(reused.Init((uint32_t)(indices.size() / 3), indices.data()) && reused.Compute(again));
        EXPECT_EQ(std::vector<uint32_t>(again.vertices, again.vertices + again.lengths[0]), strip) << "round " << round;
        if (holes == 0.0 && flips == 0.0)
        {
            EXPECT_LT(strip.size(), indices.size()) << "round " << round; // a whole grid strips well
        }
    }
}

TEST(TriangleStripTest, RandomIndexListsAreStrippedOrRefused)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round)
    {
        // Seven possible vertices make repeated edges and degenerate triangles common; sixty-one
        // make them rarer.
        std::uniform_int_distribution<uint32_t> vertex(0, round % 2 == 0 ? 6 : 60);
        // Some lists sit across the sign bit or at the top of the index range.
        const uint32_t bases[] = {0u, 0x7FFFFFFCu, 0xFFFFFFFFu - 60u};
        // The second base crosses the sign bit at offset 4 (0x7FFFFFFC + 4 = 0x80000000); the
        // third reaches 0xFFFFFFFF at offset 60, the largest drawn, so no index wraps round to 0.
        const uint32_t base = bases[round % 3];
        std::vector<uint32_t> indices((size_t)(round % 40 + 1) * 3);
        for (uint32_t& index : indices)
            index = base + vertex(random);
        bool ok = false;
        const std::vector<uint32_t> strip = Strip(indices, &ok);
        // A refusal is an accepted outcome for a random list; only a list reported as built has to
        // decode correctly.
        if (!ok)
            continue;
        // Degenerate input triangles need not survive; every other one must.
        std::map<Tri, int> proper;
        for (const auto& [triangle, count] : TriangleSet(indices))
            if (triangle[0] != triangle[1] && triangle[1] != triangle[2] && triangle[0] != triangle[2])
                proper[triangle] = count;
        EXPECT_EQ(DecodeStrip(strip), proper) << "round " << round;
    }
}

TEST(RadixSorterTest, RanksListTheKeysInAscendingOrder)
{
    // ranks[i] is the position in keys of the i-th smallest key. For {3, -1, 2} signed order gives
    // {1, 2, 0}; unsigned, -1 reads as 0xFFFFFFFF and goes last, giving {2, 0, 1}.
    struct Case
    {
        std::vector<int32_t> keys;
        bool isSigned;
        std::vector<uint32_t> ranks;
    };
    const Case cases[] = {
        {{3, -1, 2}, true, {1, 2, 0}},
        {{3, -1, 2}, false, {2, 0, 1}},
        {{-5, -2, 0, 7, 1 << 30}, true, {0, 1, 2, 3, 4}},
        {{0x300, 0x100, -0x10000, 0x200}, true, {2, 1, 3, 0}},
        {{5, 5, 5}, false, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        RadixSorter sorter;
        const uint32_t* ranks = sorter.Sort(c.keys.data(), (uint32_t)c.keys.size(), c.isSigned);
        EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + c.keys.size()), c.ranks) << c.keys[0] << " " << c.isSigned;
    }
}

TEST(RadixSorterTest, RepeatedSortsAreStableAndANewCountStartsAfresh)
{
    RadixSorter sorter;
    // Minor key first, then major: equal majors keep the minor order.
    const int32_t minor[] = {2, 1, 0, 3};
    const int32_t major[] = {1, 0, 1, 0};
    sorter.Sort(minor, 4, false);
    // The first sort left the order {2, 1, 0, 3}, and this one starts from it. Walking that order,
    // the keys equal to 0 are at 1 and 3 and those equal to 1 at 2 and 0, hence {1, 3, 2, 0}.
    const uint32_t* ranks = sorter.Sort(major, 4, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 4), (std::vector<uint32_t>{1, 3, 2, 0}));

    // A shorter list after a longer one: its ranks index only its own keys.
    const int32_t longer[] = {9, 8, 7, 6, 5, 4};
    sorter.Sort(longer, 6, false);
    const int32_t shorter[] = {1, 0, 2};
    ranks = sorter.Sort(shorter, 3, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 3), (std::vector<uint32_t>{1, 0, 2}));
    // The same count again starts from those ranks: equal keys keep them.
    const int32_t equal[] = {5, 5, 5};
    ranks = sorter.Sort(equal, 3, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 3), (std::vector<uint32_t>{1, 0, 2}));
}
