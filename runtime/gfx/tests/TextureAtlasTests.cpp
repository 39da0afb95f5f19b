// Atlas packing: the tree packer's cuts, sizing and growth, shared and null
// inputs, the atlas format chosen, pixel and DXT block copies, shrinking and
// failure, and what apply does to the atlas.
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/image/TextureAtlas.h"
#include "runtime/gfx/tests/TestImageBlitter.h"
#include "testing/LevelsTexture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Packs small textures with PackTextures and checks the rectangles, the chosen format and the
// bytes that land in the atlas. Inputs come from Make and stay owned by the fixture; rectangles
// come back as fractions of the atlas, and a test multiplies them by its sides to find an input's
// pixels or blocks. The blitter member logs pixel copies, which tells them apart from direct block
// copies. Size and format limits live in shared capabilities, so SetUp saves them and TearDown
// restores them. The tree node and the registered blitter are tested without this fixture.
class TextureAtlasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GfxCaps& caps = GetGfxCaps();
        m_MaxTextureSize = caps.maxTextureSize;
        memcpy(m_Formats, caps.supportsTextureFormat, sizeof(m_Formats));
        // A fixed device limit, above the maxima most tests pass, so results do not depend on what
        // an earlier test or default left there.
        caps.maxTextureSize = 4096;
    }
    void TearDown() override
    {
        GfxCaps& caps = GetGfxCaps();
        caps.maxTextureSize = m_MaxTextureSize;
        // The whole table is put back, so a test may change support for a format without undoing
        // it.
        memcpy(caps.supportsTextureFormat, m_Formats, sizeof(m_Formats));
    }

    // The returned pointer stays valid while more inputs are made: the list may move its owners
    // when it grows, but not the textures themselves.
    LevelsTexture* Make(int width, int height, TextureFormat format, bool mips = false)
    {
        m_Textures.push_back(std::make_unique<LevelsTexture>("input" + std::to_string(m_Textures.size()), width,
                                                             height, format, mips));
        return m_Textures.back().get();
    }

    TestImageBlitter blitter;
    // Starts small and in RGBA32, so a changed size or format shows that packing has reset it.
    LevelsTexture atlas{ "atlas", 4, 4, kTexFormatRGBA32, false };

private:
    int m_MaxTextureSize = 0;
    uint8_t m_Formats[kGfxCapsTextureFormatCount] = {};
    std::vector<std::unique_ptr<LevelsTexture>> m_Textures;
};

TEST(AtlasNodeTest, CutsAcrossOrAlongAndAlignsToBlocks)
{
    struct Case
    {
        bool align;
        float padding;
        float expected[3][2]; // positions of three 5 x 3 inserts into 16 x 16
    } const cases[] = {
        { false, 1, { { 0, 0 }, { 6, 0 }, { 0, 4 } } },
        { true, 1, { { 0, 0 }, { 8, 0 }, { 0, 4 } } },
        { false, 0, { { 0, 0 }, { 5, 0 }, { 10, 0 } } },
        { true, 0, { { 0, 0 }, { 8, 0 }, { 0, 4 } } },
    };
    for (const Case& c : cases)
    {
        // A fresh tree for each case, because inserts change the nodes and the three positions
        // depend on one another.
        AtlasNode root;
        root.width = root.height = 16;
        for (int i = 0; i < 3; ++i)
        {
            AtlasNode* node = root.Insert(5, 3, c.padding, c.align);
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(node->used);
            EXPECT_EQ(node->x, c.expected[i][0]) << "align " << c.align << " padding " << c.padding << " #" << i;
            EXPECT_EQ(node->y, c.expected[i][1]) << "align " << c.align << " padding " << c.padding << " #" << i;
        }
    }

    AtlasNode root;
    root.width = root.height = 8;
    EXPECT_EQ(root.Insert(9, 1, 0, false), nullptr);
    EXPECT_EQ(root.Insert(8, 7, 1, false), nullptr); // the padding must fit too
    // An exact fit is allowed when there is no padding, and it leaves no space for the next
    // insert.
    EXPECT_NE(root.Insert(8, 8, 0, false), nullptr);
    EXPECT_EQ(root.Insert(1, 1, 0, false), nullptr); // the whole root is used
    // Reset gives the used space back, so the same root can be packed again.
    root.Reset();
    EXPECT_NE(root.Insert(1, 1, 0, false), nullptr);
}

