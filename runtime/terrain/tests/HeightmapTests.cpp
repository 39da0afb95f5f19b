// The height map: sample quantisation, sizes, interpolation, normals,
// clipped edits, deferred and immediate patch errors, neighbours and the
// physics sample bits.
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace
{
// The heights of a map as normalised values, i fastest, for SetHeights.
std::vector<float> Field(int side, const std::function<float(int, int)>& height)
{
    // The callback runs row by row, i inside j. A callback that draws random numbers depends on
    // this order for repeatable heights.
    std::vector<float> values((size_t)side * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            values[(size_t)j * side + i] = height(i, j);
    return values;
}

// The largest difference between a patch's full samples and the bilinear
// surface of its coarse grid, in double precision.
double ReferenceError(const Heightmap& map, int x, int y, int level)
{
    // The finest grid holds each sample itself, so there is nothing to miss.
    if (level == 0)
        return 0.0;
    // A patch is 16 cells wide at each level, and step is the number of samples per cell. At level
    // 2 the step is 4, so a patch spans 64 samples and patch x starts at sample 64 * x.
    const int step = 1 << level, i0 = 16 * x * step, j0 = 16 * y * step;
    auto H = [&](int i, int j) { return (double)map.GetHeight(i, j); };
    double worst = 0.0;
    // The upper bound is included, because a patch owns 17 grid lines and shares the last one with
    // its neighbour.
    for (int a = 0; a <= 16 * step; ++a)
        for (int b = 0; b <= 16 * step; ++b)
        {
            const double fa = (double)a / step, fb = (double)b / step;
            const int ca = std::min((int)fa, 15), cb = std::min((int)fb, 15);
            const double ta = fa - ca, tb = fb - cb;
            const double h00 = H(i0 + ca * step, j0 + cb * step), h10 = H(i0 + (ca + 1) * step, j0 + cb * step);
            const double h01 = H(i0 + ca * step, j0 + (cb + 1) * step);
            const double h11 = H(i0 + (ca + 1) * step, j0 + (cb + 1) * step);
            const double surface = (h00 * (1 - ta) + h10 * ta) * (1 - tb) + (h01 * (1 - ta) + h11 * ta) * tb;
            worst = std::max(worst, std::fabs(H(i0 + a, j0 + b) - surface));
        }
    return worst;
}
} // namespace

TEST_F(TerrainTest, HeightsQuantiseAndClampToTheSampleRange)
{
    TerrainData* terrain = NewTerrain(33);
    Heightmap& map = terrain->GetHeightmap();
    // Values above 1 clamp to 32766, negative ones and not-a-number to 0, and 0.5 lands exactly on
    // 16383.
    const float values[] = { 1.0f, 1.2f, -0.1f, 0.5f, std::numeric_limits<float>::quiet_NaN() };
    map.SetHeights(0, 0, 5, 1, values, false);
    const int expected[] = { 32766, 32766, 0, 16383, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(map.GetRawSample(i, 0), expected[i]) << "value " << values[i];
    float back[2];
    map.GetHeights(0, 0, 2, 1, back);
    EXPECT_EQ(back[0], 1.0f);
    // Places at the int limits read the edge samples.
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    // Two samples from the largest int would overflow if the second index were formed by plain
    // addition. Both must read sample (32, 0), which is still 0.
    map.GetHeights(most, 0, 2, 1, back);
    EXPECT_EQ(back[1], 0.0f);
    map.GetHeights(least, 0, 1, 2, back);
    EXPECT_EQ(back[0], 1.0f);
    // The place clamps to the corner (32, 0), far from the raised samples, so the ground there is
    // flat.
    EXPECT_EQ(map.GetNormal(most, least), Vector3f(0, 1, 0));
}

TEST_F(TerrainTest, SizesAdjustToPatchMultiplesAndNegativeSizesGiveTheSmallest)
{
    struct Case
    {
        int size, adjusted, levels;
    };
    // An adjusted size is 16 times a power of two, plus one, and the power is the level count: 513
    // = 16 * 32 + 1 has 5 levels. The pair 50 and 51 pins where 33 gives way to 65, and the last
    // case pins the upper limit of 4097.
    const Case cases[] = { { 513, 513, 5 }, { 600, 1025, 6 }, { 50, 33, 1 }, { 51, 65, 2 }, { 0, 33, 1 },
                           { -7, 33, 1 },   { 1 << 30, 4097, 8 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(Heightmap::GetAdjustedSize(c.size), c.adjusted);
        // For the largest case only the arithmetic is checked; a small terrain is made in its
        // place and the loop moves on before looking at it.
        TerrainData* terrain = NewTerrain(c.adjusted <= 1025 ? c.size : 33);
        const Heightmap& map = terrain->GetHeightmap();
        if (c.adjusted > 1025)
            continue;
        EXPECT_EQ(map.GetWidth(), c.adjusted);
        EXPECT_EQ(map.GetHeight(), c.adjusted);
        EXPECT_EQ(map.GetLevels(), c.levels);
        // Patches are stored level by level from the finest, with the single root last, so the
        // root's offset plus one is the count.
        EXPECT_EQ(map.GetPatchCount(), Heightmap::PatchOffset(c.levels, c.levels) + 1);
        // Two floats per patch, the minimum and then the maximum.
        EXPECT_EQ(map.GetMinMaxPatchHeights().size(), 2u * map.GetPatchCount());
    }
    EXPECT_EQ(NewTerrain(33)->GetHeightmap().GetPatchCount(), 5) << "33 samples: 4 patches and the root";
}

TEST_F(TerrainTest, InterpolationUsesTheTriangleOfItsHalfOfTheCell)
{
    TerrainData* terrain = NewTerrain(33);
    Heightmap& map = terrain->GetHeightmap();
    // With 33 samples over 32 m a cell is 1 m, and a normalised place of n / 32 is exactly sample
    // n.
    map.SetSize(Vector3f(32.0f, 10.0f, 32.0f));
    // Cell (3, 4) with corners 0.1, 0.3 (i + 1), 0.5 (j + 1), 0.9 (both).
    const float corners[4] = { 0.1f, 0.5f, 0.3f, 0.9f }; // (3,4) (3,5) / (4,4) (4,5) as i rows
    map.SetHeights(3, 4, 1, 2, corners, false);
    map.SetHeights(4, 4, 1, 2, corners + 2, false);
    // Read back instead of computed, because quantising moves them: 0.1 * 32766 is 3276.6, which
    // is no whole sample.
    const float h00 = map.GetHeight(3, 4), h10 = map.GetHeight(4, 4), h01 = map.GetHeight(3, 5),
                h11 = map.GetHeight(4, 5);
    struct Case
    {
        float tx, tz;
    };
    // One place in each triangle and one on the diagonal, where both formulas agree. With heights
    // near 1, 3, 5 and 9, the place (0.75, 0.25) gives 1 + 1.5 + 1.5 = 4, while a bilinear blend
    // would give 3.875.
    for (const Case& c : { Case{ 0.75f, 0.25f }, Case{ 0.25f, 0.75f }, Case{ 0.5f, 0.5f } })
    {
        const float expected = c.tz < c.tx ? h00 + c.tx * (h10 - h00) + c.tz * (h11 - h10)
                                           : h00 + c.tx * (h11 - h01) + c.tz * (h01 - h00);
        EXPECT_NEAR(map.GetInterpolatedHeight((3 + c.tx) / 32.0f, (4 + c.tz) / 32.0f), expected, 1e-5f)
            << c.tx << ", " << c.tz;
    }
    EXPECT_NEAR(map.GetInterpolatedHeight(3.5f / 32, 4.5f / 32), (h00 + h11) * 0.5f, 1e-5f)
        << "the centre lies on the shared diagonal";
    // Beyond the edges and not a number: edge samples.
    EXPECT_EQ(map.GetInterpolatedHeight(-7.0f, 1e30f), map.GetHeight(0, 32));
    EXPECT_EQ(map.GetInterpolatedHeight(std::nanf(""), 0.0f), map.GetHeight(0, 0));
    map.SetSize(Vector3f(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(map.GetNormal(3, 4).y, 1.0f) << "a flat size has no slope to divide by";
}

TEST_F(TerrainTest, APlaneRisingAlongXHasTheSobelNormalAndSteepness)
{
    TerrainData* terrain = NewTerrain(33);
    Heightmap& map = terrain->GetHeightmap();
    // h = x: samples of 1023 per step and a height scale making 1023 one metre.
    map.SetSize(Vector3f(32.0f, 32766.0f / 1023.0f, 32.0f));
    // The highest column is 32 * 1023 = 32736, still below 32766, so no part of the plane is
    // flattened by the clamp.
    std::vector<float> plane = Field(33, [](int i, int) { return (float)(i * 1023) / 32766.0f; });
    map.SetHeights(0, 0, 33, 33, plane.data(), false);
    EXPECT_EQ(map.GetScale().x, 1.0f);
    // A rise of one metre per metre along x tilts the normal back to (-1, 1, 0) before
    // normalising, which is also the 45 degrees of steepness below.
    const Vector3f n = map.GetNormal(10, 12);
    const float root = std::sqrt(0.5f);
    EXPECT_NEAR(n.x, -root, 1e-4f);
    EXPECT_NEAR(n.y, root, 1e-4f);
    EXPECT_NEAR(n.z, 0.0f, 1e-4f);
    EXPECT_NEAR(map.GetSteepness(0.4f, 0.3f), 45.0f, 0.01f);
    EXPECT_NEAR(map.GetInterpolatedHeight(0.5f, 0.5f), 16.0f, 1e-3f);
    // The second patch along x at the finest level covers samples 16 to 32, so on this plane its
    // heights span the same 16 to 32 metres.
    const AABB bounds = map.GetPatchBounds(1, 0, 0);
    EXPECT_NEAR(bounds.GetMin().x, 16.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetMin().y, 16.0f, 1e-3f);
    EXPECT_NEAR(bounds.GetMax().y, 32.0f, 1e-3f);
}

TEST_F(TerrainTest, ARectanglePastAnEdgeChangesOnlyTheSamplesInsideTheMap)
{
    struct Case
    {
        const char* what;
        int i0, j0, ni, nj;
        int changed; // samples of the map inside the rectangle
    };
    // The last number is worked out by hand. Columns 30 to 35 leave 30, 31 and 32 inside, times
    // two rows; columns -3 to 1 leave 0 and 1 in a single row.
    const Case cases[] = {
        { "past the right edge", 30, 5, 6, 2, 3 * 2 },
        { "past the top edge", 4, 31, 2, 4, 2 * 2 },
        { "before the left edge", -3, 7, 5, 1, 2 },
        { "wholly outside", 40, 0, 3, 3, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TerrainData* terrain = NewTerrain(33);
        Qorta::GameObject* user = NewUser(*terrain, "user");
        Heightmap& map = terrain->GetHeightmap();
        // Drops whatever making the terrain and its user sent, so that only the edit is counted.
        Notices().clear();
        // The source covers the whole rectangle, including the part off the map.
        std::vector<float> ones((size_t)c.ni * c.nj, 1.0f);
        map.SetHeights(c.i0, c.j0, c.ni, c.nj, ones.data(), false);
        int changed = 0;
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
            {
                const bool inside = i >= c.i0 && i < c.i0 + c.ni && j >= c.j0 && j < c.j0 + c.nj;
                EXPECT_EQ(map.GetRawSample(i, j), inside ? 32766 : 0) << i << ", " << j;
                changed += inside ? 1 : 0;
            }
        EXPECT_EQ(changed, c.changed);
        // An edit that touches no sample must stay silent, while any other sends one notice
        // however many samples it changes.
        EXPECT_EQ(Notices().size(), c.changed > 0 ? 1u : 0u);
        terrain->RemoveUser(user);
    }
}

TEST_F(TerrainTest, AMapWhoseResolutionWasNeverSetHasNoPatchesToUpdate)
{
    Heightmap map;
    const float one = 1.0f;
    map.SetSize(Vector3f(100, 10, 100));
    map.SetHeights(0, 0, 1, 1, &one, true);
    // The list starts with an entry, so finding it empty shows that the call clears it even with
    // no patches at all.
    std::vector<int> recomputed{ 7 };
    map.RecomputeDelayedPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());
    EXPECT_EQ(map.GetPatchError(0, 0, 0), 0.0f);
    EXPECT_EQ(map.GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
}

TEST_F(TerrainTest, DeferredErrorsWaitForTheRecomputeWhichListsTheTouchedPatches)
{
    TerrainData* terrain = NewTerrain(65);
    NewUser(*terrain, "user");
    Heightmap& map = terrain->GetHeightmap();
    const float raised[4] = { 0.8f, 0.6f, 0.4f, 0.2f };
    Notices().clear();
    map.SetHeights(5, 5, 2, 2, raised, true);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].flags, kTerrainHeightsChangedLodDeferred);
    std::set<int> infinite;
    for (int index = 0; index < map.GetPatchCount(); ++index)
        if (std::isinf(map.GetPrecomputedErrors()[index]))
            infinite.insert(index);
    // A map of 65 has 16 patches at level 0, 4 at level 1 and the root, numbered 0 to 15, 16 to 19
    // and 20. Samples 5 and 6 lie in the first patch of each level. Infinity marks an error still
    // to be computed.
    EXPECT_EQ(infinite, (std::set<int>{ 0, 16, 20 }));
    EXPECT_EQ(map.GetPatchError(0, 0, 1), std::numeric_limits<float>::infinity());

    std::vector<int> recomputed;
    map.RecomputeDelayedPatches(recomputed);
    EXPECT_EQ(std::set<int>(recomputed.begin(), recomputed.end()), infinite);
    // The sets above would hide a patch listed twice; equal sizes rule that out.
    EXPECT_EQ(recomputed.size(), infinite.size());
    // Level 1 keeps only even samples. At (5, 5) its surface is a quarter of the 0.2 at (6, 6), or
    // 0.05, against the real 0.8.
    EXPECT_GT(map.GetPatchError(0, 0, 1), 0.0f);
    EXPECT_EQ(map.GetPatchError(0, 0, 0), 0.0f) << "the finest level has no error";
    // Patches off the grid name no other patch: no error, empty bounds.
    struct Off
    {
        int x, y, level;
    };
    // In turn: a level above the root, a negative level, a column past the two of level 1, a
    // negative row, and a level too large to shift an int by.
    for (const Off& off : { Off{ 0, 0, 3 }, Off{ 0, 0, -1 }, Off{ 2, 0, 1 }, Off{ 0, -1, 0 }, Off{ 0, 0, 40 } })
    {
        EXPECT_EQ(map.GetPatchIndex(off.x, off.y, off.level), -1) << off.x << " " << off.y << " " << off.level;
        EXPECT_EQ(map.GetPatchError(off.x, off.y, off.level), 0.0f);
        EXPECT_EQ(map.GetPatchBounds(off.x, off.y, off.level).m_Extent, Vector3f(0, 0, 0));
    }
    map.RecomputeDelayedPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());

    Notices().clear();
    // The heights are the same as before, so only the last argument can account for the different
    // flag.
    map.SetHeights(5, 5, 2, 2, raised, false);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].flags, kTerrainHeightsChanged);
}

TEST_F(TerrainTest, PatchErrorsMatchABruteForceReference)
{
    TerrainData* terrain = NewTerrain(65);
    Heightmap& map = terrain->GetHeightmap();
    map.SetSize(Vector3f(100.0f, 30.0f, 100.0f));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Noise leaves no smooth area where a skipped sample could go unnoticed, and the fixed seed
    // makes a failure repeatable.
    std::vector<float> noise = Field(65, [&](int, int) { return unit(random); });
    map.SetHeights(0, 0, 65, 65, noise.data(), false);
    // Each level halves the patches per side, here 4, 2 and 1.
    for (int level = 0; level <= map.GetLevels(); ++level)
        for (int y = 0; y < (1 << (map.GetLevels() - level)); ++y)
            for (int x = 0; x < (1 << (map.GetLevels() - level)); ++x)
                EXPECT_NEAR(map.GetPatchError(x, y, level), ReferenceError(map, x, y, level), 1e-4)
                    << x << ", " << y << " at level " << level;
    // Min and max of the root are those of its coarse grid.
    const std::vector<float>& minMax = map.GetMinMaxPatchHeights();
    float low = 1.0f, high = 0.0f;
    for (int a = 0; a <= 64; a += 4)
        for (int b = 0; b <= 64; b += 4)
        {
            low = std::min(low, map.GetHeight(a, b) / 30.0f);
            high = std::max(high, map.GetHeight(a, b) / 30.0f);
        }
    // The root is patch 20, so its pair sits at 40 and 41. The stored values are normalised, hence
    // the division by the 30 m height above.
    EXPECT_NEAR(minMax[2 * 20], low, 1e-6f);
    EXPECT_NEAR(minMax[2 * 20 + 1], high, 1e-6f);
}

TEST_F(TerrainTest, NeighbourSamplingReadsAcrossTheBorder)
{
    TerrainData* self = NewTerrain(33);
    TerrainData* left = NewTerrain(33);
    TerrainData* top = NewTerrain(33);
    // The weights of i and j differ, so swapped indices would show, and the largest value of 0.96
    // stays under the clamp.
    std::vector<float> ramp = Field(33, [](int i, int j) { return (float)(i + 2 * j) / 100.0f; });
    left->GetHeightmap().SetHeights(0, 0, 33, 33, ramp.data(), false);
    std::vector<float> other = Field(33, [](int i, int j) { return (float)(3 * i + j) / 200.0f; });
    top->GetHeightmap().SetHeights(0, 0, 33, 33, other.data(), false);
    HeightmapNeighbors neighbors;
    neighbors.left = &left->GetHeightmap();
    neighbors.top = &top->GetHeightmap();
    // This map is flat at zero, so a height other than zero can only come from a neighbour.
    const Heightmap& map = self->GetHeightmap();
    // Adjoining maps share their border samples: column 32 of the left map is column 0 of this
    // one. One step out is therefore its column 31, and one step past the top is row 1 of the map
    // there.
    for (int j : { 0, 9, 32 })
        EXPECT_EQ(map.GetHeightRespectingNeighbors(-1, j, &neighbors), left->GetHeightmap().GetHeight(31, j));
    EXPECT_EQ(map.GetHeightRespectingNeighbors(4, 33, &neighbors), top->GetHeightmap().GetHeight(4, 1));
    EXPECT_EQ(map.GetHeightRespectingNeighbors(33, 4, &neighbors), map.GetHeight(32, 4)) << "no right neighbour";
    EXPECT_EQ(map.GetHeightRespectingNeighbors(-1, 5, nullptr), map.GetHeight(0, 5));
}

TEST_F(TerrainTest, PhysicsSamplesCarryHeightMaterialAndTheTessellationBit)
{
    // The height fills the low 16 bits, the material sits at bits 16 and 24, one copy for each
    // triangle of the cell, and bit 23 is the tessellation bit between them.
    EXPECT_EQ(MakePhysicsSample(1234, 5), 1234u | (5u << 16) | (1u << 23) | (5u << 24));
    // Unmasked, the extra 128 would spill into bits 23 and 31.
    EXPECT_EQ(MakePhysicsSample(32766, 5 + 128), 32766u | (5u << 16) | (1u << 23) | (5u << 24))
        << "only seven bits of the index";
    TerrainData* terrain = NewTerrain(33);
    Heightmap& map = terrain->GetHeightmap();
    const float values[2] = { 0.25f, 0.75f };
    map.SetHeights(2, 3, 1, 2, values, false);
    std::vector<uint32_t> samples;
    // Here j runs fastest, the reverse of SetHeights. Row 1 is untouched and carries only the
    // tessellation bit; row 2 holds the two values, where 0.25 * 32766 = 8191.5 rounds up to 8192.
    map.BuildPhysicsSamples(1, 3, 2, 2, samples);
    // Rows along i, columns along j.
    EXPECT_EQ(samples, (std::vector<uint32_t>{ 1u << 23, 1u << 23, MakePhysicsSample(8192, 0),
                                               MakePhysicsSample(24575, 0) }));
    map.BuildPhysicsSamples(32, 32, 5, 5, samples);
    EXPECT_EQ(samples.size(), 1u) << "clipped to the map";
}
