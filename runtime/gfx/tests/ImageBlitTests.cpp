// Blitting and scaling whole surfaces: copies of the overlap, conversions,
// nearest and filtered scaling, the offset blit, and what is refused. Every
// destination carries guard bytes, so a stray write fails the case.
#include "runtime/gfx/image/ImageBlitting.h"
#include "runtime/gfx/image/PixelLayouts.h"
#include "runtime/gfx/tests/ImageTestSurfaces.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
// One element per pixel, holding its packed value whatever the number of bytes the format uses.
typedef std::vector<uint32_t> Pixels;

TEST(ImageBlitTest, UnscaledBlitsTouchOnlyTheOverlap)
{
    // 3 x 2 source into a 2 x 3 destination: only the top-left 2 x 2.
    for (TextureFormat to : {kTexFormatRGBA32, kTexFormatBGRA32})
        for (int mode : {0, 7}) // an unknown mode acts as a copy
        {
            // RGBA32 to RGBA32 covers the plain copy and BGRA32 the conversion; both must clip to
            // the same overlap.
            GuardedImage source(3, 2, kTexFormatRGBA32), destination(2, 3, to);
            source.SetRow(0, {0x04030201, 0x08070605, 0x0C0B0A09});
            source.SetRow(1, {0x14131211, 0x18171615, 0x1C1B1A19});
            // A known filler, so that a write to the third row shows. The guard bytes would not
            // catch it, as that row lies inside the image.
            for (int y = 0; y < 3; ++y)
                destination.SetRow(y, {0xEEEEEEEE, 0xEEEEEEEE});
            BlitPixels(destination.Surface(), source.Surface(), mode);
            const bool swap = to == kTexFormatBGRA32;
            auto expected = [&](uint32_t rgba) {
                // Exchanges bytes 0 and 2 and keeps bytes 1 and 3: 0x04030201 becomes 0x04010203.
                return swap ? (rgba & 0xFF00FF00) | (rgba >> 16 & 0xFF) | (rgba & 0xFF) << 16 : rgba;
            };
            EXPECT_EQ(destination.Row(0), (Pixels{expected(0x04030201), expected(0x08070605)})) << to;
            EXPECT_EQ(destination.Row(1), (Pixels{expected(0x14131211), expected(0x18171615)})) << to;
            EXPECT_EQ(destination.Row(2), (Pixels{0xEEEEEEEE, 0xEEEEEEEE})) << "row below the overlap, format " << to;
            EXPECT_TRUE(destination.GuardsIntact());
        }
}

TEST(ImageBlitTest, ScalingModesOnEqualSizesCopyOrConvert)
{
    for (int mode : {kBlitNearest, kBlitFiltered})
    {
        GuardedImage source(2, 1, kTexFormatRGB565), same(2, 1, kTexFormatRGB565), other(2, 1, kTexFormatBGRA32);
        source.SetRow(0, {0x1234, 0xFEDC});
        BlitPixels(same.Surface(), source.Surface(), mode);
        BlitPixels(other.Surface(), source.Surface(), mode);
        EXPECT_EQ(same.Row(0), (Pixels{0x1234, 0xFEDC})) << "mode " << mode;
        // 0x1234 splits into red 2, green 17 and blue 20. Shifted up to bytes they are 0x10, 0x44
        // and 0xA0, and with opaque alpha give 0xFF1044A0.
        EXPECT_EQ(other.Row(0), (Pixels{0xFF1044A0, 0xFFF8D8E0})) << "mode " << mode;
    }
}

// Destination rows after a blit of one source row (height 1 to 1).
Pixels ScaleRow(TextureFormat format, const Pixels& row, int width, int mode, TextureFormat to = kTexFormatNone)
{
    // The length of the row is the source width. Leaving out the last argument keeps the source
    // format, so the blit scales without converting.
    GuardedImage source((int)row.size(), 1, format), destination(width, 1, to == kTexFormatNone ? format : to);
    source.SetRow(0, row);
    BlitPixels(destination.Surface(), source.Surface(), mode);
    EXPECT_TRUE(destination.GuardsIntact());
    return destination.Row(0);
}

