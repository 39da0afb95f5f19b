// OpenGL ES 2.0 texture upload: the format each engine format travels as, the
// compressed sizes, and real uploads on Mesa (native, converted with the test
// blitter, decoded in software), levels past the size limit, skipped levels,
// cube faces and freeing.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/S3TCDecoder.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/GlesSurfaceTestSupport.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/gfx/tests/TestImageBlitter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A line counts once however often the text occurs in it, because each comparison adds 0 or 1. The
// text may sit anywhere in the line, so callers can pass just a fragment of the message.
int CountUploadLines(LogCapture& log, const std::string& text)
{
    int count = 0;
    for (const CapturedConsoleLine& line : log.Lines())
        count += line.text.find(text) != std::string::npos;
    return count;
}

TEST(TextureUploadFormatGLES20, ChoosesNativeFallbackOrDecodingByCapability)
{
    // A null warning means that nothing may be logged. That covers formats that upload or convert
    // without decoding, and also the ASTC row, which is decoded silently because it belongs to no
    // named family.
    struct Case
    {
        TextureFormat format;
        // Written into the capability table before the choice is made. True does not promise a
        // native upload: ARGB32 is marked supported and still travels as RGBA32.
        bool supported;
        TextureFormat upload;
        // The first flag asks for the compressed GL call, the second for software decoding. No row
        // sets both, since a decoded level is sent as plain RGBA32.
        bool compressed, decompress;
        const char* warning;
        bool error; // logged as an error: nothing can decode the format
    } cases[] = {
        {kTexFormatRGBA32, true, kTexFormatRGBA32, false, false, nullptr, false},
        {kTexFormatARGB32, true, kTexFormatRGBA32, false, false, nullptr, false}, // no GL format: converted
        {kTexFormatBGR24, false, kTexFormatRGB24, false, false, nullptr, false},
        {kTexFormatR16, false, kTexFormatAlpha8, false, false, nullptr, false},
        {kTexFormatARGBFloat, false, kTexFormatRGBA32, false, false, nullptr, false},
        {kTexFormatBGRA32, true, kTexFormatBGRA32, false, false, nullptr, false},
        {kTexFormatDXT5, true, kTexFormatDXT5, true, false, nullptr, false},
        {kTexFormatDXT1, false, kTexFormatRGBA32, false, true, "DXT", false},
        {kTexFormatPVRTC_RGBA4, false, kTexFormatRGBA32, false, true, "PVRTC", false},
        {kTexFormatETC1, false, kTexFormatRGBA32, false, true, "ETC", false},
        {kTexFormatATC_RGB4, false, kTexFormatRGBA32, false, true, "ATC", true},
        {kTexFormatATC_RGBA8, false, kTexFormatRGBA32, false, true, "ATC", true},
        {kTexFormatASTC_4x4, true, kTexFormatRGBA32, false, true, nullptr, false}, // no GL format on ES 2.0, no family
    };
    for (const Case& c : cases)
    {
        // The capability table is global, so it is reset before each row. Otherwise support
        // switched on or off for one format would still be in force for the rows after it.
        GetGfxCaps().ResetToDefaults();
        GetGfxCaps().supportsTextureFormat[c.format] = c.supported;
        LogCapture log;
        // Both outputs start as the opposite of what the row expects, so a path that forgets to
        // write one of them fails instead of passing by luck.
        bool compressed = !c.compressed, decompress = !c.decompress;
        EXPECT_EQ(c.upload, ChooseUploadFormat(c.format, compressed, decompress)) << c.format;
        EXPECT_EQ(c.compressed, compressed) << c.format;
        EXPECT_EQ(c.decompress, decompress) << c.format;
        const std::vector<CapturedConsoleLine> lines = log.Lines();
        const std::string message = c.warning ? std::string("WARNING: ") + c.warning +
                                                    " texture format is not supported, decompressing texture"
                                              : "";
        if (c.warning)
        {
            // This has to be an ASSERT, because lines[0] is read straight after and would not
            // exist if nothing had been logged.
            ASSERT_EQ(1u, lines.size()) << c.format;
            EXPECT_EQ(c.error ? kConsoleError : kConsolePlain, lines[0].type) << c.format;
            // Position 0 means the line starts with the message. Errors are held only to this
            // prefix on the console, while plain warnings must match the whole line, newline
            // included.
            EXPECT_EQ(0u, lines[0].text.find(message)) << lines[0].text;
            if (!c.error)
            {
                EXPECT_EQ(message + "\n", lines[0].text);
            }
        }
        else
            EXPECT_TRUE(lines.empty()) << c.format;
        // Messages() must hold the exact text for the error rows and stay empty for the others, so
        // a plain warning that was also reported as an error would fail here.
        EXPECT_EQ(c.error ? std::vector<std::string>{message + "\n"} : std::vector<std::string>{}, log.Messages())
            << c.format;
    }
    // Leaves the global table at its defaults, so the last row's setting does not reach later
    // tests.
    GetGfxCaps().ResetToDefaults();
}

