// S3TC block decoding as the EXT_texture_compression_s3tc formats define it.
#include "runtime/gfx/S3TCDecoder.h"

#include <algorithm>

namespace
{
int ReadWord(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t ReadLong(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

void Expand565(int word, int rgb[3])
{
    const int r = word >> 11 & 31, g = word >> 5 & 63, b = word & 31;
    rgb[0] = r << 3 | r >> 2;
    rgb[1] = g << 2 | g >> 4;
    rgb[2] = b << 3 | b >> 2;
}

// The format defines the in-between palette entries as exact fractions of
// the end points; they are rounded to the nearest 8-bit value.

// The colour half of every DXT block. DXT3 and DXT5 always use the
// four-colour palette, whatever the order of their end points.
void DecodeColourBlock(const uint8_t* block, bool threeColourAllowed, uint8_t* destination, int dstPitch)
{
    const int c0 = ReadWord(block), c1 = ReadWord(block + 2);
    int palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    const bool fourColours = !threeColourAllowed || c0 > c1;
    for (int k = 0; k < 3; ++k)
    {
        const int a = palette[0][k], b = palette[1][k];
        if (fourColours)
        {
            palette[2][k] = (2 * a + b + 1) / 3;
            palette[3][k] = (a + 2 * b + 1) / 3;
        }
        else
        {
            palette[2][k] = (a + b + 1) / 2;
            palette[3][k] = 0;
        }
    }
    for (int k = 0; k < 4; ++k)
        palette[k][3] = 255;
    const uint32_t indices = ReadLong(block + 4);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const int* c = palette[indices >> (2 * (4 * y + x)) & 3];
            uint8_t* out = destination + ((size_t)y * dstPitch + x) * 4;
            out[0] = (uint8_t)c[0];
            out[1] = (uint8_t)c[1];
            out[2] = (uint8_t)c[2];
            out[3] = (uint8_t)c[3];
        }
    }
}

// Explicit 4-bit alpha, pixel i in the nibble 4i of the little-endian 64 bits.
void DecodeExplicitAlpha(const uint8_t* block, uint8_t* destination, int dstPitch)
{
    for (int i = 0; i < 16; ++i)
    {
        const int nibble = block[i / 2] >> (4 * (i % 2)) & 15;
        destination[((size_t)(i / 4) * dstPitch + i % 4) * 4 + 3] = (uint8_t)(nibble << 4 | nibble);
    }
}

// Two end points and 3-bit indices; a0 <= a1 gives six steps plus 0 and 255.
void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t* destination, int dstPitch)
{
    const int a0 = block[0], a1 = block[1];
    int palette[8] = { a0, a1 };
    if (a0 > a1)
    {
        for (int k = 1; k < 7; ++k)
            palette[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
    }
    else
    {
        for (int k = 1; k < 5; ++k)
            palette[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    uint64_t indices = 0;
    for (int i = 7; i >= 2; --i)
        indices = indices << 8 | block[i];
    for (int i = 0; i < 16; ++i)
        destination[((size_t)(i / 4) * dstPitch + i % 4) * 4 + 3] = (uint8_t)palette[indices >> (3 * i) & 7];
}

int DXTBlockBytes(TextureFormat format) { return format == kTexFormatDXT1 ? 8 : 16; }
// ceil(extent / 4), 0 for extents below 1; no overflow near INT_MAX.
int BlockCount(int extent) { return extent <= 0 ? 0 : extent / 4 + (extent % 4 != 0); }
} // namespace

void DecodeDXTBlock(TextureFormat format, const uint8_t* block, uint8_t* destination, int dstPitch)
{
    if (format == kTexFormatDXT1)
    {
        DecodeColourBlock(block, true, destination, dstPitch);
        return;
    }
    // The colour decode writes alpha 255 first; the alpha half overwrites it.
    DecodeColourBlock(block + 8, false, destination, dstPitch);
    if (format == kTexFormatDXT3)
        DecodeExplicitAlpha(block, destination, dstPitch);
    else
        DecodeInterpolatedAlpha(block, destination, dstPitch);
}

bool DecompressDXTImageToRGBA32(TextureFormat format, int width, int height, const uint8_t* source, int dstWidth,
                                int dstHeight, uint8_t* destination)
{
    if (!IsDXTTextureFormat(format))
        return false;
    const int blockBytes = DXTBlockBytes(format);
    const int blocksPerRow = BlockCount(width);
    if ((int64_t)blocksPerRow * BlockCount(height) * blockBytes > INT32_MAX)
        return false;
    // Blocks wholly outside the destination are neither read nor walked.
    const int usedColumns = std::min(blocksPerRow, BlockCount(dstWidth));
    const int usedRows = std::min(BlockCount(height), BlockCount(dstHeight));
    uint8_t pixels[4 * 4 * 4];
    for (int by = 0; by < usedRows; ++by)
    {
        const uint8_t* row = source + (size_t)by * blocksPerRow * blockBytes;
        for (int bx = 0; bx < usedColumns; ++bx)
        {
            const int rows = std::min(4, dstHeight - 4 * by);
            const int columns = std::min(4, dstWidth - 4 * bx);
            DecodeDXTBlock(format, row + (size_t)bx * blockBytes, pixels, 4);
            for (int y = 0; y < rows; ++y)
                std::copy(pixels + y * 16, pixels + y * 16 + columns * 4,
                          destination + ((size_t)(4 * by + y) * dstWidth + 4 * bx) * 4);
        }
    }
    return true;
}