TEST_F(TextureAtlasTest, FourQuartersFillA512Atlas)
{
    LevelsTexture* inputs[4];
    for (int i = 0; i < 4; ++i)
    {
        inputs[i] = Make(256, 256, kTexFormatARGB32);
        // The top byte names the input and the low 16 bits its pixel, so a pixel from the wrong
        // input or place cannot match: the last pixel of input 0 is 0x0100FFFF.
        inputs[i]->FillLevel(0, [i](int x, int y) { return 0x01000000u * (i + 1) + y * 256 + x % 256; });
    }
    AtlasTexture* list[4] = { inputs[0], inputs[1], inputs[2], inputs[3] };
    Rectf rects[4];
    // Four images of 256 x 256 cover exactly 512 x 512, so without padding no larger atlas is
    // needed although 2048 is allowed.
    ASSERT_TRUE(PackTextures(atlas, 2048, 4, list, rects, 0, false, false));
    EXPECT_EQ(atlas.ReadDataWidth(), 512);
    EXPECT_EQ(atlas.ReadDataHeight(), 512);
    EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
    // Indexed by right half and upper half in y. Four inputs that mark all four entries cannot
    // share a quarter.
    bool seen[2][2] = {};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rects[i].width, 0.5f);
        EXPECT_EQ(rects[i].height, 0.5f);
        ASSERT_TRUE(rects[i].x == 0 || rects[i].x == 0.5f);
        ASSERT_TRUE(rects[i].y == 0 || rects[i].y == 0.5f);
        seen[rects[i].x > 0][rects[i].y > 0] = true;
        // The input's corner pixels landed at its rectangle.
        const int x0 = (int)(rects[i].x * 512), y0 = (int)(rects[i].y * 512);
        for (int corner : { 0, 255 })
        {
            uint32_t pixel;
            // Rows are 512 pixels long: for the quarter at x = 256, y = 0 the last pixel is 255 *
            // 512 + 511 = 131071, at byte 524284.
            memcpy(&pixel, atlas.LevelData(0) + ((y0 + corner) * 512 + x0 + corner) * 4, 4);
            EXPECT_EQ(pixel, 0x01000000u * (i + 1) + corner * 256 + corner) << "input " << i;
        }
    }
    EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]);
}

TEST_F(TextureAtlasTest, SharedAndNullEntries)
{
    LevelsTexture* a = Make(16, 8, kTexFormatRGBA32);
    LevelsTexture* b = Make(8, 8, kTexFormatRGBA32);
    AtlasTexture* list[5] = { a, nullptr, b, a, nullptr };
    Rectf rects[5];
    // Filled with a value packing would not give, so the zero rectangles of the null entries must
    // have been written by the call.
    for (Rectf& r : rects)
        r = Rectf(9, 9, 9, 9);
    ASSERT_TRUE(PackTextures(atlas, 256, 5, list, rects, 0, false, false));
    // The same texture listed twice gets one place, and both entries receive its rectangle.
    EXPECT_EQ(rects[0], rects[3]);
    EXPECT_NE(rects[0], rects[2]);
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
    EXPECT_EQ(rects[4], Rectf(0, 0, 0, 0));
    EXPECT_EQ(blitter.calls.size(), 2u); // a copied once, b once

    // All null: success, zero rectangles, the atlas left alone.
    LevelsTexture untouched("atlas", 4, 4, kTexFormatRGBA32, false);
    AtlasTexture* none[2] = { nullptr, nullptr };
    ASSERT_TRUE(PackTextures(untouched, 256, 2, none, rects, 0, false, false));
    // This entry still held the rectangle of the first texture, so the zeros show that an all-null
    // list writes its results too.
    EXPECT_EQ(rects[0], Rectf(0, 0, 0, 0));
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
    // The value -1 means the atlas was not reset at all, unlike the 0 and 4 recorded when packing
    // takes place.
    EXPECT_EQ(untouched.resetFlags, -1);
    EXPECT_EQ(untouched.awakeCalls, 0);
}

