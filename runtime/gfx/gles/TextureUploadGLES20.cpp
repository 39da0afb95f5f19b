/*
 * Sends 2D, region and cube pixel data to OpenGL ES 2.0, converting or decoding in software what
 * the driver cannot take. ChooseUploadFormat weighs the format's table row against the driver's
 * capabilities; for whole textures, LevelPixels then yields each level in the chosen format and
 * UploadLevel hands it to GL. A full upload drops the id's memory record, makes and binds the GL
 * texture, walks the mip chain and records the bytes last. A region upload needs a texture that is
 * already in the id map. FreeDeviceTexture clears the map entry, the memory record and the cached
 * unit bindings together.
 */
#include "runtime/gfx/gles/TextureUploadGLES20.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/S3TCDecoder.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/TextureUploadCommonGLES.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
const char kATCNotSupported[] = "WARNING: ATC texture format is not supported, decompressing texture";

// Values of the ATC and PVRTC enums, which the Khronos headers of this host may lack.
const int32_t kGLCompressedRGBPVRTC2 = 0x8C01;
const int32_t kGLCompressedRGBAPVRTC2 = 0x8C03;
const int32_t kGLCompressedRGBPVRTC4 = 0x8C00;
const int32_t kGLCompressedRGBAPVRTC4 = 0x8C02;
const int32_t kGLETC1 = 0x8D64;
const int32_t kGLATCRGB = 0x8C92;
const int32_t kGLATCRGBAInterpolated = 0x87EE;

// Both rows fail the "linearFormat > 0" test of ChooseUploadFormat, and their fallback of 0 turns
// into RGBA32 there.
const TextureUploadFormatGLES20 kNone = {-1, -1, -1, 0};
const TextureUploadFormatGLES20 kEmpty = {0, 0, 0, 0};

// Compressed rows carry a type of -1, since glCompressedTexImage2D takes no type. Where srgbFormat
// is -1, UploadLevel refuses an sRGB upload of that format with an error. A compressed format
// without a case here gets no GL format from the default, so ChooseUploadFormat always sends it to
// the software decoder.
TextureUploadFormatGLES20 MakeRow(TextureFormat format)
{
    switch (format)
    {
    case 0: return kEmpty;
    case kTexFormatAlpha8: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case kTexFormatARGB4444: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case kTexFormatRGB24: return {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0};
    case kTexFormatRGBA32: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0};
    case kTexFormatARGB32: return {-1, -1, -1, kTexFormatRGBA32};
    // The fallback is used when the driver does not support half-float textures: the pixels are
    // then converted to RGBA32.
    case kTexFormatARGBFloat: return {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, kTexFormatRGBA32};
    case kTexFormatRGB565: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case kTexFormatBGR24: return {-1, -1, -1, kTexFormatRGB24};
    case kTexFormatR16: return {-1, -1, -1, kTexFormatAlpha8};
    case kTexFormatDXT1: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, -1, 0};
    case kTexFormatDXT3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, -1, 0};
    case kTexFormatDXT5: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, -1, 0};
    case kTexFormatRGBA4444: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case kTexFormatBGRA32: return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    case kTexFormatPVRTC_RGB2: return {kGLCompressedRGBPVRTC2, -1, -1, 0};
    case kTexFormatPVRTC_RGBA2: return {kGLCompressedRGBAPVRTC2, -1, -1, 0};
    case kTexFormatPVRTC_RGB4: return {kGLCompressedRGBPVRTC4, -1, -1, 0};
    case kTexFormatPVRTC_RGBA4: return {kGLCompressedRGBAPVRTC4, -1, -1, 0};
    case kTexFormatETC1: return {kGLETC1, -1, -1, 0};
    case kTexFormatATC_RGB4: return {kGLATCRGB, -1, -1, 0};
    case kTexFormatATC_RGBA8: return {kGLATCRGBAInterpolated, -1, -1, 0};
    default: return format >= 15 && format <= 29 ? kNone : kEmpty;
    }
}

// Rows are indexed by the format id itself, so UploadFormatRowGLES20 has to check the range before
// it reads one.
struct UploadFormatTable
{
    TextureUploadFormatGLES20 rows[kTexFormatCount];
    UploadFormatTable()
    {
        for (int format = 0; format < kTexFormatCount; ++format)
            rows[format] = MakeRow(format);
    }
};

