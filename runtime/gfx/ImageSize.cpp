// Image sizes, mip-chain layout and 4x4-block copies.
#include "runtime/gfx/ImageSize.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
int HighestBit(uint32_t value)
{
    return value == 0 ? -1 : 31 - __builtin_clz(value);
}

int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }
int64_t CeilDiv64(int64_t value, int64_t divisor) { return (value + divisor - 1) / divisor; }

// Sizes come from stored headers: a product past the int range answers
// INT_MAX (no buffer of that size can match stored data) rather than a
// wrapped small size that a caller would allocate and overrun; a negative
// extent has no bytes.
int SaturateSize(int64_t bytes)
{
    return bytes <= 0 ? 0 : bytes >= INT_MAX ? INT_MAX : (int)bytes;
}

// A product of two extents, held far past the int range but far from the
// int64 one, so that scaling it by bytes per pixel or block cannot wrap.
int64_t Area(int64_t a, int64_t b)
{
    const int64_t kLimit = (int64_t)1 << 40;
    return std::clamp(a * b, -kLimit, kLimit);
}

// 4x4-block image: no minimum size, so a 0-wide image has no bytes.
int64_t BlockImageBytes(int width, int height, int blockSide, int blockBytes)
{
    return Area(CeilDiv64(width, blockSide), CeilDiv64(height, blockSide)) * blockBytes;
}

// Bits-per-pixel rule with a minimum extent; sizes that are not multiples of
// 4 do not round to whole blocks (a 6x6 ETC2 level is 18 bytes), as stored
// data was written by this rule.
int64_t BitsImageBytes(int width, int height, int minWidth, int minHeight, int bitsPerPixel)
{
    return (Area(std::max(width, minWidth), std::max(height, minHeight)) * bitsPerPixel + 7) / 8;
}

int64_t ImageBytes64(int width, int height, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return BlockImageBytes(width, height, 4, 8);
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return BlockImageBytes(width, height, 4, 16);
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return BitsImageBytes(width, height, 16, 8, 2);
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return BitsImageBytes(width, height, 8, 8, 4);
    case kTexFormatETC1:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        return BitsImageBytes(width, height, 4, 4, 4);
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
        return BitsImageBytes(width, height, 4, 4, 8);
    case 38:
    case 39:
    case 40:
        return 0;
    default:
        break;
    }
    if (format >= kTexFormatASTC_4x4 && format <= kTexFormatASTC_12x12_B)
    {
        static const int kBlockSides[6] = { 4, 5, 6, 8, 10, 12 };
        return BlockImageBytes(width, height, kBlockSides[(format - kTexFormatASTC_4x4) % 6], 16);
    }
    return Area(height, width) * BytesPerPixelForFormat(format);
}
} // namespace

int MipChainLength(int width, int height, int depth)
{
    return std::max({ HighestBit((uint32_t)width), HighestBit((uint32_t)height), HighestBit((uint32_t)depth) }) + 1;
}

int ImageByteSizeForFormat(int width, int height, TextureFormat format)
{
    return SaturateSize(ImageBytes64(width, height, format));
}

int DeviceImageByteSize(int width, int height, TextureFormat format)
{
    if (format == kTexFormatRGB24 || format == kTexFormatBGR24)
        format = kTexFormatARGB32;
    return ImageByteSizeForFormat(width, height, format);
}

int MipLevelByteOffset(int width, int height, TextureFormat format, int level)
{
    if (width == 0 || height == 0)
        return 0;
    // A stored mip count may run past the chain: from bit 31 on every level
    // is 1x1 (shifting further is undefined), so those are counted at once.
    int64_t offset = 0;
    const int shifted = std::min(level, 31);
    for (int i = 0; i < shifted && offset < INT_MAX; ++i)
        offset += ImageBytes64(std::max(1, width >> i), std::max(1, height >> i), format);
    if (level > shifted)
        offset += (int64_t)(level - shifted) * ImageBytes64(1, 1, format);
    return SaturateSize(offset);
}

int FullMipChainByteSize(int width, int height, TextureFormat format)
{
    return MipLevelByteOffset(width, height, format, MipChainLength(width, height, 1));
}

int CompressedBlockBytes(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC1:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        return 8;
    default:
        return 16;
    }
}

void CopyCompressedBlocks(TextureFormat format, const uint8_t* source, int srcWidth, int srcHeight,
                          uint8_t* destination, int dstWidth, int dstHeight, bool zeroFill)
{
    const int blockBytes = CompressedBlockBytes(format);
    const int dstRowBytes = CeilDiv(dstWidth, 4) * blockBytes;
    const int srcRowBytes = CeilDiv(srcWidth, 4) * blockBytes;
    const int srcBlockRows = CeilDiv(srcHeight, 4);
    uint8_t* row = destination;
    if (srcHeight >= 1)
    {
        for (int y = 0; y < srcBlockRows; ++y, source += srcRowBytes, row += dstRowBytes)
        {
            memcpy(row, source, (size_t)srcRowBytes);
            if (zeroFill)
                memset(row + srcRowBytes, 0, (size_t)(dstRowBytes - srcRowBytes));
        }
    }
    // An empty source still leaves one untouched row in front of the zeroed
    // ones; the zeroing stops at the destination's last row, which counting
    // from the source's rows alone would run one row past.
    const int rowsBefore = std::max(srcBlockRows, 1);
    row = destination + (size_t)dstRowBytes * rowsBefore;
    if (zeroFill)
    {
        const int dstBlockRows = CeilDiv(dstHeight, 4);
        const int rowsLeft = std::min(dstBlockRows - srcBlockRows, dstBlockRows - rowsBefore);
        if (rowsLeft > 0)
            memset(row, 0, (size_t)rowsLeft * (size_t)dstRowBytes);
    }
}

void ExpandDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination, int dstWidth)
{
    if (height < 1)
        return;
    const int blocksPerRow = CeilDiv(width, 4);
    const int dstRowBytes = CeilDiv(dstWidth, 4) * 16;
    for (int y = 0; y < CeilDiv(height, 4); ++y)
    {
        uint8_t* block = destination + (size_t)y * dstRowBytes;
        for (int x = 0; x < blocksPerRow; ++x, source += 8, block += 16)
        {
            // Alpha end points 255 and 255 with every index 7: fully opaque.
            memset(block, 0xFF, 8);
            memcpy(block + 8, source, 8);
        }
    }
}
