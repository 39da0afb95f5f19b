// The splat database: alphamaps that follow the splat count, resolution
// limits, weight access, and the base-map bake against bytes worked out by
// hand from solid and checkered splats.
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <vector>

namespace
{
ColorRGBA32 PixelOf(Texture2D* texture, int x, int y)
{
    std::vector<ColorRGBA32> pixels((size_t)texture->ReadDataWidth() * texture->ReadDataHeight());
    EXPECT_TRUE(texture->GetPixels32(0, pixels.data()));
    return pixels[(size_t)y * texture->ReadDataWidth() + x];
}

// Reads the raw bytes as red, green, blue, alpha, four to a pixel, so the tests also pin the byte
// order of the base map.
ColorRGBA32 BasePixel(SplatDatabase& splats, int x, int y)
{
    const uint8_t* p = splats.GetBasemap()->GetRawImageData() + ((size_t)y * splats.GetBaseMapResolution() + x) * 4;
    return ColorRGBA32(p[0], p[1], p[2], p[3]);
}

// Widened to int so that a failed comparison prints numbers instead of characters.
std::vector<int> Bytes(const ColorRGBA32& c) { return { c.r, c.g, c.b, c.a }; }
} // namespace

// The terrain is made on the first call of Splats(), and later calls return the same database.
// Tests set prototypes through SetSplats so that the textures the database makes are listed for
// the fixture's cleanup.
class SplatTest : public TerrainTest
{
protected:
    // A 32 x 32 m terrain with the smallest alphamaps and base map.
    SplatDatabase& Splats()
    {
        if (m_Terrain == nullptr)
        {
            m_Terrain = NewTerrain(33);
            m_Terrain->GetHeightmap().SetSize(Vector3f(32.0f, 1.0f, 32.0f));
            m_Terrain->GetSplatDatabase().SetAlphamapResolution(16);
            m_Terrain->GetSplatDatabase().SetBaseMapResolution(16);
        }
        return m_Terrain->GetSplatDatabase();
    }
    void SetSplats(const std::vector<SplatPrototype>& splats)
    {
        Splats().SetSplatPrototypes(splats);
        // Alphamaps from an earlier call may still be in use, so only new ones are added and none
        // is listed twice.
        for (int i = 0; i < Splats().GetAlphamapCount(); ++i)
            if (std::find(m_Objects.begin(), m_Objects.end(), Splats().GetAlphamapTexture(i)) == m_Objects.end())
                Keep(Splats().GetAlphamapTexture(i));
    }
    // For objects the database destroys itself: they must leave the list first, or the fixture
    // would be left with a dead pointer.
    void Forget(Object* object) { m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end()); }
    TerrainData* m_Terrain = nullptr;
};

TEST_F(SplatTest, AlphamapsFollowTheSplatCountFirstRedThenBlack)
{
    SetSplats(std::vector<SplatPrototype>(5));
    // One alphamap holds four weights, one per channel, so the fifth splat needs a second texture.
    // In the first, red at 255 gives the whole weight to splat 0.
    ASSERT_EQ(Splats().GetAlphamapCount(), 2);
    EXPECT_EQ(Bytes(PixelOf(Splats().GetAlphamapTexture(0), 3, 5)), (std::vector<int>{ 255, 0, 0, 0 }));
    EXPECT_EQ(Bytes(PixelOf(Splats().GetAlphamapTexture(1), 3, 5)), (std::vector<int>{ 0, 0, 0, 0 }));
    EXPECT_STREQ(Splats().GetAlphamapTexture(1)->GetObjectName(), "SplatAlpha 1");
    EXPECT_EQ(Splats().GetAlphamapTexture(1)->GetTextureFormat(), kTexFormatARGB32);

    Texture2D* second = Splats().GetAlphamapTexture(1);
    // The ID is taken while the texture lives, because after the shrink the pointer may no longer
    // be followed.
    const int secondID = second->GetInstanceID();
    Forget(second);
    Splats().SetSplatPrototypes(std::vector<SplatPrototype>(4));
    EXPECT_EQ(Splats().GetAlphamapCount(), 1);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(secondID), nullptr) << "the surplus alphamap is destroyed";
}