bool IsCompressedUploadFormat(TextureFormat format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) || (format >= 38 && format < kTexFormatCount);
}

// The id goes through uint32_t so that a negative one is not sign-extended over the upper bits. Id
// 5 gives 0x10000000005, and id -1 gives 0x100FFFFFFFF.
const void* TrackedTextureKey(int textureID)
{
    // Above the 32 bits that GL buffer keys use, so the two never meet.
    return reinterpret_cast<const void*>((uintptr_t(1) << 40) | uint32_t(textureID));
}

// Binding goes through the device and not straight to GL, so that its record of what each unit
// holds stays right; FreeDeviceTexture searches those records.
void BindOnUnit0(int textureID, int dimension)
{
    RenderThreadGfxDevice().BindTexture(kShaderStageFragment, 0, -1, textureID, dimension,
                                        std::numeric_limits<float>::infinity());
}

// Decodes one compressed level into tight RGBA32 rows of width pixels. A
// level the decoders cannot read leaves the (zeroed) buffer as it is.
void DecodeLevel(TextureFormat format, const uint8_t* source, int sourceBytes, int width, int height,
                 uint8_t* destination)
{
    // The buffer is shared by the levels of an upload. Without this clear, a level that fails to
    // decode would show pixels of the level before it.
    memset(destination, 0, size_t(width) * height * 4);
    DecodeTextureImageRGBA32(format, source, sourceBytes, width, height, width, height, destination);
}

// The scratch buffer of one upload: sized by its first (largest) user, and
// grown when a later level is larger after all (level 0 of a 0 extent is
// empty while the levels after it hold one texel along it).
struct UploadBuffer
{
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    uint8_t* Get(size_t size)
    {
        // Growing replaces the block and loses its contents, so a pointer from an earlier Get must
        // not be used afterwards. The capacity is at least 1, which gives even an empty level a
        // non-null pointer.
        if (!bytes || size > capacity)
        {
            capacity = std::max<size_t>(size, 1);
            bytes.reset(new uint8_t[capacity]());
        }
        return bytes.get();
    }
};

// Pixels of one level in the upload format, or null when the format cannot
// be converted.
const uint8_t* LevelPixels(TextureFormat format, TextureFormat uploadFormat, bool decompress, const uint8_t* source,
                           int width, int height, UploadBuffer& buffer)
{
    // Tested before the conversion below, because a decompressed format also differs from its
    // upload format and the pixel blitter is not the way to read it.
    if (decompress)
    {
        // Each side counts as at least 4 pixels, which leaves room for one whole 4 x 4 block: a 1
        // x 1 level gets 64 bytes, although its tight row fills only 4.
        uint8_t* pixels = buffer.Get(size_t(std::max(width, 4)) * std::max(height, 4) * 4);
        DecodeLevel(format, source, ImageByteSizeForFormat(width, height, format), width, height, pixels);
        return pixels;
    }
    if (uploadFormat != format)
    {
        // TextureRowBytes is taken for the upload format, not the source format, since the
        // converted rows are what this buffer holds.
        uint8_t* pixels = buffer.Get(size_t(TextureRowBytes(width, uploadFormat)) * height);
        return ConvertTextureImage(format, source, uploadFormat, width, height, pixels) ? pixels : nullptr;
    }
    return source;
}

// Uploads one level to a 2D or cube-face target; false (with the error) when
// the format has no GL format.
bool UploadLevel(GLenum target, int level, TextureFormat uploadFormat, bool compressed, bool srgb, int width,
                 int height, const uint8_t* pixels)
{
    if (compressed)
    {
        int32_t internalFormat = 0;
        int size = 0;
        CompressedImageSize(uploadFormat, srgb, width, height, internalFormat, size);
        // Catches both markers for a missing format, -1 and 0, before either could reach GL as an
        // enum.
        if (internalFormat < 1)
        {
            PrintConsoleError(kTextureFormatNotSupported, unsigned(uploadFormat));
            return false;
        }
        GL().glCompressedTexImage2D(target, level, internalFormat, width, height, 0, size, pixels);
        return true;
    }
    const TextureUploadFormatGLES20& row = UploadFormatRowGLES20(uploadFormat);
    const int32_t format = srgb ? row.srgbFormat : row.linearFormat;
    if (format < 1)
    {
        PrintConsoleError(kTextureFormatNotSupported, unsigned(uploadFormat));
        return false;
    }
    // In ES 2.0 the internal format otherwise equals the pixel format, which is why a table row
    // holds a single value for both. BGRA32 is the one exception made here.
    const int32_t internalFormat = uploadFormat == kTexFormatBGRA32 ? GL_RGBA : format;
    GL().glTexImage2D(target, level, internalFormat, width, height, 0, format, row.type, pixels);
    return true;
}
} // namespace

