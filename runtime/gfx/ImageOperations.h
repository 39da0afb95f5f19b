// Whole-image helpers over pixel views: repeating the edge pixels of a valid
// area into the rest of a larger image, and building mip chains by filtered
// halving through the image blitter.
#pragma once

#include "runtime/gfx/PixelBufferView.h"

// Fills the columns right of validWidth with each row's last valid pixel,
// and the rows below validHeight with the last valid row (its right part
// with the corner pixel). 1 <= validWidth <= width, 1 <= validHeight <= height.
void ExtendImageEdges(const PixelBufferView& view, int validWidth, int validHeight);
// Writes levels 1.. of a full chain behind level 0 of an uncompressed image
// (room for the whole chain is the caller's). Volumes halve their depth by
// averaging the bytes of two filtered slices; with an odd depth the last
// slice of a level does not contribute.
void BuildMipChain(uint8_t* data, int width, int height, int depth, TextureFormat format);
