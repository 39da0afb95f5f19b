// Dispatch of compressed images to their software decoders.
#include "runtime/gfx/DecompressImage.h"

#include "runtime/gfx/ETC2Decoder.h"
#include "runtime/gfx/PVRTCDecoder.h"

namespace
{
bool IsTwoBitPVRTC(TextureFormat format) { return format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2; }
} // namespace

bool DecompressImageToRGBA32(TextureFormat format, int width, int height, const uint8_t* source, int dstWidth,
                             int dstHeight, uint8_t* destination)
{
    // An image whose data size overflows an int cannot be stored data: refused
    // before any block count or allocation is made from it.
    if (width > 0 && height > 0 && DecompressionSourceByteSize(format, width, height) == 0)
        return false;
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        DecompressPVRTC(source, width, height, IsTwoBitPVRTC(format), destination, dstWidth, dstHeight);
        return true;
    case kTexFormatETC2_RGB:
        DecompressETC2RGB(destination, source, width, height, dstWidth, dstHeight);
        return true;
    case kTexFormatETC2_RGBA1:
        DecompressETC2RGBA1(destination, source, width, height, dstWidth, dstHeight);
        return true;
    case kTexFormatETC2_RGBA8:
        DecompressETC2RGBA8(destination, source, width, height, dstWidth, dstHeight);
        return true;
    default:
        return false;
    }
}

bool DecompressImageToRGBA32(TextureFormat format, int width, int height, int, const uint8_t* source, int dstWidth,
                             int dstHeight, uint8_t* destination)
{
    return DecompressImageToRGBA32(format, width, height, source, dstWidth, dstHeight, destination);
}

int DecompressionSourceByteSize(TextureFormat format, int width, int height)
{
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return PVRTCSourceByteSize(width, height, IsTwoBitPVRTC(format));
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        return ETC2SourceByteSize(width, height, 8);
    case kTexFormatETC2_RGBA8:
        return ETC2SourceByteSize(width, height, 16);
    default:
        return 0;
    }
}
