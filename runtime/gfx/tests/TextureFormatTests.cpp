// Texture formats: per-format facts, byte sizes of every family, mip-chain
// layout, 4x4-block copies and the channel layouts the blitter reads.
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelFormatDesc.h"
#include "runtime/gfx/TextureFormat.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Every row puts one format number through seven queries. Compressed formats report 0 bytes per
// pixel, so callers need ImageByteSizeForFormat to size them. Formats 38, 40, 48 and 59 are valid
// and compressed yet answer block size 1, padding 1 and family UNKNOWN, so that family name does
// not mean the format is invalid.
TEST(TextureFormatTest, PerFormatFacts)
{
    struct Case
    {
        TextureFormat format;
        int bytesPerPixel;
        bool valid;
        bool compressed;
        // Block size and padding are separate facts: the PVRTC rows have block size 1 but padding
        // 16 (formats 30 and 31) or 8 (32 and 33), while the DXT rows have 4 for both.
        int blockSize;
        int padding;
        const char* family;
    } const cases[] = {
        {0, 0, false, false, 1, 1, "UNKNOWN"},    {1, 1, true, false, 1, 1, "UNKNOWN"},
        {2, 2, true, false, 1, 1, "UNKNOWN"},     {3, 3, true, false, 1, 1, "UNKNOWN"},
        {5, 4, true, false, 1, 1, "UNKNOWN"},     {6, 16, true, false, 1, 1, "UNKNOWN"},
        {8, 3, true, false, 1, 1, "UNKNOWN"},     {9, 2, true, false, 1, 1, "UNKNOWN"},
        {10, 0, true, true, 4, 4, "DXT"},         {12, 0, true, true, 4, 4, "DXT"},
        {13, 2, true, false, 1, 1, "UNKNOWN"},    {14, 4, true, false, 1, 1, "UNKNOWN"},
        {15, 0, false, false, 1, 1, "UNKNOWN"},   {29, 0, false, false, 1, 1, "UNKNOWN"},
        {30, 0, true, true, 1, 16, "PVRTC"},      {31, 0, true, true, 1, 16, "PVRTC"},
        {32, 0, true, true, 1, 8, "PVRTC"},       {33, 0, true, true, 1, 8, "PVRTC"},
        {34, 0, true, true, 4, 4, "ETC1"},        {35, 0, true, true, 4, 4, "ATC"},
        {36, 0, true, true, 4, 4, "ATC"},         {37, 0, false, false, 1, 1, "UNKNOWN"},
        {38, 0, true, true, 1, 1, "UNKNOWN"},     {40, 0, true, true, 1, 1, "UNKNOWN"},
        {41, 0, true, true, 4, 4, "EAC"},         {44, 0, true, true, 4, 4, "EAC"},
        {45, 0, true, true, 4, 4, "ETC2"},        {47, 0, true, true, 4, 4, "ETC2"},
        {48, 0, true, true, 1, 1, "UNKNOWN"},     {59, 0, true, true, 1, 1, "UNKNOWN"},
        {60, 0, false, false, 1, 1, "UNKNOWN"},   {-1, 0, false, false, 1, 1, "UNKNOWN"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(BytesPerPixelForFormat(c.format), c.bytesPerPixel);
        // The odd width 7 shows that rows are packed without alignment: format 3 gives 7 * 3 = 21
        // bytes, not 24. Compressed formats give 0 here, because their bytes per pixel are 0.
        EXPECT_EQ(TextureRowBytes(7, c.format), 7 * c.bytesPerPixel);
        EXPECT_EQ(IsValidTextureFormat(c.format), c.valid);
        EXPECT_EQ(IsCompressedTextureFormat(c.format), c.compressed);
        EXPECT_EQ(TextureFormatBlockSize(c.format), c.blockSize);
        EXPECT_EQ(DecompressionPadding(c.format), c.padding);
        EXPECT_STREQ(TextureFormatFamilyName(c.format), c.family);
    }
    EXPECT_STREQ(TextureFormatName(kTexFormatASTC_12x12_B), "ASTC_12x12_B");
    EXPECT_STREQ(TextureFormatName(kTexFormatPVRTC_RGBA4), "PVRTC_RGBA4");
    // An invalid number has a null name, whereas its family name is the string UNKNOWN, so a
    // caller must check TextureFormatName for null before printing it.
    EXPECT_EQ(TextureFormatName(37), nullptr);
}

// The largest of the three extents sets the length, which is the number of halvings down to 1 plus
// one. 1000 halves nine times (500, 250, 125, 62, 31, 15, 7, 3, 1), giving 10 levels; a depth of
// 32 alone gives 6, and all-zero extents give 0.
TEST(TextureFormatTest, MipChainLength)
{
    struct Case
    {
        int w, h, d, levels;
    } const cases[] = {
        {1, 1, 1, 1}, {1024, 1, 1, 11}, {1000, 3, 1, 10}, {0, 0, 0, 0}, {256, 64, 1, 9}, {300, 1, 1, 9},
        {1, 1, 32, 6}, {-1, 1, 1, 32}, // a negative extent reads as a huge unsigned one
    };
    for (const Case& c : cases)
        EXPECT_EQ(MipChainLength(c.w, c.h, c.d), c.levels) << c.w << "x" << c.h << "x" << c.d;
}

// The families round in different ways. A 5x5 image in format 10 takes 2x2 whole blocks of 8
// bytes, 32 in all, but 6x6 in format 45 takes 6 * 6 / 2 = 18 bytes without rounding to blocks.
// PVRTC has a floor of 32 bytes, even at 1x1. Formats 20, 37 and 39 answer 0.
TEST(TextureFormatTest, ImageByteSizeOfEveryFamily)
{
    struct Case
    {
        int w, h;
        TextureFormat format;
        // The limit is tested on both sides: 46340 * 46340 = 2147395600 still fits an int, while
        // 46341 * 46341 = 2147488281 is past INT_MAX and must saturate.
        int bytes;
    } const cases[] = {
        {1, 1, 32, 32},  {1, 1, 30, 32},  {16, 8, 30, 32}, {8, 8, 33, 32},  {16, 16, 31, 64}, {1, 1, 10, 8},
        {5, 5, 10, 32},  {0, 4, 10, 0},   {5, 5, 11, 64},  {4, 4, 35, 8},   {4, 4, 36, 16},   {2, 2, 45, 8},
        {6, 6, 45, 18},  {2, 2, 47, 16},  {1, 1, 34, 8},   {8, 8, 43, 64},  {4, 4, 44, 16},   {5, 5, 49, 16},
        {6, 6, 49, 64},  {5, 5, 55, 16},  {13, 13, 53, 64}, {12, 12, 59, 16}, {4, 4, 39, 0},  {4, 4, 37, 0},
        {4, 4, 20, 0},   {3, 3, 14, 36},  {3, 3, 6, 144},  {3, 2, 3, 18},   {2, 2, 9, 8},     {0, 0, 4, 0},
        // Stored extents whose byte size passes the int range answer INT_MAX,
        // never a wrapped small size; negative extents have no bytes.
        {65536, 65536, 4, INT_MAX}, {46341, 46341, 1, INT_MAX}, {INT_MAX, INT_MAX, 6, INT_MAX},
        {1 << 20, 1 << 20, 10, INT_MAX}, {65536, 65536, 47, INT_MAX}, {INT_MAX, INT_MAX, 30, INT_MAX},
        {INT_MAX, INT_MAX, 48, INT_MAX}, {46340, 46340, 1, 46340 * 46340}, {-4, 4, 4, 0}, {-8, -8, 4, 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageByteSizeForFormat(c.w, c.h, c.format), c.bytes) << c.w << "x" << c.h << " format " << c.format;

    // On the device a 24-bit pixel takes 4 bytes, so 2x2 needs 16 there but 12 as stored. Upload
    // buffers and stored data therefore need different size functions; for DXT1 the device size is
    // the plain block size.
    EXPECT_EQ(DeviceImageByteSize(2, 2, kTexFormatRGB24), 16);
    EXPECT_EQ(DeviceImageByteSize(2, 2, kTexFormatBGR24), 16);
    EXPECT_EQ(ImageByteSizeForFormat(2, 2, kTexFormatRGB24), 12);
    EXPECT_EQ(DeviceImageByteSize(2, 2, kTexFormatDXT1), 8);
    EXPECT_EQ(DeviceImageByteSize(32768, 32768, kTexFormatRGB24), INT_MAX);
    // Row bytes saturate in both directions and keep their sign: 2^30 * 4 is cut to INT_MAX and
    // -2^30 * 16 to INT_MIN.
    EXPECT_EQ(TextureRowBytes(1 << 30, kTexFormatRGBA32), INT_MAX);
    EXPECT_EQ(TextureRowBytes(-(1 << 30), kTexFormatARGBFloat), INT_MIN);
}

// The offset of a level is the sum of the sizes of the levels before it. For 4x4 at 4 bytes per
// pixel, level 3 starts at 64 + 16 + 4 = 84. A zero width or height gives 0 at the tested level.
TEST(TextureFormatTest, MipLevelOffsets)
{
    struct Case
    {
        int w, h;
        TextureFormat format;
        // Levels past the chain add one smallest level each: level 40 of the 4x4 image lies 37
        // levels after the chain's three, at 84 + 37 * 4 = 232. For 2^30 x 1 at one byte, the 31
        // real levels already add up to exactly INT_MAX, so the two further ones must saturate.
        int level, offset;
    } const cases[] = {
        {4, 4, 4, 3, 84},  {4, 4, 4, 1, 64},   {4, 4, 4, 0, 0},  {0, 4, 4, 3, 0},   {4, 0, 4, 3, 0},
        {8, 2, 4, 4, 64 + 16 + 8 + 4},             {8, 8, 10, 4, 32 + 8 + 8 + 8},     // DXT levels below 4x4 are whole blocks
        {8, 8, 32, 4, 32 + 32 + 32 + 32},       // PVRTC levels keep their minimum size
        // A stored mip count past the chain: every further level is 1x1.
        {4, 4, 4, 40, 84 + 37 * 4},  {1, 1, 32, 40, 40 * 32},  {1 << 30, 1, 1, 33, INT_MAX},
        {2, 2, 4, INT_MAX, INT_MAX},  {65536, 65536, 4, 3, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MipLevelByteOffset(c.w, c.h, c.format, c.level), c.offset)
            << c.w << "x" << c.h << " format " << c.format << " level " << c.level;
    // This equals the offset of level 3 above, because a 4x4 chain has exactly three levels and
    // ends where a fourth would begin.
    EXPECT_EQ(FullMipChainByteSize(4, 4, kTexFormatRGBA32), 84);
    // Each extent halves on its own and stops at 1, so the levels are 2x8, 1x4, 1x2 and 1x1.
    EXPECT_EQ(FullMipChainByteSize(2, 8, kTexFormatAlpha8), 16 + 4 + 2 + 1);
    EXPECT_EQ(FullMipChainByteSize(65536, 65536, kTexFormatRGBA32), INT_MAX);
    EXPECT_EQ(FullMipChainByteSize(65536, 65536, kTexFormatDXT5), INT_MAX);
}

// Gives bytes that count up from first and wrap after 255. Started at 1 with at most 32 bytes, as
// here, no value equals 0, 0xAB or 0xCD, so a copied byte can't be mistaken for zero fill or for
// an untouched one.
std::vector<uint8_t> Pattern(size_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t)(first + i);
    return bytes;
}

TEST(TextureFormatTest, CopyCompressedBlocksPadsRowsAndZeroesTheRest)
{
    // 8x8 DXT1 (2x2 blocks, 16-byte rows) into 16x16 (4x4 blocks, 32-byte rows).
    const std::vector<uint8_t> source = Pattern(32, 1);
    // Four block rows of 32 bytes make up the 128-byte image; the 8 bytes after it keep 0xAB
    // unless a write runs past the end.
    std::vector<uint8_t> destination(128 + 8, 0xAB);
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 8, 8, destination.data(), 16, 16, true);
    // Each source row goes to the start of a destination row, so row 1 moves from byte 16 to byte
    // 32. The 16 bytes to its right are cleared.
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(memcmp(&destination[row * 32], &source[row * 16], 16), 0) << "row " << row;
        for (int i = 16; i < 32; ++i)
            ASSERT_EQ(destination[row * 32 + i], 0) << "row " << row << " byte " << i;
    }
    // These are the two block rows below the source, which have no data of their own and must be
    // cleared too.
    for (int i = 64; i < 128; ++i)
        ASSERT_EQ(destination[i], 0) << "byte " << i;
    for (int i = 128; i < 136; ++i)
        EXPECT_EQ(destination[i], 0xAB) << "guard byte " << i;

    // Without zeroFill only the copied bytes change.
    std::vector<uint8_t> kept(128, 0xAB);
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 8, 8, kept.data(), 16, 16, false);
    // Byte 16 lies right of the source and byte 64 below it; both stay as they were. Byte 32 shows
    // that rows are still spaced by the destination pitch when nothing is cleared.
    EXPECT_EQ(kept[16], 0xAB);
    EXPECT_EQ(kept[32], source[16]);
    EXPECT_EQ(kept[64], 0xAB);
}

