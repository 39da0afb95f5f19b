// The channel layout of an uncompressed pixel as the image blitter reads it:
// bits per pixel and kind flags, a bit mask per channel over the pixel read
// as a little-endian integer, and each channel's width and top bit.
// Compressed formats have no layout (all fields zero).
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

struct PixelFormatDesc
{
    enum : uint32_t
    {
        kIntegerChannels = 0x80000000u,
        kFloatChannels = 0x20000000u,
        kColorChannels = 0x10000000u,
        kAlphaOnly = 0x08000000u,
    };
    // Channel order of the width and top-bit bytes.
    enum { kB = 0, kG = 1, kR = 2, kA = 3 };

    uint32_t kind;      // bits per pixel in the low bits, with the flags above
    uint32_t rMask;
    uint32_t gMask;
    uint32_t bMask;
    uint32_t aMask;     // float layout: one bit per 32-bit component
    uint8_t widths[4];  // B, G, R, A
    uint8_t topBits[4]; // B, G, R, A; 255 for an empty mask

    int BytesPerPixel() const { return (int)((kind >> 3) & 0x1FFF); }
};
static_assert(sizeof(PixelFormatDesc) == 28, "thirteen fields, packed as the blitter reads them");

// The layout of formats 1-8, 13 and 14; every other format gives all zeros.
PixelFormatDesc MakePixelFormatDesc(TextureFormat format);
// A mask's channel width (bits from the lowest to the highest set bit) and
// top bit; an empty mask gives width 0, top 255.
void ChannelMaskBits(uint32_t mask, uint8_t& width, uint8_t& top);
// A layout built from masks the way the engine's own layouts are: the word
// is bits | flags | the built-from-masks bit.
PixelFormatDesc MakeMaskPixelLayout(uint32_t bitsPerPixel, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                                    uint32_t flags);