// Mean of two pixels byte by byte, rounded down: 0xFF and 0x00 give 0x7F. Each byte is lifted out
// before adding, because a sum of whole words would carry from one channel into the next.
uint32_t ByteMean(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) >> 1) << shift;
    return out;
}

TEST(ImageBlitTest, FilteredHalvingAndEnlargingOfByteChannels)
{
    // Fast (BGRA32, BGR24) and mask-driven (RGBA32, RGB24, Alpha8) scalers alike.
    const struct
    {
        TextureFormat format;
        uint32_t mask;
    } formats[] = {{kTexFormatBGRA32, 0xFFFFFFFF}, {kTexFormatRGBA32, 0xFFFFFFFF}, {kTexFormatBGR24, 0xFFFFFF},
                   {kTexFormatRGB24, 0xFFFFFF},    {kTexFormatAlpha8, 0xFF}};
    const Pixels row = {0x00FF10FF, 0xFF000F01, 0x80402010, 0x7F3F1F0F, 0x01020304, 0x02030405};
    for (const auto& f : formats)
    {
        // A narrower format cannot hold the upper bytes of the row, so the expected values are cut
        // to the same width as the stored ones.
        Pixels masked;
        for (uint32_t p : row)
            masked.push_back(p & f.mask);
        Pixels halved;
        // Going from 6 to 3 pixels samples at 0.5, 2.5 and 4.5, halfway between the pixels of each
        // pair, so a plain mean is the exact expectation.
        for (size_t i = 0; i < masked.size(); i += 2)
            halved.push_back(ByteMean(masked[i], masked[i + 1]));
        EXPECT_EQ(ScaleRow(f.format, masked, 3, kBlitFiltered), halved) << "halving, format " << f.format;
        // Enlarging maps the end pixels onto each other: 2 to 3 samples at 0, 0.5 and 1, so both
        // ends survive unmixed.
        EXPECT_EQ(ScaleRow(f.format, {masked[0], masked[1]}, 3, kBlitFiltered),
                  (Pixels{masked[0], ByteMean(masked[0], masked[1]), masked[1]}))
            << "2 to 3, format " << f.format;
        // A single source pixel has no neighbour to mix with, so it is repeated.
        EXPECT_EQ(ScaleRow(f.format, {masked[2]}, 4, kBlitFiltered), Pixels(4, masked[2]))
            << "1 to 4, format " << f.format;
    }
}

TEST(ImageBlitTest, NearestSamplesPixelCentres)
{
    for (TextureFormat format : {kTexFormatAlpha8, kTexFormatRGB565, kTexFormatRGB24, kTexFormatRGBA32})
    {
        // The centres of two destination pixels fall at 1.0 and 3.0 in the source, which picks the
        // second and fourth pixels.
        EXPECT_EQ(ScaleRow(format, {10, 11, 12, 13}, 2, kBlitNearest), (Pixels{11, 13})) << format;
        // The centres fall at 0.25, 0.75, 1.25 and 1.75, so each source pixel is taken twice.
        EXPECT_EQ(ScaleRow(format, {10, 11}, 4, kBlitNearest), (Pixels{10, 10, 11, 11})) << format;
    }
    // A conversion asked to filter samples nearest: 11 and 13 survive whole.
    EXPECT_EQ(ScaleRow(kTexFormatRGBA32, {0x10, 0x11, 0x12, 0x13}, 2, kBlitFiltered, kTexFormatBGRA32),
              (Pixels{0x110000, 0x130000}));
}

TEST(ImageBlitTest, MaskDrivenFilterMixesTheBitsBelowANarrowChannel)
{
    // RGBA4444 red is read as a byte whose low nibble is the green: red 1 and
    // 2 over green 15 mix to (0x1F + 0x2F) / 2 = 0x27, red 2. The 4-bit
    // scaler of ARGB16 mixes red alone, 1 and 2 to 1.
    EXPECT_EQ(ScaleRow(kTexFormatRGBA4444, {0x1F00, 0x2F00}, 1, kBlitFiltered), (Pixels{0x2F00}));
    // Reducing two pixels to one samples at 0.5, so both weigh the same here and in the case
    // above; the results differ through rounding alone.
    EXPECT_EQ(ScaleRow(kTexFormatARGB4444, {0x01F0, 0x02F0}, 1, kBlitFiltered), (Pixels{0x01F0}));
}