TEST_F(TextureAtlasTest, ApplyRebuildsMipsUploadsAndDropsReadability)
{
    struct Case
    {
        bool apply, unreadable;
        int resetFlags, regenerates, awakes;
        bool readable;
    } const cases[] = {
        { false, true, 4, 0, 0, true },
        { true, false, 0, 1, 1, true },
        { true, true, 0, 1, 1, false },
    };
    for (const Case& c : cases)
    {
        // A new target for each case, since the call counters add up over a texture's life.
        LevelsTexture target("atlas", 4, 4, kTexFormatRGBA32, false);
        AtlasTexture* list[1] = { Make(8, 8, kTexFormatRGBA32) };
        Rectf rect;
        ASSERT_TRUE(PackTextures(target, 256, 1, list, &rect, 0, c.apply, c.unreadable));
        EXPECT_EQ(target.resetFlags, c.resetFlags) << c.apply << c.unreadable;
        EXPECT_EQ(target.regenerateCalls, c.regenerates) << c.apply << c.unreadable;
        EXPECT_EQ(target.awakeCalls, c.awakes) << c.apply << c.unreadable;
        EXPECT_EQ(target.readable, c.readable) << c.apply << c.unreadable;
        EXPECT_EQ(target.readAllowed, c.readable) << c.apply << c.unreadable;
    }
}

TEST_F(TextureAtlasTest, AtlasFormatFollowsTheInputs)
{
    const TextureFormat A4 = kTexFormatARGB4444, R4 = kTexFormatRGBA4444;
    struct Case
    {
        TextureFormat first, second;
        bool firstMips, secondMips;
        uint8_t supportsARGB4444, supportsRGBA4444;
        TextureFormat expected;
    } const cases[] = {
        { kTexFormatDXT1, kTexFormatDXT1, false, false, 1, 1, kTexFormatDXT1 },
        { kTexFormatDXT1, kTexFormatDXT5, true, true, 1, 1, kTexFormatDXT5 },
        { kTexFormatDXT5, kTexFormatDXT1, false, false, 1, 1, kTexFormatDXT5 },
        { kTexFormatDXT1, kTexFormatDXT1, true, false, 1, 1, kTexFormatARGB32 }, // mixed mip maps
        { kTexFormatDXT1, kTexFormatRGBA32, false, false, 1, 1, kTexFormatARGB32 },
        { A4, R4, false, false, 1, 1, kTexFormatARGB4444 },
        { A4, R4, false, false, 0, 1, kTexFormatRGBA4444 },
        { R4, R4, false, false, 0, 0, kTexFormatARGB32 },
        { A4, kTexFormatRGB565, false, false, 1, 1, kTexFormatARGB32 },
    };
    for (const Case& c : cases)
    {
        // Set before packing because the choice between the 16-bit formats reads these entries;
        // the fixture restores them.
        GetGfxCaps().supportsTextureFormat[kTexFormatARGB4444] = c.supportsARGB4444;
        GetGfxCaps().supportsTextureFormat[kTexFormatRGBA4444] = c.supportsRGBA4444;
        AtlasTexture* list[2] = { Make(8, 8, c.first, c.firstMips), Make(8, 8, c.second, c.secondMips) };
        Rectf rects[2];
        LevelsTexture target("atlas", 4, 4, kTexFormatRGBA32, false);
        ASSERT_TRUE(PackTextures(target, 256, 2, list, rects, 0, false, false));
        EXPECT_EQ(target.GetTextureFormat(), c.expected) << c.first << "+" << c.second << " mips " << c.firstMips
                                                         << c.secondMips << " caps " << (int)c.supportsARGB4444
                                                         << (int)c.supportsRGBA4444;
        // One input with mip maps is enough to give the atlas a chain, even when the mixture has
        // forced it out of DXT.
        EXPECT_EQ(target.IncludesMipLevels(), c.firstMips || c.secondMips);
    }
}