TEST(TextureFormatTest, CopyCompressedBlocksOfAnEmptySourceStaysInsideTheDestination)
{
    // No source rows: the zeroing starts one row down and stops at the last row.
    std::vector<uint8_t> destination(32 * 4 + 8, 0xAB);
    // The null source is never read, because a height of 0 leaves no rows to copy. The destination
    // has two 16-byte blocks a row and four rows.
    CopyCompressedBlocks(kTexFormatDXT5, nullptr, 8, 0, destination.data(), 8, 16, true);
    EXPECT_EQ(destination[0], 0xAB) << "the first row is left as it was";
    for (int i = 32; i < 128; ++i)
        ASSERT_EQ(destination[i], 0) << "byte " << i;
    for (int i = 128; i < 136; ++i)
        EXPECT_EQ(destination[i], 0xAB) << "guard byte " << i;
}

TEST(TextureFormatTest, ExpandDXT1ToDXT5Blocks)
{
    // 8x4 DXT1 (two blocks) into a 12-wide DXT5 image (three blocks a row).
    const std::vector<uint8_t> source = Pattern(16, 1);
    std::vector<uint8_t> destination(48, 0xCD);
    ExpandDXT1ToDXT5Blocks(source.data(), 8, 4, destination.data(), 12);
    for (int block = 0; block < 2; ++block)
    {
        // A DXT5 block starts with 8 bytes of alpha. With every bit set, both end values are 255
        // and each pixel picks index 7, which decodes to 255, so the expanded image is fully
        // opaque.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(destination[block * 16 + i], 0xFF) << "block " << block;
        // The colour half is the DXT1 block unchanged, placed after the alpha: source block 1
        // moves from byte 8 to byte 24.
        EXPECT_EQ(memcmp(&destination[block * 16 + 8], &source[block * 8], 8), 0) << "block " << block;
    }
    EXPECT_EQ(destination[32], 0xCD) << "the third block of the row is not written";
}

