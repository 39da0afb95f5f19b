// Texture2D pixel access: wrap modes, image indices one past the last,
// empty and short blocks, 32-bit copies (a DXT level decoded to exactly its
// size), read-back of the render target with its format rules and clipping,
// resizing and Apply.
#include "runtime/gfx/tests/Texture2DTestSupport.h"

#include <cstring>
#include <functional>

namespace texture2d_pixels_tests
{
// Checks pixel access with a recording device in place of a real one. ReadBackDevice notes each
// rectangle it is asked to read and fills it with values by row, so tests see both the clipping
// done before the device is reached and where the bytes land. Refusals are recognised by their log
// text, and the scope of a LogCapture decides which calls it covers. The device keeps its list and
// target size for the whole test, so the tables of read cases clear the list before each case.
struct ReadRequest
{
    int x, y, width, height, destX, destY;
    bool operator==(const ReadRequest&) const = default;
};

// Writes a value per row into the view so that the read-back is visible.
class ReadBackDevice : public TransferRecordingDevice
{
public:
    // Does no clipping of its own: the rectangle must already lie inside the image, or the writes
    // would run past it. Every byte of row 0 becomes 10, of row 1 becomes 11, and so on.
    bool ReadPixelsIntoTexture(const PixelBufferView& image, int x, int y, int width, int height, int destX,
                               int destY) override
    {
        reads.push_back(ReadRequest{ x, y, width, height, destX, destY });
        const int bpp = BytesPerPixelForFormat(image.format);
        // With one byte per pixel, rowBytes 4 and a destination of (1, 1), row 0 starts at byte 1
        // * 4 + 1 = 5.
        for (int row = 0; row < height; ++row)
            memset(image.data + (size_t)(destY + row) * image.rowBytes + (size_t)destX * bpp, 10 + row,
                   (size_t)width * bpp);
        return true;
    }
    int ReadActiveTargetWidth() const override { return targetWidth; }
    int ReadActiveTargetHeight() const override { return targetHeight; }
    std::vector<ReadRequest> reads;
    // Zero stands for an unknown target size: the corner case below still reads its full 4 x 4
    // rectangle with both sides at 0.
    int targetWidth = 0;
    int targetHeight = 0;
};

class Texture2DPixelsTest : public Texture2DFixture
{
protected:
    TransferRecordingDevice* MakeDevice() override
    {
        // Kept with its own type, so tests can reach the recorded reads and the target size, while
        // the base fixture gets the general type.
        m_ReadDevice = QORTA_NEW(ReadBackDevice, kMemGfxDevice)();
        return m_ReadDevice;
    }
    ReadBackDevice* m_ReadDevice = nullptr;
};

// Looks for the text anywhere inside a message, so the expected strings may leave out the parts
// that vary.
bool MessageLogged(LogCapture& log, const std::string& text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(Texture2DPixelsTest, SinglePixelsWrapOrClamp)
{
    // The value tells which texel was read: (3, 1) holds 3 * 50 + 1 = 151, the largest one, which
    // still fits a byte.
    Texture2D* texture = MakeFilled(4, 2, kTexFormatAlpha8, false, [](int x, int y, int) { return (uint8_t)(x * 50 + y); });
    // Repeat takes x -1 to 3, which holds 150; below, (4, 3) wraps to (0, 1), which holds 1.
    EXPECT_FLOAT_EQ(texture->GetPixel(0, -1, 0).a, 150 / 255.0f);
    EXPECT_FLOAT_EQ(texture->GetPixel(0, 4, 3).a, 1 / 255.0f);
    texture->SetWrapMode(TextureSettings::kWrapClamp);
    // Clamping takes x -1 to 0, and (9, 9) to the last texel, (3, 1).
    EXPECT_FLOAT_EQ(texture->GetPixel(0, -1, 0).a, 0.0f);
    EXPECT_FLOAT_EQ(texture->GetPixel(0, 9, 9).a, 151 / 255.0f);
    texture->SetPixel(0, 7, 0, ColorRGBAf(0, 0, 0, 1));
    // Writes follow the wrap mode as well: x 7 was clamped to 3, the last byte of row 0.
    EXPECT_EQ(texture->GetRawImageData()[3], 255);
    // Bilinear halfway between texel centres 1 and 2 of row 0.
    texture->SetWrapMode(TextureSettings::kWrapRepeat);
    // 0.375 * 4 = 1.5 lies between texels 1 and 2, without a half-texel shift, so 50 and 100 blend
    // to 75.
    EXPECT_NEAR(texture->GetPixelBilinear(0, 0.375f, 0.0f).a * 255, 75.0f, 0.6f);
}

// A side of 0 stores no pixel (only the spare one behind the block): a
// level view of it would reach rows past the block.
TEST_F(Texture2DPixelsTest, ImagesWithoutPixelsGiveNoView)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
    };
    // Covers a zero in either side and in both, also for formats stored in blocks, where the size
    // in bytes does not follow directly from the pixel count.
    for (const Case& c : { Case{ 0, 4, kTexFormatARGB32 }, Case{ 4, 0, kTexFormatRGB24 }, Case{ 0, 0, kTexFormatDXT1 },
                           Case{ 0, 8, kTexFormatDXT5 } })
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        Texture2D* texture = Make();
        // The size itself is accepted; refusal comes only when pixels are accessed.
        ASSERT_TRUE(texture->ResetFormatAndSize(c.width, c.height, c.format, 0, 1, 0));
        PixelBufferView view;
        EXPECT_FALSE(texture->GetPixelView(view, 0, 0));
        LogCapture log;
        const ColorRGBAf white = texture->GetPixel(0, 0, 3);
        // With channels no larger than 1, a sum of 4 means that all four are 1, the white given
        // when there is no pixel to read.
        EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
        const ColorRGBAf blended = texture->GetPixelBilinear(0, 0.5f, 0.5f);
        EXPECT_EQ(blended.r + blended.g + blended.b + blended.a, 4.0f);
        // Returns nothing to check: the call just has to return without writing outside the block.
        texture->SetPixel(0, 0, 3, ColorRGBAf(0, 0, 0, 0));
        std::vector<ColorRGBA32> colors(64);
        EXPECT_FALSE(texture->GetPixels32(0, colors.data()));
        ColorRGBAf block[1];
        EXPECT_FALSE(texture->GetPixels(0, 3, 1, 1, 0, block, 0));
        texture->SetPixels(0, 3, 1, 1, 1, block, 0, 0);
        // A side of 0 is counted as 1, so the call always offers at least one colour to write: 0 x
        // 4 passes 4.
        texture->SetPixels32(0, colors.data(), std::max(c.width, 1) * std::max(c.height, 1));
        DynamicArray<uint8_t> bytes;
        EXPECT_FALSE(texture->EncodeToPNG(bytes));
        EXPECT_TRUE(MessageLogged(log, "Unable to retrieve image reference"));
    }
}

