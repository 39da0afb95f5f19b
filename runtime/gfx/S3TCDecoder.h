// Software decoding of the S3TC (DXT1, DXT3, DXT5) formats into RGBA32
// pixels: the pixel reads of DXT images and the upload fallback for devices
// without S3TC sampling. DecompressImageToRGBA32 does not reach it.
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

// Decodes one block (8 bytes for DXT1, 16 for DXT3 and DXT5) into 4 x 4
// RGBA32 pixels, rows dstPitch pixels apart. DXT1 decodes as the opaque
// format the engine uploads it as: its fourth colour in three-colour blocks
// is opaque black.
void DecodeDXTBlock(TextureFormat format, const uint8_t* block, uint8_t* destination, int dstPitch);

// Decodes ceil(width / 4) x ceil(height / 4) densely packed blocks into
// RGBA32 rows dstWidth pixels apart, dropping pixels beyond dstWidth x
// dstHeight. False, with nothing written, for formats other than 10-12 and
// for images whose data size overflows an int.
bool DecompressDXTImageToRGBA32(TextureFormat format, int width, int height, const uint8_t* source, int dstWidth,
                                int dstHeight, uint8_t* destination);
