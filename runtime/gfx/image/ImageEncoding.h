// PNG and JPEG encoding of a pixel view, through libpng and libjpeg. Texture
// rows run bottom first and file rows top first: the top image row (the
// view's last) is written first.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/PixelBufferView.h"

#include <cstdint>

// RGB for RGB24, RGB565 and BGR24 views, else RGBA; compression level 1.
// True when bytes were produced (appended to the array).
bool EncodePNG(const PixelBufferView& view, DynamicArray<uint8_t>& bytes);
// Baseline RGB at the quality given; true when bytes were produced.
bool EncodeJPG(const PixelBufferView& view, DynamicArray<uint8_t>& bytes, int quality);
// EncodePNG into a file; false when encoding, opening or writing fails.
bool WritePNGFile(const PixelBufferView& view, const char* path);
