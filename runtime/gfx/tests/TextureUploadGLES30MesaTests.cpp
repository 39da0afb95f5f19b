// The OpenGL ES 3.0 texture upload on Mesa: every accepted format samples
// back as its source data says (natively, converted, compressed or decoded),
// sRGB storage, mip skipping, regions, cube faces and volumes, and the
// format lookups of the render surfaces.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/S3TCDecoder.h"
#include "runtime/gfx/gles/GLScriptedDriver.h"
#include "runtime/gfx/gles/TextureUploadGLES30.h"
#include "runtime/gfx/tests/Gles30TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
// The seed fixes the bytes: mt19937 yields the same sequence for the same seed everywhere, so a
// failing case fails again on the same data. Each byte is the low eight bits of one draw.
std::vector<uint8_t> Random(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

// Builds the bits by hand. For 3, the value 0.375 is 0.75 * 2^-1, so the fraction is (1.5 - 1) *
// 1024 = 512, the biased exponent is -1 - 1 + 15 = 13, and the result is 0x3600. For 8 it is
// 0x3C00, which is 1.0.
uint16_t HalfOf(int eighths)
{
    // k / 8 for k in 0..8 as a half float: exact.
    if (eighths == 0)
        return 0;
    // Zero has to be gone by here: frexp gives it mantissa 0, which the formula below would turn
    // into a negative fraction.
    const float value = eighths / 8.0f;
    int exponent = 0;
    const float mantissa = std::frexp(value, &exponent); // value = mantissa * 2^exponent, mantissa in [0.5, 1)
    // Doubling moves the mantissa to [1, 2), and the leading one is dropped because a half float
    // leaves it implicit; the exponent loses 1 below for the same reason. Eighths need at most two
    // fraction bits, so the cast cuts nothing off.
    const int bits = int((mantissa * 2.0f - 1.0f) * 1024.0f);
    return uint16_t(((exponent - 1 + 15) << 10) | bits);
}

// Scales 0..maximum to 0..255, rounding to nearest: 16 of 31 is 131.6 and gives 132. Halves go
// away from zero, so 4 of 8, which is 127.5, gives 128.
uint8_t Unorm(int value, int maximum)
{
    return uint8_t(std::lround(value * 255.0 / maximum));
}

// What GL samples from a texel of a natively uploaded or converted format.
void ExpectedTexel(TextureFormat format, const uint8_t* data, int i, uint8_t out[4])
{
    const uint8_t* p;
    switch (format)
    {
    // GL samples the missing colour channels of an alpha-only texture as 0, not as 1.
    case kTexFormatAlpha8: out[0] = out[1] = out[2] = 0; out[3] = data[i]; return;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    {
        // Both 4444 formats are read alike: a little-endian 16-bit value with red in the top
        // nibble and alpha in the lowest. Multiplying by 17 repeats the nibble, so 0xF08A gives
        // 255, 0, 136, 170.
        const uint16_t v = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
        for (int c = 0; c < 4; ++c)
            out[c] = uint8_t(((v >> (12 - 4 * c)) & 15) * 17);
        return;
    }
    // A format without alpha samples with alpha 1, hence the constant 255 here and in the other
    // three-channel cases.
    case kTexFormatRGB24: p = data + 3 * i; out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; out[3] = 255; return;
    case kTexFormatRGBA32: memcpy(out, data + 4 * i, 4); return;
    // Alpha is the first byte in memory, so the colour starts at p[1].
    case kTexFormatARGB32: p = data + 4 * i; out[0] = p[1]; out[1] = p[2]; out[2] = p[3]; out[3] = p[0]; return;
    case kTexFormatARGBFloat:
        // The data is not read here. The result rests on the pattern the format test writes,
        // (texel + channel) % 9 eighths, so the two formulas must change together.
        for (int c = 0; c < 4; ++c)
            out[c] = Unorm((i + c) % 9, 8);
        return;
    case kTexFormatRGB565:
    {
        // Red has the top five bits, green the middle six, blue the low five: 0x8410 splits into
        // 16, 32, 16 and gives 132, 130, 132.
        const uint16_t v = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
        out[0] = Unorm(v >> 11, 31);
        out[1] = Unorm((v >> 5) & 63, 63);
        out[2] = Unorm(v & 31, 31);
        out[3] = 255;
        return;
    }
    case kTexFormatBGR24: p = data + 3 * i; out[0] = p[2]; out[1] = p[1]; out[2] = p[0]; out[3] = 255; return;
    // The first byte fills all three colour channels and the second is alpha, which is how GL
    // samples the luminance-alpha storage the table expects for this format.
    case kTexFormatR16: p = data + 2 * i; out[0] = out[1] = out[2] = p[0]; out[3] = p[1]; return;
    case kTexFormatBGRA32: p = data + 4 * i; out[0] = p[2]; out[1] = p[1]; out[2] = p[0]; out[3] = p[3]; return;
    default: memset(out, 0, 4); return;
    }
}

// Decides two things in the format test. kCompressed and kStorageOnly must arrive through
// glCompressedTexImage2D and the others must not; the expected pixels come from ExpectedTexel for
// kPlain and kConverted, and from Decoded for kCompressed and kDecoded.
enum class Path
{
    kPlain,
    kConverted,
    kCompressed,
    kDecoded,
    kStorageOnly // compressed formats our decoders do not read
};

struct FormatCase
{
    TextureFormat format;
    Path path;
    // What the GL call must carry. For kDecoded and kConverted it describes the pixels after the
    // conversion, not the source.
    GLint internalFormat;
};

// ETC1 expects ETC2 storage, since ETC2 decoders also read ETC1 blocks. The decoded PVRTC and ATC
// formats all end as RGBA8, even the ones without alpha. A new kPlain or kConverted row also needs
// a case in ExpectedTexel, or it is compared with zeros.
const FormatCase kFormatCases[] = {
    {kTexFormatAlpha8, Path::kPlain, GL_ALPHA},
    {kTexFormatARGB4444, Path::kPlain, GL_RGBA4},
    {kTexFormatRGB24, Path::kPlain, GL_RGB8},
    {kTexFormatRGBA32, Path::kPlain, GL_RGBA8},
    {kTexFormatARGB32, Path::kConverted, GL_RGBA8},
    {kTexFormatARGBFloat, Path::kPlain, GL_RGBA16F},
    {kTexFormatRGB565, Path::kPlain, GL_RGB565},
    {kTexFormatBGR24, Path::kConverted, GL_RGB8},
    {kTexFormatR16, Path::kPlain, GL_LUMINANCE_ALPHA},
    {kTexFormatDXT1, Path::kCompressed, 0x83F0},
    {kTexFormatDXT3, Path::kCompressed, 0x83F2},
    {kTexFormatDXT5, Path::kCompressed, 0x83F3},
    {kTexFormatRGBA4444, Path::kPlain, GL_RGBA4},
    {kTexFormatBGRA32, Path::kPlain, 0x80E1},
    {kTexFormatPVRTC_RGB2, Path::kDecoded, GL_RGBA8},
    {kTexFormatPVRTC_RGBA2, Path::kDecoded, GL_RGBA8},
    {kTexFormatPVRTC_RGB4, Path::kDecoded, GL_RGBA8},
    {kTexFormatPVRTC_RGBA4, Path::kDecoded, GL_RGBA8},
    {kTexFormatETC1, Path::kCompressed, GL_COMPRESSED_RGB8_ETC2},
    {kTexFormatATC_RGB4, Path::kDecoded, GL_RGBA8},
    {kTexFormatATC_RGBA8, Path::kDecoded, GL_RGBA8},
    {kTexFormatEAC_R, Path::kStorageOnly, GL_COMPRESSED_R11_EAC},
    {kTexFormatEAC_R_SIGNED, Path::kStorageOnly, GL_COMPRESSED_SIGNED_R11_EAC},
    {kTexFormatEAC_RG, Path::kStorageOnly, GL_COMPRESSED_RG11_EAC},
    {kTexFormatEAC_RG_SIGNED, Path::kStorageOnly, GL_COMPRESSED_SIGNED_RG11_EAC},
    {kTexFormatETC2_RGB, Path::kCompressed, GL_COMPRESSED_RGB8_ETC2},
    {kTexFormatETC2_RGBA1, Path::kCompressed, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2},
    {kTexFormatETC2_RGBA8, Path::kCompressed, GL_COMPRESSED_RGBA8_ETC2_EAC},
    {kTexFormatASTC_4x4, Path::kStorageOnly, 0x93B0},
    {kTexFormatASTC_5x5, Path::kStorageOnly, 0x93B2},
    {kTexFormatASTC_6x6, Path::kStorageOnly, 0x93B4},
    {kTexFormatASTC_8x8, Path::kStorageOnly, 0x93B7},
    {kTexFormatASTC_10x10, Path::kStorageOnly, 0x93BB},
    {kTexFormatASTC_12x12, Path::kStorageOnly, 0x93BD},
    {kTexFormatASTC_4x4_B, Path::kStorageOnly, 0x93B0},
    {kTexFormatASTC_5x5_B, Path::kStorageOnly, 0x93B2},
    {kTexFormatASTC_6x6_B, Path::kStorageOnly, 0x93B4},
    {kTexFormatASTC_8x8_B, Path::kStorageOnly, 0x93B7},
    {kTexFormatASTC_10x10_B, Path::kStorageOnly, 0x93BB},
    {kTexFormatASTC_12x12_B, Path::kStorageOnly, 0x93BD},
};

// Our decoders' RGBA32 output for a side x side image (zeros where they fail).
std::vector<uint8_t> Decoded(TextureFormat format, const std::vector<uint8_t>& data, int side)
{
    // Rounds up to whole blocks of four texels: 16 stays 16, 6 becomes 8 and 2 becomes 4.
    const int padded = (side + 3) & ~3;
    std::vector<uint8_t> scratch(size_t(padded) * padded * 4, 0);
    // ETC1 blocks are valid ETC2 RGB blocks, so one decoder serves both.
    const TextureFormat decoded = format == kTexFormatETC1 ? kTexFormatETC2_RGB : format;
    // Small levels are stored in fewer bytes than the decoders read: zeros follow.
    std::vector<uint8_t> source(data);
    // The max means the copy can grow but never lose source bytes.
    source.resize(std::max<size_t>(source.size(), size_t(DecompressionSourceByteSize(decoded, side, side))), 0);
    if (IsDXTTextureFormat(format))
        DecompressDXTImageToRGBA32(format, side, side, source.data(), padded, padded, scratch.data());
    else
        DecompressImageToRGBA32(decoded, side, side, source.data(), padded, padded, scratch.data());
    // Crops the padding away. For side 6 the scratch rows are 32 bytes long, and the first 24 of
    // each are kept.
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        memcpy(&pixels[size_t(y) * side * 4], &scratch[size_t(y) * padded * 4], size_t(side) * 4);
    return pixels;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Buffers of unequal size count as 256, more than two bytes can ever differ, so a wrong size
    // fails at any tolerance used here.
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

class TextureUploadGLES30Test : public Gles30Fixture
{
protected:
    // Uploads take the engine's texture ID, while SampleTexture and ReadColor want the GL name;
    // this leads from one to the other and is meaningful only after an upload to that ID.
    GLuint Name(int textureID) { return GLuint(TextureIdMap::Find(textureID)); }
};

TEST_F(TextureUploadGLES30Test, EveryAcceptedFormatSamplesAsItsSourceSays)
{
    const int side = 16;
    for (const FormatCase& c : kFormatCases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // A separate ID per format, so no case writes over a texture that an earlier one defined
        // in another format.
        const int textureID = 100 + c.format;
        std::vector<uint8_t> data = Random(size_t(ImageByteSizeForFormat(side, side, c.format)), c.format);
        if (c.format == kTexFormatARGBFloat)
        {
            // Random bits could be NaN, infinite or outside 0..1, which 8-bit samples cannot show.
            // The floats are replaced by eighths: texel 5 gets 5, 6, 7, 8 eighths, and texel 6
            // gets 6, 7, 8 and then 0.
            uint16_t* halves = reinterpret_cast<uint16_t*>(data.data());
            for (int i = 0; i < side * side * 4; ++i)
                halves[i] = HalfOf((i / 4 + i % 4) % 9);
        }
        LogCapture log;
        // Made anew for each format, so calls[0] is this upload's call.
        Gles30CallRecorder recorder(context.Functions());
        UploadTexture2DGLES30(textureID, 2, data.data(), side, side, c.format, 1, 0, 0);
        // One level must mean one GL call. This has to be an ASSERT because the lines below index
        // calls[0].
        ASSERT_EQ(1u, recorder.calls.size());
        const bool compressedCall = recorder.calls[0].function == "glCompressedTexImage2D";
        EXPECT_EQ(c.path == Path::kCompressed || c.path == Path::kStorageOnly, compressedCall);
        EXPECT_EQ(c.internalFormat, recorder.calls[0].internalFormat);
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
        // With no decoder to compare against, these formats are checked only for the right call,
        // the right internal format and no GL error.
        if (c.path == Path::kStorageOnly)
            continue;

        const std::vector<uint8_t> sampled = SampleTexture(Name(textureID), side, side);
        std::vector<uint8_t> expected(size_t(side) * side * 4);
        if (c.path == Path::kPlain || c.path == Path::kConverted)
            for (int i = 0; i < side * side; ++i)
                ExpectedTexel(c.format, data.data(), i, &expected[size_t(i) * 4]);
        else
            expected = Decoded(c.format, data, side);
        // DXT interpolates colours and RGB565 widens 5 and 6 bits to 8, where GL may round
        // differently from the helpers. The remaining formats must match to the bit.
        const int tolerance = IsDXTTextureFormat(c.format) ? 2 : c.format == kTexFormatRGB565 ? 1 : 0;
        EXPECT_LE(MaxDifference(expected, sampled), tolerance);
    }
}

// Uploads the same data to the same texture twice and expects the line twice, so a warning that is
// given only once per format or per texture fails here.
TEST_F(TextureUploadGLES30Test, ConversionsAndDecodingWarnOnEveryUpload)
{
    struct Case
    {
        TextureFormat format;
        // Compared with the whole captured line, so the final newline and the printed format
        // numbers are part of the expectation.
        const char* line;
    };
    const Case cases[] = {
        {kTexFormatARGB32, "WARNING: no native support for texture format 5, converting to 4!\n"},
        {kTexFormatBGR24, "WARNING: no native support for texture format 8, converting to 3!\n"},
        {kTexFormatPVRTC_RGB4, "WARNING: PVRTC compressed texture format not supported, decompressing!\n"},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> data(size_t(ImageByteSizeForFormat(8, 8, c.format)), 0x40);
        LogCapture log;
        UploadTexture2DGLES30(7, 2, data.data(), 8, 8, c.format, 1, 0, 0);
        UploadTexture2DGLES30(7, 2, data.data(), 8, 8, c.format, 1, 0, 0);
        int count = 0;
        // The comparison adds 1 for an equal line and 0 otherwise; other output does not disturb
        // the count.
        for (const CapturedConsoleLine& line : log.Lines())
            count += line.text == c.line;
        EXPECT_EQ(2, count) << c.line;
    }
}

// The first half checks the internal format chosen for each colour space, where 1 and 2 ask for
// sRGB and 3 stays linear. The second half checks that sampling really decodes the stored values.
TEST_F(TextureUploadGLES30Test, SRGBColorSpacesStoreSRGBAndSampleLinear)
{
    struct Case
    {
        TextureFormat format;
        int colorSpace;
        GLint internalFormat;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, 1, GL_SRGB8_ALPHA8},
        {kTexFormatRGB24, 2, GL_SRGB8},
        {kTexFormatRGBA32, 3, GL_RGBA8},
        {kTexFormatRGB565, 1, GL_RGB565}, // no sRGB form: the linear one
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " colour space " << c.colorSpace);
        const std::vector<uint8_t> data = Random(size_t(ImageByteSizeForFormat(8, 8, c.format)), 5);
        Gles30CallRecorder recorder(context.Functions());
        UploadTexture2DGLES30(9, 2, data.data(), 8, 8, c.format, 1, 0, c.colorSpace);
        ASSERT_EQ(1u, recorder.calls.size());
        EXPECT_EQ(c.internalFormat, recorder.calls[0].internalFormat);
    }
    const std::vector<uint8_t> data = Random(8 * 8 * 4, 6);
    // The loop left this texture as RGB565, so it is defined again as sRGB before it is sampled.
    UploadTexture2DGLES30(9, 2, data.data(), 8, 8, kTexFormatRGBA32, 1, 0, 1);
    const std::vector<uint8_t> sampled = SampleTexture(Name(9), 8, 8);
    std::vector<uint8_t> expected(data);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // sRGB storage encodes only the colour channels; alpha stays as copied from the data.
        if (i % 4 == 3)
            continue;
        const double c = data[i] / 255.0;
        // The standard sRGB decoding curve. Byte 10 is 0.039, takes the linear branch and becomes
        // 1; byte 128 is 0.502, takes the power branch and becomes 55.
        const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        expected[i] = uint8_t(std::lround(linear * 255.0));
    }
    EXPECT_LE(MaxDifference(expected, sampled), 1);
}