TEST(TextureFormatTest, PixelFormatDescriptions)
{
    struct Case
    {
        TextureFormat format;
        uint32_t kind, r, g, b, a;
        // These arrays run B, G, R, A while the masks above run r, g, b, a. A top is the position
        // of the highest bit in the channel's mask: for format 2, alpha 0xF000 has width 4 and top
        // 15. In a described format, an absent channel has width 0 and top 255.
        uint8_t widths[4], tops[4]; // B, G, R, A
    } const cases[] = {
        {1, 0x88000008, 0, 0, 0, 0xFF, {0, 0, 0, 8}, {255, 0, 0, 7}},
        {2, 0x90000010, 0x0F00, 0x00F0, 0x000F, 0xF000, {4, 4, 4, 4}, {3, 7, 11, 15}},
        {3, 0x90000018, 0xFF, 0xFF00, 0xFF0000, 0, {8, 8, 8, 0}, {23, 15, 7, 255}},
        {4, 0x90000020, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {8, 8, 8, 8}, {23, 15, 7, 31}},
        {5, 0x90000020, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, {8, 8, 8, 8}, {31, 23, 15, 7}},
        {6, 0x30000080, 2, 4, 8, 1, {1, 1, 1, 1}, {3, 2, 1, 0}},
        {7, 0x90000010, 0xF800, 0x07E0, 0x001F, 0, {5, 6, 5, 0}, {4, 10, 15, 255}},
        {8, 0x90000018, 0xFF0000, 0xFF00, 0xFF, 0, {8, 8, 8, 0}, {7, 15, 23, 255}},
        {13, 0x90000010, 0xF000, 0x0F00, 0x00F0, 0x000F, {4, 4, 4, 4}, {7, 11, 15, 3}},
        {14, 0x90000020, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, {8, 8, 8, 8}, {7, 15, 23, 31}},
        {9, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {10, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const PixelFormatDesc desc = MakePixelFormatDesc(c.format);
        EXPECT_EQ(desc.kind, c.kind);
        EXPECT_EQ(desc.rMask, c.r);
        EXPECT_EQ(desc.gMask, c.g);
        EXPECT_EQ(desc.bMask, c.b);
        EXPECT_EQ(desc.aMask, c.a);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(desc.widths[i], c.widths[i]) << "channel " << i;
            EXPECT_EQ(desc.topBits[i], c.tops[i]) << "channel " << i;
        }
        // A kind of 0 marks a format without a description. Format 9 is such a case although it
        // has 2 bytes per pixel, so the two sizes are compared just for described formats.
        if (c.kind != 0)
        {
            EXPECT_EQ(desc.BytesPerPixel(), BytesPerPixelForFormat(c.format));
        }
    }
}
} // namespace