TEST(TextureUploadFormatGLES20, CompressedLevelSizes)
{
    // Block formats round partial blocks up: DXT1 at 5 x 5 takes 2 x 2 blocks of 8 bytes, 32 in
    // all, and ETC1 at 1 x 1 still takes one 8-byte block. PVRTC has a minimum extent instead, so
    // a 4 x 4 level at 2 bits per pixel is charged as 16 x 8.
    struct Case
    {
        TextureFormat format;
        bool srgb;
        int width, height;
        // -1 says that GL has no such format. The byte count is still filled in then, as the sRGB
        // ETC1 row checks.
        int32_t internalFormat;
        int bytes;
    } cases[] = {
        {kTexFormatPVRTC_RGBA4, false, 4, 4, 0x8C02, 32}, // (4 x 8 x 8 + 7) / 8
        {kTexFormatPVRTC_RGB2, false, 4, 4, 0x8C01, 32},  // (2 x 16 x 8 + 7) / 8
        {kTexFormatPVRTC_RGB4, false, 16, 8, 0x8C00, 64},
        {kTexFormatDXT1, false, 5, 5, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 32},
        {kTexFormatDXT1, true, 4, 4, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 8},
        {kTexFormatDXT5, false, 8, 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 64},
        {kTexFormatETC1, false, 1, 1, 0x8D64, 8},
        {kTexFormatATC_RGBA8, false, 4, 4, 0x87EE, 16},
        {kTexFormatETC1, true, 4, 4, -1, 8}, // no sRGB ETC1 on ES 2.0
    };
    for (const Case& c : cases)
    {
        // No row expects 0 for either value, so an output left unwritten shows up as a mismatch.
        int32_t internalFormat = 0;
        int bytes = 0;
        CompressedImageSize(c.format, c.srgb, c.width, c.height, internalFormat, bytes);
        EXPECT_EQ(c.internalFormat, internalFormat) << c.format << " " << c.width;
        EXPECT_EQ(c.bytes, bytes) << c.format << " " << c.width;
    }
}

class TextureUploadMesaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The context is checked before an ID is requested, so a machine without OpenGL ES 2.0
        // does not get as far as using the device.
        QORTA_REQUIRE_GL_OR_SKIP(fixture.context.IsOpen(), "no OpenGL ES 2.0 context");
        textureID = fixture.device.MakeTextureID();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed or skipped, hence the second check of
        // the context. The texture may already be gone here, because the freeing test releases it
        // in its own body.
        if (fixture.context.IsOpen())
            textures.FreeDeviceTexture(textureID);
    }

    // Declared first so that it is constructed before the other members and destroyed after them;
    // the context therefore outlives the texture object that uses it.
    GlesSurfaceFixture fixture;
    TexturesGLES20 textures;
    // An engine-side ID, not a GL name. TextureIdMap::Find translates it and gives 0 while no GL
    // texture belongs to it.
    int textureID = 0;
};