const TextureUploadFormatGLES20& UploadFormatRowGLES20(TextureFormat format)
{
    // Built on the first call and kept for the life of the program; the language makes that first
    // construction happen once even with several threads.
    static const UploadFormatTable table;
    if (format < 0 || format >= kTexFormatCount)
        return kEmpty;
    return table.rows[format];
}

// Both flags are outputs and are set on every path. For example, ARGB32 has no GL format and
// returns its fallback RGBA32 with both flags false, while DXT1 without driver support returns
// RGBA32 with decompress true.
TextureFormat ChooseUploadFormat(TextureFormat format, bool& compressed, bool& decompress)
{
    compressed = IsCompressedUploadFormat(format);
    decompress = false;
    const TextureUploadFormatGLES20& row = UploadFormatRowGLES20(format);
    // The range test has to stand before the array access, because an id outside the table still
    // gets a valid (empty) row above.
    if (row.linearFormat > 0 && format >= 0 && format < kTexFormatCount && GetGfxCaps().supportsTextureFormat[format])
        return format;
    if (compressed)
    {
        // From here on the pixels travel as plain RGBA32, so UploadLevel must take its
        // uncompressed branch.
        compressed = false;
        decompress = true;
        // Stays null for compressed formats outside these families; they are decoded without a
        // message.
        const char* family = nullptr;
        if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
            family = "PVRTC";
        else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
            family = "DXT";
        else if (format == kTexFormatETC1)
            family = "ETC";
        if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        {
            // No decoder reads ATC blocks: the texture is uploaded blank, which
            // is an error for the log, not a note that it was converted.
            LogString(kLogModeError, kATCNotSupported);
        }
        else if (family)
            PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    }
    return row.fallback > 0 ? row.fallback : kTexFormatRGBA32;
}

void CompressedImageSize(TextureFormat format, bool srgb, int width, int height, int32_t& internalFormat,
                         int& byteSize)
{
    const TextureUploadFormatGLES20& row = UploadFormatRowGLES20(format);
    internalFormat = srgb ? row.srgbFormat : row.linearFormat;
    // Partial blocks count as whole ones. A 10 x 3 level has 3 x 1 blocks, so DXT1 needs 24 bytes
    // and DXT5 needs 48; a 0 extent gives no blocks and no bytes.
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
    case kTexFormatETC1: byteSize = blocks * 8; break;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8: byteSize = blocks * 16; break;
    case kTexFormatPVRTC_RGB2:
    // PVRTC data has a minimum extent, so small levels stop shrinking. At 2 bits per pixel a 4 x 4
    // level counts as 16 x 8, which is 256 bits or 32 bytes. The 4-bit case below counts it as 8 x
    // 8 and also reaches 32 bytes.
    case kTexFormatPVRTC_RGBA2: byteSize = (2 * std::max(width, 16) * std::max(height, 8) + 7) / 8; break;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: byteSize = (4 * std::max(width, 8) * std::max(height, 8) + 7) / 8; break;
    default: byteSize = 0; break;
    }
}

uint32_t EnsureGLTextureGLES20(int textureID)
{
    // A result of 0 means that the id is not in the map; GL never hands out 0 as a texture name.
    if (intptr_t name = TextureIdMap::Find(textureID))
        return uint32_t(name);
    GLuint name = 0;
    GL().glGenTextures(1, &name);
    TextureIdMap::Update(textureID, name);
    return name;
}

