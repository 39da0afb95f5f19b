// The channel layouts the image operations know by heart: the standard
// layouts that have fast converters, equality of layouts, and the luminance
// weights used wherever colour becomes a single grey channel.
#pragma once

#include "runtime/gfx/PixelFormatDesc.h"

#include <cstdint>

enum StandardLayout
{
    kLayoutLuminance8 = 0,
    kLayout332,
    kLayout565,
    kLayout888,
    kLayout1555,
    kLayout4444,
    kLayout8888,
    kStandardLayoutCount
};

// Equal words and masks; channel widths and top bits follow from the masks
// and are not compared.
bool PixelLayoutsEqual(const PixelFormatDesc& a, const PixelFormatDesc& b);

// The seven standard layouts, indexed by StandardLayout. Built on first use
// and read-only after, so any thread may read them.
const PixelFormatDesc* StandardLayouts();
// The standard layout equal to this one, or -1.
int FindStandardLayout(const PixelFormatDesc& layout);

// 256 entries of trunc(i * 0.114), trunc(i * 0.587), trunc(i * 0.299), 0 in
// single precision: blue, green and red weights in byte order.
const uint8_t (*LuminanceTable())[4];

// 0 for black to 254 for white: the weights sum below 1 and each is cut.
inline uint32_t Luminance(const uint8_t (*table)[4], uint32_t r, uint32_t g, uint32_t b)
{
    return (uint32_t)table[r][2] + table[g][1] + table[b][0];
}