// The dedicated scalers against the per-channel formula, on random pixels
// and ratios that leave fractions on both axes.
struct Field
{
    // Must not be 0, since the test finds the lowest bit of the channel with __builtin_ctz, which
    // is undefined for 0.
    uint32_t mask;
    int weightBits; // 0: not mixed, taken from the upper left pixel
};

// Source position of destination pixel i along one axis, in 16.16 fixed point: s is the source
// length and d the destination length. The upper half is the pixel index, the lower half the
// weight of its right or lower neighbour.
uint32_t ScaledPosition(int s, int d, int i)
{
    if (d < s)
    {
        const uint32_t step = ((uint32_t)s << 16) / (uint32_t)d;
        // Shrinking samples at pixel centres. For 7 to 3 the step is 152917 and the first position
        // 76458 - 32768 = 43690, about 0.67. As d < s, the step is at least 0x10000, so
        // subtracting half a pixel cannot go below 0.
        return step / 2 - 0x8000 + step * (uint32_t)i;
    }
    // Enlarging spreads the samples from the first pixel to the last. For 3 to 7 the step is
    // 131072 / 6 = 21845, and the last position is 131070, just short of 2 because the division
    // rounds down. With d = 1 the source also has one pixel, so the step is 0 and the divisor of 1
    // merely avoids dividing by 0.
    const uint32_t step = (((uint32_t)s << 16) - 0x10000) / (uint32_t)(d > 1 ? d - 1 : 1);
    return step * (uint32_t)i;
}

TEST(ImageBlitTest, DedicatedFilteredScalersFollowThePerChannelFormula)
{
    // The weight width belongs to the scaler, not to the channel: RGB565 mixes its 6-bit green
    // with 5-bit weights like the other two.
    const struct
    {
        TextureFormat format;
        std::vector<Field> fields;
    } layouts[] = {
        {kTexFormatBGRA32, {{0xFF, 8}, {0xFF00, 8}, {0xFF0000, 8}, {0xFF000000, 8}}},
        {kTexFormatBGR24, {{0xFF, 8}, {0xFF00, 8}, {0xFF0000, 8}}},
        {kTexFormatRGB565, {{0xF800, 5}, {0x07E0, 5}, {0x001F, 5}}},
        {kTexFormatARGB4444, {{0xF000, 4}, {0x0F00, 4}, {0x00F0, 4}, {0x000F, 4}}},
    };
    const struct
    {
        // The first size shrinks both axes, the second enlarges both, and the third enlarges the
        // width while shrinking the height.
        int sw, sh, dw, dh;
    } sizes[] = {{7, 5, 3, 2}, {3, 2, 7, 5}, {5, 3, 9, 2}};
    // The fixed seed gives the same pixels on each run, so a reported mismatch can be reproduced.
    std::mt19937 random(3);
    for (const auto& layout : layouts)
        for (const auto& size : sizes)
        {
            // The two paddings differ, so a scaler that steps one image by the pitch of the other
            // gives wrong pixels.
            GuardedImage source(size.sw, size.sh, layout.format, 3), destination(size.dw, size.dh, layout.format, 5);
            for (int y = 0; y < size.sh; ++y)
                for (int x = 0; x < size.sw; ++x)
                    source.Set(x, y, (uint32_t)random());
            BlitPixels(destination.Surface(), source.Surface(), kBlitFiltered);
            EXPECT_TRUE(destination.GuardsIntact());
            for (int j = 0; j < size.dh; ++j)
                for (int i = 0; i < size.dw; ++i)
                {
                    const uint32_t px = ScaledPosition(size.sw, size.dw, i), py = ScaledPosition(size.sh, size.dh, j);
                    const int x0 = (int)(px >> 16), y0 = (int)(py >> 16);
                    // The last column and row have no further neighbour and use themselves
                    // instead.
                    const int x1 = std::min(x0 + 1, size.sw - 1), y1 = std::min(y0 + 1, size.sh - 1);
                    uint32_t expected = 0;
                    for (const Field& f : layout.fields)
                    {
                        const int low = __builtin_ctz(f.mask), w = f.weightBits, one = 1 << w;
                        // Keeps the top w bits of the fraction. Position 43690 has fraction
                        // 0xAAAA, which with 5 bits gives weight 21 of 32.
                        const uint32_t wx = (px & 0xFFFF) >> (16 - w), wy = (py & 0xFFFF) >> (16 - w);
                        auto v = [&](int x, int y) { return (source.Get(x, y) & f.mask) >> low; };
                        // Rows are mixed first and columns after, rounding down each time. Values
                        // 0 and 31 at weight 21 give 651 >> 5 = 20. Mixing in the other order, or
                        // rounding once at the end, can differ in the last bit.
                        const uint32_t upper = (v(x0, y0) * (one - wx) + v(x1, y0) * wx) >> w;
                        const uint32_t lower = (v(x0, y1) * (one - wx) + v(x1, y1) * wx) >> w;
                        expected |= ((upper * (one - wy) + lower * wy) >> w) << low;
                    }
                    // Stops at the first wrong pixel, since one wrong weight would otherwise
                    // report a large part of the image.
                    ASSERT_EQ(destination.Get(i, j), expected)
                        << "format " << layout.format << ", " << size.sw << "x" << size.sh << " to " << size.dw << "x"
                        << size.dh << ", pixel " << i << "," << j;
                }
        }
}

