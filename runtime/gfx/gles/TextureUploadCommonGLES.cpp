/*
 * Turns one stored image into pixels that GL can take, for both the ES 2.0 and the ES 3.0 uploads.
 * Callers step through a mip chain with TextureLevelWalk, whose ByteSize both measures a level and
 * moves to the next, and pass each level to the decoder or the converter. Neither allocates the
 * result: the caller owns the destination and must size it beforehand.
 */
#include "runtime/gfx/gles/TextureUploadCommonGLES.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/S3TCDecoder.h"

#include <cstring>
#include <vector>

const char kTextureFormatNotSupported[] = "Format not supported: %u!";

bool RefuseNegativeTextureSize(int width, int height)
{
    // Zero is accepted, so callers must cope with empty images.
    if (width >= 0 && height >= 0)
        return false;
    LogStringFormat(kLogModeError, 0, "Incorrect texture size! (%d x %d)", width, height);
    return true;
}

int TextureLevelWalk::ByteSize() const
{
    return ImageByteSizeForFormat(Width(), Height(), m_Format);
}

bool DecodeTextureImageRGBA32(TextureFormat format, const uint8_t* source, int sourceBytes, int width, int height,
                              int pitchWidth, int pitchHeight, uint8_t* destination)
{
    if (IsDXTTextureFormat(format))
    {
        // The S3TC decoder writes R, G, B, A already: no channel swap.
        return DecompressDXTImageToRGBA32(format, width, height, source, pitchWidth, pitchHeight, destination);
    }
    // ETC2's RGB blocks are a superset of ETC1's.
    const TextureFormat decoded = format == kTexFormatETC1 ? kTexFormatETC2_RGB : format;
    const int needed = DecompressionSourceByteSize(decoded, width, height);
    // Leaves before the destination is touched, and keeps a negative size from reaching the vector
    // below.
    if (needed <= 0)
        return false;
    if (needed > sourceBytes)
    {
        // Small levels are stored in fewer bytes than the decoder reads.
        std::vector<uint8_t> padded(needed, 0);
        // The clamp matters because a negative count would become a huge size_t in memcpy.
        memcpy(padded.data(), source, std::max(sourceBytes, 0));
        return DecompressImageToRGBA32(decoded, width, height, padded.data(), pitchWidth, pitchHeight, destination);
    }
    return DecompressImageToRGBA32(decoded, width, height, source, pitchWidth, pitchHeight, destination);
}

bool ConvertTextureImage(TextureFormat format, const uint8_t* source, TextureFormat targetFormat, int width,
                         int height, uint8_t* destination)
{
    if (!PixelBufferView::IsViewFormat(format) || !PixelBufferView::IsViewFormat(targetFormat))
        return false;
    PixelBufferView from, to;
    // The view takes a writable pointer, hence the cast; the source is only handed to the blit as
    // its origin. Both views have the same extent, so the format changes and the size does not.
    PixelBufferView::Set(from, width, height, TextureRowBytes(width, format), format, const_cast<uint8_t*>(source));
    PixelBufferView::Set(to, width, height, TextureRowBytes(width, targetFormat), targetFormat, destination);
    PixelBufferView::BlitInto(to, from, 0);
    return true;
}