TEST_F(TextureAtlasTest, DXTBlocksAreCopiedAndDXT1ExpandedWithOpaqueAlpha)
{
    LevelsTexture* dxt1 = Make(8, 8, kTexFormatDXT1, true);
    LevelsTexture* dxt5 = Make(8, 8, kTexFormatDXT5, true);
    // Both multipliers are odd, so a value does not repeat within 256 bytes and each block of
    // these small chains has its own content.
    for (size_t i = 0; i < (size_t)dxt1->GetRawImageDataSize(); ++i)
        dxt1->GetRawImageData()[i] = (uint8_t)(i * 7 + 1);
    for (size_t i = 0; i < (size_t)dxt5->GetRawImageDataSize(); ++i)
        dxt5->GetRawImageData()[i] = (uint8_t)(i * 13 + 2);
    AtlasTexture* list[2] = { dxt1, dxt5 };
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(atlas, 256, 2, list, rects, 0, false, false));
    ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatDXT5);
    ASSERT_EQ(atlas.ReadDataWidth(), 16);
    ASSERT_EQ(atlas.ReadDataHeight(), 8);
    // Blocks go straight from input to atlas without being decoded, so the blitter is not used.
    EXPECT_TRUE(blitter.calls.empty());

    // Levels 0 (8 x 8: 2 x 2 blocks) and 1 (4 x 4: one block) of each input;
    // the stop after level 1 leaves the rest zero.
    for (int level = 0; level < 2; ++level)
    {
        // Level 0 of the 16-wide atlas has 4 blocks in a row and each input 2; at level 1 these
        // are 2 and 1.
        const int blocksAcross = (16 >> level) / 4, inputBlocks = 2 >> level;
        for (int i = 0; i < 2; ++i)
        {
            LevelsTexture* input = i == 0 ? dxt1 : dxt5;
            // Division comes before the shift: an input at x = 0.5 starts at pixel 8, block 2, and
            // at block 1 on level 1. No row offset is needed because the atlas is only as high as
            // one input.
            const int bx0 = (int)(rects[i].x * 16) / 4 >> level;
            for (int by = 0; by < inputBlocks; ++by)
                for (int bx = 0; bx < inputBlocks; ++bx)
                {
                    // A DXT5 block is 16 bytes; the last block of the right-hand input on level 0
                    // is 1 * 4 + 2 + 1 = 7, at byte 112.
                    const uint8_t* got = atlas.LevelData(level) + (by * blocksAcross + bx0 + bx) * 16;
                    if (i == 0)
                    {
                        const uint8_t* colour = input->LevelData(level) + (by * inputBlocks + bx) * 8;
                        // The alpha half of a DXT5 block: both end values are 255 and each index
                        // is 7, which also means 255 when the first end value is not the larger,
                        // so all 16 pixels are opaque.
                        const uint8_t opaque[8] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
                        EXPECT_EQ(memcmp(got, opaque, 8), 0) << "level " << level << " block " << bx << "," << by;
                        // DXT1 has only the 8 colour bytes, and they become the second half of the
                        // DXT5 block unchanged.
                        EXPECT_EQ(memcmp(got + 8, colour, 8), 0) << "level " << level << " block " << bx << "," << by;
                    }
                    else
                    {
                        const uint8_t* block = input->LevelData(level) + (by * inputBlocks + bx) * 16;
                        EXPECT_EQ(memcmp(got, block, 16), 0) << "level " << level << " block " << bx << "," << by;
                    }
                }
        }
    }
    const uint8_t* level2 = atlas.LevelData(2);
    EXPECT_EQ(std::vector<uint8_t>(level2, level2 + 16), std::vector<uint8_t>(16, 0));
}