TEST(ImageBlitTest, PitchesWiderThanRowsAddressRowsOnly)
{
    // The same blits with and without row padding give the same pixels.
    std::mt19937 random(5);
    for (int mode : {kBlitCopy, kBlitNearest, kBlitFiltered})
        for (TextureFormat to : {kTexFormatRGB24, kTexFormatRGBA32})
        {
            GuardedImage tight(5, 4, kTexFormatRGB24), padded(5, 4, kTexFormatRGB24, 7);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                {
                    const uint32_t v = (uint32_t)random() & 0xFFFFFF;
                    tight.Set(x, y, v);
                    padded.Set(x, y, v);
                }
            // The width shrinks from 5 to 3 while the height grows from 4 to 6. In copy mode rows
            // 4 and 5 lie outside the overlap and keep their initial contents in both images.
            GuardedImage a(3, 6, to), b(3, 6, to, 9);
            BlitPixels(a.Surface(), tight.Surface(), mode);
            BlitPixels(b.Surface(), padded.Surface(), mode);
            EXPECT_TRUE(b.GuardsIntact()) << "mode " << mode << " to " << to;
            for (int y = 0; y < 6; ++y)
                EXPECT_EQ(a.Row(y), b.Row(y)) << "mode " << mode << " to " << to << " row " << y;
        }
}

TEST(ImageBlitTest, ScalingReadsNothingPastTheSource)
{
    // Each source ends exactly where its allocation ends, so a read of the
    // right neighbour of the last column, or of the row below the last row,
    // shows under the address sanitizer even where its weight is 0.
    for (TextureFormat format : {kTexFormatBGRA32, kTexFormatRGBA32, kTexFormatRGB565, kTexFormatRGBA4444,
                                 kTexFormatBGR24, kTexFormatRGB24, kTexFormatAlpha8})
        for (int mode : {kBlitNearest, kBlitFiltered})
            for (int side : {1, 3})
            {
                const PixelFormatDesc layout = MakePixelFormatDesc(format);
                // A plain vector of exactly the pixel bytes is used because the guard bytes of a
                // GuardedImage are valid memory and would hide a read past the end.
                std::vector<uint8_t> pixels((size_t)side * side * layout.BytesPerPixel(), 0x41);
                // The pitch equals the row size, leaving no padding after the last row either.
                const PixelSurface source{side, side, side * layout.BytesPerPixel(), layout, pixels.data()};
                GuardedImage larger(7, 5, format), smaller(2, 1, format);
                BlitPixels(larger.Surface(), source, mode);
                BlitPixels(smaller.Surface(), source, mode);
                EXPECT_TRUE(larger.GuardsIntact() && smaller.GuardsIntact());
                // The source is one uniform byte, so any scaling must give the same pixel.
                // Comparing the last pixels of two sizes therefore needs no expected value for
                // each format.
                EXPECT_EQ(larger.Get(6, 4), smaller.Get(1, 0)) << "format " << format << " mode " << mode;
            }
}

