// What the pixel views ask of the image blitter: converting and scaling
// blits, the offset blit, the vertical flip and the fill. The blitter fills
// the slots when it joins; an empty slot is skipped, so a view operation
// without a blitter leaves the pixels as they were.
#pragma once

#include "runtime/core/utility/Registration.h"

#include "runtime/gfx/PixelFormatDesc.h"

#include <cstdint>

// Pixels as the blitter reads them: a size, a row pitch, a channel layout and
// the first byte of the top row. The surface does not own its pixels.
struct PixelSurface
{
    int width;
    int height;
    int rowBytes;
    PixelFormatDesc layout;
    uint8_t* data;
};

struct ImageBlitterSlots
{
    // Mode 0 copies or converts the overlapping top-left area, 1 scales by
    // nearest sampling, 2 scales with filtering.
    void (*BlitPixels)(const PixelSurface& destination, const PixelSurface& source, int mode);
    // Places the source's top-left pixel at (x, y), clipped, without scaling.
    void (*BlitPixelsAt)(const PixelSurface& destination, int x, int y, const PixelSurface& source);
    void (*FlipPixelsVertically)(const PixelSurface& surface);
    // color is a<<24 | r<<16 | g<<8 | b; flags 1 colour, 2 alpha.
    void (*ClearPixels)(const PixelSurface& surface, uint32_t color, uint32_t flags);
};

// Tests fill the slots with their own blitter and clear them after
// (assigning {} empties every slot).