// A 256 x 128 chain has 9 levels. Skipping 2 leaves 7, which must be renumbered from 0: the 64 x
// 32 level becomes level 0 and the 1 x 1 level becomes level 6.
TEST_F(TextureUploadGLES30Test, SkippedLevelsAreLeftOutOfTheChain)
{
    const int mipBytes = FullMipChainByteSize(256, 128, kTexFormatRGBA32);
    const std::vector<uint8_t> data(size_t(mipBytes), 0x11);
    Gles30CallRecorder recorder(context.Functions());
    UploadTexture2DGLES30(11, 2, data.data(), 256, 128, kTexFormatRGBA32, 9, 2, 0);
    ASSERT_EQ(7u, recorder.calls.size());
    EXPECT_EQ(64, recorder.calls[0].width);
    EXPECT_EQ(32, recorder.calls[0].height);
    // The source still holds the skipped levels, so reading starts (32768 + 8192) * 4 = 163840
    // bytes in. Comparing pointers also shows that a native format is uploaded from the caller's
    // memory without a copy.
    EXPECT_EQ(data.data() + (256 * 128 + 128 * 64) * 4, recorder.calls[0].pixels);
    EXPECT_EQ(1, recorder.calls[6].width);
    EXPECT_EQ(6, recorder.calls[6].level);
    // GL must be told the shortened chain's last level, or a mipmapped texture would count as
    // incomplete.
    EXPECT_EQ(6, recorder.maxLevel);
}

