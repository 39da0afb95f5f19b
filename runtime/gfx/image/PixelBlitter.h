// The converter context of one blit: every decision (which converter, which
// shifts and masks) is taken once in Setup, and the row function then works
// through rows with shifts, masks and table lookups only.
#pragma once

#include "runtime/gfx/PixelFormatDesc.h"

#include <cstdint>

// One row of work. x and xStep are unsigned 16.16: destination pixel i reads
// source pixel (x + i * xStep) >> 16. sourceBelow and yFraction serve
// filtered scaling, which also clamps its right neighbour to lastColumn.
struct BlitRow
{
    uint8_t* destination;
    const uint8_t* source;
    const uint8_t* sourceBelow;
    uint32_t count;
    uint32_t x;
    uint32_t xStep;
    uint16_t yFraction;
    uint32_t lastColumn;
};

// A source field moved into a destination field: ((pixel >> right) << left) & mask.
struct ChannelTransfer
{
    uint32_t left;
    uint32_t right;
    uint32_t mask;

    uint32_t Apply(uint32_t pixel) const { return ((pixel >> right) << left) & mask; }
};

struct PixelBlitter;
typedef void (*BlitRowFunction)(const PixelBlitter& blitter, const BlitRow& row);

struct PixelBlitter
{
    enum Kind
    {
        kNearestCopy = 1,
        kConvert = 2,
        kConvertNearest = 3,
        kFiltered = 5,
    };

    ChannelTransfer r, g, b, a;
    ChannelTransfer luminance;
    // OR-ed into every converted pixel: opaque alpha for sources without it.
    uint32_t fill;
    PixelFormatDesc destination;
    PixelFormatDesc source;
    int kind;
    BlitRowFunction row;

    // Leaves row empty for layouts over 32 bits per pixel or an unknown kind;
    // the caller must not blit then. Float layouts are the caller's to refuse.
    static void Setup(PixelBlitter& blitter, const PixelFormatDesc& destination, const PixelFormatDesc& source,
                      int kind);
};

// The transfer of Setup for one channel: the source field's top bit lands on
// the destination field's top bit; narrowing keeps the top bits, widening
// leaves the new low bits 0. An empty mask on either side transfers nothing.
ChannelTransfer MakeChannelTransfer(uint32_t sourceMask, uint32_t destinationMask);