void RecordTextureMemoryGLES20(int textureID, int bytes)
{
    // Clamped because a negative int would turn into an enormous size_t in the tracker's totals.
    RegisterTrackedAllocation(TrackedTextureKey(textureID), size_t(std::max(bytes, 0)), nullptr, __FILE__, __LINE__);
}

void ForgetTextureMemoryGLES20(int textureID)
{
    UnregisterTrackedAllocation(TrackedTextureKey(textureID));
}

// Lets the GPU finish pending work before a texture it may still be reading is replaced. It has to
// run before EnsureGLTextureGLES20, which would put a brand-new id in the map and make it look
// like a texture in use.
void TexturesGLES20::WaitBeforeTextureUpload(int textureID)
{
    if (!GetGfxCaps().uploadStallWorkaround || m_WaitedThisFrame)
        return;
    if (TextureIdMap::Find(textureID) != 0)
        GL().glFinish();
    m_WaitedThisFrame = true;
}

void TexturesGLES20::TransferTexture2D(int textureID, int dimension, const uint8_t* data, int width, int height,
                                       TextureFormat format, int mipCount, int skipLevels, int colorSpace)
{
    WaitBeforeTextureUpload(textureID);
    // Checked before the memory record and the id map are touched, so a refused call leaves an
    // existing texture as it was. The same holds for the size check below.
    if (dimension != kTexDim2D)
    {
        LogStringFormat(kLogModeError, 0, "Incorrect texture dimension! (dimension = %d)", dimension);
        return;
    }
    if (RefuseNegativeTextureSize(width, height))
        return;
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    // The old record goes first, and the new one is written at the end, once the walk has added up
    // the levels.
    ForgetTextureMemoryGLES20(textureID);
    EnsureGLTextureGLES20(textureID);

    const GfxCaps& caps = GetGfxCaps();
    BindOnUnit0(textureID, kTexDim2D);
    // Source and converted rows are packed without gaps. Under GL's default alignment of 4, an
    // RGB24 row of 3 pixels, 9 bytes long, would be read as 12 bytes and every later row would
    // start too far on.
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (caps.hasMipMaxLevel)
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, mipCount - 1);
    // Must come before the clamp below: std::clamp is undefined when its upper bound, here
    // mipCount - 1, is less than 0.
    if (mipCount < 1)
    {
        RecordTextureMemoryGLES20(textureID, 0);
        return;
    }

    const bool srgb = IsSRGBColorSpaceGLES20(colorSpace);
    // At least the smallest level is kept, however many levels the caller asks to skip: with 5
    // levels, a skipLevels of 9 becomes 4.
    const int skipped = std::clamp(skipLevels, 0, mipCount - 1);
    UploadBuffer buffer;
    int dropped = 0;
    int total = 0;
    // The walk visits skipped levels too, because the position of each level follows from the
    // sizes of those before it.
    for (TextureLevelWalk walk(data, width, height, format, true); walk.Level() < mipCount; walk.Next())
    {
        const int level = walk.Level(), levelWidth = walk.Width(), levelHeight = walk.Height();
        if (level >= skipped)
        {
            // Levels above the driver's limit are left out, and the next one that fits moves up.
            // With a limit of 2048 and an 8192 x 8192 image, levels 0 and 1 are dropped and level
            // 2 becomes GL level 0.
            if (levelWidth > caps.maxTextureSize || levelHeight > caps.maxTextureSize)
                ++dropped;
            else
            {
                const uint8_t* pixels =
                    LevelPixels(format, uploadFormat, decompress, walk.Data(), levelWidth, levelHeight, buffer);
                if (!pixels)
                {
                    PrintConsoleError(kTextureFormatNotSupported, unsigned(format));
                    return;
                }
                if (!UploadLevel(GL_TEXTURE_2D, level - skipped - dropped, uploadFormat, compressed, srgb, levelWidth,
                                 levelHeight, pixels))
                    return;
            }
        }
        // Adds the size in the source format, for levels that were left out as well.
        total += walk.ByteSize();
    }
    RecordTextureMemoryGLES20(textureID, total);
}

