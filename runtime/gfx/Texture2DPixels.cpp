// Texture2D pixel access on the image in memory: single pixels and blocks,
// 32-bit colour copies, read-back of the current render target, resizing,
// apply, and PNG / JPEG encoding. The device copy changes only on Apply.
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ImagePixelAccess.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/Texture2DInternal.h"
#include "runtime/gfx/image/ImageEncoding.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
const char kUnsupportedFormatMessage[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
// What GetPixel and GetPixelBilinear return when the image cannot be read.
const ColorRGBAf kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A pixel position moved by the window's corner, truncated; a sum past the
// int range stops at its end (a float to int conversion out of range is
// undefined), and a NaN corner moves nothing.
int MovedPixel(int position, float by)
{
    const float moved = (float)position + by;
    // Only a NaN differs from itself.
    if (moved != moved)
        return position;
    // The limit is 2 to the power 31, which a float holds exactly. The largest int is one less and
    // has no exact float, so the comparison uses >= against the power of two.
    if (moved >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (moved <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    // Truncation goes toward zero: 10 moved by 2.7 gives 12, and -1 moved by 0.5 gives 0.
    return (int)moved;
}
} // namespace


// The memory decides, not the readable flag: a texture marked unreadable still passes while its
// image exists. The flag only selects which message is logged.
bool Texture2D::CheckImageAccessible() const
{
    if (m_ImageData != nullptr)
        return true;
    if (m_IsReadable)
        LogStringFormat(kLogModeError, 0, "Texture '%s' has no data", GetObjectName());
    else
        LogStringFormat(kLogModeError, 0,
                        "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                        "make the texture readable in the Texture Import Settings.",
                        GetObjectName());
    return false;
}

// The image index must name one of the images; the message names the call.
static bool CheckImageIndex(const Texture2D& texture, int imageIndex, const char* call)
{
    if (imageIndex >= 0 && imageIndex < texture.GetImageCount())
        return true;
    LogStringFormat(kLogModeError, 0, "%s called on an undefined image (valid values are 0 - %d", call,
                    texture.GetImageCount() - 1);
    return false;
}

// A side of 0 leaves nothing to address: level sizes still count one pixel.
static bool CheckHasPixels(const Texture2D& texture)
{
    if (texture.HasPixels())
        return true;
    LogString(kLogModeError, "Unable to retrieve image reference");
    return false;
}

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    if (!CheckImageAccessible() || !CheckImageIndex(*this, imageIndex, "SetPixel"))
        return;
    PixelBufferView view;
    // Memory and image index have been checked by now, so a compressed format gets its own message
    // and other failures, such as a side of 0, get the general one.
    if (!GetPixelViewForWrite(view, imageIndex, 0))
    {
        LogString(kLogModeError, IsCompressedTextureFormat(m_TextureFormat) ? kUnsupportedFormatMessage
                                                                            : "Unable to retrieve image reference");
        return;
    }
    // x and y are passed on without a range check, together with whether the wrap mode is clamp.
    SetImagePixel(view, x, y, m_TextureSettings.m_WrapMode == TextureSettings::kWrapClamp, color);
}

// Reads from the raw image instead of a PixelBufferView. GetPixelView refuses compressed formats,
// and this path does not. It also means the test for a side of 0 has to be made here, because no
// view does it.
ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    if (!CheckImageAccessible() || !CheckImageIndex(*this, imageIndex, "GetPixel"))
        return kOpaqueWhite;
    if (!CheckHasPixels(*this))
        return kOpaqueWhite;
    // Images lie back to back, m_CompleteImageSize bytes each: with 4096 bytes per image, image 2
    // starts at byte 8192. The cast comes before the multiplication so the product is not computed
    // in int.
    const uint8_t* data = m_ImageData + (size_t)imageIndex * m_CompleteImageSize;
    const ColorRGBA32 c = GetImagePixel32(data, m_Width, m_Height, m_TextureFormat,
                                          m_TextureSettings.m_WrapMode == TextureSettings::kWrapClamp, x, y);
    // 8-bit channels are scaled to 0..1, so 51 becomes 0.2 and 255 becomes 1.
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Makes the same checks as GetPixel, in the same order, and works from the same raw image start.
// Only level 0 is sampled.
ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    if (!CheckImageAccessible() || !CheckImageIndex(*this, imageIndex, "GetPixelBilinear"))
        return kOpaqueWhite;
    if (!CheckHasPixels(*this))
        return kOpaqueWhite;
    const uint8_t* data = m_ImageData + (size_t)imageIndex * m_CompleteImageSize;
    return GetImagePixelBilinear(data, m_Width, m_Height, m_TextureFormat,
                                 m_TextureSettings.m_WrapMode == TextureSettings::kWrapClamp, u, v);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors,
                          int mipLevel, int imageIndex)
{
    // An empty block is a quiet success: it returns before the checks, so it logs nothing even for
    // a texture without image data.
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckImageAccessible())
        return;
    // The stored chain bounds the levels: a device chain can be longer.
    if (mipLevel < 0 || mipLevel >= std::min(ReadMipCount(), GetMipmapCount()))
    {
        LogString(kLogModeError, "Invalid mip level");
        return;
    }
    if (!CheckImageIndex(*this, imageIndex, "SetPixels") || !CheckHasPixels(*this))
        return;
    // Two offsets add up: first the start of the image, then the start of the level inside that
    // image's chain.
    uint8_t* data = m_ImageData + (size_t)imageIndex * m_CompleteImageSize +
                    MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    // Level sides are halved by shifting but never drop below 1: for an 8 x 2 image, level 2 is 2
    // x 1, since 2 >> 2 would give 0. colorCount goes along with the array so the callee knows its
    // length.
    SetImagePixels(data, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel), m_TextureFormat, x, y,
                   blockWidth, blockHeight, colorCount, colors);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* destination,
                          int imageIndex) const
{
    // Nothing was asked for, so this counts as success and the destination stays untouched.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!CheckImageAccessible())
        return false;
    // The smaller of the two chain lengths is the limit, as in SetPixels, because the level's
    // address is computed in the stored chain.
    if (mipLevel < 0 || mipLevel >= std::min(ReadMipCount(), GetMipmapCount()))
    {
        LogString(kLogModeError, "Invalid mip level");
        return false;
    }
    if (!CheckImageIndex(*this, imageIndex, "GetPixels") || !CheckHasPixels(*this))
        return false;
    const uint8_t* data = m_ImageData + (size_t)imageIndex * m_CompleteImageSize +
                          MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    return GetImagePixels(data, std::max(1, m_Width >> mipLevel), std::max(1, m_Height >> mipLevel), m_TextureFormat,
                          x, y, blockWidth, blockHeight, destination);
}

