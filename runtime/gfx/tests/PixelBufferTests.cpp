// Pixel views and buffers: validity, sub-views, what reaches the blitter,
// reshaping, conversion, edge extension and mip chains.
#include "runtime/gfx/ImageOperations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBuffer.h"
#include "runtime/gfx/tests/TestImageBlitter.h"

#include <climits>
#include <gtest/gtest.h>
#include <numeric>

namespace
{
// Each case pairs its view with a view known to be usable, so whether a call goes through is
// decided by the case's view alone. The blitter is not passed to the view functions: having one
// alive is enough for their calls to land in its list.
TEST(PixelBufferViewTest, SetKeepsTheDataOnlyForUsableViews)
{
    // 64 bytes hold 2x2 pixels of the widest format in the table: ARGBFloat takes 16 bytes a
    // pixel.
    uint8_t pixels[64] = {};
    struct Case
    {
        int width, height;
        TextureFormat format;
        void* data;
        bool usable;
    } const cases[] = {
        {2, 2, kTexFormatRGBA32, pixels, true},   {2, 2, kTexFormatAlpha8, pixels, true},
        {2, 2, kTexFormatBGR24, pixels, true},    {2, 2, kTexFormatRGBA4444, pixels, true},
        {2, 2, kTexFormatBGRA32, pixels, true},   {2, 2, kTexFormatARGBFloat, pixels, true},
        {2, 2, kTexFormatR16, pixels, false},     {2, 2, kTexFormatDXT1, pixels, false},
        {2, 2, kTexFormatNone, pixels, false},    {0, 2, kTexFormatRGBA32, pixels, false},
        {2, -1, kTexFormatRGBA32, pixels, false}, {2, 2, kTexFormatRGBA32, nullptr, false},
    };
    TestImageBlitter blitter;
    PixelBufferView good;
    PixelBufferView::Set(good, 2, 2, 8, kTexFormatRGBA32, pixels);
    for (const Case& c : cases)
    {
        PixelBufferView view;
        PixelBufferView::Set(view, c.width, c.height, 8, c.format, c.data);
        // Set refuses a view by dropping only its data pointer. Format and width stay as given, so
        // a caller has to test data, not the size, to learn whether the view can be used.
        EXPECT_EQ(view.data != nullptr, c.usable) << c.width << "x" << c.height << " format " << c.format;
        EXPECT_EQ(view.format, c.format);
        EXPECT_EQ(view.width, c.width);
        // The list grows over the whole loop. Without this clear the second usable case would
        // count 10 calls instead of 5.
        blitter.calls.clear();
        PixelBufferView::BlitInto(good, view, 0);
        PixelBufferView::BlitInto(view, good, 0);
        PixelBufferView::BlitAtOffset(view, 0, 0, good);
        PixelBufferView::FlipVertically(view);
        PixelBufferView::Fill(view, ColorRGBA32(1, 2, 3, 4), 1);
        // One call for each of the five operations above, BlitInto being tried with the view on
        // either side. A view without data must stop the operation before it gets to the blitter.
        EXPECT_EQ(blitter.calls.size(), c.usable ? 5u : 0u) << "format " << c.format;
    }
}

// The position is clamped into the source first, then the size is cut to the room left. For (8,
// -3) 5x5 in a 10x10 source: x leaves 10 - 8 = 2 columns, y becomes 0 and the height stays 5, so
// the data starts 8 * 4 = 32 bytes in. For (5, 6) with INT_MAX sizes, adding position and size
// would overflow an int, while comparing with the room left gives 5x4 at byte 260.
TEST(PixelBufferViewTest, SubViewClipsTheRectangle)
{
    uint8_t pixels[10 * 10 * 4] = {};
    PixelBufferView source;
    PixelBufferView::Set(source, 10, 10, 40, kTexFormatRGBA32, pixels);
    struct Case
    {
        int x, y, w, h;
        int outWidth, outHeight;
        ptrdiff_t offset; // -1: no data
    } const cases[] = {
        {8, -3, 5, 5, 2, 5, 8 * 4},            // the corner is clamped without shortening the height
        {-2, 3, 4, 4, 4, 4, 3 * 40},
        {2, 2, 3, 3, 3, 3, 2 * 40 + 2 * 4},
        {12, 0, 3, 3, 0, 3, -1},               // right of the source: empty
        {0, 0, 20, 20, 10, 10, 0},
        {0, 0, -5, 3, 0, 3, -1},
        {5, 6, INT_MAX, INT_MAX, 5, 4, 6 * 40 + 5 * 4}, // a huge size must not wrap round to nothing
    };
    for (const Case& c : cases)
    {
        PixelBufferView out;
        PixelBufferView::SubView(out, source, c.x, c.y, c.w, c.h);
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") " << c.w << "x" << c.h);
        EXPECT_EQ(out.width, c.outWidth);
        EXPECT_EQ(out.height, c.outHeight);
        // A sub-view walks the source's own memory, so it keeps the source's 40 bytes a row
        // however narrow it is. Even the empty results carry that pitch.
        EXPECT_EQ(out.rowBytes, 40);
        // The -1 marker has to be sorted out before it is added to the pixel address, where it
        // would give a pointer in front of the array.
        if (c.offset < 0)
            EXPECT_EQ(out.data, nullptr);
        else
            EXPECT_EQ(out.data, pixels + c.offset);
    }