TEST_F(SplatTest, ResolutionsClampAndANewAlphamapResolutionResetsTheWeights)
{
    SetSplats(std::vector<SplatPrototype>(2));
    std::vector<float> toSecond(16 * 16 * 2);
    // Weights are stored splat by splat within each pixel, so the odd entries belong to the second
    // splat, which is the green channel.
    for (size_t p = 0; p < 16 * 16; ++p)
        toSecond[p * 2 + 1] = 1.0f;
    Splats().SetAlphamaps(0, 0, 16, 16, toSecond.data());
    EXPECT_EQ(Bytes(PixelOf(Splats().GetAlphamapTexture(0), 0, 0)), (std::vector<int>{ 0, 255, 0, 0 }));
    Splats().SetAlphamapResolution(5000);
    EXPECT_EQ(Splats().GetAlphamapResolution(), 2048);
    EXPECT_EQ(Splats().GetAlphamapTexture(0)->ReadDataWidth(), 2048);
    // The weights set above are not resampled to the new size; each pixel starts again with
    // everything on the first splat.
    EXPECT_EQ(Bytes(PixelOf(Splats().GetAlphamapTexture(0), 1000, 7)), (std::vector<int>{ 255, 0, 0, 0 }));
    Splats().SetAlphamapResolution(-3);
    EXPECT_EQ(Splats().GetAlphamapResolution(), 16);
    Splats().SetBaseMapResolution(1 << 20);
    EXPECT_EQ(Splats().GetBaseMapResolution(), 2048);
    EXPECT_EQ(Splats().GetBasemap()->ReadDataWidth(), 2048);
}

TEST_F(SplatTest, WeightsReadBackPerSplatAndWaitForTheBake)
{
    SetSplats(std::vector<SplatPrototype>(3));
    std::vector<float> weights(2 * 2 * 3);
    for (int p = 0; p < 4; ++p)
    {
        // The weights of a pixel sum to 1 and fall on whole bytes: 0.2 is 51 and 0.4 is 102.
        weights[p * 3 + 0] = 0.2f;
        weights[p * 3 + 1] = 0.4f;
        weights[p * 3 + 2] = 0.4f;
    }
    // Leaves the base map up to date, so that the dirty flag checked next can only come from the
    // edit.
    Splats().RecalculateBasemapIfDirty();
    Splats().SetAlphamaps(3, 4, 2, 2, weights.data());
    EXPECT_TRUE(Splats().IsBasemapDirty()) << "not rebuilt by the edit";
    // Filled with a value no weight can have, so an entry that was not written shows up.
    std::vector<float> back(2 * 2 * 3, -1.0f);
    Splats().GetAlphamaps(3, 4, 2, 2, back.data());
    for (size_t k = 0; k < back.size(); ++k)
        EXPECT_NEAR(back[k], weights[k], 1.0f / 255.0f) << k;
    EXPECT_TRUE(Splats().RecalculateBasemapIfDirty());
    // The first call did the work and reported it; with no edit since, the second has nothing to
    // do.
    EXPECT_FALSE(Splats().RecalculateBasemapIfDirty());
}

