// Software decoding to RGBA32 on hand-made blocks: PVRTC colours, weights,
// punch-through, 2-bpp fills and block order; exact S3TC palettes; the
// formats the entry point refuses.
#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/ImagePixelAccess.h"
#include "runtime/gfx/S3TCDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
typedef std::array<int, 4> RGBA;

void PutLong(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

// count identical PVRTC blocks: modulation word, then colour word.
std::vector<uint8_t> SameBlocks(int count, uint32_t modulation, uint32_t colour)
{
    std::vector<uint8_t> data((size_t)count * 8);
    for (int i = 0; i < count; ++i)
    {
        PutLong(data.data() + i * 8, modulation);
        PutLong(data.data() + i * 8 + 4, colour);
    }
    return data;
}

std::vector<uint8_t> Decode(TextureFormat format, int width, int height, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> pixels((size_t)width * height * 4, 0xCD);
    EXPECT_TRUE(DecompressImageToRGBA32(format, width, height, data.data(), width, height, pixels.data()));
    return pixels;
}

RGBA PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const uint8_t* p = pixels.data() + ((size_t)y * width + x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

// Opaque colour A: red 31 (5 bits); opaque colour B: blue 31. Both widen to 255.
const uint32_t kRedABlueB = 0x801FFC00;
const uint32_t kModeFlag = 1;
const RGBA kRed = { 255, 0, 0, 255 };
const RGBA kBlue = { 0, 0, 255, 255 };

TEST(DecompressImageTest, FormatsWithoutADecoderAreRefusedAndLeaveTheDestinationAlone)
{
    const std::vector<uint8_t> source(256, 0x5A);
    for (TextureFormat format : { kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5, kTexFormatNone, kTexFormatRGBA32,
                                  kTexFormatETC1, kTexFormatEAC_R, kTexFormatATC_RGB4, kTexFormatASTC_4x4, kTexFormatASTC_12x12_B })
    {
        std::vector<uint8_t> destination(4 * 4 * 4, 0x77);
        EXPECT_FALSE(DecompressImageToRGBA32(format, 4, 4, source.data(), 4, 4, destination.data())) << format;
        EXPECT_FALSE(DecompressImageToRGBA32(format, 4, 4, 1, source.data(), 4, 4, destination.data())) << format;
        EXPECT_EQ(std::vector<uint8_t>(4 * 4 * 4, 0x77), destination) << format;
    }
}

TEST(DecompressImageTest, PVRTC4bppIndicesWeighColourAAgainstColourB)
{
    // A 4x4 image is a 2x2 grid of blocks (32 bytes); equal blocks make the
    // interpolated colours constant, so each pixel shows its own weight.
    // Rows of indices 0, 3, 1, 2 (weights 0, 8, 3, 5 with the mode flag clear).
    uint32_t modulation = 0;
    const int rowIndex[4] = { 0, 3, 1, 2 };
    for (int i = 0; i < 16; ++i)
        modulation |= (uint32_t)rowIndex[i / 4] << (2 * i);
    ASSERT_EQ(32, DecompressionSourceByteSize(kTexFormatPVRTC_RGB4, 4, 4));
    for (TextureFormat format : { kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4 })
    {
        const std::vector<uint8_t> pixels = Decode(format, 4, 4, SameBlocks(4, modulation, kRedABlueB));
        const RGBA expected[4] = { kRed, kBlue, { 159, 0, 95, 255 }, { 95, 0, 159, 255 } };
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(expected[y], PixelAt(pixels, 4, x, y)) << format << " (" << x << ", " << y << ")";
    }
}

TEST(DecompressImageTest, PVRTC4bppModeFlagMakesIndexTwoTransparent)
{
    // With the flag the weights are 0, 4, 4, 8, and index 2 also drops alpha.
    const struct
    {
        int index;
        RGBA expected;
    } cases[] = {
        { 0, kRed }, { 1, { 127, 0, 127, 255 } }, { 2, { 127, 0, 127, 0 } }, { 3, kBlue }
    };
    for (const auto& c : cases)
    {
        uint32_t modulation = 0;
        for (int i = 0; i < 16; ++i)
            modulation |= (uint32_t)c.index << (2 * i);
        const std::vector<uint8_t> pixels =
            Decode(kTexFormatPVRTC_RGBA4, 8, 8, SameBlocks(4, modulation, kRedABlueB | kModeFlag));
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(c.expected, PixelAt(pixels, 8, i % 8, i / 8)) << "index " << c.index << " pixel " << i;
    }
}

TEST(DecompressImageTest, PVRTCTranslucentColoursCarryTheirAlpha)
{
    // A: alpha 7 of 7, red 15 of 15; B: alpha 3 of 7, blue 15 of 15. Alpha
    // is doubled onto the 4-bit scale: 14 -> 238, 6 -> 102.
    const uint32_t colour = 0x7F00u | 0x300Fu << 16;
    uint32_t modulation = 0;
    for (int i = 4; i < 16; ++i)
        modulation |= 3u << (2 * i); // row 0 index 0, the rest index 3
    const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, SameBlocks(4, modulation, colour));
    EXPECT_EQ((RGBA{ 255, 0, 0, 238 }), PixelAt(pixels, 8, 2, 0));
    EXPECT_EQ((RGBA{ 0, 0, 255, 102 }), PixelAt(pixels, 8, 2, 1));
}

TEST(DecompressImageTest, PVRTC2bppWeights)
{
    // 16x8 at 2 bpp is a 2x2 grid of 8x4 blocks. With the mode flag, the
    // pixels of even x + y hold 2-bit indices (here 3 on rows 0 and 2, 0 on
    // rows 1 and 3) and the others average their neighbours: all four gives
    // (8 + 8 + 0 + 0 + 2) / 4 = 4, left and right 8, above and below 0. Bit 0
    // (and bit 20 with it) choose the fill; their pixels keep index 3.
    const uint32_t stored = 0x00FF00FF;
    const struct
    {
        const char* name;
        uint32_t modulation;
        uint32_t colour;
        RGBA unstoredOnRow0;
    } cases[] = {
        { "four neighbours", stored & ~1u, kRedABlueB | kModeFlag, { 127, 0, 127, 255 } },
        { "left and right", stored & ~(1u << 20), kRedABlueB | kModeFlag, kBlue },
        { "above and below", stored, kRedABlueB | kModeFlag, kRed },
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGB2, 16, 8, SameBlocks(4, c.modulation, c.colour));
        EXPECT_EQ(c.unstoredOnRow0, PixelAt(pixels, 16, 1, 0)) << c.name;
        EXPECT_EQ(c.unstoredOnRow0, PixelAt(pixels, 16, 9, 0)) << c.name << ", next block";
        EXPECT_EQ(kBlue, PixelAt(pixels, 16, 0, 0)) << c.name << ", stored pixel of bit 0";
        EXPECT_EQ(kBlue, PixelAt(pixels, 16, 4, 2)) << c.name << ", stored pixel of bit 20";
        EXPECT_EQ(kRed, PixelAt(pixels, 16, 1, 1)) << c.name << ", stored index 0";
    }

    // Without the flag every pixel has one bit: weight 0 or 8.
    const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGBA2, 16, 8, SameBlocks(4, 1u << (1 * 8 + 3), kRedABlueB));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(x % 8 == 3 && y % 4 == 1 ? kBlue : kRed, PixelAt(pixels, 16, x, y)) << x << ", " << y;
}