void TexturesGLES20::TransferTexture2DRegion(int textureID, const uint8_t* data, int mipLevel, int x, int y,
                                             int width, int height, TextureFormat format, int colorSpace)
{
    WaitBeforeTextureUpload(textureID);
    if (RefuseNegativeTextureSize(width, height))
        return;
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    // Only an existing texture can be updated in part, so unlike the full uploads this one never
    // makes a name for an unknown id.
    if (TextureIdMap::Find(textureID) == 0)
        return;
    BindOnUnit0(textureID, kTexDim2D);
    GL().glActiveTexture(GL_TEXTURE0);
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadBuffer buffer;
    const uint8_t* pixels = data;
    if (uploadFormat != format)
    {
        uint8_t* converted = buffer.Get(size_t(TextureRowBytes(width, uploadFormat)) * height);
        if (!ConvertTextureImage(format, data, uploadFormat, width, height, converted))
        {
            PrintConsoleError(kTextureFormatNotSupported, unsigned(format));
            return;
        }
        pixels = converted;
    }
    const TextureUploadFormatGLES20& row = UploadFormatRowGLES20(uploadFormat);
    const int32_t glFormat = IsSRGBColorSpaceGLES20(colorSpace) ? row.srgbFormat : row.linearFormat;
    // No memory record is written, since replacing pixels inside a level does not change the
    // storage of the texture.
    GL().glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, row.type, pixels);
}

void TexturesGLES20::TransferTextureCube(int textureID, const uint8_t* data, int faceDataSize, int faceWidth,
                                         TextureFormat format, int mipCount, int colorSpace)
{
    WaitBeforeTextureUpload(textureID);
    if (RefuseNegativeTextureSize(faceWidth, faceWidth))
        return;
    bool compressed = false, decompress = false;
    const TextureFormat uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    // Same order as in the 2D upload: forget, make, bind, send, record.
    ForgetTextureMemoryGLES20(textureID);
    EnsureGLTextureGLES20(textureID);
    BindOnUnit0(textureID, kTexDimCube);
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const bool srgb = IsSRGBColorSpaceGLES20(colorSpace);
    // Shared by all six faces, so later faces reuse the block that the first one allocated.
    UploadBuffer buffer;
    int total = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Each face holds its own complete mip chain. The start comes from the face stride and not
        // from where the previous walk ended, so padding between faces does no harm. The product
        // is taken in size_t, which keeps large cubes from overflowing int.
        for (TextureLevelWalk walk(data + size_t(face) * faceDataSize, faceWidth, faceWidth, format, true);
             walk.Level() < mipCount; walk.Next())
        {
            const uint8_t* pixels =
                LevelPixels(format, uploadFormat, decompress, walk.Data(), walk.Width(), walk.Height(), buffer);
            if (!pixels)
            {
                PrintConsoleError(kTextureFormatNotSupported, unsigned(format));
                return;
            }
            // The six face targets are consecutive GL enums starting at positive X, so the data
            // must come in GL's order: +X, -X, +Y, -Y, +Z, -Z.
            if (!UploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, walk.Level(), uploadFormat, compressed, srgb,
                             walk.Width(), walk.Height(), pixels))
                return;
            total += walk.ByteSize();
        }
    }
    RecordTextureMemoryGLES20(textureID, total);
}

void TexturesGLES20::TransferTexture3D()
{
    LogString(kLogModeError, "3D textures are not supported by OpenGLES!");
}

void TexturesGLES20::FreeDeviceTexture(int textureID)
{
    // The map entry is needed for everything below, and it is removed last.
    const intptr_t name = TextureIdMap::Find(textureID);
    if (name == 0)
        return;
    ForgetTextureMemoryGLES20(textureID);
    const GLuint glName = GLuint(name);
    GL().glDeleteTextures(1, &glName);
    // Deleting a texture unbinds it in GL, and GL may give the same name to a later texture. A
    // record left here would make the device believe that the new texture is already bound.
    if (DeviceStateGLES* state = gDeviceStateGLES)
    {
        // The driver may report more units than the state array holds, so the smaller of the two
        // limits the loop.
        const int units = std::min(GetGfxCaps().maxTextureImageUnits, int(DeviceStateGLES::kTextureUnitCount));
        for (int unit = 0; unit < units; ++unit)
            if (uint32_t(state->textureUnits[unit].boundTextureId) == glName)
                state->textureUnits[unit].Reset();
    }
    TextureIdMap::Remove(textureID);
}