// Levels decoded in software lie in a scratch padded to whole blocks: rows
// must reach GL with the padded stride, and DXT needs its own decoder.
TEST_F(TextureUploadGLES30Test, DecodedLevelsOfUnevenSizesArePixelExact)
{
    GfxCaps& caps = GetGfxCaps();
    for (TextureFormat format : {kTexFormatDXT5, kTexFormatETC2_RGB})
    {
        // Clearing the capability sends a format that the driver could take natively through the
        // software decoder.
        caps.supportsTextureFormat[format] = 0;
        // Side 6 needs two blocks each way with two columns and rows of padding; side 2 is smaller
        // than a single block.
        for (int side : {6, 2})
        {
            SCOPED_TRACE(testing::Message() << "format " << format << " side " << side);
            const std::vector<uint8_t> data = Random(size_t(ImageByteSizeForFormat(side, side, format)), side);
            LogCapture log;
            UploadTexture2DGLES30(12, 2, data.data(), side, side, format, 1, 0, 0);
            const std::vector<uint8_t> expected = Decoded(format, data, side);
            const std::vector<uint8_t> sampled = SampleTexture(Name(12), side, side);
            // No tolerance here, unlike in the format test: both sides come from the same decoders
            // and the result is stored uncompressed.
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(int(expected[i]), int(sampled[i])) << "texel " << i / 4 << " channel " << i % 4;
            for (const std::string& message : log.Messages())
                EXPECT_EQ(std::string::npos, message.find("failed")) << message;
        }
    }
}