TEST(DecompressImageTest, PVRTCBlocksAreReadInTwiddledOrder)
{
    // Block k stores colour A with red 2k + 1; at a block's centre pixel the
    // interpolation gives that block's colour alone, naming where it was read.
    const struct
    {
        int width, height;
        std::vector<std::array<int, 3>> columnRowStored;
    } cases[] = {
        // Taller than wide: one shared bit, then the row's high bits.
        { 8, 16, { { 0, 0, 0 }, { 0, 1, 1 }, { 1, 0, 2 }, { 1, 1, 3 }, { 0, 2, 4 }, { 0, 3, 5 }, { 1, 2, 6 }, { 1, 3, 7 } } },
        // Square: rows on even bits, columns on odd ones.
        { 16, 16, { { 1, 2, 6 }, { 3, 0, 10 }, { 2, 1, 9 }, { 3, 3, 15 } } },
        // Wider than tall: the column's high bits follow.
        { 16, 8, { { 2, 0, 4 }, { 3, 1, 7 }, { 1, 1, 3 } } },
    };
    for (const auto& c : cases)
    {
        const int count = (c.width / 4) * (c.height / 4);
        std::vector<uint8_t> data((size_t)count * 8, 0);
        for (int k = 0; k < count; ++k)
            PutLong(data.data() + k * 8 + 4, 0x80000000u | 0x8000u | (uint32_t)(2 * k + 1) << 10);
        const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGB4, c.width, c.height, data);
        for (const auto& [column, row, stored] : c.columnRowStored)
        {
            const int red = PixelAt(pixels, c.width, column * 4 + 2, row * 4 + 2)[0];
            EXPECT_EQ(stored, ((red >> 3) - 1) / 2) << c.width << "x" << c.height << " block (" << column << ", " << row << ")";
        }
    }
}