TEST_F(Texture2DPixelsTest, ImageIndexOfTheCountIsRefusedEverywhere)
{
    Texture2D* texture = Make();
    // Two images, so 0 and 1 are valid and 2 is the first index past the end.
    ASSERT_TRUE(texture->ResetFormatAndSize(4, 4, kTexFormatARGB32, 0, 2, 0));
    ColorRGBAf colors[4];
    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        { "SetPixel called on an undefined image (valid values are 0 - 1", [&] { texture->SetPixel(2, 0, 0, colors[0]); } },
        { "GetPixel called on an undefined image (valid values are 0 - 1",
          [&] { EXPECT_EQ(texture->GetPixel(2, 0, 0).r, 1.0f); } },
        { "GetPixelBilinear called on an undefined image", [&] { EXPECT_EQ(texture->GetPixelBilinear(2, 0, 0).a, 1.0f); } },
        { "SetPixels called on an undefined image", [&] { texture->SetPixels(0, 0, 2, 2, 4, colors, 0, 2); } },
        { "GetPixels called on an undefined image", [&] { EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 0, colors, 2)); } },
        { "ReadPixels called on undefined image 2 (valid values are 0 - 1",
          [&] { texture->ReadPixels(2, 0, 0, 4, 4, 0, 0, false, false); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A new capture for each case, so an earlier message cannot satisfy a later check.
        LogCapture log;
        c.call();
        EXPECT_TRUE(MessageLogged(log, c.message));
    }
    // The index check has to come before the device is asked to read anything.
    EXPECT_TRUE(m_ReadDevice->reads.empty());
}