    // A source without data takes another route than an empty rectangle: only the format is
    // carried over, while width and row bytes become 0 even though the source says 4 and 16.
    PixelBufferView empty, out;
    PixelBufferView::Set(empty, 4, 4, 16, kTexFormatARGB32, nullptr);
    PixelBufferView::SubView(out, empty, 1, 1, 2, 2);
    EXPECT_EQ(out.format, kTexFormatARGB32);
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(out.rowBytes, 0);
    EXPECT_EQ(out.data, nullptr);
}

// The three calls are recorded in the order they are made, so calls[0], calls[1] and calls[2]
// below stand for BlitInto, BlitAtOffset and Fill.
TEST(PixelBufferViewTest, BlitterCallsCarryLayoutsColourAndFlags)
{
    TestImageBlitter blitter;
    uint8_t a[16], b[64];
    PixelBufferView small, large;
    PixelBufferView::Set(small, 2, 2, 4, kTexFormatRGB565, a);
    PixelBufferView::Set(large, 4, 4, 16, kTexFormatARGB32, b);
    PixelBufferView::BlitInto(large, small, 1);
    PixelBufferView::BlitAtOffset(large, 3, -1, small);
    PixelBufferView::Fill(small, ColorRGBA32(0x11, 0x22, 0x33, 0x44), 2);
    ASSERT_EQ(blitter.calls.size(), 3u);
    EXPECT_EQ(blitter.calls[0].mode, 1);
    // ARGB32 has alpha as its first byte in memory, which is the lowest byte of a little-endian
    // word, hence 0xFF. Green of RGB565 is the six bits from 5 to 10, hence 0x07E0.
    EXPECT_EQ(blitter.calls[0].destination.layout.aMask, 0xFFu);
    EXPECT_EQ(blitter.calls[0].source.layout.gMask, 0x07E0u);
    EXPECT_EQ(blitter.calls[0].destination.rowBytes, 16);
    EXPECT_EQ(blitter.calls[1].x, 3);
    // The negative offset arrives unchanged, so the view function does no clipping here and leaves
    // that to the blitter.
    EXPECT_EQ(blitter.calls[1].y, -1);
    // The fill colour is handed over as a 32-bit word with alpha on top although the destination
    // is RGB565: fitting it to the destination's layout is left to the blitter.
    EXPECT_EQ(blitter.calls[2].color, 0x44112233u) << "a<<24 | r<<16 | g<<8 | b";
    EXPECT_EQ(blitter.calls[2].flags, 2u);
}