TEST_F(SplatTest, TheBakeBlendsSolidSplatsByTheirWeights)
{
    // Solid colours give the same texel wherever the bake samples, so only the blending is tested.
    Texture2D* warm = NewTexture(4, 4, [](int, int) { return ColorRGBA32(200, 100, 50, 255); });
    Texture2D* cold = NewTexture(4, 4, [](int, int) { return ColorRGBA32(10, 20, 250, 255); });
    std::vector<SplatPrototype> splats(2);
    splats[0].texture = PPtr<Texture2D>(warm);
    splats[1].texture = PPtr<Texture2D>(cold);
    SetSplats(splats);
    // The left half 0.2 / 0.8 (bytes 51 / 204), the right half all warm.
    std::vector<float> weights(16 * 16 * 2);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            weights[(y * 16 + x) * 2 + 0] = x < 8 ? 0.2f : 1.0f;
            weights[(y * 16 + x) * 2 + 1] = x < 8 ? 0.8f : 0.0f;
        }
    Splats().SetAlphamaps(0, 0, 16, 16, weights.data());
    EXPECT_EQ(Bytes(PixelOf(Splats().GetAlphamapTexture(0), 2, 2)), (std::vector<int>{ 51, 204, 0, 0 }));
    Splats().RecalculateBasemapIfDirty();
    // (51 x 200 >> 8) + (204 x 10 >> 8) = 39 + 7 ... and (255 x c) >> 8 on the right.
    EXPECT_EQ(Bytes(BasePixel(Splats(), 3, 9)), (std::vector<int>{ 46, 34, 208, 0 }));
    // Each product is cut to a whole number before the sum. Green on the left is 19 + 15 = 34 and
    // blue 9 + 199 = 208. Even a full weight loses one step, as 255 * 200 >> 8 is 199. Alpha comes
    // out as 0 although the splats are opaque.
    EXPECT_EQ(Bytes(BasePixel(Splats(), 12, 1)), (std::vector<int>{ 199, 99, 49, 0 }));
}

TEST_F(SplatTest, ACheckeredSplatIsWalkedInSixteenSixteenStepsFromItsOffset)
{
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    Texture2D* checker = NewTexture(2, 2, [&](int x, int y) { return (x + y) % 2 == 0 ? red : blue; }, false);
    std::vector<SplatPrototype> splats(1);
    splats[0].texture = PPtr<Texture2D>(checker);
    splats[0].tileSize = Vector2f(16.0f, 16.0f); // two repeats over 32 m
    // 4 m of a 16 m tile is a quarter of two texels, which is the half texel in the sum below.
    splats[0].tileOffset = Vector2f(4.0f, 0.0f);
    SetSplats(splats);
    // x steps 2 x 2 / 16 = 0.25 texel from 0.5 (offset) + 0.125 (half step);
    // z from 0.125: the texel indices below, wrapped at 2.
    const int column[16] = { 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0 };
    // Rows have no offset: 0.125, 0.375, 0.625 and 0.875 all fall in texel 0, and the fifth pixel
    // at 1.125 is the first in texel 1. Columns start at 0.625 and so change after two pixels.
    const int row[16] = { 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1 };
    for (int by = 0; by < 16; ++by)
        for (int bx = 0; bx < 16; ++bx)
        {
            const bool isRed = (column[bx] + row[by]) % 2 == 0;
            SCOPED_TRACE(testing::Message() << bx << ", " << by);
            // 255 at full weight bakes to 255 * 255 >> 8 = 254.
            EXPECT_EQ(Bytes(BasePixel(Splats(), bx, by)), (std::vector<int>{ isRed ? 254 : 0, 0, isRed ? 0 : 254, 0 }));
        }
}

TEST_F(SplatTest, NoSplatsBakeWhiteAndANullSplatSaysSo)
{
    // With no splats there are no weights to blend, so all four channels are 255, alpha too.
    Splats().RecalculateBasemap(false);
    const uint8_t* bytes = Splats().GetBasemap()->GetRawImageData();
    EXPECT_TRUE(std::all_of(bytes, bytes + 16 * 16 * 4, [](uint8_t b) { return b == 255; }));

    // Must exist before SetSplats, since the message is logged during that call.
    LogCapture log;
    SetSplats(std::vector<SplatPrototype>(1));
    EXPECT_NE(JoinedMessages(log).find("Terrain splat 0 is null.\n"), std::string::npos);
    // A null splat counts as white but still goes through the blend, which gives 254 and alpha 0
    // and sets it apart from the plain white fill above.
    EXPECT_EQ(Bytes(BasePixel(Splats(), 5, 5)), (std::vector<int>{ 254, 254, 254, 0 }));
}