TEST_F(TextureUploadGLES30Test, RegionsWriteOnlyTheirRectangle)
{
    struct Case
    {
        TextureFormat format;
    };
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB24})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const std::vector<uint8_t> base(size_t(ImageByteSizeForFormat(16, 16, format)), 0);
        UploadTexture2DGLES30(13, 2, base.data(), 16, 16, format, 1, 0, 0);
        // The patch is 5 texels wide on purpose: an RGB24 row is then 15 bytes, which GL's default
        // unpack alignment of 4 would read as 16 and skew the rows that follow.
        const std::vector<uint8_t> patch = Random(size_t(ImageByteSizeForFormat(5, 3, format)), 13);
        UploadTexture2DRegionGLES30(13, patch.data(), 0, 4, 2, 5, 3, format);
        const std::vector<uint8_t> sampled = SampleTexture(Name(13), 16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Outside the rectangle the zeroed base must survive; RGB24 has no alpha and reads
                // back 255.
                uint8_t expected[4] = {0, 0, 0, uint8_t(format == kTexFormatRGB24 ? 255 : 0)};
                if (x >= 4 && x < 9 && y >= 2 && y < 5)
                    ExpectedTexel(format, patch.data(), (y - 2) * 5 + (x - 4), expected);
                // Inside, the patch index counts from the rectangle's corner: texel (6, 3) is (3 -
                // 2) * 5 + (6 - 4) = 7.
                ASSERT_EQ(0, memcmp(expected, &sampled[size_t(y * 16 + x) * 4], 4)) << x << ", " << y;
            }
    }
}