TEST_F(TextureAtlasTest, CompressedInputWithoutDataIsSkippedButPlaced)
{
    LevelsTexture* present = Make(8, 8, kTexFormatDXT1);
    LevelsTexture* missing = Make(8, 8, kTexFormatDXT1);
    memset(present->GetRawImageData(), 0x5A, (size_t)present->GetRawImageDataSize());
    // Size and format remain after this, so the texture can still be given a place.
    missing->DropData();
    AtlasTexture* list[2] = { present, missing };
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(atlas, 256, 2, list, rects, 0, false, false));
    ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatDXT1);
    EXPECT_EQ(rects[1].width, 0.5f);
    // Each input is 2 blocks wide in a 16-wide atlas, so the two first blocks are 0 and 2, in
    // whichever order they were placed.
    const int presentBlock = (int)(rects[0].x * 16) / 4, missingBlock = (int)(rects[1].x * 16) / 4;
    EXPECT_EQ(atlas.LevelData(0)[presentBlock * 8], 0x5A);
    // The space is reserved but nothing is copied into it, so the block keeps the atlas's zero
    // bytes.
    EXPECT_EQ(atlas.LevelData(0)[missingBlock * 8], 0);
}

TEST_F(TextureAtlasTest, OversizedInputIsHalvedAndPackedUncompressed)
{
    LevelsTexture* wide = Make(300, 100, kTexFormatDXT1);
    AtlasTexture* list[1] = { wide };
    Rectf rect;
    ASSERT_TRUE(PackTextures(atlas, 256, 1, list, &rect, 0, false, false));
    // Blocks cannot be resized by copying, so a compressed input that has to be scaled moves the
    // atlas to ARGB32.
    EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(atlas.ReadDataWidth(), 256);
    // Only the side over the limit is halved: 300 becomes 150 and 100 stays. The comparison can be
    // exact because 150 / 256 has an exact float value.
    EXPECT_EQ(rect.width * atlas.ReadDataWidth(), 150);
    EXPECT_EQ(rect.height * atlas.ReadDataHeight(), 100);
    // No pixel view for DXT: the texture copies itself out, then a scaled blit.
    EXPECT_EQ(wide->copyOutCalls, 1);
    ASSERT_FALSE(blitter.calls.empty());
    EXPECT_EQ(blitter.calls.back().mode, 2);
    EXPECT_EQ(blitter.calls.back().destination.width, 150);
}

TEST_F(TextureAtlasTest, InputsThatDoNotFitShrinkToThreeQuarters)
{
    // Five 64 x 64 DXT1 inputs cannot share a 128 x 128 atlas, nor can five
    // of 48 x 48 after one shrink round; 36 x 36 fit, in an uncompressed atlas.
    AtlasTexture* list[5];
    for (AtlasTexture*& t : list)
        t = Make(64, 64, kTexFormatDXT1);
    Rectf rects[5];
    // A 128-wide square has room for 2 x 2 = 4 inputs at 64 or at 48, one too few; at 36 three fit
    // along a side, so nine places are available.
    ASSERT_TRUE(PackTextures(atlas, 128, 5, list, rects, 0, false, false));
    EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_EQ(atlas.ReadDataWidth(), 128);
    EXPECT_EQ(atlas.ReadDataHeight(), 128);
    for (const Rectf& r : rects)
    {
        // All inputs shrink together, including those that would have fitted at the larger size.
        EXPECT_EQ(r.width * 128, 36);
        EXPECT_EQ(r.height * 128, 36);
    }
}