TEST_F(Texture2DPixelsTest, EmptyAndShortBlocks)
{
    Texture2D* texture = Make();
    // A 4 x 4 texture with mip maps has levels 0 to 2, with sides 4, 2 and 1.
    ASSERT_TRUE(texture->ResetFormatAndSize(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 1, 0));
    ColorRGBAf colors[4] = { ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                             ColorRGBAf(1, 1, 1, 1) };
    {
        LogCapture log;
        // An empty block is a success that logs nothing, and the null pointer must not be touched.
        texture->SetPixels(0, 0, 0, 3, 0, nullptr, 0, 0);
        EXPECT_TRUE(texture->GetPixels(0, 0, 3, 0, 0, nullptr, 0));
        EXPECT_TRUE(log.Messages().empty());
    }
    {
        LogCapture log;
        // Three colours are one short of the 2 * 2 = 4 that the block needs.
        texture->SetPixels(0, 0, 2, 2, 3, colors, 0, 0);
        EXPECT_TRUE(MessageLogged(log, "Array size must be at least width*height"));
    }
    {
        LogCapture log;
        // Level 3 is the first one past the 1 x 1 level.
        texture->SetPixels(0, 0, 1, 1, 1, colors, 3, 0);
        EXPECT_TRUE(MessageLogged(log, "Invalid mip level"));
    }
    // A block into level 1 (2 x 2) reads back as written.
    texture->SetPixels(0, 0, 2, 2, 4, colors, 1, 0);
    ColorRGBAf back[4];
    // The level is the fifth argument here but the seventh in SetPixels.
    ASSERT_TRUE(texture->GetPixels(0, 0, 2, 2, 1, back, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back[i].b, colors[i].b) << i;
}

TEST_F(Texture2DPixelsTest, NonReadableTexturesAnswerWhite)
{
    // Filled with black, so the white answer below cannot have come from the pixels.
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGB24, false, [](int, int, int) { return (uint8_t)0; });
    texture->SetObjectName("wall");
    // The second argument gives up the copy in main memory after the upload, so the raw data is
    // null from here on.
    texture->Apply(false, true);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    LogCapture log;
    const ColorRGBAf c = texture->GetPixel(0, 1, 1);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
    EXPECT_TRUE(MessageLogged(log, "Texture 'wall' is not readable, the texture memory can not be accessed"));
}

TEST_F(Texture2DPixelsTest, Pixels32RoundTripAndWrongCountsDoNothing)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->ResetFormatAndSize(3, 2, kTexFormatARGB32, 0, 1, 0));
    std::vector<ColorRGBA32> colors;
    // The largest values, 150 and 205, fit a byte, so nothing wraps and the round trip can be
    // exact.
    for (int i = 0; i < 6; ++i)
        colors.emplace_back((uint8_t)(i * 10), (uint8_t)(i * 20), (uint8_t)(i * 30), (uint8_t)(200 + i));
    texture->SetPixels32(0, colors.data(), 6);
    // Byte 4 starts pixel 1, whose alpha is 200 + 1.
    EXPECT_EQ(texture->GetRawImageData()[4], 201); // ARGB: alpha first
    std::vector<ColorRGBA32> back(6);
    ASSERT_TRUE(texture->GetPixels32(0, back.data()));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back[i].GetUInt32(), colors[i].GetUInt32()) << i;
    // Five colours for six pixels: the whole call is refused instead of filling the first five, so
    // pixel 0 keeps its old value.
    std::vector<ColorRGBA32> other(5, ColorRGBA32(1, 1, 1, 1));
    texture->SetPixels32(0, other.data(), 5);
    ASSERT_TRUE(texture->GetPixels32(0, back.data()));
    EXPECT_EQ(back[0].GetUInt32(), colors[0].GetUInt32());
}