TEST_F(TextureUploadGLES30Test, CubeFacesArriveInOrder)
{
    const int side = 4, faceBytes = side * side * 4;
    std::vector<uint8_t> data(size_t(faceBytes) * 6);
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < side * side; ++i)
        {
            uint8_t* texel = &data[size_t(face) * faceBytes + size_t(i) * 4];
            // Red names the face, 0 to 200 in steps of 40, and green the texel, so both swapped
            // faces and flipped rows show up.
            texel[0] = uint8_t(40 * face);
            texel[1] = uint8_t(i);
            texel[2] = 7;
            texel[3] = 255;
        }
    UploadTextureCubeGLES30(14, data.data(), faceBytes, side, kTexFormatRGBA32, 1, 0);
    for (int face = 0; face < 6; ++face)
    {
        // GL numbers the six face targets consecutively from positive X, which must match the
        // order of the faces in the data.
        const std::vector<uint8_t> read = ReadColor(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, Name(14), side, side);
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + face * faceBytes, data.begin() + (face + 1) * faceBytes), read)
            << "face " << face;
    }
}

TEST_F(TextureUploadGLES30Test, VolumesConvertSliceBySliceAndRefuseCompressedData)
{
    const int w = 4, h = 2, d = 3;
    const std::vector<uint8_t> argb = Random(size_t(w) * h * d * 4, 21);
    {
        // The inner scope ends this recorder before the second one is attached to the same
        // functions.
        Gles30CallRecorder recorder(context.Functions());
        UploadTexture3DGLES30(15, argb.data(), w, h, d, kTexFormatARGB32, 1);
        ASSERT_EQ(1u, recorder.calls.size());
        EXPECT_EQ(GLint(GL_RGBA8), recorder.calls[0].internalFormat);
        EXPECT_EQ(d, recorder.calls[0].depth);
        std::vector<uint8_t> expected(argb.size());
        for (int i = 0; i < w * h * d; ++i)
            ExpectedTexel(kTexFormatARGB32, argb.data(), i, &expected[size_t(i) * 4]);
        // Checks the bytes handed to GL instead of sampling: all three slices, 96 bytes, must be
        // reordered in the one call.
        EXPECT_EQ(expected, recorder.calls[0].bytes);
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
    }
    const std::vector<uint8_t> blocks(64, 0);
    LogCapture log;
    Gles30CallRecorder recorder(context.Functions());
    UploadTexture3DGLES30(16, blocks.data(), 4, 4, 2, kTexFormatDXT1, 1);
    EXPECT_TRUE(recorder.calls.empty());
    const std::vector<std::string> messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(std::string::npos, messages[0].find("Compressed 3D textures are not supported!"));
}

