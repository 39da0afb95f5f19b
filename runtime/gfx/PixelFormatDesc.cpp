// Channel layouts of the uncompressed texture formats.
#include "runtime/gfx/PixelFormatDesc.h"

#include <cstring>

void ChannelMaskBits(uint32_t mask, uint8_t& width, uint8_t& top)
{
    if (mask == 0)
    {
        width = 0;
        top = 255;
        return;
    }
    const int high = 31 - __builtin_clz(mask);
    const int low = __builtin_ctz(mask);
    width = (uint8_t)(high - low + 1);
    top = (uint8_t)high;
}

namespace
{
PixelFormatDesc MaskLayout(uint32_t bits, uint32_t flags, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    PixelFormatDesc desc;
    desc.kind = bits | flags | PixelFormatDesc::kColorChannels;
    desc.rMask = r;
    desc.gMask = g;
    desc.bMask = b;
    desc.aMask = a;
    ChannelMaskBits(b, desc.widths[PixelFormatDesc::kB], desc.topBits[PixelFormatDesc::kB]);
    ChannelMaskBits(g, desc.widths[PixelFormatDesc::kG], desc.topBits[PixelFormatDesc::kG]);
    ChannelMaskBits(r, desc.widths[PixelFormatDesc::kR], desc.topBits[PixelFormatDesc::kR]);
    ChannelMaskBits(a, desc.widths[PixelFormatDesc::kA], desc.topBits[PixelFormatDesc::kA]);
    return desc;
}

const uint32_t kInt = PixelFormatDesc::kIntegerChannels;
} // namespace

PixelFormatDesc MakePixelFormatDesc(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    {
        // Single channel in the A mask; the R and G bytes stay zero.
        PixelFormatDesc desc;
        memset(&desc, 0, sizeof(desc));
        desc.kind = 8 | kInt | PixelFormatDesc::kAlphaOnly;
        desc.aMask = 0xFF;
        desc.topBits[PixelFormatDesc::kB] = 255;
        desc.widths[PixelFormatDesc::kA] = 8;
        desc.topBits[PixelFormatDesc::kA] = 7;
        return desc;
    }
    case kTexFormatARGB4444: return MaskLayout(16, kInt, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kTexFormatRGB24: return MaskLayout(24, kInt, 0xFF, 0xFF00, 0xFF0000, 0);
    case kTexFormatRGBA32: return MaskLayout(32, kInt, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    case kTexFormatARGB32: return MaskLayout(32, kInt, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
    case kTexFormatARGBFloat: return MaskLayout(128, PixelFormatDesc::kFloatChannels, 2, 4, 8, 1);
    case kTexFormatRGB565: return MaskLayout(16, kInt, 0xF800, 0x07E0, 0x001F, 0);
    case kTexFormatBGR24: return MaskLayout(24, kInt, 0xFF0000, 0xFF00, 0xFF, 0);
    case kTexFormatRGBA4444: return MaskLayout(16, kInt, 0xF000, 0x0F00, 0x00F0, 0x000F);
    case kTexFormatBGRA32: return MaskLayout(32, kInt, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    default:
    {
        PixelFormatDesc desc;
        memset(&desc, 0, sizeof(desc));
        return desc;
    }
    }
}
