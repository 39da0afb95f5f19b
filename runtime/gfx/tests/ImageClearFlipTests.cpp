// Clearing chosen channels of every pixel, and flipping images upside down.
#include "runtime/gfx/image/ImageClearing.h"
#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/tests/ImageTestSurfaces.h"

#include <gtest/gtest.h>

namespace
{
// Each test builds a small guarded image, runs ClearPixels or FlipPixelsVertically on its surface,
// then compares the pixels with the expected result. Padding and surrounding bytes are checked
// through GuardsIntact, or through a snapshot of the whole image where nothing may change. The
// snapshot or the log capture has to be in place before the call under test.
typedef std::vector<uint32_t> Pixels;

// Packs alpha into the top byte, then red, green and blue, which is the order ClearPixels takes.
// Colour(1, 2, 3, 4) is 0x04010203, and an RGBA32 pixel cleared with it reads 0x04030201, because
// red is stored in the lowest byte there.
uint32_t Colour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

TEST(ImageClearTest, ChannelsByFlags)
{
    struct Case
    {
        const char* what;
        PixelFormatDesc layout;
        // Flag 1 clears colour, 2 clears alpha, 3 both and 0 nothing. Bits outside the chosen
        // fields must survive: ARGB4444 0x5123 cleared with flag 1 keeps its alpha nibble 5 and
        // takes the top nibbles of 0xAB, 0xCD and 0xEF, giving 0x5ACE.
        uint32_t before, colour, flags, after;
    } const cases[] = {
        {"565 colour", MakePixelFormatDesc(kTexFormatRGB565), 0x1234, Colour(255, 128, 0, 7), 1, 0xFC00},
        {"ARGB16 colour keeps alpha", MakePixelFormatDesc(kTexFormatARGB4444), 0x5123, Colour(0xAB, 0xCD, 0xEF, 0x98), 1,
         0x5ACE},
        {"ARGB16 alpha only", MakePixelFormatDesc(kTexFormatARGB4444), 0x5123, Colour(0xAB, 0xCD, 0xEF, 0x98), 2, 0x9123},
        {"RGB24 alpha: no field", MakePixelFormatDesc(kTexFormatRGB24), 0x123456, Colour(1, 2, 3, 4), 2, 0x123456},
        {"RGB24 colour", MakePixelFormatDesc(kTexFormatRGB24), 0x123456, Colour(1, 2, 3, 4), 1, 0x030201},
        {"Alpha8 alpha", MakePixelFormatDesc(kTexFormatAlpha8), 0x11, Colour(9, 9, 9, 0x80), 2, 0x80},
        {"Alpha8 both", MakePixelFormatDesc(kTexFormatAlpha8), 0x11, Colour(9, 9, 9, 0x80), 3, 0x80},
        {"Alpha8 colour: no field", MakePixelFormatDesc(kTexFormatAlpha8), 0x11, Colour(9, 9, 9, 0x80), 1, 0x11},
        {"flags 0", MakePixelFormatDesc(kTexFormatRGBA32), 0x12345678, Colour(1, 2, 3, 4), 0, 0x12345678},
        {"RGBA32 both", MakePixelFormatDesc(kTexFormatRGBA32), 0x12345678, Colour(1, 2, 3, 4), 3, 0x04030201},
        {"ARGB32 alpha", MakePixelFormatDesc(kTexFormatARGB32), 0x12345678, Colour(1, 2, 3, 4), 2, 0x12345604},
        {"RGBA4444 both", MakePixelFormatDesc(kTexFormatRGBA4444), 0, Colour(0x10, 0x20, 0x30, 0x40), 3, 0x1234},
        {"luminance grey", StandardLayouts()[kLayoutLuminance8], 0x11, Colour(255, 255, 255, 0), 1, 254},
        {"luminance alpha: no field", StandardLayouts()[kLayoutLuminance8], 0x11, Colour(255, 255, 255, 0), 2, 0x11},
    };
    for (const Case& c : cases)
    {
        // Odd width and height, rows padded: every pixel and no padding byte.
        GuardedImage image(3, 3, c.layout, 5);
        for (int y = 0; y < 3; ++y)
            image.SetRow(y, {c.before, c.before, c.before});
        ClearPixels(image.Surface(), c.colour, c.flags);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(image.Row(y), Pixels(3, c.after)) << c.what << ", row " << y;
        EXPECT_TRUE(image.GuardsIntact()) << c.what;
    }
}

TEST(ImageClearTest, FloatImagesAreRefused)
{
    GuardedImage image(2, 2, kTexFormatARGBFloat);
    const std::vector<uint8_t> before = image.Bytes();
    CapturedLog log;
    ClearPixels(image.Surface(), 0xFFFFFFFF, 3);
    // Has to be an ASSERT, since the next two lines index entry 0.
    ASSERT_EQ(CapturedLog::Entries().size(), 1u);
    EXPECT_EQ(CapturedLog::Entries()[0].text, std::string(kFloatClearMessage) + "\n");
    EXPECT_EQ(CapturedLog::Entries()[0].mode, kLogModeError);
    EXPECT_EQ(image.Bytes(), before);
}

TEST(ImageFlipTest, RowsSwapAroundTheMiddle)
{
    struct Case
    {
        TextureFormat format;
        // Odd heights have a middle row that must stay in place, and height 1 has nothing to swap.
        int height;
    } const cases[] = {
        {kTexFormatAlpha8, 3}, {kTexFormatRGB565, 4}, {kTexFormatRGB24, 3}, {kTexFormatRGB24, 1},
        {kTexFormatBGRA32, 5}, {kTexFormatARGBFloat, 3}, {kTexFormatARGBFloat, 2},
    };
    for (const Case& c : cases)
    {
        const int width = 3;
        GuardedImage image(width, c.height, c.format, 3);
        const int rowBytes = width * image.Surface().layout.BytesPerPixel();
        // Row bytes are at most 48 (three float pixels), below the step of 50, and the largest
        // value is 4 * 50 + 11 = 211, so no two bytes of an image are equal and a misplaced one is
        // found.
        for (int y = 0; y < c.height; ++y)
            for (int i = 0; i < rowBytes; ++i)
                image.Pixel(0, y)[i] = (uint8_t)(y * 50 + i);
        FlipPixelsVertically(image.Surface());
        // Row y must hold the pattern of its mirror row: at height 5, row 0 now starts with 4 * 50
        // = 200.
        for (int y = 0; y < c.height; ++y)
            for (int i = 0; i < rowBytes; ++i)
                ASSERT_EQ(image.Pixel(0, y)[i], (uint8_t)((c.height - 1 - y) * 50 + i))
                    << "format " << c.format << ", height " << c.height << ", row " << y << ", byte " << i;
        EXPECT_TRUE(image.GuardsIntact()) << "format " << c.format;
    }
}

TEST(ImageFlipTest, NothingWithoutPixels)
{
    GuardedImage image(2, 2, kTexFormatRGBA32);
    image.SetRow(0, {1, 2});
    const std::vector<uint8_t> before = image.Bytes();
    // The three surfaces are copies of one description, each with a single field changed, so a
    // flip that ignored the change would work on the image's own memory.
    PixelSurface noWidth = image.Surface(), noData = image.Surface(), compressed = image.Surface();
    noWidth.width = 0;
    noData.data = nullptr;
    compressed.layout = MakePixelFormatDesc(kTexFormatDXT5);
    FlipPixelsVertically(noWidth);
    FlipPixelsVertically(noData);
    FlipPixelsVertically(compressed);
    EXPECT_EQ(image.Bytes(), before);
}
} // namespace