TEST(DecompressImageTest, PVRTCColoursBlendBetweenBlockCentresAndWrap)
{
    // 16x8 at 4 bpp is 4x2 blocks; blocks 0 and 1 (column 0 in twiddled
    // order) have red colour A, the others black. Along row 2 red falls off
    // linearly between block centres, and x = 0 and 15 blend with the block
    // column on the other side of the image.
    std::vector<uint8_t> data(8 * 8, 0);
    for (int k = 0; k < 8; ++k)
        PutLong(data.data() + k * 8 + 4, k < 2 ? 0xFC00u : 0x8000u);
    const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGB4, 16, 8, data);
    const int red[16] = { 127, 191, 255, 191, 127, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 63 };
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(red[x], PixelAt(pixels, 16, x, 2)[0]) << "x " << x;
}

TEST(DecompressImageTest, PVRTCWritesWidthByHeightPixelsAtTheDestinationPitch)
{
    // A 1x1 image still decodes from its 2x2 grid; only one pixel is written.
    std::vector<uint8_t> destination(3 * 2 * 4, 0x11);
    const std::vector<uint8_t> blocks = SameBlocks(4, 0, kRedABlueB);
    ASSERT_TRUE(DecompressImageToRGBA32(kTexFormatPVRTC_RGB4, 1, 1, blocks.data(), 3, 2, destination.data()));
    EXPECT_EQ(kRed, PixelAt(destination, 3, 0, 0));
    for (size_t i = 4; i < destination.size(); ++i)
        ASSERT_EQ(0x11, destination[i]) << i;
}

TEST(DecompressImageTest, PVRTCIsClippedToASmallerDestination)
{
    // An 8x8 image into destinations narrower or shorter than it: only the
    // destination's pixels are written, at its pitch, and nothing after it.
    const struct
    {
        int dstWidth, dstHeight;
    } cases[] = { { 4, 4 }, { 8, 3 }, { 3, 8 }, { 1, 1 } };
    const std::vector<uint8_t> blocks = SameBlocks(4, 0, kRedABlueB);
    for (const auto& c : cases)
    {
        const size_t pixelBytes = (size_t)c.dstWidth * c.dstHeight * 4;
        std::vector<uint8_t> destination(pixelBytes + 512, 0x11);
        ASSERT_TRUE(DecompressImageToRGBA32(kTexFormatPVRTC_RGB4, 8, 8, blocks.data(), c.dstWidth, c.dstHeight,
                                            destination.data()));
        for (int i = 0; i < c.dstWidth * c.dstHeight; ++i)
            ASSERT_EQ(kRed, PixelAt(destination, c.dstWidth, i % c.dstWidth, i / c.dstWidth))
                << c.dstWidth << "x" << c.dstHeight << " pixel " << i;
        for (size_t i = pixelBytes; i < destination.size(); ++i)
            ASSERT_EQ(0x11, destination[i]) << c.dstWidth << "x" << c.dstHeight << " byte " << i;
    }
}

TEST(DecompressImageTest, SizesWhoseDataOverflowsAnIntAreRefused)
{
    // Such sizes come only from corrupt headers; their block counts and byte
    // sizes must not wrap into small or negative numbers.
    const struct
    {
        TextureFormat format;
        int width, height;
    } cases[] = {
        { kTexFormatPVRTC_RGB4, 65536, 65536 }, { kTexFormatPVRTC_RGBA2, 0x7FFFFFFF, 0x7FFFFFFF },
        { kTexFormatETC2_RGBA8, 65536, 65536 }, { kTexFormatETC2_RGB, 0x7FFFFFFF, 4 },
        { kTexFormatETC2_RGBA1, 4, 0x7FFFFFFE }, { kTexFormatDXT1, 0x7FFFFFFF, 0x7FFFFFFF },
        { kTexFormatDXT5, 65536, 65536 },
    };
    const std::vector<uint8_t> source(64, 0x5A);
    for (const auto& c : cases)
    {
        std::vector<uint8_t> destination(4 * 4 * 4, 0x77);
        const bool decoded = IsDXTTextureFormat(c.format)
                                 ? DecompressDXTImageToRGBA32(c.format, c.width, c.height, source.data(), 4, 4, destination.data())
                                 : DecompressImageToRGBA32(c.format, c.width, c.height, source.data(), 4, 4, destination.data());
        EXPECT_FALSE(decoded) << c.format << " " << c.width << "x" << c.height;
        EXPECT_EQ(0, DecompressionSourceByteSize(c.format, c.width, c.height)) << c.format;
        EXPECT_EQ(std::vector<uint8_t>(4 * 4 * 4, 0x77), destination) << c.format;
    }
}

