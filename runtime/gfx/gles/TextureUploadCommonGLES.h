// What the OpenGL ES 2.0 and 3.0 texture uploads share: the walk over the
// levels of a mip chain, the software decoders and converters, and the
// refusal of negative sizes. The texture-id map and tracked-memory helpers
// both use live in TextureUploadGLES20.h.
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <algorithm>
#include <cstdint>

extern const char kTextureFormatNotSupported[]; // "Format not supported: %u!"

// Logs "Incorrect texture size! (%d x %d)" and answers true for a negative
// width or height: converting or decoding would size buffers from them.
bool RefuseNegativeTextureSize(int width, int height);

// Extent of a level: max(1, size >> level), shifts above 31 counting as 31.
inline int TextureLevelExtent(int size, int level)
{
    return std::max(1, size >> std::min(level, 31));
}

// The levels of a mip chain stored back to back, largest first. The ES 2.0
// upload sends level 0 at the size given (a 0 extent stays 0 and takes no
// bytes); the ES 3.0 one holds every level, level 0 included, at 1 or more.
class TextureLevelWalk
{
public:
    TextureLevelWalk(const uint8_t* data, int width, int height, TextureFormat format, bool levelZeroAsGiven = false)
        : m_Data(data), m_Width(width), m_Height(height), m_Format(format), m_LevelZeroAsGiven(levelZeroAsGiven)
    {
    }
    int Level() const { return m_Level; }
    int Width() const { return m_Level == 0 && m_LevelZeroAsGiven ? m_Width : TextureLevelExtent(m_Width, m_Level); }
    int Height() const
    {
        return m_Level == 0 && m_LevelZeroAsGiven ? m_Height : TextureLevelExtent(m_Height, m_Level);
    }
    const uint8_t* Data() const { return m_Data; }
    int ByteSize() const;
    void Next()
    {
        m_Data += ByteSize();
        ++m_Level;
    }

private:
    const uint8_t* m_Data;
    int m_Width;
    int m_Height;
    TextureFormat m_Format;
    bool m_LevelZeroAsGiven;
    int m_Level = 0;
};

// Decodes a compressed image of width x height into RGBA32 rows pitchWidth
// pixels apart, writing at most pitchWidth x pitchHeight pixels: DXT through
// the S3TC decoder, ETC1 as the ETC2 superset, PVRTC and ETC2 through
// DecompressImageToRGBA32. Sources stored in fewer bytes than the decoder
// reads (small levels) are zero-padded first. False when nothing could be
// decoded (the destination is then left as it was).
bool DecodeTextureImageRGBA32(TextureFormat format, const uint8_t* source, int sourceBytes, int width, int height,
                              int pitchWidth, int pitchHeight, uint8_t* destination);

// Converts one uncompressed image into another format with the pixel
// blitter, rows tightly packed. False when either format has no pixel view
// (nothing was written).
bool ConvertTextureImage(TextureFormat format, const uint8_t* source, TextureFormat targetFormat, int width,
                         int height, uint8_t* destination);