// Row bytes and storage are decided separately. 4x0 RGBA32 still reports 16 bytes a row and R16
// reports 8, both without storage, so a row size above 0 does not mean there is memory. The two
// huge shapes both need 2^32 bytes a row (2^30 * 4 and 2^28 * 16), which would wrap to 0 in 32
// bits, so the row size is held at INT_MAX.
TEST(PixelBufferTest, StorageOnlyForQualifyingShapes)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        bool storage;
        int rowBytes;
    } const cases[] = {
        {3, 2, kTexFormatRGB24, true, 9},  {1, 1, kTexFormatARGBFloat, true, 16}, {0, 4, kTexFormatRGBA32, false, 0},
        {4, 0, kTexFormatRGBA32, false, 16}, {4, 4, kTexFormatR16, false, 8},    {4, 4, kTexFormatDXT5, false, 0},
        // Rows too long for the int row pitch: no storage, and no wrapped short row.
        {1 << 30, 1, kTexFormatRGBA32, false, INT_MAX}, {1 << 28, 2, kTexFormatARGBFloat, false, INT_MAX},
    };
    for (const Case& c : cases)
    {
        PixelBuffer buffer(c.width, c.height, c.format);
        EXPECT_EQ(buffer.GetData() != nullptr, c.storage) << "format " << c.format;
        EXPECT_EQ(buffer.GetRowBytes(), c.rowBytes) << "format " << c.format;
        if (c.storage)
        {
            // The start of the block is a multiple of 16, which also suits whole ARGBFloat pixels.
            // The 3x2 RGB24 case then writes 2 * 9 = 18 bytes plus the spare pixel.
            EXPECT_EQ((uintptr_t)buffer.GetData() % 16, 0u);
            // Room for the rows plus one spare widest pixel.
            memset(buffer.GetData(), 0x5A, (size_t)c.height * c.rowBytes + kMaxBytesPerPixel);
        }
    }
}

// The steps build on one another: each Reshape starts from the block and shape the one before
// left, so moving one changes what the later checks mean.
TEST(PixelBufferTest, ReshapeKeepsLargeEnoughStorage)
{
    PixelBuffer buffer(4, 4, kTexFormatRGBA32);
    uint8_t* const block = buffer.GetData();
    // 2x2 needs 16 bytes and the block was made for 64. Without the exact flag that is enough to
    // keep it, and only the width and row bytes change.
    buffer.Reshape(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer.GetData(), block) << "smaller without exact: kept";
    EXPECT_EQ(buffer.GetWidth(), 2);
    EXPECT_EQ(buffer.GetRowBytes(), 8);
    buffer.Reshape(8, 2, kTexFormatRGBA32, true);
    EXPECT_EQ(buffer.GetRowBytes(), 32);
    buffer.Reshape(2, 8, kTexFormatRGBA32, true);
    uint8_t* const exactBlock = buffer.GetData();
    // 2x8 and 4x4 both take 64 bytes at 4 bytes a pixel. The change from RGBA32 to ARGB32 does not
    // matter either, as size alone decides whether the block stays.
    buffer.Reshape(4, 4, kTexFormatARGB32, true);
    EXPECT_EQ(buffer.GetData(), exactBlock) << "equal size with exact: kept";
    // 16 * 16 * 4 = 1024 bytes no longer fit in the 64-byte block, so this has to allocate even
    // without the exact flag.
    buffer.Reshape(16, 16, kTexFormatRGBA32, false);
    ASSERT_NE(buffer.GetData(), nullptr);
    memset(buffer.GetData(), 0, 16 * 64 + kMaxBytesPerPixel); // the new block holds the larger shape
    buffer.Reshape(16, 16, kTexFormatDXT1, false);
    EXPECT_EQ(buffer.GetRowBytes(), 0);

    // A shape whose size wraps in 32 bits must not keep the small block.
    buffer.Reshape(4, 4, kTexFormatRGBA32, false);
    ASSERT_NE(buffer.GetData(), nullptr);
    // 2^30 pixels of 4 bytes are 2^32 bytes. Cut to 32 bits that is 0, which would look smaller
    // than the 64 bytes held and leave a 4x4 block behind a row of 2^30 pixels.
    buffer.Reshape(1 << 30, 1, kTexFormatRGBA32, false);
    EXPECT_EQ(buffer.GetData(), nullptr);
    // The view has to lose its data together with the buffer, or it would still point at the block
    // given up.
    EXPECT_EQ(buffer.View().data, nullptr);

    PixelBuffer none(0, 0, kTexFormatRGBA32);
    none.Reshape(2, 2, kTexFormatAlpha8, false);
    EXPECT_NE(none.GetData(), nullptr) << "a buffer without storage allocates even when the old shape was larger";
}