TEST(DecompressImageTest, S3TCPalettesFollowTheStandard)
{
    // Colour end points red (0xF800) and blue (0x001F); pixels 0-3 of the
    // first row take indices 0-3.
    const uint8_t redBlue[8] = { 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0 };
    const uint8_t blueRed[8] = { 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0 };
    const struct
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> block;
        RGBA row0[4];
    } cases[] = {
        { "DXT1 four colours", kTexFormatDXT1, { redBlue, redBlue + 8 },
          { kRed, kBlue, { 170, 0, 85, 255 }, { 85, 0, 170, 255 } } },
        { "DXT1 three colours and opaque black", kTexFormatDXT1, { blueRed, blueRed + 8 },
          { kBlue, kRed, { 128, 0, 128, 255 }, { 0, 0, 0, 255 } } },
        // DXT3 and DXT5 colour blocks always have four colours. Explicit
        // alpha nibbles 0, F, 8, 3.
        { "DXT3", kTexFormatDXT3, { 0xF0, 0x38, 0, 0, 0, 0, 0, 0, blueRed[0], blueRed[1], blueRed[2], blueRed[3], 0xE4, 0, 0, 0 },
          { { 0, 0, 255, 0 }, { 255, 0, 0, 255 }, { 85, 0, 170, 0x88 }, { 170, 0, 85, 0x33 } } },
        // Alpha 200 > 100: eight steps; indices 0, 1, 2, 7.
        { "DXT5 eight alphas", kTexFormatDXT5, { 200, 100, 0x88, 0x0E, 0, 0, 0, 0, redBlue[0], redBlue[1], redBlue[2], redBlue[3], 0xE4, 0, 0, 0 },
          { { 255, 0, 0, 200 }, { 0, 0, 255, 100 }, { 170, 0, 85, 186 }, { 85, 0, 170, 114 } } },
        // Alpha 100 < 200: six steps plus 0 and 255; indices 6, 7, 2, 5.
        { "DXT5 six alphas", kTexFormatDXT5, { 100, 200, 0xBE, 0x0A, 0, 0, 0, 0, redBlue[0], redBlue[1], redBlue[2], redBlue[3], 0xE4, 0, 0, 0 },
          { { 255, 0, 0, 0 }, { 0, 0, 255, 255 }, { 170, 0, 85, 120 }, { 85, 0, 170, 180 } } },
    };
    for (const auto& c : cases)
    {
        uint8_t pixels[4 * 4 * 4];
        DecodeDXTBlock(c.format, c.block.data(), pixels, 4);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.row0[x], (RGBA{ pixels[x * 4], pixels[x * 4 + 1], pixels[x * 4 + 2], pixels[x * 4 + 3] }))
                << c.name << " pixel " << x;
        // The pixel reads return the same decoded pixels.
        const ColorRGBA32 read = GetImagePixel32(c.block.data(), 4, 4, c.format, true, 2, 0);
        EXPECT_EQ(c.row0[2], (RGBA{ read.r, read.g, read.b, read.a })) << c.name;
    }
}

TEST(DecompressImageTest, S3TCImagesAreClippedToTheDestination)
{
    // A 6x6 DXT1 image is 2x2 blocks; a 6x5 destination takes 30 pixels.
    std::vector<uint8_t> blocks(4 * 8, 0);
    for (int k = 0; k < 4; ++k)
        blocks[k * 8 + 1] = 0xF8; // red, every index 0
    std::vector<uint8_t> destination(6 * 5 * 4 + 16, 0x42);
    ASSERT_TRUE(DecompressDXTImageToRGBA32(kTexFormatDXT1, 6, 6, blocks.data(), 6, 5, destination.data()));
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(kRed, PixelAt(destination, 6, i % 6, i / 6)) << i;
    for (size_t i = 6 * 5 * 4; i < destination.size(); ++i)
        ASSERT_EQ(0x42, destination[i]) << i;
    EXPECT_FALSE(DecompressDXTImageToRGBA32(kTexFormatETC2_RGB, 4, 4, blocks.data(), 4, 4, destination.data()));
}
} // namespace