// Every stored format 1-14 and 30-36 reaches GL as the GL call, internal
// format, format and type it needs; the driver accepts each.
TEST_F(TextureUploadMesaTest, EveryFormatReachesGLAsItsRowSays)
{
    // The rows below follow what the driver really offers. With an extension present the blocks
    // must go through untouched; without it the same row expects RGBA pixels.
    const bool s3tc = fixture.HasExtension("GL_EXT_texture_compression_s3tc");
    const bool etc1 = fixture.HasExtension("GL_OES_compressed_ETC1_RGB8_texture");
    const bool bgra = fixture.HasExtension("GL_EXT_texture_format_BGRA8888");
    GfxCaps& caps = GetGfxCaps();
    // The three DXT formats stand or fall with one extension, so a single flag sets them all.
    // Claiming support the driver lacks would send it blocks it rejects and leave a GL error for
    // the check at the end of each row.
    caps.supportsTextureFormat[kTexFormatDXT1] = caps.supportsTextureFormat[kTexFormatDXT3] =
        caps.supportsTextureFormat[kTexFormatDXT5] = s3tc;
    caps.supportsTextureFormat[kTexFormatETC1] = etc1;
    caps.supportsTextureFormat[kTexFormatBGRA32] = bgra;

    const char* kTex = "glTexImage2D";
    const char* kCompressed = "glCompressedTexImage2D";
    struct Case
    {
        TextureFormat format;
        bool native; // false: decoded or converted, sent as the row says
        const char* function;
        GLint internalFormat;
        // Rows that can go either way put 0 here. Sent compressed, they have no format and type to
        // compare; decoded, 0 is read as GL_RGBA and GL_UNSIGNED_BYTE.
        GLenum glFormat, type;
    } cases[] = {
        {kTexFormatAlpha8, true, kTex, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
        {kTexFormatARGB4444, true, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {kTexFormatRGB24, true, kTex, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        {kTexFormatRGBA32, true, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatARGB32, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatARGBFloat, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatRGB565, true, kTex, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {kTexFormatBGR24, false, kTex, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        {kTexFormatDXT1, s3tc, s3tc ? kCompressed : kTex, s3tc ? GLint(GL_COMPRESSED_RGB_S3TC_DXT1_EXT) : GL_RGBA, 0, 0},
        {kTexFormatDXT3, s3tc, s3tc ? kCompressed : kTex, s3tc ? GLint(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT) : GL_RGBA, 0, 0},
        {kTexFormatDXT5, s3tc, s3tc ? kCompressed : kTex, s3tc ? GLint(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT) : GL_RGBA, 0, 0},
        {kTexFormatRGBA4444, true, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {kTexFormatBGRA32, bgra, kTex, GL_RGBA, bgra ? GLenum(GL_BGRA_EXT) : GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatPVRTC_RGB2, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatPVRTC_RGBA2, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatPVRTC_RGB4, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatPVRTC_RGBA4, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatETC1, etc1, etc1 ? kCompressed : kTex, etc1 ? 0x8D64 : GL_RGBA, 0, 0},
        {kTexFormatATC_RGB4, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {kTexFormatATC_RGBA8, false, kTex, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
    };
    TestImageBlitter blitter;
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> data = RandomBytes(ImageByteSizeForFormat(8, 8, c.format), unsigned(c.format));
        LogCapture log;
        // A new recorder for each row keeps uploads[0] the upload of this row, not one left from
        // the row before.
        UploadRecorder recorder(fixture.context.Functions());
        blitter.calls.clear();
        // glGetError hands back one recorded error per call, so it is called until none is left.
        // The check at the end of the row then sees only errors raised by this upload.
        while (GL().glGetError() != GL_NO_ERROR)
        {
        }
        textures.TransferTexture2D(textureID, 2, data.data(), 8, 8, c.format, 1, 0, 0);
        ASSERT_EQ(1u, recorder.uploads.size()) << c.format;
        const RecordedUpload& upload = recorder.uploads[0];
        EXPECT_STREQ(c.function, upload.function) << c.format;
        EXPECT_EQ(c.internalFormat, upload.internalFormat) << c.format;
        EXPECT_EQ(8, upload.width) << c.format;
        if (upload.function == kTex)
        {
            EXPECT_EQ(c.glFormat ? c.glFormat : GLenum(GL_RGBA), upload.format) << c.format;
            EXPECT_EQ(c.type ? c.type : GLenum(GL_UNSIGNED_BYTE), upload.type) << c.format;
        }
        // Pointers are compared, not contents. A native format must hand the caller's own memory
        // to GL without a copy, while a converted or decoded one must come from another buffer.
        if (c.native)
            EXPECT_EQ(data.data(), upload.pixels) << c.format;
        else
            EXPECT_NE(data.data(), upload.pixels) << c.format;
        // Uncompressed conversions go through the blitter; decoded formats do not.
        const bool converted = !c.native && !IsCompressedTextureFormat(c.format);
        EXPECT_EQ(converted ? 1u : 0u, blitter.calls.size()) << c.format;
        if (converted)
        {
            // BGR24 keeps three channels and becomes RGB24; every other converted format becomes
            // RGBA32. The whole layout is compared, so a wrong channel order or pixel size fails
            // as well.
            const PixelFormatDesc expected = MakePixelFormatDesc(c.format == kTexFormatBGR24 ? kTexFormatRGB24 : kTexFormatRGBA32);
            EXPECT_EQ(0, memcmp(&expected, &blitter.calls[0].destination.layout, sizeof(expected))) << c.format;
        }
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError()) << c.format;
    }
}

// Decoded levels carry exactly the decoder's pixels: DXT in R, G, B, A order
// (no byte reversal) and PVRTC, also at the small levels of the chain.
TEST_F(TextureUploadMesaTest, DecodedLevelsHoldTheDecodersPixels)
{
    // Three levels are sent for each row. At size 8 they are 8, 4 and 2 wide, so the DXT rows end
    // on a level smaller than a 4 x 4 block.
    struct Case
    {
        TextureFormat format;
        int size;
    } cases[] = {{kTexFormatDXT5, 8}, {kTexFormatDXT1, 8}, {kTexFormatPVRTC_RGBA4, 8}, {kTexFormatPVRTC_RGB2, 16}};
    for (const Case& c : cases)
    {
        // Support is withdrawn whatever the driver offers, which forces the software decoder even
        // where the format could go up natively.
        GetGfxCaps().supportsTextureFormat[c.format] = 0;
        const int levels = 3;
        const std::vector<uint8_t> data =
            RandomBytes(FullMipChainByteSize(c.size, c.size, c.format), unsigned(c.format) * 7);
        LogCapture log;
        textures.TransferTexture2D(textureID, 2, data.data(), c.size, c.size, c.format, levels, 0, 0);
        // The warning belongs to the whole transfer: three levels are decoded and still only one
        // line may appear.
        EXPECT_EQ(1, CountUploadLines(log, "texture format is not supported, decompressing texture")) << c.format;
        EXPECT_EQ(0, CountUploadLines(log, "swapping")) << c.format;

        std::vector<uint8_t> expected(size_t(c.size) * c.size * 4);
        // The expected pixels come from calling the decoder directly on the same bytes. DXT has a
        // decoder of its own, so the reference must pick the same one as the upload.
        if (IsDXTTextureFormat(c.format))
            DecompressDXTImageToRGBA32(c.format, c.size, c.size, data.data(), c.size, c.size, expected.data());
        else
            DecompressImageToRGBA32(c.format, c.size, c.size, data.data(), c.size, c.size, expected.data());
        EXPECT_EQ(expected, fixture.ReadTexture(textureID, c.size, c.size)) << c.format;

        // A level smaller than a block is sent in rows of its own width.
        if (IsDXTTextureFormat(c.format))
        {
            // The buffer still has room for the large level, and the decoder packs a 2 x 2 result
            // into its first 2 x 2 x 4 = 16 bytes. Cutting it to 16 afterwards drops the stale
            // tail, which would otherwise break the comparison.
            DecompressDXTImageToRGBA32(c.format, 2, 2, data.data(), 2, 2, expected.data());
            expected.resize(2 * 2 * 4);
            textures.TransferTexture2D(textureID, 2, data.data(), 2, 2, c.format, 1, 0, 0);
            EXPECT_EQ(expected, fixture.ReadTexture(textureID, 2, 2)) << c.format;
        }
    }
}

TEST_F(TextureUploadMesaTest, FormatsThatCannotBeConvertedStopWithAnError)
{
    // A blitter is in place, so the refusal comes from the format itself and not from having
    // nothing to convert with.
    TestImageBlitter blitter;
    const std::vector<uint8_t> data(4 * 4 * 2, 0x40);
    LogCapture log;
    UploadRecorder recorder(fixture.context.Functions());
    textures.TransferTexture2D(textureID, 2, data.data(), 4, 4, kTexFormatR16, 1, 0, 0);
    // Stopping means before GL: no empty or half-converted level may be sent, and the reason is
    // logged once.
    EXPECT_TRUE(recorder.uploads.empty());
    EXPECT_EQ(1, CountUploadLines(log, "Format not supported: 9!"));
}

TEST_F(TextureUploadMesaTest, LevelsPastTheLimitAndSkippedLevelsAreNotUploaded)
{
    // Row four, traced: skipping one level of 8, 4, 2, 1 leaves 4 as the largest, which exceeds
    // the limit of 2 and is dropped too. Levels 2 and 1 remain, giving two uploads with a first
    // width of 2.
    struct Case
    {
        int size, mipCount, skip, maxSize;
        int firstWidth, uploads;
    } cases[] = {
        {2048, 12, 0, 1024, 1024, 11}, // the second source level becomes GL level 0
        {8, 1, 2, 4096, 8, 1},         // skipping never drops the last level
        {8, 4, 2, 4096, 2, 2},
        {8, 4, 1, 2, 2, 2},            // skipped and dropped levels add up
        {8, 4, -2, 4096, 8, 4},        // a negative skip skips nothing
    };
    for (const Case& c : cases)
    {
        GetGfxCaps().maxTextureSize = c.maxSize;
        const std::vector<uint8_t> data(FullMipChainByteSize(c.size, c.size, kTexFormatAlpha8), 0x7F);
        // Built after the limit is set and once per row, so its list holds the levels of this one
        // transfer.
        UploadRecorder recorder(fixture.context.Functions());
        textures.TransferTexture2D(textureID, 2, data.data(), c.size, c.size, kTexFormatAlpha8, c.mipCount, c.skip, 0);
        ASSERT_EQ(size_t(c.uploads), recorder.uploads.size()) << c.size << " skip " << c.skip;
        for (size_t i = 0; i < recorder.uploads.size(); ++i)
        {
            // GL levels are numbered from 0 again after a drop. Keeping the source numbers would
            // leave GL level 0 undefined and the texture incomplete.
            EXPECT_EQ(GLint(i), recorder.uploads[i].level);
            EXPECT_EQ(std::max(c.firstWidth >> i, 1), recorder.uploads[i].width);
            // Levels are dropped only from the large end, so the number dropped is also the first
            // source level. With 12 levels and 11 uploads, GL level 0 reads source level 1.
            const int sourceLevel = c.mipCount - c.uploads + int(i);
            EXPECT_EQ(data.data() + MipLevelByteOffset(c.size, c.size, kTexFormatAlpha8, sourceLevel),
                      recorder.uploads[i].pixels);
        }
    }
}

// Negative sizes are refused before a conversion or decoding buffer is sized
// from them; nothing reaches GL.
TEST_F(TextureUploadMesaTest, NegativeSizesAreRefused)
{
    TestImageBlitter blitter;
    // Makes the DXT1 rows take the decoding path, where the size of the output buffer would be
    // worked out from the negative extent.
    GetGfxCaps().supportsTextureFormat[kTexFormatDXT1] = 0;
    const std::vector<uint8_t> base(16 * 4, 0);
    // A valid texture is uploaded first so that the region row has something to write into. The
    // recorders are created later and do not see this upload.
    textures.TransferTexture2D(textureID, 2, base.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    const std::vector<uint8_t> data(4096, 0x33);
    enum Kind
    {
        k2D,
        kCube,
        kRegion
    };
    struct Case
    {
        Kind kind;
        TextureFormat format;
        int width, height;
    } cases[] = {
        {k2D, kTexFormatARGB32, -4, 4},    // converted
        {k2D, kTexFormatDXT1, 4, -4},      // decoded
        {kCube, kTexFormatARGB32, -4, -4}, // converted, every face
        {kCube, kTexFormatDXT1, -8, -8},   // decoded
        {kRegion, kTexFormatARGB32, -2, 2},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        UploadRecorder recorder(fixture.context.Functions());
        if (c.kind == k2D)
            textures.TransferTexture2D(textureID, 2, data.data(), c.width, c.height, c.format, 3, 0, 0);
        else if (c.kind == kCube)
            textures.TransferTextureCube(textureID, data.data(), 64, c.width, c.format, 2, 0);
        else
            textures.TransferTexture2DRegion(textureID, data.data(), 0, 0, 0, c.width, c.height, c.format, 0);
        EXPECT_TRUE(recorder.uploads.empty()) << c.kind << " " << c.format;
        EXPECT_EQ(1, CountUploadLines(log, "Incorrect texture size!")) << c.kind << " " << c.format;
    }
}

TEST_F(TextureUploadMesaTest, OnlyTwoDimensionalTexturesAreTakenBy2DUploads)
{
    const uint8_t data[64] = {};
    LogCapture log;
    textures.TransferTexture2D(textureID, 3, data, 4, 4, kTexFormatRGBA32, 1, 0, 0);
    // The refusal comes before a GL texture is created for the ID, so a wrong dimension leaves no
    // entry behind.
    EXPECT_EQ(0, TextureIdMap::Find(textureID));
    EXPECT_EQ(1, CountUploadLines(log, "Incorrect texture dimension! (dimension = 3)"));
    textures.TransferTexture3D();
    EXPECT_EQ(1, CountUploadLines(log, "3D textures are not supported by OpenGLES!"));
}

// Level 0 reaches GL at the size given, a 0 extent included, and takes no
// source bytes then; only the levels after it are held at 1, and a converted
// level 1 then needs more room than level 0 did.
TEST_F(TextureUploadMesaTest, ZeroExtentsStayZeroAtLevelZero)
{
    const std::vector<uint8_t> data(512, 0x11);
    // GL ties a texture name to the target it is first bound to, so the cube uploads cannot share
    // the 2D texture's ID.
    const int cubeID = fixture.device.MakeTextureID();
    RegisterImageBlitter();
    UploadRecorder recorder(fixture.context.Functions());
    textures.TransferTexture2D(textureID, 2, data.data(), 0, 8, kTexFormatRGBA32, 2, 0, 0);
    textures.TransferTextureCube(cubeID, data.data(), 64, 0, kTexFormatRGBA32, 2, 0);
    // TearDown frees only textureID, so this one has to be released here.
    textures.FreeDeviceTexture(cubeID);
    textures.TransferTexture2D(textureID, 2, data.data(), 0, 8, kTexFormatARGB32, 2, 0, 0);
    // Unregistered before the first assertion, because a failing ASSERT returns at once and would
    // leave the blitter in place for later tests.
    Registered<ImageBlitterSlots>() = {};
    struct Expected
    {
        GLsizei width, height;
        // Every offset is 0: an empty level 0 takes no source bytes, so level 1 starts at the same
        // address.
        int offset;
    } expected[] = {{0, 8, 0}, {1, 4, 0}, {0, 0, 0}, {1, 1, 0}};
    // Two levels of the 2D texture, six cube faces of two levels, then two converted levels.
    ASSERT_EQ(2u + 12u + 2u, recorder.uploads.size());
    // Covers the 2D pair and the first cube face. The size-0 cube goes from 0 x 0 to 1 x 1, as 0 x
    // 8 goes to 1 x 4.
    for (size_t i = 0; i < 4; ++i)
    {
        const RecordedUpload& upload = recorder.uploads[i];
        EXPECT_EQ(expected[i].width, upload.width) << i;
        EXPECT_EQ(expected[i].height, upload.height) << i;
        EXPECT_EQ(data.data() + expected[i].offset, upload.pixels) << i;
    }
    // Index 15 is 2 + 12 + 1, the second converted level. Its 1 x 4 pixels need 16 bytes where
    // level 0 needed none, so a buffer sized from level 0 alone would be too small.
    const RecordedUpload& converted = recorder.uploads[15];
    EXPECT_EQ(1, converted.width);
    EXPECT_EQ(4, converted.height);
}

TEST_F(TextureUploadMesaTest, CubeFacesTakeTheirLevelsInOrder)
{
    // One face holds 16 + 4 + 1 pixels of 4 bytes, 84 in all, and the faces lie one after another
    // at that stride.
    const int faceBytes = FullMipChainByteSize(4, 4, kTexFormatRGBA32);
    std::vector<uint8_t> data(size_t(faceBytes) * 6);
    for (int face = 0; face < 6; ++face)
        std::fill(data.begin() + face * faceBytes, data.begin() + (face + 1) * faceBytes, uint8_t(40 * face));
    UploadRecorder recorder(fixture.context.Functions());
    textures.TransferTextureCube(textureID, data.data(), faceBytes, 4, kTexFormatRGBA32, 3, 0);
    ASSERT_EQ(18u, recorder.uploads.size());
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level)
        {
            // All levels of a face are sent before the next face starts, so face 2, level 1 is
            // upload 7.
            const RecordedUpload& upload = recorder.uploads[face * 3 + level];
            EXPECT_EQ(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), upload.target);
            EXPECT_EQ(level, upload.level);
            EXPECT_EQ(4 >> level, upload.width);
            EXPECT_EQ(data.data() + face * faceBytes + MipLevelByteOffset(4, 4, kTexFormatRGBA32, level), upload.pixels);
        }
    // Negative Z is the last of the six targets, so reading back 200 shows that the sixth face's
    // bytes landed there.
    EXPECT_EQ(40 * 5, fixture.ReadTexture(textureID, 4, 4, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)[0]);
}

TEST_F(TextureUploadMesaTest, RegionsGoToTheirRectangleConvertedWhenNeeded)
{
    const std::vector<uint8_t> base(16 * 4, 0);
    textures.TransferTexture2D(textureID, 2, base.data(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    const uint8_t red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    TestImageBlitter blitter;
    UploadRecorder recorder(fixture.context.Functions());
    textures.TransferTexture2DRegion(textureID, red, 0, 1, 2, 2, 2, kTexFormatRGBA32, 0);
    textures.TransferTexture2DRegion(textureID, red, 0, 0, 0, 2, 2, kTexFormatARGB32, 0);
    ASSERT_EQ(2u, recorder.uploads.size());
    // For a region the recorder packs the position into this field, x above the low 16 bits and y
    // in them, so this stands for x = 1, y = 2.
    EXPECT_EQ(1 * 65536 + 2, recorder.uploads[0].internalFormat); // x, y
    EXPECT_EQ(static_cast<const void*>(red), recorder.uploads[0].pixels);
    EXPECT_NE(static_cast<const void*>(red), recorder.uploads[1].pixels);
    // Two regions were sent but only the ARGB32 one was converted; the RGBA32 one went up from the
    // caller's array.
    EXPECT_EQ(1u, blitter.calls.size());
    const std::vector<uint8_t> pixels = fixture.ReadTexture(textureID, 4, 4);
    // The first pixel is column 1, row 2, the corner of the first region. The second is one row
    // above that region, so its red must still be 0.
    EXPECT_EQ(255, pixels[(2 * 4 + 1) * 4]);
    EXPECT_EQ(0, pixels[(1 * 4 + 1) * 4]);
}

TEST_F(TextureUploadMesaTest, FreeingResetsTheUnitsThatHoldTheTexture)
{
    DeviceStateGLES state;
    const uint8_t data[64] = {};
    textures.TransferTexture2D(textureID, 2, data, 4, 4, kTexFormatRGBA32, 1, 0, 0);
    const int32_t name = int32_t(TextureIdMap::Find(textureID));
    ASSERT_NE(0, name);
    state.textureUnits[3].boundTextureId = name;
    // A unit holding some other texture, to show that freeing clears only the units whose name
    // matches.
    state.textureUnits[2].boundTextureId = name + 100;
    textures.FreeDeviceTexture(textureID);
    EXPECT_EQ(0, TextureIdMap::Find(textureID));
    // GL may hand a deleted name out again. If the unit still remembered it, a new texture with
    // that name would look already bound and its bind could be skipped.
    EXPECT_EQ(-1, state.textureUnits[3].boundTextureId);
    EXPECT_EQ(name + 100, state.textureUnits[2].boundTextureId);
    textures.FreeDeviceTexture(textureID); // nothing left to free
}

TEST_F(TextureUploadMesaTest, TheUploadStallWaitsOnceAFrameForTexturesThatExist)
{
    GetGfxCaps().uploadStallWorkaround = 1;
    const uint8_t data[64] = {};
    UploadRecorder recorder(fixture.context.Functions());
    textures.TransferTexture2D(textureID, 2, data, 4, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(0, recorder.finishes); // a new texture has nothing in flight
    // The texture exists by now, so this upload could have waited. It does not, because the first
    // upload used up the frame's one chance even though it had nothing to wait for.
    textures.TransferTexture2D(textureID, 2, data, 4, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(0, recorder.finishes); // the frame's wait is spent
    // Closing the frame allows one wait again, and the next upload to the existing texture takes
    // it.
    textures.OnCloseFrame();
    textures.TransferTexture2D(textureID, 2, data, 4, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(1, recorder.finishes);
}
} // namespace

namespace
{
// ETC1 decoded in software (through the ETC2 decoder, whose RGB blocks include
// ETC1's) matches what Mesa samples from the same blocks uploaded natively.
TEST_F(TextureUploadMesaTest, DecodedETC1MatchesTheDriversOwnDecoding)
{
    // The driver's own decoding is the reference here, so without the extension there is nothing
    // to compare against.
    QORTA_REQUIRE_GL_OR_SKIP(fixture.HasExtension("GL_OES_compressed_ETC1_RGB8_texture"), "Mesa offers no ETC1 here");
    std::vector<uint8_t> data = RandomBytes(ImageByteSizeForFormat(8, 8, kTexFormatETC1), 34);
    // Valid ETC1: a differential block's deltas never leave the 5-bit range
    // (ETC2 reads such blocks as its own extra modes).
    for (size_t block = 0; block < data.size(); block += 8)
        if (data[block + 3] & 2)
            for (int channel = 0; channel < 3; ++channel)
                data[block + channel] &= 0xF8;
    GetGfxCaps().supportsTextureFormat[kTexFormatETC1] = 1;
    textures.TransferTexture2D(textureID, 2, data.data(), 8, 8, kTexFormatETC1, 1, 0, 0);
    // Both results are sampled by drawing, since a compressed texture cannot be attached to a
    // framebuffer and read back in ES 2.0.
    const std::vector<uint8_t> native = fixture.SampleTexture(textureID, 8, 8);

    GetGfxCaps().supportsTextureFormat[kTexFormatETC1] = 0;
    LogCapture log;
    textures.TransferTexture2D(textureID, 2, data.data(), 8, 8, kTexFormatETC1, 1, 0, 0);
    // Proves that the second upload really was decoded in software; without this the last
    // comparison could be the driver against itself.
    EXPECT_EQ(1, CountUploadLines(log, "WARNING: ETC texture format is not supported"));
    EXPECT_EQ(native, fixture.SampleTexture(textureID, 8, 8));
}
} // namespace
