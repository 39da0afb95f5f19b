// The detail database: resolution rules, painting and reading layers,
// layers that appear and vanish with their densities, clamped values,
// refused layer indices, clipped rectangles and the dirty marks.
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <vector>

TEST_F(TerrainTest, DetailResolutionClampsSamplesAndCountsPatches)
{
    struct Case
    {
        int resolution, perPatch;
        int samples, patches;
    };
    const Case cases[] = { { 1024, 16, 16, 64 }, { 1024, 4, 8, 128 }, { 1500, 2000, 1000, 1 }, { 500, 2000, 1000, 0 },
                           { -40, 8, 8, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.resolution);
        TerrainData* terrain = NewTerrain(33);
        DetailDatabase& details = terrain->GetDetailDatabase();
        details.SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(details.GetPatchSamples(), c.samples);
        EXPECT_EQ(details.GetPatchCount(), c.patches);
        EXPECT_EQ(details.GetPatches().size(), (size_t)c.patches * c.patches);
    }
}

TEST_F(TerrainTest, PaintedLayersAppearWithDensitiesAndVanishWithTheirLastZeros)
{
    TerrainData* terrain = NewTerrain(33);
    NewUser(*terrain, "user");
    DetailDatabase& details = terrain->GetDetailDatabase();
    details.GetDetailPrototypes().resize(2);
    details.SetDetailResolution(16, 8); // 2 x 2 patches of 8 x 8

    // Zeros into a patch that lacks the layer add nothing.
    std::vector<int> zeros(4 * 4, 0);
    details.SetLayers(2, 2, 4, 4, 1, zeros.data());
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));

    // 300 is stored as 255 and -5 as 0; the rectangle spans all four patches.
    std::vector<int> values(4 * 4, 7);
    values[0] = 300;
    values[1] = -5;
    Notices().clear();
    details.SetLayers(6, 6, 4, 4, 1, values.data());
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].flags, kTerrainDetailsChangedNow);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            EXPECT_FALSE(details.IsPatchEmpty(x, y));
            EXPECT_FALSE(details.IsPatchDirty(x, y)) << "nothing dirty once the call returns";
        }
    std::vector<int> back(4 * 4, -1);
    details.GetLayer(6, 6, 4, 4, 1, back.data());
    std::vector<int> expected(values);
    expected[0] = 255;
    expected[1] = 0;
    EXPECT_EQ(back, expected);
    int supported[2] = { -1, -1 };
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 16, 16, nullptr), 1);
    details.GetSupportedLayers(0, 0, 16, 16, supported);
    EXPECT_EQ(supported[0], 1);

    // Zeros over a patch's last values remove the layer there only.
    const int clear[2 * 2] = { 0, 0, 0, 0 };
    details.SetLayers(6, 6, 2, 2, 1, clear);
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));
    EXPECT_FALSE(details.IsPatchEmpty(1, 1));
    EXPECT_EQ(details.GetPatches()[0].numberOfObjects.size(), 0u);
}

TEST_F(TerrainTest, LayerIndicesOutsideThePrototypesAndZeroResolutionAreRefused)
{
    TerrainData* terrain = NewTerrain(33);
    DetailDatabase& details = terrain->GetDetailDatabase();
    details.GetDetailPrototypes().resize(2);
    std::vector<int> ones(8 * 8, 1);
    {
        LogCapture log;
        details.SetLayers(0, 0, 8, 8, 0, ones.data());
        EXPECT_EQ(JoinedMessages(log), "Terrain has zero detail resolution\n");
        EXPECT_EQ(details.GetSupportedLayers(0, 0, 8, 8, nullptr), 0);
    }
    details.SetDetailResolution(8, 8);
    for (int layer : { 2, -1 })
    {
        LogCapture log;
        details.SetLayers(0, 0, 8, 8, layer, ones.data());
        EXPECT_EQ(JoinedMessages(log), "Detail index out of bounds in DetailDatabase.SetLayers\n");
        EXPECT_TRUE(details.IsPatchEmpty(0, 0));
    }
}

TEST_F(TerrainTest, RectanglesOutsideTheTerrainAreClipped)
{
    TerrainData* terrain = NewTerrain(33);
    DetailDatabase& details = terrain->GetDetailDatabase();
    details.GetDetailPrototypes().resize(1);
    details.SetDetailResolution(8, 8);
    // A 4 x 4 rectangle from (-2, -2): only its 2 x 2 corner lies on the terrain.
    std::vector<int> values(16);
    for (int k = 0; k < 16; ++k)
        values[k] = k + 1;
    details.SetLayers(-2, -2, 4, 4, 0, values.data());
    std::vector<int> back(16, -1);
    details.GetLayer(-2, -2, 4, 4, 0, back.data());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(back[y * 4 + x], x >= 2 && y >= 2 ? values[y * 4 + x] : -1) << x << ", " << y;
    // Wholly past the far edge: nothing is read or written.
    std::vector<int> far(4, -1);
    details.GetLayer(100, 100, 2, 2, 0, far.data());
    EXPECT_EQ(far, std::vector<int>(4, -1));
    details.SetLayers(8, 3, 2, 2, 0, values.data());
    EXPECT_EQ(details.GetPatches()[0].numberOfObjects[3 * 8 + 7], 0) << "the last column stays untouched";
}