TEST_F(Texture2DPixelsTest, CompressedLevelDecodesToExactlyItsSize)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->ResetFormatAndSize(16, 16, kTexFormatDXT1, kTexture2DMipMaps, 1, 0));
    // Every block: colour 0 = colour 1 = pure red (565), all indices 0.
    uint8_t* data = texture->GetRawImageData();
    // A DXT1 block takes 8 bytes. The loop runs over the complete image, so the levels smaller
    // than a block are filled as well.
    for (int i = 0; i < texture->GetCompleteImageSize(); i += 8)
    {
        const uint8_t block[8] = { 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0 };
        memcpy(data + i, block, 8);
    }
    // Level 3 of a 16 x 16 texture is 2 x 2, so four pixels are expected and the last two entries
    // are guards. A full 4 x 4 block written straight to the output would be 16 pixels and
    // overwrite them.
    std::vector<ColorRGBA32> out(6, ColorRGBA32(7, 7, 7, 7));
    ASSERT_TRUE(texture->GetPixels32(3, out.data()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i].GetUInt32(), ColorRGBA32(255, 0, 0, 255).GetUInt32()) << i;
    EXPECT_EQ(out[4].GetUInt32(), ColorRGBA32(7, 7, 7, 7).GetUInt32());
    // Levels 0 to 4 have sides 16, 8, 4, 2 and 1, so 5 does not exist.
    EXPECT_FALSE(texture->GetPixels32(5, out.data()));
}

TEST_F(Texture2DPixelsTest, ReadPixelsFormatsBoundsAndClipping)
{
    struct Case
    {
        const char* name;
        TextureFormat format;
        int x, y, width, height, destX, destY;
        const char* message;
        // What the device should be asked for after clipping; empty when the request is refused.
        std::vector<ReadRequest> expected;
    };
    // In the negative source case, x from -10 with width 100 leaves 90 columns, cut to the
    // texture's 8, and y from -2 with height 5 leaves 3 rows, while the destination stays at (0,
    // 0). At the texture edge, a destination of (5, 6) in an 8 x 8 texture leaves room for 3 x 2.
    const Case cases[] = {
        { "whole RGB24", kTexFormatRGB24, 0, 0, 8, 8, 0, 0, nullptr, { { 0, 0, 8, 8, 0, 0 } } },
        { "ARGB32 at an offset", kTexFormatARGB32, 2, 3, 4, 4, 1, 2, nullptr, { { 2, 3, 4, 4, 1, 2 } } },
        { "Alpha8 on OpenGL ES", kTexFormatAlpha8, 0, 0, 2, 2, 0, 0, nullptr, { { 0, 0, 2, 2, 0, 0 } } },
        { "negative source clips", kTexFormatRGB24, -10, -2, 100, 5, 0, 0, nullptr, { { 0, 0, 8, 3, 0, 0 } } },
        { "cut at the texture edge", kTexFormatRGB24, 0, 0, 8, 8, 5, 6, nullptr, { { 0, 0, 3, 2, 5, 6 } } },
        { "RGBA32", kTexFormatRGBA32, 0, 0, 2, 2, 0, 0, "the texture needs to be ARGB32 or RGB24", {} },
        { "destination past the edge", kTexFormatRGB24, 0, 0, 2, 2, 8, 0, "Trying to read pixels out of bounds", {} },
        { "negative destination", kTexFormatRGB24, 0, 0, 2, 2, 0, -1, "Trying to read pixels out of bounds", {} },
        { "negative width", kTexFormatRGB24, 0, 0, -2, 2, 0, 0, "Negative read pixels rectangle width|height", {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->ResetFormatAndSize(8, 8, c.format, 0, 1, 0));
        m_ReadDevice->reads.clear();
        // Reading outside a frame logs a message, which would fail the cases that expect none.
        m_ReadDevice->OpenFrame();
        LogCapture log;
        texture->ReadPixels(0, c.x, c.y, c.width, c.height, c.destX, c.destY, false, false);
        m_ReadDevice->CloseFrame();
        EXPECT_EQ(m_ReadDevice->reads, c.expected);
        if (c.message != nullptr)
            EXPECT_TRUE(MessageLogged(log, c.message));
        else
            EXPECT_TRUE(log.Messages().empty());
    }
}

TEST_F(Texture2DPixelsTest, ReadPixelsOutsideAFrameReadsAnywayAndFlips)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->ResetFormatAndSize(4, 4, kTexFormatAlpha8, 0, 1, 0));
    // Zeroes all 4 * 4 bytes, so any byte that the read leaves alone can be told from the values
    // 10 to 12.
    memset(texture->GetRawImageData(), 0, 16);
    LogCapture log;
    texture->ReadPixels(0, 0, 0, 2, 3, 1, 1, true, false);
    EXPECT_TRUE(MessageLogged(log, "while not inside drawing frame"));
    ASSERT_EQ(m_ReadDevice->reads.size(), 1u);
    // Rows 1..3 were written 10, 11, 12 and then turned upside down.
    const uint8_t* data = texture->GetRawImageData();
    // The flip swaps row 1 with row 3, so the last row read, 12, is now first and 10 is last.
    EXPECT_EQ(data[1 * 4 + 1], 12);
    EXPECT_EQ(data[3 * 4 + 2], 10);
    // Column 0 lies left of the rectangle, so neither the read nor the flip may change it.
    EXPECT_EQ(data[1 * 4 + 0], 0);
}