// A 0 extent still gives level 0 one texel along it: the conversion buffer
// must hold that level.
TEST_F(TextureUploadGLES30Test, ConvertedVolumesWithAZeroExtentFitTheirBuffer)
{
    const int sizes[][3] = {{0, 2, 3}, {2, 0, 3}, {2, 3, 0}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1] << " x " << size[2]);
        // The size level 0 really gets, so the source is as large as what the upload reads.
        const int w = std::max(size[0], 1), h = std::max(size[1], 1), d = std::max(size[2], 1);
        const std::vector<uint8_t> argb = Random(size_t(w) * h * d * 4, 22);
        Gles30CallRecorder recorder(context.Functions());
        UploadTexture3DGLES30(19, argb.data(), size[0], size[1], size[2], kTexFormatARGB32, 1);
        ASSERT_EQ(1u, recorder.calls.size());
        // Packs the extents into one number so that one check covers all three: 1 x 2 x 3 is
        // 1002003.
        EXPECT_EQ(w * 1000000 + h * 1000 + d,
                  recorder.calls[0].width * 1000000 + recorder.calls[0].height * 1000 + recorder.calls[0].depth);
        std::vector<uint8_t> expected(argb.size());
        for (int i = 0; i < w * h * d; ++i)
            ExpectedTexel(kTexFormatARGB32, argb.data(), i, &expected[size_t(i) * 4]);
        EXPECT_EQ(expected, recorder.calls[0].bytes);
    }
}