TEST(ImageBlitTest, RefusedBlitsLogAndWriteNothing)
{
    // Shared by the three long surfaces below and sized for the largest, the RGBA column of 32768
    // pixels at 4 bytes each.
    std::vector<uint8_t> wide(32768 * 4, 0x77);
    const PixelFormatDesc alpha = MakePixelFormatDesc(kTexFormatAlpha8);
    const PixelFormatDesc rgba = MakePixelFormatDesc(kTexFormatRGBA32);
    const PixelSurface row32768{32768, 1, 32768, alpha, wide.data()};
    const PixelSurface column32768{1, 32768, 1, alpha, wide.data()};
    const PixelSurface rgbaColumn{1, 32768, 4, rgba, wide.data()};
    GuardedImage floats(2, 2, kTexFormatARGBFloat), floatPixel(1, 1, kTexFormatARGBFloat);
    GuardedImage small(2, 2, kTexFormatAlpha8), smallRgba(2, 2, kTexFormatRGBA32);
    struct Case
    {
        const char* what;
        // The surfaces point into the images and the vector above, so those must outlive the table
        // and must not be reallocated.
        PixelSurface destination, source;
        int mode;
        const char* message;
    } const cases[] = {
        {"side 32768 scaled nearest", small.Surface(), row32768, kBlitNearest, kOversizedScaleMessage},
        {"height 32768 scaled filtered", small.Surface(), column32768, kBlitFiltered, kOversizedScaleMessage},
        {"converted and scaled", smallRgba.Surface(), rgbaColumn, kBlitNearest, kOversizedScaleMessage},
        {"enlarged onto 32768", column32768, small.Surface(), kBlitFiltered, kOversizedScaleMessage},
        {"float converted", smallRgba.Surface(), floats.Surface(), kBlitCopy, kFloatBlitMessage},
        {"float scaled", floatPixel.Surface(), floats.Surface(), kBlitFiltered, kFloatBlitMessage},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        // Taken before each blit, because the destination changes from case to case; wide is
        // included as it is the target of "enlarged onto 32768".
        const std::vector<uint8_t> before = small.Bytes(), beforeRgba = smallRgba.Bytes(), beforeWide = wide;
        BlitPixels(c.destination, c.source, c.mode);
        // Exactly one entry: a refusal must neither be silent nor be reported twice. The assert
        // also guards the index below.
        ASSERT_EQ(CapturedLog::Entries().size(), 1u) << c.what;
        EXPECT_EQ(CapturedLog::Entries()[0].text, std::string(c.message) + "\n") << c.what;
        EXPECT_EQ(CapturedLog::Entries()[0].mode, kLogModeError) << c.what;
        EXPECT_EQ(small.Bytes(), before) << c.what;
        EXPECT_EQ(smallRgba.Bytes(), beforeRgba) << c.what;
        EXPECT_EQ(wide, beforeWide) << c.what;
    }
    // Unscaled, such sides are fine; so is a same-size float copy.
    CapturedLog log;
    // The overlap is 2 x 1, so just the first two bytes of the long row are copied, and the side
    // limit that applies to scaling does not matter.
    BlitPixels(small.Surface(), row32768, kBlitCopy);
    EXPECT_EQ(small.Row(0), (Pixels{0x77, 0x77}));
    GuardedImage floatsCopy(2, 2, kTexFormatARGBFloat);
    // Four pixels of 16 bytes, each byte with its own value, so a swapped or skipped channel shows
    // in the comparison.
    for (int i = 0; i < 4 * 16; ++i)
        floats.Pixel(0, 0)[i] = (uint8_t)i;
    // Filtering between equal sizes is a plain copy, so the float format is accepted here although
    // the same mode was refused when it had to scale.
    BlitPixels(floatsCopy.Surface(), floats.Surface(), kBlitFiltered);
    EXPECT_EQ(memcmp(floatsCopy.Pixel(0, 0), floats.Pixel(0, 0), 64), 0);
    EXPECT_TRUE(CapturedLog::Entries().empty());
}

