// Pixel access on raw images: wrapping, per-format reads and writes, the
// refusals and their messages, bilinear samples and DXT reads.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/ImagePixelAccess.h"
#include "runtime/gfx/ImageSize.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Small images are built as raw byte arrays and read or written through the pixel access
// functions, and the results are compared with colours worked out by hand. Refusals are observed
// through a LogCapture that must exist before the call, with OnlyMessage checking that exactly one
// message came out. Written memory is filled with 0xCC or compared with a copy, so stray writes
// show. DXT images come from MakeDXTImage, and ExpectedDXTPixel repeats its block pattern, so
// those two must change together.
const char kWriteFormats[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const char kReadFormats[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

// With no message or several, returns a count such as "0 messages", which then fails the caller's
// comparison in a readable way. A text of nothing but line breaks gives an empty string, because
// find_last_not_of returns npos and adding 1 wraps it to 0.
std::string OnlyMessage(LogCapture& log)
{
    const std::vector<std::string> messages = log.Messages();
    if (messages.size() != 1)
        return std::to_string(messages.size()) + " messages";
    const std::string& text = messages[0];
    return text.substr(0, text.find_last_not_of('\n') + 1); // the full text ends in a line break
}

TEST(ImagePixelAccessTest, WrapAndClampOutOfRangeCoordinates)
{
    struct Case
    {
        int x, y, width, height;
        bool clamp;
        // Clamping moves a coordinate to the nearest edge, while repeating takes a remainder that
        // is never negative: -5 in a width of 4 leaves -1, which becomes 3. A size of 0 gives 0 in
        // both modes.
        int outX, outY;
    } const cases[] = {
        {-1, 0, 4, 4, false, 3, 0}, {4, 0, 4, 4, false, 0, 0},  {-1, 0, 4, 4, true, 0, 0},  {4, 0, 4, 4, true, 3, 0},
        {-4, 5, 4, 4, false, 0, 1}, {-5, -9, 4, 4, false, 3, 3}, {9, 9, 4, 2, true, 3, 1},  {2, 7, 0, 4, false, 0, 3},
        {2, 7, 0, 4, true, 0, 3},   {2, 2, 4, 4, false, 2, 2},
        // Coordinates near the int limits wrap without overflowing.
        {INT_MIN, INT_MIN + 1, 4, 3, false, 0, 2}, {INT_MAX, 0, 4, 4, false, 3, 0}, {INT_MIN, INT_MAX, 4, 4, true, 0, 3},
        // A negative size (corrupt header) gives texel 0, never a negative index.
        {3, 5, -4, -4, false, 0, 0}, {-3, 1, -4, 4, false, 0, 1}, {3, 5, -4, -4, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The function changes its arguments in place, so it gets copies and the failure text can
        // still show the original coordinates.
        int x = c.x, y = c.y;
        WrapImageCoordinates(x, y, c.width, c.height, c.clamp);
        EXPECT_EQ(x, c.outX) << "(" << c.x << ", " << c.y << ") in " << c.width << "x" << c.height << " clamp " << c.clamp;
        EXPECT_EQ(y, c.outY) << "(" << c.x << ", " << c.y << ") in " << c.width << "x" << c.height << " clamp " << c.clamp;
    }
}

TEST(ImagePixelAccessTest, GetImagePixel32DecodesEveryUncompressedLayout)
{
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> pixel;
        // Listed as r, g, b, a. For the 4-bit formats the bytes 0x34, 0x12 form 0x1234. Digits 2
        // and 4 are widened by 17 to 34 and 68, while digits 1 and 3 are only shifted up to 0x10
        // and 0x30. This uneven widening is pinned on purpose by the table, in ARGB4444 and
        // RGBA4444 alike.
        ColorRGBA32 expected;
    } const cases[] = {
        {kTexFormatAlpha8, {0x7F}, {255, 255, 255, 0x7F}},
        {kTexFormatARGB4444, {0xF0, 0xF0}, {0, 240, 0, 240}},
        {kTexFormatARGB4444, {0x34, 0x12}, {2 * 17, 0x30, 4 * 17, 0x10}},
        {kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {kTexFormatARGB32, {4, 1, 2, 3}, {1, 2, 3, 4}},
        {kTexFormatBGRA32, {3, 2, 1, 4}, {1, 2, 3, 4}},
        {kTexFormatRGB565, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {kTexFormatRGB565, {0x41, 0x08}, {8, 8, 8, 255}},
        {kTexFormatRGBA4444, {0x34, 0x12}, {16, 34, 48, 68}},
    };
    for (const Case& c : cases)
    {
        // The pixel sits at (1, 1) of a 2x2 image; the other pixels are 0xCC.
        const int bpp = BytesPerPixelForFormat(c.format);
        // The 0xCC neighbours make a read at the wrong offset visible.
        std::vector<uint8_t> image(4 * bpp, 0xCC);
        std::copy(c.pixel.begin(), c.pixel.end(), image.begin() + 3 * bpp);
        // Repeating turns -1 into 1 and 3 into 1, so the read must land on the pixel placed above,
        // at index 1 * 2 + 1 = 3.
        const ColorRGBA32 got = GetImagePixel32(image.data(), 2, 2, c.format, false, -1, 3);
        EXPECT_EQ(got.GetUInt32(), c.expected.GetUInt32()) << "format " << c.format << " (read through wrapping)";
    }
}

TEST(ImagePixelAccessTest, RefusedFormatsReadWhiteWithAMessage)
{
    // 64 bytes cover 2 x 2 pixels of the largest format here, four floats each. They are all zero,
    // so the white result can't have been read from the image.
    const uint8_t image[64] = {};
    const TextureFormat refused[] = { kTexFormatARGBFloat, kTexFormatBGR24, kTexFormatR16, 20,
                                      kTexFormatPVRTC_RGB4, kTexFormatETC2_RGBA8, kTexFormatASTC_8x8 };
    for (TextureFormat format : refused)
    {
        LogCapture log;
        EXPECT_EQ(GetImagePixel32(image, 2, 2, format, true, 0, 0).GetUInt32(), 0xFFFFFFFFu) << format;
        EXPECT_EQ(OnlyMessage(log), kReadFormats) << format;

        // A second capture keeps the bilinear message apart from the one checked just before.
        LogCapture sampleLog;
        EXPECT_EQ(GetImagePixelBilinear(image, 2, 2, format, true, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1)) << format;
        EXPECT_EQ(OnlyMessage(sampleLog), kReadFormats) << format;
    }
    // The rectangle read takes RGB565, the bilinear sample does not.
    LogCapture log;
    EXPECT_EQ(GetImagePixelBilinear(image, 2, 2, kTexFormatRGB565, true, 0.f, 0.f), ColorRGBAf(1, 1, 1, 1));
    ColorRGBAf out[1];
    EXPECT_TRUE(GetImagePixels(image, 2, 2, kTexFormatRGB565, 0, 0, 1, 1, out));
    EXPECT_FALSE(GetImagePixels(image, 2, 2, kTexFormatARGB4444, 0, 0, 1, 1, out));
    // The two refusals, bilinear RGB565 and rectangle ARGB4444, log one message each. The
    // successful RGB565 rectangle read adds none.
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(ImagePixelAccessTest, SetAndGetRoundTripPerFormat)
{
    const ColorRGBAf color(0.2f, 0.6f, 1.0f, 0.4f);
    struct Case
    {
        TextureFormat format;
        // What a read returns after storing the colour: 0.2, 0.6 and 0.4 become 51, 153 and 102.
        // Channels the format lacks read as 255, so Alpha8 comes back white and RGB24 opaque.
        ColorRGBA32 expected;
    } const cases[] = {
        {kTexFormatAlpha8, {255, 255, 255, 102}},
        {kTexFormatRGB24, {51, 153, 255, 255}},
        {kTexFormatRGBA32, {51, 153, 255, 102}},
        {kTexFormatARGB32, {51, 153, 255, 102}},
        // 0.2 x 31 + 0.5 -> 6, 0.6 x 63 + 0.5 -> 38, by bit replication 49, 154.
        {kTexFormatRGB565, {49, 154, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const int bpp = BytesPerPixelForFormat(c.format);
        // Four spare bytes follow the six pixels, to catch a write that runs over the end.
        std::vector<uint8_t> image(3 * 2 * bpp + 4, 0xCC);
        PixelBufferView view;
        PixelBufferView::Set(view, 3, 2, 3 * bpp, c.format, image.data());
        // Here 5 wraps to 2 in a width of 3 and -1 to 1 in a height of 2. That is the last pixel
        // of the image, directly before the spare bytes.
        SetImagePixel(view, 5, -1, false, color); // wraps to (2, 1)
        EXPECT_EQ(GetImagePixel32(image.data(), 3, 2, c.format, false, 2, 1).GetUInt32(), c.expected.GetUInt32());
        EXPECT_EQ(image[3 * 2 * bpp], 0xCC) << "nothing past the image";

        const ColorRGBAf block[2] = { color, ColorRGBAf(0, 0, 0, 0) };
        // Writes two pixels at the start of row 0, which leaves the last pixel from the single
        // write in place for the check of read[5].
        ASSERT_TRUE(SetImagePixels(image.data(), 3, 2, c.format, 0, 0, 2, 1, 2, block));
        ColorRGBAf read[6];
        ASSERT_TRUE(GetImagePixels(image.data(), 3, 2, c.format, 0, 0, 3, 2, read));
        EXPECT_NEAR(read[0].r * 255.0f, c.expected.r, 0.01f);
        EXPECT_NEAR(read[0].a * 255.0f, c.expected.a, 0.01f);
        EXPECT_NEAR(read[5].g * 255.0f, c.expected.g, 0.01f) << "the single pixel set before";
    }
}

TEST(ImagePixelAccessTest, FloatToByteRoundsAndSaturates)
{
    struct Case
    {
        float value;
        // Scales by 255 and rounds to nearest: 0.5 is 127.5 and goes up to 128, 0.003 is 0.765 and
        // gives 1, 0.001 is 0.255 and gives 0. Values outside 0 to 1 saturate, and NaN gives 0.
        uint8_t byte;
    } const cases[] = {
        {-0.1f, 0}, {0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {1.5f, 255}, {0.001f, 0}, {0.003f, 1}, {__builtin_nanf(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToByteChannel(c.value), c.byte) << c.value;
}

TEST(ImagePixelAccessTest, RectangleRefusalsWriteNothing)
{
    std::vector<uint8_t> image(4 * 4 * 4, 0xCC);
    const std::vector<uint8_t> untouched = image;
    ColorRGBAf colors[16];
    ColorRGBAf out[16];
    struct Case
    {
        const char* what;
        TextureFormat format;
        // The array size is passed only to the write. It counts colours, so a 2 x 2 rectangle
        // needs 4 and the first case offers 3. The read takes no size, so its caller has to
        // provide room for w * h colours.
        int x, y, w, h, arraySize;
        // Where several things are wrong, the expected text fixes which check comes first. The
        // DXT5 case has an empty rectangle, yet the write complains about the format, so the
        // format is checked before the size.
        const char* setMessage;
        // Reads also name the offending numbers. With x and y both below 0 the message shows y
        // (-2), but with both past the far edge it shows x (3 + 2 > 4).
        const char* getMessage; // null: the read succeeds
    } const cases[] = {
        {"array one short", kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height", nullptr},
        {"zero width", kTexFormatRGBA32, 0, 0, 0, 2, 16, "Width and height must be positive",
         "Width and height must be positive"},
        {"x and y below 0", kTexFormatRGBA32, -1, -2, 2, 2, 16, "Texture rectangle is out of bounds",
         "Texture rectangle is out of bounds (-2 < 0)"},
        {"x below 0", kTexFormatRGBA32, -3, 0, 2, 2, 16, "Texture rectangle is out of bounds",
         "Texture rectangle is out of bounds (-3 < 0)"},
        {"past the right", kTexFormatRGBA32, 3, 0, 2, 2, 16, "Texture rectangle is out of bounds",
         "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {"past both", kTexFormatRGBA32, 3, 3, 2, 2, 16, "Texture rectangle is out of bounds",
         "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {"compressed", kTexFormatDXT5, 0, 0, 0, 0, 0, kWriteFormats, "Width and height must be positive"},
        {"BGRA32 writes", kTexFormatBGRA32, 0, 0, 1, 1, 1, kWriteFormats, nullptr},
        {"ARGB4444 writes", kTexFormatARGB4444, 0, 0, 1, 1, 1, kWriteFormats, kReadFormats},
        // x + width past the int range must not wrap back inside the image.
        {"huge width", kTexFormatRGBA32, 1, 0, INT_MAX, 1, INT_MAX, "Texture rectangle is out of bounds",
         "Texture rectangle is out of bounds (1 + 2147483647 > 4)"},
        {"huge height", kTexFormatRGBA32, 0, 2, 1, INT_MAX, INT_MAX, "Texture rectangle is out of bounds",
         "Texture rectangle is out of bounds (2 + 2147483647 > 4)"},
        {"huge DXT rectangle", kTexFormatDXT1, 3, 3, INT_MAX - 1, INT_MAX - 1, 0, kWriteFormats,
         "Texture rectangle is out of bounds (3 + 2147483646 > 4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // The inner block ends this capture before the read starts its own, so each counts its
            // own messages.
            LogCapture log;
            EXPECT_FALSE(SetImagePixels(image.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, c.arraySize, colors));
            EXPECT_EQ(OnlyMessage(log), c.setMessage);
            EXPECT_EQ(image, untouched);
        }
        LogCapture log;
        // Success is expected exactly when the case has no read message.
        EXPECT_EQ(GetImagePixels(image.data(), 4, 4, c.format, c.x, c.y, c.w, c.h, out), c.getMessage == nullptr);
        if (c.getMessage != nullptr)
        {
            EXPECT_EQ(OnlyMessage(log), c.getMessage);
        }
    }

    LogCapture log;
    PixelBufferView view;
    PixelBufferView::Set(view, 4, 4, 16, kTexFormatBGRA32, image.data());
    // The single pixel write reports no result, so refusal shows only in the message and the
    // unchanged bytes. BGRA32 can be read but not written.
    SetImagePixel(view, 0, 0, true, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(OnlyMessage(log), kWriteFormats);
    EXPECT_EQ(image, untouched);
}

TEST(ImagePixelAccessTest, BilinearSampleBetweenTexelCentres)
{
    // 2x2 RGBA32: red channel 0, 100 / 200, 40; alpha 255.
    const uint8_t image[16] = { 0, 0, 0, 255, 100, 0, 0, 255, 200, 0, 0, 255, 40, 0, 0, 255 };
    struct Case
    {
        // Multiplied by the size, a coordinate gives a texel position whose whole part picks the
        // texel and whose fraction is the weight of the next one. A u of 0.25 is position 0.5,
        // halfway between 0 and 100, so 50. With repeat, -0.25 is position -0.5, which lies
        // between texel -1, wrapped to 1, and texel 0, again 50.
        float u, v;
        bool clamp;
        float red;
    } const cases[] = {
        {0.0f, 0.0f, true, 0.0f},
        {0.25f, 0.0f, true, 50.0f},                  // halfway to the right texel
        {0.25f, 0.25f, true, 0.25f * 0 + 0.25f * 100 + 0.25f * 200 + 0.25f * 40},
        {0.5f, 0.0f, true, 100.0f},                  // the right texel clamps onto itself
        {0.5f, 0.0f, false, 100.0f},
        {0.75f, 0.0f, false, 50.0f},                 // repeat wraps texel 2 to 0
        {-0.25f, 0.0f, false, 50.0f},                // floor goes below zero
        {0.0f, 0.75f, false, 100.0f},                // row 1 then row 0: 200 and 0
        // NaN samples texel 0; coordinates past the int range clamp or wrap
        // as any other (1e20 is an even whole number).
        {NAN, 0.0f, true, 0.0f},
        {NAN, 0.0f, false, 0.0f},
        {1e20f, 0.0f, true, 100.0f},
        {-1e20f, 0.0f, true, 0.0f},
        {1e20f, 0.0f, false, 0.0f},
        {0.0f, 1e20f, true, 200.0f},
        {0.0f, -3e9f, false, 0.0f},
        // Infinite coordinates, and finite ones whose product with the size
        // overflows to infinity, clamp to the edge texel or repeat onto texel 0.
        {INFINITY, 0.0f, true, 100.0f},
        {-INFINITY, 0.0f, true, 0.0f},
        {0.0f, 3e38f, true, 200.0f},
        {INFINITY, 0.0f, false, 0.0f},
        {-INFINITY, 0.0f, false, 0.0f},
        {3e38f, 0.0f, false, 0.0f},
        {0.0f, -INFINITY, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        const ColorRGBAf got = GetImagePixelBilinear(image, 2, 2, kTexFormatRGBA32, c.clamp, c.u, c.v);
        EXPECT_NEAR(got.r * 255.0f, c.red, 0.01f) << "(" << c.u << ", " << c.v << ") clamp " << c.clamp;
        // Every texel is opaque, so an alpha other than 1 would mean that the four weights don't
        // add up to one.
        EXPECT_NEAR(got.a, 1.0f, 1e-6f);
    }
}

// A DXT image of w x h pixels whose blocks are opaque red, green, blue and
// white in turn (colour 0, with colour 1 black), every block holding one black
// pixel at (1, 2) of the block.
std::vector<uint8_t> MakeDXTImage(TextureFormat format, int width, int height)
{
    // RGB565 values for red, green, blue and white, in the order ExpectedDXTPixel uses.
    const uint16_t colors[4] = { 0xF800, 0x07E0, 0x001F, 0xFFFF };
    std::vector<uint8_t> image;
    // Sizes are rounded up to whole blocks, so a width of 5 takes two blocks per row.
    for (int block = 0; block < ((width + 3) / 4) * ((height + 3) / 4); ++block)
    {
        if (format == kTexFormatDXT3)
            image.insert(image.end(), 8, 0xFF); // explicit alpha 15 everywhere
        if (format == kTexFormatDXT5)
            image.insert(image.end(), { 255, 0, 0, 0, 0, 0, 0, 0 }); // every index 0: alpha 255
        const uint16_t c0 = colors[block % 4];
        // Colour 0 low byte first, colour 1 as zero, then one index byte per pixel row with two
        // bits per pixel, leftmost pixel lowest. The 0x04 in the third row is binary 0100, so
        // pixel 1 gets index 1, which is the black colour 1, and the others index 0.
        image.insert(image.end(), { (uint8_t)c0, (uint8_t)(c0 >> 8), 0, 0, 0, 0, 0x04, 0 });
    }
    return image;
}

ColorRGBA32 ExpectedDXTPixel(int width, int x, int y)
{
    // The black pixel takes precedence over the block's colour.
    if (x % 4 == 1 && y % 4 == 2)
        return ColorRGBA32(0, 0, 0, 255);
    const ColorRGBA32 colors[4] = { {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255} };
    // Blocks are numbered row by row. In an 8 wide image, pixel (4, 4) is in block 1 * 2 + 1 = 3,
    // which is white.
    return colors[((y / 4) * ((width + 3) / 4) + x / 4) % 4];
}

// A DXT rectangle whose decoded pixels cannot be held at once (4 TiB here)
// is refused before a block is read, instead of decoding through a null block.
TEST(ImagePixelAccessTest, ADXTRectangleTooBigToDecodeIsRefused)
{
    const int side = 1 << 20;
    // Holds one real block of 8 bytes, and out has room for one colour. The rectangle equals the
    // claimed image size, so the bounds check can't be what stops it; the refusal must come before
    // any block or output access.
    const std::vector<uint8_t> blocks = MakeDXTImage(kTexFormatDXT1, 4, 4);
    ColorRGBAf out[1];
    LogCapture log;
    EXPECT_FALSE(GetImagePixels(blocks.data(), side, side, kTexFormatDXT1, 0, 0, side, side, out));
}

TEST(ImagePixelAccessTest, DXTReadsGiveDecodedPixels)
{
    for (TextureFormat format : { kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5 })
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const std::vector<uint8_t> small = MakeDXTImage(format, 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(GetImagePixel32(small.data(), 8, 8, format, false, x, y).GetUInt32(),
                          ExpectedDXTPixel(8, x, y).GetUInt32())
                    << "(" << x << ", " << y << ")";
        // 9 wraps to 1 and -6 to 2, the black pixel of the first block. Finding the block from
        // unwrapped coordinates would go outside the data.
        EXPECT_EQ(GetImagePixel32(small.data(), 8, 8, format, false, 9, -6).GetUInt32(),
                  ExpectedDXTPixel(8, 1, 2).GetUInt32()) << "repeat wrapping before the block is found";

        // A rectangle across blocks (stack scratch) and a whole 64 x 64 image
        // (heap scratch): every colour as the single reads give it.
        struct Rectangle
        {
            // The first rectangle touches all four blocks of its image, the second is just the
            // black pixel of the green block, and the last starts and ends inside blocks, covering
            // columns 3 to 52 and rows 9 to 15.
            int width, height, x, y, w, h;
        } const rectangles[] = { {8, 8, 1, 1, 6, 6}, {8, 8, 5, 2, 1, 1}, {64, 64, 0, 0, 64, 64}, {64, 64, 3, 9, 50, 7} };
        for (const Rectangle& r : rectangles)
        {
            const std::vector<uint8_t> image = MakeDXTImage(format, r.width, r.height);
            std::vector<ColorRGBAf> colors((size_t)r.w * r.h);
            ASSERT_TRUE(GetImagePixels(image.data(), r.width, r.height, format, r.x, r.y, r.w, r.h, colors.data()));
            for (int row = 0; row < r.h; ++row)
                for (int column = 0; column < r.w; ++column)
                {
                    const ColorRGBA32 expected = ExpectedDXTPixel(r.width, r.x + column, r.y + row);
                    // The output is packed by the rectangle's width, not the image's.
                    const ColorRGBAf got = colors[(size_t)row * r.w + column];
                    ASSERT_EQ(got, ColorRGBAf(expected.r / 255.0f, expected.g / 255.0f, expected.b / 255.0f, 1.0f))
                        << r.width << "x" << r.height << " rectangle at (" << r.x << ", " << r.y << "), pixel ("
                        << column << ", " << row << ")";
                }
        }

        // Inside the image the sample reads a 2 x 2 rectangle; at the right
        // edge each texel is clamped and read alone.
        EXPECT_EQ(GetImagePixelBilinear(small.data(), 8, 8, format, true, 0.0f, 0.0f), ColorRGBAf(1, 0, 0, 1));
        // Position 3.5 lies halfway between the last red column and the first green one, so both
        // channels are expected at one half.
        const ColorRGBAf between = GetImagePixelBilinear(small.data(), 8, 8, format, true, 3.5f / 8, 0.0f);
        EXPECT_NEAR(between.r, 0.5f, 1e-6f);
        EXPECT_NEAR(between.g, 0.5f, 1e-6f);
        // Position 7 is the last column. Its right neighbour clamps back to 7, so the result is
        // pure green.
        EXPECT_EQ(GetImagePixelBilinear(small.data(), 8, 8, format, true, 7.0f / 8, 0.0f), ColorRGBAf(0, 1, 0, 1));
    }
}
} // namespace