TEST(PixelBufferTest, ConvertThroughTheBlitterFromItself)
{
    TestImageBlitter blitter;
    PixelBuffer buffer(2, 2, kTexFormatRGBA32);
    // The bytes 1 to 16 make every byte of the image different: row 0 holds the pixels 1-4 and
    // 5-8, row 1 holds 9-12 and 13-16.
    std::iota(buffer.GetData(), buffer.GetData() + 16, (uint8_t)1);
    buffer.Convert(2, 2, kTexFormatRGBA32, 0);
    EXPECT_TRUE(blitter.calls.empty()) << "an unchanged shape converts nothing";

    // The buffer is source and destination at once, so the new block must be filled while the old
    // one still exists. Mode 1 repeats pixels: going from 2 to 4 columns, each pixel of row 0
    // fills two places, which gives 1-4 twice and then 5-8 twice.
    buffer.Convert(4, 4, kTexFormatRGBA32, 1);
    ASSERT_EQ(blitter.calls.size(), 1u);
    EXPECT_EQ(buffer.GetWidth(), 4);
    EXPECT_EQ(buffer.GetRowBytes(), 16);
    const uint8_t expectedRow0[16] = { 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8 };
    EXPECT_EQ(memcmp(buffer.GetData(), expectedRow0, 16), 0) << "the old block was read before it was freed";

    // Converting to an empty shape succeeds as a change of shape: the storage goes and the width
    // becomes 0, rather than the old image staying in place.
    buffer.Convert(0, 4, kTexFormatRGBA32, 0);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetWidth(), 0);
}

TEST(ImageOperationsTest, ExtendImageEdgesRepeatsTheLastValidPixels)
{
    // 4x3 Alpha8 image with a valid 2x2 corner.
    uint8_t pixels[12] = { 1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0 };
    PixelBufferView view;
    PixelBufferView::Set(view, 4, 3, 4, kTexFormatAlpha8, pixels);
    // Columns and rows are both extended. Row 0 goes from 1 2 to 1 2 2 2, row 1 from 3 4 to 3 4 4
    // 4, and row 2 repeats the extended row 1, so the corner pixel 4 fills the area that lies
    // beyond the valid part in both directions.
    ExtendImageEdges(view, 2, 2);
    const uint8_t expected[12] = { 1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4 };
    EXPECT_EQ(memcmp(pixels, expected, 12), 0);

    // A valid area that is empty or larger than the view has no edge inside
    // the image to copy: the pixels stay (the padding around them too).
    struct Case
    {
        int validWidth, validHeight;
    } const refused[] = { {0, 2}, {2, 0}, {-1, -1}, {5, 3}, {4, 4} };
    for (const Case& c : refused)
    {
        // The 12 image bytes sit between 4 guard bytes on either side. With a valid width of 0 the
        // pixel to repeat would be the one before the row, which for row 0 lies in the front
        // guard.
        uint8_t padded[4 + 12 + 4];
        // Values 100 to 119, no two alike, so a copy from any neighbour changes a byte and shows
        // up in the comparison.
        for (size_t i = 0; i < sizeof(padded); ++i)
            padded[i] = (uint8_t)(100 + i);
        uint8_t before[sizeof(padded)];
        memcpy(before, padded, sizeof(padded));
        PixelBufferView::Set(view, 4, 3, 4, kTexFormatAlpha8, padded + 4);
        ExtendImageEdges(view, c.validWidth, c.validHeight);
        EXPECT_EQ(memcmp(padded, before, sizeof(padded)), 0) << c.validWidth << "x" << c.validHeight;
    }
}

