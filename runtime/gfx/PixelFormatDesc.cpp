// Channel layouts of the uncompressed texture formats.
#include "runtime/gfx/PixelFormatDesc.h"

#include <cstring>

void ChannelMaskBits(uint32_t mask, uint8_t& width, uint8_t& top)
{
    // Counting leading or trailing zeros of 0 is undefined, so the empty mask is handled first.
    // 255 cannot be mistaken for a real top bit, which is at most 31.
    if (mask == 0)
    {
        width = 0;
        top = 255;
        return;
    }
    // For 0x07E0 the highest set bit is 10 and the lowest 5, giving width 6 and top bit 10. Gaps
    // inside a mask count towards the width.
    const int high = 31 - __builtin_clz(mask);
    const int low = __builtin_ctz(mask);
    width = (uint8_t)(high - low + 1);
    top = (uint8_t)high;
}

PixelFormatDesc MakeMaskPixelLayout(uint32_t bitsPerPixel, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                                    uint32_t flags)
{
    PixelFormatDesc desc;
    // The pixel size shares this word with the flags, and BytesPerPixel recovers it by shifting:
    // 24 bits give 3.
    desc.kind = bitsPerPixel | flags | PixelFormatDesc::kColorChannels;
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

namespace
{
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
        // The struct has no default values, so fields not assigned below would otherwise be
        // indeterminate.
        memset(&desc, 0, sizeof(desc));
        // Built by hand because MakeMaskPixelLayout would add the colour flag and set the top bits
        // of the empty R and G masks to 255, where this layout keeps 0.
        desc.kind = 8 | kInt | PixelFormatDesc::kAlphaOnly;
        desc.aMask = 0xFF;
        desc.topBits[PixelFormatDesc::kB] = 255;
        desc.widths[PixelFormatDesc::kA] = 8;
        desc.topBits[PixelFormatDesc::kA] = 7;
        return desc;
    }
    case kTexFormatARGB4444: return MakeMaskPixelLayout(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kInt);
    // Masks apply to the little-endian word, so the first byte in memory is the lowest: R comes
    // first here and has 0xFF.
    case kTexFormatRGB24: return MakeMaskPixelLayout(24, 0xFF, 0xFF00, 0xFF0000, 0, kInt);
    case kTexFormatRGBA32: return MakeMaskPixelLayout(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kInt);
    case kTexFormatARGB32: return MakeMaskPixelLayout(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kInt);
    // Each mask has one bit, so every width is 1 and the top bit is the component's index: A 0, R
    // 1, G 2, B 3.
    case kTexFormatARGBFloat: return MakeMaskPixelLayout(128, 2, 4, 8, 1, PixelFormatDesc::kFloatChannels);
    case kTexFormatRGB565: return MakeMaskPixelLayout(16, 0xF800, 0x07E0, 0x001F, 0, kInt);
    case kTexFormatBGR24: return MakeMaskPixelLayout(24, 0xFF0000, 0xFF00, 0xFF, 0, kInt);
    case kTexFormatRGBA4444: return MakeMaskPixelLayout(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kInt);
    case kTexFormatBGRA32: return MakeMaskPixelLayout(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kInt);
    default:
    {
        // A kind of 0 makes BytesPerPixel return 0, which tells a format without a layout from the
        // others.
        PixelFormatDesc desc;
        memset(&desc, 0, sizeof(desc));
        return desc;
    }
    }
}
