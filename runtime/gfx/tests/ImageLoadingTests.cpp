// PNG and JPEG into Texture2D: files written here by libpng and libjpeg of
// every kind the loader transforms, undecodable bytes giving the placeholder,
// the texture's memory reused at the same size, and encoding followed by
// decoding keeping the image the right way up.
#include "runtime/gfx/tests/Texture2DTestSupport.h"
#include "testing/FileTestSupport.h"
#include "testing/JpegTestImage.h"
#include "testing/PngTestImage.h"

#include <cmath>
#include <cstring>

namespace image_loading_tests
{
using ImageLoadingTest = Texture2DFixture;

// Images are built in memory as PNG or JPEG bytes, loaded into a Texture2D and checked texel by
// texel through TexelAt, which turns the float colours back into bytes. Files store the top row
// first and textures the bottom row first, so file row 0 is expected at the highest y. Undecodable
// input still loads with a true result, which is why those tests examine the placeholder's texels
// instead. The encoding tests run the path the other way, from texture to file bytes and back
// through the same loader.
struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
// Lets GoogleTest print both colours when a comparison fails. It must stay in the namespace of
// Rgba, because it is found through argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Texture row y as stored (bottom first).
Rgba TexelAt(Texture2D& texture, int x, int y)
{
    // Channels come back as floats in 0 to 1. Rounding instead of truncating matters, because a
    // byte divided by 255 and multiplied again can land just under the whole number.
    const ColorRGBAf c = texture.GetPixel(0, x, y);
    return Rgba{ (int)std::lround(c.r * 255), (int)std::lround(c.g * 255), (int)std::lround(c.b * 255),
                 (int)std::lround(c.a * 255) };
}

// Writes an RGB file, despite the name, whose pixel (x, y) is (x * 16, y * 16, x * y) with y
// counted from the top. Pixel (5, 8) is (80, 128, 40). Red and green wrap once x or y reaches 16,
// so larger images would repeat values.
std::vector<uint8_t> Grey8Png(int width, int height, bool interlaced)
{
    PngTestSpec spec;
    spec.width = width, spec.height = height, spec.colorType = PNG_COLOR_TYPE_RGB, spec.interlaced = interlaced;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y)
    {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x)
            row.insert(row.end(), { (uint8_t)(x * 16), (uint8_t)(y * 16), (uint8_t)(x * y) });
        rows.push_back(row);
    }
    return WriteTestPng(spec, rows);
}

// The two false arguments ask for no compression and keep the pixels readable; tests of those
// options call LoadImageFromMemory directly.
bool LoadInto(Texture2D& texture, const std::vector<uint8_t>& bytes)
{
    return texture.LoadImageFromMemory(bytes.data(), bytes.size(), false, false);
}

// Probes a few red and white texels of the 8 wide RGB24 placeholder. Rows count from the bottom,
// so (2, 7) lies in the top row and (3, 0) in the bottom one, and a placeholder stored upside down
// or mirrored would be noticed.
void ExpectPlaceholder(Texture2D& texture)
{
    EXPECT_EQ(texture.ReadDataWidth(), 8);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGB24);
    const Rgba white{ 255, 255, 255, 255 }, red{ 255, 0, 0, 255 };
    EXPECT_EQ(TexelAt(texture, 3, 0), red);
    EXPECT_EQ(TexelAt(texture, 0, 0), white);
    EXPECT_EQ(TexelAt(texture, 2, 7), red);
    EXPECT_EQ(TexelAt(texture, 6, 5), red);
    EXPECT_EQ(TexelAt(texture, 3, 2), white);
}

TEST_F(ImageLoadingTest, UndecodableBytesGiveThePlaceholder)
{
    std::vector<uint8_t> png = Grey8Png(8, 8, false);
    // Half the file still starts with the PNG signature, so it is recognisable as PNG and has to
    // fail during decoding, unlike the garbage bytes.
    std::vector<uint8_t> cutPng(png.begin(), png.begin() + (ptrdiff_t)png.size() / 2);
    // A single row of 8-bit grey keeps this well-formed file small while its width is out of
    // range.
    std::vector<uint8_t> wide = WriteTestPng(PngSpec(10001, 1, 8, PNG_COLOR_TYPE_GRAY),
                                             { std::vector<uint8_t>(10001, 7) });
    // Four components: only grey and colour JPEGs load.
    const std::vector<uint8_t> cmyk = WriteTestJpegPixels(std::vector<uint8_t>(4 * 4 * 4, 100), 4, 4, 4, JCS_CMYK, 75);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "garbage", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        { "empty", {} },
        { "cut PNG", cutPng },
        { "wider than textures may be", wide },
        { "CMYK JPEG", cmyk },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = Make();
        ConsoleCapture quiet;
        // The result is true even though nothing could be decoded, so callers can't tell a bad
        // file from the return value. For the empty case the data pointer may be null, with size
        // 0.
        EXPECT_TRUE(LoadInto(*texture, c.bytes));
        ExpectPlaceholder(*texture);
        EXPECT_TRUE(texture->IsUploaded());
    }
}