// The volume shrinks in depth as well: 4x4x4, then 2x2x2, then 1x1x1, stored one after another in
// 256, 32 and 4 bytes.
TEST(ImageOperationsTest, MipChainOfAVolumeAveragesFilteredSlices)
{
    TestImageBlitter blitter;
    // 4x4x4 RGBA32: every byte of slice k is 40 k + 4 (so filtering a slice
    // keeps its value and the average of two slices is visible).
    const int levelBytes[3] = { 4 * 4 * 4 * 4, 2 * 2 * 2 * 4, 4 };
    // The last 8 bytes are no part of the chain. They keep 0xEE only if the build stops after the
    // 1x1x1 level.
    std::vector<uint8_t> data(levelBytes[0] + levelBytes[1] + levelBytes[2] + 8, 0xEE);
    for (int k = 0; k < 4; ++k)
        memset(&data[k * 64], 40 * k + 4, 64);
    BuildMipChain(data.data(), 4, 4, 4, kTexFormatRGBA32);

    const uint8_t* level1 = &data[levelBytes[0]];
    // Slices 0 and 1 hold 4 and 44, so slice 0 of level 1 is 48 >> 1 = 24. Slices 2 and 3 hold 84
    // and 124 and give 104. A slice of this level is 2 * 2 * 4 = 16 bytes.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(level1[i], (4 + 44) >> 1) << "slice 0 of level 1, byte " << i;
    for (int i = 16; i < 32; ++i)
        ASSERT_EQ(level1[i], (84 + 124) >> 1) << "slice 1 of level 1, byte " << i;
    const uint8_t* level2 = level1 + levelBytes[1];
    // The last level averages the two slices just checked: (24 + 104) >> 1 = 64.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(level2[i], (24 + 104) >> 1) << "1x1x1 level, byte " << i;
    for (size_t i = levelBytes[0] + levelBytes[1] + levelBytes[2]; i < data.size(); ++i)
        EXPECT_EQ(data[i], 0xEE) << "written past the chain at " << i;
    for (const TestImageBlitter::Call& call : blitter.calls)
        EXPECT_EQ(call.mode, 2);
}

// One size of zero or less, depth included, is enough to refuse the whole chain. Both traces are
// checked: no blit was made and no byte of the buffer changed.
TEST(ImageOperationsTest, MipChainOfNoImageDoesNothing)
{
    TestImageBlitter blitter;
    std::vector<uint8_t> data(64, 0x5A);
    struct Case
    {
        int width, height, depth;
    } const cases[] = { {0, 4, 1}, {4, 0, 2}, {4, 4, 0}, {-1, 4, 4}, {4, -2, 2}, {2, 2, -1} };
    for (const Case& c : cases)
        BuildMipChain(data.data(), c.width, c.height, c.depth, kTexFormatRGBA32);
    EXPECT_TRUE(blitter.calls.empty());
    EXPECT_EQ(data, std::vector<uint8_t>(64, 0x5A));
}

TEST(ImageOperationsTest, MipChainOfA2DImageHalvesByFilteredBlits)
{
    TestImageBlitter blitter;
    // The chain is 4x2, 2x1 and 1x1 at one byte a pixel: 8 + 2 + 1 = 11 bytes. Level 1 therefore
    // starts at data[8] and level 2 is data[10].
    std::vector<uint8_t> data(FullMipChainByteSize(4, 2, kTexFormatAlpha8), 0);
    const uint8_t level0[8] = { 0, 8, 16, 24, 32, 40, 48, 56 };
    memcpy(data.data(), level0, 8);
    BuildMipChain(data.data(), 4, 2, 1, kTexFormatAlpha8);
    // One blit for each level below the first. The height is already 1 at level 1 and stays there
    // while the width goes on to 1.
    ASSERT_EQ(blitter.calls.size(), 2u);
    EXPECT_EQ(blitter.calls[0].destination.width, 2);
    EXPECT_EQ(blitter.calls[0].destination.height, 1);
    EXPECT_EQ(blitter.calls[1].destination.width, 1);
    // Each result is the mean of a 2x2 block, with 2 added to round to nearest: (0 + 8 + 32 + 40 +
    // 2) / 4 = 20.
    EXPECT_EQ(data[8], (0 + 8 + 32 + 40 + 2) / 4);
    EXPECT_EQ(data[9], (16 + 24 + 48 + 56 + 2) / 4);
    // Level 1 has a single row, so the filter takes it twice: (20 + 36 + 20 + 36 + 2) / 4 = 28.
    EXPECT_EQ(data[10], (data[8] + data[9] + data[8] + data[9] + 2) / 4);
}
} // namespace
