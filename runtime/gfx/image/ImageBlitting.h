// Copying, converting and scaling whole surfaces, and placing one surface
// inside another. Failures are reported through the log only, and leave the
// destination untouched.
#pragma once

#include "runtime/gfx/GfxRegistrations.h"

struct PixelRect
{
    int x;
    int y;
    int width;
    int height;
};

enum BlitMode
{
    kBlitCopy = 0,
    kBlitNearest = 1,
    kBlitFiltered = 2,
};

extern const char* const kFloatBlitMessage;
extern const char* const kOversizedScaleMessage;

// The largest side a scaling blit takes: positions are 16.16 values in 32 bits.
constexpr int kMaxScaledBlitSide = 32767;

// Mode 0 (and any unknown mode) copies or converts the overlapping top-left
// area; 1 and 2 scale to the destination size by nearest sampling or by
// filtering (a conversion asked to filter samples nearest). Nothing happens
// for an empty surface or one without data.
void BlitPixels(const PixelSurface& destination, const PixelSurface& source, int mode);
// The whole source with its top-left corner at (x, y), clipped, unscaled.
void BlitPixelsAt(const PixelSurface& destination, int x, int y, const PixelSurface& source);
// False when the rectangles do not overlap, else true with the overlap.
bool IntersectPixelRects(PixelRect& out, const PixelRect& a, const PixelRect& b);