TEST_F(ImageLoadingTest, PngKindsLoadAsARGB32)
{
    PngTestSpec palette = PngSpec(2, 1, 8, PNG_COLOR_TYPE_PALETTE);
    // Palette entries and tRNS alphas are matched by index: entry 0 is red with alpha 0, entry 1
    // is blue with alpha 200. The expected texels show that the red is kept even where alpha is 0.
    palette.palette = { { 255, 0, 0 }, { 0, 0, 255 } };
    palette.transparency = { 0, 200 };
    PngTestSpec rgb = PngSpec(2, 1, 8, PNG_COLOR_TYPE_RGB);
    // PNG stores 16-bit samples high byte first, and the high byte is what the 8-bit texture is
    // expected to hold: 0x12 0x34 becomes 0x12.
    PngTestSpec deep = PngSpec(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA);
    // Four 2-bit pixels share one byte, leftmost in the high bits. 0x1B is 00 01 10 11, so the
    // levels are 0, 1, 2 and 3, and each step is worth 255 / 3 = 85.
    PngTestSpec grey2 = PngSpec(4, 1, 2, PNG_COLOR_TYPE_GRAY);
    PngTestSpec greyAlpha = PngSpec(1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA);
    PngTestSpec gamma = PngSpec(1, 1, 8, PNG_COLOR_TYPE_RGB);
    // The exponent works out as 1 / (2.0 / 2.2) = 1.1, so the mid grey 128 is expected to darken
    // to 119.
    gamma.gamma = 1.0 / 2.2;
    // Screen gamma 2.0 over the file's gamma: out = in ^ (1 / (2.0 x file gamma)).
    const int corrected = (int)std::lround(255.0 * std::pow(128.0 / 255.0, 1.0 / (2.0 / 2.2)));
    struct Case
    {
        const char* name;
        PngTestSpec spec;
        // Raw bytes of the one image row, packed as the colour type and bit depth of spec require.
        std::vector<uint8_t> row;
        std::vector<Rgba> expected;
    };
    const Case cases[] = {
        { "palette with tRNS", palette, { 0, 1 }, { { 255, 0, 0, 0 }, { 0, 0, 255, 200 } } },
        { "RGB without alpha", rgb, { 10, 20, 30, 40, 50, 60 }, { { 10, 20, 30, 255 }, { 40, 50, 60, 255 } } },
        { "16-bit", deep, { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF }, { { 0x12, 0x56, 0x9A, 255 } } },
        { "2-bit grey", grey2, { 0x1B }, { { 0, 0, 0, 255 }, { 85, 85, 85, 255 }, { 170, 170, 170, 255 } } },
        { "grey with alpha", greyAlpha, { 90, 30 }, { { 90, 90, 90, 30 } } },
        { "gAMA", gamma, { 128, 128, 128 }, { { corrected, corrected, corrected, 255 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = Make();
        ASSERT_TRUE(LoadInto(*texture, WriteTestPng(c.spec, { c.row })));
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(texture->ReadDataWidth(), c.spec.width);
        for (size_t x = 0; x < c.expected.size(); ++x)
        {
            const Rgba actual = TexelAt(*texture, (int)x, 0);
            // Gamma correction goes through the library's own rounding, so one step of difference
            // is allowed. The name is compared as a string because comparing the pointers would
            // not compare the text.
            if (std::string(c.name) == "gAMA")
                EXPECT_NEAR(actual.r, c.expected[x].r, 1);
            else
                EXPECT_EQ(actual, c.expected[x]) << "x " << x;
        }
    }
}

// Interlacing spreads the pixels over seven passes on an 8 x 8 grid. A size of 13 x 9 is no
// multiple of 8 either way, so the passes also end in partly filled cells.
TEST_F(ImageLoadingTest, InterlacedPngEqualsItsPlainTwin)
{
    Texture2D* plain = Make();
    Texture2D* interlaced = Make();
    ASSERT_TRUE(LoadInto(*plain, Grey8Png(13, 9, false)));
    ASSERT_TRUE(LoadInto(*interlaced, Grey8Png(13, 9, true)));
    // Equal sizes must be asserted first, or memcmp could read past the shorter buffer.
    ASSERT_EQ(plain->GetRawImageDataSize(), interlaced->GetRawImageDataSize());
    EXPECT_EQ(0, memcmp(plain->GetRawImageData(), interlaced->GetRawImageData(), (size_t)plain->GetRawImageDataSize()));
    // File row 0 is the texture's top row.
    EXPECT_EQ(TexelAt(*plain, 5, 8), (Rgba{ 80, 0, 0, 255 }));
    // Stored row 0 is file row 8, hence (5 * 16, 8 * 16, 5 * 8).
    EXPECT_EQ(TexelAt(*plain, 5, 0), (Rgba{ 80, 128, 40, 255 }));
}

TEST_F(ImageLoadingTest, JpegsLoadAsRGB24TopRowFirst)
{
    // A top half of red over a bottom half of blue, in 8-pixel blocks.
    std::vector<uint8_t> rgb(16 * 16 * 3);
    // The colours change at row 8, on a block boundary, so no 8 x 8 brightness block mixes them.
    // JPEG is lossy even at quality 100, which is why the checks below allow a difference of 3.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* p = &rgb[((size_t)y * 16 + x) * 3];
            p[0] = y < 8 ? 250 : 0, p[1] = 0, p[2] = y < 8 ? 0 : 250;
        }
    Texture2D* texture = Make();
    ASSERT_TRUE(LoadInto(*texture, WriteTestJpeg(rgb, 16, 16, 100)));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    // y 15 is the top row of the file and y 0 the bottom one, both far from the colour change.
    const Rgba top = TexelAt(*texture, 4, 15), bottom = TexelAt(*texture, 4, 0);
    EXPECT_NEAR(top.r, 250, 3);
    EXPECT_NEAR(top.b, 0, 3);
    EXPECT_NEAR(bottom.b, 250, 3);

    // A grey JPEG loads with r = g = b.
    const std::vector<uint8_t> grey =
        WriteTestJpegPixels(std::vector<uint8_t>(8 * 8, 140), 8, 8, 1, JCS_GRAYSCALE, 100);
    Texture2D* greyTexture = Make();
    ASSERT_TRUE(LoadInto(*greyTexture, grey));
    const Rgba g = TexelAt(*greyTexture, 3, 3);
    // The three channels must match exactly, since they come from one grey sample; only the level
    // itself may drift through compression.
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
    EXPECT_NEAR(g.r, 140, 2);
}

TEST_F(ImageLoadingTest, SameSizeAndFormatReuseTheImageMemory)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->ResetFormatAndSize(13, 9, kTexFormatARGB32, 0, 1, 0));
    // The address is what gets compared. The texture is set up beforehand with the size and format
    // a 13 x 9 PNG loads as, so the loader can write into the existing memory. Pointers held by
    // callers stay valid only in that case.
    const uint8_t* before = texture->GetRawImageData();
    ASSERT_TRUE(LoadInto(*texture, Grey8Png(13, 9, false)));
    EXPECT_EQ(texture->GetRawImageData(), before);
    // Another size sets the texture up again.
    ASSERT_TRUE(LoadInto(*texture, Grey8Png(4, 4, false)));
    EXPECT_EQ(texture->ReadDataWidth(), 4);
}

