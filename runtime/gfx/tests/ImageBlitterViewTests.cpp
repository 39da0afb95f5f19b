// The pixel views, buffers and mip chains of the texture core with the image
// blitter joined: their conversions, scaling, fills and flips do real work.
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ImageOperations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBuffer.h"
#include "runtime/gfx/image/ImageBlitter.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
class ImageBlitterViewTest : public testing::Test
{
protected:
    void SetUp() override { RegisterImageBlitter(); }
    void TearDown() override { Registered<ImageBlitterSlots>() = {}; }
};

TEST_F(ImageBlitterViewTest, MipChainOfAnOddImage)
{
    // 5 x 3 RGBA32, every byte of pixel (x, y) 10 x + 50 y. Level 1 (2 x 1)
    // samples row 1 at x 0.75 and 3.25; level 2 mixes its two pixels.
    std::vector<uint8_t> data((size_t)FullMipChainByteSize(5, 3, kTexFormatRGBA32) + 4, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            memset(&data[(size_t)(y * 5 + x) * 4], 10 * x + 50 * y, 4);
    BuildMipChain(data.data(), 5, 3, 1, kTexFormatRGBA32);
    const uint8_t* level1 = &data[5 * 3 * 4];
    const uint8_t* level2 = level1 + 2 * 4;
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(level1[b], (50 * 64 + 60 * 192) >> 8) << "byte " << b;
        EXPECT_EQ(level1[4 + b], (80 * 192 + 90 * 64) >> 8) << "byte " << b;
        EXPECT_EQ(level2[b], (57 + 82) >> 1) << "byte " << b;
        EXPECT_EQ(level2[4 + b], 0xEE) << "past the chain";
    }
}

TEST_F(ImageBlitterViewTest, MipChainOfAVolume)
{
    // 4 x 4 x 4 RGBA32, pixel (x, y) of slice k is 40 k + 4 x + 16 y in every
    // byte: halving a slice averages 2 x 2 blocks exactly, and pairs of
    // slices are averaged after.
    const int levelBytes[3] = {4 * 4 * 4 * 4, 2 * 2 * 2 * 4, 4};
    std::vector<uint8_t> data((size_t)levelBytes[0] + levelBytes[1] + levelBytes[2] + 4, 0xEE);
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                memset(&data[(size_t)((k * 4 + y) * 4 + x) * 4], 40 * k + 4 * x + 16 * y, 4);
    BuildMipChain(data.data(), 4, 4, 4, kTexFormatRGBA32);
    const uint8_t* level1 = &data[(size_t)levelBytes[0]];
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(level1[(size_t)((k * 2 + y) * 2 + x) * 4], 80 * k + 8 * x + 32 * y + 30)
                    << "level 1 slice " << k << " pixel " << x << "," << y;
    const uint8_t* level2 = level1 + levelBytes[1];
    EXPECT_EQ(level2[0], 90);
    EXPECT_EQ(level2[4], 0xEE) << "past the chain";
}

TEST_F(ImageBlitterViewTest, BufferConvertsOntoItself)
{
    PixelBuffer buffer(4, 2, kTexFormatRGBA32);
    const uint32_t pixels[8] = {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D,
                                0x14131211, 0x18171615, 0x1C1B1A19, 0x201F1E1D};
    memcpy(buffer.GetData(), pixels, sizeof(pixels));
    buffer.Convert(4, 2, kTexFormatBGRA32, 0);
    const uint8_t* bytes = buffer.GetData();
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[31], 0x20);

    buffer.Convert(2, 1, kTexFormatBGRA32, 2);
    ASSERT_EQ(buffer.GetWidth(), 2);
    // Each destination pixel is the mean of a 2 x 2 block, per byte.
    const uint8_t expected[8] = {(3 + 7 + 0x13 + 0x17) / 4,  (2 + 6 + 0x12 + 0x16) / 4,
                                 (1 + 5 + 0x11 + 0x15) / 4,  (4 + 8 + 0x14 + 0x18) / 4,
                                 (0xB + 0xF + 0x1B + 0x1F) / 4, (0xA + 0xE + 0x1A + 0x1E) / 4,
                                 (9 + 0xD + 0x19 + 0x1D) / 4, (0xC + 0x10 + 0x1C + 0x20) / 4};
    EXPECT_EQ(memcmp(buffer.GetData(), expected, 8), 0);

    buffer.Convert(3, 1, kTexFormatRGB565, 1);
    EXPECT_EQ(buffer.GetRowBytes(), 6);
}

TEST_F(ImageBlitterViewTest, ViewsFillFlipAndPlace)
{
    PixelBuffer buffer(2, 3, kTexFormatRGBA32);
    memset(buffer.GetData(), 0, 24);
    PixelBufferView::Fill(buffer.View(), ColorRGBA32(1, 2, 3, 4), 3);
    const uint8_t rgba[4] = {1, 2, 3, 4};
    EXPECT_EQ(memcmp(buffer.GetData() + 20, rgba, 4), 0) << "the colour reaches the pixels as R, G, B, A";

    PixelBuffer stamp(1, 1, kTexFormatRGBA32);
    memset(stamp.GetData(), 9, 4);
    PixelBufferView::BlitAtOffset(buffer.View(), 1, 0, stamp.View());
    PixelBufferView::FlipVertically(buffer.View());
    EXPECT_EQ(buffer.GetData()[2 * 8 + 4], 9) << "the stamp went to the top right and the flip took it to the bottom";
    EXPECT_EQ(buffer.GetData()[4], 1);
}
} // namespace
