// Pixel access on raw image data for the scripting API of textures: one
// pixel set or read, bilinear samples, and rectangles of float colours.
// Rows are TextureRowBytes apart (DXT data by block rows). Refusals are
// logged as errors and leave the image unchanged; reads then give white
// or false.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/PixelBufferView.h"

// Wraps (repeat) or clamps a coordinate pair that lies outside the image.
void WrapImageCoordinates(int& x, int& y, int width, int height, bool clamp);

// Writes one float colour into Alpha8, RGB24, RGBA32, ARGB32 or RGB565.
void SetImagePixel(const PixelBufferView& view, int x, int y, bool clamp, const ColorRGBAf& color);
// Reads one pixel; DXT pixels are decoded from their block.
ColorRGBA32 GetImagePixel32(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x, int y);
// Bilinear sample at (u x width, v x height); texel centres at integer
// coordinates.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, float u,
                                 float v);
// Reads blockWidth x blockHeight colours from (x, y), row by row.
bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out);
// Writes a rectangle from colours laid out row by row.
bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, int arraySize, const ColorRGBAf* colors);