TEST_F(ImageLoadingTest, DxtTexturesLoadUncompressedAndRequestsToCompressAreIgnored)
{
    Texture2D* texture = Make();
    // The size already matches the file, so the format alone makes the existing memory unsuitable
    // for the decoded pixels.
    ASSERT_TRUE(texture->ResetFormatAndSize(4, 4, kTexFormatDXT1, 0, 1, 0));
    const std::vector<uint8_t> png = Grey8Png(4, 4, false);
    // The third argument asks for compression. The load succeeds and the texture still ends up as
    // ARGB32.
    EXPECT_TRUE(texture->LoadImageFromMemory(png.data(), png.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
}

TEST_F(ImageLoadingTest, NoLongerReadableKeepsOnlyTheDeviceCopy)
{
    Texture2D* texture = Make();
    const std::vector<uint8_t> png = Grey8Png(4, 4, false);
    // The last argument gives up the readable copy. Pixels must reach the device before the memory
    // is dropped, so the upload is checked together with the null data pointer.
    ASSERT_TRUE(texture->LoadImageFromMemory(png.data(), png.size(), false, true));
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_TRUE(texture->IsDeviceCopyOnly());
}

TEST_F(ImageLoadingTest, EncodedImagesDecodeTheSameWayUp)
{
    for (TextureFormat format : { kTexFormatRGB24, kTexFormatARGB32, kTexFormatRGBA32, kTexFormatAlpha8 })
    {
        SCOPED_TRACE(format);
        // Fills each stored byte from its position and its index b in the pixel. Neighbouring rows
        // differ by 70, so a flipped image fails the comparison. Sums above 255 wrap: x 4, y 2,
        // byte 0 is 160 + 140 + 1 = 301, stored as 45.
        Texture2D* source = MakeFilled(5, 3, format, false, [](int x, int y, int b) {
            return (uint8_t)(x * 40 + y * 70 + b * 20 + (b == 0 && y == 2 ? 1 : 0));
        });
        DynamicArray<uint8_t> png;
        ASSERT_TRUE(source->EncodeToPNG(png));
        Texture2D* decoded = Make();
        ASSERT_TRUE(decoded->LoadImageFromMemory(png.data(), png.size(), false, false));
        ASSERT_EQ(decoded->ReadDataHeight(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                // Alpha8 pixels carry no colour into the encoder.
                const Rgba expected = TexelAt(*source, x, y);
                // The other formats must come back exactly, as PNG is lossless. RGB24 reads with
                // alpha 255 on both sides.
                if (format == kTexFormatAlpha8)
                    EXPECT_EQ(TexelAt(*decoded, x, y).a, expected.a) << x << ", " << y;
                else
                    EXPECT_EQ(TexelAt(*decoded, x, y), expected) << x << ", " << y;
            }

        // Loss would blur this busy 5 x 3 pattern, so no texels are compared here. All four source
        // formats must load back as RGB24, because JPEG has no alpha. The texture that held the
        // PNG result is reused, so it also changes format where needed.
        DynamicArray<uint8_t> jpg;
        ASSERT_TRUE(source->EncodeToJPG(jpg, 100));
        ASSERT_TRUE(decoded->LoadImageFromMemory(jpg.data(), jpg.size(), false, false));
        EXPECT_EQ(decoded->GetTextureFormat(), kTexFormatRGB24);
    }
    // Orientation through JPEG, on blocks large enough to survive it.
    Texture2D* halves = MakeFilled(16, 16, kTexFormatRGB24, false,
                                   [](int, int y, int b) { return (uint8_t)(y >= 8 && b == 0 ? 255 : 0); });
    DynamicArray<uint8_t> jpg;
    ASSERT_TRUE(halves->EncodeToJPG(jpg, 95));
    Texture2D* decoded = Make();
    ASSERT_TRUE(decoded->LoadImageFromMemory(jpg.data(), jpg.size(), false, false));
    EXPECT_GT(TexelAt(*decoded, 8, 15).r, 240);
    EXPECT_LT(TexelAt(*decoded, 8, 0).r, 15);
}

TEST_F(ImageLoadingTest, EncodingRefusesCompressedAndEmptyTextures)
{
    Texture2D* dxt = Make();
    ASSERT_TRUE(dxt->ResetFormatAndSize(4, 4, kTexFormatDXT5, 0, 1, 0));
    // Never given a size or pixels, so it has no image to encode.
    Texture2D* empty = Make();
    struct Case
    {
        Texture2D* texture;
        const char* message;
    };
    for (const Case& c : { Case{ dxt, "Unsupported texture format" }, Case{ empty, "Unable to retrieve image reference" } })
    {
        // A fresh capture for each case keeps the count of one message tied to this call.
        LogCapture log;
        DynamicArray<uint8_t> bytes;
        EXPECT_FALSE(c.texture->EncodeToPNG(bytes));
        ASSERT_EQ(log.Messages().size(), 1u);
        // Searches for the text instead of comparing the whole message, so wording around it may
        // change.
        EXPECT_NE(log.Messages()[0].find(c.message), std::string::npos);
    }
}
} // namespace image_loading_tests
