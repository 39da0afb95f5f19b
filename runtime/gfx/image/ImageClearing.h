// In-place operations on a whole surface: setting chosen channels of every
// pixel to one colour, and turning the image upside down.
#pragma once

#include "runtime/gfx/GfxRegistrations.h"

#include <cstdint>

extern const char* const kFloatClearMessage;

enum ClearChannels
{
    kClearColor = 1,
    kClearAlpha = 2,
};

// color is a little-endian word B, G, R, A (a << 24 | r << 16 | g << 8 | b).
// Channels not selected by flags keep their bits; a single-channel layout
// takes the colour's luminance.
void ClearPixels(const PixelSurface& surface, uint32_t color, uint32_t flags);
// Swaps rows top for bottom by whole pixels (or floats); the middle row of an
// odd height stays.
void FlipPixelsVertically(const PixelSurface& surface);

// Every pixel becomes value | (pixel & keep); pixel sizes 1-4 bytes, 3-byte
// pixels read and written as three little-endian bytes.
template <int Bytes> void FillRowMasked(uint8_t* row, int count, uint32_t value, uint32_t keep);
// Exchanges count elements of ElementBytes (1, 2, 3 or 4) between two rows.
template <int ElementBytes> void SwapRowElements(uint8_t* a, uint8_t* b, int count);