TEST_F(TextureUploadGLES30Test, UnassignedFormatsAndNegativeSizesGetNoStorage)
{
    const std::vector<uint8_t> data(1024, 0);
    // Values in this range name no format; the upload must stop before it reaches GL.
    for (int format = 15; format <= 29; ++format)
    {
        Gles30CallRecorder recorder(context.Functions());
        LogCapture log;
        UploadTexture2DGLES30(17, 2, data.data(), 8, 8, format, 1, 0, 0);
        EXPECT_TRUE(recorder.calls.empty()) << "format " << format;
    }
    Gles30CallRecorder recorder(context.Functions());
    LogCapture log;
    UploadTexture2DGLES30(18, 2, data.data(), -4, 8, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_TRUE(recorder.calls.empty());
    const std::vector<std::string> messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(std::string::npos, messages[0].find("Incorrect texture size! (-4 x 8)"));
}

// The device skips GL when its record already shows the texture on unit 0,
// so the upload must make unit 0 active itself.
TEST_F(TextureUploadGLES30Test, UploadsWriteTheirTextureWhateverUnitIsActive)
{
    const std::vector<uint8_t> x(4 * 4 * 4, 0x20), first(4 * 4 * 4, 0x40), second(4 * 4 * 4, 0x90);
    UploadTexture2DGLES30(20, 2, first.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0); // Y on unit 0
    UploadTexture2DGLES30(21, 2, x.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    UploadTexture2DGLES30(20, 2, first.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0); // Y back on unit 0
    device.BindTexture(kShaderStageFragment, 3, 3, 21, 2, 0.0f);                  // X on unit 3, unit 3 active
    // If this went to the active unit, texture 21 would turn to 0x90 and texture 20 would keep
    // 0x40. Both are read back below to catch either half.
    UploadTexture2DGLES30(20, 2, second.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(x, ReadColor(GL_TEXTURE_2D, Name(21), 4, 4));
    EXPECT_EQ(second, ReadColor(GL_TEXTURE_2D, Name(20), 4, 4));
}

// Needs no GL context, so it does not use the fixture: the lookups are pure mappings or ask the
// scripted driver.
TEST(TextureFormatsGLES30Test, RenderTextureAndFramebufferFormatLookups)
{
    EXPECT_EQ(0u, RenderTextureInternalFormatGLES30(1));
    EXPECT_EQ(0u, RenderTextureInternalFormatGLES30(3));
    EXPECT_EQ(uint32_t(GL_RGBA8), RenderTextureInternalFormatGLES30(25));
    EXPECT_EQ(uint32_t(GL_R32I), RenderTextureInternalFormatGLES30(19));

    struct Case
    {
        GLint red, green, blue, alpha;
        uint32_t format;
    };
    // 10, 10, 10, 2 matches no known format and must give 0.
    const Case cases[] = {{5, 6, 5, 0, GL_RGB565}, {10, 10, 10, 2, 0}, {8, 8, 8, 8, GL_RGBA8}, {4, 4, 4, 4, GL_RGBA4}};
    for (const Case& c : cases)
    {
        GLScriptedDriver driver;
        driver.SetInteger(GL_RED_BITS, c.red);
        driver.SetInteger(GL_GREEN_BITS, c.green);
        driver.SetInteger(GL_BLUE_BITS, c.blue);
        driver.SetInteger(GL_ALPHA_BITS, c.alpha);
        EXPECT_EQ(c.format, ReadFramebufferColorFormatGLES30()) << c.red << c.green << c.blue << c.alpha;
    }
    // Starting at 1 shows that the call writes both values. The second call likewise has to
    // overwrite the non-zero results of the first with zeros.
    uint32_t format = 1, type = 1;
    PixelFormatForInternalFormatGLES30(GL_RGBA16UI, format, type);
    EXPECT_EQ(uint32_t(GL_RGBA_INTEGER), format);
    EXPECT_EQ(uint32_t(GL_UNSIGNED_SHORT), type);
    PixelFormatForInternalFormatGLES30(GL_STENCIL_INDEX8, format, type);
    EXPECT_EQ(0u, format + type);
}
} // namespace