TEST(ImageBlitTest, EmptySurfacesDoNothing)
{
    GuardedImage source(2, 2, kTexFormatRGBA32), destination(2, 2, kTexFormatRGBA32);
    source.SetRow(0, {1, 2});
    const std::vector<uint8_t> before = destination.Bytes();
    // Copies of the surface descriptions: changing a field below leaves the images themselves as
    // they were.
    PixelSurface noData = source.Surface(), noWidth = source.Surface(), noHeight = destination.Surface();
    noData.data = nullptr;
    noWidth.width = 0;
    noHeight.height = 0;
    BlitPixels(destination.Surface(), noData, kBlitCopy);
    BlitPixels(destination.Surface(), noWidth, kBlitNearest);
    // The empty side is the destination this time, with a valid source.
    BlitPixels(noHeight, source.Surface(), kBlitFiltered);
    EXPECT_EQ(destination.Bytes(), before);
}

TEST(ImageBlitTest, BlitAtWritesOnlyTheOverlap)
{
    // The offset places the top left source pixel and may be negative. At (-1, 0) the left source
    // column falls outside, so 2 and 4 land in column 0. At (2, -1) just the lower left pixel, 3,
    // lands inside. The last three cases miss the destination by touching an edge or a corner.
    struct Case
    {
        int x, y;
        std::vector<Pixels> expected; // 3 x 3 destination rows
    } const cases[] = {
        {1, 1, {{0, 0, 0}, {0, 1, 2}, {0, 3, 4}}},
        {-1, 0, {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}}},
        {2, -1, {{0, 0, 3}, {0, 0, 0}, {0, 0, 0}}},
        {3, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {-2, -2, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {0, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        // Pixels outside the overlap are expected to keep the 0 the destination starts with, so
        // the source uses values other than 0.
        GuardedImage source(2, 2, kTexFormatRGB24), destination(3, 3, kTexFormatRGB24, 2);
        source.SetRow(0, {1, 2});
        source.SetRow(1, {3, 4});
        BlitPixelsAt(destination.Surface(), c.x, c.y, source.Surface());
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(destination.Row(y), c.expected[(size_t)y]) << "at " << c.x << "," << c.y << " row " << y;
        EXPECT_TRUE(destination.GuardsIntact());
    }
}

TEST(ImageBlitTest, IntersectRects)
{
    struct Case
    {
        // Fields are x, y, width and height, with the far edge excluded, so rectangles that merely
        // touch do not overlap. {-2, 3, 4, 4} covers columns -2 to 1 and rows from 3, which leaves
        // {0, 3, 2, 1}. In the last case 2 + INT32_MAX exceeds 32 bits, yet the result must still
        // be clipped at 4.
        PixelRect a, b;
        bool overlap;
        PixelRect out;
    } const cases[] = {
        {{0, 0, 4, 4}, {1, 1, 2, 2}, true, {1, 1, 2, 2}},   {{0, 0, 4, 4}, {-2, 3, 4, 4}, true, {0, 3, 2, 1}},
        {{0, 0, 4, 4}, {4, 0, 1, 1}, false, {}},            {{0, 0, 4, 4}, {0, -1, 4, 1}, false, {}},
        {{0, 0, 4, 4}, {0, 0, 0, 4}, false, {}},            {{0, 0, 4, 4}, {2, 2, INT32_MAX, INT32_MAX}, true, {2, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        // Filled with a value that no expected result contains, so a field left unwritten shows.
        PixelRect out{-9, -9, -9, -9};
        ASSERT_EQ(IntersectPixelRects(out, c.a, c.b), c.overlap) << c.b.x << "," << c.b.y;
        // Without an overlap just the return value is checked; what out then holds is left open.
        if (c.overlap)
        {
            EXPECT_EQ(out.x, c.out.x);
            EXPECT_EQ(out.y, c.out.y);
            EXPECT_EQ(out.width, c.out.width);
            EXPECT_EQ(out.height, c.out.height);
        }
    }
}
} // namespace