// Reads the first image only. Uncompressed levels are converted by a blit between views,
// compressed ones are decoded. Failures return false without a message from this method, so the
// caller has to test the result.
bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* destination) const
{
    PixelBufferView level;
    if (GetPixelView(level, 0, mipLevel))
    {
        PixelBufferView out;
        // The caller's array is wrapped as an RGBA32 image with tightly packed rows, so it must
        // have room for width * height colours of that level.
        PixelBufferView::Set(out, level.width, level.height, level.width * 4, kTexFormatRGBA32, destination);
        PixelBufferView::BlitInto(out, level, 0);
        return true;
    }
    // GetPixelView has failed, and a compressed format is the one reason that can still be served.
    // Missing memory, a bad level or a side of 0 ends here.
    if (m_ImageData == nullptr || !IsCompressedTextureFormat(m_TextureFormat) || m_ImageCount < 1 || mipLevel < 0 ||
        mipLevel >= GetMipmapCount() || !HasPixels())
        return false;

    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    const uint8_t* source = m_ImageData + MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    // Limits the decoder to the bytes of this one level, so it does not read on into the next
    // level or past the image.
    const int sourceBytes = ImageByteSizeForFormat(width, height, m_TextureFormat);
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    const int padding = DecompressionPadding(m_TextureFormat);
    // When both sides are multiples of the padding, the decoded area is exactly the level and can
    // go straight into the caller's array.
    if (width >= padding && width % padding == 0 && height >= padding && height % padding == 0)
        return DecodeCompressedToRGBA32(m_TextureFormat, width, height, source, sourceBytes, width, height, out);

    // Sides are rounded up to the padding. With a padding of 4, a 6 x 2 level is decoded into 8 x
    // 4: (6 + 3) / 4 * 4 is 8 and (2 + 3) / 4 * 4 is 4.
    const int scratchWidth = std::max(padding, (width + padding - 1) / padding * padding);
    const int scratchHeight = std::max(padding, (height + padding - 1) / padding * padding);
    // The padded area is larger than what the caller provides, so decoding directly would write
    // past the end of the destination.
    std::vector<uint8_t> scratch((size_t)scratchWidth * scratchHeight * 4);
    if (!DecodeCompressedToRGBA32(m_TextureFormat, width, height, source, sourceBytes, scratchWidth, scratchHeight,
                                  scratch.data()))
        return false;
    // Drops the padding columns and rows. In the 6 x 2 case each scratch row is 32 bytes long, and
    // its first 24 bytes are copied.
    for (int y = 0; y < height; ++y)
        std::copy_n(&scratch[(size_t)y * scratchWidth * 4], (size_t)width * 4, out + (size_t)y * width * 4);
    return true;
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBA32* colors, int count)
{
    PixelBufferView level;
    // The count must match the level exactly; a shorter or longer array changes nothing and logs
    // nothing here.
    if (!GetPixelViewForWrite(level, 0, mipLevel) || count != level.width * level.height)
        return;
    PixelBufferView source;
    // The view type takes a non-const pointer. The cast is only for that: the colours serve as the
    // source of the blit.
    PixelBufferView::Set(source, level.width, level.height, level.width * 4, kTexFormatRGBA32,
                         const_cast<ColorRGBA32*>(colors));
    PixelBufferView::BlitInto(level, source, 0);
}