TEST_F(TextureAtlasTest, PackingThatNeverFitsFailsAndLeavesTheAtlas)
{
    // Inputs of 4 x 4 never shrink, and five do not fit the smallest atlas.
    atlas.FillLevel(0, [](int x, int y) { return 0x11223344u + x + y * 4; });
    // A copy taken beforehand, since comparing with the atlas's own memory afterwards could not
    // show a change.
    const std::vector<uint8_t> before(atlas.GetRawImageData(), atlas.GetRawImageData() + atlas.GetRawImageDataSize());
    AtlasTexture* list[5];
    for (AtlasTexture*& t : list)
        t = Make(4, 4, kTexFormatRGBA32);
    Rectf rects[5];
    // An 8 x 8 atlas holds four of these inputs. Apply and the drop of readability are both
    // requested, so the checks below show that a failure returns before either is done.
    EXPECT_FALSE(PackTextures(atlas, 8, 5, list, rects, 0, true, true));
    EXPECT_EQ(atlas.resetFlags, -1);
    EXPECT_EQ(atlas.awakeCalls, 0);
    EXPECT_TRUE(atlas.readable);
    EXPECT_EQ(atlas.ReadDataWidth(), 4);
    EXPECT_EQ(atlas.GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(std::vector<uint8_t>(atlas.GetRawImageData(), atlas.GetRawImageData() + atlas.GetRawImageDataSize()),
              before);
}

TEST_F(TextureAtlasTest, MaximumIsRoundedDownToAPowerOfTwo)
{
    // Six 100 x 100 inputs need more than 256 x 256; with a maximum of 300 the
    // atlas must shrink them rather than grow a side to 512.
    struct Case
    {
        int maximum, deviceMaximum, limit;
    } const cases[] = { { 300, 4096, 256 }, { 4096, 300, 256 } };
    for (const Case& c : cases)
    {
        GetGfxCaps().maxTextureSize = c.deviceMaximum;
        AtlasTexture* list[6];
        for (AtlasTexture*& t : list)
            t = Make(100, 100, kTexFormatRGBA32);
        Rectf rects[6];
        LevelsTexture target("atlas", 4, 4, kTexFormatRGBA32, false);
        // At 100 pixels only 2 x 2 inputs fit in 256 x 256; one shrink to 75 allows three along a
        // side, enough for six.
        ASSERT_TRUE(PackTextures(target, c.maximum, 6, list, rects, 0, false, false)) << c.maximum;
        EXPECT_LE(target.ReadDataWidth(), c.limit) << c.maximum << " device " << c.deviceMaximum;
        EXPECT_LE(target.ReadDataHeight(), c.limit) << c.maximum << " device " << c.deviceMaximum;
        for (const Rectf& r : rects)
        {
            // A rectangle reaching past 1 would lie partly outside the atlas.
            EXPECT_LE(r.GetXMax(), 1.0f);
            EXPECT_LE(r.GetYMax(), 1.0f);
        }
    }
}

TEST_F(TextureAtlasTest, NegativePaddingPacksAsNoPadding)
{
    // Padding comes from scripts: a negative one used to split a leaf forever.
    AtlasTexture* list[3] = { Make(5, 3, kTexFormatRGBA32), Make(4, 4, kTexFormatRGBA32), Make(1, 1, kTexFormatDXT1) };
    Rectf expected[3], rects[3];
    LevelsTexture reference("reference", 4, 4, kTexFormatRGBA32, false);
    // The same inputs packed with padding 0 give the layout that the negative padding has to
    // reproduce.
    ASSERT_TRUE(PackTextures(reference, 64, 3, list, expected, 0, false, false));
    ASSERT_TRUE(PackTextures(atlas, 64, 3, list, rects, -3, false, false));
    EXPECT_EQ(atlas.ReadDataWidth(), reference.ReadDataWidth());
    EXPECT_EQ(atlas.ReadDataHeight(), reference.ReadDataHeight());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(rects[i].x, expected[i].x) << i;
        EXPECT_EQ(rects[i].y, expected[i].y) << i;
        EXPECT_EQ(rects[i].width, expected[i].width) << i;
        EXPECT_EQ(rects[i].height, expected[i].height) << i;
    }
    AtlasNode root;
    root.width = root.height = 16;
    // Tests the node directly as well, so the result does not rest on PackTextures adjusting the
    // padding first.
    AtlasNode* node = root.Insert(5, 3, -1, true);
    ASSERT_NE(node, nullptr);
    // The node keeps the requested 5 x 3, neither reduced by the padding nor rounded up by the
    // alignment.
    EXPECT_EQ(node->width, 5);
    EXPECT_EQ(node->height, 3);
}

