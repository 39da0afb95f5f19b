/*
 * Uploads 2D, cube, 3D and region data to OpenGL ES 3.0 and answers format lookups for textures,
 * render targets and depth buffers. A format's table row has a kind, which ChoosePath combines
 * with the driver's capabilities into an upload path. StartUpload then refuses bad input or makes
 * and binds the texture, and RunLevels calls the level loop for that path, which returns the bytes
 * it counted. The entry points finish by limiting the mip range and recording those bytes. The 3D
 * and region uploads read the table row themselves. The id map and the memory records are those of
 * the ES 2.0 upload.
 */
#include "runtime/gfx/gles/TextureUploadGLES30.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/TextureUploadCommonGLES.h"
#include "runtime/gfx/gles/TextureUploadGLES20.h"

#include <limits>
#include <memory>

namespace
{
const uint32_t kGLBGRA = 0x80E1;
const uint32_t kGLAlpha = 0x1906;
const uint32_t kGLLuminanceAlpha = 0x190A;

// These three builders fill only the fields their kind uses and leave the others 0. A reader must
// therefore check the kind first: pixelFormat means nothing in a compressed row, and convertTo
// means nothing outside a converted one.
constexpr TextureFormatInfoGLES30 Native(uint32_t internalFormat, uint32_t srgb, uint32_t format, uint32_t type)
{
    return {kUploadNativeGLES30, internalFormat, srgb, format, type, 0};
}
constexpr TextureFormatInfoGLES30 Compressed(uint32_t internalFormat, uint32_t srgb = 0)
{
    return {kUploadCompressedGLES30, internalFormat, srgb, 0, 0, 0};
}
constexpr TextureFormatInfoGLES30 Converted(int to)
{
    return {kUploadConvertedGLES30, 0, 0, 0, 0, to};
}

// Rows that the constructor does not assign stay all zero, the same as the row returned for an id
// outside the table.
struct FormatTable
{
    TextureFormatInfoGLES30 rows[kTexFormatCount] = {};
    FormatTable()
    {
        // An unsized format: GL ES wants the internal format and the pixel format to be the same
        // value here, unlike the sized formats around it.
        rows[kTexFormatAlpha8] = Native(kGLAlpha, 0, kGLAlpha, GL_UNSIGNED_BYTE);
        rows[kTexFormatARGB4444] = Native(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        rows[kTexFormatRGB24] = Native(GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE);
        rows[kTexFormatRGBA32] = Native(GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
        rows[kTexFormatARGB32] = Converted(kTexFormatRGBA32);
        rows[kTexFormatARGBFloat] = Native(GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT);
        rows[kTexFormatRGB565] = Native(GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        rows[kTexFormatBGR24] = Converted(kTexFormatRGB24);
        // Two bytes per texel are sent as two 8-bit channels. On a little-endian machine the value
        // 0x1234 arrives with 0x34 in luminance and 0x12 in alpha, so a shader has to put it
        // together again.
        rows[kTexFormatR16] = Native(kGLLuminanceAlpha, 0, kGLLuminanceAlpha, GL_UNSIGNED_BYTE);
        rows[kTexFormatDXT1] = Compressed(0x83F0, 0x8C4C);
        rows[kTexFormatDXT3] = Compressed(0x83F2, 0x8C4E);
        rows[kTexFormatDXT5] = Compressed(0x83F3, 0x8C4F);
        rows[kTexFormatRGBA4444] = Native(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        rows[kTexFormatBGRA32] = Native(kGLBGRA, 0, kGLBGRA, GL_UNSIGNED_BYTE);
        rows[kTexFormatPVRTC_RGB2] = Compressed(0x8C01);
        rows[kTexFormatPVRTC_RGBA2] = Compressed(0x8C03);
        rows[kTexFormatPVRTC_RGB4] = Compressed(0x8C00);
        rows[kTexFormatPVRTC_RGBA4] = Compressed(0x8C02);
        // ETC1 data decodes as ETC2 RGB, its superset.
        rows[kTexFormatETC1] = Compressed(GL_COMPRESSED_RGB8_ETC2);
        rows[kTexFormatATC_RGB4] = Compressed(0x8C92);
        rows[kTexFormatATC_RGBA8] = Compressed(0x87EE);
        rows[kTexFormatEAC_R] = Compressed(GL_COMPRESSED_R11_EAC);
        rows[kTexFormatEAC_R_SIGNED] = Compressed(GL_COMPRESSED_SIGNED_R11_EAC);
        rows[kTexFormatEAC_RG] = Compressed(GL_COMPRESSED_RG11_EAC);
        rows[kTexFormatEAC_RG_SIGNED] = Compressed(GL_COMPRESSED_SIGNED_RG11_EAC);
        rows[kTexFormatETC2_RGB] = Compressed(GL_COMPRESSED_RGB8_ETC2);
        rows[kTexFormatETC2_RGBA1] = Compressed(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2);
        rows[kTexFormatETC2_RGBA8] = Compressed(GL_COMPRESSED_RGBA8_ETC2_EAC);
        const uint32_t astc[6] = {0x93B0, 0x93B2, 0x93B4, 0x93B7, 0x93BB, 0x93BD};
        // Relies on the six block sizes being consecutive in the format enum, in the order of the
        // array, in both groups. With i = 2, kTexFormatASTC_4x4 + 2 and kTexFormatASTC_4x4_B + 2
        // both get 0x93B4.
        for (int i = 0; i < 6; ++i)
        {
            rows[kTexFormatASTC_4x4 + i] = Compressed(astc[i]);
            rows[kTexFormatASTC_4x4_B + i] = Compressed(astc[i]);
        }
    }
};

const char kConvertWarning[] = "WARNING: no native support for texture format %d, converting to %d!\n";

// A path differs from a row's kind in that it also depends on the driver: a compressed row leads
// to kCompressed or to kDecompressed.
enum class UploadPath
{
    kNone,
    kPlain,
    kCompressed,
    kDecompressed,
    kConverted
};

// The path of a 2D or cube upload, with the warning it prints every time.
UploadPath ChoosePath(TextureFormat format)
{
    const TextureFormatInfoGLES30& row = TextureFormatTableGLES30(format);
    switch (row.kind)
    {
    case kUploadCompressedGLES30:
        if (!GetGfxCaps().supportsTextureFormat[format])
        {
            PrintConsole("WARNING: %s compressed texture format not supported, decompressing!\n",
                         CompressedFormatFamilyName(format));
            return UploadPath::kDecompressed;
        }
        return UploadPath::kCompressed;
    case kUploadConvertedGLES30:
        PrintConsole(kConvertWarning, int(format), int(row.convertTo));
        return UploadPath::kConverted;
    case kUploadNativeGLES30: return UploadPath::kPlain;
    default: return UploadPath::kNone;
    }
}

// What every upload starts with: refuse what cannot be sent, make the GL
// texture, and bind it on unit 0 through the device so its binding cache
// stays right. Unit 0 is made active first: the device skips GL when its
// cache already shows the texture there, whatever unit is active.
bool StartUpload(int textureID, int dimension, TextureFormat format, int width, int height)
{
    // Both refusals come before the texture is made, so a failed upload adds no GL name to the id
    // map.
    if (RefuseNegativeTextureSize(width, height))
        return false;
    if (TextureFormatTableGLES30(format).kind == kUploadNoneGLES30)
    {
        PrintConsoleError(kTextureFormatNotSupported, unsigned(format));
        return false;
    }
    EnsureGLTextureGLES20(textureID);
    SelectActiveTextureUnit(0);
    RenderThreadGfxDevice().BindTexture(kShaderStageFragment, 0, 0, textureID, dimension,
                                        std::numeric_limits<float>::infinity());
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return true;
}

uint32_t InternalFormat(const TextureFormatInfoGLES30& row, bool srgb)
{
    // A format without an sRGB variant quietly falls back to its linear one: RGB565 has 0 in that
    // column and stays GL_RGB565 for sRGB data too.
    return srgb && row.srgbInternalFormat != 0 ? row.srgbInternalFormat : row.internalFormat;
}

// Adding 3 and clearing the two low bits gives the next multiple of 4: 1 becomes 4, 4 stays 4, 5
// becomes 8 and 0 stays 0.
int RoundUp4(int value)
{
    return (value + 3) & ~3;
}

// All four loops take level 0 at the given size and return the bytes to record for the texture, so
// the callers need not know which path ran.
int RunLevels(UploadPath path, uint32_t target, TextureFormat format, bool srgb, int width, int height,
              int levelCount, const uint8_t* data)
{
    switch (path)
    {
    case UploadPath::kPlain: return UploadLevelsPlainGLES30(target, format, srgb, width, height, levelCount, data);
    case UploadPath::kCompressed:
        return UploadLevelsCompressedGLES30(target, format, srgb, width, height, levelCount, data);
    case UploadPath::kDecompressed:
        return UploadLevelsDecompressedGLES30(target, format, srgb, width, height, levelCount, data);
    case UploadPath::kConverted:
        return UploadLevelsConvertedGLES30(target, format, TextureFormatTableGLES30(format).convertTo, srgb, width,
                                           height, levelCount, data);
    default: return 0;
    }
}

void RecordTextureBytes(int textureID, int bytes)
{
    // A repeated upload of the same id already has a record, which must go before the new size is
    // entered.
    ForgetTextureMemoryGLES20(textureID);
    RecordTextureMemoryGLES20(textureID, bytes);
}
} // namespace

// Never fails: an id outside the table gets the empty row, so callers can read the kind without a
// range check of their own.
const TextureFormatInfoGLES30& TextureFormatTableGLES30(TextureFormat format)
{
    static const FormatTable table;
    static const TextureFormatInfoGLES30 none = {};
    if (format < 0 || format >= kTexFormatCount)
        return none;
    return table.rows[format];
}

// The text goes into the warnings only. The range tests rely on the ids of each family lying next
// to each other in the format enum.
const char* CompressedFormatFamilyName(TextureFormat format)
{
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        return "PVRTC";
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return "DXT";
    if (format == kTexFormatETC1)
        return "ETC1";
    if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        return "ATC";
    if (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED)
        return "EAC";
    if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
        return "ETC2";
    return "UNKNOWN";
}

// The argument is an index into the table: 2 gives GL_RGBA16F, and the zeros at 1 and 3 mark
// formats without a colour format here. Anything from 20 up gives GL_RGBA8, and so does a negative
// number, which becomes large as unsigned.
uint32_t RenderTextureInternalFormatGLES30(uint32_t renderTextureFormat)
{
    static const uint32_t kFormats[20] = {
        GL_RGBA8,  0,          GL_RGBA16F, 0,        GL_RGB565, GL_RGBA4, GL_RGB5_A1, GL_RGBA8,
        GL_RGB10_A2, GL_R11F_G11F_B10F, GL_RGBA8, GL_RGBA32F, GL_RG32F, GL_RG16F, GL_R32F, GL_R16F,
        GL_R8,     GL_RGBA32I, GL_RG32I,   GL_R32I,
    };
    return renderTextureFormat < 20 ? kFormats[renderTextureFormat] : GL_RGBA8;
}

// The result 0 means that there is no depth format, which is also the answer for depthFormat 0.
uint32_t DepthInternalFormatGLES30(int depthFormat)
{
    switch (depthFormat)
    {
    case 1: return GL_DEPTH_COMPONENT16;
    case 2: return GL_DEPTH_COMPONENT24;
    default: return 0;
    }
}

uint32_t DepthStencilInternalFormatGLES30(int depthFormat)
{
    switch (depthFormat)
    {
    // Without depth bits only a stencil buffer is left.
    case 0: return GL_STENCIL_INDEX8;
    // Both depth sizes share one format, because OpenGL ES 3.0 has no packed format of 16-bit
    // depth with stencil.
    case 1:
    case 2: return GL_DEPTH24_STENCIL8;
    default: return 0;
    }
}

// Gives a pixel format and type that GL ES 3.0 accepts together with a sized internal format. Both
// outputs are always written; 0 in both tells the caller that the format is not listed, as with
// GL_STENCIL_INDEX8.
void PixelFormatForInternalFormatGLES30(uint32_t internalFormat, uint32_t& pixelFormat, uint32_t& pixelType)
{
    struct Entry
    {
        uint32_t internalFormat, format, type;
    };
    // Integer formats need the _INTEGER pixel formats: GL rejects GL_RGBA for GL_RGBA8UI, although
    // the bytes would look the same.
    static const Entry kEntries[] = {
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_R8_SNORM, GL_RED, GL_BYTE},
        {GL_RG8_SNORM, GL_RG, GL_BYTE},
        {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
        {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
        {GL_R8I, GL_RED_INTEGER, GL_BYTE},
        {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
        {GL_R16I, GL_RED_INTEGER, GL_SHORT},
        {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
        {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
        {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
        {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RG32I, GL_RG_INTEGER, GL_INT},
        {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
        {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
        {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
        {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
        {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
        {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    };
    for (const Entry& entry : kEntries)
    {
        if (entry.internalFormat == internalFormat)
        {
            pixelFormat = entry.format;
            pixelType = entry.type;
            return;
        }
    }
    pixelFormat = 0;
    pixelType = 0;
}

// Works out the colour format of the bound framebuffer from its channel sizes, since GL reports
// only bit counts for it.
uint32_t ReadFramebufferColorFormatGLES30()
{
    // Set to 0 beforehand because a failing glGetIntegerv leaves its output unchanged.
    GLint red = 0, green = 0, blue = 0, alpha = 0;
    GL().glGetIntegerv(GL_RED_BITS, &red);
    GL().glGetIntegerv(GL_GREEN_BITS, &green);
    GL().glGetIntegerv(GL_BLUE_BITS, &blue);
    GL().glGetIntegerv(GL_ALPHA_BITS, &alpha);
    // One byte per channel, red highest, so that a single switch can compare all four. Sizes of 5,
    // 6, 5 and 0 give 0x05060500, which is GL_RGB565; a combination not listed, such as 10, 10, 10
    // and 2, gives 0.
    const uint32_t bits = uint32_t(red) << 24 | uint32_t(green) << 16 | uint32_t(blue) << 8 | uint32_t(alpha);
    switch (bits)
    {
    case 0x04040404: return GL_RGBA4;
    case 0x05050501: return GL_RGB5_A1;
    case 0x05060500: return GL_RGB565;
    case 0x08080800: return GL_RGB8;
    case 0x08080808: return GL_RGBA8;
    default: return 0;
    }
}

// GL reads straight from the caller's data, with no copy in between. For RGBA32 at 4 x 2 with 3
// levels, the walk goes through 4 x 2, 2 x 1 and 1 x 1 and returns 32 + 8 + 4 = 44 bytes.
int UploadLevelsPlainGLES30(uint32_t target, TextureFormat format, bool srgb, int width, int height, int levelCount,
                            const uint8_t* data)
{
    const TextureFormatInfoGLES30& row = TextureFormatTableGLES30(format);
    const uint32_t internalFormat = InternalFormat(row, srgb);
    int total = 0;
    for (TextureLevelWalk walk(data, width, height, format); walk.Level() < levelCount; walk.Next())
    {
        GL().glTexImage2D(target, walk.Level(), GLint(internalFormat), walk.Width(), walk.Height(), 0, row.pixelFormat,
                          row.pixelType, walk.Data());
        total += walk.ByteSize();
    }
    return total;
}

int UploadLevelsCompressedGLES30(uint32_t target, TextureFormat format, bool srgb, int width, int height,
                                 int levelCount, const uint8_t* data)
{
    const uint32_t internalFormat = InternalFormat(TextureFormatTableGLES30(format), srgb);
    int total = 0;
    for (TextureLevelWalk walk(data, width, height, format); walk.Level() < levelCount; walk.Next())
    {
        // GL rejects the call unless the byte size is exactly right for the format and extent. The
        // same ByteSize also moves the walk on, so a wrong value would spoil every later level as
        // well.
        GL().glCompressedTexImage2D(target, walk.Level(), internalFormat, walk.Width(), walk.Height(), 0,
                                    walk.ByteSize(), walk.Data());
        total += walk.ByteSize();
    }
    return total;
}

// Sends RGBA32 pixels in place of the blocks, so the pixel format and type are fixed and only the
// sRGB choice varies.
int UploadLevelsDecompressedGLES30(uint32_t target, TextureFormat format, bool srgb, int width, int height,
                                   int levelCount, const uint8_t* data)
{
    const GLint internalFormat = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    // One scratch serves all levels and is sized for level 0, the largest. Sides are rounded up
    // because blocks are decoded whole: a 6 x 6 image needs 8 x 8 x 4 = 256 bytes. The extent is
    // raised to 1 first, so a 0 side still gets 4 pixels.
    const size_t scratchBytes =
        size_t(RoundUp4(TextureLevelExtent(width, 0))) * size_t(RoundUp4(TextureLevelExtent(height, 0))) * 4;
    std::unique_ptr<uint8_t[]> scratch(new uint8_t[scratchBytes]());
    int total = 0;
    for (TextureLevelWalk walk(data, width, height, format); walk.Level() < levelCount; walk.Next())
    {
        const int paddedWidth = RoundUp4(walk.Width()), paddedHeight = RoundUp4(walk.Height());
        // A failed level is logged and the loop goes on, so the level still gets its storage in GL
        // and the chain has no gap.
        if (!DecodeTextureImageRGBA32(format, walk.Data(), walk.ByteSize(), walk.Width(), walk.Height(), paddedWidth,
                                      paddedHeight, scratch.get()))
            LogStringFormat(kLogModeError, 0, "Decompressing level %d failed!", walk.Level());
        // The decoded rows lie paddedWidth pixels apart in the scratch.
        GL().glPixelStorei(GL_UNPACK_ROW_LENGTH, paddedWidth);
        GL().glTexImage2D(target, walk.Level(), internalFormat, walk.Width(), walk.Height(), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, scratch.get());
        // Row length is state of the context, not of the call. Left set, it would make the next
        // upload step through its rows with this width.
        GL().glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // The padded size is counted, so a 1 x 1 level adds 64 bytes.
        total += paddedWidth * paddedHeight * 4;
    }
    return total;
}

int UploadLevelsConvertedGLES30(uint32_t target, TextureFormat sourceFormat, TextureFormat targetFormat, bool srgb,
                                int width, int height, int levelCount, const uint8_t* data)
{
    // The row of the target format, because GL receives the converted pixels; the source format
    // matters only for the walk and the conversion.
    const TextureFormatInfoGLES30& row = TextureFormatTableGLES30(targetFormat);
    const uint32_t internalFormat = InternalFormat(row, srgb);
    // Sized for level 0 in the target format, which may need more bytes per pixel than the source.
    // Later levels are no larger and reuse the block.
    const size_t scratchBytes = size_t(std::max(ImageByteSizeForFormat(TextureLevelExtent(width, 0),
                                                                       TextureLevelExtent(height, 0), targetFormat),
                                                1));
    std::unique_ptr<uint8_t[]> scratch(new uint8_t[scratchBytes]());
    int total = 0;
    for (TextureLevelWalk walk(data, width, height, sourceFormat); walk.Level() < levelCount; walk.Next())
    {
        ConvertTextureImage(sourceFormat, walk.Data(), targetFormat, walk.Width(), walk.Height(), scratch.get());
        GL().glTexImage2D(target, walk.Level(), GLint(internalFormat), walk.Width(), walk.Height(), 0, row.pixelFormat,
                          row.pixelType, scratch.get());
        total += TextureRowBytes(walk.Width(), targetFormat) * walk.Height();
    }
    return total;
}

void UploadTexture2DGLES30(int textureID, int dimension, const uint8_t* data, int width, int height,
                           TextureFormat format, int mipCount, int skipLevels, int colorSpace)
{
    // Chosen before StartUpload, so a conversion or decoding warning is printed even if the upload
    // is then refused.
    const UploadPath path = ChoosePath(format);
    if (!StartUpload(textureID, dimension, format, width, height))
        return;
    // At least one level stays: skipping the whole chain would leave no storage.
    const int skip = mipCount > 0 ? std::clamp(skipLevels, 0, mipCount - 1) : 0;
    // Only moves the data pointer and the extent past the skipped levels. The level loop starts a
    // walk of its own there and numbers from 0: 1024 x 512 with 11 levels and a skip of 2 is sent
    // as 256 x 128 with 9 levels, GL levels 0 to 8.
    TextureLevelWalk walk(data, width, height, format);
    while (walk.Level() < skip)
        walk.Next();
    const int levelCount = mipCount - skip;
    // One comparison accepts 1 and 2 only: they become 0 and 1, while 0 wraps around to 4294967295
    // and fails.
    const bool srgb = uint32_t(colorSpace - 1) < 2u;
    const int bytes =
        RunLevels(path, GL_TEXTURE_2D, format, srgb, walk.Width(), walk.Height(), levelCount, walk.Data());
    // GL's default maximum level is 1000. Without this limit, a chain that stops before 1 x 1
    // would count as incomplete and could not be sampled with mipmaps. The clamp to 0 is there
    // because GL refuses a negative level.
    GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(levelCount - 1, 0));
    RecordTextureBytes(textureID, bytes);
}

void UploadTextureCubeGLES30(int textureID, const uint8_t* data, int bytesPerFace, int faceSize, TextureFormat format,
                             int mipCount, int colorSpace)
{
    // Chosen once, outside the face loop, so that a warning appears once for the cube and not six
    // times.
    const UploadPath path = ChoosePath(format);
    if (!StartUpload(textureID, kTexDimCube, format, faceSize, faceSize))
        return;
    const bool srgb = uint32_t(colorSpace - 1) < 2u;
    int bytes = 0;
    for (int face = 0; face < 6; ++face)
        bytes += RunLevels(path, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format, srgb, faceSize, faceSize, mipCount,
                           data + size_t(face) * bytesPerFace);
    GL().glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0));
    RecordTextureBytes(textureID, bytes);
}

// Takes no colour space: the storage was given its internal format by the full upload, and the
// format here only describes the incoming pixels. It also needs that storage, because StartUpload
// makes a name for an unknown id but no levels. The memory record stays as it is, since the size
// does not change.
void UploadTexture2DRegionGLES30(int textureID, const uint8_t* data, int mipLevel, int x, int y, int width, int height,
                                 TextureFormat format)
{
    if (!StartUpload(textureID, kTexDim2D, format, width, height))
        return;
    const TextureFormatInfoGLES30& row = TextureFormatTableGLES30(format);
    if (row.kind == kUploadCompressedGLES30)
    {
        if (GetGfxCaps().supportsTextureFormat[format])
        {
            GL().glCompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.internalFormat,
                                           ImageByteSizeForFormat(width, height, format), data);
            return;
        }
        PrintConsole("WARNING: %s compressed texture format not supported, decompressing!\n",
                     CompressedFormatFamilyName(format));
        const int paddedWidth = RoundUp4(width), paddedHeight = RoundUp4(height);
        // The region is decoded into rows padded to whole blocks, as in the level loop, and the
        // row length below tells GL to skip the padding. For a region 5 wide the rows lie 8 pixels
        // apart and GL takes 5 of each.
        std::unique_ptr<uint8_t[]> scratch(new uint8_t[std::max<size_t>(size_t(paddedWidth) * paddedHeight * 4, 1)]());
        if (!DecodeTextureImageRGBA32(format, data, ImageByteSizeForFormat(width, height, format), width, height,
                                      paddedWidth, paddedHeight, scratch.get()))
            LogString(kLogModeError, "Decompressing texture data failed!");
        GL().glPixelStorei(GL_UNPACK_ROW_LENGTH, paddedWidth);
        GL().glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scratch.get());
        GL().glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    if (row.kind == kUploadConvertedGLES30)
    {
        PrintConsole(kConvertWarning, int(format), int(row.convertTo));
        // The converted pixels must be described to GL by the row of the format they were
        // converted to; the source row holds zeros for pixel format and type.
        const TextureFormatInfoGLES30& target = TextureFormatTableGLES30(row.convertTo);
        std::unique_ptr<uint8_t[]> scratch(
            new uint8_t[std::max<size_t>(size_t(TextureRowBytes(width, row.convertTo)) * height, 1)]());
        ConvertTextureImage(format, data, row.convertTo, width, height, scratch.get());
        GL().glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, target.pixelFormat, target.pixelType,
                             scratch.get());
        return;
    }
    GL().glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.pixelFormat, row.pixelType, data);
}

void UploadTexture3DGLES30(int textureID, const uint8_t* data, int width, int height, int depth, TextureFormat format,
                           int mipCount)
{
    const TextureFormatInfoGLES30& row = TextureFormatTableGLES30(format);
    if (row.kind == kUploadConvertedGLES30)
        PrintConsole(kConvertWarning, int(format), int(row.convertTo));
    // Covers depth alone and logs it in the place of the height. A negative width or height is
    // left to StartUpload, which knows nothing of the depth.
    if (depth < 0 && RefuseNegativeTextureSize(width, depth))
        return;
    if (!StartUpload(textureID, kTexDim3D, format, width, height))
        return;
    int total = 0;
    // No level is sent for compressed data, so the texture ends up without storage and with a
    // record of 0 bytes.
    if (row.kind == kUploadCompressedGLES30)
        LogString(kLogModeError, "Compressed 3D textures are not supported!");
    else if (row.kind == kUploadConvertedGLES30)
    {
        const TextureFormat targetFormat = row.convertTo;
        const TextureFormatInfoGLES30& target = TextureFormatTableGLES30(targetFormat);
        // Sized for level 0 as sent: a 0 extent still holds one texel along it.
        const size_t scratchBytes =
            size_t(TextureLevelExtent(height, 0)) * size_t(TextureLevelExtent(depth, 0)) *
            size_t(TextureRowBytes(TextureLevelExtent(width, 0), targetFormat));
        std::unique_ptr<uint8_t[]> scratch(new uint8_t[scratchBytes]());
        const uint8_t* source = data;
        for (int level = 0; level < mipCount; ++level)
        {
            // The depth halves along with the other two sides, as the mip levels of a 3D texture
            // do: 8 x 8 x 4 is followed by 4 x 4 x 2.
            const int w = TextureLevelExtent(width, level), h = TextureLevelExtent(height, level),
                      d = TextureLevelExtent(depth, level);
            // The converter handles flat images, so a level is converted slice by slice. Slices
            // are packed without gaps on both sides, which lets a single glTexImage3D take the
            // whole level.
            const size_t sourceSlice = size_t(TextureRowBytes(w, format)) * h;
            const size_t targetSlice = size_t(TextureRowBytes(w, targetFormat)) * h;
            for (int slice = 0; slice < d; ++slice)
                ConvertTextureImage(format, source + slice * sourceSlice, targetFormat, w, h,
                                    scratch.get() + slice * targetSlice);
            GL().glTexImage3D(GL_TEXTURE_3D, level, GLint(target.internalFormat), w, h, d, 0, target.pixelFormat,
                              target.pixelType, scratch.get());
            // The source advances by its own format's size, while the total counts the converted
            // size that GL was given; the two differ when the formats have different pixel sizes.
            source += sourceSlice * d;
            total += int(targetSlice * d);
        }
    }
    else
    {
        const uint8_t* source = data;
        for (int level = 0; level < mipCount; ++level)
        {
            const int w = TextureLevelExtent(width, level), h = TextureLevelExtent(height, level),
                      d = TextureLevelExtent(depth, level);
            GL().glTexImage3D(GL_TEXTURE_3D, level, GLint(row.internalFormat), w, h, d, 0, row.pixelFormat,
                              row.pixelType, source);
            // Serves as both the step to the next level and the amount recorded. For RGBA32 at 4 x
            // 4 x 2 this is 2 x 16 x 4 = 128 bytes.
            const int bytes = d * TextureRowBytes(w, format) * h;
            source += bytes;
            total += bytes;
        }
    }
    // Reached on all three branches, so the limit and the memory record are also set when no level
    // was sent.
    GL().glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, std::max(mipCount - 1, 0));
    RecordTextureBytes(textureID, total);
}