void Texture2D::ReadPixels(int imageIndex, int sourceX, int sourceY, int width, int height, int destX, int destY,
                           bool flip, bool rebuildMipMaps)
{
    // Only the corner has to be inside the texture. A rectangle that sticks out on the far side is
    // clipped further down, where this check guarantees that at least one column and row remain.
    if (destX < 0 || destY < 0 || destX >= ReadDataWidth() || destY >= ReadDataHeight())
    {
        LogString(kLogModeError, "Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        LogString(kLogModeError, "Negative read pixels rectangle width|height");
        return;
    }
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    const bool renderTextureActive = ActiveRenderTexture() != nullptr;
    // This only reports the situation; the read still goes ahead.
    if (!device.HasOpenFrame() && !renderTextureActive)
        LogString(kLogModeError,
                  "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        LogStringFormat(kLogModeError, 0, "ReadPixels called on undefined image %d (valid values are 0 - %d",
                        imageIndex, m_ImageCount - 1);
        return;
    }
    const GfxDeviceRenderer renderer = device.GetRenderer();
    // Alpha8 is accepted as a target only on these renderers; elsewhere it is refused like the
    // other unsupported formats.
    const bool alphaAccepted = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30 ||
                               renderer == kGfxRendererMetal;
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 &&
        !(m_TextureFormat == kTexFormatAlpha8 && alphaAccepted))
    {
        LogString(kLogModeError, "Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    PixelBufferView view;
    if (!GetPixelViewForWrite(view, imageIndex, 0))
    {
        LogString(kLogModeError, "Unable to retrieve image reference");
        return;
    }
    auto windowOrigin = Registered<RenderTargetCameraSlots>().WindowRectOrigin;
    // The window offset applies to reads from the screen, not from a render texture. The callback
    // is optional, and without it the source position stays as given.
    if (!renderTextureActive && windowOrigin != nullptr)
    {
        float x = 0.0f, y = 0.0f;
        windowOrigin(x, y);
        sourceX = MovedPixel(sourceX, x);
        sourceY = MovedPixel(sourceY, y);
    }
    // The part left of the target is cut off: sourceX -10 with width 100 becomes sourceX 0 with
    // width 90. The width has to be adjusted before sourceX is cleared. Since width is not
    // negative here, the sum cannot overflow.
    if (sourceX < 0)
        width += sourceX, sourceX = 0;
    if (sourceY < 0)
        height += sourceY, sourceY = 0;
    // Keeps the write inside the texture: with m_Width 64 and destX 60, at most 4 columns remain.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    // Only the part inside the current target is read (within the int range
    // where the device does not know its size): the texels across from the
    // rest keep what they held.
    const int targetWidth = device.ReadActiveTargetWidth(), targetHeight = device.ReadActiveTargetHeight();
    // sourceX is at least 0 by now, so the subtraction stays in range. A target 100 wide read from
    // 95 leaves 5 columns, and a start beyond the target gives a negative width, which the test
    // below catches.
    width = std::min(width, (targetWidth > 0 ? targetWidth : std::numeric_limits<int>::max()) - sourceX);
    height = std::min(height, (targetHeight > 0 ? targetHeight : std::numeric_limits<int>::max()) - sourceY);
    // A rectangle clipped away entirely reads nothing.
    if (width <= 0 || height <= 0)
        return;
    device.ReadPixelsIntoTexture(view, sourceX, sourceY, width, height, destX, destY);
    // Works on a sub-view of just the clipped rectangle, so texels around it do not move.
    if (flip)
    {
        PixelBufferView written;
        PixelBufferView::SubView(written, view, destX, destY, width, height);
        PixelBufferView::FlipVertically(written);
    }
    // Changes the levels in memory only; the device copy still needs Apply.
    if (rebuildMipMaps && m_MipMap)
        RegenerateMipLevels();
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipMaps)
{
    // Both refusals come before the reset, so a refused call leaves size, format and pixels as
    // they were.
    if (!m_IsReadable)
    {
        LogString(kLogModeError, "Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        LogString(kLogModeError, "Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The keep-current flag is not passed, and the image count is 1, so a texture that held
    // several images comes out with a single one.
    return ResetFormatAndSize(width, height, format, mipMaps ? kTexture2DMipMaps : 0, 1, 0);
}

void Texture2D::Compress(bool)
{
    // No compressor on this platform: a readable texture stays as it is.
    if (!m_IsReadable)
        LogStringFormat(kLogModeError, 0,
                        "Texture '%s' is not readable, Compress will not work. You can make the texture readable in "
                        "the Texture Import Settings.",
                        GetObjectName());
}

void Texture2D::Apply(bool updateMipMaps, bool makeNoLongerReadable)
{
    // These flags are set before either send below, so the upload runs with the new state.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_DeviceCopyOnly = true;
    }
    // Compressed images go up as stored even when updateMipMaps is set; their levels are not
    // rebuilt.
    if (!IsCompressedTextureFormat(m_TextureFormat) && updateMipMaps)
        RegenerateMipsAndSend();
    else
        SendUnchanged();
}

// kind 0 selects PNG and any other value JPG. quality is used only for JPG, so EncodeToPNG passes
// 0.
static bool EncodeTextureImage(Texture2D& texture, DynamicArray<uint8_t>& bytes, int kind, int quality)
{
    // GetPixelView would fail for these formats too; testing them first gives the caller the more
    // exact message.
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
    {
        LogString(kLogModeError, kUnsupportedFormatMessage);
        return false;
    }
    PixelBufferView view;
    // Only level 0 of the first image is encoded. What counts is that the image is in memory; the
    // readable flag is not consulted.
    if (!texture.GetPixelView(view, 0, 0))
    {
        LogString(kLogModeError, "Unable to retrieve image reference");
        return false;
    }
    const bool encoded = kind == 0 ? EncodePNG(view, bytes) : EncodeJPG(view, bytes, quality);
    if (!encoded)
        LogStringFormat(kLogModeError, 0, "Failed to encode to %s", kind == 0 ? "PNG" : "JPG");
    return encoded;
}

bool Texture2D::EncodeToPNG(DynamicArray<uint8_t>& bytes) { return EncodeTextureImage(*this, bytes, 0, 0); }

bool Texture2D::EncodeToJPG(DynamicArray<uint8_t>& bytes, int quality)
{
    return EncodeTextureImage(*this, bytes, 1, quality);
}