// The back buffer is read from the window's corner on, and only as far as
// the current target reaches: a source moved past the int range stops at its
// end and reads nothing, the part of a rectangle past the target's edge is
// left as it was.
TEST_F(Texture2DPixelsTest, ReadPixelsStartsAtTheWindowCornerAndStaysInsideTheTarget)
{
    struct Case
    {
        const char* name;
        float cornerX, cornerY;
        int targetWidth, targetHeight;
        int x, y, width, height;
        std::vector<ReadRequest> expected;
    };
    // Adding the corner's 16 or 8 takes this value past 2147483647, the largest int.
    const int kLate = 2147483647 - 4;
    // Source positions have the corner added before the clip. Across the target's edge, x is 16 +
    // 4 = 20 and leaves 24 - 20 = 4 columns, and y is 8 + 0 and leaves 10 - 8 = 2 rows. The value
    // 2147483520 is 2^31 - 128, which a float holds exactly, so it does not get rounded up out of
    // range.
    const Case cases[] = {
        { "from the corner", 16, 8, 0, 0, 0, 0, 4, 4, { { 16, 8, 4, 4, 0, 0 } } },
        // x alone, then y alone, past the end: either clip on its own must
        // stop the read (a rectangle from x 2^31 - 1 would run past the range).
        { "x past the int range", 16, 8, 0, 0, kLate, 0, 4, 4, {} },
        { "y past the int range", 16, 8, 0, 0, 0, kLate, 4, 4, {} },
        { "just inside the int range", 0, 0, 0, 0, 2147483520, 0, 4, 4, { { 2147483520, 0, 4, 4, 0, 0 } } },
        { "far past a known target", 0, 0, 64, 64, kLate, 0, 4, 4, {} },
        { "across the target's edge", 16, 8, 24, 10, 4, 0, 8, 8, { { 20, 8, 4, 2, 0, 0 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lambda below captures nothing, so the corner of the current case has to reach it
        // through static variables.
        static float s_X, s_Y;
        s_X = c.cornerX, s_Y = c.cornerY;
        Registered<RenderTargetCameraSlots>().WindowRectOrigin = [](float& x, float& y) { x = s_X, y = s_Y; };
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->ResetFormatAndSize(8, 8, kTexFormatRGB24, 0, 1, 0));
        m_ReadDevice->reads.clear();
        m_ReadDevice->targetWidth = c.targetWidth;
        m_ReadDevice->targetHeight = c.targetHeight;
        m_ReadDevice->OpenFrame();
        texture->ReadPixels(0, c.x, c.y, c.width, c.height, 0, 0, false, false);
        m_ReadDevice->CloseFrame();
        EXPECT_EQ(m_ReadDevice->reads, c.expected);
    }
    // The slots are global and would otherwise move the source of reads in later tests.
    Registered<RenderTargetCameraSlots>() = {};
    m_ReadDevice->targetWidth = m_ReadDevice->targetHeight = 0;
}

TEST_F(Texture2DPixelsTest, ResizeRefusals)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGB24, false, [](int, int, int) { return (uint8_t)0; });
    {
        LogCapture log;
        // The target format alone is the reason for refusal: the texture is readable and not
        // compressed.
        EXPECT_FALSE(texture->Resize(8, 8, kTexFormatDXT5, false));
        EXPECT_TRUE(MessageLogged(log, "Can't resize to a compressed texture format"));
    }
    // Without a format argument the current one is kept, as the RGB24 check shows.
    EXPECT_TRUE(texture->Resize(8, 2));
    EXPECT_EQ(texture->ReadDataWidth(), 8);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    // Resizing needs a readable texture, so the same short call that worked above now fails.
    texture->SetIsReadable(false);
    LogCapture log;
    EXPECT_FALSE(texture->Resize(2, 2));
    EXPECT_TRUE(MessageLogged(log, "Texture is not readable."));
}
} // namespace texture2d_pixels_tests