TEST(TextureAtlasBlitterTest, MixedFormatsConvertIntoTheAtlas)
{
    // Joins the real blitter instead of the recording one, so actual pixel conversion is checked.
    RegisterImageBlitter();
    LevelsTexture rgba("rgba", 8, 8, kTexFormatRGBA32, false);
    rgba.FillLevel(0, [](int, int) { return 0x281E140Au; }); // R 10, G 20, B 30, A 40
    LevelsTexture rgb("rgb", 4, 4, kTexFormatRGB24, false);
    rgb.FillLevel(0, [](int, int) { return 0x463C32u; }); // R 50, G 60, B 70
    // DXT1 blocks of pure red (both end colours 0xF800, every index 0): no
    // pixel view, so the texture copies itself out as RGBA32 first.
    LevelsTexture dxt("dxt", 8, 8, kTexFormatDXT1, false);
    // An 8 x 8 image has 2 x 2 blocks of 8 bytes each.
    for (int b = 0; b < 4; ++b)
    {
        // The end colours are stored low byte first, so 0xF800 becomes 00 F8. Equal ends select
        // the mode in which index 3 is transparent, but index 0 is still the first colour and
        // opaque.
        const uint8_t block[8] = { 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0 };
        memcpy(dxt.GetRawImageData() + b * 8, block, 8);
    }
    AtlasTexture* list[3] = { &rgba, &rgb, &dxt };
    Rectf rects[3];
    LevelsTexture atlas("atlas", 4, 4, kTexFormatRGBA32, false);
    const bool packed = PackTextures(atlas, 256, 3, list, rects, 0, false, false);
    // Cleared before the fatal checks, because a failed ASSERT leaves the test at once and the
    // slots would stay filled for later tests; this is why the result is kept in a variable.
    Registered<ImageBlitterSlots>() = {};
    ASSERT_TRUE(packed);
    ASSERT_EQ(atlas.GetTextureFormat(), kTexFormatARGB32);
    // The atlas stores alpha first, so the channel order differs from all three inputs, and the
    // input without alpha gets 255.
    const uint8_t expected[3][4] = { { 40, 10, 20, 30 }, { 255, 50, 60, 70 }, { 255, 255, 0, 0 } }; // A, R, G, B
    for (int i = 0; i < 3; ++i)
    {
        const int x0 = (int)(rects[i].x * atlas.ReadDataWidth()), y0 = (int)(rects[i].y * atlas.ReadDataHeight());
        const int w = (int)(rects[i].width * atlas.ReadDataWidth()), h = (int)(rects[i].height * atlas.ReadDataHeight());
        // Checks the whole rectangle rather than its corners, so a conversion that stops short of
        // a row's end is caught as well.
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                const uint8_t* p = atlas.LevelData(0) + (y * atlas.ReadDataWidth() + x) * 4;
                ASSERT_EQ(memcmp(p, expected[i], 4), 0) << "input " << i << " pixel " << x << "," << y;
            }
    }
}
} // namespace
